/*
 * Drives one re-optimiser window: it holds the measured strip, the list of printer profiles and
 * the chosen one, and has the colour engine compute a corrected profile and a device link.
 * HandleMessage is the way in; handlers change the state, set m_PendingCommand and call
 * SendPending, which builds the reply from that state. m_ProfileMode separates correcting a
 * printer profile from correcting a print standard, whose link the window starts itself. A profile
 * must be selected before output names, fit figures or saves are asked for, since they index the
 * list with m_SelectedProfile.
 */
#include "VhAppReprofiler.h"

#include "AmbriskPlugin.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhBuildColorModel.h"
#include "VhCertificationTool.h"
#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDateTime.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhEvaluateColors.h"
#include "VhFile.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhLinkedFileSpec.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhPatchInfo.h"
#include "VhProfileList.h"
#include "VhProfileTargetData.h"
#include "VhProfilingSaveTools.h"
#include "VhReprofilerReport.h"
#include "VhSystem.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int32_t kReprofilerOpen = 5450;
constexpr int32_t kColorMatchOpen = 12300;
constexpr int32_t kReprofilerAbsoluteIntent = 3;
constexpr int32_t kReprofilerOwnTables = -3;
// Clock units a typed link name must rest before its completed form is sent back to the window.
constexpr uint32_t kTypedNameEcho = 999;
// The settings the window keeps in the preferences.
const char* const kReprofilerGui = "GUI";
const char* const kDefaultRegistry = "http://www.color.org";
const char* const kReprofilerEmptyStatistics = ".0 .0 .0 .0 0";
// Written into every profile and link a run computes, whatever the settings gave.
const char* const kReprofilerCopyright = "Copyright by the makers of Pelto. All rights reserved.";
// The batch queue's picture of re-optimised profiles.
constexpr int32_t kReprofilerJobKind = 6;

// A function-local static, so it exists whenever it is first asked for. An empty clock means that
// the system clock is used.
VhAppReprofiler::Clock& ReprofilerClock()
{
    static VhAppReprofiler::Clock clock;
    return clock;
}

uint32_t ReprofilerNow()
{
    return ReprofilerClock() ? ReprofilerClock()() : VhSystem::GetClock();
}

void OpenReprofiler(const VhCommMessage&)
{
    // Nothing here keeps the pointer. The window knows the model by its handle, and its
    // VhGUISettings message with value 0 leads to the Release in SaveGuiSettings.
    VhAppReprofiler* model = new VhAppReprofiler();
    model->SendToUI(VhCommMessage(kReprofilerOpen, 0, model->GetHandle()));
}

VhCommandRegistration g_ReprofilerCommand(kReprofilerOpen, &OpenReprofiler);

// A file reference of the colour engine, freed on every path.
class ReprofilerEngineFile
{
public:
    explicit ReprofilerEngineFile(const VhFileSpec& spec)
        : m_Ref(gAmbriskPlugin->VhNewFileSpecRef())
    {
        if (!m_Ref) VH_THROW_MSG(VhMemFullErr, "No file reference could be made");
        gAmbriskPlugin->VhName2FileSpec(m_Ref, spec.GetNativePath().CStr());
    }
    ~ReprofilerEngineFile() { gAmbriskPlugin->VhFreeFileSpecRef(m_Ref); }
    // Copying is deleted because two holders of one reference would both free it.
    ReprofilerEngineFile(const ReprofilerEngineFile&) = delete;
    ReprofilerEngineFile& operator=(const ReprofilerEngineFile&) = delete;
    void* Get() const { return m_Ref; }

private:
    void* m_Ref;
};

// A profile reference of the colour engine, freed on every path.
class ReprofilerEngineProfile
{
public:
    ReprofilerEngineProfile() : m_Ref(gAmbriskPlugin->VhNewICCProfileRef())
    {
        if (!m_Ref) VH_THROW_MSG(VhMemFullErr, "No profile could be made");
    }
    ~ReprofilerEngineProfile() { gAmbriskPlugin->VhFreeICCProfileRef(m_Ref); }
    ReprofilerEngineProfile(const ReprofilerEngineProfile&) = delete;
    ReprofilerEngineProfile& operator=(const ReprofilerEngineProfile&) = delete;
    void* Get() const { return m_Ref; }

private:
    void* m_Ref;
};

void SetReprofilerOption(void* profiler, const char* key, const VhString& value)
{
    gAmbriskPlugin->VhSetProfilerOption(profiler, key, value.CStr());
}

// A number of the settings; a comma is read as the decimal point.
double ReprofilerSettingNumber(const VhDataBase& settings, const char* key)
{
    // "12,5" is read as 12.5, whichever way the user types it.
    return settings.GetString(key, "").Replace(",", ".").ToDouble();
}

// The options a profile was computed with.
void ImportReprofilerOptions(void* profiler, const VhFileSpec& profile)
{
    const ReprofilerEngineFile file(profile);
    gAmbriskPlugin->VhImportProfilerOptions(profiler, file.Get());
}

// "ProfileSize" 2 unless the options hold one.
void DefaultReprofilerProfileSize(void* profiler)
{
    VhString size;
    // Applies only where nothing was imported; ConfigurePrinterRun and ConfigureLinkRun set the
    // size again afterwards.
    if (!VhReadProfilerOptionText(profiler, "ProfileSize", size))
        SetReprofilerOption(profiler, "ProfileSize", "2");
}

int32_t SetReprofilerData(void* profiler, const VhMatrix& device, const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    return gAmbriskPlugin->VhSetProfilerData(
        profiler, std::max(device.GetCols(), measured.GetCols()), &deviceSet, &measuredSet);
}

// The first three components of a colour, "%4.2f" each.
VhString ReprofilerTriple(const VhMatrix& colors, int32_t patch)
{
    VhString text;
    // A prediction that failed has no columns, so the text stays empty and the caller quotes it to
    // keep its place.
    if (patch >= colors.GetCols()) return text;
    for (int32_t i = 0; i < 3 && i < colors.GetRows(); ++i)
        text += VhString::Format(i ? " %4.2f" : "%4.2f", colors.GetColumn(patch).GetValue(i));
    return text;
}

// The values text of a patch without outer blanks, with its total ink in brackets.
VhString ReprofilerPatchValues(const VhPatchInfo& info)
{
    VhString text = info.values.Trim(" ");
    if (!info.coverage.IsEmpty()) text += " (" + info.coverage + ")";
    return text;
}

// Removes a key given by its path ("Group/Key").
void RemoveGuiKey(VhDataBase& settings, const VhString& path)
{
    // "LastSettings/MeasFile" removes MeasFile from the group LastSettings. Without a slash
    // ReverseFind gives -1, so the whole path is a key of the top group. A group that is not there
    // is left alone.
    const int32_t slash = path.ReverseFind("/");
    VhDataBase* group =
        slash < 0 ? &settings : settings.GetOrCreateSubDataBase(path.Left(slash), false);
    if (group) group->Remove(path.Mid(slash + 1));
}

// The window's choice of a save that also writes the device link; no option of the engine.
const char* const kCreateDeviceLink = "CreateDeviceLink";

// What each fault code tells the user; the code is the key of its translation.
struct ReprofilerFault
{
    const char* code;
    const char* text;
};

const ReprofilerFault kReprofilerFaults[] = {
    {"InputFault", "This file is no measurement file: the re-profiling reads text (txt, ti3, it8, "
                   "cie, ref, iso) and CSV files that are not empty."},
    {"MeasFault", "This file holds no measured colours."},
    {"RefFault", "This file holds no device values (CMYK or RGB) for its measured patches."},
    {"WedgeTooBig", "This file holds {{PATCHES}} patches; a media wedge has at most {{LIMIT}}."},
    {"McNotAllowed", "This file holds more than four inks: only CMYK and RGB strips can be used."},
    {"NoRgbDl", "An RGB strip cannot correct a print standard: load a CMYK strip."},
    {"CMYKOnly", "A print standard is corrected with a CMYK strip only."},
    {"MeasAbort", "The measurement was stopped; the strip loaded before stays."},
    {"ZomtaNotFound", "The certification tool is not installed."},
    {"ExecError", "The certification tool could not be started."},
    {"ProfNotFound", "No installed printer profile has the colour space of this measurement."},
    {"NoOptOpt", "The measurement equals the data the profile was made from: there is nothing to "
                 "optimise."},
};

// The installed printer profiles of a colour space, appended.
void AppendPrinterProfiles(VhRefArray<VhFileSpec>& list, VhColorType space)
{
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, VhICCClassPrinter, space, 0, 0, 0, 0, 0, -1);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        list.Append(found.GetAt(i));
}

// "OutputConditions.txt" of the program's resources, or beside the program.
VhFileSpec ReprofilerOutputConditionsFile()
{
    const VhFileSpec resources(VhString("OutputConditions.txt"), VhFolderKindResources);
    return VhSystem::FileExists(resources)
               ? resources
               : VhFileSpec(VhString("OutputConditions.txt"), VhFolderKindProgram);
}
} // namespace

// Hands back the clock used before, so that a caller can put it in place again.
VhAppReprofiler::Clock VhAppReprofiler::SetClock(Clock clock)
{
    Clock before = ReprofilerClock();
    ReprofilerClock() = std::move(clock);
    return before;
}

VhAppReprofiler::VhAppReprofiler()
    : VhCommObject(0, true), m_MeasuredPane(GetHandle(), VhReprofilerData, 0),
      m_DevicePane(GetHandle(), VhReprofilerRefData, 0),
      m_Progress(GetHandle(), VhReprofilerProgress)
{
    // The partner is the model's own handle, so the replies built with GetPartner tell the window
    // which model they come from.
    SetPartner(GetHandle());
    LoadLanguageFiles();
}

