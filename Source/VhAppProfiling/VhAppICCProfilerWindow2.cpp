/*
 * Drives the printer profile window: messages change settings, and the controls, graphs and
 * presets follow from them. An edit is saved in two stages. HandleMessage ends by storing a dirty
 * preset in the list and setting a due time, and HandleIdle later writes the presets file and
 * refreshes the controls. The costly black point calculation is put off in the same way: handlers
 * set m_BlackPointDirty, and the next UpdateControls does the work once.
 */
#include "VhAppICCProfilerWindow2.h"

#include "VhAppProfilingTaskMgr.h"
#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhSystem.h"

#include <functional>
#include <utility>

namespace
{
constexpr int32_t OpenCommand = 4120;
constexpr int32_t ColourSpecificationQuestion = 5578;
constexpr int32_t PageShown = 12196;
// The job kind of a printer profile in the batch queue.
constexpr int32_t PrinterJobKind = 5;
// Black point and ink limits wait this long after the last change before the idle tick commits.
constexpr uint32_t SlowCommitDelay = 2000;
// Used after a preset is selected or an exception flag changes, where less follow-up typing is
// expected than with ink limits.
constexpr uint32_t QuickCommitDelay = 1000;

// Collects what the shared preset window needs to know about this kind of window. It is a free
// function because the base class takes the result in its constructor, before any member here
// exists.
VhPresetWindowTraits Traits()
{
    VhPresetWindowTraits traits;
    traits.category = "ProfilingPresets";
    traits.dstFilter = VhColorClassCIE;
    traits.progressCommand = VhICCProfilerProgress;
    traits.paneIds[0] = VhICCProfilerRefData;
    traits.paneIds[1] = VhICCProfilerMeasData;
    traits.openCommand = OpenCommand;
    traits.listCommand = VhICCProfilerPreset;
    traits.presetFileExtension = ".prcfg";
    traits.exportReloadsPreset = true;
    traits.updateAfterExport = false;
    traits.loadBeforeImportNotice = false;
    traits.settingsProfileClass = VhFourCC("prtr");
    traits.notifySettingsRead = true;
    // The traits hold the accessor and not the clock itself, so a clock exchanged through SetClock
    // also reaches windows that are already open.
    traits.clock = &VhPresetWindowClock<VhAppICCProfilerWindow2>;
    traits.saveNamePattern = "$[SRC_NAME]_$[PRESET_NAME]$[CMYKONLY]";
    traits.saveCommands = {VhICCProfilerStop, VhICCProfilerSave, VhICCProfilerProfileName};
    traits.save.jobKind = PrinterJobKind;
    return traits;
}

// Both objects register at program start through their constructors, under the same command
// number.
VhCommandRegistration g_Command(OpenCommand,
                                &VhOpenPresetWindowFromDispatcher<VhAppICCProfilerWindow2>);
VhTaskWindowRegistration g_TaskWindow(OpenCommand, &VhOpenICCProfilerWindow2);

} // namespace

VhCommObject* VhOpenICCProfilerWindow2(int32_t owner)
{
    return VhOpenPresetTaskWindow<VhAppICCProfilerWindow2>(owner);
}

// Returns the former clock so that the caller can put it back. The clock belongs to the window
// class, so a change affects every open window of this kind.
std::function<uint32_t()> VhAppICCProfilerWindow2::SetClock(std::function<uint32_t()> clock)
{
    return std::exchange(VhPresetWindowClock<VhAppICCProfilerWindow2>(), std::move(clock));
}

VhAppICCProfilerWindow2::VhAppICCProfilerWindow2() : VhAppPresetWindow(Traits()) {}

VhAppICCProfilerWindow2::~VhAppICCProfilerWindow2() = default;

// No selected preset, or one without the entry, counts as editable. HandleIdle relies on this to
// keep read-only presets out of the file.
bool VhAppICCProfilerWindow2::IsCurrentReadOnly()
{
    return m_Presets.GetCurrentIndex() >= 0 && m_Presets.GetValue("ReadOnly", "0").ToLong() != 0;
}

// The indexes follow the order of paneIds in Traits: 0 for reference, 1 for measurement. The panes
// belong to the window, and any other index gives null.
VhAppColorFrame* VhAppICCProfilerWindow2::GetColorPane(int32_t index)
{
    if (index == 0) return &m_RefPane;
    if (index == 1) return &m_MeasPane;
    return nullptr;
}

