/*
 * Lets the user edit the engine's global settings either as one text or through separate controls.
 * The text in control 1 is the only copy of the settings: LoadControlsFromText fills the other
 * controls from it, and ApplyControlToText writes a changed control back into it. The engine
 * replaces the text with VhGlobalsText and receives it only with the apply and save requests. Both
 * directions share m_Updating, which stops the control events raised by one from starting the
 * other.
 */
#include "VhwxGlobalsDlg.h"

#include "GlobalsDlgLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhwxApp.h"
#include "VhwxControlProxy.h"
#include "VhwxUtils.h"

#include <wx/bookctrl.h>
#include <wx/textctrl.h>

#include <optional>

namespace
{
struct GlobalsKeyRow
{
    int32_t id;
    const char* key;
};

// A device setting holds a name and not a yes or no: the control chooses whether nameKey is given
// the simulator's or the device's name.
struct GlobalsDeviceRow
{
    int32_t id;
    const char* nameKey;
    const char* simulator;
    const char* device;
};

// Each row ties a control of the layout to a key of the settings text, so a new setting needs a
// control with that id and a row here. Ids must not repeat across the three tables, since
// ApplyControlToText searches all of them and would write every match.
const GlobalsKeyRow kGlobalsSwitchRows[] = {
    {10009, "DisableNCECalibration"},
    {10010, "SingleMonitorCalibrationWindow"},
    {10013, "LoadModules"},
    {10014, "OpenPDFTool"},
    {10015, "DisableDebugReport"},
    {10025, "FastTest"},
    {10023, "MCTestVersion"},
    {10008, "MonitorSimulation"},
    {10037, "SpotColorOptimizerSaveInfo"},
    {10016, "KeepTempFiles"},
    {10026, "SkipReportRegression"},
    {10027, "SkipPDFRegression"},
};

const GlobalsKeyRow kGlobalsTextRows[] = {
    {10012, "BreakCondition"},
    {10017, "gBrightenerSrc2DstFactor"},
    {10018, "gMixInkDefaultReflection"},
    {10019, "gSeparationDefaultFactor"},
    {10020, "gInvColorFlags"},
    {10021, "gInvColorDefaultRho"},
    {10022, "gInvColorDefaultErrLimit"},
    {10024, "qcmd"},
    {10028, "SpotColorOptimizerColorDifference"},
    {10029, "SpotColorOptimizerColorDifferenceSingleChannel"},
    {10030, "SpotColorOptimizerClipLo"},
    {10031, "SpotColorOptimizerClipHi"},
    {10032, "SpotColorOptimizerBlackChannelClipLo"},
    {10033, "SpotColorOptimizerSingleChannelClipLo"},
    {10034, "SpotColorOptimizerSingleChannelClipHi"},
    {10035, "SpotColorOptimizerDeltaFactor"},
    {10036, "SpotColorOptimizerDeltaTolerance"},
};

const GlobalsDeviceRow kGlobalsDeviceRows[] = {
    {10001, "OrvikDeviceName", "VhOrvikSimulatorDevice", "VhOrvikDevice"},
    {10002, "DDCDeviceName", "VhDDCSimulatorDevice", "VhDDCDevice"},
    {10003, "NECDeviceName", "VhNECSimulatorDevice", "VhNECDevice"},
    {10004, "EizoDeviceName", "VhEizoSimulatorDevice", "VhEizoDeviceSDK3"},
    {10005, "ZEROdaderName", "VhNCESimulatorDevice", "VhZEROdader"},
    {10006, "AppleDeviceName", "VhAppleSimulatorDevice", "VhAppleDevice"},
};

const int kGlobalsTextId = 1;
const int kGlobalsBook = 10000;
// Indexed by control id: button 2 applies and button 6 saves. The first two places only fill the
// gap, as id 0 is not used and id 1 is the settings text.
const int32_t kGlobalsRequests[] = {0, 0, VhGlobalsApply, VhGlobalsRefresh, VhGlobalsReload,
                                    VhGlobalsReset, VhGlobalsSave};
} // namespace

VhwxGlobalsDlg::VhwxGlobalsDlg(wxWindow* parent, int32_t engineHandle)
    : VhwxDialog(engineHandle, parent, wxID_ANY, "Globals", wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    // Creates the controls, so it must run before the text control is looked up. The handlers are
    // bound after it, so events raised while the controls are being built don't reach them.
    GlobalsDlgLayout(this, true, true);
    m_GlobalsText = dynamic_cast<wxTextCtrl*>(FindWindow(kGlobalsTextId));
    if (m_GlobalsText) VhSetFixedFont(m_GlobalsText, m_GlobalsText->GetFont().GetPointSize());
    // Command events rise from the controls to the dialog, so one handler serves them all and
    // tells them apart by id.
    for (const auto type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_TEXT})
        Bind(type, &VhwxGlobalsDlg::OnCommand, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) { OnPageChanged(event); });
    MakeUniqueName("GlobalsDlg");
    RestoreGeometry(VhString());
}

void VhwxGlobalsDlg::Send(int32_t command, const VhString& text)
{
    SendToApp(VhCommMessage(command, GetPartner(), 0, text));
}