void VhAppReprofiler::LoadLanguageFiles()
{
    VhLanguage* language = VhLanguage::GetInstance();
    for (const char* name : {"VhReprofilerStrings-UTF8.txt", "VhReprofilerReportStrings-UTF8.txt"})
    {
        VhLinkedFileSpec file(VhFileSpec(VhString(name), VhFolderKindProgram));
        const VhString path = file.GetTarget().GetPath();
        // An empty link names nothing to load.
        if (!path.IsEmpty()) language->LoadStringDB(path, false);
    }
    language->SetLanguageFromSettings();
    language->SetTextEncoding(VhTextEncodingUTF8);
}

// Commands handled here return 0 and the rest go to the base class. Most cases set
// m_PendingCommand right before SendPending, because helpers such as FollowSelection send replies
// of their own and leave the command at 0.
int32_t VhAppReprofiler::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        // Each typed name restarts the wait at VhReprofilerDlName, so the completed name comes
        // back only after a pause and does not disturb the typing. A time of 0 means that no name
        // waits.
        if (m_DeviceLinkNameTime != 0 &&
            VhSystem::ElapsedClock(m_DeviceLinkNameTime, ReprofilerNow()) > kTypedNameEcho)
        {
            m_PendingCommand = VhReprofilerDlName;
            SendPending();
            m_DeviceLinkNameTime = 0;
        }
        return 0;
    case VhOpen:
        // Value 0 opens a measured strip, other values open a paper measurement.
        if (value1 == 0)
        {
            LoadMeasurement(VhFileSpec(text));
            return 0;
        }
        m_SelectedProfile = -1;
        m_Strip.LoadPaper(VhFileSpec(text));
        if (m_Strip.GetMeasuredValues().GetRows() == 0)
        {
            m_FaultCode = "MeasFault";
            m_PendingCommand = VhShowError;
            SendPending();
        }
        // The paper text is sent after an error too, so the window shows what the strip now holds.
        m_PendingCommand = VhReprofilerPaper;
        SendPending();
        return 0;
    case VhGUISettings:
        // SaveGuiSettings ends in Release, so nothing after it in this branch may use a member.
        if (value1 != 0)
            RestoreGuiSettings();
        else
            SaveGuiSettings(text);
        return 0;
    case VhCloseWindow:
        CloseWindow();
        return 0;
    case VhReprofilerInit:
        return 0;
    case VhReprofilerReset:
        // Reset looks at the old mode to decide whether the profile list goes, and itself ends
        // with m_ProfileMode true. The new mode must therefore be set after it.
        Reset();
        m_ProfileMode = value1 != 0;
        return 0;
    case VhReprofilerStdList:
        m_ProfileMode = false;
        m_SelectedProfile = value1 < 0 ? 0 : value1;
        ListStandards();
        return 0;
    case VhReprofilerStd:
        m_ProfileMode = false;
        m_SelectedProfile = value1;
        SelectStandard(text);
        return 0;
    case VhReprofilerProfList:
        m_ProfileMode = true;
        m_PendingCommand = VhReprofilerProfList;
        SendPending();
        return 0;
    case VhReprofilerIccName:
        // An empty name, or a non-zero value, asks for the default name, which is built from the
        // selected profile.
        if (value1 != 0 || text.IsEmpty())
        {
            m_OptimizedProfileFile = MakeOutputFile(DefaultProfileName());
            m_DefaultProfileName = true;
            m_PendingCommand = VhReprofilerIccName;
            SendPending();
        }
        else
        {
            m_OptimizedProfileFile = MakeOutputFile(text);
            // The window sends the field again at a save; that name is still the default one.
            m_DefaultProfileName = m_SelectedProfile >= 0 &&
                                   m_SelectedProfile < m_ProfileList.GetCount() &&
                                   VhFileSpec(text).GetFileName() == DefaultProfileName();
        }
        return 0;
    case VhReprofilerDlName:
        if (value1 != 0 || text.IsEmpty())
        {
            m_DeviceLinkFile = MakeOutputFile(DefaultLinkName());
            m_DefaultLinkName = true;
            m_PendingCommand = VhReprofilerDlName;
            SendPending();
        }
        else if (m_SelectedProfile >= 0)
        {
            // A typed link name needs a selected profile and stays as typed: with
            // m_DefaultLinkName false, FollowSelection does not replace it when another profile is
            // chosen.
            m_DeviceLinkFile = MakeOutputFile(text);
            m_DefaultLinkName = false;
            m_DeviceLinkNameTime = ReprofilerNow();
            // A clock standing at 0 would read as no name waiting.
            if (m_DeviceLinkNameTime == 0) m_DeviceLinkNameTime = 1;
        }
        return 0;
    case VhReprofilerFit:
        // Runs before the reply is prepared, because it may send new default names first and each
        // SendPending uses up m_PendingCommand.
        FollowSelection(VhFindFileNameInList(m_ProfileList, text));
        m_PendingCommand = VhReprofilerFit;
        SendPending();
        return 0;
    case VhReprofilerTac:
        m_PendingCommand = VhReprofilerTac;
        SendPending();
        return 0;
    case VhReprofilerPaper:
        SetPaperLab(text);
        return 0;
    case VhReprofilerBestFit:
        FollowSelection(m_BestFitIndex);
        m_PendingCommand = VhReprofilerBestFit;
        SendPending();
        return 0;
    case VhReprofilerMeas:
        MeasureStrip(value1 != 0);
        return 0;
    case VhReprofilerStop:
        Stop();
        return 0;
    case VhReprofilerSave:
        Save(text, value1 != 0);
        return 0;
    case VhReprofilerStat:
        m_PendingCommand = VhReprofilerStat;
        SendPending();
        return 0;
    case VhReprofilerTvi:
        // The corrected request rebuilds only m_CorrectedTvi. Its chart also uses the nominal
        // values of m_MeasuredTvi and the curve of m_TargetTvi, so the uncorrected request has to
        // come first for the same strip and profile.
        if (message.GetValue2() != 0)
            MakeToneValueCurves(m_CorrectedTvi, CorrectedPrediction());
        else
        {
            MakeToneValueCurves(m_MeasuredTvi, m_Strip.GetMeasuredValues());
            MakeToneValueCurves(m_TargetTvi, ReferencePrediction());
        }
        SendToneValueChart(value1, message.GetValue2() != 0);
        return 0;
    case VhReprofilerIso:
        SendIsoEvaluation(value1 != 0);
        return 0;
    case VhReprofilerReport:
        WriteReport(text, value1 != 0);
        return 0;
    case VhColorSelection:
        // Acts on a selection only when the second value is 0.
        if (message.GetValue2() == 0) SelectPatch(value1);
        return 0;
    case kColorMatchOpen:
        // One image conversion window per re-optimiser, opened again on every request.
        if (!m_ColorMatch.Get())
            m_ColorMatch = VhObjectPtr<VhAppColorMatch>(new VhAppColorMatch(), true);
        m_ColorMatch->Open();
        return 0;
    default:
        return VhCommObject::HandleMessage(message);
    }
}

void VhAppReprofiler::ShowStripInPanes(int32_t layout)
{
    m_MeasuredPane.SetData(m_Strip.GetMeasuredValues(), layout);
    m_DevicePane.SetData(m_Strip.GetDeviceValues(), layout);
    // New data in the panes: no patch is chosen, and the counter counts what they show.
    m_SelectedPatch = -1;
    const int32_t patches = m_Strip.GetMeasuredValues().GetCols();
    SendToUI(VhCommMessage(VhColorSetInfo, GetPartner(), 0, patches == 0 ? "0" : "-", 0));
    SendToUI(VhCommMessage(VhColorSetInfo, GetPartner(), 1, VhString::Format("%d", patches), 0));
    // The part numbers are those of SendPatchInfo: 2 and 4 describe the device values, 3 and 5 the
    // measured ones. They are blanked because no patch is selected any more.
    for (const int32_t part : {2, 4, 3, 5})
        SendToUI(VhCommMessage(VhColorSetInfo, GetPartner(), part, "", 0));
}

void VhAppReprofiler::ClearProfileList()
{
    VhProfileListMgr::Instance()->UpdateLocked(true);
    m_ProfileList.RemoveAll();
}

VhString VhAppReprofiler::SelectedFileName() const
{
    return m_SelectedProfile < 0 ? VhString("")
                                 : m_ProfileList.GetAt(m_SelectedProfile).GetFileName();
}

VhString VhAppReprofiler::DefaultProfileName() const
{
    // "Coated.icc" gives "Coated_optimized.icc". A profile must be selected, as the index goes
    // straight to the list.
    return m_ProfileList.GetAt(m_SelectedProfile).GetBaseName() + "_optimized.icc";
}

VhString VhAppReprofiler::DefaultLinkName() const
{
    // Contains the name of the optimised profile, for example "Coated_to_Coated_optimized.icc", so
    // m_OptimizedProfileFile has to be set first.
    return m_ProfileList.GetAt(m_SelectedProfile).GetBaseName() + "_to_" +
           m_OptimizedProfileFile.GetFileName();
}

