/*
 * Links the controls of the colour-match page to the engine's model by messages in both
 * directions. OnCommand turns control events into commands for the partner, and HandleMessage
 * writes the model's reports into the controls. User choices are sent on without being recorded
 * here; the running flag and source path change only when the model reports them. Controls are
 * looked up by id at each use, so no control pointers are kept. Attach names the partner and has
 * to come before commands can reach a newly opened model.
 */
#include "VhwxColorMatchObj.h"

#include "ColorMatchPageLayout.h"
#include "VhCommandNames.h"
#include "VhwxControlProxy.h"
#include "VhwxEngineImage.h"
#include "VhwxFileDropTarget.h"
#include "VhwxLayout.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/utils.h>

#include <cstdio>

namespace
{
const int kColorMatchDropTargets[] = {10304, 10305, 10306};
const int kColorMatchLoad = 10304;
const int kColorMatchFileName = 10305;
const int kColorMatchPreview = 10306;
const int kColorMatchEmbedded = 10308;
const int kColorMatchFirstProfile = 10311;
const int kColorMatchRenderingChoice = 10312;
const int kColorMatchSecondProfile = 10314;
const int kColorMatchEmbed = 10315;
const int kColorMatchGauge = 10317;
const int kColorMatchStatus = 10318;
const int kColorMatchStartButton = 10319;
// These two numbers serve in both directions: sent, they carry the chosen profile; received, they
// carry one entry of the list. They also appear as the value of VhSupportsCommand, which says
// whether the list may be used.
const int32_t kColorMatchFirstProfileCmd = 12304;
const int32_t kColorMatchSecondProfileCmd = 12305;
const int32_t kColorMatchStatusText = 1000;
// The rendering choice's fifth item, relative colorimetric with black-point compensation, is the
// engine's rendering 10.
const int kColorMatchBpcItem = 4;
const int32_t kColorMatchBpcRendering = 10;
} // namespace

VhwxColorMatchObj::VhwxColorMatchObj(wxWindow* host, int32_t engineHandle)
    : VhwxCommObject(engineHandle), m_Host(host)
{
}

// The drop targets are given the handle itself, so a change of model needs another call here;
// setting the partner alone would not tell them. The partner is set even without a host window.
void VhwxColorMatchObj::Attach(int32_t handle)
{
    SetPartner(handle);
    if (!m_Host) return;
    for (const int id : kColorMatchDropTargets)
    {
        wxWindow* control = VhwxControlProxy(m_Host, id).GetControl();
        if (control) VhSetFileDropTarget(control, VhColorMatchSrcFile, handle, 0, 0);
    }
}

void VhwxColorMatchObj::Send(int32_t command, int32_t value1, const VhString& text)
{
    SendToApp(VhCommMessage(command, GetPartner(), value1, text));
}

// The broadcast test comes before everything else, so even the page's own events return 0 while a
// message is being delivered. Without it, a value the model sets in a control could go back to the
// model as a user's choice.
int VhwxColorMatchObj::OnCommand(wxCommandEvent& event)
{
    if (VhCommObject::GetBroadcastDepth() > 0) return 0;
    const auto control = [this](int id) { return VhwxControlProxy(m_Host, id); };
    switch (event.GetId())
    {
    case kColorMatchLoad:
        ChooseSourceFile();
        return 1;
    case kColorMatchFirstProfile:
        Send(kColorMatchFirstProfileCmd, control(kColorMatchFirstProfile).GetValue());
        return 1;
    case kColorMatchRenderingChoice:
    {
        const int32_t item = control(kColorMatchRenderingChoice).GetValue();
        // Items 0 to 3 are sent under their own numbers and item 4 as 10. HandleMessage maps them
        // the other way, and both places must change together.
        Send(VhColorMatchRendering, item == kColorMatchBpcItem ? kColorMatchBpcRendering : item);
        return 1;
    }
    case kColorMatchSecondProfile:
    {
        // The second profile's first entry stands for no profile.
        const int32_t item = control(kColorMatchSecondProfile).GetValue();
        // Only the first entry is translated. The others keep their list position, so item 3 is
        // sent as 3 and not as 2.
        Send(kColorMatchSecondProfileCmd, item == 0 ? -1 : item);
        return 1;
    }
    case kColorMatchEmbed:
        Send(VhColorMatchOptions, control(kColorMatchEmbed).GetBool() ? 1 : 0);
        return 1;
    case kColorMatchStartButton:
        // One button serves both actions, and m_Running decides which. While running, it sends the
        // stop command with the button's present caption as text. Otherwise it sends
        // VhColorMatchDstFile with an empty text, not VhColorMatchStart.
        if (m_Running)
            Send(VhColorMatchStop, 0, control(kColorMatchStartButton).GetText());
        else
            Send(VhColorMatchDstFile, 0);
        return 1;
    default:
        return 0;
    }
}

