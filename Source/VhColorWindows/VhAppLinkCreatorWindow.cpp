/*
 * Builds a device link from two sets of matching patches: the source set held by the base window
 * and an edited destination set. Charts come in as text or as images whose bar code selects the
 * sampling grid. The destination is kept as read in m_DestColors, and ApplyExceptions derives
 * m_LinkColors from it, the set that is shown, checked and sent to the engine. Changes to the
 * destination must therefore pass through ApplyExceptions before UpdateCommandStates and CheckData
 * read the result. CreateLink hands both sets and the options to a profiler, which is then queued
 * as a batch job or run at once by ComputeLink. Choices, profiles and chart paths are kept in the
 * preferences between sessions.
 */
#include "VhAppLinkCreatorWindow.h"

#include "AmbriskEngineApi.h"
#include "VhAppProfilingTaskMgr.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhChartImageGrid.h"
#include "VhColorChart.h"
#include "VhColorException.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhLevelsTrafo.h"
#include "VhMathTools.h"
#include "VhPatchInfo.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhPredefinedColorCharts.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhVectorDataSet.h"

#include <algorithm>
#include <memory>

namespace
{
// The same number registers the command handler and the task window opener below, and Open passes
// it to OpenWindow.
constexpr int32_t kLinkCreatorOpen = 4040;
constexpr int32_t kLinkCreatorPageShown = 12196;
constexpr int32_t kLinkCreatorFileKindPhotoshop = 3;
constexpr int32_t kLinkCreatorFileKindTiff = 7;
// Purify and FilterExceptions go with every choice of exceptions.
constexpr uint32_t kLinkCreatorForcedExceptions = 0x80800;
// The rendering intent the exception flags are judged for.
constexpr int32_t kLinkCreatorIntent = 3;
// Compared with a squared distance, so a patch counts as moved from a distance of about 0.55 (the
// square root of 0.3).
constexpr double kLinkCreatorMarkDistance = 0.3;
// A spread of destination minus source below this, over the whole set, gives the verdict that
// nothing was edited.
constexpr double kLinkCreatorSameColor = 0.5;
constexpr double kLinkCreatorDuplicateDistance = 0.1;
// The largest spread that averaging patches of equal source colour may cause before CheckData
// calls the edit illegal.
constexpr double kLinkCreatorIllegalSpread = 1.0;
constexpr double kLinkCreatorMinSimilarity = 0.5;
// The job kind of a device link in the batch queue.
constexpr int32_t kLinkCreatorJobKind = 3;
const char* const kLinkCreatorSettings = "LinkCreator";
const char* const kLinkCreatorDefaultCopyright = "No copyright, use freely";

// Reads nine cells of the code strip as an eight-bit number. Cell 0 is the reference, and each
// later cell that differs from it by more than half the strip's contrast sets one bit. The result
// lies between 0 and 255, and 0 also stands for a strip without enough contrast.
int32_t DecodeLinkChartBarCode(VhPixMap& pixmap)
{
    VhMatrix cells;
    const VhChartImageGrid& strip = VhChartImageCodeStrip;
    VhSamplePixMap(cells, pixmap, 0, nullptr, strip.columns, strip.rows, strip.left, strip.top,
                   strip.right, strip.bottom, strip.right, strip.top, strip.left, strip.bottom);
    // Cells that the sampling did not deliver stay at 0.
    double values[9] = {};
    for (int32_t i = 0; i < 9 && i < cells.GetCols(); ++i)
    {
        // The mean over the channels makes the reading independent of the image's channel count.
        double sum = 0.0;
        for (int32_t channel = 0; channel < cells.GetRows(); ++channel)
            sum += cells(channel, i);
        values[i] = cells.GetRows() > 0 ? sum / cells.GetRows() : 0.0;
    }
    // The values are shifted so that the smallest is 0 and scaled so that the largest is 1. If the
    // range is 5 or less the strip counts as blank, and zeroing the values keeps noise from being
    // stretched into bits.
    const double smallest = *std::min_element(values, values + 9);
    for (double& value : values)
        value -= smallest;
    const double largest = *std::max_element(values, values + 9);
    for (double& value : values)
        value = largest > 5.0 ? value / largest : 0.0;
    // Cell i sets bit i - 1. If cells 1 and 3 are dark and the others, cell 0 included, are light,
    // bits 0 and 2 are set and the code is 5. Only the difference from cell 0 counts, so an
    // inverted strip gives the same code.
    int32_t code = 0;
    for (int32_t i = 1; i < 9; ++i)
        if (std::abs(values[i] - values[0]) > 0.5) code |= 1 << (i - 1);
    return code;
}

// True for a chart text, false for a chart image; any other file is refused.
bool IsLinkChartText(const VhFileSpec& spec)
{
    const int32_t kind = VhDetectFileKind(spec);
    if (kind == VhFileKindText) return true;
    if (kind == kLinkCreatorFileKindPhotoshop || kind == kLinkCreatorFileKindTiff) return false;
    VH_THROW_MSG(
        VhWrongDataType,
        ("The link creator opens chart texts and images, not " + spec.GetFileName()).CStr());
}

// The whole chart image; a creator that takes chart texts only refuses it.
VhObjectPtr<VhPixMap> ReadLinkChartImageFile(const VhFileSpec& spec, uint32_t inputKinds)
{
    if (!(inputKinds & VhLinkInputImages))
        VH_THROW_MSG(VhWrongDataType, "This link creator takes chart texts only");
    VhObjectPtr<VhPixMap> pixmap(VhPixMap::CreateForFile(spec), true);
    if (!pixmap.Get())
        VH_THROW_MSG(VhPtrInvalid, ("No image reader for " + spec.GetFileName()).CStr());
    pixmap->Read(spec, nullptr);
    return pixmap;
}

// Largest minus smallest element of a - b.
double LinkCreatorDifferenceSpread(const VhMatrix& a, const VhMatrix& b)
{
    // The first difference replaces both start values, so 0 does not enter the range unless it
    // occurs. Differences of -1 and 3 give 4, while a constant shift of 2 gives 0. Sets without a
    // common element also give 0.
    double lowest = 0.0, highest = 0.0;
    bool first = true;
    for (int32_t c = 0; c < a.GetCols() && c < b.GetCols(); ++c)
        for (int32_t r = 0; r < a.GetRows() && r < b.GetRows(); ++r)
        {
            const double d = a(r, c) - b(r, c);
            lowest = first ? d : std::min(lowest, d);
            highest = first ? d : std::max(highest, d);
            first = false;
        }
    return highest - lowest;
}

// Without an application object the name is empty, so comparisons with a particular application
// fail and the general branch is taken.
VhString LinkCreatorApplicationName()
{
    VhApplication* application = VhGetApplication();
    return application ? application->GetApplicationName() : VhString();
}

// Null when there is no application object. LoadSettings and SaveSettings then do nothing.
VhDataBase* LinkCreatorPreferences()
{
    VhApplication* application = VhGetApplication();
    return application ? application->GetPreferences() : nullptr;
}

VhString NearestLinkColorText(const VhMatrix& colors, const VhVector& aim)
{
    // A negative index means no nearest column was found, and the info line is left empty.
    const int32_t index = VhFindNearestColumn(colors, aim);
    if (index < 0) return VhString();
    return VhFormatColor(colors.GetColumn(index), nullptr, 0);
}

// An option the engine does not know is kept all the same: its answer is advice, not failure.
void SetLinkProfilerOption(void* profiler, const char* key, const VhString& value)
{
    VhSetProfilerOption(profiler, key, value.CStr());
}

void OpenLinkCreatorFromDispatcher(const VhCommMessage&)
{
    // This route opens a standalone window that takes chart images but no texts. Not being
    // embedded, it obeys VhCloseWindow.
    auto* window = new VhAppLinkCreatorWindow(false, VhLinkInputImages);
    try
    {
        window->Open(0);
    }
    catch (...)
    {
        window->Close();
        throw;
    }
}

// Both registrations are made during static initialisation: the first answers the open command
// itself, the second lets a task window create the creator as an embedded part and keep a pointer
// to it.
VhCommandRegistration g_LinkCreatorCommand(kLinkCreatorOpen, &OpenLinkCreatorFromDispatcher);
VhTaskWindowRegistration g_LinkCreatorTaskWindow(kLinkCreatorOpen, &VhOpenLinkCreatorWindow);
} // namespace