// Moves the selection and renews the output names that are still defaults, while typed names stay.
// The profile name is renewed before the link name, which contains it. It sends replies through
// m_PendingCommand, so a caller sets its own command afterwards.
void VhAppReprofiler::FollowSelection(int32_t selected)
{
    const bool changed = selected != m_SelectedProfile;
    m_SelectedProfile = selected;
    if (!changed || selected < 0) return;
    // Names not given yet are asked for by the window once the strip is loaded.
    if (m_DefaultProfileName && !m_OptimizedProfileFile.GetPath().IsEmpty())
    {
        m_OptimizedProfileFile = MakeOutputFile(DefaultProfileName());
        m_PendingCommand = VhReprofilerIccName;
        SendPending();
    }
    if (m_DefaultLinkName && !m_DeviceLinkFile.GetPath().IsEmpty())
    {
        m_DeviceLinkFile = MakeOutputFile(DefaultLinkName());
        m_PendingCommand = VhReprofilerDlName;
        SendPending();
    }
}

VhString VhAppReprofiler::FaultText() const
{
    for (const ReprofilerFault& fault : kReprofilerFaults)
        if (m_FaultCode == VhString(fault.code))
            return VhTranslateText(fault.code, fault.text, false)
                .Replace("{{PATCHES}}", VhString::Format("%d", m_RefusedPatches))
                .Replace("{{LIMIT}}", VhString::Format("%d", m_PatchLimit));
    // Codes outside the table are returned as they are.
    return m_FaultCode;
}

// Sends the reply for m_PendingCommand, built from the current state, and then sets the command
// back to 0. Some cases do more than format text: the fit replies rebuild the profile list and may
// reset the strip, and the error case refreshes the panes.
void VhAppReprofiler::SendPending()
{
    VhCommMessage message(m_PendingCommand, GetPartner(), 0);
    switch (m_PendingCommand)
    {
    case 1000:
    case 1001:
    case VhShowError:
        message.SetText(FaultText());
        ShowStripInPanes(m_Strip.GetLayout());
        break;
    // In profile mode the new strip first gets a fresh profile list and a fit reply, and only then
    // does the window hear that the data is loaded.
    case VhReprofilerDataLoaded:
    {
        if (m_ProfileMode)
        {
            VhCommMessage fit;
            SendToUI(MakeFitReply(fit));
        }
        // MakeFitReply found no usable profile and has emptied the strip, so there is no
        // measurement name to send with this message.
        if (m_FaultCode == VhString("ProfNotFound")) break;
        const int32_t cmyk = m_Strip.GetColorSpaceName() == VhString("CMYK") ? 1 : 0;
        message.Set(VhReprofilerDataLoaded, GetPartner(), cmyk,
                    m_Strip.GetMeasurementFileName().Quoted() + " " +
                        m_Strip.GetKindName().Quoted() + " " + m_Strip.GetColorSpaceName(),
                    0);
        break;
    }
    case VhReprofilerProfList:
        MakeFitReply(message);
        break;
    case VhReprofilerIccName:
        message.SetText(m_OptimizedProfileFile.GetPath());
        break;
    case VhReprofilerDlName:
        message.SetText(m_DeviceLinkFile.GetFileName());
        break;
    case VhReprofilerFit:
    case VhReprofilerBestFit:
        message.Set(m_PendingCommand, GetPartner(), FitValue(), SelectedFileName(),
                    m_SelectedProfile);
        break;
    case VhReprofilerTac:
        message.SetText(GetTacText());
        break;
    case VhReprofilerPaper:
        message.SetText(m_Strip.GetPaperLabText());
        break;
    case VhFileExists:
    {
        // The fault code tells the two questions apart: "report" asks about the report file,
        // anything else about the profile that a save would replace.
        const bool report = m_FaultCode == VhString("report");
        message.Set(VhFileExists, GetPartner(), report ? 1 : 0,
                    report ? m_ReportPath : m_OptimizedProfileFile.GetPath(),
                    m_DeviceLinkMode ? 1 : 0);
        break;
    }
    case VhReprofilerStat:
        message.SetText(UpdateStatistics());
        break;
    default:
        break;
    }
    SendToUI(message);
    m_PendingCommand = 0;
}

void VhAppReprofiler::Reset()
{
    // A print standard keeps its list and selection, since these do not depend on the strip. In
    // profile mode the list was chosen for the strip's colour space and goes with it.
    if (m_ProfileMode)
    {
        m_SelectedProfile = -1;
        m_BestFitIndex = -1;
        m_ProfileList.RemoveAll();
    }
    m_Strip.Reset();
    ShowStripInPanes(0);
    m_FaultCode = "";
    m_OptimizedProfileFile = VhFileSpec(VhString(""));
    m_DeviceLinkFile = VhFileSpec(VhString(""));
    m_DefaultProfileName = true;
    m_DefaultLinkName = true;
    m_StatisticsText = kReprofilerEmptyStatistics;
    m_DeviceLinkNameTime = 0;
    // 2 stands for "Automatic" in the mode keys of WriteReport.
    m_AdoptionMode = 2;
    m_CorrectionFlags = 0;
    m_ProfileMode = true;
    m_DeviceLinkMode = false;
    m_SaveRequested = false;
    m_StopRequested = false;
}

void VhAppReprofiler::CloseWindow()
{
    SendToUI(VhCommMessage(VhCloseWindow, GetPartner(), 0));
}

void VhAppReprofiler::SaveGuiSettings(const VhString& text)
{
    // Storing is best effort: an error is swallowed so that Release below is still reached and the
    // model does not outlive its window.
    try
    {
        VhDataBase* preferences = VhGetApplication()->GetPreferences();
        VhDataBase* gui = preferences->GetOrCreateSubDataBase(kReprofilerGui, true);
        // The window sends its full settings, so the old group is emptied first and keys that are
        // no longer sent do not linger.
        gui->RemoveAll();
        gui->ReadFromText(text);
        const VhMatrix& measured = m_Strip.GetMeasuredValues();
        // One patch with 36 rows is a paper spectrum. It has its values stored instead of a file
        // name, so RestoreGuiSettings can rebuild it without the file.
        if (measured.GetCols() == 1 && measured.GetRows() == 36)
        {
            VhString spectrum;
            for (int32_t band = 0; band < 36; ++band)
                spectrum = spectrum + (band ? " " : "") +
                           VhString::Format("%.2f", measured.GetColumn(0).GetValue(band));
            gui->SetString("LastSettings/Spectral", spectrum);
            RemoveGuiKey(*gui, "LastSettings/MeasFile");
        }
        else
            for (const char* key : {"LastSettings/Spectral", "LAB_A", "LAB_B", "LAB_C"})
                RemoveGuiKey(*gui, key);
        // Kept beside the spectrum because the measured bands alone do not tell the colour space;
        // RestoreGuiSettings hands both to SetPaperSpectrum.
        gui->SetLong("LastSettings/RefColorSpace", int32_t(m_Strip.GetDeviceValues().GetType()));
        preferences->SetSubDataBase(kReprofilerGui, gui);
    }
    catch (const VhError&)
    {
    }
    // The window is gone.
    Release();
}

void VhAppReprofiler::RestoreGuiSettings()
{
    VhDataBase* gui =
        VhGetApplication()->GetPreferences()->GetOrCreateSubDataBase(kReprofilerGui, true);
    const VhString spectral = gui->GetString("LastSettings/Spectral", "");
    const VhString labA = gui->GetString("LastSettings/LAB_A", "");
    // A stored spectrum comes before stored Lab values, and the measurement file is loaded only if
    // neither is there.
    if (spectral.IsEmpty() && labA.IsEmpty())
    {
        const VhString file = gui->GetString("LastSettings/MeasFile", "");
        // Folder and file name are simply joined, so "WedgeDir" has to end with its separator.
        if (!file.IsEmpty()) m_Strip.Load(VhFileSpec(gui->GetString("WedgeDir", "") + file));
    }
    else if (spectral.IsEmpty())
        m_Strip.SetPaperLab(labA + gui->GetString("LastSettings/LAB_B", "") +
                            gui->GetString("LastSettings/LAB_C", ""));
    else
        m_Strip.SetPaperSpectrum(spectral, VhColorType(gui->GetLong("LastSettings/RefColorSpace",
                                                                    int32_t(VhColorTypeCMYK))));
    UpdateProfileList();
    // The selection is found again by file name, as its index may differ in the new list. A
    // profile that is gone gives way to the first entry.
    m_SelectedProfile =
        VhFindFileNameInList(m_ProfileList, gui->GetString("LastSettings/OriginalProfile", ""));
    if (m_SelectedProfile < 0) m_SelectedProfile = 0;
    SendToUI(VhCommMessage(VhGUISettings, GetPartner(), 0, gui->ToText()));
}

