#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhLanguage.h"
#include "VhModuleMgr.h"
#include "VhOpenHelpTopic.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxPelto3PrefsDlg.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/ctrlsub.h>
#include <wx/filedlg.h>

namespace
{
const int32_t kColorMatchInitUI = 12310;
const int32_t kSaveSupportData = 34;
const int32_t kDecryptProfile = 12400;
const int32_t kCleanupConfigurations = 2010;
const int32_t kDeviceLinkPreset = 4249;
const int32_t kPrinterPreset = 4142;
const char* const kPartnerFramework = "TULVFrameworkPlugin";

} // namespace

VhString VhwxPelto3Dlg::ChosenPath(wxFileDialog& dialog)
{
    return VhShowFileDialogForPath(dialog);
}

void VhwxPelto3Dlg::OnCommand(wxCommandEvent& event)
{
    if (!m_PageBook) return;
    // The task that gets the event is the one shown before the command, even when it changes
    // the page.
    if (HoldTypedNumber(event)) return;
    const int page = GetCurrentPage();
    m_NotBack = event.GetId() != kBackButton;
    if (!RunFrameCommand(event, page)) return;
    SkipSeparator(event);
    DispatchCommand(event, page);
}

bool VhwxPelto3Dlg::RunFrameCommand(wxCommandEvent& event, int page)
{
    const int id = event.GetId();
    switch (id)
    {
    case kSaveSupportData:
        SaveSupportData();
        return false;
    case 4270:
    case 4650:
        SendToApp(VhCommMessage(id, 0, 0));
        // Pages without a task send what reaches them as a command of its own: a second window.
        return PageGroup(page) >= 0;
    case kHelpCommand:
        ShowHelp(GetHelpTopic());
        break;
    case 5014:
        if (m_Edition == kPartnerEdition)
        {
            VhCallGenericModule(kPartnerFramework, "5", VhString());
            Raise();
        }
        else
        {
            // The standard edition's About is the splash with its about text, version and build,
            // opened again by the engine's splash model and closed by a click or its time.
            SendToApp(VhCommMessage(VhShowSplash, 0, 0));
        }
        return false;
    case 5015:
        ShowHelp("WhatsNewHelp");
        break;
    case 5022:
    case 25008:
        ShowPreferences();
        break;
    case 5051:
    case 5052:
    case 25004:
        // Pages without saved configurations end the command here, so it never reaches the
        // engine as a command of its own.
        return SendConfigurationCommand(id, page);
    case 10034:
        m_Timer.StartOnce(1000);
        PassToPageObject(18, event);
        break;
    case kBackButton:
        GoBack(page);
        return false;
    case 10201:
        if (m_SlidePanel) m_SlidePanel->Slide(true);
        break;
    case 10514:
        ShowPage(6);
        return false;
    case 10517:
        ShowPage(1);
        return false;
    case 10519:
        ShowPage(4);
        return false;
    case 10521:
        ShowPage(10);
        return false;
    case 10524:
    case 12300:
        ShowPage(16);
        SendToApp(VhCommMessage(kColorMatchInitUI, m_ColorMatch.GetEngineHandle(), 0));
        break;
    case 10526:
        ShowPage(18);
        break;
    case 10528:
        ShowPage(17);
        break;
    case kDecryptProfile:
        DecryptProfile();
        return false;
    case 25005:
        ShowHelp("HelpQuickStartLink");
        break;
    case 25007:
        ShowPage(0);
        break;
    default:
        break;
    }
    return true;
}

void VhwxPelto3Dlg::SkipSeparator(wxCommandEvent& event)
{
    if (event.GetEventType() != wxEVT_CHOICE) return;
    auto* choice = dynamic_cast<wxControlWithItems*>(event.GetEventObject());
    if (!choice) return;
    const int selection = choice->GetSelection();
    const int count = int(choice->GetCount());
    const auto separator = [choice](int item)
    { return choice->GetString(unsigned(item)).Contains("----"); };
    if (selection >= 0 && separator(selection))
    {
        // Down to the line below, unless the choice came up from below: a wheel over the closed
        // list then steps on upwards instead of back to where it was.
        const auto shown = m_ShownChoice.find(event.GetId());
        const int step = shown != m_ShownChoice.end() && shown->second > selection ? -1 : 1;
        int landed = -1;
        for (const int way : {step, -step})
            for (int item = selection + way; landed < 0 && item >= 0 && item < count;
                 item += way)
                if (!separator(item)) landed = item;
        if (landed >= 0) choice->SetSelection(landed);
    }
    m_ShownChoice[event.GetId()] = choice->GetSelection();
}

void VhwxPelto3Dlg::DispatchCommand(wxCommandEvent& event, int page)
{
    switch (PageGroup(page))
    {
    case kDeviceLinkGroup:
        OnDeviceLinkCommand(event);
        return;
    case kLinkCreatorGroup:
        OnLinkCreatorCommand(event);
        return;
    case kPrinterGroup:
        OnPrinterProfileCommand(event);
        return;
    case kInkSaveGroup:
        OnInkSaveCommand(event);
        return;
    case kReprofilerGroup:
        OnReprofilerCommand(event);
        return;
    default:
        break;
    }
    if (page == 16 || page == 17 || (page == 18 && event.GetId() != kHelpCommand))
        PassToPageObject(page, event);
    else if (page < 16 || page > kLastPage)
        SendToApp(VhCommMessage(event.GetId(), 0, 0));
}

