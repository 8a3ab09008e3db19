#include "VhwxOptDeviceLinkDlg.h"

#include "OptDeviceLinkLayout.h"
#include "VhCommandNames.h"
#include "VhwxColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxFileDropTarget.h"
#include "VhwxUtils.h"

#include <wx/filedlg.h>

#include <cstdlib>

namespace
{
const int kOptLinkChoice = 10121;
const int kOptLinkReferenceButton = 10079;
const int kOptLinkMeasurementButton = 10080;
const int kOptLinkReferencePane = 10081;
const int kOptLinkMeasuredPane = 10082;
const int kOptLinkStatus = 10122;
const int kOptLinkOutputName = 10123;
const int kOptLinkSaveButton = 10087;
// Ids of the family without a name of their own.
const int32_t kOptLinkChooseLink = 4275;
const int32_t kOptLinkOutputFile = 4276;
const int32_t kOptLinkGuidance = 1000;

// The leading decimal number of the text, blanks and a sign allowed first; 0 when there is none.
long OptLinkLeadingNumber(const VhString& text)
{
    return std::strtol(text.CStr(), nullptr, 10);
}
} // namespace

VhwxOptDeviceLinkDlg::VhwxOptDeviceLinkDlg(wxWindow* parent, int32_t engineHandle)
    : VhwxDialog(engineHandle, parent, wxID_ANY, "ICC OptimizeDeviceLinker", wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    m_ReferencePane = new VhwxColorPatchesPane(this, kOptLinkReferencePane, wxSize(150, 100), 0);
    m_MeasuredPane = new VhwxColorPatchesPane(this, kOptLinkMeasuredPane, wxSize(150, 100), 0);
    OptDeviceLinkLayout(this, true, true);
    const std::pair<int, int32_t> drops[] = {{kOptLinkReferenceButton, VhOptDeviceLinkLoadRef},
                                             {kOptLinkReferencePane, VhOptDeviceLinkLoadRef},
                                             {kOptLinkMeasurementButton, VhOptDeviceLinkLoadMeas},
                                             {kOptLinkMeasuredPane, VhOptDeviceLinkLoadMeas}};
    for (const auto& [id, command] : drops)
        VhSetFileDropTarget(FindWindow(id), command, engineHandle, 0, 0);
    Bind(wxEVT_BUTTON, &VhwxOptDeviceLinkDlg::OnSelectFile, this, kOptLinkReferenceButton);
    Bind(wxEVT_BUTTON, &VhwxOptDeviceLinkDlg::OnSelectFile, this, kOptLinkMeasurementButton);
    Bind(wxEVT_BUTTON, &VhwxOptDeviceLinkDlg::OnSave, this, kOptLinkSaveButton);
    Bind(wxEVT_CHOICE, &VhwxOptDeviceLinkDlg::OnDeviceLinkChoice, this, kOptLinkChoice);
    MakeUniqueName("OptDeviceLinkDlg");
    RestoreGeometry(VhString());
}

void VhwxOptDeviceLinkDlg::Send(int32_t command, int32_t value1, const VhString& text)
{
    SendToApp(VhCommMessage(command, GetPartner(), value1, text));
}

void VhwxOptDeviceLinkDlg::OnSelectFile(wxCommandEvent& event)
{
    VhString path;
    {
        wxFileDialog dialog(this, "Select a file", "", "", "*.*", wxFD_OPEN, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        if (dialog.ShowModal() == wxID_OK)
        {
            const VhFileDialogChoice choice = VhReadFileDialogChoice(dialog);
            if (!choice.paths.IsEmpty()) path = VhPathFromWxString(choice.paths[0]);
        }
    }
    if (path.IsEmpty()) return;
    Send(event.GetId() == kOptLinkReferenceButton ? VhOptDeviceLinkLoadRef
                                                   : VhOptDeviceLinkLoadMeas,
         0, path);
}

void VhwxOptDeviceLinkDlg::OnSave(wxCommandEvent&)
{
    VhString name = VhwxControlProxy(this, kOptLinkOutputName).GetText();
    if (name.IsEmpty())
    {
        wxFileDialog dialog(this, "Select a destination file", "", "Untitled.icc", "*.icc",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (dialog.ShowModal() == wxID_OK)
        {
            const VhFileDialogChoice choice = VhReadFileDialogChoice(dialog);
            if (!choice.paths.IsEmpty()) name = VhPathFromWxString(choice.paths[0]);
        }
    }
    if (!name.IsEmpty()) Send(VhOptDeviceLinkSave, 0, name);
}

void VhwxOptDeviceLinkDlg::OnDeviceLinkChoice(wxCommandEvent&)
{
    Send(VhOptDeviceLinkICCSrc, 0);
    Send(VhOptDeviceLinkICCDst, 0);
    // Read only now: the model's answers to the first two never touch the choice.
    Send(kOptLinkChooseLink, VhwxControlProxy(this, kOptLinkChoice).GetValue());
}

int32_t VhwxOptDeviceLinkDlg::HandleMessage(const VhCommMessage& message)
{
    if (IsGoing()) return 0;
    switch (message.GetCommand())
    {
    case kOptLinkChooseLink:
        VhwxControlProxy(this, kOptLinkChoice).SetItem(message.GetValue1(), message.GetText());
        return 0;
    case VhSupportsCommand:
        if (message.GetValue1() == VhOptDeviceLinkSave)
            VhwxControlProxy(this, kOptLinkSaveButton)
                .Enable(OptLinkLeadingNumber(message.GetText()) >= 1);
        return 0;
    case kOptLinkGuidance:
        // A guidance text for every endpoint is not this dialog's.
        if (message.GetTarget() != GetPartner() || message.GetTarget() == 0) break;
        VhwxControlProxy(this, kOptLinkStatus).SetLocalizedText(message.GetText(), VhString());
        return 0;
    case kOptLinkOutputFile:
        if (message.GetValue1() == 1)
            VhwxControlProxy(this, kOptLinkOutputName)
                .SetLocalizedText(message.GetText(), VhString());
        return 0;
    case VhOptDeviceLinkRefData:
        if (m_ReferencePane) m_ReferencePane->SetColors(message.GetText(), message.GetValue1());
        return 0;
    case VhOptDeviceLinkMeasData:
        if (m_MeasuredPane) m_MeasuredPane->SetColors(message.GetText(), message.GetValue1());
        return 0;
    case VhOptDeviceLinkICCSrcName:
    case VhOptDeviceLinkICCDstName:
    case VhOptDeviceLinkGridSize:
    case VhOptDeviceLinkRendering:
        return 0;
    default:
        break;
    }
    return VhwxDialog::HandleMessage(message);
}