// Opens the embedded form, which takes texts and images. The partner is set before Open, so the
// owner is already known while the window opens. If opening fails, the one existing reference is
// released and the exception goes on to the caller.
VhCommObject* VhOpenLinkCreatorWindow(int32_t owner)
{
    auto* window = new VhAppLinkCreatorWindow(true, VhLinkInputImages | VhLinkInputTexts);
    window->SetPartner(owner);
    try
    {
        window->Open(owner);
    }
    catch (...)
    {
        window->Release();
        throw;
    }
    // One reference is the window's, released when it closes; the other the caller's.
    window->Retain();
    return window;
}

// The code works both ways: 0 asks for the bar code to be read and returns what was found, while
// another value is taken as given and the strip is not decoded. Null keywords skip the channel
// descriptions. Keywords that are passed lose their former content once the colours have been
// sampled.
VhMatrix VhReadLinkChartImage(VhPixMap& pixmap, int32_t& code, VhDataBase* keywords)
{
    if (code == 0) code = DecodeLinkChartBarCode(pixmap);
    const VhChartImageGrid* grid = VhFindChartImageGrid(code);
    // The grid decides where samples are taken, so an unknown code has to stop here before the
    // image is sampled.
    if (!grid)
        VH_THROW_MSG(
            VhFormatErr,
            VhString::Format("The chart image's bar code %d names no known chart", code).CStr());
    VhMatrix colors;
    VhSamplePixMap(colors, pixmap, 0, nullptr, grid->columns, grid->rows, grid->left, grid->top,
                   grid->right, grid->bottom, grid->right, grid->top, grid->left, grid->bottom);
    if (!keywords) return colors;
    keywords->RemoveAll();
    VhWriteImageChannelInfo(keywords, pixmap);
    VhICCProfile* embedded = pixmap.GetProfile(false);
    if (embedded && embedded->GetHeader().colorSpace == VhFourCC("CMYK"))
    {
        // Each pure ink is sent through the embedded profile's device-to-PCS transform, so the
        // channel descriptions carry the colours of this print process.
        VhObjectPtr<VhTrafo> toPCS(embedded->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                   true);
        const char* const names[] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int32_t channel = 0; channel < 4; ++channel)
            VhWriteChannelInfo(keywords, channel, names[channel],
                               toPCS->Apply(VhChannelColor(VhColorTypeCMYK, channel)),
                               VhColorTypeCMYK, 0);
    }
    return colors;
}

// Builds the list of patches that the exceptions changed: a fixed prefix followed by zero-based
// patch indexes. If patches 2 and 5 moved, the text is "255 0 0 2 5 ". An empty link set gives an
// empty text, while a set in which nothing moved gives the prefix alone.
VhString VhMarkMovedLinkColors(const VhMatrix& destColors, const VhMatrix& linkColors)
{
    if (linkColors.GetCols() == 0) return VhString();
    VhString marks("255 0 0 ");
    for (int32_t i = 0; i < linkColors.GetCols() && i < destColors.GetCols(); ++i)
        if (destColors.GetColumn(i).SquaredDistance(linkColors.GetColumn(i)) >=
            kLinkCreatorMarkDistance)
            marks += VhString::Format("%d ", i);
    return marks;
}

// The destination pane starts unbound, and Open ties it to this window's handle. The progress
// object gets the handle here, so its reports can be addressed to this window.
VhAppLinkCreatorWindow::VhAppLinkCreatorWindow(bool embedded, uint32_t inputKinds)
    : m_DestPane(0, 0, 0), m_InputKinds(inputKinds), m_Progress(GetHandle(), VhLinkCreatorProgress),
      m_Embedded(embedded)
{
    m_NameBuilder.SetFileKind(VhFileKindProfile);
}

VhAppLinkCreatorWindow::~VhAppLinkCreatorWindow() = default;

void VhAppLinkCreatorWindow::Release()
{
    // The count is read before the base class drops its reference. At 2, this call is about to
    // leave a single one, and the members that SaveSettings reads are still intact.
    if (GetRefCount() == 2)
    {
        // The settings are the user's; a failure to keep them must not keep the window alive.
        try
        {
            SaveSettings();
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(1, "Link creator settings not saved: %s\n", error.GetText());
        }
    }
    VhAppColorWindow::Release();
}

void VhAppLinkCreatorWindow::SendSetting(int32_t command, int32_t value, const VhString& text)
{
    SendToUI(VhCommMessage(command, GetHandle(), value, text, 0));
}

// The command concerned travels as the message value and its state as the text "1" or "0".
void VhAppLinkCreatorWindow::Supports(int32_t command, bool on)
{
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), command, VhString(on ? "1" : "0"), 0));
}