void VhwxPelto3Dlg::PassToPageObject(int page, wxCommandEvent& event)
{
    if (page == 16) m_ColorMatch.OnCommand(event);
    if (page == 17) m_Batch.OnCommand(event);
    if (page == 18) m_ProfileMgr.OnCommand(event);
}

void VhwxPelto3Dlg::GoBack(int page)
{
    // Pages 2 and 7 step back through their sub-pages first; their containers are looked up on
    // the page itself, as other pages use the same ids.
    if (page == 2 || page == 7)
    {
        wxWindow* panel = m_PageBook->GetPage(size_t(page));
        wxWindow* container = page == 2 ? panel->FindWindow(10391) : nullptr;
        if (!container) container = panel->FindWindow(10282);
        if (!container) return;
        VhwxControlProxy subPages(container);
        const int32_t subPage = subPages.GetValue();
        if (subPage > 0)
        {
            subPages.SetValue(subPage - 1);
            return;
        }
    }
    ShowPage(PopPageHistory());
    // Page changes that follow, from any source, are recorded again.
    m_NotBack = true;
}

VhString VhwxPelto3Dlg::GetHelpTopic() const
{
    static const char* const kTopics[kLastPage + 1] = {
        "TaskHelp",       "DLProfileHelp",   "DLModeHelp",          "DLSaveHelp",
        "ELProfileHelp",  "ELSaveHelp",      "ICCPrinterHelp",      "ICCModeHelp",
        "ICCModeHelp",    "ICCSaveHelp",     "PVProfileHelp",       "PVModeHelp",
        "PVSaveHelp",     "GeneralHelp",     "GeneralHelp",         "GeneralHelp",
        "ColorMatchHelp", "BatchDialogHelp", "ProfileMgrDialogHelp"};
    const int page = GetCurrentPage();
    if (page < 0 || page > kLastPage) return "GeneralHelp";
    const auto subPage = [&](int container)
    {
        wxWindow* window = m_PageBook->GetPage(size_t(page))->FindWindow(container);
        return window ? VhwxControlProxy(window).GetValue() : -1;
    };
    if (page == 2)
    {
        static const char* const kModes[] = {"DLModeRenderingHelp", "DLModeExceptionsHelp",
                                             "DLModeBlackGenerationHelp"};
        const int32_t mode = subPage(10391);
        if (mode >= 0 && mode < 3) return kModes[mode];
    }
    if (page == 7)
    {
        static const char* const kModes[] = {"ICCModeGeneralHelp", "ICCModeBlackGenerationHelp"};
        const int32_t mode = subPage(10282);
        if (mode >= 0 && mode < 2) return kModes[mode];
    }
    return kTopics[page];
}

void VhwxPelto3Dlg::ShowHelp(const VhString& topic)
{
    VhOpenHelpTopic(topic);
}

void VhwxPelto3Dlg::SaveSupportData()
{
    if (m_Edition == kPartnerEdition)
    {
        VhCallGenericModule(kPartnerFramework, "6", VhString());
        return;
    }
    // The panel would stand over the dialog.
    ShowSlidePanel(false);
    {
        // The engine replaces an existing file only when the new one is complete.
        wxFileDialog dialog(this, VhToWxString(VhTranslateText("Save support data")), wxString(),
                            VhToWxString(VhTranslateText("SaveSupportData.txt")),
                            VhToWxString(VhTranslateText("Text files (*.txt)|*.txt")), wxFD_SAVE,
                            wxDefaultPosition, wxDefaultSize, "filedlg");
        const VhString path = ChosenPath(dialog);
        if (!path.IsEmpty()) SendToApp(VhCommMessage(kSaveSupportData, GetPartner(), 0, path));
    }
    ShowSlidePanel(true);
}

void VhwxPelto3Dlg::ShowPreferences()
{
    {
        VhwxPelto3PrefsDlg dialog(this);
        dialog.ShowModal();
    }
    if (m_SlidePanel)
        m_SlidePanel->SetPopups(VhwxPrefs().GetBool("PrefsViewOptions/DoShowPopups", true));
}

bool VhwxPelto3Dlg::SendConfigurationCommand(int id, int page)
{
    const int group = PageGroup(page);
    int32_t preset = 0;
    if (group == kDeviceLinkGroup || group == kInkSaveGroup)
        preset = kDeviceLinkPreset;
    else if (group == kPrinterGroup)
        preset = kPrinterPreset;
    else
        return false;
    const int32_t target = m_ModelHandles[group];
    if (id == 25004)
        SendToApp(VhCommMessage(kCleanupConfigurations, target, 0));
    else
        SendToApp(VhCommMessage(preset, target, -1, VhString(), id == 5051 ? 5 : 4));
    return true;
}

void VhwxPelto3Dlg::DecryptProfile()
{
    wxFileDialog dialog(this, "Select a file", wxString(), wxString(), "*.icc", wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    const VhString path = ChosenPath(dialog);
    if (!path.IsEmpty()) SendToApp(VhCommMessage(kDecryptProfile, 0, 0, path));
}