void VhAppReprofiler::LoadMeasurement(const VhFileSpec& file)
{
    // An error is the assumed reply. Only a strip that passes every test below replaces it with
    // the data or paper reply.
    m_PendingCommand = VhShowError;
    // With -1, SendProfileList later selects the best fitting profile for the new strip.
    if (m_ProfileMode) m_SelectedProfile = -1;
    if (VhSystem::FileExists(file))
    {
        const bool loaded = m_Strip.Load(file);
        const VhMatrix& measured = m_Strip.GetMeasuredValues();
        const VhString space = m_Strip.GetColorSpaceName();
        // Empties the strip before the fault is set, so the error reply shows empty panes instead
        // of a strip that cannot be used.
        const auto reject = [this](const char* fault)
        {
            m_Strip.Reset();
            m_FaultCode = fault;
        };
        if (!loaded)
            m_FaultCode = "InputFault";
        else if (measured.GetCols() == 0)
            reject("MeasFault");
        else if (m_Strip.GetDeviceValues().GetCols() == 0)
            reject("RefFault");
        else if ((measured.GetRows() <= 4 &&
                  measured.GetCols() > VhReprofilerStrip::kMaxColorPatches) ||
                 measured.GetCols() > VhReprofilerStrip::kMaxPatches)
        {
            // Both numbers are kept for the error text before reject empties the strip they are
            // read from. Measurements of up to 4 rows have their own limit, apart from the one for
            // all strips.
            m_RefusedPatches = measured.GetCols();
            m_PatchLimit = measured.GetRows() <= 4 ? VhReprofilerStrip::kMaxColorPatches
                                                   : VhReprofilerStrip::kMaxPatches;
            reject("WedgeTooBig");
        }
        else if (space == VhString("MC"))
            reject("McNotAllowed");
        else if (!m_ProfileMode && space == VhString("RGB"))
            reject("NoRgbDl");
        else if (m_ProfileMode || m_Strip.GetDeviceColorType() == VhColorTypeCMYK)
        {
            m_FaultCode = "";
            m_PendingCommand = VhReprofilerDataLoaded;
            // A print standard already has its profile list, so only the panes are renewed. In
            // profile mode a single patch is a paper measurement and gets the paper reply, which
            // builds no fit figures.
            if (!m_ProfileMode)
                ShowStripInPanes(m_Strip.GetLayout());
            else if (measured.GetCols() == 1)
                m_PendingCommand = VhReprofilerPaper;
        }
        else
            reject("CMYKOnly");
    }
    SendPending();
}

void VhAppReprofiler::MeasureStrip(bool paper)
{
    try
    {
        // Only the folder of this name is passed to the tool, which reports the file it wrote in
        // result.
        const VhString name =
            VhString(paper ? "Tarrow-Reprofiler/__tmp_white_" : "Tarrow-Reprofiler/__tmp_") +
            VhGetApplication()->GetApplicationName() + VhDateTime::Now().ToISO8601("-", ":") +
            ".txt";
        const VhFileSpec temporary(name, VhFolderKindDocuments);
        // The tool writes into the folder; a first measurement finds it missing.
        VhSystem::CreateDirectoryTree(VhFileSpec(temporary.GetDirectory()));
        VhColorChart chart;
        VhFileSpec result;
        VhRunCertificationTool(result, temporary.GetDirectory(), VhString(""), chart, paper, 1000,
                               VhString(""));
        LoadMeasurement(result);
    }
    catch (const VhError& error)
    {
        // A tool that is missing or does not start resets the strip and reports an error. A
        // measurement that was stopped or brought no data leaves the earlier strip in place.
        switch (error.GetCode())
        {
        case VhNotFound:
            m_Strip.Reset();
            m_FaultCode = "ZomtaNotFound";
            m_PendingCommand = VhShowError;
            break;
        case VhFileNotOpen:
        case VhCancel:
        case VhNoMeasurementData:
            // Without an earlier strip there is nothing that could stay, so no message is
            // prepared.
            if (m_Strip.GetRowLength() > 0)
            {
                m_PendingCommand = 1000;
                m_FaultCode = "MeasAbort";
            }
            break;
        case VhSystemError:
            m_Strip.Reset();
            m_FaultCode = "ExecError";
            m_PendingCommand = VhShowError;
            break;
        default:
            break;
        }
    }
    SendPending();
}

void VhAppReprofiler::SetPaperLab(const VhString& text)
{
    m_Strip.SetPaperLab(text);
    m_PendingCommand = VhReprofilerDataLoaded;
    // A ProfNotFound left from before would make SendPending send the bare reply and keep
    // MakeFitReply from reporting a new failure, so it is cleared first.
    m_FaultCode = "";
    ClearProfileList();
    AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
    SendPending();
}

void VhAppReprofiler::UpdateProfileList()
{
    ClearProfileList();
    const int32_t layout = m_Strip.GetLayout();
    // Patches per row: 72 patches in a layout of 3 give 24. A layout of 0 or 1 leaves the count as
    // it is.
    int32_t perRow = m_Strip.GetMeasuredValues().GetCols();
    if (layout > 1) perRow /= layout;
    // A paper patch without device values fits any printer, so both colour spaces are listed, CMYK
    // first. Otherwise the space of the strip's device values decides.
    if (perRow <= 1 && m_Strip.GetDeviceColorType() == 0)
    {
        AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
        AppendPrinterProfiles(m_ProfileList, VhColorTypeRGB);
    }
    else
        AppendPrinterProfiles(m_ProfileList, m_Strip.GetDeviceValues().GetType());
}

// Sends the list entry by entry and finds the best fit on the way. In profile mode with more than
// one patch this reads every listed profile and predicts the whole strip with it, so the time
// grows with the number of installed profiles.
void VhAppReprofiler::SendProfileList()
{
    m_OutputConditions.RemoveAll();
    const VhFileSpec conditions = ReprofilerOutputConditionsFile();
    if (VhSystem::FileExists(conditions)) m_OutputConditions.ReadFile(conditions);
    // One patch is too little to rank profiles, and a print standard is chosen by the user, so
    // neither is compared.
    const bool fit = m_ProfileMode && m_Strip.GetDeviceValues().GetCols() > 1;
    double best = 1e99;
    for (int32_t i = 0; i < m_ProfileList.GetCount(); ++i)
    {
        if (fit)
        {
            // A profile that cannot be read or cannot predict the strip never fits best.
            VhRunningStatistics statistics;
            // The lowest mean colour difference wins. On a tie the earlier profile stays, because
            // the comparison is strict.
            if (PredictionStatistics(statistics, m_ProfileList.GetAt(i)) &&
                statistics.GetMean() < best)
            {
                best = statistics.GetMean();
                m_BestFitIndex = i;
            }
        }
        SendToUI(VhCommMessage(VhReprofilerProfList, GetPartner(), i,
                               m_ProfileList.GetAt(i).GetFileName()));
    }
    if (!fit) m_BestFitIndex = 0;
    // Only -1 asks for an automatic choice; a selection made before is kept.
    if (m_SelectedProfile == -1) m_SelectedProfile = m_BestFitIndex;
}

void VhAppReprofiler::ListStandards()
{
    ClearProfileList();
    AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
    // This also reads the output conditions that SelectStandard looks up next, so the order
    // matters.
    SendProfileList();
    SelectStandard(m_ProfileList.GetAt(m_SelectedProfile).GetFileName());
}

void VhAppReprofiler::SelectStandard(const VhString& name)
{
    m_SelectedProfile = VhFindFileNameInList(m_ProfileList, name);
    // Four quoted tokens: identifier, condition, info and registry. This is the reply for a
    // profile that the conditions file does not name.
    VhString text("\"Custom\" \"Custom\" \"\" \"\"");
    if (VhDataBase* standard = m_OutputConditions.GetOrCreateSubDataBase(name, false))
        text = standard->GetString("OutputConditionIdentifier", "").Quoted() + " " +
               standard->GetString("OutputCondition", "").Quoted() + " " +
               standard->GetString("Info", "").Quoted() + " " +
               standard->GetString("PDFXRegistryName", kDefaultRegistry).Quoted();
    SendToUI(VhCommMessage(VhReprofilerStd, GetPartner(), 0, text));
}

// Rebuilds and sends the profile list for the strip and fills message with the outcome: best fit,
// another selection, or an error when no profile is left. It may change m_PendingCommand,
// m_FaultCode and the strip.
VhCommMessage& VhAppReprofiler::MakeFitReply(VhCommMessage& message)
{
    // Reads the name of the present selection while the old list still exists; UpdateProfileList
    // empties it below.
    message.Set(m_PendingCommand, GetPartner(), 0, SelectedFileName(), 0);
    SendToUI(VhCommMessage(VhReprofilerProfList, GetPartner(), 0));
    UpdateProfileList();
    if (m_ProfileList.GetCount() > 0)
    {
        SendProfileList();
        ShowStripInPanes(m_Strip.GetLayout());
        int32_t command = VhReprofilerFit;
        // The command tells the window whether the profile shown is the best fit or another
        // choice.
        if (m_SelectedProfile == m_BestFitIndex)
        {
            command = VhReprofilerBestFit;
            m_PendingCommand = VhReprofilerBestFit;
        }
        // The profile of the new list whose figure the reply carries.
        message.Set(command, GetPartner(), FitValue(), SelectedFileName(), m_SelectedProfile);
        m_FaultCode = "";
    }
    else if (!(m_FaultCode == VhString("ProfNotFound")))
    {
        // A strip without any profile of its colour space cannot be used, so it is dropped and
        // message turns into the error. The test above keeps this from being reported twice.
        m_Strip.Reset();
        ShowStripInPanes(0);
        m_FaultCode = "ProfNotFound";
        m_PendingCommand = VhShowError;
        message.Set(VhShowError, GetPartner(), 0, FaultText(), 0);
    }
    return message;
}

int32_t VhAppReprofiler::FitValue()
{
    const VhFileSpec& selected = m_ProfileList.GetAt(m_SelectedProfile);
    // A paper patch gets no fit figure. Its device values are padded to the profile's colour
    // space, and the result is 1 for CMYK and 0 otherwise.
    if (m_Strip.GetMeasuredValues().GetCols() <= 1)
    {
        VhProfileListMgr* list = VhProfileListMgr::Instance();
        m_Strip.PadDeviceValues(list->GetHeader(list->FindProfile(selected)).colorSpace);
        return m_Strip.GetColorSpaceName() == VhString("CMYK") ? 1 : 0;
    }
    VhRunningStatistics statistics;
    if (!PredictionStatistics(statistics, selected)) return 0;
    // Maps the mean colour difference to a figure of at most 100: a mean of 0 gives 100, 1 gives
    // 90 and 9 gives 50. A result of 0 is used for a profile that predicts nothing.
    return int32_t(900.0 / (statistics.GetMean() + 9.0) + 0.5);
}