// Opens the window and brings the user interface in line with the stored settings. The pane is
// bound before OpenWindow so that it can already be addressed, and LoadSettings runs before the
// settings are sent because it replaces the members' defaults.
void VhAppLinkCreatorWindow::Open(int32_t target)
{
    m_DestPane.Bind(GetHandle(), VhColorSetCmpData, 0);
    OpenWindow(kLinkCreatorOpen, target, true, false);
    SendSetting(VhColorOpenCmpFile, 0, VhString(""));
    for (int32_t line = 1; line <= 8; ++line)
        SendSetting(VhColorSetInfo, line, VhString(""));
    LoadSettings();
    SendSetting(VhLinkCreatorProfileSize, m_ProfileSize, VhString(""));
    SendSetting(VhLinkCreatorProfileFormat, m_ProfileFormat, VhString(""));
    SendSetting(VhLinkCreatorException, int32_t(m_Exceptions),
                VhString(VhColorExceptionFlagHelp()));
    SendSetting(VhLinkCreatorExceptionRange, int32_t(m_ExceptionRange), VhString(""));
    SendSetting(VhLinkCreatorBypassK, int32_t(m_BypassBlack), VhString(""));
    Supports(VhLinkCreatorSave, false);
    // A global value selects between two default name patterns. Their colour space and source name
    // placeholders are filled by SetValue when a destination is opened and again in
    // UpdateCommandStates.
    m_NameBuilder.SetDefaultPattern(VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1
                                        ? "Tolmar-$[COLOR_SPACE]-$[DATE_DAYSTRING]"
                                        : "$[SRC_NAME]_$[COLOR_SPACE]");
    m_NameBuilder.SetFileKind(VhFileKindProfile);
    UpdateCommandStates();
    ApplyExceptions();
    SetDstProfile(m_DstProfile);
    SetSrcProfile(m_SrcProfile);
    // Before a chart is loaded the lists say so; the stored profiles are chosen once it is.
    for (const int32_t command : {VhLinkCreatorSrcProfile, VhLinkCreatorDstProfile})
    {
        SendProfileList(command, VhRefArray<VhFileSpec>(1, VhFileSpec(VhString("Unknown"))), 0);
        SendSetting(command, 0, VhString(""));
    }
}

// Loads the source set. The class of the present link colours limits what is accepted, and a class
// of 0 accepts every kind of image colours. The path is stored last, so a file that fails to open
// does not replace the one SaveSettings remembers.
void VhAppLinkCreatorWindow::OpenFile(const VhFileSpec& spec)
{
    const VhColorType required = VhColorTypeClass(m_LinkColors.GetType());
    if (IsLinkChartText(spec))
        OpenSourceText(spec, required);
    else
        OpenSourceImage(spec, required);
    SetFilePath(spec);
}

void VhAppLinkCreatorWindow::OpenSourceText(const VhFileSpec& spec, VhColorType requiredClass)
{
    if (!(m_InputKinds & VhLinkInputTexts))
        VH_THROW_MSG(VhWrongDataType, "This link creator takes chart images only");
    VhColorChart chart;
    chart.ReadFile(spec);
    SetColors(chart.GetData(requiredClass), &chart.GetKeywords());
    SetFileSpec(spec);
}

void VhAppLinkCreatorWindow::OpenSourceImage(const VhFileSpec& spec, VhColorType requiredClass)
{
    const VhObjectPtr<VhPixMap> pixmap = ReadLinkChartImageFile(spec, m_InputKinds);
    int32_t code = 0;
    VhDataBase keywords;
    const VhMatrix colors = ReadChartImage(pixmap.Get(), code, &keywords);
    // Tested before SetColors, so a refused image leaves the window's current set as it was.
    if (requiredClass != 0 && VhColorTypeClass(colors.GetType()) != requiredClass)
        VH_THROW_MSG(VhWrongDataType, "The image's colours are of another kind than the "
                                      "destination set's");
    SetColors(colors, &keywords);
}

// Loads the edited set. The file is remembered and announced only after it has been read without
// an exception. The colour space is then taken from m_LinkColors, which the open has just rebuilt,
// so the suggested profile name matches the new data.
void VhAppLinkCreatorWindow::OpenDestination(const VhFileSpec& spec)
{
    const VhColorType required = VhColorTypeClass(m_LinkColors.GetType());
    if (IsLinkChartText(spec))
        OpenDestinationText(spec, required);
    else
        OpenDestinationImage(spec, required);
    m_DestFile = spec;
    SendSetting(VhColorOpenCmpFile, 0, m_DestFile.GetFileName());
    m_NameBuilder.SetValue("$[COLOR_SPACE]", VhColorTypeName(m_LinkColors.GetType()));
    m_NameBuilder.SetPattern(VhString());
    SendSetting(VhLinkCreatorProfileName, 0, m_NameBuilder.GetFileName());
}

void VhAppLinkCreatorWindow::OpenDestinationText(const VhFileSpec& spec, VhColorType requiredClass)
{
    if (!(m_InputKinds & VhLinkInputTexts))
        VH_THROW_MSG(VhWrongDataType, "This link creator takes chart images only");
    VhColorChart chart;
    chart.ReadFile(spec);
    // The keywords must be in place before SetDestinationColors, because the calls under it read
    // the channel descriptions: SetDstProfile for the display colours of n-colour sets and
    // CheckData for its verdict.
    m_DestKeywords = chart.GetKeywords();
    SetDestinationColors(chart.GetData(requiredClass));
    m_NameBuilder.SetValue("$[SRC_NAME]", spec.GetBaseName());
}

// Loads an edited chart image and, when its bar code names a predefined chart, creates the
// matching source set as well. Such an image is enough for a link by itself. With code 0 the
// source stays as it is, and the image must be of the required class.
void VhAppLinkCreatorWindow::OpenDestinationImage(const VhFileSpec& spec, VhColorType requiredClass)
{
    const VhObjectPtr<VhPixMap> pixmap = ReadLinkChartImageFile(spec, m_InputKinds);
    int32_t code = 0;
    VhDataBase keywords;
    const VhMatrix colors = ReadChartImage(pixmap.Get(), code, &keywords);
    if (VhICCProfile* embedded = pixmap->GetProfile(false))
    {
        // An embedded profile is used only if an installed one has the same description. The
        // choice is provisional: FillProfileLists, run from SetDestinationColors, drops it again
        // if its file name is not in the list for the new colour type.
        VhString description;
        embedded->GetDescription(description);
        VhProfileListMgr* installed = VhProfileListMgr::Instance();
        const int32_t index =
            description.IsEmpty() ? -1 : installed->FindProfileByName(description, nullptr, 0, 0);
        if (index >= 0) SetDstProfile(installed->GetFileSpec(index));
    }
    if (code != 0)
    {
        VhMatrix chart;
        int32_t rowLength = 0;
        VhMakePredefinedChart(chart, code, &rowLength);
        VhLevelsTrafo levels(256, 0);
        // The transform set for the previous source is removed first, since the generated chart
        // may have another colour type.
        GetPane().SetColorTrafo(nullptr);
        VhDataBase chartKeywords = keywords;
        // The generated chart's row length goes into the keywords, where UpdateSourcePane looks it
        // up to lay out the grid.
        if (rowLength > 0) chartKeywords.SetLong("LGOROWLENGTH", rowLength);
        SetColors(levels.ApplyMatrix(chart), &chartKeywords);
    }
    else if (requiredClass != 0 && VhColorTypeClass(colors.GetType()) != requiredClass)
        VH_THROW_MSG(VhWrongDataType, "The image's colours are of another kind than the "
                                      "destination set's");
    m_DestKeywords = keywords;
    SetDestinationColors(colors);
    // This has to follow SetDestinationColors. FillProfileLists handles the source profile before
    // the destination profile, so only now does m_DestDisplay fit the new channels.
    ShareDestinationDisplay();
    m_NameBuilder.SetValue("$[SRC_NAME]", spec.GetBaseName());
}

