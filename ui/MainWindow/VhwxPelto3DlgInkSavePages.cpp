#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhwxControlProxy.h"
#include "VhwxGraphPane.h"
#include "VhwxPelto3CustomExceptionsDlg.h"
#include "VhwxUtils.h"

#include <wx/choice.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

// Pages 10 to 12: a CMYK profile linked to itself with less ink. The printer profile and a
// configuration (page 10), the configuration's method, ink limit, black generation and preserved
// colours (page 11) and the save page (page 12). The ink-saving model's messages set the
// controls; the controls' events become messages to it.

namespace
{
const int kInkLimitMode = 10343;
const int kInkLimitSlider = 10345;
const int kInkLimitField = 10346;
const int kInkPreserveSecondaries = 10358;
const int kInkCustomExceptionsBox = 10360;
const int kInkConfigurations = 10337;

// Slider and field pairs of page 11 with the command of their value.
struct InkSavePair
{
    int slider, field;
    int32_t command;
};

const InkSavePair kInkSavePairs[] = {
    {10349, 10350, VhDeviceLinkReplaceCMY},
    {10352, 10353, VhICCProfilerKStart},
    {10355, 10356, VhICCProfilerKWidth},
};

// Controls that message 3 enables by its flag.
struct InkSaveEnableRow
{
    int32_t command;
    std::initializer_list<int> controls;
};

const InkSaveEnableRow kInkSaveEnableRows[] = {
    {VhICCProfilerKStart, {10352, 10353}},
    {VhICCProfilerKWidth, {10355, 10356}},
    {VhDeviceLinkReplaceCMY, {10349, 10350}},
    {VhDeviceLinkTAC, {kInkLimitSlider, kInkLimitField}},
    {VhDeviceLinkSave, {VhwxPelto3Dlg::kNextButton}},
    {VhDeviceLinkShared, {10340}},
};

// The preserve options and their bits in the model's options.
struct InkSaveOption
{
    int id;
    int bit;
};

const InkSaveOption kInkSaveOptions[] = {{10357, 0}, {10359, 1}, {kInkPreserveSecondaries, 2}};

// The ink limit's mode words, in the order they are looked for; the position is the mode.
const char* const kInkLimitWords[] = {"Auto", "BalanceCMY", "Profile"};
// The mode items: the total follows the profile, is the user's, or is capped by the profile.
enum InkLimitMode
{
    kInkLimitAuto,
    kInkLimitCustom,
    kInkLimitProfile
};
const double kInkLimitMax = 400.0;
// At this limit and above the secondaries cannot be preserved.
const double kInkLimitPreserveSecondaries = 200.0;
} // namespace