// False has two sources: a profile that cannot be read throws and is caught here, while one that
// cannot transform the strip comes back as an empty matrix and leaves the count at 0. Both are
// logged and skipped, so one bad profile does not end the search for the best fit.
bool VhAppReprofiler::PredictionStatistics(VhRunningStatistics& out, const VhFileSpec& profile)
{
    VhMatrix predicted;
    try
    {
        PredictStrip(predicted, profile);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(2, "Re-optimiser: %s: %s\n", profile.GetPath().CStr(), error.GetMessage());
        return false;
    }
    DifferenceStatistics(out, predicted);
    if (out.count > 0) return true;
    VhDebugPrintf(2, "Re-optimiser: %s predicts nothing for the strip\n", profile.GetPath().CStr());
    return false;
}

VhMatrix& VhAppReprofiler::PredictWithProfile(VhMatrix& out, const VhFileSpec& profile,
                                              const VhMatrix& device)
{
    out = VhMatrix();
    VhObjectPtr<VhICCProfile> read(new VhICCProfile, true);
    // Outside the try block on purpose of the result: a file that cannot be read throws to the
    // caller, whereas a transform that fails leaves out empty.
    read->ReadFile(profile, VhICCReadAll);
    try
    {
        // The absolute intent keeps the paper colour in the prediction, so it can be compared with
        // colours measured on paper.
        VhObjectPtr<VhTrafo> trafo(
            read->CreateDeviceToPCSTrafo(kReprofilerAbsoluteIntent, kReprofilerOwnTables, nullptr),
            true);
        // The strip's colours are brought to the profile's input space first; if that gives no
        // columns, the prediction stays empty.
        const VhMatrix input = VhConvertColorMatrix(trafo->GetSrcType(), device);
        if (input.GetCols() > 0) out = trafo->ApplyMatrix(input);
    }
    catch (const VhError&)
    {
    }
    return out;
}

VhMatrix& VhAppReprofiler::PredictStrip(VhMatrix& out, const VhFileSpec& profile)
{
    return PredictWithProfile(out, profile, m_Strip.GetDeviceValues());
}

// Compares patch by patch with the measured strip. The statistics start afresh on every call, and
// a count of 0 means that nothing was compared, which callers test before they use the mean.
VhRunningStatistics& VhAppReprofiler::DifferenceStatistics(VhRunningStatistics& out,
                                                           const VhMatrix& colors)
{
    out = VhRunningStatistics();
    if (colors.GetCols() < 1 || colors.GetRows() < 1) return out;
    VhVector differences;
    VhColorDifference(VhColorDifference::Auto)
        .DifferenceVector(differences, colors, m_Strip.GetMeasuredValues());
    for (int32_t i = 0; i < differences.GetSize(); ++i)
        out.Add(differences.GetValue(i));
    return out;
}

VhString VhAppReprofiler::GetTacText()
{
    const VhString name = SelectedFileName();
    // Ink limits exist for CMYK alone, and GetValue(3) below needs the fourth ink. The empty text
    // covers a missing selection as well.
    if (name.IsEmpty() || !(m_Strip.GetColorSpaceName() == VhString("CMYK"))) return VhString("");
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(m_ProfileList.GetAt(m_SelectedProfile), VhICCReadAll);
    VhVector black;
    double total = 0;
    profile->GetBlackDeviceValue(black, 1, &total);
    return VhString::Format("%d %d", int32_t(total + 0.5), int32_t(black.GetValue(3) + 0.5));
}

// Turns a name into a full path in the folder for saved profiles. Only the file name is handed on,
// so a folder typed in front of it does not count, and the target folder is created here, before
// any run writes to it.
VhFileSpec VhAppReprofiler::MakeOutputFile(const VhString& name)
{
    VhFileSpec spec(name);
    // Text without a base name takes the file name of the selected profile.
    if (m_SelectedProfile != -1 && spec.GetBaseName().IsEmpty())
        spec = m_ProfileList.GetAt(m_SelectedProfile);
    VhFileSpec saved;
    VhMakeProfileSaveSpec(saved, spec.GetFileName(), 1, nullptr);
    const VhFileSpec folder(saved.GetDirectory());
    if (!DirExists(folder)) VhSystem::CreateDirectory(folder);
    return saved;
}

int32_t VhReprofilerReduction(double meanBefore, double maxBefore, double meanAfter,
                              double maxAfter)
{
    const double d = meanBefore - meanAfter;
    // Returns early when neither the mean nor the maximum has fallen.
    if (d <= 0 && maxBefore - maxAfter <= 0) return 0;
    // The average of both relative reductions in percent. A mean from 4 to 2 and a maximum from 10
    // to 5 give 50; if the maximum rises to 12 instead, (-0.2 + 0.5) * 50 gives 15. Results below
    // 1 become 0, so a net loss never shows as a negative figure.
    const int32_t reduction =
        int32_t((((maxBefore - maxAfter) / maxBefore) + d / meanBefore) * 0.5 * 100 + 0.5);
    return reduction < 1 ? 0 : reduction;
}

int32_t VhSetPrinterProfileOptions(void* profiler, const VhDataBase& settings,
                                   const VhFileSpec& reference, const VhMatrix& device,
                                   const VhMatrix& measured)
{
    // Order decides here: the options of the reference profile come first, the window's settings
    // replace them, and the fixed options further down replace both.
    ImportReprofilerOptions(profiler, reference);
    for (int32_t i = 0; i < settings.GetCount(); ++i)
        // A group has no value text to hand on.
        if (!settings.GetSubDataBaseAt(i))
            SetReprofilerOption(profiler, settings.GetKeyAt(i).CStr(), settings.GetValueAt(i));
    DefaultReprofilerProfileSize(profiler);
    SetReprofilerOption(profiler, "ProfileType", "Printer");
    // "true" becomes a strength of 0.5, a positive number is passed on as it is, and anything else
    // switches the correction off.
    const VhString brightener = settings.GetString("BrightenerCorrection", "");
    SetReprofilerOption(profiler, "BrightenerCorrection",
                        brightener.ToLower() == VhString("true") ? VhString("0.5")
                        : brightener.ToDouble() > 0              ? brightener
                                                                 : VhString("0"));
    SetReprofilerOption(profiler, "MeasurementCorrection",
                        settings.GetBool("MeasCorrection", false) ? "7" : "0");
    SetReprofilerOption(profiler, "RefProfile", reference.GetPath());
    // The code is kept and returned at the end, so the caller has to test it before it starts the
    // computation.
    const int32_t code = SetReprofilerData(profiler, device, measured);
    if (device.GetType() == VhColorTypeCMYK)
    {
        const VhString option = settings.GetString("Option", "Auto");
        if (option == "Linearize")
            SetReprofilerOption(profiler, "ProfileType", "LinearizePrinter");
        else if (option == "Manual")
        {
            // Black takes its maximum and the other three inks share the rest evenly: a total of
            // 300 with 90 black gives (300 - 90) / 3 = 70.00 each.
            const double maxK = ReprofilerSettingNumber(settings, "MaxK");
            const VhString c =
                VhString::Format("%.2f", (ReprofilerSettingNumber(settings, "TAC") - maxK) / 3);
            SetReprofilerOption(profiler, "InkMax",
                                c + " " + c + " " + c + " " + settings.GetString("MaxK", "") +
                                    " BalanceCMY");
            SetReprofilerOption(profiler, "InkTotal", settings.GetString("TAC", ""));
        }
        else if (option == "DigitalPrint")
        {
            SetReprofilerOption(profiler, "InkMax", "67 67 67 100 AutoCMY");
            SetReprofilerOption(profiler, "InkTotal", "300");
            SetReprofilerOption(profiler, "InkTotalMinimum", "100");
            SetReprofilerOption(profiler, "BlackGeneration", "GCRMaxSmooth");
            SetReprofilerOption(profiler, "BlackStart", "0");
            SetReprofilerOption(profiler, "BlackWidth", "100");
        }
    }
    if (settings.HasKey("Creator"))
        SetReprofilerOption(profiler, "Creator", settings.GetString("Creator", ""));
    if (settings.HasKey("Copyright"))
        SetReprofilerOption(profiler, "Copyright", settings.GetString("Copyright", ""));
    SetReprofilerOption(profiler, "SaveProfilerData", settings.GetString("SaveProfilerData", "6"));
    return code;
}