// Shows a CMYK source through the transform of an n-colour destination. For other pairs of types,
// or without such a transform, the source pane keeps what it has.
void VhAppLinkCreatorWindow::ShareDestinationDisplay()
{
    if (GetColors().GetType() != VhColorTypeCMYK || !VhIsNColorType(m_DestColors.GetType()) ||
        !m_DestDisplay.Get())
        return;
    // m_DestDisplay keeps its own reference; the extra one is for the source pane.
    m_DestDisplay->Retain();
    GetPane().SetColorTrafo(m_DestDisplay.Get());
    UpdateSourcePane();
}

// The order matters. The profile lists depend on the new type, ApplyExceptions then rebuilds
// m_LinkColors and the marks, and the last two calls read these results.
void VhAppLinkCreatorWindow::SetDestinationColors(const VhMatrix& colors)
{
    m_DestColors = colors;
    FillProfileLists();
    ApplyExceptions();
    UpdateCommandStates();
    CheckData();
}

void VhAppLinkCreatorWindow::UpdateSourcePane()
{
    GetPane().SetData(GetColors(), GetKeywords().GetLong("LGOROWLENGTH", 0));
}

// Derives the link colours from the destination as read, never from an earlier result, so repeated
// calls with changed flags or ranges do not add up. If the sets cannot be paired, the destination
// passes through unchanged.
void VhAppLinkCreatorWindow::ApplyExceptions()
{
    m_LinkColors = m_DestColors;
    const VhMatrix source = GetColors();
    const VhColorType srcType = source.GetType();
    const VhColorType dstType = m_LinkColors.GetType();
    // The exceptions pair patch with patch: sets of different length wait for their partner.
    if (m_LinkColors.GetCols() > 0 && source.GetCols() == m_LinkColors.GetCols() &&
        VhColorTypeClass(srcType) == VhColorTypeClass(dstType))
    {
        VhObjectPtr<VhColorException> exception(new VhColorException(srcType, dstType), true);
        // The forced flags join an existing choice only. With no exception chosen, the value goes
        // into the adjustment as 0.
        if (m_Exceptions != 0) m_Exceptions |= kLinkCreatorForcedExceptions;
        m_Exceptions = VhAdjustColorExceptionFlags(m_Exceptions, srcType, dstType,
                                                   kLinkCreatorIntent, m_Exceptions);
        exception->SetFlags(m_Exceptions);
        // The range is held in hundredths: a setting of 25 gives a tolerance of 0.25.
        exception->SetTolerance(m_ExceptionRange * 0.01);
        // The result goes to a separate matrix because m_LinkColors is itself an input of the
        // call.
        VhMatrix adjusted;
        exception->ApplyExceptionMatrix(adjusted, source, m_LinkColors);
        m_LinkColors = adjusted;
    }
    m_DestPane.SetData(m_LinkColors, GetRowLength());
    // The comparison uses the colours as read, so the marks show what the exceptions changed and
    // not what the user edited.
    m_MarkedColors = VhMarkMovedLinkColors(m_DestColors, m_LinkColors);
}

// Fills the info lines with types, lightest and darkest patches and a one-line verdict. It advises
// only: an engine error is logged and does not keep the chart from loading, and Save does not
// depend on the verdict.
void VhAppLinkCreatorWindow::CheckData()
{
    try
    {
        const VhMatrix source = GetColors();
        if (source.GetCols() < 1 || m_LinkColors.GetCols() < 1) return;
        const VhColorType srcType = source.GetType();
        const VhColorType dstType = m_LinkColors.GetType();
        const int32_t typeLine = LinkCreatorApplicationName() == "Pelto3" ? 3 : 2;
        SendSetting(VhColorSetInfo, typeLine, VhColorTypeName(srcType));
        SendSetting(VhColorSetInfo, typeLine + 1, VhColorTypeName(dstType));
        SendSetting(VhColorSetInfo, 4, NearestLinkColorText(source, VhWhiteColor(srcType)));
        SendSetting(VhColorSetInfo, 5, NearestLinkColorText(m_LinkColors, VhWhiteColor(dstType)));
        SendSetting(VhColorSetInfo, 6, NearestLinkColorText(source, VhDefaultColor(srcType, 1)));
        SendSetting(VhColorSetInfo, 7,
                    NearestLinkColorText(m_LinkColors, VhDefaultColor(dstType, 1)));

        const char* verdict = "-";
        // The channels of an n-colour set are identified by their ChannelInfo keywords, so a
        // single empty one is enough for the warning. Other types are not tested.
        bool unknownColorant = false;
        if (VhIsNColorType(dstType))
            for (int32_t row = 0; row < m_LinkColors.GetRows(); ++row)
                if (m_DestKeywords.GetString(VhString::Format("ChannelInfo%d", row), "").IsEmpty())
                    unknownColorant = true;
        // The first test that applies decides. Patch counts come first because the later
        // comparisons pair patches by index. The spread test for unedited data ignores a constant
        // offset, and it needs equal types and channel counts to mean anything.
        if (source.GetCols() != m_LinkColors.GetCols())
            verdict = "Bad data";
        else if (unknownColorant)
            verdict = "Unknown colorant(s)";
        else if (srcType == dstType && source.GetRows() == m_LinkColors.GetRows() &&
                 LinkCreatorDifferenceSpread(m_LinkColors, source) < kLinkCreatorSameColor)
            verdict = "No editing";
        else if (VhColorSetSimilarity(source, m_LinkColors, false) < kLinkCreatorMinSimilarity)
            verdict = "Questionable data";
        else
        {
            // Patches with the same source colour should have the same destination colour, and
            // then averaging them changes nothing. If two such patches hold 40 and 44 and both
            // become the mean 42, the differences are 2 and -2, the spread is 4, and the edit is
            // reported as illegal.
            VhMatrix averaged = m_LinkColors;
            // The copy may share its storage with m_LinkColors. Without this, averaging in place
            // could change both and hide the difference measured next.
            averaged.Unshare();
            VhAverageDuplicateSamples(source, averaged, kLinkCreatorDuplicateDistance,
                                      VhAveraging(0));
            if (LinkCreatorDifferenceSpread(averaged, m_LinkColors) > kLinkCreatorIllegalSpread)
                verdict = "Illegal color manipulation";
        }
        SendSetting(VhColorSetInfo, 8, VhString(verdict));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(1, "Link creator data check: %s\n", error.GetText());
    }
}

