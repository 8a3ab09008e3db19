/*
 * Receives the messages sent to the main window and sorts them in two stages. The frame stage
 * shows notices, opens windows and dialogs, and ties model handles to page groups; unless it has
 * used up the message, the second stage passes it to the handler of the page group on display.
 * Binding comes first, so the message that announces a model can already be matched against the
 * handle it brought. The handles in m_ModelHandles are the state both stages share: they decide
 * where dropped files go and which targeted messages a page group may see.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhwxApp.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxColorSpecDlg.h"
#include "VhwxControlProxy.h"
#include "VhwxFileDropTarget.h"
#include "VhwxGlobalsDlg.h"
#include "VhwxViewICCDialog.h"

#include <initializer_list>

namespace
{
// These numbers are case labels in one switch together with the Vh commands, so they must all
// differ. Four of them also serve as keys in kDropTargets.
const int32_t kLinkCreatorWindow = 4040;
const int32_t kPrinterProfileWindow = 4120;
const int32_t kDeviceLinkWindow = 4230;
const int32_t kInkSaveWindow = 4280;
const int32_t kGlobalsWindow = 4650;
const int32_t kInspectorWindow = 4980;
const int32_t kProfileManagerWindow = 5300;
const int32_t kReprofilerWindow = 5450;
const int32_t kColorSpecificationRequest = 5578;
const int32_t kBatchWindow = 6100;
const int32_t kColorMatchWindow = 12300;

// Files dropped on these controls of a page group go to its model.
struct DropTargets
{
    int32_t window;
    // An initializer_list does not own its ids. They last as long as kDropTargets because the
    // table is brace-initialised in place; a row copied from a temporary would point at ids that
    // are gone.
    std::initializer_list<int> controls;
    int32_t command;
    int32_t value1;
};

// A window may have several rows, one for each command its controls send. BindModel goes through
// the whole table and applies every match, so the order of rows does not matter.
const DropTargets kDropTargets[] = {
    {kLinkCreatorWindow, {10227, 10235}, VhColorOpenCmpFile, 0},
    {kPrinterProfileWindow, {10263, 10264, 10277, 10278, 10320, 10321}, VhOpen, 0},
    {kPrinterProfileWindow, {10261, 10276}, VhICCProfilerLoadMeas, 0},
    {kPrinterProfileWindow, {10477, 10478, 10333, 10334}, VhICCProfilerViewingCondition, 1},
    {kDeviceLinkWindow, {10209, 10210}, VhDeviceLinkICCSrc, -1},
    {kDeviceLinkWindow, {10212, 10213}, VhDeviceLinkICCDst, -1},
    {kDeviceLinkWindow, {10400}, VhDeviceLinkICCCorrection, -1},
    {kDeviceLinkWindow, {10215, 10216, 10386, 10387}, VhOpen, 0},
    {kInkSaveWindow, {10363, 10364}, VhDeviceLinkICCDst, -1},
    {kInkSaveWindow, {10365, 10366, 10336, 10337}, VhOpen, 0},
};

} // namespace

// The result is 0 in every case, so a caller cannot tell from it whether a message was handled.
// Once IsGoing holds, messages are dropped before either stage.
int32_t VhwxPelto3Dlg::HandleMessage(const VhCommMessage& message)
{
    if (IsGoing()) return 0;
    if (HandleFrameMessage(message)) DispatchToPageGroup(message);
    return 0;
}

// True lets the message go on to the page group, false ends it here. Most cases break and so
// return true: a message that binds a model or opens a window is offered to the current page as
// well.
bool VhwxPelto3Dlg::HandleFrameMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    switch (command)
    {
    case VhInformationMessage:
        ShowInfo(message.GetText(), VhInformationMessage);
        return false;
    case VhShowNotification:
        ShowInfo(message.GetText(), message.GetValue2());
        return false;
    case kDeviceLinkWindow:
        BindModel(kDeviceLinkGroup, message.GetValue1());
        break;
    case kLinkCreatorWindow:
        BindModel(kLinkCreatorGroup, message.GetValue1());
        break;
    case kPrinterProfileWindow:
        BindModel(kPrinterGroup, message.GetValue1());
        break;
    case kInkSaveWindow:
        BindModel(kInkSaveGroup, message.GetValue1());
        break;
    case kReprofilerWindow:
        BindModel(kReprofilerGroup, message.GetValue1());
        break;
    // A value of 0 clears the status line; 45 gives "{{PROFILE}} 45 %", whose placeholder
    // ShowBatchStatus then translates.
    case VhReprofilerProgress:
        // Re-optimisation saves queue with the batch profiler, whose lines share the status.
        ShowBatchStatus(message.GetValue1() == 0
                            ? VhString()
                            : VhString::Format("{{PROFILE}} %d %%", int(message.GetValue1())));
        break;
    // Show returns without waiting for the window to close, so the message still goes on to the
    // page group.
    case kGlobalsWindow:
        (new VhwxGlobalsDlg(this, message.GetValue1()))->Show();
        break;
    case kInspectorWindow:
        // A top-level window of its own, bound to the inspector model's handle.
        (new VhwxViewICCDialog(message.GetValue1()))->Show();
        break;
    // SetPartner runs for each such message, but the page is bound once. Index kLastPage exists
    // only if the book has more than kLastPage pages; until then binding is left to a later
    // message.
    case kProfileManagerWindow:
        m_ProfileMgr.SetPartner(message.GetValue1());
        if (!m_ProfileMgr.GetPage() && m_PageBook && m_PageBook->GetPageCount() > kLastPage)
            m_ProfileMgr.Bind(m_PageBook->GetPage(kLastPage));
        break;
    case VhProfileMgrSelectProfile:
        if (message.GetValue1() < 0 && !message.GetText().IsEmpty())
        {
            ShowPage(kLastPage);
            // A message for the model's handle reaches the page object by itself.
            if (!m_ProfileMgr.Accepts(message)) m_ProfileMgr.HandleMessage(message);
        }
        break;
    case kColorSpecificationRequest:
        AskColorSpecification(message);
        break;
    case kBatchWindow:
        m_Batch.SetPartner(message.GetValue1());
        break;
    case VhABXBatchProfilerJob:
        ShowInfo(VhTranslateText("Added job:") + " " + message.GetText(), VhInformationMessage);
        break;
    case VhABXBatchProfilerStatus:
        ShowBatchStatus(message.GetText());
        break;
    case kColorMatchWindow:
        m_ColorMatch.Attach(message.GetValue1());
        break;
    default:
        // A model's dialog opens over the main window whatever page is shown; requests for
        // target 0 are the application's.
        if (VhIsStandardDialogRequest(command) && message.GetTarget() != 0)
        {
            RouteStandardDialog(message, this);
            return false;
        }
        break;
    }
    return true;
}

// A handle of 0 in m_ModelHandles means that the group is still unbound. Later handles for a bound
// group are ignored, so its drop controls keep sending to the first model.
void VhwxPelto3Dlg::BindModel(Group group, int32_t handle)
{
    // The first model of a family keeps its pages for the rest of the run.
    if (m_ModelHandles[group] != 0) return;
    m_ModelHandles[group] = handle;
    // Indexed by Group, so the order must follow that enum and a new group needs an entry here.
    // The closing 0 matches no row of kDropTargets, which leaves its group without drop controls.
    static const int32_t kWindows[] = {kDeviceLinkWindow, kLinkCreatorWindow, kPrinterProfileWindow,
                                       kInkSaveWindow, 0};
    for (const DropTargets& targets : kDropTargets)
    {
        if (targets.window != kWindows[group]) continue;
        for (const int id : targets.controls)
        {
            // An id without a control is skipped, and the remaining ids are still set up.
            wxWindow* control = VhwxControlProxy(this, id).GetControl();
            if (control) VhSetFileDropTarget(control, targets.command, handle, targets.value1, 0);
        }
    }
}

// The modal dialog holds up this handler until the user closes it. OK sends a VhReply carrying the
// request's first value and the selection; cancelling sends no reply at all.
void VhwxPelto3Dlg::AskColorSpecification(const VhCommMessage& message)
{
    try
    {
        VhwxColorSpecDlg dialog(this, wxID_ANY, message.GetText(), false);
        dialog.Centre(wxBOTH);
        if (dialog.ShowModal() != wxID_OK) return;
        SendToApp(VhCommMessage(VhReply, message.GetValue1(), 0, dialog.GetSelection()));
    }
    catch (const VhError& error)
    {
        // A request without specifications has nothing to choose from.
        VhDebugPrintf(3, "Colour specification request refused: %s\n", error.GetMessage());
    }
}

// Takes the status with its placeholders and fills them in before looking for '>'. For "3 >
// {{SAVED}} a.icc" in English the banner gets "3 > Saved: a.icc" and the outcome is "Saved:
// a.icc".
void VhwxPelto3Dlg::ShowBatchStatus(const VhString& text)
{
    VhString status = text;
    status = status.Replace("{{PROFILE}}", VhTranslateText("Profile"));
    status = status.Replace("{{FAILED}}", VhTranslateText("Failed"));
    status = status.Replace("{{SUCCESS}}", VhTranslateText("Success"));
    status = status.Replace("{{SAVED}}", VhTranslateText("Saved:"));
    if (m_BottomBanner) m_BottomBanner->SetStatusText(status);
    // What the last job to end left (the file it wrote, or why it failed) follows the counts;
    // the information line shows it once, also where the display has no room for the banner.
    const int32_t close = status.FindChar('>');
    // The spaces must go, because the test below expects "[!]" at the very start to show an alert.
    const VhString outcome = close < 0 ? VhString() : status.Mid(close + 1).Trim(" ");
    // Repeated status lines with the same outcome stop here. A status without '>' empties the
    // stored outcome, so the same text is shown again if it comes back later.
    if (outcome == m_BatchOutcome) return;
    m_BatchOutcome = outcome;
    if (!outcome.IsEmpty())
        ShowInfo(outcome, outcome.Find("[!]") == 0 ? VhShowAlert : VhInformationMessage);
}

// Goes by the page on display, not by the sender. From page 16 to kLastPage the message ends here;
// page numbers outside 1 to kLastPage fall to the base class, which leaves PageGroup only pages
// below 16.
void VhwxPelto3Dlg::DispatchToPageGroup(const VhCommMessage& message)
{
    const int page = GetCurrentPage();
    if (page >= 16 && page <= kLastPage) return;
    if (page < 1 || page > kLastPage)
    {
        VhwxFrame::HandleMessage(message);
        return;
    }
    const int group = PageGroup(page);
    const int32_t target = message.GetTarget();
    // Target 0 is meant for whichever group is shown. Another target must equal the group's bound
    // handle, so a model cannot change the pages of a different group; an unbound group, with
    // handle 0, gets target 0 only.
    if (target != 0 && target != m_ModelHandles[group]) return;
    switch (group)
    {
    case kDeviceLinkGroup:
        HandleDeviceLinkMessage(message);
        break;
    case kLinkCreatorGroup:
        HandleLinkCreatorMessage(message);
        break;
    case kPrinterGroup:
        HandlePrinterProfileMessage(message);
        break;
    case kInkSaveGroup:
        HandleInkSaveMessage(message);
        break;
    default:
        HandleReprofilerMessage(message);
        break;
    }
}
