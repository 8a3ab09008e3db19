/*
 * Backs a window that judges installed printer profiles against a measured strip and keeps the
 * file names for an optimised profile and a device link. HandleMessage is the entry: a command
 * changes the strip, the selection or the names, sets m_PendingCommand, and SendPending turns that
 * into the reply. Strip values go through PredictionStatistics, which runs the device values
 * through a profile and compares the result with the measurement, and FitValue makes a score of
 * the mean difference. The indices m_SelectedProfile and m_BestFitIndex refer to m_ProfileList, so
 * rebuilding that list changes what they name. m_ProfileMode separates the profile workflow, which
 * ranks by fit, from the device link workflow, which accepts only CMYK strips.
 */
#include "VhAppReprofiler.h"

#include "VhApplication.h"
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
#include "VhFile.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhLinkedFileSpec.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <cmath>

namespace
{
constexpr int32_t kReprofilerOpen = 5450;
constexpr int32_t kColorMatchOpen = 12300;
// In the ICC numbering, intent 3 is absolute colorimetric. It keeps the paper white in the
// prediction, so the result can be compared with values measured on real paper.
constexpr int32_t kReprofilerAbsoluteIntent = 3;
constexpr int32_t kReprofilerOwnTables = -3;
// Clock units that must be exceeded before a typed link name is echoed. The test is "greater
// than", so 999 units still wait and 1000 fire.
constexpr uint32_t kTypedNameEcho = 999;
// The settings the window keeps in the preferences.
const char* const kReprofilerGui = "GUI";
// Used by SelectStandard when an output condition has no "PDFXRegistryName" of its own.
const char* const kDefaultRegistry = "http://www.color.org";

VhAppReprofiler::Clock& ReprofilerClock()
{
    // Created on the first call, so there is no dependence on the order in which static objects of
    // different translation units are set up.
    static VhAppReprofiler::Clock clock;
    return clock;
}

uint32_t ReprofilerNow()
{
    // An empty function object means that no replacement clock is set, and the system clock is
    // read.
    return ReprofilerClock() ? ReprofilerClock()() : VhSystem::GetClock();
}

void OpenReprofiler(const VhCommMessage&)
{
    // Nothing here keeps the pointer. The object lives on until SaveGuiSettings calls Release, and
    // the window reaches it through the handle sent in the next line.
    VhAppReprofiler* model = new VhAppReprofiler();
    model->SendToUI(VhCommMessage(kReprofilerOpen, 0, model->GetHandle()));
}

// Constructed during static initialisation, which ties the open command to OpenReprofiler. The
// same number then goes back to the UI with the new model's handle.
VhCommandRegistration g_ReprofilerCommand(kReprofilerOpen, &OpenReprofiler);

// Removes a key given by its path ("Group/Key").
void RemoveGuiKey(VhDataBase& settings, const VhString& path)
{
    // "LastSettings/MeasFile" has its slash at index 12, giving the group "LastSettings" and the
    // key "MeasFile". Without a slash the index is -1, so Mid starts at 0 and the whole text is
    // the key, taken from the top level.
    const int32_t slash = path.ReverseFind("/");
    VhDataBase* group =
        slash < 0 ? &settings : settings.GetOrCreateSubDataBase(path.Left(slash), false);
    if (group) group->Remove(path.Mid(slash + 1));
}

// The installed printer profiles of a colour space, appended.
void AppendPrinterProfiles(VhRefArray<VhFileSpec>& list, VhColorType space)
{
    // Nothing is cleared first, so a caller can collect several colour spaces by calling this
    // repeatedly, as UpdateProfileList does for CMYK and RGB.
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, VhICCClassPrinter, space, 0, 0, 0, 0, 0, -1);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        list.Append(found.GetAt(i));
}