void VhAppLinkCreatorWindow::SendProfileList(int32_t command, const VhRefArray<VhFileSpec>& list,
                                             VhColorType type)
{
    // Entry 0 is the placeholder, so the search starts at 1. Separators do not count, and a list
    // of placeholder and separator alone yields the "No ... profile installed" text.
    bool profiles = false;
    for (int32_t i = 1; i < list.GetCount(); ++i)
        profiles = profiles || !VhIsProfileListSeparator(list.PeekAt(i));
    const VhString none = type == 0   ? VhString("Load an edited chart first")
                          : !profiles ? "No " + VhColorTypeName(type) + " profile installed"
                                      : "Choose the chart's " + VhColorTypeName(type) + " profile";
    SendSetting(command, -1, VhString(""));
    for (int32_t i = 0; i < list.GetCount(); ++i)
        SendSetting(command, i, i == 0 ? none : VhProfileListLabel(list, i));
}

// Rebuilds both lists for the current colour types and keeps the chosen profiles where they still
// fit. Entry 0 is a placeholder and entry 1 a separator, so real profiles start at index 2, a
// layout HandleMessage relies on when a choice comes back.
void VhAppLinkCreatorWindow::FillProfileLists()
{
    const auto fill = [](VhRefArray<VhFileSpec>& list, VhColorType type)
    {
        VhProfileList profiles;
        profiles.Append(VhFileInfo(VhString("Unknown")));
        VhAddProfileListSeparator(profiles, VhString());
        // Without a colour type the list holds just the two fixed entries. Otherwise the display
        // profiles come first, then the printer profiles.
        if (type != 0)
            for (const uint32_t deviceClass : {VhFourCC("mntr"), VhFourCC("prtr")})
                VhProfileListMgr::Instance()->GetProfiles(&profiles, deviceClass, type, 0, 0, 0, 0,
                                                          0, -1);
        list = VhRefArray<VhFileSpec>();
        for (int32_t i = 0; i < profiles.GetCount(); ++i)
            list.Append(profiles.PeekAt(i));
    };
    fill(m_SrcProfileList, GetColors().GetType());
    fill(m_DstProfileList, m_DestColors.GetType());
    SendProfileList(VhLinkCreatorSrcProfile, m_SrcProfileList, GetColors().GetType());
    SendProfileList(VhLinkCreatorDstProfile, m_DstProfileList, m_DestColors.GetType());

    // The former choice is looked up by file name in the new list. If it is not there, for
    // instance because the colour type changed, the profile is cleared and entry 0 is selected, so
    // that list and member agree.
    int32_t selected = m_SrcProfile.GetPath().IsEmpty()
                           ? -1
                           : VhFindFileNameInList(m_SrcProfileList, m_SrcProfile.GetFileName());
    if (selected < 0)
    {
        SetSrcProfile(VhFileSpec());
        selected = 0;
    }
    SendSetting(VhLinkCreatorSrcProfile, selected, VhString(""));
    selected = m_DstProfile.GetPath().IsEmpty()
                   ? -1
                   : VhFindFileNameInList(m_DstProfileList, m_DstProfile.GetFileName());
    if (selected < 0)
    {
        SetDstProfile(VhFileSpec());
        selected = 0;
    }
    SendSetting(VhLinkCreatorDstProfile, selected, VhString(""));
}

// Resolves the profile and shows the source through it. An empty name or a file that no longer
// exists clears the choice, so m_SrcProfile is afterwards either empty or a file that was found.
// Without a profile, the source may still borrow the destination's display.
void VhAppLinkCreatorWindow::SetSrcProfile(const VhFileSpec& spec)
{
    m_SrcProfile =
        spec.GetPath().IsEmpty() ? spec : VhProfileListMgr::Instance()->ResolveProfile(spec);
    if (!m_SrcProfile.GetPath().IsEmpty() && VhSystem::FileExists(m_SrcProfile))
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(m_SrcProfile, VhICCReadAll);
        GetPane().SetColorTrafo(profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr));
    }
    else
    {
        m_SrcProfile = VhFileSpec();
        GetPane().SetColorTrafo(nullptr);
        ShareDestinationDisplay();
    }
    UpdateSourcePane();
}

// Chooses how the destination is displayed: through the profile if its file exists, else through
// the channel descriptions if the set is n-colour, else without a transform. It reads m_DestColors
// and m_DestKeywords, so both must be current.
void VhAppLinkCreatorWindow::SetDstProfile(const VhFileSpec& spec)
{
    m_DstProfile =
        spec.GetPath().IsEmpty() ? spec : VhProfileListMgr::Instance()->ResolveProfile(spec);
    VhTrafo* display = nullptr;
    if (!m_DstProfile.GetPath().IsEmpty() && VhSystem::FileExists(m_DstProfile))
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(m_DstProfile, VhICCReadAll);
        display = profile->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr);
    }
    else
    {
        m_DstProfile = VhFileSpec();
        if (VhIsNColorType(m_DestColors.GetType()))
        {
            auto* channels = new VhDefaultColorTrafo(m_DestColors.GetType(), VhColorTypeRGB);
            for (int32_t channel = 0; channel < m_DestColors.GetRows(); ++channel)
                channels->SetChannelColor(channel, VhReadChannelInfo(&m_DestKeywords, channel));
            display = channels;
        }
    }
    m_DestDisplay = VhObjectPtr<VhTrafo>(display, true);
    // The transform has two holders, m_DestDisplay and the pane, and each needs its own reference.
    if (display) display->Retain();
    m_DestPane.SetColorTrafo(display);
}

// Recomputes what the user can do. A link needs at least two patches, equal counts and the same
// colour class on both sides. Until then Save and the exception controls are switched off. The
// name placeholders are refreshed too, since the destination may have changed.
void VhAppLinkCreatorWindow::UpdateCommandStates()
{
    VhAppColorWindow::UpdateCommandStates();
    const VhMatrix source = GetColors();
    const VhColorType srcType = source.GetType();
    const VhColorType dstType = m_LinkColors.GetType();
    const bool ready = source.GetCols() > 1 && source.GetCols() == m_LinkColors.GetCols() &&
                       VhColorTypeClass(srcType) == VhColorTypeClass(dstType);
    const uint32_t available =
        ready ? VhAllowedColorExceptionFlags(m_Exceptions, srcType, dstType, kLinkCreatorIntent)
              : 0;
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), VhLinkCreatorException,
                           ready ? VhString::Format("%u", available) : VhString("0"), 0));
    Supports(VhLinkCreatorExceptionRange, ready && available != 0);
    // The forced flags are taken out before the value is shown, because the user did not choose
    // them: 0x80801 is sent as 1. SetExceptionsFrom adds them again on the way back.
    SendSetting(VhLinkCreatorException, int32_t(m_Exceptions & ~kLinkCreatorForcedExceptions),
                VhString(""));
    SendSetting(VhLinkCreatorExceptionRange, int32_t(m_ExceptionRange), VhString(""));
    SendSetting(VhColorCmpMarkColors, 0, m_MarkedColors);
    m_NameBuilder.SetValue("$[SRC_NAME]", m_DestFile.GetBaseName());
    m_NameBuilder.SetValue("$[COLOR_SPACE]", VhColorTypeName(dstType));
    SendSetting(VhLinkCreatorProfileName, 0, m_NameBuilder.GetFileName());
    Supports(VhLinkCreatorSave, ready);
}