// Sets up a link from the reference profile to the optimised one and returns the engine's code for
// the strip data. The fixed table below holds one value for four inks and one for the other
// strips.
int32_t VhSetDeviceLinkOptions(void* profiler, const VhDataBase& settings,
                               const VhFileSpec& reference, const VhFileSpec& optimized,
                               const VhMatrix& device, const VhMatrix& measured)
{
    // Starts from the options the optimised profile was computed with, so that profile has to be
    // written before the link is configured.
    ImportReprofilerOptions(profiler, optimized);
    DefaultReprofilerProfileSize(profiler);
    SetReprofilerOption(profiler, "ProfileType", "DeviceLink");
    SetReprofilerOption(profiler, "ProfileFormat", "");
    SetReprofilerOption(profiler, "SrcProfile", reference.GetPath());
    SetReprofilerOption(profiler, "DstProfile", optimized.GetPath());
    struct LinkOption
    {
        const char* key;
        const char* cmyk;
        const char* other;
    };
    // The exception words are flag sets of the device-link colour exceptions.
    static constexpr LinkOption kReprofilerLinkOptions[] = {
        {"Rendering", "14", "14"},
        {"PerceptualCompression2", "16", "16"},
        {"PerceptualCompressionMergeFactor", "80", "75"},
        {"ChromaCompression", "0", "0"},
        {"DLType", "14", "0"},
        {"DLReplaceCMY", "0.000000", "0.000000"},
        {"DLAddBlack", "0.000000", "0.000000"},
        {"DLAddCMY", "0.000000", "0.000000"},
        {"DLBypassBlack", "80.000000", "100.000000"},
        {"DLExceptions", "1081082021", "0"},
        {"DLOptimizeExceptions", "267932469", "528416"},
        {"DLExceptionRange", "15.000000", "20.000000"},
        {"DLOptimizeInkRange", "0.200000", "0.200000"},
        {"SrcType", "CMYK", "RGB"},
        {"DstType", "CMYK", "RGB"},
        {"BlackGeneration", "-2", "GCRSmooth"},
        {"BlackStart", "15", "0"},
        {"BlackWidth", "0", "100"},
        {"CompensateTAC", "1", "0"},
    };
    // Decided by the number of device rows, not by the colour type; strips without four inks take
    // the RGB column.
    const bool fourInks = device.GetRows() == 4;
    for (const LinkOption& option : kReprofilerLinkOptions)
        SetReprofilerOption(profiler, option.key, fourInks ? option.cmyk : option.other);
    SetReprofilerOption(profiler, "SaveProfiles",
                        settings.GetBool("EmbedProfiles", false) ? "3" : "");
    SetReprofilerOption(profiler, "Creator", settings.GetString("Creator", ""));
    SetReprofilerOption(profiler, "SaveProfilerData", settings.GetString("SaveProfilerData", "6"));
    // Without a PDFX group the imported output condition stays untouched.
    if (const VhDataBase* pdfx = settings.GetSubDataBase("PDFX"))
    {
        SetReprofilerOption(profiler, "OutputConditionIdentifier", pdfx->GetString("OCID", ""));
        SetReprofilerOption(profiler, "OutputCondition", pdfx->GetString("OC", ""));
        SetReprofilerOption(profiler, "Info", pdfx->GetString("Info", ""));
        SetReprofilerOption(profiler, "Registry", pdfx->GetString("RegName", ""));
    }
    return SetReprofilerData(profiler, device, measured);
}

// Runs a save from the window's settings text. Mode "Printer" computes the profile and, in profile
// mode on request, the link right after it; any other mode computes the link alone. Afterwards the
// profile list is rebuilt and the reference selected again.
void VhAppReprofiler::Save(const VhString& text, bool overwrite)
{
    m_SaveRequested = true;
    m_StopRequested = false;
    VhDataBase settings;
    settings.ReadFromText(text);
    // A print standard does not take this path: after its profile the window is told to start the
    // link with a save of its own.
    const bool link = m_ProfileMode && settings.GetBool(kCreateDeviceLink, false);
    // The remaining keys are handed to the engine one by one, and this one is no engine option.
    settings.Remove(kCreateDeviceLink);
    // Kept as a path because the list is rebuilt below and the index may then mean another
    // profile.
    const VhString reference = m_ProfileList.GetAt(m_SelectedProfile).GetPath();
    if (settings.GetString("Mode", "") == "Printer")
    {
        // A default link name is formed anew, since it contains the name of the profile, which may
        // have changed. A typed name is left as it is.
        if (link && (m_DefaultLinkName || m_DeviceLinkFile.GetPath().IsEmpty()))
        {
            m_DeviceLinkFile = MakeOutputFile(DefaultLinkName());
            m_DefaultLinkName = true;
        }
        // While set, RunPrinterProfile also asks before replacing the link file, and RunEngine
        // computes directly instead of queueing and gives the profile the first half of the
        // progress bar.
        m_LinkRequested = link;
        try
        {
            // The link needs the profile this run writes, so it follows only if the run took place
            // and was not stopped.
            if (RunPrinterProfile(settings, overwrite) && link && !m_StopRequested)
            {
                RunDeviceLink(settings);
                // The file names first: the information line cuts what does not fit.
                SendToUI(VhCommMessage(VhInformationMessage, GetPartner(), 0,
                                       VhTranslateText("Saved:", "Saved:", false) + " " +
                                           m_OptimizedProfileFile.GetFileName() + ", " +
                                           m_DeviceLinkFile.GetFileName() + " (" +
                                           m_DeviceLinkFile.GetDirectory() + ")"));
            }
        }
        catch (...)
        {
            // Left set after an error, the flag would keep later saves out of the batch queue.
            m_LinkRequested = false;
            throw;
        }
        m_LinkRequested = false;
    }
    else
        RunDeviceLink(settings);
    UpdateProfileList();
    SendProfileList();
    m_SelectedProfile = VhFindPathInList(m_ProfileList, reference, true);
    // The new profile may have moved the reference in the list the window shows.
    if (m_SelectedProfile >= 0)
    {
        m_PendingCommand = VhReprofilerFit;
        SendPending();
    }
}

// Returns false when nothing was computed, either because the strip matches the profile's own data
// or because the user must first agree to replace a file. Save then leaves out the link.
bool VhAppReprofiler::RunPrinterProfile(const VhDataBase& settings, bool overwrite)
{
    m_PendingCommand = VhReprofilerIccName;
    SendPending();
    VhObjectPtr<VhICCProfile> reference(new VhICCProfile, true);
    reference->ReadFile(m_ProfileList.GetAt(m_SelectedProfile), VhICCReadAll);
    VhMatrix own;
    try
    {
        VhString chart;
        // Profiles may carry the chart they were made from in this tag. The measured colours in it
        // show whether the new strip says anything new.
        reference->GetTagText(chart, VhICCSigCharTarget2);
        if (!chart.IsEmpty()) own = VhColorChart(chart).GetData(VhColorClassCIE);
    }
    catch (const VhError&)
    {
        own = VhMatrix();
    }
    const VhMatrix& measured = m_Strip.GetMeasuredValues();
    // Patches are compared by position, so the chart is used only if it has the same number of
    // patches and the same kind of values as the strip.
    if (own.GetCols() > 0 && own.GetCols() == measured.GetCols() &&
        own.GetRows() == measured.GetRows())
    {
        VhRunningStatistics statistics;
        // A mean difference below 1 counts as equal, so a new profile would bring nothing. With a
        // count of 0 there was no comparison and the run goes on.
        if (DifferenceStatistics(statistics, own).count > 0 && statistics.GetMean() < 1)
        {
            m_FaultCode = "NoOptOpt";
            m_PendingCommand = VhShowError;
            SendPending();
            return false;
        }
    }
    // The link file is checked now if a link will follow, as it does for a print standard, so the
    // question comes before the first computation and not between the two.
    if (!overwrite &&
        (VhSystem::FileExists(m_OptimizedProfileFile) ||
         ((!m_ProfileMode || m_LinkRequested) && VhSystem::FileExists(m_DeviceLinkFile))))
    {
        m_FaultCode = "save";
        m_PendingCommand = VhFileExists;
        SendPending();
        return false;
    }
    VhOwnedProfiler profiler;
    ConfigurePrinterRun(profiler.Get(), settings);
    RunEngine(profiler, m_OptimizedProfileFile);
    return true;
}

void VhAppReprofiler::RunDeviceLink(const VhDataBase& settings)
{
    VhOwnedProfiler profiler;
    ConfigureLinkRun(profiler.Get(), settings);
    try
    {
        RunEngine(profiler, m_DeviceLinkFile);
    }
    catch (const VhError&)
    {
        // ConfigureLinkRun set this mode, which steers the progress range and the closing message
        // of RunEngine. It is cleared on failure too, so the next profile run does not pass for a
        // link.
        m_DeviceLinkMode = false;
        throw;
    }
    m_DeviceLinkMode = false;
}

void VhAppReprofiler::ConfigurePrinterRun(void* profiler, const VhDataBase& settings)
{
    const int32_t code =
        VhSetPrinterProfileOptions(profiler, settings, m_ProfileList.GetAt(m_SelectedProfile),
                                   m_Strip.GetDeviceValues(), m_Strip.GetMeasuredValues());
    // Throws before the engine starts if it refused the strip's data.
    if (code != 0) VH_THROW_MSG(code, VhEngineStepMessage(code, "The strip's data").CStr());
    // Replaces a size that came with the reference profile's options or the window's settings.
    SetReprofilerOption(profiler, "ProfileSize", "2");
    m_DeviceLinkMode = false;
    // Bit 0 is the brightener correction and bit 1 the measurement correction; WriteReport reads
    // both back for its settings line.
    m_CorrectionFlags = (settings.GetBool("BrightenerCorrection", false) ? 1 : 0) |
                        (settings.GetBool("MeasCorrection", false) ? 2 : 0);
    SetReprofilerOption(profiler, "Copyright", kReprofilerCopyright);
    if (m_Strip.GetColorSpaceName() == VhString("CMYK"))
    {
        const VhString option = settings.GetString("Option", "Auto");
        // The numbers index the mode keys of WriteReport, so both places have to change together.
        // For a strip that is not CMYK the earlier mode stays.
        m_AdoptionMode = option == "Linearize"      ? 1
                         : option == "Manual"       ? 3
                         : option == "DigitalPrint" ? 4
                                                    : 2;
    }
}