// Only sends the chosen path. The file name on the page and m_SourcePath, which sets the folder of
// the next dialog, change when the model sends VhColorMatchSrcFile back. Cancelling sends nothing.
void VhwxColorMatchObj::ChooseSourceFile()
{
    // Beside the image shown, so that the next of a folder's images is a click away.
    wxFileDialog dialog(m_Host, VhwxTranslate("Select a file", "Select a file"),
                        VhToWxString(VhFileDialogFolderOf(m_SourcePath)), "",
                        VhwxTranslate("TIFF, JPEG and PSD files|*.tif;*.tiff;*.jpg;*.jpeg;*.psd",
                                      "TIFF, JPEG and PSD files|*.tif;*.tiff;*.jpg;*.jpeg;*.psd"),
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    const VhFileDialogChoice choice = VhReadFileDialogChoice(dialog);
    if (choice.paths.IsEmpty()) return;
    Send(VhColorMatchSrcFile, 0, VhPathFromWxString(choice.paths[0]));
}

// Handled commands return 0; whatever the switch doesn't know goes to the base class.
int32_t VhwxColorMatchObj::HandleMessage(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(m_Host, id); };
    const VhString& text = message.GetText();
    switch (message.GetCommand())
    {
    case VhSupportsCommand:
        // The value is the command concerned, and the text is a number: "1" means it is possible
        // now, "0" that it is not.
        ApplyCommandState(message.GetValue1(), text.ToLong() != 0);
        break;
    case kColorMatchStatusText:
        // A status text for every endpoint is not this page's.
        if (message.GetTarget() != 0 && message.GetTarget() == GetPartner())
            control(kColorMatchStatus).SetText(text);
        break;
    case VhCustomCmd:
        FreezeOrThaw(text);
        break;
    case VhViewImageSetSize:
        ShowPreview(text);
        break;
    case VhColorMatchSrcFile:
        m_SourcePath = text;
        control(kColorMatchFileName).SetText(text, 2);
        break;
    case VhColorMatchEmbeddedProfile:
        control(kColorMatchEmbedded).SetText(text);
        break;
    case kColorMatchFirstProfileCmd:
        // The model sends the list entry by entry, with the position in the value.
        // ApplyCommandState looks at the list's count only when a state message arrives, so the
        // entries should come before it.
        control(kColorMatchFirstProfile).SetItem(message.GetValue1(), text);
        break;
    case kColorMatchSecondProfileCmd:
        control(kColorMatchSecondProfile).SetItem(message.GetValue1(), text);
        break;
    case VhColorMatchRendering:
    {
        const int32_t rendering = message.GetValue1();
        control(kColorMatchRenderingChoice)
            .SetValue(rendering == kColorMatchBpcRendering ? kColorMatchBpcItem : rendering);
        break;
    }
    case VhColorMatchProgress:
        control(kColorMatchGauge).SetValue(message.GetValue1());
        // Lets waiting events, such as the gauge's repaint, be handled before the model's next
        // message.
        VhSafeYield();
        break;
    case VhColorMatchOptions:
        control(kColorMatchEmbed).SetBool((message.GetValue1() & 1) != 0);
        break;
    default:
        return VhwxCommObject::HandleMessage(message);
    }
    return 0;
}

// Start and stop are reported separately, and the later report decides m_Running and the caption.
// If start becomes impossible, the button reads "Stop" but is disabled; when stop then becomes
// possible, it is enabled. At the end, stop impossible brings "Start" back without touching the
// enabled state, and start possible enables it.
void VhwxColorMatchObj::ApplyCommandState(int32_t command, bool possible)
{
    const auto control = [this](int id) { return VhwxControlProxy(m_Host, id); };
    switch (command)
    {
    case kColorMatchFirstProfileCmd:
    {
        // An empty profile list stays disabled even when the model allows the command. The embed
        // switch follows the first profile list because it has no state message of its own here.
        const bool enable = possible && control(kColorMatchFirstProfile).GetCount() > 0;
        control(kColorMatchFirstProfile).Enable(enable);
        control(kColorMatchEmbed).Enable(enable);
        return;
    }
    case kColorMatchSecondProfileCmd:
        control(kColorMatchSecondProfile)
            .Enable(possible && control(kColorMatchSecondProfile).GetCount() > 0);
        return;
    case VhColorMatchRendering:
        control(kColorMatchRenderingChoice).Enable(possible);
        return;
    case VhColorMatchStart:
        m_Running = !possible;
        control(kColorMatchStartButton).Enable(possible);
        break;
    case VhColorMatchStop:
        m_Running = possible;
        if (possible) control(kColorMatchStartButton).Enable(true);
        break;
    default:
        return;
    }
    VhwxControlProxy button = control(kColorMatchStartButton);
    if (m_Running)
        button.SetLocalizedText("Stop", "dCMStop");
    else
        button.SetLocalizedText("Start", "dCMStart");
    // The caption has just changed and may need a different width.
    button.Layout(0);
}

// A second "Freeze" is ignored, so a single "Thaw" makes the page live again however many came
// before it. Texts other than these two do nothing.
void VhwxColorMatchObj::FreezeOrThaw(const VhString& text)
{
    if (!m_Host) return;
    // The toolkit counts nested freezes and busy cursors, so each is taken only once.
    if (text == "Freeze")
    {
        if (m_Host->IsFrozen()) return;
        m_Host->Freeze();
        if (!wxIsBusy()) wxBeginBusyCursor();
    }
    else if (text == "Thaw")
    {
        if (!m_Host->IsFrozen()) return;
        if (wxIsBusy()) wxEndBusyCursor();
        m_Host->Thaw();
    }
}

void VhwxColorMatchObj::ShowPreview(const VhString& text)
{
    auto* preview =
        dynamic_cast<wxStaticBitmap*>(VhwxControlProxy(m_Host, kColorMatchPreview).GetControl());
    if (!preview) return;
    int width = 0;
    int height = 0;
    // Both numbers are needed: "640 480" gives 640 x 480, while "640" alone would leave a width
    // without a height, so both go back to 0.
    if (std::sscanf(text.CStr(), "%d %d", &width, &height) != 2) width = height = 0;
    VhSetBitmapFromEngineImage(preview, 0, 0, width, height, GetPartner());
    // The new bitmap can change the control's size, so its own sizer is laid out first and the
    // page's preview sizer after it.
    VhLayoutAgain(preview->GetContainingSizer());
    VhLayoutAgain(gColorMatchPreviewSizer);
}