void VhAppLinkCreatorWindow::SendInfo()
{
    if (LinkCreatorApplicationName() == "Pelto3")
    {
        SendPatchInfo();
        return;
    }
    VhAppColorWindow::SendInfo();
    SendSetting(VhColorSetInfo, 1, GetDestinationInfoText());
}

// Sends the patch counter and the source and link values of the selected patch. Without a valid
// selection it sends the counter alone, for example "-/24", or "0/0" when both sets are empty.
void VhAppLinkCreatorWindow::SendPatchInfo()
{
    const int32_t selection = GetSelection();
    const VhMatrix source = GetColors();
    if (selection < 0 || selection >= m_LinkColors.GetCols())
    {
        // Before a patch is chosen the counter tells how many the chart holds.
        const int32_t count = std::max(source.GetCols(), m_LinkColors.GetCols());
        SendSetting(VhColorSetInfo, 0,
                    count > 0 ? VhString::Format("-/%d", count) : VhString("0/0"));
        return;
    }
    const VhDataBase noKeywords;
    const auto values = [selection, &noKeywords](const VhMatrix& colors)
    {
        // The sets may differ in length. The side that lacks the patch shows an empty line.
        if (selection >= colors.GetCols()) return VhString("");
        VhPatchInfo info;
        VhMakePatchInfo(info, selection, colors, 0, VhVector(), &noKeywords);
        VhString text = info.values.Trim(" ") + " (" + info.colorSpace;
        if (!info.coverage.IsEmpty()) text += " | " + info.coverage;
        return text + ")";
    };
    // The label comes from the source if it has this patch, else from the link colours.
    VhPatchInfo label;
    VhMakePatchInfo(label, selection, selection < source.GetCols() ? source : m_LinkColors, 0,
                    VhVector(), &noKeywords);
    const int32_t count = source.GetCols() > 0 ? source.GetCols() : m_LinkColors.GetCols();
    SendSetting(VhColorSetInfo, 0, VhString::Format("%s/%d", label.label.CStr(), count));
    SendSetting(VhColorSetInfo, 1, values(source));
    SendSetting(VhColorSetInfo, 2, values(m_LinkColors));
}

VhString VhAppLinkCreatorWindow::GetDestinationInfoText()
{
    const int32_t selection = GetSelection();
    if (selection < 0 || selection >= m_LinkColors.GetCols()) return VhString("");
    VhVector color = m_LinkColors.GetColumn(selection);
    VhString typeName = VhColorTypeName(color.GetType());
    // Spectral values would make an unreadable line, so the colour is converted to Lab and the
    // type name says so.
    if (VhIsSpectralColorType(color.GetType()))
    {
        color = VhConvertColor(VhColorTypeLab, color);
        typeName += "/Lab";
    }
    // Patches are counted from 1 in the text: selection 0 starts with "1: ".
    return VhString::Format("%ld: ", long(selection) + 1) + VhFormatColor(color, nullptr, 0) +
           " (" + typeName + ")";
}

void VhAppLinkCreatorWindow::SetSelection(int32_t index)
{
    // An unchanged index ends here, so a selection that comes back from the user interface is not
    // sent out again.
    if (index == GetSelection()) return;
    SendSetting(VhColorSelection, index, VhString(""));
    VhAppColorWindow::SetSelection(index);
}

// Turns the user's flags into a permitted set for the two colour types. 0 switches the exceptions
// off; another value gets the forced flags, so 1 is requested as 0x80801. The caller must run
// ApplyExceptions afterwards for the colours to follow.
void VhAppLinkCreatorWindow::SetExceptionsFrom(int32_t value)
{
    if (m_Exceptions != 0) m_Exceptions |= kLinkCreatorForcedExceptions;
    const uint32_t requested = value == 0 ? 0u : uint32_t(value) | kLinkCreatorForcedExceptions;
    m_Exceptions = VhAdjustColorExceptionFlags(
        m_Exceptions, GetColors().GetType(), m_DestColors.GetType(), kLinkCreatorIntent, requested);
}

// Restores the stored block; a missing block changes nothing, and a missing number keeps the
// member's present value. The profiles are set before the charts are reopened, because
// FillProfileLists then keeps those that suit the loaded colours.
void VhAppLinkCreatorWindow::LoadSettings()
{
    VhDataBase* preferences = LinkCreatorPreferences();
    const VhDataBase* block =
        preferences ? preferences->GetSubDataBase(kLinkCreatorSettings) : nullptr;
    if (!block) return;
    const VhString srcFile = block->GetString("SrcFile", "");
    const VhString dstFile = block->GetString("DstFile", "");
    m_ProfileSize = block->GetLong("ProfileSize", m_ProfileSize);
    m_ProfileFormat = block->GetLong("ProfileFormat", m_ProfileFormat);
    m_Exceptions = uint32_t(block->GetLong("Exceptions", int32_t(m_Exceptions)));
    m_ExceptionRange = block->GetDouble("ExceptionRange", m_ExceptionRange);
    m_BypassBlack = block->GetDouble("BypassK", m_BypassBlack);
    const VhString srcProfile = block->GetString("SrcProfile", "");
    const VhString dstProfile = block->GetString("DstProfile", "");
    SetSrcProfile(srcProfile.IsEmpty() ? VhFileSpec() : VhFileSpec(srcProfile));
    SetDstProfile(dstProfile.IsEmpty() ? VhFileSpec() : VhFileSpec(dstProfile));
    // A remembered set that no longer reads must not keep the window from opening.
    const auto reopen = [this](const VhString& path, bool destination)
    {
        if (path.IsEmpty() || !VhSystem::FileExists(VhFileSpec(path))) return;
        try
        {
            if (destination)
                OpenDestination(VhFileSpec(path));
            else
                OpenFile(VhFileSpec(path));
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(1, "Link creator: \"%s\" not reopened: %s\n", path.CStr(),
                          error.GetText());
        }
    };
    // The source goes first. A destination image with a bar code brings its own source chart,
    // which would be overwritten if the source file were opened after it.
    reopen(srcFile, false);
    reopen(dstFile, true);
}

void VhAppLinkCreatorWindow::SaveSettings()
{
    VhDataBase* preferences = LinkCreatorPreferences();
    if (!preferences) return;
    VhDataBase* block = preferences->GetOrCreateSubDataBase(kLinkCreatorSettings, true);
    // The block is emptied first because the two file entries are written only when a path exists.
    // Otherwise an old path would survive and be reopened next time.
    block->RemoveAll();
    if (!GetFileSpec().GetPath().IsEmpty()) block->SetString("SrcFile", GetFileSpec().GetPath());
    if (!m_DestFile.GetPath().IsEmpty()) block->SetString("DstFile", m_DestFile.GetPath());
    block->SetLong("ProfileSize", m_ProfileSize);
    block->SetLong("ProfileFormat", m_ProfileFormat);
    block->SetLong("Exceptions", int32_t(m_Exceptions));
    block->SetDouble("ExceptionRange", m_ExceptionRange);
    block->SetDouble("BypassK", m_BypassBlack);
    // Profiles are stored by file name, not by path; SetSrcProfile and SetDstProfile resolve the
    // name again through the profile list when the settings are loaded.
    block->SetString("SrcProfile",
                     m_SrcProfile.GetPath().IsEmpty() ? VhString() : m_SrcProfile.GetFileName());
    block->SetString("DstProfile",
                     m_DstProfile.GetPath().IsEmpty() ? VhString() : m_DstProfile.GetFileName());
}