void VhwxPelto3Dlg::HandleInkSaveMessage(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const int32_t value1 = message.GetValue1();
    const VhString& text = message.GetText();
    for (const InkSavePair& pair : kInkSavePairs)
        if (pair.command == message.GetCommand())
        {
            // Changed without an event: the field's change would send the value straight back.
            control(pair.slider).ChangeValue(value1);
            control(pair.field).ChangeValue(value1);
            return;
        }

    switch (message.GetCommand())
    {
    case VhSupportsCommand:
        EnableInkSaveCommand(message);
        break;
    case VhCustomCmd:
        if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(kInkConfigurations)))
        {
            if (text == "Freeze") choice->Freeze();
            // A thaw without its freeze would unbalance the toolkit's count.
            if (text == "Thaw" && choice->IsFrozen()) choice->Thaw();
        }
        break;
    case VhICCProfilerKPoint:
        if (value1 == 1)
        {
            control(10347).SetLocalizedText(text, VhString());
            control(10347).Layout(0);
        }
        break;
    case VhDeviceLinkICCSrc:
    case VhDeviceLinkICCDst:
        SetProfileItem(10364, value1, text);
        break;
    case VhDeviceLinkGridSize:
        SelectProfileSize(10373, value1);
        break;
    case VhDeviceLinkPreset:
        FillChoiceFromMessage(10366, message);
        FillChoiceFromMessage(kInkConfigurations, message);
        break;
    case VhDeviceLinkTAC:
        ShowInkLimit(text);
        break;
    case VhDeviceLinkProfileFormat:
        SelectProfileFormat(10371, value1);
        break;
    case VhDeviceLinkProfileName:
        control(10369).ChangeLocalizedText(text, VhString());
        break;
    case VhDeviceLinkCustomException:
        if (value1 == 1)
        {
            m_CustomExceptions = text;
            control(kInkCustomExceptionsBox).SetValue(message.GetValue2());
        }
        break;
    case VhDeviceLinkShared:
        control(10340).SetValue(value1);
        break;
    case VhInkSaveMethod:
        control(10341).SetValue(value1);
        break;
    case VhInkSaveOptions:
        ShowInkSaveOptions(value1);
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::EnableInkSaveCommand(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const bool flag = message.GetText().ToLong() != 0;
    const int32_t command = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    for (const InkSaveEnableRow& row : kInkSaveEnableRows)
        if (row.command == command)
        {
            for (const int id : row.controls)
                control(id).Enable(flag);
            return;
        }

    switch (command)
    {
    case VhDeviceLinkCustomException:
        control(kInkCustomExceptionsBox).Enable(flag);
        control(10361).Enable(flag);
        if (!flag) control(kInkCustomExceptionsBox).SetBool(false);
        break;
    case VhDeviceLinkPreset:
        if (value2 == 2) control(10339).Enable(flag);
        if (value2 == 3) control(10338).Enable(flag);
        if (value2 == 4) EnableMenuItem(5052, flag);
        if (value2 == 5) EnableMenuItem(5051, flag);
        break;
    case VhInkSaveOptions:
        for (const InkSaveOption& option : kInkSaveOptions)
        {
            const bool offered = (uint32_t(value2) >> option.bit) & 1u;
            control(option.id).Enable(offered);
            if (!offered) control(option.id).SetBool(false);
        }
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::ShowInkLimit(const VhString& text)
{
    // The first word found gives the mode; the number stands before it.
    int mode = 0;
    VhString number = text;
    for (size_t i = 0; i < std::size(kInkLimitWords); ++i)
    {
        const int32_t at = text.Find(kInkLimitWords[i]);
        if (at < 0) continue;
        mode = int(i);
        if (at > 0) number = text.Left(at);
        break;
    }
    double value = number.ToDouble();
    // "nan" reads as a number too; it limits nothing.
    if (std::isnan(value)) value = 0.0;
    value = std::clamp(value, 0.0, kInkLimitMax);
    VhwxControlProxy(this, kInkLimitMode).SetValue(mode);
    if (mode == kInkLimitCustom) m_InkCustomTotal = int32_t(value);
    VhwxControlProxy(this, kInkLimitSlider).ChangeValue(int32_t(value));
    VhwxControlProxy(this, kInkLimitField).ChangeValue(int32_t(value));
    VhwxControlProxy(this, kInkPreserveSecondaries).Enable(value < kInkLimitPreserveSecondaries);
}

void VhwxPelto3Dlg::ShowInkSaveOptions(int32_t options)
{
    for (const InkSaveOption& option : kInkSaveOptions)
        VhwxControlProxy(this, option.id).SetBool((uint32_t(options) >> option.bit) & 1u);
    auto* graph = dynamic_cast<VhwxGraphPane*>(FindWindow(10362));
    if (!graph) return;
    graph->SetGrid(false);
    graph->SetBackgroundImage((options & 1) ? "SampleParvane2.png" : "SampleParvane.png");
    graph->Refresh();
    graph->Update();
}

void VhwxPelto3Dlg::OnInkSaveCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int32_t model = m_ModelHandles[kInkSaveGroup];
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    for (const InkSavePair& pair : kInkSavePairs)
        if (id == pair.slider || id == pair.field)
        {
            FollowPair(id, pair.slider, pair.field, pair.command, model);
            return;
        }
    for (const InkSaveOption& changed : kInkSaveOptions)
        if (changed.id == id)
        {
            int32_t options = 0;
            for (const InkSaveOption& option : kInkSaveOptions)
                if (control(option.id).GetBool()) options |= 1 << option.bit;
            SendToApp(VhCommMessage(VhInkSaveOptions, model, options));
            return;
        }

    switch (id)
    {
    case kNextButton:
    {
        const int page = GetCurrentPage();
        if (page == 10 || page == 11)
            ShowPage(12);
        else if (page == 12)
        {
            // The report option counts as offered when shown; its tick counts even when hidden.
            VhwxControlProxy report = control(10374);
            int32_t flags = 0;
            if (report.GetControl() && report.IsShown()) flags |= 2;
            if (report.GetBool()) flags |= 8;
            SaveProfile(VhDeviceLinkSave, model, 10369, flags);
        }
        break;
    }
    case kInkConfigurations:
    case 10366:
        SelectConfiguration(id, VhDeviceLinkPreset, model);
        break;
    case 10338:
        RenameConfiguration(kInkConfigurations, VhDeviceLinkPreset, model);
        break;
    case 10339:
        DeleteConfiguration(kInkConfigurations, VhDeviceLinkPreset, model);
        break;
    case 10340:
        SendToApp(VhCommMessage(VhDeviceLinkShared, model, control(id).GetBool() ? 1 : 0));
        break;
    case 10341:
        SendToApp(VhCommMessage(VhInkSaveMethod, model, control(id).GetValue()));
        break;
    case kInkLimitMode:
    case kInkLimitSlider:
    case kInkLimitField:
        // The model's own ink limit, set by its message, goes not back.
        if (GetBroadcastDepth() == 0) SendInkLimit(id);
        break;
    case kInkCustomExceptionsBox:
        SendToApp(VhCommMessage(VhDeviceLinkCustomException, model, 1, m_CustomExceptions,
                                control(id).GetBool() ? 1 : 0));
        break;
    case 10361:
        EditCustomExceptions();
        break;
    case 10364:
    {
        const int32_t profile = control(id).GetValue();
        SendToApp(VhCommMessage(VhDeviceLinkICCSrc, model, profile));
        SendToApp(VhCommMessage(VhDeviceLinkICCDst, model, profile));
        break;
    }
    case 10367:
        ShowPage(11);
        break;
    case 10369:
        SendControlText(id, VhDeviceLinkProfileName, model);
        break;
    case 10371:
        SendProfileFormat(id, VhDeviceLinkProfileFormat, model);
        break;
    case 10373:
        SendProfileSize(id, VhDeviceLinkGridSize, model);
        break;
    case 10375:
        SendEmbedProfiles(id, model);
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::SendInkLimit(int changed)
{
    VhwxControlProxy modes(this, kInkLimitMode);
    int32_t mode = modes.GetValue();
    int32_t value =
        VhwxControlProxy(this, changed == kInkLimitField ? kInkLimitField : kInkLimitSlider)
            .GetValue();
    if (changed != kInkLimitMode && mode == kInkLimitAuto)
    {
        // "Auto" takes the profile's total: a total typed or moved to is the user's own.
        mode = kInkLimitCustom;
        modes.SetValue(mode);
    }
    else if (changed == kInkLimitMode && mode == kInkLimitCustom && m_InkCustomTotal > 0)
        value = m_InkCustomTotal;
    if (mode == kInkLimitCustom) m_InkCustomTotal = value;
    // The slider and the field show one value; the field's number counts once typed.
    for (const int id : {kInkLimitSlider, kInkLimitField})
        if (id != changed) VhwxControlProxy(this, id).ChangeValue(value);
    // The model reads "BalanceCMY" for the item labelled "Custom".
    const char* word = mode == kInkLimitAuto     ? " Auto"
                       : mode == kInkLimitCustom ? " BalanceCMY"
                                                 : " Profile";
    SendToApp(VhCommMessage(VhDeviceLinkTAC, m_ModelHandles[kInkSaveGroup], 0,
                            VhString::Format("%d", int(value)) + word, 0));
}

void VhwxPelto3Dlg::EditCustomExceptions()
{
    VhString text = m_CustomExceptions;
    VhwxPelto3CustomExceptionsDlg dialog(this, text, m_Edition == kStandardEdition);
    VhCentreOnMonitor(&dialog, 0);
    if (dialog.ShowModal() != wxID_OK) return;
    m_CustomExceptions = text;
    const int32_t used = text.IsEmpty() ? 0 : 1;
    VhwxControlProxy(this, kInkCustomExceptionsBox).SetValue(used);
    SendToApp(VhCommMessage(VhDeviceLinkCustomException, m_ModelHandles[kInkSaveGroup], 1, text,
                            used));
}