void VhAppReprofiler::ConfigureLinkRun(void* profiler, const VhDataBase& settings)
{
    const int32_t code = VhSetDeviceLinkOptions(
        profiler, settings, m_ProfileList.GetAt(m_SelectedProfile), m_OptimizedProfileFile,
        m_Strip.GetDeviceValues(), m_Strip.GetMeasuredValues());
    if (code != 0) VH_THROW_MSG(code, VhEngineStepMessage(code, "The strip's data").CStr());
    SetReprofilerOption(profiler, "ProfileSize", "2");
    // Set only after the data was accepted, so an error above leaves the mode as it was.
    m_DeviceLinkMode = true;
    SetReprofilerOption(profiler, "Copyright", kReprofilerCopyright);
    const VhString option = settings.GetString("Option", "");
    m_AdoptionMode = option == "Manual" ? 3 : option == "DigitalPrint" ? 4 : 2;
}

// Computes one profile or link and writes it to target, or hands the job to the batch queue.
// Errors and a cancel leave as exceptions; otherwise the reply that fits the stage of the save
// goes out at the end.
void VhAppReprofiler::RunEngine(VhOwnedProfiler& profiler, const VhFileSpec& target)
{
    if (target.GetPath().IsEmpty()) VH_THROW_MSG(VhArgErr, "The run has no output file");
    VhBatchJobQueue* queue = VhGetBatchJobQueue();
    // The link of a profile-mode save is made from the new profile: both are computed here, in
    // turn.
    if (VhGlobalDataGetLong("BatchProfiling", 0, true) == 1 && queue && !m_LinkRequested)
    {
        queue->OpenWindow();
        // HandOver passes the profiler to the queue, which computes later. The function returns
        // with no file written and no closing message sent.
        queue->AddJob(profiler.HandOver(), target, 0, 0, kReprofilerJobKind);
        return;
    }
    // A stop that came while nothing ran must not end this run.
    m_Progress.SetCancel(false);
    // Used when a save has two runs: the profile fills the bar from 0 to 0.5 and the link from 0.5
    // to 1. A single run reports to m_Progress directly.
    VhSubProgress slice(&m_Progress, m_DeviceLinkMode ? 0.5 : 0.0, m_DeviceLinkMode ? 1.0 : 0.5);
    const bool twoRuns = !m_ProfileMode || m_LinkRequested;
    VhProgress* progress = twoRuns ? static_cast<VhProgress*>(&slice) : &m_Progress;
    int32_t code = 0;
    {
        // The block frees the engine's profile before any reply is sent, and also when one of the
        // throws leaves it.
        const ReprofilerEngineProfile profile;
        // A cancel comes back from the progress callback as the engine's code, never unwinding
        // through the engine.
        code = gAmbriskPlugin->VhCalcProfile(profiler.Get(), profile.Get(), &VhProgressCallback,
                                             progress);
        if (code == VhCancel) throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__);
        if (code != 0)
            VH_THROW_MSG(code, VhEngineStepMessage(code, "The profile computation").CStr());
        // The write error is kept in the outer code, so it can be reported after the engine's
        // profile has been freed.
        code = VhWriteEngineProfile(profile.Get(), target, 0);
    }
    if (code != 0)
        VH_THROW_MSG(code, VhEngineStepMessage(code, "The profile was not written to \"" +
                                                         target.GetPath() + "\"")
                               .CStr());
    // The manager's list is older than the file just written.
    VhProfileListMgr::Instance()->SetDirty(true);
    // The last run of a save ends with VhReprofilerEnd, or with no reply after a stop. After the
    // first of two runs a print standard gets VhDeviceLinkSave, while profile mode sends nothing
    // because Save goes straight on. Without an active save the reply stays VhReprofilerProgress.
    int32_t next = VhReprofilerProgress;
    if (!twoRuns || m_DeviceLinkMode)
    {
        if (m_SaveRequested)
        {
            next = m_StopRequested ? 0 : VhReprofilerEnd;
            m_StopRequested = false;
        }
    }
    // The window starts the link of a standard; the link of a profile-mode save follows here.
    else if (m_SaveRequested)
        next = m_ProfileMode ? 0 : VhDeviceLinkSave;
    if (next == 0) return;
    m_PendingCommand = next;
    SendPending();
}

void VhAppReprofiler::Stop()
{
    // Clearing this flag keeps RunEngine from announcing an end or a following link, and
    // m_StopRequested keeps Save from starting the link. The cancel itself reaches the engine
    // through the progress object.
    m_SaveRequested = false;
    m_StopRequested = true;
    m_Progress.SetCancel(true);
    m_PendingCommand = VhReprofilerStop;
    SendPending();
}

// What the selected profile predicts for the strip. Without a valid selection the matrix is empty,
// which DifferenceStatistics reports as a count of 0.
VhMatrix VhAppReprofiler::ReferencePrediction()
{
    VhMatrix out;
    if (m_SelectedProfile >= 0 && m_SelectedProfile < m_ProfileList.GetCount())
        PredictStrip(out, m_ProfileList.GetAt(m_SelectedProfile));
    return out;
}

VhMatrix VhAppReprofiler::CorrectedPrediction()
{
    VhMatrix linked, out;
    // The link turns the strip's inks into corrected inks, and the optimised profile then turns
    // those into the colours they would print. Both files have to exist, since reading a missing
    // one throws.
    PredictStrip(linked, m_DeviceLinkFile);
    PredictWithProfile(out, m_OptimizedProfileFile, linked);
    return out;
}

VhToneValueCurves& VhAppReprofiler::MakeToneValueCurves(VhToneValueCurves& out,
                                                        const VhMatrix& colors)
{
    out.Clear();
    VhMatrix xyz;
    // Measured and predicted colours both go through XYZ and are paired with the same device
    // values, so their curves can be compared directly.
    VhConvertColorMatrix(xyz, VhColorTypeXYZ, colors);
    out.Build(m_Strip.GetDeviceValues(), xyz);
    return out;
}

void VhAppReprofiler::SendToneValueChart(int32_t channel, bool corrected)
{
    static const std::array<const char*, 4> kReprofilerInkNames = {"Cyan", "Magenta", "Yellow",
                                                                   "Black"};
    // The text names the four CMYK inks, so channels 0 to 3 are accepted and anything else throws.
    if (channel < 0 || channel >= int32_t(kReprofilerInkNames.size())) VH_THROW(VhIndexError);
    // The window reads this text by position: ink name, value of the solid including its increase,
    // a fixed 1, the number of nominal values and the values themselves, then two curves.
    VhString text = VhString(kReprofilerInkNames[size_t(channel)]) +
                    VhString::Format("\n%5.2f", 100.0 + m_MeasuredTvi.GetTVI(channel, 100.0)) +
                    "\n1\n";
    const VhVector nominal = m_MeasuredTvi.GetVector(channel);
    text += VhString::Format("%d", nominal.GetSize());
    for (int32_t i = 0; i < nominal.GetSize(); ++i)
        text += VhString::Format(" %d\n", int32_t(nominal.GetValue(i) + 0.5));
    // The measured or corrected curve comes first and the target second. Each starts with its
    // count of 101, followed by the increases at 0 to 100 percent.
    for (const VhToneValueCurves* curves :
         {corrected ? &m_CorrectedTvi : &m_MeasuredTvi, &m_TargetTvi})
    {
        text += VhString::Format("%d\n", 101);
        for (int32_t i = 0; i <= 100; ++i)
            text += VhString::Format("%d %.2f\n", i, curves->GetTVI(channel, double(i)));
    }
    SendToUI(VhCommMessage(VhReprofilerTvi, GetPartner(), channel, text, 0));
}

// Compares the reference and the optimised profile with the measured strip and keeps the text in
// m_StatisticsText, which the report uses as well. The form depends on the number of patches, and
// the fixed empty text is returned while no optimised profile exists.
VhString VhAppReprofiler::UpdateStatistics()
{
    if (!VhSystem::FileExists(m_OptimizedProfileFile)) return kReprofilerEmptyStatistics;
    const VhMatrix& measured = m_Strip.GetMeasuredValues();
    const int32_t n = measured.GetCols();
    if (n >= 2)
    {
        VhRunningStatistics before;
        // If the reference predicts nothing there is no state before the run to compare with, so
        // the text is empty.
        if (DifferenceStatistics(before, ReferencePrediction()).count == 0) return VhString("");
        VhMatrix optimized;
        VhRunningStatistics after;
        DifferenceStatistics(after, PredictStrip(optimized, m_OptimizedProfileFile));
        const double m1 = before.GetMean(), x1 = before.GetMax();
        const double m2 = after.GetMean(), x2 = after.GetMax();
        // Mean and maximum before, mean and maximum after, then the reduction in percent, for
        // example "4.00 10.00 2.00 5.00 50".
        m_StatisticsText = VhString::Format("%4.2f %4.2f %4.2f %4.2f %d", m1, x1, m2, x2,
                                            VhReprofilerReduction(m1, x1, m2, x2));
    }
    else if (n == 1)
    {
        VhMatrix optimized;
        const VhMatrix reference = ReferencePrediction();
        PredictStrip(optimized, m_OptimizedProfileFile);
        VhColorDifference metric(VhColorDifference::Auto);
        // A paper patch has one difference per profile, so no mean is formed. A prediction without
        // columns counts as 0.
        const auto difference = [&](const VhMatrix& colors)
        {
            return colors.GetCols() > 0
                       ? metric.Difference(colors.GetColumn(0), measured.GetColumn(0))
                       : 0.0;
        };
        m_StatisticsText =
            (ReprofilerTriple(measured, 0).Quoted() + " " +
             ReprofilerTriple(reference, 0).Quoted() + " " +
             ReprofilerTriple(optimized, 0).Quoted() + " ") +
            VhString::Format("%4.2f %4.2f", difference(reference), difference(optimized));
    }
    else
        m_StatisticsText = kReprofilerEmptyStatistics;
    return m_StatisticsText;
}