VhMatrix VhAppLinkCreatorWindow::ReadChartImage(VhPixMap* pixmap, int32_t& code,
                                                VhDataBase* keywords)
{
    if (!pixmap) VH_THROW_MSG(VhArgErr, "No chart image to read");
    return VhReadLinkChartImage(*pixmap, code, keywords);
}

// Checks the pair of sets, describes the link to a profiler as options, hands over the data and
// then queues or computes it. The sets are checked here as well as in UpdateCommandStates, since
// the engine pairs them patch by patch. The folder choice and flags come from the Save message.
void VhAppLinkCreatorWindow::CreateLink(const VhString& name, int32_t folderChoice, int32_t flags)
{
    const VhMatrix source = GetColors();
    const VhColorType srcType = source.GetType();
    const VhColorType dstType = m_LinkColors.GetType();
    if (source.GetCols() != m_LinkColors.GetCols())
        VH_THROW_MSG(VhInvalidTrafo, "The source and destination sets differ in patch count");
    if (VhColorTypeClass(srcType) != VhColorTypeClass(dstType))
        VH_THROW_MSG(VhWrongDataType, "The source and destination colours are of different kinds");

    VhOwnedProfiler profiler;
    void* const link = profiler.Get();
    SetLinkProfilerOption(link, "ProfileType", "DirectLink");
    SetLinkProfilerOption(link, "SaveProfilerData", "1");
    SetLinkProfilerOption(link, "ProfileFormat", VhString::Format("%ld", long(m_ProfileFormat)));
    if (!m_CreatorText.IsEmpty()) SetLinkProfilerOption(link, "Creator", m_CreatorText);
    SetLinkProfilerOption(link, "Copyright",
                          m_CopyrightText.IsEmpty() ? VhString(kLinkCreatorDefaultCopyright)
                                                    : m_CopyrightText);
    // ProfileSize starts at "1" and the branches below refine it. A setting of 0 leaves it, -1
    // makes it "0", -3 makes it "3", and 17 sets a grid of 17 instead. More than four channels on
    // both sides, equal in number, fix the grid at 2 whatever the setting.
    SetLinkProfilerOption(link, "ProfileSize", "1");
    if (VhColorTypeChannels(srcType) > 4 &&
        VhColorTypeChannels(dstType) == VhColorTypeChannels(srcType))
        SetLinkProfilerOption(link, "GridA2B0", "2");
    else if (m_ProfileSize < -1)
        SetLinkProfilerOption(link, "ProfileSize", VhString::Format("%ld", long(-m_ProfileSize)));
    else if (m_ProfileSize == -1)
        SetLinkProfilerOption(link, "ProfileSize", "0");
    else if (m_ProfileSize > 0)
        SetLinkProfilerOption(link, "GridA2B0", VhString::Format("%ld", long(m_ProfileSize)));
    SetLinkProfilerOption(link, "DLExceptions", VhString::Format("%ld", long(m_Exceptions)));
    SetLinkProfilerOption(link, "DLExceptionRange", VhString::Format("%f", m_ExceptionRange));
    SetLinkProfilerOption(link, "DLBypassBlack", VhString::Format("%f", m_BypassBlack));
    SetLinkProfilerOption(link, "SrcProfile", m_SrcProfile.GetPath());
    SetLinkProfilerOption(link, "SrcType", VhColorTypeName(srcType));
    SetLinkProfilerOption(link, "DstProfile", m_DstProfile.GetPath());
    SetLinkProfilerOption(link, "DstType", VhColorTypeName(dstType));
    SetLinkProfilerOption(link, "SaveProfiles", VhString::Format("%ld", long(m_SaveProfiles)));

    VhVectorDataSet sourceSet{}, destinationSet{};
    VhInitVectorDataSetFromMatrix(&sourceSet, &source);
    VhInitVectorDataSetFromMatrix(&destinationSet, &m_LinkColors);
    const int32_t dataCode = VhSetProfilerData(
        link, std::max(source.GetCols(), m_LinkColors.GetCols()), &sourceSet, &destinationSet);
    if (dataCode != 0)
        VH_THROW_MSG(dataCode, VhEngineStepMessage(dataCode, "The link data").CStr());
    // Channel descriptions are passed on under a prefixed key, such as DstChannelInfo0. Channels
    // without a description are left out rather than sent empty.
    for (int32_t channel = 0; channel < VhColorTypeChannels(dstType); ++channel)
    {
        const VhString key = VhString::Format("ChannelInfo%ld", long(channel));
        const VhString info = m_DestKeywords.GetString(key, "");
        if (!info.IsEmpty()) SetLinkProfilerOption(link, ("Dst" + key).CStr(), info);
    }

    VhFileSpec target(name);
    VhString message;
    int32_t code = VhPrepareProfileSaveTarget(target, folderChoice, message);

    if (code == 0)
    {
        // Preparing the target may have changed the file name, so the window is told the name that
        // will really be used.
        if (target.GetFileName() != VhFileSpec(name).GetFileName())
            SendSetting(VhLinkCreatorProfileName, 0, target.GetFileName());
        int32_t jobBits = 0;
        std::unique_ptr<VhOwnedProfiler> preview;
        VhFileSpec previewSpec;
        // A preview needs both profiles. Depending on the application, it is either a second
        // profiler with its own file or a bit in the link's job.
        if ((flags & VhSaveFlagPreview) && !m_SrcProfile.GetPath().IsEmpty() &&
            !m_DstProfile.GetPath().IsEmpty())
        {
            if (VhGlobalDataGetString("VhApplicationName", "", true) == "Pelto")
            {
                preview = std::make_unique<VhOwnedProfiler>();
                if (!m_CreatorText.IsEmpty())
                    SetLinkProfilerOption(preview->Get(), "Creator", m_CreatorText);
                if (!m_CopyrightText.IsEmpty())
                    SetLinkProfilerOption(preview->Get(), "Copyright", m_CopyrightText);
                SetLinkProfilerOption(preview->Get(), "ProfileType", "PreviewProfile");
                // The preview takes the finished link file as its source profile, so the link has
                // to be written before the preview is computed. Both paths below keep that order.
                SetLinkProfilerOption(preview->Get(), "SrcProfile", target.GetPath());
                VhMakeProfileSaveSpec(previewSpec, target.GetBaseName() + "_preview", folderChoice,
                                      nullptr);
                previewSpec.SetFileKind(VhFileKindProfile);
            }
            else
                jobBits |= 1 << 4;
        }

        if (VhGlobalDataGetLong("BatchProfiling", 0, true) == 1)
        {
            VhBatchJobQueue* queue = VhGetBatchJobQueue();
            if (flags & VhSaveFlagJobBit14) jobBits |= 1 << 14;
            if (flags & VhSaveFlagReport) jobBits |= 1 << 2;
            if (flags & VhSaveFlagJobBits12And13) jobBits |= (1 << 12) | (1 << 13);
            queue->OpenWindow();
            // HandOver passes the profiler on to the queue, so link must not be used after this
            // call. The preview job is added second because it reads the file this job writes.
            queue->AddJob(profiler.HandOver(), target, m_ProfileFormat, jobBits,
                          kLinkCreatorJobKind);
            if (preview) queue->AddJob(preview->HandOver(), previewSpec, 0, 0, 0);
        }
        else
        {
            ComputeLink(link, preview ? preview->Get() : nullptr, target, previewSpec, code,
                        message);
        }
    }
    // A cancelled save is the user's decision and raises no error. Other codes are thrown, with a
    // general text if no step supplied a message.
    if (code != 0 && code != VhCancel)
        VH_THROW_MSG(code,
                     (message.IsEmpty() ? VhString("The link was not saved") : message).CStr());
    UpdateCommandStates();
}