// Ids 2 to 6 are requests to the engine, and the rest are treated as settings controls. Typing in
// the settings text is ignored here, so a half-written line is not parsed at each key; the
// controls catch up at the next page change.
void VhwxGlobalsDlg::OnCommand(wxCommandEvent& event)
{
    // The engine's own updates raise control events that must not travel back.
    if (VhCommObject::GetBroadcastDepth() > 0) return;
    const int id = event.GetId();
    if (id == kGlobalsTextId) return;
    if (id > kGlobalsTextId && id < int(std::size(kGlobalsRequests)))
    {
        const int32_t command = kGlobalsRequests[id];
        const bool withText = command == VhGlobalsApply || command == VhGlobalsSave;
        // Refresh, reload and reset go out with an empty text, so edits in the dialog don't travel
        // with them.
        Send(command, withText ? VhwxControlProxy(this, kGlobalsTextId).GetText() : VhString());
        return;
    }
    ApplyControlToText(id);
}

void VhwxGlobalsDlg::OnPageChanged(wxBookCtrlEvent& event)
{
    // Page events of a book nested deeper in the dialog would arrive here too, so the id is
    // checked. Loading at this point brings edits typed into the text to the page now shown.
    if (event.GetId() == kGlobalsBook) LoadControlsFromText();
    event.Skip();
}

int32_t VhwxGlobalsDlg::HandleMessage(const VhCommMessage& message)
{
    if (IsGoing()) return 0;
    if (message.GetCommand() == VhGlobalsText && m_GlobalsText)
    {
        // SetValue raises a text event for control 1, which OnCommand drops, so the controls have
        // to be loaded explicitly afterwards.
        m_GlobalsText->SetValue(VhToWxString(message.GetText()));
        LoadControlsFromText();
        return 0;
    }
    return VhwxDialog::HandleMessage(message);
}

namespace
{
// The settings text read as a data base; a text the reader rejects is shown to the user once and
// changes nothing.
std::optional<VhDataBase> ReadGlobalsText(wxWindow* dialog, const wxTextCtrl& text)
{
    // Starts with an empty data base in place, as the reader needs an object to fill. After an
    // error it is reset, which discards anything read so far, and an empty result tells the
    // callers to stop.
    std::optional<VhDataBase> settings(std::in_place);
    try
    {
        settings->ReadFromText(VhFromWxString(text.GetValue()));
    }
    catch (const VhError& error)
    {
        VhwxApp::GetInstance()->ShowMessageBox(dialog, error.GetText(), 1001, wxDefaultPosition,
                                               false);
        settings.reset();
    }
    return settings;
}
} // namespace

// Filling the text fields can raise text events that reach ApplyControlToText through OnCommand.
// The flag makes that call return before it rewrites the settings text with only some of the
// controls loaded.
void VhwxGlobalsDlg::LoadControlsFromText()
{
    if (!m_GlobalsText) return;
    const std::optional<VhDataBase> settings = ReadGlobalsText(this, *m_GlobalsText);
    if (!settings || m_Updating) return;
    m_Updating = true;
    // The control is on only when the stored name is exactly the simulator's. A missing key or
    // another device's name shows as off.
    for (const GlobalsDeviceRow& row : kGlobalsDeviceRows)
        VhwxControlProxy(this, row.id)
            .SetValue(settings->GetString(row.nameKey, VhString()) == row.simulator ? 1 : 0);
    for (const GlobalsKeyRow& row : kGlobalsSwitchRows)
        VhwxControlProxy(this, row.id).SetValue(settings->GetBool(row.key, false) ? 1 : 0);
    for (const GlobalsKeyRow& row : kGlobalsTextRows)
        VhwxControlProxy(this, row.id)
            .SetLocalizedText(settings->GetString(row.key, VhString()), VhString());
    m_Updating = false;
}

// Reads the settings afresh from the text, so the user's own edits and keys without a control are
// kept when one value changes. Switching control 10001 on stores "VhOrvikSimulatorDevice" under
// "OrvikDeviceName", and switching it off stores "VhOrvikDevice". An id found in no table changes
// no setting.
void VhwxGlobalsDlg::ApplyControlToText(int id)
{
    if (!m_GlobalsText) return;
    std::optional<VhDataBase> settings = ReadGlobalsText(this, *m_GlobalsText);
    if (!settings || m_Updating) return;
    m_Updating = true;
    const VhwxControlProxy control(this, id);
    const int32_t number = control.GetValue();
    const VhString text = control.GetText();
    for (const GlobalsDeviceRow& row : kGlobalsDeviceRows)
        if (row.id == id) settings->SetString(row.nameKey, number != 0 ? row.simulator : row.device);
    for (const GlobalsKeyRow& row : kGlobalsSwitchRows)
        if (row.id == id) settings->SetLong(row.key, number != 0 ? 1 : 0);
    for (const GlobalsKeyRow& row : kGlobalsTextRows)
        if (row.id == id)
        {
            // A field that is empty or holds only spaces removes its key, which
            // LoadControlsFromText later shows as an empty field again. Any other text is stored
            // as typed, including spaces around it, because the trimmed form is used only for this
            // test.
            if (text.Trim(" ").IsEmpty())
                settings->Remove(row.key);
            else
                settings->SetString(row.key, text);
        }
    // Changes the dialog's text only. The engine learns of it when the user applies or saves.
    m_GlobalsText->SetValue(VhToWxString(settings->ToText()));
    m_Updating = false;
}
