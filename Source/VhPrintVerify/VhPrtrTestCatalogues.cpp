/*
 * Builds the lists of test strips and references, works out which known strip a chart is, and
 * carries out a choice from either list. The builders turn catalogue files into entries of
 * m_Wedges or m_References and send the window a row for each entry, so a list position serves as
 * index in later calls. A strip choice runs from ChooseWedgeWithLimit through ChooseTestChart to
 * SelectWedge, which loads the chart into m_Chart. GetCustomWedges compares charts with entries
 * already in m_Wedges, so the media and TVI strips must be listed before it. A catalogue file that
 * raises an error is logged and left out.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppMeasReflectiveBase.h"
#include "VhAppPSOJobMgr.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhIterateDir.h"
#include "VhLanguage.h"
#include "VhPredefinedColorCharts.h"
#include "VhScramble.h"
#include "VhStatistics.h"
#include "VhSystem.h"

#include <cstdlib>

namespace
{
// Serves as name, file and folder of a filler entry. SelectWedge recognises the entry by this name
// and returns before it changes anything.
constexpr const char* kCatalogueSeparator = "MediaSeparator";
constexpr const char* kCataloguePaperWhite = "Paper White Test";
// These two are numbers for VhMakePredefinedChart, not wedge ids: in kCatalogueIdRules the ids 18
// and 19 stand for strips of 1628 and 918 patches.
constexpr int32_t kCatalogueMediaV2Chart = 18;
constexpr int32_t kCatalogueMediaV3Chart = 19;
constexpr int32_t kCatalogueTiffKind = 7;
constexpr double kCatalogueMatchTolerance = 1e-8;

// Ties a file name, compared without regard to case, to the fixed wedge id that SelectWedge
// switches on.
struct CatalogueNamedFile
{
    const char* file;
    int32_t id;
};
// For the ids 3 to 5 SelectWedge blanks the row length found in the file.
constexpr CatalogueNamedFile kCatalogueStripFiles[] = {
    {"Idealliance ISO 12647-7_Control Strip2007.txt", 3},
    {"mediaNOVA proof control beta.txt", 4},
    {"System Brunner ProofZebrastrip_v1-0-C.txt", 5}};
// For the ids 7 to 9 SelectWedge sets a row length from a table indexed by id minus 7, so the ids
// must stay consecutive and in step with that table.
constexpr CatalogueNamedFile kCatalogueTVIFiles[] = {
    {"ECI_bvdm_TVI_10_i1.txt", 7}, {"M10er66H_v1.2 VPR.txt", 8}, {"QERM.txt", 9}};

bool CatalogueIsZomta()
{
    return VhGetApplication()->GetApplicationName().Compare("Zomta") == 0;
}

// Binds to the array itself, so the table's size comes from its type and a new row needs no change
// here. A file not in the table gets VhWedgeNone, which is an ordinary result and not an error.
template <size_t N>
int32_t CatalogueIdOfFile(const CatalogueNamedFile (&table)[N], const VhString& name)
{
    for (const CatalogueNamedFile& entry : table)
        if (name.CompareNoCase(entry.file) == 0) return entry.id;
    return VhWedgeNone;
}

// The whole text of a catalogue file in plain form; scrambled tells how it was stored.
VhString CatalogueReadText(const VhFileSpec& file, bool* scrambled)
{
    VhFile stream(file, VhFileModeRead);
    const VhString text = stream.ReadToString(0);
    stream.Close();
    return VhUnscrambleText(text, scrambled);
}

// Errors from ReadText pass to the caller, which either skips the file or falls back to an empty
// result.
VhColorChart CatalogueParseChart(const VhFileSpec& file, const VhString& text)
{
    VhColorChart chart;
    chart.SetFileSpec(file);
    // The file kind is reset on a copy, so the spec stored in the chart stays as the caller gave
    // it.
    VhFileSpec kind(file);
    kind.SetFileKind(0);
    chart.ReadText(text, kind.GetFileKind());
    return chart;
}

// Empty when the text is no chart: the file is listed all the same.
VhMatrix CatalogueDeviceValues(const VhFileSpec& file, const VhString& text)
{
    try
    {
        return CatalogueParseChart(file, text).GetData(VhColorClassDevice);
    }
    catch (const VhError&)
    {
        return VhMatrix();
    }
}

// Fills a position in m_Wedges for a row of the window's list that is no strip. Without it, the
// entries behind that row would be one position off from what the window shows.
VhTestWedge CatalogueSeparator()
{
    VhTestWedge entry;
    entry.file = kCatalogueSeparator;
    entry.name = kCatalogueSeparator;
    entry.folder = kCatalogueSeparator;
    return entry;
}

// Called from the catch blocks inside the file loops, so one bad file costs its own entry and the
// loop goes on.
void CatalogueSkipFile(const VhError& error, const VhString& path)
{
    VhDebugPrintf(0, "Ommiting invalid input file (%s): %s", error.GetText(), path.CStr());
}

// Strips known by patch count, device colour type and row length (0: any).
struct CatalogueIdRule
{
    int32_t patches;
    VhColorType type;
    int32_t rowLength;
    int32_t id;
    // The catalogue's entry of the id, when there is one, must hold the same device values.
    bool checked;
};
// A patch count occurs once in this table, so IdentifyWedge can decide on the first row whose
// count fits. The rows that accept any row length are the ones whose values are not checked.
// Counts of 40, 46 and 72 are handled before the table is searched.
constexpr CatalogueIdRule kCatalogueIdRules[] = {
    {6, VhColorTypeCMYK, 6, 10, true},     {26, VhColorTypeRGB, 13, 13, true},
    {39, VhColorTypeCMYK, 39, 11, true},   {41, VhColorTypeCMYK, 41, 8, true},
    {45, VhColorTypeCMYK, 45, 7, true},    {47, VhColorTypeCMYK, 47, 9, true},
    {52, VhColorTypeCMYK, 26, 12, true},   {54, VhColorTypeCMYK, 27, 3, true},
    {62, VhColorTypeCMYK, 0, 4, false},    {76, VhColorTypeRGB, 18, 14, true},
    {88, VhColorTypeCMYK, 22, 15, true},   {90, VhColorTypeCMYK, 30, 5, true},
    {380, VhColorTypeRGB, 0, 22, false},   {760, VhColorTypeRGB, 0, 23, false},
    {918, VhColorTypeRGB, 0, 19, false},   {1120, VhColorTypeCMYK, 0, 21, false},
    {1628, VhColorTypeCMYK, 0, 18, false}, {1780, VhColorTypeCMYK, 0, 20, false}};

// A chart that states no row length (0) fits any expected one, and the sign is ignored: -24 and 24
// both fit 24.
bool CatalogueRowFits(int32_t rowLength, int32_t k)
{
    return rowLength == 0 || std::abs(rowLength) == k;
}
} // namespace

VhFileSpec VhAppPrtrTestWindow::GetResourceFolder(const VhString& name) const
{
    return VhFileSpec(name, VhFolderKindResources);
}

// Files of the resource folder come first, followed by those of the edition folder when it is
// asked for and exists. The two groups are sorted separately and not merged, so a name present in
// both folders is listed twice.
VhRefArray<VhFileSpec> VhAppPrtrTestWindow::ListCatalogueFiles(const VhString& name,
                                                               bool withEdition) const
{
    VhRefArray<VhFileSpec> files;
    auto walk = [&files](const VhFileSpec& folder)
    {
        // A missing folder simply adds nothing, and a failed walk below drops that folder alone
        // while the other one is still listed.
        if (!DirExists(folder)) return;
        VhIterateDirGetFiles walker;
        try
        {
            walker.Iterate(folder, 1, true);
        }
        catch (const VhError&)
        {
            return;
        }
        // Sorted by name, so that list positions repeat from one opening to the next.
        walker.SortFiles(false, true, false);
        for (int32_t i = 0; i < walker.GetFileCount(); ++i)
            files.Append(walker.GetFile(i));
    };
    walk(GetResourceFolder(name));
    VhFileSpec edition;
    if (withEdition && GetEditionFolder(name, edition)) walk(edition);
    return files;
}

// Folder and file are kept apart, and SelectWedge and ChooseWedgeWithLimit join them again by
// plain concatenation. The folder must therefore end in a slash.
VhTestWedge VhAppPrtrTestWindow::MakeWedgeEntry(const VhFileSpec& file) const
{
    VhTestWedge entry;
    entry.file = file.GetFileName();
    entry.name = file.GetBaseName();
    entry.folder = file.GetDirectory();
    // Compares the position of the last slash with the last index: "a/b" has them at 1 and 2 and
    // becomes "a/b/", while "a/b/" has 3 and 3 and stays. An empty folder stays empty, as a slash
    // would turn it into the root.
    if (!entry.folder.IsEmpty() && entry.folder.ReverseFindChar('/') != entry.folder.Length() - 1)
        entry.folder += "/";
    return entry;
}

// Appends to m_Wedges in step with the rows sent to the window. Positions 0 to 2 are the built-in
// strips, 3 and 4 are fillers, and files start at 5 when the array was empty before the call.
void VhAppPrtrTestWindow::GetMediaWedges()
{
    VhDebugPrintf(0, "%s", "VhAppPrtrTestWindow::GetMediaWedges");
    SendToWindow(VhPrtrTestWedge, -2, "", 0);
    const char* builtIn[] = {"Media Wedge V3", "Media Wedge V2.2 - two lines",
                             "Media Wedge V2.2 - one line"};
    // The order counts: ChooseWedgeWithLimit takes position 0 as the strip of 72 patches and
    // positions 1 and 2 as those of 46. These entries have no folder, since their charts are
    // generated and not read from a file.
    for (int32_t i = 0; i < 3; ++i)
    {
        VhTestWedge entry;
        entry.id = i;
        entry.file = builtIn[i];
        entry.name = builtIn[i];
        m_Wedges.Append(entry);
        SendToWindow(VhPrtrTestWedge, -1, builtIn[i], i + 1);
    }
    const VhRefArray<VhFileSpec> files = ListCatalogueFiles("Wedges", true);
    // The import row and the blank row after it are no strips, so a filler entry goes into
    // m_Wedges for each of them.
    SendToWindow(VhPrtrTestWedge, -1, VhTranslateText("Import chart...", "Import chart..."), 0);
    m_Wedges.Append(CatalogueSeparator());
    SendToWindow(VhPrtrTestWedge, -1, "", 0);
    m_Wedges.Append(CatalogueSeparator());
    const bool zomta = CatalogueIsZomta();
    for (int32_t i = 0; i < files.GetCount(); ++i)
    {
        const VhFileSpec file = files.GetAt(i);
        try
        {
            bool scrambled = false;
            const VhString text = CatalogueReadText(file, &scrambled);
            // In Zomta a file stored in plain form is left to GetCustomWedges, which takes exactly
            // these. In other applications both forms are listed here and GetCustomWedges adds no
            // strips.
            if (!scrambled && zomta) continue;
            VhTestWedge entry = MakeWedgeEntry(file);
            entry.id = CatalogueIdOfFile(kCatalogueStripFiles, entry.file);
            // Kept so that a chart can be identified as this strip by its values.
            entry.deviceValues = CatalogueDeviceValues(file, text);
            m_Wedges.Append(entry);
            SendToWindow(VhPrtrTestWedge, -1, entry.name, 0);
        }
        catch (const VhError& error)
        {
            CatalogueSkipFile(error, file.GetPath());
        }
    }
}

// Lists strips from the resource folder alone, without the edition folder, and marks them with
// tviWedge, which makes SelectWedge switch the window to TVI mode. Scrambled and plain files are
// treated alike in all applications.
void VhAppPrtrTestWindow::GetTVIWedges()
{
    VhDebugPrintf(0, "%s", "VhAppPrtrTestWindow::GetTVIWedges");
    const VhRefArray<VhFileSpec> files = ListCatalogueFiles("TVI Wedges", false);
    // The blank row and its filler entry are added together, and only when strips follow them.
    if (files.GetCount() > 0)
    {
        SendToWindow(VhPrtrTestWedge, -1, "", 0);
        m_Wedges.Append(CatalogueSeparator());
    }
    for (int32_t i = 0; i < files.GetCount(); ++i)
    {
        const VhFileSpec file = files.GetAt(i);
        try
        {
            const VhString text = CatalogueReadText(file, nullptr);
            VhTestWedge entry = MakeWedgeEntry(file);
            entry.tviWedge = true;
            entry.id = CatalogueIdOfFile(kCatalogueTVIFiles, entry.file);
            entry.deviceValues = CatalogueDeviceValues(file, text);
            m_Wedges.Append(entry);
            SendToWindow(VhPrtrTestWedge, -1, entry.name, 0);
        }
        catch (const VhError& error)
        {
            CatalogueSkipFile(error, file.GetPath());
        }
    }
}

// Lists the plain files of the wedge folders and of the edition's Testcharts folder, in Zomta
// only. Unlike in GetMediaWedges, a file whose text is no chart is not listed, because its chart
// is needed to find the id.
void VhAppPrtrTestWindow::GetCustomWedges()
{
    VhDebugPrintf(0, "%s", "VhAppPrtrTestWindow::GetCustomWedges");
    VhRefArray<VhFileSpec> files = ListCatalogueFiles("Wedges", true);
    // Index of the first test chart. With 4 wedge files and 2 test charts the blank row is added
    // at i = 4; with no test charts the loop ends before reaching split and no blank row appears.
    const int32_t split = files.GetCount();
    VhFileSpec testcharts;
    if (GetEditionFolder("Testcharts", testcharts))
    {
        VhIterateDirGetFiles walker;
        try
        {
            walker.Iterate(testcharts, 1, true);
            walker.SortFiles(false, true, false);
            for (int32_t i = 0; i < walker.GetFileCount(); ++i)
                files.Append(walker.GetFile(i));
        }
        catch (const VhError&)
        {
        }
    }
    const bool zomta = CatalogueIsZomta();
    for (int32_t i = 0; i < files.GetCount(); ++i)
    {
        if (i == split)
        {
            m_Wedges.Append(CatalogueSeparator());
            SendToWindow(VhPrtrTestWedge, -1, "", 0);
        }
        VhFileSpec file = files.GetAt(i);
        file.SetFileKind(0);
        // Skipped before the file is read as text.
        if (file.GetFileKind() == kCatalogueTiffKind) continue;
        try
        {
            bool scrambled = false;
            const VhString text = CatalogueReadText(file, &scrambled);
            VhColorChart chart = CatalogueParseChart(file, text);
            if (scrambled || !zomta) continue;
            VhTestWedge entry = MakeWedgeEntry(file);
            entry.name += " (Custom)";
            // The id comes from the chart's contents, not from its file name, so a renamed copy of
            // a known strip is still treated as that strip by SelectWedge.
            entry.id = IdentifyWedge(chart);
            m_Wedges.Append(entry);
            SendToWindow(VhPrtrTestWedge, -1, entry.name, 0);
        }
        catch (const VhError& error)
        {
            CatalogueSkipFile(error, file.GetPath());
        }
    }
}

// Rebuilds m_References from scratch. Evaluate later builds its colour model from the device and
// CIE values kept here, and EvaluateTVI reads the tone value aims from the kept keywords.
void VhAppPrtrTestWindow::GetReferenceWedges()
{
    VhDebugPrintf(0, "%s", "VhAppPrtrTestWindow::GetReferenceWedges");
    SendToWindow(VhPrtrTestReference, -4, "", 0);
    m_References.RemoveAll();
    const VhRefArray<VhFileSpec> files = ListCatalogueFiles("Reference Wedges", true);
    const bool zomta = CatalogueIsZomta();
    for (int32_t i = 0; i < files.GetCount(); ++i)
    {
        const VhFileSpec file = files.GetAt(i);
        try
        {
            VhTestWedge entry;
            // Holds the full path here, whereas a strip's entry has the bare file name and a
            // separate folder.
            entry.file = file.GetPath();
            entry.name = file.GetBaseName();
            bool scrambled = false;
            const VhString text = CatalogueReadText(file, &scrambled);
            // Plain files are marked in Zomta but still listed, unlike in GetMediaWedges.
            if (!scrambled && zomta) entry.name += " (Custom)";
            const VhColorChart chart = CatalogueParseChart(file, text);
            entry.deviceValues = chart.GetData(VhColorTypeCMYK);
            entry.referenceValues = chart.GetData(VhColorClassCIE);
            entry.settings = chart.GetKeywords();
            entry.instrumentation = chart.GetKeyword("INSTRUMENTATION", "");
            entry.printConditions = chart.GetKeyword("PRINT_CONDITIONS", "");
            // Appended after all values have been read, so an error on the way leaves no
            // half-filled reference and no row without an entry.
            m_References.Append(entry);
            SendToWindow(VhPrtrTestReference, 0, entry.name, -1);
        }
        catch (const VhError& error)
        {
            CatalogueSkipFile(error, file.GetPath());
        }
    }
    if (m_JobMgr)
    {
        // The list is repeated for the job manager's handle: first an empty name with -1, then the
        // names with their positions.
        SendToUI(VhCommMessage(VhSupportsCommand, m_JobMgr->GetHandle(), VhPrtrTestReference,
                               VhString(""), -1));
        for (int32_t i = 0; i < m_References.GetCount(); ++i)
            SendToUI(VhCommMessage(VhSupportsCommand, m_JobMgr->GetHandle(), VhPrtrTestReference,
                                   m_References.PeekAt(i).name, i));
    }
    SendToWindow(VhPrtrTestReference, -1, "", 0);
}

// Decides by patch count first, then by colour type, row length and, for many strips, the device
// values. It returns VhWedgeUnknown as soon as one of them does not fit. Example: 54 CMYK patches
// with a row length of -27 give id 3 if the values equal those of the catalogue's entry 3; with a
// row length of 18 they give VhWedgeUnknown.
int32_t VhAppPrtrTestWindow::IdentifyWedge(VhColorChart& chart) const
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    const int32_t n = device.GetCols();
    const int32_t r = chart.GetRowLength(false);
    auto predefined = [&device](int32_t number)
    {
        VhMatrix values;
        VhMakePredefinedChart(values, number);
        return VhMatricesMatchWithin(device, values, kCatalogueMatchTolerance);
    };
    // No values are compared for 40 patches. A chart of 40 patches in another colour type falls
    // through to the table, finds no row and ends as unknown.
    if (n == 40 && device.GetType() == VhColorTypeCMYK) return r == 1 ? 16 : 17;
    if (n == 46)
        return predefined(kCatalogueMediaV2Chart)
                   ? (std::abs(r) == 1 ? VhWedgeMediaV2OneLine : VhWedgeMediaV2TwoLines)
                   : VhWedgeUnknown;
    if (n == 72)
        return predefined(kCatalogueMediaV3Chart) && CatalogueRowFits(r, 24) ? VhWedgeMediaV3
                                                                             : VhWedgeUnknown;
    for (const CatalogueIdRule& rule : kCatalogueIdRules)
    {
        if (rule.patches != n) continue;
        if (rule.type != device.GetType() ||
            (rule.rowLength != 0 && !CatalogueRowFits(r, rule.rowLength)))
            return VhWedgeUnknown;
        // A strip known by name must also carry the values of its catalogue entry.
        const int32_t known = rule.checked ? FindWedgeById(rule.id) : -1;
        // When m_Wedges holds no entry of this id, there is nothing to compare with, and the
        // count, type and row length decide alone.
        if (known >= 0 && !VhMatricesMatchWithin(device, m_Wedges.PeekAt(known).deviceValues,
                                                 kCatalogueMatchTolerance))
            return VhWedgeUnknown;
        return rule.id;
    }
    return VhWedgeUnknown;
}

// Returns the first position. Ids can repeat, since a custom chart may get the id of a strip
// listed earlier.
int32_t VhAppPrtrTestWindow::FindWedgeById(int32_t id) const
{
    for (int32_t i = 0; i < m_Wedges.GetCount(); ++i)
        if (m_Wedges.PeekAt(i).id == id) return i;
    return -1;
}

// Looks for an equal name through the whole list before accepting a name that is merely contained
// in the text. With a single pass, "QERM (Custom)" would stop at an earlier "QERM".
int32_t VhAppPrtrTestWindow::FindWedgeByName(const VhString& text) const
{
    for (int32_t i = 0; i < m_Wedges.GetCount(); ++i)
        if (m_Wedges.PeekAt(i).name.CompareNoCase(text) == 0) return i;
    for (int32_t i = 0; i < m_Wedges.GetCount(); ++i)
        if (text.Find(m_Wedges.PeekAt(i).name) >= 0) return i;
    return -1;
}

VhString VhAppPrtrTestWindow::GetWedgeName(int32_t index) const
{
    // Tested before the range check because paper white has no entry in m_Wedges.
    if (index == VhWedgePaperWhite) return kCataloguePaperWhite;
    if (index < 0 || index >= m_Wedges.GetCount()) return " ";
    return m_Wedges.PeekAt(index).name;
}

// A file that cannot be read or parsed gives an empty chart instead of an error. Callers recognise
// this by its having no patches.
VhColorChart VhAppPrtrTestWindow::LoadWedgeChart(const VhString& file, bool clearRowLength) const
{
    try
    {
        const VhFileSpec spec(file);
        VhColorChart chart = CatalogueParseChart(spec, CatalogueReadText(spec, nullptr));
        if (clearRowLength) chart.SetKeyword("LGOROWLENGTH", "");
        return chart;
    }
    catch (const VhError&)
    {
        return VhColorChart();
    }
}

// Takes the strip at a list position as the current one and loads or generates its chart. An index
// past the end is ignored, -1 or an index below VhWedgePaperWhite throws, and a filler row does
// nothing. m_WedgeIndex and m_Chart change only once the chart has patches and keeps within
// m_PatchLimit.
void VhAppPrtrTestWindow::SelectWedge(int32_t index, bool restart)
{
    if (index >= m_Wedges.GetCount()) return;
    if (index == -1 || index < VhWedgePaperWhite) VH_THROW(VhIndexError);
    const VhString name = GetWedgeName(index);
    const bool paper = index == VhWedgePaperWhite;
    VhTestWedge entry;
    if (!paper) entry = m_Wedges.GetAt(index);
    const VhString path = paper ? VhString(kCataloguePaperWhite) : entry.folder + entry.file;
    if (name.CompareNoCase(kCatalogueSeparator) == 0) return;
    m_WedgeId = paper ? VhWedgePaperWhite : entry.id;
    m_TVIWedge = paper ? false : entry.tviWedge;
    m_Evaluation.SetKeyword("MeasurementData", name);

    VhColorChart chart;
    auto predefined = [&chart](int32_t number, int32_t rowLength)
    {
        VhMatrix device;
        VhMakePredefinedChart(device, number);
        chart.AddData(device, true);
        chart.SetKeywordNumber("LGOROWLENGTH", rowLength);
    };
    switch (m_WedgeId)
    {
    case VhWedgePaperWhite:
    {
        // Rows are colour channels and columns are patches, so this is a single CMYK patch.
        VhMatrix white(4, 1, VhColorTypeCMYK);
        chart.AddData(white, true);
        chart.SetKeywordNumber("LGOROWLENGTH", 1);
        break;
    }
    case VhWedgeMediaV3:
        // 72 patches at 24 to a row make three rows. Below, 46 patches make two rows at 23 and one
        // row at 46.
        predefined(kCatalogueMediaV3Chart, -24);
        break;
    case VhWedgeMediaV2TwoLines:
        predefined(kCatalogueMediaV2Chart, -23);
        break;
    case VhWedgeMediaV2OneLine:
        predefined(kCatalogueMediaV2Chart, -46);
        break;
    case 3:
    case 4:
    case 5:
        chart = LoadWedgeChart(path, true);
        break;
    case 7:
    case 8:
    case 9:
    {
        // The length of the whole strip, so it forms one row: id 8 picks index 1, giving -41 for
        // its 41 patches.
        const int32_t rowLengths[] = {-45, -41, -47};
        chart = LoadWedgeChart(path, false);
        chart.SetKeywordNumber("LGOROWLENGTH", rowLengths[m_WedgeId - 7]);
        break;
    }
    default:
        chart = LoadWedgeChart(path, false);
        break;
    }

    const int32_t patches = chart.GetData(VhColorClassDevice).GetCols();
    if (patches < 1) return;
    // A limit of 0 or less means no limit. On refusal the previous m_WedgeIndex is sent back, so
    // that the window's list returns to the strip still in use.
    if (m_PatchLimit > 0 && patches > m_PatchLimit)
    {
        SendToWindow(VhShowError, -VhMaxPatches, "PatchLimitExceeded", m_PatchLimit);
        SendToWindow(VhPrtrTestWedge, m_WedgeIndex, "", 0);
        return;
    }
    // Both calls run while m_WedgeIndex and m_Chart still describe the previous strip.
    if (m_MeasWindow) MeasurementChanged(false);
    if (restart) ClearMeasuredData();
    m_WedgeIndex = index;
    m_Chart = chart;
    SendToWindow(VhSupportsCommand, VhPrtrTestWedge, name, m_TVIWedge ? 0 : 1);
    m_TVIMode = m_TVIWedge;
    SendToWindow(VhPrtrTestTVIMode, m_TVIMode ? 1 : 0, "", 0);
    ListEvalReferences();
}

// Checks the patch limit before ChooseTestChart runs, because that clears the evaluation and the
// import state at once, and a refused choice should leave them alone. With a limit of 50, position
// 0 (72 patches) is refused and position 1 (46) goes through.
void VhAppPrtrTestWindow::ChooseWedgeWithLimit(const VhCommMessage& message)
{
    const int32_t index = message.GetValue1();
    // Choosing the current strip again does nothing while the job manager has no active job.
    if (index == m_WedgeIndex && m_JobMgr && !m_JobMgr->GetActiveJob()) return;
    if (m_PatchLimit > 0)
    {
        int32_t needed = 0;
        if (index == 0)
            needed = 72;
        else if (index < 3)
            needed = 46;
        else if (index < m_Wedges.GetCount())
        {
            const VhTestWedge& entry = m_Wedges.PeekAt(index);
            // A separator or an unreadable file needs no patches.
            needed = LoadWedgeChart(entry.folder + entry.file, false)
                         .GetData(VhColorClassDevice)
                         .GetCols();
        }
        if (m_PatchLimit < needed)
        {
            SendToWindow(VhShowError, -VhMaxPatches, "PatchLimitExceeded", m_PatchLimit);
            SendToWindow(VhPrtrTestWedge, m_WedgeIndex, "", 0);
            return;
        }
    }
    ChooseTestChart(message);
}

void VhAppPrtrTestWindow::ChooseTestChart(const VhCommMessage& message)
{
    m_Evaluation.Clear(false);
    m_Imported = false;
    m_ImportedFile = "";
    SendToWindow(VhSupportsCommand, VhPrtrTestWedge, "", -1);
    int32_t index = message.GetValue1();
    // In this application the message carries a wedge id and not a list position. An id without an
    // entry becomes -1, for which SelectWedge throws VhIndexError.
    if (VhGetApplication()->GetApplicationName().Compare("LumentaPrint") == 0)
        index = FindWedgeById(index);
    SelectWedge(index, true);
    ShowDataWindow();
    SendSelectedWedge();
    SendReferenceInfo();
    StartMeasurement(false);
    if (m_TVIWedge) m_Evaluation.SetMethod(0);
    if (m_WedgeIndex >= 0)
    {
        VhDataBase* preferences = VhGetApplication()->GetPreferences();
        // Position and name are both stored: a position shifts when a file is added to a catalogue
        // folder, a name does not.
        preferences->SetLong("TestChart", m_WedgeIndex);
        preferences->SetString("TestChartStr", GetWedgeName(m_WedgeIndex));
    }
    SendToWindow(VhSupportsCommand, VhPrtrTestWedge, GetWedgeName(m_WedgeIndex),
                 m_TVIWedge ? 0 : 1);
}

void VhAppPrtrTestWindow::SendSelectedWedge()
{
    if (!m_Closing && m_WedgeIndex >= 0)
        SendToWindow(VhPrtrTestWedge, m_WedgeIndex, GetWedgeName(m_WedgeIndex), 0);
}

// An index out of range yields a default entry, so callers can read its fields without a check of
// their own.
VhTestWedge VhAppPrtrTestWindow::GetReference(int32_t index) const
{
    if (index < 0 || index >= m_References.GetCount()) return VhTestWedge();
    return m_References.GetAt(index);
}

// Stores the choice and the preferences but tells the window nothing; SendReferenceInfo does that.
void VhAppPrtrTestWindow::SelectReference(int32_t index)
{
    if (index < 0) VH_THROW(VhIndexError);
    if (index >= m_References.GetCount()) return;
    m_ReferenceIndex = index;
    VhDataBase* preferences = VhGetApplication()->GetPreferences();
    preferences->SetLong("MediaReference", index);
    preferences->SetString("MediaReferenceStr", m_References.PeekAt(index).name);
}

// Takes the first name that is equal apart from case. Without a match the current reference stays.
void VhAppPrtrTestWindow::SelectReferenceByName(const VhString& name)
{
    for (int32_t i = 0; i < m_References.GetCount(); ++i)
        if (m_References.PeekAt(i).name.CompareNoCase(name) == 0)
        {
            SelectReference(i);
            return;
        }
}

// The keywords are written even when no reference is selected. The default entry's values then
// replace those of the earlier reference in m_Evaluation.
void VhAppPrtrTestWindow::SendReferenceInfo()
{
    if (m_ReferenceIndex >= 0 && m_ReferenceIndex < m_References.GetCount())
        SendToWindow(VhPrtrTestReference, m_ReferenceIndex,
                     m_References.PeekAt(m_ReferenceIndex).name, 0);
    const VhTestWedge entry = GetReference(m_ReferenceIndex);
    m_Evaluation.SetKeyword("ReferenceData", entry.name);
    m_Evaluation.SetKeyword("ReferenceInstrumentation", entry.instrumentation);
    m_Evaluation.SetKeyword("ReferencePrintConditions", entry.printConditions);
    SendToWindow(VhPrtrTestReference, -2, entry.instrumentation, 0);
    SendToWindow(VhPrtrTestReference, -3, entry.printConditions, 0);
}