// "OutputConditions.txt" of the program's resources, or beside the program.
VhFileSpec ReprofilerOutputConditionsFile()
{
    // Only the resources file is tested. The one beside the program is returned unchecked, so the
    // caller has to test for its existence before reading.
    const VhFileSpec resources(VhString("OutputConditions.txt"), VhFolderKindResources);
    return VhSystem::FileExists(resources)
               ? resources
               : VhFileSpec(VhString("OutputConditions.txt"), VhFolderKindProgram);
}
} // namespace

VhAppReprofiler::Clock VhAppReprofiler::SetClock(Clock clock)
{
    // The previous clock is handed back so that a caller can restore it later. It is copied before
    // the move replaces the shared one.
    Clock before = ReprofilerClock();
    ReprofilerClock() = std::move(clock);
    return before;
}

// The base class is constructed before the members, so GetHandle can already be used for the two
// panes.
VhAppReprofiler::VhAppReprofiler()
    : VhCommObject(0, true), m_MeasuredPane(GetHandle(), VhReprofilerData, 0),
      m_DevicePane(GetHandle(), VhReprofilerRefData, 0)
{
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

int32_t VhAppReprofiler::HandleMessage(const VhCommMessage& message)
{
    // What these two mean depends on the command: value1 is a flag in some cases and a list index
    // in others, and the text is a path, a file name, a Lab text or the saved settings.
    const int32_t value1 = message.GetValue1();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhIdleMessage:
        // A time of 0 means that no typed name is waiting. Typing again restarts the wait, so the
        // window gets the resulting file name back only after a pause and not on every change.
        if (m_DeviceLinkNameTime != 0 &&
            VhSystem::ElapsedClock(m_DeviceLinkNameTime, ReprofilerNow()) > kTypedNameEcho)
        {
            m_PendingCommand = VhReprofilerDlName;
            SendPending();
            m_DeviceLinkNameTime = 0;
        }
        return 0;
    case VhOpen:
        // Value 0 opens a strip measurement; any other value opens a file for the paper colour
        // alone.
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
        // Sent after a fault as well, so a failed paper file yields two messages: the error, then
        // the paper text.
        m_PendingCommand = VhReprofilerPaper;
        SendPending();
        return 0;
    case VhGUISettings:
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
        // Reset reads the old mode to decide whether the list goes, and ends by switching profile
        // mode on. The requested mode must therefore be assigned after it.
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
        if (value1 != 0 || text.IsEmpty())
        {
            // The default name comes from the selected profile: "Press" proposes
            // "Press_optimized.icc". Only a proposed name is sent back; a name given by the window
            // is just stored.
            const VhString base = m_ProfileList.GetAt(m_SelectedProfile).GetBaseName();
            m_OptimizedProfileFile = MakeOutputFile(base + "_optimized.icc");
            m_PendingCommand = VhReprofilerIccName;
            SendPending();
        }
        else
            m_OptimizedProfileFile = MakeOutputFile(text);
        return 0;
    case VhReprofilerDlName:
        if (value1 != 0 || text.IsEmpty())
        {
            // Joins the selected profile and the optimised one, as in
            // "Press_to_Press_optimized.icc". The optimised name has to be set before this, since
            // it supplies the second half.
            const VhString base = m_ProfileList.GetAt(m_SelectedProfile).GetBaseName();
            m_DeviceLinkFile = MakeOutputFile(base + "_to_" + m_OptimizedProfileFile.GetFileName());
            m_PendingCommand = VhReprofilerDlName;
            SendPending();
        }
        else if (m_SelectedProfile >= 0)
        {
            m_DeviceLinkFile = MakeOutputFile(text);
            m_DeviceLinkNameTime = ReprofilerNow();
            // A clock standing at 0 would read as no name waiting.
            if (m_DeviceLinkNameTime == 0) m_DeviceLinkNameTime = 1;
        }
        return 0;
    case VhReprofilerFit:
        m_SelectedProfile = VhFindFileNameInList(m_ProfileList, text);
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
        m_SelectedProfile = m_BestFitIndex;
        m_PendingCommand = VhReprofilerBestFit;
        SendPending();
        return 0;
    case VhReprofilerMeas:
        MeasureStrip(value1 != 0);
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
}

void VhAppReprofiler::ClearProfileList()
{
    // The callers refill the list straight afterwards. The selected and best-fit indices are not
    // adjusted here, so they must be set or looked up again where the new list may differ.
    VhProfileListMgr::Instance()->UpdateLocked(true);
    m_ProfileList.RemoveAll();
}

VhString VhAppReprofiler::SelectedFileName() const
{
    // A negative index means that nothing is selected and gives an empty text, which GetTacText
    // relies on to stop early.
    return m_SelectedProfile < 0 ? VhString("")
                                 : m_ProfileList.GetAt(m_SelectedProfile).GetFileName();
}

void VhAppReprofiler::SendPending()
{
    // Takes the command as it stands now. MakeFitReply may change m_PendingCommand further down
    // without changing a message already built.
    VhCommMessage message(m_PendingCommand, GetPartner(), 0);
    switch (m_PendingCommand)
    {
    case 1000:
    case 1001:
    case VhShowError:
        message.SetText(m_FaultCode);
        ShowStripInPanes(m_Strip.GetLayout());
        break;
    case VhReprofilerDataLoaded:
    {
        // In profile mode the fit reply goes out first, and making it also rebuilds and sends the
        // profile list. The strip's description follows as a second message.
        if (m_ProfileMode)
        {
            VhCommMessage fit;
            SendToUI(MakeFitReply(fit));
        }
        if (m_FaultCode == VhString("ProfNotFound")) break;
        const int32_t cmyk = m_Strip.GetColorSpaceName() == VhString("CMYK") ? 1 : 0;
        message.Set(VhReprofilerDataLoaded, GetPartner(), cmyk,
                    m_Strip.GetMeasurementFileName().Quoted() + " " +
                        m_Strip.GetKindName().Quoted() + " " + m_Strip.GetColorSpaceName(),
                    0);
        break;
    }
    case VhReprofilerProfList:
        // Overwrites the command too: the reply leaves as a fit, a best fit or an error, not as a
        // list message.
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
    default:
        break;
    }
    SendToUI(message);
    // Also discards a command that MakeFitReply set on the way, so the next SendPending does not
    // repeat it.
    m_PendingCommand = 0;
}

void VhAppReprofiler::Reset()
{
    // In device link mode the list and the selection survive a reset; only the strip, the fault
    // and the output names are cleared.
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
    m_DeviceLinkNameTime = 0;
    m_ProfileMode = true;
}

void VhAppReprofiler::CloseWindow()
{
    SendToUI(VhCommMessage(VhCloseWindow, GetPartner(), 0));
}

// Errors while saving are dropped so that Release is still reached. That call can end the object's
// life, so nothing may touch a member after it; HandleMessage returns at once.
void VhAppReprofiler::SaveGuiSettings(const VhString& text)
{
    try
    {
        VhDataBase* preferences = VhGetApplication()->GetPreferences();
        VhDataBase* gui = preferences->GetOrCreateSubDataBase(kReprofilerGui, true);
        // Emptying the group first keeps keys that the new text no longer names from surviving
        // from an earlier session.
        gui->RemoveAll();
        gui->ReadFromText(text);
        const VhMatrix& measured = m_Strip.GetMeasuredValues();
        // One column is one patch and 36 rows are its spectral bands, so this is a single
        // spectrum. It is stored in place of a measurement file.
        if (measured.GetCols() == 1 && measured.GetRows() == 36)
        {
            VhString spectrum;
            for (int32_t band = 0; band < 36; ++band)
                spectrum = spectrum + (band ? " " : "") +
                           VhString::Format("%.2f", measured.GetColumn(0).GetValue(band));
            // Values have two decimals and one space between them, so 0.5 and 0.25 become "0.50
            // 0.25". RestoreGuiSettings passes this text to SetPaperSpectrum.
            gui->SetString("LastSettings/Spectral", spectrum);
            RemoveGuiKey(*gui, "LastSettings/MeasFile");
        }
        else
            for (const char* key : {"LastSettings/Spectral", "LAB_A", "LAB_B", "LAB_C"})
                RemoveGuiKey(*gui, key);
        // Read back as the colour space that goes with a restored spectrum; CMYK is taken when the
        // key is absent.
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
    // A stored spectrum takes precedence over a Lab text, and a Lab text over a measurement file.
    // The strip has to be restored before the list is built, because its colour type decides which
    // profiles are listed.
    VhDataBase* gui =
        VhGetApplication()->GetPreferences()->GetOrCreateSubDataBase(kReprofilerGui, true);
    const VhString spectral = gui->GetString("LastSettings/Spectral", "");
    const VhString labA = gui->GetString("LastSettings/LAB_A", "");
    if (spectral.IsEmpty() && labA.IsEmpty())
    {
        const VhString file = gui->GetString("LastSettings/MeasFile", "");
        if (!file.IsEmpty()) m_Strip.Load(VhFileSpec(gui->GetString("WedgeDir", "") + file));
    }
    else if (spectral.IsEmpty())
        m_Strip.SetPaperLab(labA + gui->GetString("LastSettings/LAB_B", "") +
                            gui->GetString("LastSettings/LAB_C", ""));
    else
        m_Strip.SetPaperSpectrum(spectral, VhColorType(gui->GetLong("LastSettings/RefColorSpace",
                                                                    int32_t(VhColorTypeCMYK))));
    UpdateProfileList();
    m_SelectedProfile =
        VhFindFileNameInList(m_ProfileList, gui->GetString("LastSettings/OriginalProfile", ""));
    // A profile that has since been removed is not found, and the first entry is selected instead.
    if (m_SelectedProfile < 0) m_SelectedProfile = 0;
    SendToUI(VhCommMessage(VhGUISettings, GetPartner(), 0, gui->ToText()));
}

void VhAppReprofiler::LoadMeasurement(const VhFileSpec& file)
{
    m_PendingCommand = VhShowError;
    // Forgetting the selection lets SendProfileList choose the best fit for the new strip; an
    // index other than -1 would be kept.
    if (m_ProfileMode) m_SelectedProfile = -1;
    if (VhSystem::FileExists(file))
    {
        const bool loaded = m_Strip.Load(file);
        // Columns are patches and rows the values of one patch. This is a reference into the
        // strip, so a Reset changes what it sees; each branch below tests it before rejecting.
        const VhMatrix& measured = m_Strip.GetMeasuredValues();
        const VhString space = m_Strip.GetColorSpaceName();
        const auto reject = [this](const char* fault)
        {
            // A rejected file leaves no strip behind, so later commands cannot work with values
            // that failed a check.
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
            reject("WedgeTooBig");
        else if (space == VhString("MC"))
            reject("McNotAllowed");
        else if (!m_ProfileMode && space == VhString("RGB"))
            reject("NoRgbDl");
        else if (m_ProfileMode || m_Strip.GetDeviceColorType() == VhColorTypeCMYK)
        {
            // Reached only after all checks. Profile mode takes RGB as well, while link mode has
            // already turned it away and admits CMYK alone.
            m_FaultCode = "";
            m_PendingCommand = VhReprofilerDataLoaded;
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
            // A stopped measurement does not clear the strip. "MeasAbort" is reported only when
            // the strip has a row length.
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
    // Has to be cleared before sending: with "ProfNotFound" left over, SendPending would leave out
    // the strip's description and MakeFitReply would not report an empty list again.
    m_FaultCode = "";
    ClearProfileList();
    AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
    SendPending();
}

void VhAppReprofiler::UpdateProfileList()
{
    ClearProfileList();
    const int32_t layout = m_Strip.GetLayout();
    int32_t perRow = m_Strip.GetMeasuredValues().GetCols();
    // With several rows the columns are divided among them: 72 patches in a layout of 3 give 24
    // per row.
    if (layout > 1) perRow /= layout;
    if (perRow <= 1 && m_Strip.GetDeviceColorType() == 0)
    {
        // With at most one patch and no device colour type, nothing decides between the spaces, so
        // both are offered, CMYK first.
        AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
        AppendPrinterProfiles(m_ProfileList, VhColorTypeRGB);
    }
    else
        AppendPrinterProfiles(m_ProfileList, m_Strip.GetDeviceValues().GetType());
}

void VhAppReprofiler::SendProfileList()
{
    m_OutputConditions.RemoveAll();
    const VhFileSpec conditions = ReprofilerOutputConditionsFile();
    if (VhSystem::FileExists(conditions)) m_OutputConditions.ReadFile(conditions);
    // Ranking needs profile mode and at least two patches with device values. Each profile is then
    // read and applied in turn, so the time grows with the list.
    const bool fit = m_ProfileMode && m_Strip.GetDeviceValues().GetCols() > 1;
    double best = 1e99;
    for (int32_t i = 0; i < m_ProfileList.GetCount(); ++i)
    {
        if (fit)
        {
            // A profile that cannot be read or cannot predict the strip never fits best.
            VhRunningStatistics statistics;
            // The mean is read only after a successful prediction. The strict comparison keeps the
            // earlier profile when two have the same mean.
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
    // Without a ranking the first entry counts as the best fit. A selection made earlier stays,
    // since only -1 is replaced.
    if (!fit) m_BestFitIndex = 0;
    if (m_SelectedProfile == -1) m_SelectedProfile = m_BestFitIndex;
}

void VhAppReprofiler::ListStandards()
{
    ClearProfileList();
    AppendPrinterProfiles(m_ProfileList, VhColorTypeCMYK);
    SendProfileList();
    // The name is looked up again in SelectStandard, which needs the output conditions that
    // SendProfileList has just loaded.
    SelectStandard(m_ProfileList.GetAt(m_SelectedProfile).GetFileName());
}

void VhAppReprofiler::SelectStandard(const VhString& name)
{
    m_SelectedProfile = VhFindFileNameInList(m_ProfileList, name);
    // Four quoted fields in a fixed order: identifier, condition, info and registry. This text
    // goes out when the conditions file has no entry under the profile's file name.
    VhString text("\"Custom\" \"Custom\" \"\" \"\"");
    if (VhDataBase* standard = m_OutputConditions.GetOrCreateSubDataBase(name, false))
        text = standard->GetString("OutputConditionIdentifier", "").Quoted() + " " +
               standard->GetString("OutputCondition", "").Quoted() + " " +
               standard->GetString("Info", "").Quoted() + " " +
               standard->GetString("PDFXRegistryName", kDefaultRegistry).Quoted();
    SendToUI(VhCommMessage(VhReprofilerStd, GetPartner(), 0, text));
}

VhCommMessage& VhAppReprofiler::MakeFitReply(VhCommMessage& message)
{
    message.Set(m_PendingCommand, GetPartner(), 0, SelectedFileName(), 0);
    // A list message without a name precedes the entries, and it is sent even when no profile is
    // found afterwards.
    SendToUI(VhCommMessage(VhReprofilerProfList, GetPartner(), 0));
    UpdateProfileList();
    if (m_ProfileList.GetCount() > 0)
    {
        SendProfileList();
        ShowStripInPanes(m_Strip.GetLayout());
        int32_t command = VhReprofilerFit;
        // Selecting the best fit changes the command, so the window can tell it from another
        // selected profile.
        if (m_SelectedProfile == m_BestFitIndex)
        {
            command = VhReprofilerBestFit;
            m_PendingCommand = VhReprofilerBestFit;
        }
        message.Set(command, GetPartner(), FitValue(), message.GetText(), m_SelectedProfile);
        m_FaultCode = "";
    }
    else if (!(m_FaultCode == VhString("ProfNotFound")))
    {
        // Runs once per fault: while "ProfNotFound" is still set, a further call leaves the strip
        // alone and raises no new error.
        m_Strip.Reset();
        ShowStripInPanes(0);
        m_FaultCode = "ProfNotFound";
        m_PendingCommand = VhShowError;
        message.Set(VhShowError, GetPartner(), 0, m_FaultCode, 0);
    }
    return message;
}

int32_t VhAppReprofiler::FitValue()
{
    const VhFileSpec& selected = m_ProfileList.GetAt(m_SelectedProfile);
    if (m_Strip.GetMeasuredValues().GetCols() <= 1)
    {
        VhProfileListMgr* list = VhProfileListMgr::Instance();
        // With one patch or none there is nothing to score. The device values take the profile's
        // colour space first, and the result is then a flag, 1 for CMYK and 0 otherwise, instead
        // of a score.
        m_Strip.PadDeviceValues(list->GetHeader(list->FindProfile(selected)).colorSpace);
        return m_Strip.GetColorSpaceName() == VhString("CMYK") ? 1 : 0;
    }
    VhRunningStatistics statistics;
    if (!PredictionStatistics(statistics, selected)) return 0;
    // Maps the mean difference to 100 at best, falling ever more slowly: 0 gives 100, 1 gives 90,
    // 3 gives 75 and 9 gives 50. Adding 0.5 rounds to the nearest whole number.
    return int32_t(900.0 / (statistics.GetMean() + 9.0) + 0.5);
}

bool VhAppReprofiler::PredictionStatistics(VhRunningStatistics& out, const VhFileSpec& profile)
{
    // Two failures end in false: an unreadable profile throws, and one without a usable transform
    // leaves the matrix empty, so the count stays 0. The statistics are meaningful only after
    // true.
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
    // Cleared first, so a failure below returns an empty matrix and never the colours of an
    // earlier call.
    out = VhMatrix();
    VhObjectPtr<VhICCProfile> read(new VhICCProfile, true);
    // Outside the try block on purpose of the contract: a read error reaches the caller, while a
    // failing transform is swallowed and shows only as an empty result.
    read->ReadFile(profile, VhICCReadAll);
    try
    {
        VhObjectPtr<VhTrafo> trafo(
            read->CreateDeviceToPCSTrafo(kReprofilerAbsoluteIntent, kReprofilerOwnTables, nullptr),
            true);
        // The device values must be in the transform's source type before it is applied. An empty
        // conversion leaves the output empty.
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

VhRunningStatistics& VhAppReprofiler::DifferenceStatistics(VhRunningStatistics& out,
                                                           const VhMatrix& colors)
{
    out = VhRunningStatistics();
    // An empty prediction returns with a count of 0, which PredictionStatistics reports as a
    // failure.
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
    if (name.IsEmpty() || !(m_Strip.GetColorSpaceName() == VhString("CMYK"))) return VhString("");
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    // Errors are not caught here, so an unreadable profile throws out of SendPending before the
    // reply is sent.
    profile->ReadFile(m_ProfileList.GetAt(m_SelectedProfile), VhICCReadAll);
    VhVector black;
    double total = 0;
    profile->GetBlackDeviceValue(black, 1, &total);
    // The total ink and then the black channel, index 3 in CMYK order, both rounded: a total of
    // 299.6 with 94.4 black gives "300 94".
    return VhString::Format("%d %d", int32_t(total + 0.5), int32_t(black.GetValue(3) + 0.5));
}

VhFileSpec VhAppReprofiler::MakeOutputFile(const VhString& name)
{
    VhFileSpec spec(name);
    // A name without a base, such as an empty text, falls back to the selected profile's file
    // name. With no selection it is passed on as it is.
    if (m_SelectedProfile != -1 && spec.GetBaseName().IsEmpty())
        spec = m_ProfileList.GetAt(m_SelectedProfile);
    VhFileSpec saved;
    VhMakeProfileSaveSpec(saved, spec.GetFileName(), 1, nullptr);
    const VhFileSpec folder(saved.GetDirectory());
    // The folder is created as soon as a name is chosen, before any profile is written into it.
    if (!DirExists(folder)) VhSystem::CreateDirectory(folder);
    return saved;
}