// Computes and writes the link while the window is marked busy. The outcome comes back in code and
// message rather than as an exception, and each step runs only if code is still 0. The preview
// profiler is null when no separate preview is wanted.
void VhAppLinkCreatorWindow::ComputeLink(void* profiler, void* previewProfiler,
                                         const VhFileSpec& target, const VhFileSpec& previewSpec,
                                         int32_t& code, VhString& message)
{
    // Busy, Stop and Save go back on every path, also when the computation throws.
    struct BusyScope
    {
        VhAppLinkCreatorWindow& window;
        explicit BusyScope(VhAppLinkCreatorWindow& owner) : window(owner)
        {
            // A stop pressed while nothing was computing must not cancel this computation.
            window.m_Progress.SetCancel(false);
            // While this is set, HandleMessage ignores Save and close requests and lets Stop
            // through.
            window.m_Busy = true;
            window.Supports(VhLinkCreatorStop, true);
            window.Supports(VhLinkCreatorSave, false);
        }
        ~BusyScope()
        {
            window.m_Progress.SetCancel(false);
            // An exception leaving a destructor would end the program, so a failure to reset the
            // progress display is dropped and the remaining states are still restored.
            try
            {
                window.m_Progress.SetProgress(0.0);
            }
            catch (const VhError&)
            {
            }
            window.m_Busy = false;
            window.Supports(VhLinkCreatorStop, false);
            window.Supports(VhLinkCreatorSave, true);
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    } busy(*this);

    void* profile = VhNewICCProfileRef();
    if (!profile) VH_THROW_MSG(VhMemFullErr, "No profile could be made");
    code = VhCalcProfile(profiler, profile, &VhProgressCallback, &m_Progress);
    // A Stop that came with the last report finds no later one: the link is not written.
    if (code == 0 && m_Progress.IsCancelled()) code = VhCancel;
    // Cancelling leaves the message empty, as there is no failure to describe.
    if (code != 0 && code != VhCancel)
        message = VhEngineStepMessage(code, "The link computation failed");
    if (code == 0)
    {
        code = VhWriteEngineProfile(profile, target, m_ProfileFormat);
        // The new file may belong in the lists of installed profiles, so the list manager is
        // marked as out of date.
        if (code == 0)
            VhProfileListMgr::Instance()->SetDirty(true);
        else
            message = VhEngineStepMessage(code, "The link was not written to \"" +
                                                    target.GetPath() + "\"");
    }
    VhFreeICCProfileRef(profile);
    if (code == 0) code = VhSavePreviewProfile(previewProfiler, previewSpec, message);
    if (code == 0) VhDebugPrintf(0, "Device link saved to %s\n", target.GetNativePath().CStr());
}

// Routes the commands of the user interface. Settings that influence the colours or the exceptions
// are followed by ApplyExceptions and then UpdateCommandStates, in this order, because the second
// reports what the first computed. Unknown commands go to the base window.
int32_t VhAppLinkCreatorWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    switch (command)
    {
    case VhCloseWindow:
        // A close request is ignored during a computation, which still uses the window's members,
        // and in an embedded window, whose owner holds a reference to it.
        if (!m_Busy && !m_Embedded) Close();
        break;
    case VhColorSelection:
        if (value2 == 0) SetSelection(value1);
        break;
    case VhColorOpenCmpFile:
        OpenDestination(VhFileSpec(text));
        break;
    case VhLinkCreatorSave:
        // A second Save during a computation is ignored, so two computations never share the
        // progress object.
        if (!m_Busy) CreateLink(m_NameBuilder.GetFileName(), value1, value2);
        break;
    case VhLinkCreatorStop:
        // This just raises the flag. The computation ends when it next looks at it, or ComputeLink
        // finds it after the last step.
        if (m_Busy) m_Progress.SetCancel(true);
        break;
    case VhLinkCreatorProfileSize:
        m_ProfileSize = value1;
        break;
    case VhLinkCreatorProfileFormat:
        m_ProfileFormat = value1;
        break;
    case VhLinkCreatorException:
        SetExceptionsFrom(value1);
        ApplyExceptions();
        UpdateCommandStates();
        break;
    case VhLinkCreatorExceptionRange:
        m_ExceptionRange = value1;
        ApplyExceptions();
        UpdateCommandStates();
        break;
    case VhLinkCreatorBypassK:
        m_BypassBlack = value1;
        ApplyExceptions();
        UpdateCommandStates();
        break;
    case VhLinkCreatorProfileName:
        m_NameBuilder.SetPattern(text);
        break;
    case VhLinkCreatorSrcProfile:
        // Indexes 0 and 1 are the placeholder and the separator, so they clear the profile, as
        // does an index beyond the list.
        SetSrcProfile(value1 > 1 && value1 < m_SrcProfileList.GetCount()
                          ? m_SrcProfileList.PeekAt(value1)
                          : VhFileSpec());
        break;
    case VhLinkCreatorDstProfile:
        SetDstProfile(value1 > 1 && value1 < m_DstProfileList.GetCount()
                          ? m_DstProfileList.PeekAt(value1)
                          : VhFileSpec());
        ApplyExceptions();
        break;
    case VhICCProfilerOption:
        // The first value tells which option is meant: 1 and 2 carry a text, 3 a number in the
        // second value. They are kept until CreateLink passes them to the profiler.
        if (value1 == 1)
            m_CreatorText = text;
        else if (value1 == 2)
            m_CopyrightText = text;
        else if (value1 == 3)
            m_SaveProfiles = value2;
        break;
    case kLinkCreatorPageShown:
        UpdateCommandStates();
        break;
    default:
        return VhAppColorWindow::HandleMessage(message);
    }
    return 0;
}