// True for mode 2 with more than three channels that are not CMYK: a six-channel printer
// qualifies, a CMYK one does not. Black generation is then fixed, so UpdateControls shows constant
// values and HandleMessage ignores edits to them.
bool VhAppICCProfilerWindow2::IsMcMaxK() const
{
    return m_McMode == 2 && m_SrcType != VhColorTypeCMYK && VhColorTypeChannels(m_SrcType) > 3;
}

void VhAppICCProfilerWindow2::SelectPatch(int32_t index)
{
    // Selecting the same patch again would only repeat the same information.
    if (index == m_SelectedPatch) return;
    m_SelectedPatch = index;
    ShowPatchInfo();
}

void VhAppICCProfilerWindow2::InitControls()
{
    SendToWindow(VhICCProfilerSize, m_ProfileSize, "");
    SendToWindow(VhICCProfilerFormat, m_ProfileFormat, "");
    ReloadPresetList();
    // Set before the first refresh so that the black point is calculated when the window opens.
    m_BlackPointDirty = true;
    UpdateControls();
    // The data of the last session, read again at opening, are counted like data loaded.
    ShowPatchInfo();
}

void VhAppICCProfilerWindow2::ShowPresetList()
{
    const int32_t count = m_Presets.GetVisibleCount();
    const int32_t current = m_Presets.GetCurrentVisible();
    m_Presets.SendPresetList(GetPartner(), VhICCProfilerPreset);
    // If the list has entries but none of them is validly selected, the first is chosen and
    // loaded, so the window does not show settings without a preset. An empty list leaves the
    // settings alone.
    if (count > 0 && (current < 0 || current >= count))
    {
        m_Presets.SelectVisible(0);
        LoadSettingsFromPreset();
    }
}

void VhAppICCProfilerWindow2::AfterPresetSelected()
{
    LoadSettingsFromPreset();
    m_BlackPointDirty = true;
    // Schedules a refresh without setting m_CommitPending, so merely selecting a preset writes
    // nothing to the file.
    m_ChangeTime = Now() + QuickCommitDelay;
    m_SaveSpec.SetPattern("");
}

void VhAppICCProfilerWindow2::AfterPresetDeleted()
{
    ReloadPresetList();
    m_BlackPointDirty = true;
    m_SaveSpec.SetPattern("");
}

void VhAppICCProfilerWindow2::AfterPresetSavedAs()
{
    m_BlackPointDirty = true;
    m_SaveSpec.SetPattern("");
}

void VhAppICCProfilerWindow2::AfterPresetImported()
{
    LoadSettingsFromPreset();
    m_BlackPointDirty = true;
}

void VhAppICCProfilerWindow2::AfterSettingsFileOpened()
{
    m_BlackPointDirty = true;
}