// Rates samples against reference colours for the strip's device values. The roles matter:
// tolerances apply to samples, and reference is what they should match.
VhEvaluateColors& VhAppReprofiler::EvaluateAgainst(VhEvaluateColors& out, const VhMatrix& reference,
                                                   const VhMatrix& samples)
{
    out = VhEvaluateColors();
    const VhMatrix& device = m_Strip.GetDeviceValues();
    // The reference colours pass through a colour model built from them and are read back at the
    // same device values, so the samples are compared with the model's colours and not with the
    // raw ones.
    VhObjectPtr<VhTrafo> model(
        VhBuildColorModel(device, reference, 1 | VhModelKeepSpectra, nullptr), true);
    if (!model.Get()) VH_THROW(VhPtrInvalid);
    const VhMatrix modelled = model->ApplyMatrix(device);
    out.SetMethod(0);
    out.SetData(device, modelled, samples);
    out.Evaluate();
    return out;
}

VhEvaluateColors& VhAppReprofiler::EvaluateMeasured(VhEvaluateColors& out, const VhMatrix& samples)
{
    return EvaluateAgainst(out, m_Strip.GetMeasuredValues(), samples);
}

void VhAppReprofiler::SendIsoEvaluation(bool corrected)
{
    VhEvaluateColors evaluation;
    // Corrected, the target is the reference prediction and the samples are what link and new
    // profile print. Uncorrected, the measured strip takes the place of the reference and the
    // reference prediction that of the samples.
    if (corrected)
        EvaluateAgainst(evaluation, ReferencePrediction(), CorrectedPrediction());
    else
        EvaluateMeasured(evaluation, ReferencePrediction());
    VhString text;
    // Each row is its quoted name, the result and the tolerance, closed by a tab.
    for (int32_t row = 0; row < VhEvaluateColors::RowCount; ++row)
        text += VhEvaluateColors::GetRowName(row).Quoted() +
                VhString::Format(" %5.2f %2.1f\t", evaluation.GetResult(row),
                                 evaluation.GetTolerance(row));
    SendToUI(VhCommMessage(VhReprofilerIso, GetPartner(), 0, text, 0));
}

void VhAppReprofiler::SelectPatch(int32_t patch)
{
    // A repeated click sends nothing. ShowStripInPanes sets the selection to -1, so the first
    // click on new data always passes.
    if (patch == m_SelectedPatch) return;
    m_SelectedPatch = patch;
    SendPatchInfo();
}

// Fills the fields that ShowStripInPanes blanks: 0 is the label, 1 the patch count, 2 and 4 the
// device side, 3 and 5 the measured side, shown as Lab. An index outside the measured patches
// sends nothing.
void VhAppReprofiler::SendPatchInfo()
{
    const VhMatrix& device = m_Strip.GetDeviceValues();
    const VhMatrix& measured = m_Strip.GetMeasuredValues();
    if (m_SelectedPatch < 0 || m_SelectedPatch >= measured.GetCols()) return;
    const auto send = [this](int32_t part, const VhString& text)
    { SendToUI(VhCommMessage(VhColorSetInfo, GetPartner(), part, text, 0)); };
    const bool inDevice = m_SelectedPatch < device.GetCols();
    VhDataBase deviceKeywords, measuredKeywords;
    VhPatchInfo d, m;
    VhMakePatchInfo(d, m_SelectedPatch, device, 0, VhVector(), &deviceKeywords);
    VhMakePatchInfo(m, m_SelectedPatch, measured, VhColorTypeLab, VhVector(), &measuredKeywords);
    send(0, d.label);
    send(1, VhString::Format("%d", measured.GetCols()));
    send(2, inDevice ? d.colorSpace : VhString(""));
    send(4, inDevice ? ReprofilerPatchValues(d) : VhString(""));
    send(3, m.colorSpace);
    send(5, ReprofilerPatchValues(m));
}

namespace
{
// A profile's creation date as the report's settings show it, quoted to stay one token.
VhString ReprofilerCreationDate(const VhFileSpec& profile)
{
    VhICCProfileBasic header;
    header.ReadFile(profile, VhICCReadHeader);
    return header.GetCreationDate().ToDateTimeString().Quoted();
}

bool ReprofilerOpensReports()
{
    VhApplication* application = VhGetApplication();
    VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
    // Reports open after writing unless the preference says otherwise, also when there are no
    // preferences to ask.
    return preferences ? preferences->GetBool("PrefsReportOptions/DoOpenReports", true) : true;
}
} // namespace

// Writes the whole report from the present state: title, files, settings, then tables and charts
// that depend on the patch count and the mode. The optimised profile has to exist, and for a print
// standard the link too, as their creation dates are read from the files.
void VhAppReprofiler::WriteReport(const VhString& path, bool overwrite)
{
    if (!overwrite && VhSystem::FileExists(VhFileSpec(path)))
    {
        // SendPending tells from this code that the question is about the report, and sends
        // m_ReportPath with it.
        m_FaultCode = "report";
        m_ReportPath = path;
        m_PendingCommand = VhFileExists;
        SendPending();
        return;
    }
    GenReport report(path);
    if (!report.GetWriter()) return;

    const VhMatrix& measured = m_Strip.GetMeasuredValues();
    const int32_t patches = measured.GetCols();
    // The report shows the run as it stands now, not what the displays last asked for.
    UpdateStatistics();
    // Only a print standard with several patches gets tone-value pages, so the curves are built
    // for that case alone.
    if (!m_ProfileMode && patches >= 2)
    {
        MakeToneValueCurves(m_MeasuredTvi, measured);
        MakeToneValueCurves(m_TargetTvi, ReferencePrediction());
        MakeToneValueCurves(m_CorrectedTvi, CorrectedPrediction());
    }

    static const std::array<const char*, 5> kReprofilerModeKeys = {"", "Linearize", "Automatic",
                                                                   "Manual", "Digital"};
    // A mode outside 1 to 4 falls back to the empty key at index 0, which keeps the array access
    // in range.
    const int32_t mode = m_AdoptionMode >= 1 && m_AdoptionMode <= 4 ? m_AdoptionMode : 0;
    const bool brightener = (m_CorrectionFlags & 1) != 0;
    const bool correction = (m_CorrectionFlags & 2) != 0;
    // The settings are one line of tokens divided by blanks: what was adopted, the mode, the
    // brightener, the measurement correction and the dates. A correction that is off leaves "-" so
    // that the later tokens keep their places.
    VhString settings;
    if (m_ProfileMode)
        settings = VhString(m_AdoptionMode == 1 ? "TviAdopt"
                            : patches == 1      ? "PaprAdopt"
                                                : "ProfAdopt");
    else
        settings = "ProfAdopt";
    settings += VhString(" ") + kReprofilerModeKeys[size_t(mode)];
    settings += VhString(" ") + (brightener ? (m_ProfileMode ? "X" : "Brightener") : "-");
    settings += VhString(" ") + (correction ? (m_ProfileMode ? "X" : "Measurement") : "-");
    settings += " " + ReprofilerCreationDate(m_OptimizedProfileFile);
    if (!m_ProfileMode) settings += " " + ReprofilerCreationDate(m_DeviceLinkFile);

    const VhFileSpec reference =
        m_SelectedProfile >= 0 && m_SelectedProfile < m_ProfileList.GetCount()
            ? m_ProfileList.GetAt(m_SelectedProfile)
            : VhFileSpec();
    report.WriteTitle();
    report.WriteFiles(VhFileSpec(m_Strip.GetMeasurementFileName()), reference,
                      m_OptimizedProfileFile,
                      m_ProfileMode ? VhFileSpec(VhString("")) : m_DeviceLinkFile);
    report.WriteSettings(settings);

    VhMatrix predicted, optimized, lab;
    PredictStrip(predicted, reference);
    PredictStrip(optimized, m_OptimizedProfileFile);
    VhConvertColorMatrix(lab, VhColorTypeLab, measured);
    VhDocWriter* writer = report.GetWriter();
    // A paper patch gets its table and a Lab chart. With more patches the statistics come first
    // and the table starts a new page.
    if (patches < 2)
    {
        report.WriteMeasurementTable(lab, predicted, optimized);
        report.WriteLabChart(m_StatisticsText);
    }
    else
    {
        report.WriteComparison(m_StatisticsText, m_ProfileMode);
        writer->NewPage(-1);
        report.WriteMeasurementTable(lab, predicted, optimized);
        if (!m_ProfileMode)
        {
            VhEvaluateColors evaluation;
            // First the state before the correction: the measured strip with the colours the
            // standard predicts.
            EvaluateMeasured(evaluation, predicted);
            writer->NewPage(-1);
            report.WriteIsoTable(evaluation, false);
            report.WriteTviSection(m_Strip, m_MeasuredTvi, m_TargetTvi);
            report.WriteEvaluationNote(false);

            // The same object may be used again because EvaluateAgainst starts by replacing it
            // with a fresh one. These pages show the state after the correction, against the
            // standard's own prediction.
            EvaluateAgainst(evaluation, predicted, CorrectedPrediction());
            writer->NewPage(-1);
            report.WriteIsoTable(evaluation, true);
            report.WriteTviSection(m_Strip, m_CorrectedTvi, m_TargetTvi);
            report.WriteEvaluationNote(true);
        }
    }
    report.Finish(ReprofilerOpensReports());
}
