/*
 * Runs the printer and proof test window: it opens the window, answers its messages and keeps
 * named sets of information fields in the preferences. Opening creates the job manager, gathers
 * the wedges and hands them to it before the window's controls are filled. From then on
 * HandleMessage directs each command to the measuring, evaluation or report code. Evaluation
 * keywords, the preferences and the fields on screen hold the same information, so the info
 * methods update them together. Closing can be deferred through two flags until a measurement is
 * finished.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppColorWindow.h"
#include "VhAppMeasDevice.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppPSOJobMgr.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMeasDeviceMgr.h"
#include "VhPSOJob.h"
#include "VhPredefinedColorCharts.h"
#include "VhPsoAnalysis.h"

namespace
{
constexpr int32_t kPrtrTestMediaWedgeV2Chart = 18;
// Measuring modes the window's instruments must support one of.
constexpr int32_t kPrtrTestDeviceModes[] = {1, 5, 3};

// Pairs an evaluation keyword with the preference that remembers its last value. The position in
// the table plus one is the field number used in messages, so reordering the entries would
// renumber the fields.
struct PrtrTestInfoField
{
    const char* key;
    const char* preference;
};
constexpr PrtrTestInfoField kPrtrTestInfoFields[] = {{"Job", "InfoJob"},
                                                     {"Printer", "InfoPrinter"},
                                                     {"Paper", "InfoPaper"},
                                                     {"Notes", "InfoNotes"},
                                                     {"Inktype", "InfoInktype"}};

VhDataBase* PrtrTestPreferences()
{
    return VhGetApplication()->GetPreferences();
}

// The set "Press" and the field "Job" give "InfoSettings/Press/Job", so a set is a block of its
// own below "InfoSettings".
VhString PrtrTestInfoPath(const VhString& set, const VhString& field)
{
    return VhString::Format("%s/%s/%s", "InfoSettings", set.CStr(), field.CStr());
}

// The window is released here only when opening fails; after a successful Open it lives on beyond
// this function.
void OpenPrtrTestWindow(const VhCommMessage&)
{
    VhAppPrtrTestWindow* window = new VhAppPrtrTestWindow();
    try
    {
        window->Open();
    }
    catch (...)
    {
        window->Release();
        throw;
    }
}

// Constructing this object at program start registers the handler, so nothing else in this code
// calls OpenPrtrTestWindow.
VhCommandRegistration g_PrtrTestCommand(VhPrtrTestOpen, &OpenPrtrTestWindow);

} // namespace

// The chart gets its device values here, before any wedge is chosen, so there is patch data to
// look at from the start.
VhAppPrtrTestWindow::VhAppPrtrTestWindow() : m_DeviceChooser(new VhAppMeasDeviceEx())
{
    SetPartner(GetHandle());
    m_Wedges.SetGrowthStep(10000);
    m_References.SetGrowthStep(10000);
    m_InfoFieldNames.SetGrowthStep(10000);
    VhMatrix device;
    VhMakePredefinedChart(device, kPrtrTestMediaWedgeV2Chart);
    m_Chart.AddData(device, true);
}

VhAppPrtrTestWindow::~VhAppPrtrTestWindow()
{
    // This runs first, while the job manager, data window and device chooser still exist. A
    // VhError must not leave the destructor, since that would end the program.
    try
    {
        MeasurementChanged(true);
    }
    catch (const VhError&)
    {
    }
    if (m_JobMgr) m_JobMgr->Release();
    m_EvalReferences.RemoveAll();
    if (m_DataWindow) m_DataWindow->Release();
    m_DeviceChooser->Release();
}

void VhAppPrtrTestWindow::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                                       int32_t value2)
{
    SendToUI(VhCommMessage(command, GetHandle(), value1, text, value2));
}

// Brings the window up in a fixed order. The opening message goes to handle 0 with the new handle
// as its value, and later ones are addressed to the window itself. The job manager has to exist
// before the wedge list is passed to its Init, and the wedges are gathered before that call.
void VhAppPrtrTestWindow::Open()
{
    m_InfoFieldNames.RemoveAll();
    for (const PrtrTestInfoField& field : kPrtrTestInfoFields)
        m_InfoFieldNames.Append(VhString(field.key));
    SendToUI(VhCommMessage(VhPrtrTestOpen, 0, GetHandle(), VhString(""), 0));
    SendToWindow(VhPrtrTestWedge, -2, "", 0);
    SendToUI(VhCommMessage(VhPrefsValue, 0, GetHandle(), GetLastImportPath(), 0));
    VhRefArray<int32_t> modes;
    for (int32_t mode : kPrtrTestDeviceModes)
        modes.Append(mode);
    VhMeasDeviceMgr::GetInstance()->SetDeviceModes(modes);
    m_DeviceChooser->SetPartner(GetHandle());
    m_JobMgr = new VhAppPSOJobMgr(GetHandle());
    if (!m_JobMgr) VH_THROW(VhUnexpectedErr);
    GetMediaWedges();
    GetTVIWedges();
    GetCustomWedges();
    m_JobMgr->Init(m_Wedges);
    m_JobMgr->SendWedgeList();
    GetReferenceWedges();
    SendToWindow(VhPrtrTestReference, 0, "", 0);
    SendToWindow(VhPrtrTestReportMode, 0, "", 0);
    // An empty Lab matrix means that the window starts with no measured patches.
    m_Chart.AddData(VhMatrix(0, 0, VhColorTypeLab), true);
    // The member's present value is the default, so a missing preference changes nothing.
    m_UsePolFactor = PrtrTestPreferences()->GetBool("UsePolFactor", m_UsePolFactor);
    ShowDataWindow();
    UpdateEvaluationControls();
    VhFileSpec reports;
    GetEditionFolder("Reports", reports);
    PrtrTestPreferences()->SetString("DocumentsPath", reports.GetPath());
    if (VhGetApplication()->GetApplicationName().Compare("Zomta") == 0)
        SendToUI(VhCommMessage(VhPrtrTestEditionStart, 0, 0, VhString(""), 0));
    // A quit command received during opening sets m_Closing, in which case the info sets are no
    // longer sent.
    if (!m_Closing) SendInfoSettings();
}

// Dispatches by command; what the two values mean depends on the command. Handled commands return
// 0, and unknown ones go on to VhCommObject.
int32_t VhAppPrtrTestWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    switch (message.GetCommand())
    {
    // Closes the window once a quit was requested, closing on completion is wanted, and data was
    // imported or the measurement is complete. The flag is cleared before the message goes out, so
    // later calls don't request the close again.
    case 0:
        if (m_Closing && m_CloseWhenDone && (m_Imported || IsMeasurementComplete()))
        {
            m_CloseWhenDone = false;
            SendToWindow(VhCloseWindow, -1, "", 0);
        }
        return 0;
    case VhOpen:
        ImportFromOpen(message.GetText());
        return 0;
    case VhSave:
        Export(value1);
        return 0;
    case VhSaveAs:
        DoSave(message.GetText(), value1, value2);
        if (m_JobMgr && m_JobMgr->GetActiveJob()) UpdateJobState();
        return 0;
    case VhSaveCopyAs:
        // Only the file name is remembered here, and the window is set to close when done; nothing
        // is saved at this point.
        m_OutputFile = message.GetText();
        m_CloseWhenDone = true;
        return 0;
    // Quitting only raises a flag; the close itself is requested by command 0.
    case VhQuit:
        m_Closing = true;
        return 0;
    case VhCloseWindow:
        Close();
        return 0;
    case VhColorSelection:
        if (value2 == 0)
            SendPatchInfo(value1);
        else if (value2 == 2)
            InstrumentStep();
        return 0;
    case VhPipeMeasurement:
        // Value 1 turns pipe mode on and cancels closing on completion. With another value the
        // window closes when done only if no output file was set.
        m_PipeMode = value1 == 1;
        m_CloseWhenDone = value1 != 1 && m_OutputFile.IsEmpty();
        return 0;
    case VhMaxPatches:
        ApplyPatchLimit(value1);
        return 0;
    case VhPrtrTestInfo:
        // Negative values act on a whole named set: -3 deletes, -2 saves and -1 loads it. Zero
        // asks for the list of sets, and a positive value is the number of a single field.
        if (value1 == -3)
            DeleteInfoSettings(message.GetText());
        else if (value1 == -2)
            SaveInfoSettings(message.GetText());
        else if (value1 == -1)
            LoadInfoSettings(message.GetText());
        else if (value1 == 0)
            SendInfoSettings();
        else
            SetInformationField(value1, message.GetText());
        return 0;
    case VhPrtrTestResults:
        UpdateResults();
        return 0;
    case VhPrtrTestReport:
        if (value1 == 0)
        {
            m_ReportMode = 0;
            // Results go to another object only when the message names a positive handle other
            // than this window's own; otherwise the target is reset to 0.
            m_ResultTarget = value2 > 0 && value2 != GetHandle() ? value2 : 0;
            ShowReport();
        }
        else if (value1 == 1 || value1 == 2)
            RunAnalysis(message.GetText(), value1 == 2);
        return 0;
    case VhPrtrTestSaveReport:
        m_ReportMode = value1;
        SaveReport();
        return 0;
    case VhPrtrTestJobActivated:
        // Value 0 settles the present measurement, 1 refreshes the window and 2 starts measuring
        // with closing on completion. The evaluation controls are updated in every case.
        if (value1 == 0)
            MeasurementChanged(true);
        else if (value1 == 1)
            RefreshAll();
        else if (value1 == 2)
        {
            m_CloseWhenDone = true;
            TakeMeasurement();
        }
        UpdateEvaluationControls();
        return 0;
    case VhPrtrTestMethod:
        // A TVI wedge forces method 0. The preference stores what the evaluation then reports, not
        // the requested value, so the two agree.
        m_Evaluation.SetMethod(m_TVIWedge ? 0 : value1);
        PrtrTestPreferences()->SetLong("EvaluationMethod", m_Evaluation.GetMethod());
        UpdateEvaluationControls();
        return 0;
    case VhPrtrTestWedge:
        ChooseWedgeWithLimit(message);
        return 0;
    case VhPrtrTestReference:
        // The reference must be selected before evaluating, and the results are sent last so that
        // they reflect the new reference.
        SelectReference(value1);
        SendReferenceInfo();
        Evaluate();
        UpdateResults();
        return 0;
    case VhPrtrTestReportMode:
        ApplyReportMode(value1);
        return 0;
    case VhPrtrTestPaperWhite:
        MeasurePaperWhite();
        return 0;
    case VhPrtrTestEvalReference:
        SetEvalReference(message.GetText(), true);
        SaveEvalReference(m_Chart.GetData(VhColorClassDevice).GetType());
        return 0;
    case VhPrtrTestTVIChannel:
        m_TVIChannel = value1;
        PrtrTestPreferences()->SetLong("TVIChannel", value1);
        return 0;
    case VhPrtrTestTVIMode:
        m_TVIMode = value1 == 1;
        return 0;
    case VhPrtrTestPolFactor:
        m_UsePolFactor = value1 != 0;
        PrtrTestPreferences()->SetBool("UsePolFactor", m_UsePolFactor);
        return 0;
    default:
        return VhCommObject::HandleMessage(message);
    }
}

// Switches to a smaller wedge when the present one has more patches than allowed. A limit of 50
// selects wedge 1 and a limit of 72 or more wedge 0; a wedge that already fits is kept.
void VhAppPrtrTestWindow::ApplyPatchLimit(int32_t limit)
{
    m_PatchLimit = limit;
    // No limit (0 or less) leaves the chosen wedge alone.
    if (limit <= 0 || m_Chart.GetData(VhColorClassDevice).GetCols() <= limit) return;
    SelectWedge(limit < 72 ? 1 : 0, true);
    SendToWindow(VhPrtrTestWedge, m_WedgeIndex, "", 0);
    ShowDataWindow();
}

void VhAppPrtrTestWindow::SetInformationField(int32_t field, const VhString& text)
{
    // Field numbers start at 1, so 3 reaches table entry 2, "Paper" with "InfoPaper". Other
    // numbers are ignored, which keeps the access inside the table.
    if (field < 1 || field > 5) return;
    const PrtrTestInfoField& info = kPrtrTestInfoFields[field - 1];
    m_Evaluation.SetKeyword(info.key, text);
    PrtrTestPreferences()->SetString(info.preference, text);
}

// Modes 0 and 1 restore the stored method, wedge and reference, each mode with its own defaults
// for wedge and reference. Other modes keep the present selection and only refresh what the window
// shows.
void VhAppPrtrTestWindow::ApplyReportMode(int32_t mode)
{
    m_ReportMode = mode;
    if (mode == 0 || mode == 1)
    {
        VhDataBase* preferences = PrtrTestPreferences();
        m_Evaluation.SetMethod(preferences->GetLong("EvaluationMethod", 0));
        SelectWedge(preferences->GetLong("TestChart", mode == 0 ? 0 : 1), true);
        SelectReferenceByName(preferences->GetString(
            "MediaReferenceStr", mode == 0 ? "ISO Coated v2 (FOGRA39L)" : "MW2_FOGRA27L_SB"));
    }
    ShowDataWindow();
    SendSelectedWedge();
    SendReferenceInfo();
}

// Reports are written and finished only when the analysis ran successfully; otherwise the window
// shows an error about the data source.
void VhAppPrtrTestWindow::RunAnalysis(const VhString& options, bool proof)
{
    VhPsoAnalysis analysis;
    if (analysis.Run(options, m_References, proof))
    {
        analysis.WriteReports();
        analysis.FinishReports();
    }
    else
        SendToWindow(VhShowError, 0, VhTranslateText("PsoWrongDataSrc", "PsoWrongDataSrc"), 0);
}

// Replaces all info fields with those of the set. A field the set lacks becomes empty, so values
// of the previous set don't linger. The fields are sent with numbers from 1, as
// SetInformationField expects, and the set's name follows last.
void VhAppPrtrTestWindow::LoadInfoSettings(const VhString& set)
{
    VhDataBase* preferences = PrtrTestPreferences();
    for (int32_t i = 0; i < m_InfoFieldNames.GetCount(); ++i)
    {
        const VhString field = m_InfoFieldNames.GetAt(i);
        const VhString value = preferences->GetString(PrtrTestInfoPath(set, field), "");
        m_Evaluation.SetKeyword(field, value);
        SendToWindow(VhPrtrTestInfo, i + 1, value, 0);
    }
    SendToWindow(VhPrtrTestInfo, -1, set, 0);
}

// Stores the evaluation's present keywords, not text from the message, whose text is just the
// set's name. Loading the set afterwards brings the window in line with what was stored.
void VhAppPrtrTestWindow::SaveInfoSettings(const VhString& set)
{
    VhDataBase* preferences = PrtrTestPreferences();
    for (int32_t i = 0; i < m_InfoFieldNames.GetCount(); ++i)
    {
        const VhString field = m_InfoFieldNames.GetAt(i);
        preferences->SetString(PrtrTestInfoPath(set, field), m_Evaluation.GetKeyword(field, ""));
    }
    LoadInfoSettings(set);
}

void VhAppPrtrTestWindow::DeleteInfoSettings(const VhString& set)
{
    VhDataBase* block = PrtrTestPreferences()->GetSubDataBase("InfoSettings");
    if (!block) return;
    const int32_t position = block->FindKey(set);
    // An unknown set is left alone: removing by its missing position would hit another set.
    if (position < 0) return;
    block->RemoveAt(position);
    // The shortened list is sent before a neighbour is loaded. Deleting position 2 loads the set
    // at 1; deleting position 0 loads the one that moved up to 0. When no set is left, the fields
    // keep their values.
    SendInfoSettings();
    if (block->GetCount() > 0) LoadInfoSettings(block->GetKeyAt(position > 0 ? position - 1 : 0));
}

// Sends the names of all sets between an opening -2 and a closing 0 message. The block is created
// when missing, so a first use sends an empty list.
void VhAppPrtrTestWindow::SendInfoSettings()
{
    VhDataBase* block = PrtrTestPreferences()->GetOrCreateSubDataBase("InfoSettings", true);
    SendToWindow(VhPrtrTestInfo, -2, "", 0);
    // An unnamed set is skipped, but the number sent is its position in the block, so the numbers
    // can have gaps.
    for (int32_t i = 0; i < block->GetCount(); ++i)
        if (!block->GetKeyAt(i).IsEmpty()) SendToWindow(VhPrtrTestInfo, -1, block->GetKeyAt(i), i);
    SendToWindow(VhPrtrTestInfo, 0, "", -1);
}