// Sends the whole state to the window, so a handler can change a member and leave the display to
// this method. Anything computed from the settings has to be brought up to date before it is sent.
void VhAppICCProfilerWindow2::UpdateControls()
{
    if (m_BlackPointDirty)
    {
        // Cleared before the calculation, so one that throws is not repeated at every refresh but
        // waits until something sets the flag again.
        m_BlackPointDirty = false;
        ShowBlackPoint();
        DrawBlackGenerationGraph();
    }
    // May rewrite the condition, so it runs before the text is sent below.
    NormalizeViewingCondition();
    SendToWindow(VhCustomCmd, static_cast<int32_t>(m_SrcType), "PeltoPrinterColorSpace");

    SendToWindow(VhICCProfilerPerceptualCompression, m_PerceptualCompression, "");
    SendToWindow(VhICCProfilerChromaCompression, m_ChromaCompression, "");
    SendToWindow(VhICCProfilerBrightenerCorrection, 0,
                 VhString::Format("%f", m_BrightenerCorrection));
    SendToWindow(VhICCProfilerMeasurementCorrection, m_MeasurementCorrection, "");
    SendToWindow(VhICCProfilerViewingCondition, 0, m_ViewingCondition);

    const int32_t channels = VhColorTypeChannels(m_SrcType);
    Supports(VhICCProfilerMCMode, 0, m_SrcType != VhColorTypeCMYK && channels > 3);
    SendToWindow(VhICCProfilerMCMode, m_McMode, "");

    const bool maxK = IsMcMaxK();
    const bool hasBlack = m_BlackPoint.GetSize() > 3 && m_BlackPoint[3] > 0.0;
    // The black controls need at least four channels and a black point that really uses black. For
    // CMYK with black at 0, all three are off.
    const bool usable = !maxK && channels >= 4 && hasBlack;
    Supports(VhICCProfilerGCR, 0, usable);
    // MinK leaves neither start nor width to adjust, while MaxK still allows a start.
    Supports(VhICCProfilerKStart, 0, usable && m_BlackGeneration != "MinK");
    Supports(VhICCProfilerKWidth, 0,
             usable && m_BlackGeneration != "MinK" && m_BlackGeneration != "MaxK");
    if (hasBlack) SendToWindow(VhICCProfilerGCR, 0, maxK ? VhString("MaxK") : m_BlackGeneration);
    // The fixed values are only shown. The members keep the user's numbers, which come back when
    // the mode is left.
    SendToWindow(VhICCProfilerKStart, maxK ? 0 : m_BlackStart, "");
    SendToWindow(VhICCProfilerKWidth, maxK ? 100 : m_BlackWidth, "");
    SendToWindow(VhICCProfilerFirstPrintingDot, m_FirstPrintingDot, "");

    for (const int32_t command : {VhICCProfilerKPoint, VhICCProfilerTAC, VhICCProfilerBlackTAC})
        Supports(command, 0, channels > 3);
    SendToWindow(VhICCProfilerKPoint, 0, m_InkMax);
    SendToWindow(VhICCProfilerTAC, 0, m_InkTotal);
    SendToWindow(VhICCProfilerBlackTAC, 0, m_BlackTAC);

    Supports(VhICCProfilerOption, 5, m_DeviceValues.GetRows() > 2);
    SendToWindow(VhICCProfilerOption, 5, "", m_Exceptions);

    // Saving needs device and measurement tables of equal column count. The type tests are needed
    // too, because two empty tables would also have equal counts.
    Supports(VhICCProfilerSave, 0,
             m_DeviceValues.GetCols() == m_MeasValues.GetCols() &&
                 VhIsDeviceColorType(m_DeviceValues.GetType()) &&
                 VhIsCIEColorType(m_MeasValues.GetType()));

    // A read-only preset disables the first four list commands; the fifth stays available.
    const bool readOnly = IsCurrentReadOnly();
    for (int32_t item = 1; item <= 4; ++item)
        Supports(VhICCProfilerPreset, item, !readOnly);
    Supports(VhICCProfilerPreset, 5, true);
    SendToWindow(VhICCProfilerPreset, m_Presets.GetCurrentVisible(), "");

    // The save path can depend on settings that have just changed, so it is worked out again
    // before being shown.
    UpdateSaveSpec();
    SendToWindow(VhICCProfilerProfileName, 0, m_SaveSpec.GetPath());

    // The output type chosen through option 4 applies to device spaces of three or more channels
    // other than RGB and CMYK.
    Supports(VhICCProfilerOption, 4,
             m_SrcType != VhColorTypeCMYK && m_SrcType != VhColorTypeRGB && channels > 2);
    DrawBlackGenerationGraph();
    DrawCompressionGraph();
    SendNotice();
}

void VhAppICCProfilerWindow2::SendNotice()
{
    VhString text;
    const int32_t tenAt = m_ViewingCondition.Find("10");
    const int32_t degreesAt = m_ViewingCondition.Find("Degrees");
    // Both words must come after the start of the text: in "D50 10 Degrees" they are found at 4
    // and 7. Otherwise, or with spectral data, the text stays empty and goes to ShowNotice all the
    // same.
    if (!VhIsSpectralColorType(m_MeasValues.GetType()) && tenAt > 0 && degreesAt > 0)
        text = VhLanguage::GetInstance()->Translate("10 Degrees Observer requires spectral data.",
                                                    "10 Degrees Observer requires spectral data.");
    ShowNotice(text);
}

// First stage of saving: the members go into the preset list and the file write is left to
// HandleIdle. A preset that is not dirty costs nothing, so this can run after every message.
void VhAppICCProfilerWindow2::CommitDirtyPreset()
{
    if (!m_Presets.IsDirty()) return;
    StorePreset("");
    ShowPresetList();
    // A due time set by the handler is kept; overwriting it with the present time would cancel the
    // longer wait for ink limits.
    if (m_ChangeTime == 0) m_ChangeTime = Now();
    m_CommitPending = true;
}

// Second stage of saving. A due time of 0 means nothing is waiting, and an elapsed time of 0 means
// the moment has not yet come.
void VhAppICCProfilerWindow2::HandleIdle()
{
    if (m_ChangeTime == 0 || VhSystem::ElapsedClock(m_ChangeTime, Now()) == 0) return;
    const VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, GetPartner(), 0, "BeginBusyCursor", 0),
                                VhCommMessage(VhCustomCmd, GetPartner(), 0, "EndBusyCursor", 0));
    // Cleared before the work, so a failed write is not tried again at each idle tick, and a due
    // time set during the refresh is not lost.
    m_ChangeTime = 0;
    // Only a committed edit goes to the presets file; a pending time alone writes nothing.
    const bool pending = std::exchange(m_CommitPending, false);
    // An edit to a read-only preset is dropped from the file write, but the controls are still
    // refreshed.
    if (pending && !IsCurrentReadOnly()) m_Presets.StoreCurrentPreset("", true);
    UpdateControls();
}

// A value of 1 only sends the pane's present content. Otherwise the file is offered to both
// loaders, since one file can hold device values and measurements together.
void VhAppICCProfilerWindow2::HandleLoad(const VhCommMessage& message, bool reference)
{
    const VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, GetPartner(), 0, "BeginBusyCursor", 0),
                                VhCommMessage(VhCustomCmd, GetPartner(), 0, "EndBusyCursor", 0));
    const VhFileSpec spec(message.GetText());
    if (message.GetValue1() == 1)
        (reference ? m_RefPane : m_MeasPane).Send();
    else
    {
        if (reference)
        {
            LoadReferenceData(spec, true);
            LoadMeasurementData(spec, false);
        }
        else if (m_DeviceValues.GetCols() > 0)
        {
            const bool ok = LoadReferenceData(spec, false);
            LoadMeasurementData(spec, !ok);
        }
        else
        {
            LoadReferenceData(spec, true);
            LoadMeasurementData(spec, false);
        }
        // The shown summary belongs to the previous data and is blanked until the black point is
        // calculated again.
        SendToWindow(VhICCProfilerKPoint, 1, "");
    }
    AfterDataLoaded();
}

void VhAppICCProfilerWindow2::AfterDataLoaded()
{
    ReloadPresetList();
    // Set between the list reload and the refresh, so the new data get their black point in this
    // same call.
    m_BlackPointDirty = true;
    UpdateControls();
    ShowPatchInfo();
}

// Empty text asks for a new calculation with the present values; other text replaces the ink
// limit. Both ways mark the black point as outdated and start the long wait.
void VhAppICCProfilerWindow2::HandleBlackPointText(const VhString& text)
{
    if (text.IsEmpty())
    {
        if (InkMaxMode(-1) == 1) MarkEdited();
        DrawBlackGenerationGraph();
    }
    else
    {
        // UpdateControls sends this text to the window, so the same text coming back must not
        // count as an edit or start the wait again.
        if (text == m_InkMax) return;
        MarkEdited();
        const VhVector before = ReadNumbers(m_InkMax);
        m_InkMax = text;
        const VhVector after = ReadNumbers(m_InkMax);
        // The summary of the old black point no longer holds.
        if (VhVectorsDiffer(before, after)) SendToWindow(VhICCProfilerKPoint, 1, "");
    }
    m_BlackPointDirty = true;
    // Each further edit moves the due time on: one at 10000 is due at 12000, and another at 11500
    // makes it 13500. Typing therefore does not start a calculation at each key.
    m_ChangeTime = Now() + SlowCommitDelay;
}

void VhAppICCProfilerWindow2::HandleOption(const VhCommMessage& message)
{
    switch (message.GetValue1())
    {
    case 4:
        // The output type is not marked as a preset edit, so it takes effect at once and waits for
        // no commit.
        m_OutputType = VhColorTypeFromName(message.GetText());
        UpdateControls();
        break;
    case 5:
        // An unchanged value leaves here without starting the wait. The flags arrive in the second
        // value because the first holds the option number.
        if (!ChangeSetting(m_Exceptions, message.GetValue2())) break;
        m_ChangeTime = Now() + QuickCommitDelay;
        break;
    default:
        VhAppPresetWindow::HandleOption(message);
        break;
    }
}

// Entry point for the window's messages. Most cases just change a member, and the step after the
// switch notices a dirty preset and schedules the save, so a case should leave with break and not
// return.
int32_t VhAppICCProfilerWindow2::HandleMessage(const VhCommMessage& message)
{
    // Released last, after the commit step, so a window closed during a save goes only then.
    VhObjectPtr<VhObject> hold;
    int32_t result = 0;
    const int32_t value1 = message.GetValue1();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        CloseWindow();
        break;
    case VhMeasure:
        MeasureChart();
        break;
    case VhColorSelection:
        if (message.GetValue2() == 0) SelectPatch(value1);
        break;
    case VhICCProfilerLoadRef:
        HandleLoad(message, true);
        break;
    case VhICCProfilerLoadMeas:
        HandleLoad(message, false);
        break;
    case VhICCProfilerGCR:
        // In the fixed maximum-black mode the control shows a value that is not the user's, and
        // accepting it would overwrite the stored one. Start and width are guarded for the same
        // reason.
        if (!IsMcMaxK()) ChangeSetting(m_BlackGeneration, text);
        break;
    case VhICCProfilerKStart:
        if (!IsMcMaxK()) ChangeSetting(m_BlackStart, value1);
        break;
    case VhICCProfilerKWidth:
        if (!IsMcMaxK()) ChangeSetting(m_BlackWidth, value1);
        break;
    case VhICCProfilerKPoint:
        HandleBlackPointText(text);
        break;
    case VhICCProfilerSave:
        HandleSave(message, m_SaveSpec.GetPath(), hold);
        break;
    case VhICCProfilerSize:
        // Size and format are assigned directly, without ChangeSetting, and so do not mark the
        // preset as edited.
        m_ProfileSize = value1;
        break;
    case VhICCProfilerFormat:
        m_ProfileFormat = value1;
        break;
    case VhICCProfilerPerceptualCompression:
        ChangeSetting(m_PerceptualCompression, value1);
        break;
    case VhICCProfilerBrightenerCorrection:
    {
        const double amount = ReadNumber(text);
        ChangeSetting(m_BrightenerCorrection, amount);
        break;
    }
    case VhICCProfilerChromaCompression:
        ChangeSetting(m_ChromaCompression, value1);
        break;
    case VhICCProfilerMeasurementCorrection:
        ChangeSetting(m_MeasurementCorrection, value1);
        break;
    case VhICCProfilerViewingCondition:
        // The window echoes the colour-temperature summary; that is no new condition.
        if (value1 == 0 && text.Find("CCT") == 0) break;
        // Comparing first keeps the window's echo of the current condition from marking the preset
        // as edited.
        if (text == m_ViewingCondition) break;
        MarkEdited();
        SetViewingCondition(message);
        break;
    case VhICCProfilerTAC:
    case VhICCProfilerBlackTAC:
    {
        // Both limits are handled alike, so a reference picks the member that the command stands
        // for.
        VhString& limit = message.GetCommand() == VhICCProfilerTAC ? m_InkTotal : m_BlackTAC;
        if (!ChangeSetting(limit, text)) break;
        m_BlackPointDirty = true;
        m_ChangeTime = Now() + SlowCommitDelay;
        break;
    }
    case VhICCProfilerFirstPrintingDot:
        ChangeSetting(m_FirstPrintingDot, value1);
        break;
    case VhICCProfilerMCMode:
        ChangeSetting(m_McMode, value1);
        break;
    // Taken here without action, so the question does not reach the base class.
    case ColourSpecificationQuestion:
        break;
    case PageShown:
        try
        {
            m_Notice = "%UPDATE%";
            UpdateControls();
        }
        catch (const VhError& error)
        {
            // The error is only logged, so the commit step after the switch still runs.
            VhDebugPrintf(3, "Printer profile page: %s\n", error.GetMessage());
        }
        break;
    case VhUpdateICCProfiles:
        // While an edit is waiting, the list is not reloaded; HandleIdle refreshes the controls
        // when the time comes.
        if (m_ChangeTime != 0) break;
        try
        {
            ShowPresetList();
            UpdateControls();
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(3, "Printer profile list update: %s\n", error.GetMessage());
        }
        break;
    default:
        result = VhAppPresetWindow::HandleMessage(message);
        break;
    }
    // Runs for every command that gets through the switch, including those the base class handled,
    // since they may have edited the preset as well.
    CommitDirtyPreset();
    return result;
}
