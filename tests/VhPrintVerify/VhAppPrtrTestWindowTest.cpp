/*
 * Drives a printer test window with the messages its user interface would send, and checks the
 * recorded answers, the stored preferences and the files written. Tests first lay out wedge and
 * reference files in a resources folder and choose edition or device, then open the window, which
 * lists what it finds there. From then on Send delivers one command and ToWindow gives back the
 * recorded messages meant for the window. Expected message counts concern the last command, so a
 * test that calls the window directly clears the recorder itself. The plain tests near the end
 * cover number and colour functions that need no window.
 */
#include "VhAppPrtrTestWindow.h"

#include "PDFFilterFactory.h"
#include "VhAppColorWindow.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhAppPSOJobMgr.h"
#include "VhApplication.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDateTime.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhMeasDeviceMgr.h"
#include "VhModuleMgr.h"
#include "VhPDFWriter.h"
#include "VhPredefinedColorCharts.h"
#include "VhPsoAnalysis.h"
#include "VhPseudoMeasDevices.h"
#include "VhScramble.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"
#include "VhUIRecorder.h"

#include "VhPrtrTestWindowFixture.h"
#include "VhPsoTestRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The dispatcher makes the window for 8100; its open messages come in the documented order.
TEST_F(VhAppPrtrTestWindowTest, OpeningSendsTheWindowItsListsInOrder)
{
    // Checked before the window is made: without a registered factory the test stops here instead
    // of failing later on a missing window.
    ASSERT_NE(VhFindCommandFactory(VhPrtrTestOpen), nullptr);
    OpenWindow();
    std::vector<std::pair<int32_t, int32_t>> order;
    // Reduces the recorded traffic to pairs of command and value1, so that the sequence can be
    // compared without texts, list rows and messages of other objects.
    for (const VhUIRecorder::Message& message : ui.messages)
    {
        // A message belongs to the window when it is addressed to its handle, or when it is a
        // broadcast (target 0) that names the handle in value1. The opening message and the
        // preferences message in the expected list carry the handle in value1.
        const bool own = message.target == window->GetHandle() ||
                         (message.target == 0 && message.value1 == window->GetHandle());
        if (!own) continue;
        // Rows with value1 -1 carry the list items, which the next test checks by text. Dropping
        // them keeps this sequence independent of how many wedges are listed.
        if (message.command == VhPrtrTestWedge && message.value1 == -1) continue;
        // The job manager announces its own handle.
        if (message.command == VhPSOJobMgrHandle) continue;
        if (message.command == VhPrtrTestInfo && message.value1 == -1) continue;
        // A run of one command collapses to its first message: wedge -2 followed by another wedge
        // message gives one entry. References and report modes are exempt, because the steps -4,
        // -1, 0 of one command are themselves part of the order under test.
        if (order.empty() || order.back().first != message.command ||
            message.command == VhPrtrTestReference || message.command == VhPrtrTestReportMode)
            order.push_back({message.command, message.value1});
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {VhPrtrTestOpen, window->GetHandle()},
        {VhPrtrTestWedge, -2},
        {VhPrefsValue, window->GetHandle()},
        {VhPrtrTestWedge, -2},
        {VhPrtrTestReference, -4},
        {VhPrtrTestReference, -1},
        {VhPrtrTestReference, 0},
        {VhPrtrTestReportMode, 0}};
    // The list is a prefix: further messages may follow it, but fewer would make the loop below
    // read past the end of the recorded order, hence ASSERT.
    ASSERT_GE(order.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i], expected[i]);
    }
    // The information-set list closes the opening.
    const std::vector<VhUIRecorder::Message> info = ToWindow(VhPrtrTestInfo);
    // With no information set between them, the list consists of its two framing messages: -2
    // opens it, and 0 with value2 -1 ends it. The size is asserted first because front and back
    // need a filled vector.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info.front().value1, -2);
    EXPECT_EQ(info.back().value1, 0);
    EXPECT_EQ(info.back().value2, -1);
    EXPECT_EQ(ui.messages.back().command, VhPrtrTestInfo);
    ASSERT_NE(window->GetJobManager(), nullptr);
    ASSERT_NE(window->GetDataWindow(), nullptr);
}

// Without any folder: the three built-in wedges, "Import chart..." and an empty item, and five
// catalogue entries at the same positions.
TEST_F(VhAppPrtrTestWindowTest, AnEmptyResourcesTreeGivesTheBuiltInWedges)
{
    OpenWindow();
    std::vector<std::pair<std::string, int32_t>> items;
    for (const VhUIRecorder::Message& message : ToWindow(VhPrtrTestWedge))
        if (message.value1 == -1) items.push_back({message.text, message.value2});
    // In these five rows value2 is the catalogue id of the same position plus 1: id 0 is sent as
    // 1, id 2 as 3, and the id -1 of the last two entries as 0.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Media Wedge V3", 1},
        {"Media Wedge V2.2 - two lines", 2},
        {"Media Wedge V2.2 - one line", 3},
        {"Import chart...", 0},
        {"", 0}};
    EXPECT_EQ(items, expected);
    const VhRefArray<VhTestWedge>& wedges = window->GetWedges();
    ASSERT_EQ(wedges.GetCount(), 5);
    // The last two positions are "MediaSeparator" here but "Import chart..." and an empty text in
    // the list sent out. The positions must still agree, since a choice comes back as an index
    // into this catalogue.
    const std::vector<std::pair<std::string, int32_t>> entries = {
        {"Media Wedge V3", 0},
        {"Media Wedge V2.2 - two lines", 1},
        {"Media Wedge V2.2 - one line", 2},
        {"MediaSeparator", -1},
        {"MediaSeparator", -1}};
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(VhTestStr(wedges.PeekAt(i).name), entries[i].first);
        EXPECT_EQ(wedges.PeekAt(i).id, entries[i].second);
    }
    EXPECT_EQ(window->GetReferences().GetCount(), 0);
    // Asking for a name is tolerant: -2 is the paper white test, while -1 and 5, one past the last
    // entry, give a single blank instead of an error. SelectWedge, by contrast, raises an index
    // error for -1.
    EXPECT_EQ(VhTestStr(window->GetWedgeName(-2)), "Paper White Test");
    EXPECT_EQ(VhTestStr(window->GetWedgeName(-1)), " ");
    EXPECT_EQ(VhTestStr(window->GetWedgeName(5)), " ");
}

// Files are listed sorted by name; the known strip and tone-value files get their ids by name
// ignoring ASCII case, every other file -1.
TEST_F(VhAppPrtrTestWindowTest, WedgeFilesAreListedSortedWithTheirIds)
{
    // The five files share the same ten patches, so the differing ids expected below can come from
    // the file names alone.
    const std::string strip = PrtrTestChartText(PrtrTestPatches(10, VhColorTypeCMYK));
    // Written in unsorted order, and with a known name in capitals, to show both the sorting and
    // the comparison without regard to case.
    for (const char* name : {"zeta.txt", "MEDIANOVA PROOF CONTROL BETA.TXT", "alpha.txt"})
        VhWriteTestFile(resources / "Wedges" / name, strip);
    for (const char* name : {"qerm.txt", "Own TVI.txt"})
        VhWriteTestFile(resources / "TVI Wedges" / name, strip);
    OpenWindow();
    struct WedgeListRow
    {
        const char* name;
        int32_t id;
        bool tvi;
    };
    // The order is built-in wedges, two separators, the sorted wedge files, one more separator and
    // the sorted tone-value files. Sorting does respect case: "MEDIANOVA..." stands before
    // "alpha", where a sort ignoring case would put it second. The third separator appears along
    // with tone-value files; the catalogue without them ends earlier.
    const std::vector<WedgeListRow> rows = {{"Media Wedge V3", 0, false},
                                            {"Media Wedge V2.2 - two lines", 1, false},
                                            {"Media Wedge V2.2 - one line", 2, false},
                                            {"MediaSeparator", -1, false},
                                            {"MediaSeparator", -1, false},
                                            {"MEDIANOVA PROOF CONTROL BETA", 4, false},
                                            {"alpha", -1, false},
                                            {"zeta", -1, false},
                                            {"MediaSeparator", -1, false},
                                            {"Own TVI", -1, true},
                                            {"qerm", 9, true}};
    const VhRefArray<VhTestWedge>& wedges = window->GetWedges();
    ASSERT_EQ(wedges.GetCount(), static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const VhTestWedge& entry = wedges.PeekAt(static_cast<int32_t>(i));
        EXPECT_EQ(VhTestStr(entry.name), rows[i].name);
        EXPECT_EQ(entry.id, rows[i].id);
        EXPECT_EQ(entry.tviWedge, rows[i].tvi);
    }
    // The folder is kept with its closing slash, so a file name can be appended to it directly.
    EXPECT_EQ(VhTestStr(wedges.PeekAt(6).folder), (resources / "Wedges").string() + "/");
    // The job manager lists the same catalogue.
    EXPECT_EQ(VhTestStr(window->GetJobManager()->GetWedgeName(6)), "alpha");
}

// One chart to be identified: its device values, its row length and the id expected for it. A row
// length of 0 means that the chart carries no row length at all, which differs from a length that
// does not fit.
struct IdentifyWedgeRow
{
    const char* name;
    VhMatrix device;
    int32_t rowLength;
    int32_t id;
};

// The whole identification table, with a row on each side of every condition.
TEST_F(VhAppPrtrTestWindowTest, ChartsAreIdentifiedByPatchCountTypeAndRowLength)
{
    OpenWindow();
    const VhColorType cmyk = VhColorTypeCMYK;
    const VhColorType rgb = VhColorTypeRGB;
    // Id 24 is the answer for a chart that matches no known strip. The sign of the row length does
    // not matter for the 6 and 54 patch strips: -6 gives 10 and -27 gives 3. For 40 patches the
    // length chooses between two ids, 1 giving 16 and 8 giving 17. For 46 and 72 patches the count
    // and type are not enough: the media wedges' own patches are recognised, other CMYK patches of
    // the same count give 24.
    const std::vector<IdentifyWedgeRow> rows = {
        {"6 CMYK", PrtrTestPatches(6, cmyk), 0, 10},
        {"6 CMYK row 6", PrtrTestPatches(6, cmyk), -6, 10},
        {"6 CMYK row 3", PrtrTestPatches(6, cmyk), 3, 24},
        {"6 RGB", PrtrTestPatches(6, rgb), 0, 24},
        {"7 CMYK", PrtrTestPatches(7, cmyk), 0, 24},
        {"26 RGB row 13", PrtrTestPatches(26, rgb), 13, 13},
        {"26 CMYK", PrtrTestPatches(26, cmyk), 13, 24},
        {"39 CMYK", PrtrTestPatches(39, cmyk), 39, 11},
        {"40 CMYK row 1", PrtrTestPatches(40, cmyk), 1, 16},
        {"40 CMYK row 8", PrtrTestPatches(40, cmyk), 8, 17},
        {"41 CMYK", PrtrTestPatches(41, cmyk), 41, 8},
        {"45 CMYK", PrtrTestPatches(45, cmyk), 0, 7},
        {"45 CMYK row 9", PrtrTestPatches(45, cmyk), 9, 24},
        {"46 media wedge V2", PrtrTestPredefined(18), 23, 1},
        {"46 media wedge V2 one line", PrtrTestPredefined(18), -1, 2},
        {"46 other", PrtrTestPatches(46, cmyk), 0, 24},
        {"47 CMYK", PrtrTestPatches(47, cmyk), 47, 9},
        {"52 CMYK row 26", PrtrTestPatches(52, cmyk), 26, 12},
        {"54 CMYK row 27", PrtrTestPatches(54, cmyk), -27, 3},
        {"62 CMYK", PrtrTestPatches(62, cmyk), 5, 4},
        {"62 RGB", PrtrTestPatches(62, rgb), 0, 24},
        {"72 media wedge V3 row 24", PrtrTestPredefined(19), 24, 0},
        {"72 media wedge V3 row 18", PrtrTestPredefined(19), 18, 24},
        {"72 other", PrtrTestPatches(72, cmyk), 24, 24},
        {"76 RGB row 18", PrtrTestPatches(76, rgb), 18, 14},
        {"88 CMYK row 22", PrtrTestPatches(88, cmyk), 22, 15},
        {"90 CMYK row 30", PrtrTestPatches(90, cmyk), 30, 5},
        {"90 CMYK row 45", PrtrTestPatches(90, cmyk), 45, 24},
        {"380 RGB", PrtrTestPatches(380, rgb), 0, 22},
        {"760 RGB", PrtrTestPatches(760, rgb), 0, 23},
        {"918 RGB", PrtrTestPatches(918, rgb), 0, 19},
        {"918 CMYK", PrtrTestPatches(918, cmyk), 0, 24},
        {"1120 CMYK", PrtrTestPatches(1120, cmyk), 0, 21},
        {"1628 CMYK", PrtrTestPatches(1628, cmyk), 0, 18},
        {"1780 CMYK", PrtrTestPatches(1780, cmyk), 0, 20},
        {"1780 RGB", PrtrTestPatches(1780, rgb), 0, 24},
    };
    for (const IdentifyWedgeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChart chart;
        chart.AddData(row.device, true);
        // Writing the keyword for 0 too would turn the "no row length" rows into a different case.
        if (row.rowLength != 0) chart.SetKeywordNumber("LGOROWLENGTH", row.rowLength);
        EXPECT_EQ(window->IdentifyWedge(chart), row.id);
    }
}

// A catalogue entry with the id makes its device values part of the identification.
TEST_F(VhAppPrtrTestWindowTest, AKnownStripMustMatchItsCatalogueEntry)
{
    // Ninety CMYK patches in rows of 30 are id 5 by the table above, and the file name written
    // next also leads to id 5. This puts an entry with that id in the catalogue, against which
    // charts are then compared.
    const VhMatrix strip = PrtrTestPatches(90, VhColorTypeCMYK);
    VhWriteTestFile(resources / "Wedges" / "System Brunner ProofZebrastrip_v1-0-C.txt",
                    PrtrTestChartText(strip, 30));
    OpenWindow();
    ASSERT_GE(window->FindWedgeById(5), 0);
    window->SelectWedge(window->FindWedgeById(5), true);
    EXPECT_EQ(window->GetWedgeId(), 5);
    VhColorChart same;
    // The matching chart takes its values from the window's chart, as read back from the file, so
    // digits lost in the text form cannot cause a false mismatch. The other chart differs by a
    // full unit in one component. Neither sets a row length, so their values alone decide between
    // 5 and 24.
    same.AddData(window->GetChart().GetData(VhColorClassDevice), true);
    VhMatrix changed = strip;
    changed(0, 0) += 1;
    VhColorChart other;
    other.AddData(changed, true);
    struct KnownStripRow
    {
        const char* name;
        VhColorChart* chart;
        int32_t id;
    };
    for (const KnownStripRow& row :
         {KnownStripRow{"same values", &same, 5}, KnownStripRow{"one value differs", &other, 24}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(window->IdentifyWedge(*row.chart), row.id);
    }
}

// Copies of three characterisation data sets give three references with their instrumentation
// and print conditions, sent as -2 and -3 when one is chosen.
TEST_F(VhAppPrtrTestWindowTest, ReferenceFilesBecomeReferencesWithTheirKeywords)
{
    // Added out of alphabetical order; the list and the indices used below follow the sorted
    // names, so index 0 is FOGRA28L, 1 is FOGRA29L and 2 is TR003.
    AddReference(kPrtrTestTR003, "TR003.ti3");
    AddReference(kPrtrTestFogra29, "FOGRA29L.ti3");
    AddReference(kPrtrTestFogra28, "FOGRA28L.ti3");
    OpenWindow();
    std::vector<std::string> listed;
    // A list row has value1 0 and value2 -1, with the name as its text. The other reference
    // messages of the opening are passed over.
    for (const VhUIRecorder::Message& message : ToWindow(VhPrtrTestReference))
        if (message.value1 == 0 && message.value2 == -1) listed.push_back(message.text);
    EXPECT_EQ(listed, (std::vector<std::string>{"FOGRA28L", "FOGRA29L", "TR003"}));
    ASSERT_EQ(window->GetReferences().GetCount(), 3);
    EXPECT_EQ(window->GetReferences().PeekAt(1).deviceValues.GetCols(), 1485);
    Send(VhPrtrTestReference, 1);
    const std::vector<VhUIRecorder::Message> sent = ToWindow(VhPrtrTestReference);
    // The answer to a choice comes in a fixed order: first the chosen index with its name, then
    // the instrumentation, then the print conditions.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].value1, 1);
    EXPECT_EQ(sent[0].text, "FOGRA29L");
    EXPECT_EQ(sent[1].value1, -2);
    EXPECT_TRUE(VhTestContains(sent[1].text, "GRETAGMACBETH SpectroChart")) << sent[1].text;
    EXPECT_EQ(sent[2].value1, -3);
    EXPECT_TRUE(VhTestContains(sent[2].text, "paper type 4")) << sent[2].text;
    EXPECT_EQ(VhTestStr(application.GetPreferences()->GetString("MediaReferenceStr", "")),
              "FOGRA29L");
    // The report mode takes the reference by its stored name.
    Send(VhPrtrTestReference, 0);
    // Reference 0 is selected first, so index 2 below can come only from the stored name. The
    // lower-case spelling still finds "TR003", which shows that the lookup ignores case.
    application.GetPreferences()->SetString("MediaReferenceStr", "tr003");
    Send(VhPrtrTestReportMode, 0);
    EXPECT_EQ(window->GetReferenceIndex(), 2);
}

// In the Zomta edition plain strip files are the user's own: they are listed as custom strips,
// known by their patches, and the edition's folders are made in the documents folder.
TEST_F(VhAppPrtrTestWindowTest, TheZomtaEditionListsPlainStripsAsItsOwn)
{
    // The name is not a known one, so the id 10 expected below must come from the patches: six
    // CMYK patches in one row of six.
    VhWriteTestFile(resources / "Wedges" / "strip.txt",
                    PrtrTestChartText(PrtrTestPatches(6, VhColorTypeCMYK), 6));
    // References: one stored scrambled (shipped), one plain (the user's own).
    const fs::path plain = resources / "Reference Wedges" / "Plain.txt";
    // The plain file has to exist first, because the scrambled one is made from its text. Both
    // therefore hold the same measurements and differ in their storage and name.
    VhPsoTestRun::WriteMeasurementFile(plain, VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       nullptr);
    VhWriteTestFile(resources / "Reference Wedges" / "Shipped.txt",
                    VhTestStr(VhScrambleText(VhString(VhReadTestFile(plain).c_str()))));
    // Set before opening, because the catalogue is built then and its entries depend on the
    // edition.
    application.name = "Zomta";
    OpenWindow();
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Media Wedge V3", 0},
        {"Media Wedge V2.2 - two lines", 1},
        {"Media Wedge V2.2 - one line", 2},
        {"MediaSeparator", -1},
        {"MediaSeparator", -1},
        {"strip (Custom)", 10}};
    const VhRefArray<VhTestWedge>& wedges = window->GetWedges();
    ASSERT_EQ(wedges.GetCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(VhTestStr(wedges.PeekAt(static_cast<int32_t>(i)).name), expected[i].first);
        EXPECT_EQ(wedges.PeekAt(static_cast<int32_t>(i)).id, expected[i].second);
    }
    EXPECT_EQ(ui.WithCommand(VhPrtrTestEditionStart).size(), 1u);
    ASSERT_EQ(window->GetReferences().GetCount(), 2);
    // The plain reference is marked "(Custom)", while the scrambled one keeps its bare name. Its
    // 24 device columns show that the scrambled text was really decoded, not just listed.
    EXPECT_EQ(VhTestStr(window->GetReferences().PeekAt(0).name), "Plain (Custom)");
    EXPECT_EQ(VhTestStr(window->GetReferences().PeekAt(1).name), "Shipped");
    EXPECT_EQ(window->GetReferences().PeekAt(1).deviceValues.GetCols(), 24);
    const fs::path reports = VhTestHome() / "Documents" / "Zomta" / "Reports";
    EXPECT_TRUE(fs::is_directory(reports));
    // The preference holds the Reports folder itself, not the documents folder above it.
    EXPECT_EQ(VhTestStr(application.GetPreferences()->GetString("DocumentsPath", "")),
              reports.string());
    struct EditionFolderRow
    {
        const char* edition;
        bool found;
    };
    // A folder that exists already is made again without harm.
    for (const EditionFolderRow& row :
         {EditionFolderRow{"Zomta", true}, EditionFolderRow{"Pelto3", false}})
    {
        SCOPED_TRACE(row.edition);
        application.name = row.edition;
        // The starting text shows whether the call wrote to its output: an edition without such a
        // folder returns false and leaves the caller's path as it was.
        VhFileSpec folder(VhString("unchanged"));
        EXPECT_EQ(window->GetEditionFolder("Reports", folder), row.found);
        EXPECT_EQ(VhTestStr(folder.GetPath()), row.found ? reports.string() : "unchanged");
    }
}

// The patch limit of the instrument: a chart above it switches to a wedge that fits, a choice
// above it is refused and the previous one kept.
TEST_F(VhAppPrtrTestWindowTest, ThePatchLimitRefusesWedgesAboveIt)
{
    OpenWindow();
    // Wedge 0 is the 72-patch media wedge and wedge 1 has 46 patches; the limits below are placed
    // around these two counts.
    window->SelectWedge(0, true);
    ASSERT_EQ(window->GetChart().GetData(VhColorClassDevice).GetCols(), 72);
    struct PatchLimitRow
    {
        const char* name;
        int32_t limit;
        int32_t index;
    };
    // A limit of 0 means no limit, and the limit itself is still allowed: 72 patches pass at 72.
    // At 71 the window leaves index 0 and takes index 1, whose 46 patches fit.
    for (const PatchLimitRow& row :
         {PatchLimitRow{"no limit", 0, 0}, PatchLimitRow{"72 fits", 72, 0},
          PatchLimitRow{"71 takes the two-line wedge", 71, 1}})
    {
        SCOPED_TRACE(row.name);
        // The limit of the previous row is lifted first; otherwise a low one could interfere with
        // going back to the 72-patch wedge.
        Send(VhMaxPatches, 0);
        window->SelectWedge(0, true);
        Send(VhMaxPatches, row.limit);
        EXPECT_EQ(window->GetWedgeIndex(), row.index);
    }
    Send(VhMaxPatches, 0);
    window->SelectWedge(0, true);
    ASSERT_EQ(window->GetWedgeIndex(), 0);
    // 46 is exactly the size of the two-line wedge, so this checks the inclusive edge for the
    // replacement as well. The new index is also sent to the user interface.
    Send(VhMaxPatches, 46);
    EXPECT_EQ(window->GetWedgeIndex(), 1);
    EXPECT_EQ(VhTestStr(window->GetWedgeName(1)), "Media Wedge V2.2 - two lines");
    ASSERT_FALSE(ToWindow(VhPrtrTestWedge).empty());
    EXPECT_EQ(ToWindow(VhPrtrTestWedge).front().value1, 1);

    struct WedgeChoiceRow
    {
        const char* name;
        int32_t limit;
        int32_t choice;
        int32_t index;
    };
    // Here the limit is in force before the choice is made, so the choice is refused instead of
    // the current wedge being replaced.
    for (const WedgeChoiceRow& row :
         {WedgeChoiceRow{"72 above 71", 71, 0, 1}, WedgeChoiceRow{"72 at 72", 72, 0, 0}})
    {
        SCOPED_TRACE(row.name);
        Send(VhMaxPatches, 0);
        // Wedge 1 has 46 patches and fits both limits, so setting the limit changes nothing and
        // index 1 is the known state to fall back to.
        window->SelectWedge(1, true);
        Send(VhMaxPatches, row.limit);
        Send(VhPrtrTestWedge, row.choice);
        EXPECT_EQ(window->GetWedgeIndex(), row.index);
        const std::vector<VhUIRecorder::Message> errors = ToWindow(VhShowError);
        if (row.index == row.choice)
            EXPECT_TRUE(errors.empty());
        else
        {
            // A refusal gives one error carrying the limit in value2. The last wedge message then
            // names index 1 again, so that the user interface shows the wedge still in use.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].value1, -5481);
            EXPECT_EQ(errors[0].text, "PatchLimitExceeded");
            EXPECT_EQ(errors[0].value2, row.limit);
            EXPECT_EQ(ToWindow(VhPrtrTestWedge).back().value1, 1);
        }
    }
}

// Separators and "Import chart..." change nothing, also when they are chosen under a limit.
TEST_F(VhAppPrtrTestWindowTest, ChoosingASeparatorDoesNothing)
{
    OpenWindow();
    // The one-line wedge also has 46 patches, so the limit set next leaves it selected, and an
    // unchanged index 2 proves that the separators did nothing.
    Send(VhPrtrTestWedge, 2);
    ASSERT_EQ(window->GetWedgeIndex(), 2);
    Send(VhMaxPatches, 46);
    for (int32_t index : {3, 4})
    {
        SCOPED_TRACE(index);
        Send(VhPrtrTestWedge, index);
        EXPECT_EQ(window->GetWedgeIndex(), 2);
        EXPECT_TRUE(ToWindow(VhShowError).empty());
    }
    // Direct calls are strict where the message is lenient: a negative index raises an index
    // error. The value -2 is left out here, as it names the paper white test.
    EXPECT_EQ(VhErrorCodeOf([&] { window->SelectWedge(-1, true); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { window->SelectWedge(-3, true); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { window->SelectReference(-1); }), VhIndexError);
}

// After a measurement a measured block of another patch count than the chart's is dropped.
TEST_F(VhAppPrtrTestWindowTest, AMeasuredBlockOfAnotherSizeIsDropped)
{
    OpenWindow();
    struct MeasuredSizeRow
    {
        int32_t measured;
        int32_t kept;
    };
    // Against a chart of 24 patches, 20 measured columns are dropped, leaving a block with 0
    // columns, while 24 are kept.
    for (const MeasuredSizeRow& row : {MeasuredSizeRow{20, 0}, MeasuredSizeRow{24, 24}})
    {
        SCOPED_TRACE(row.measured);
        // Device values are added again in each pass, so that the chart has its 24 patches before
        // a measured block of the row's size is set beside them.
        window->GetChart().AddData(PrtrTestPatches(24, VhColorTypeCMYK), true);
        window->GetChart().AddData(VhMatrix(3, row.measured, VhColorTypeLab), true);
        window->MeasurementChanged(false);
        EXPECT_EQ(window->GetChart().GetData(VhColorClassCIE).GetCols(), row.kept);
    }
}

// Information sets are stored under "InfoSettings/<set>/<field>"; deleting loads the set before.
TEST_F(VhAppPrtrTestWindowTest, InformationSetsAreSavedLoadedAndDeleted)
{
    OpenWindow();
    // Fields 1 and 5 are filled, then -2 stores the current fields under the given set name.
    // "Second" comes last, so its values remain the current ones.
    for (const char* set : {"First", "Second"})
    {
        Send(VhPrtrTestInfo, 1, std::string("job ") + set);
        Send(VhPrtrTestInfo, 5, std::string("ink ") + set);
        Send(VhPrtrTestInfo, -2, set);
    }
    VhDataBase* preferences = application.GetPreferences();
    EXPECT_EQ(VhTestStr(preferences->GetString("InfoSettings/First/Job", "")), "job First");
    EXPECT_EQ(VhTestStr(preferences->GetString("InfoSettings/Second/Inktype", "")), "ink Second");
    // The current field is also kept on its own, outside the sets, and holds the value entered
    // last.
    EXPECT_EQ(VhTestStr(preferences->GetString("InfoJob", "")), "job Second");
    // Fields outside 1..5 do nothing.
    Send(VhPrtrTestInfo, 6, "ignored");
    Send(VhPrtrTestInfo, -4, "ignored");
    EXPECT_TRUE(ui.messages.empty());
    // Loading a set sends six messages: the five fields in order, starting with the job text, and
    // then the name of the loaded set.
    Send(VhPrtrTestInfo, -1, "First");
    EXPECT_EQ(VhTestStr(window->GetEvaluation().GetKeyword("Job", "")), "job First");
    ASSERT_EQ(ToWindow(VhPrtrTestInfo).size(), 6u);
    EXPECT_EQ(ToWindow(VhPrtrTestInfo)[0].text, "job First");
    EXPECT_EQ(ToWindow(VhPrtrTestInfo)[5].text, "First");

    struct InfoDeleteRow
    {
        const char* name;
        const char* set;
        const char* loaded;
    };
    // The rows build on each other and must stay in this order. Deleting an unknown set leaves
    // both sets; deleting "Second" then loads "First"; deleting "First" leaves nothing to load.
    const std::vector<InfoDeleteRow> rows = {{"unknown set", "Third", nullptr},
                                             {"second loads the first", "Second", "First"},
                                             {"last set loads nothing", "First", nullptr}};
    for (const InfoDeleteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(VhPrtrTestInfo, -3, row.set);
        const std::vector<VhUIRecorder::Message> sent = ToWindow(VhPrtrTestInfo);
        if (!row.loaded)
        {
            // Loading sends field 1, so the absence of a message with value1 1 shows that no set
            // was loaded.
            for (const VhUIRecorder::Message& message : sent)
                EXPECT_NE(message.value1, 1);
            continue;
        }
        ASSERT_FALSE(sent.empty());
        // The set name closes the messages of a load, so the last one tells which set took the
        // deleted one's place.
        EXPECT_EQ(sent.back().value1, -1);
        EXPECT_EQ(sent.back().text, row.loaded);
    }
    EXPECT_EQ(preferences->GetSubDataBase("InfoSettings")->GetCount(), 0);
}

// The settings commands store their preferences.
TEST_F(VhAppPrtrTestWindowTest, SettingsCommandsStoreTheirPreferences)
{
    // The name gives this tone-value file id 9, by which it is found below.
    VhWriteTestFile(resources / "TVI Wedges" / "QERM.txt",
                    PrtrTestChartText(PrtrTestPatches(47, VhColorTypeCMYK), 47));
    OpenWindow();
    VhDataBase* preferences = application.GetPreferences();
    Send(VhPrtrTestMethod, 2);
    EXPECT_EQ(window->GetEvaluation().GetMethod(), 2);
    EXPECT_EQ(preferences->GetLong("EvaluationMethod", -1), 2);
    Send(VhPrtrTestTVIChannel, 3);
    EXPECT_EQ(preferences->GetLong("TVIChannel", -1), 3);
    Send(VhPrtrTestPolFactor, 0);
    // The default passed in is the opposite of the expected value, here and for the next setting,
    // so a preference that was not stored makes the check fail.
    EXPECT_FALSE(preferences->GetBool("UsePolFactor", true));
    Send(VhPrtrTestPolFactor, 1);
    EXPECT_TRUE(preferences->GetBool("UsePolFactor", false));
    // A tone-value wedge evaluates with method 0 whatever is asked.
    const int32_t qerm = window->FindWedgeById(9);
    // A tone-value file stands behind the built-in wedges, so its index must be above 0. The check
    // also stops the test when the file was not found.
    ASSERT_GT(qerm, 0);
    Send(VhPrtrTestWedge, qerm);
    EXPECT_TRUE(window->IsTVIWedge());
    Send(VhPrtrTestMethod, 1);
    EXPECT_EQ(window->GetEvaluation().GetMethod(), 0);
    // The choice is stored twice, as an index and as a name.
    EXPECT_EQ(preferences->GetLong("TestChart", -1), qerm);
    EXPECT_EQ(VhTestStr(preferences->GetString("TestChartStr", "")), "QERM");
    // The report target: the own handle counts as none.
    const int32_t other = window->GetHandle() + 1000;
    // The own handle and the negative value both give target 0, while the foreign handle is kept
    // unchanged.
    for (const auto& [value2, target] : std::vector<std::pair<int32_t, int32_t>>{
             {window->GetHandle(), 0}, {-5, 0}, {other, other}})
    {
        SCOPED_TRACE(value2);
        // The report itself fails here without a reference; the target is set before it.
        EXPECT_EQ(VhErrorCodeOf([&] { Send(VhPrtrTestReport, 0, "", value2); }), VhArgErr);
        EXPECT_EQ(window->GetResultTarget(), target);
    }
}

// The instrument key of the polarisation factors: "eye-one" anywhere in the name; neutral factors
// and texts of another length count as none. The language table also sets the curve colours.
TEST_F(VhAppPrtrTestWindowTest, PolarisationFactorsFollowTheInstrumentKey)
{
    const fs::path strings = VhTestFolder() / "PolStrings-UTF8.txt";
    VhDataBase table;
    // Eight numbers make two groups of four: the first four go to the first vector, the rest to
    // the second, so 0.9 and 1.1 land at index 0 of each. The text with seven numbers tests the
    // length check.
    for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
             {"PolFactor-eye-one", "0.9 1 1 1 1.1 1 1 1"},
             {"PolFactor-neutral", "1 1 1 1 1 1 1 1"},
             {"PolFactor-seven", "0.9 1 1 1 1 1 1"},
             {"CyanCurveColor", "1 2 3"}})
        table.SetString(VhString(key) + VhString("/eng"), VhString(text));
    VhWriteTestFile(strings, VhTestStr(table.ToText()));
    // The language table is a shared instance. It is dropped first so that the texts loaded below
    // meet a fresh one, and dropped again at the end so that these entries do not reach later
    // tests.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(strings.c_str(), true);
    OpenWindow();
    struct PolFactorRow
    {
        const char* instrument;
        bool present;
        double first0;
        double second0;
    };
    // Case and surrounding words do not matter for "eye-one". The other three names report no
    // factors, yet their vectors are still filled with four ones, so a caller can multiply by them
    // without checking the result.
    for (const PolFactorRow& row :
         {PolFactorRow{"X-Rite Eye-One Pro", true, 0.9, 1.1},
          PolFactorRow{"EYE-ONE", true, 0.9, 1.1}, PolFactorRow{"neutral", false, 1, 1},
          PolFactorRow{"seven", false, 1, 1}, PolFactorRow{"Unknown meter", false, 1, 1}})
    {
        SCOPED_TRACE(row.instrument);
        window->SetInstrumentName(row.instrument);
        VhVector first;
        VhVector second;
        EXPECT_EQ(window->GetPolarisationFactors(first, second), row.present);
        ASSERT_EQ(first.GetSize(), 4);
        ASSERT_EQ(second.GetSize(), 4);
        EXPECT_NEAR(first[0], row.first0, 1e-6);
        EXPECT_NEAR(second[0], row.second0, 1e-6);
        EXPECT_EQ(first[1], 1.0);
    }
    // Without a spectral measurement the factors are not used.
    window->SetInstrumentName("eye-one");
    EXPECT_FALSE(window->UsesPolarisationFactors());
    VhString curve;
    VhGetCurveColor("Cyan").Format(curve, "%.0f", " ");
    EXPECT_EQ(VhTestStr(curve), "1 2 3");
    // The window is released before the language instance is deleted, and the cleared pointer
    // keeps later code from touching the released object.
    window->Release();
    window = nullptr;
    VhLanguage::DeleteInstance();
}

// The job manager's requests travel through the engine's message entry to the window.
TEST_F(VhAppPrtrTestWindowTest, TheJobManagersRequestsReachTheWindow)
{
    OpenWindow();
    Send(VhPrtrTestWedge, 2);
    EXPECT_EQ(window->GetWedgeIndex(), 2);
    // Saving a strip without measurements writes nothing.
    const fs::path strip = VhTestFolder() / "strip";
    // Code 0 means that no error was raised: with nothing measured, saving is silently skipped.
    // Both spellings of the name are checked, with and without the extension.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhSaveAs, 0, strip.string(), 0); }), 0);
    EXPECT_FALSE(fs::exists(strip.string() + ".txt"));
    EXPECT_FALSE(fs::exists(strip));
    // The value 2 marks the window to close when done, and the window answers by sending its
    // evaluation method.
    Send(VhPrtrTestJobActivated, 2);
    EXPECT_TRUE(window->IsCloseWhenDone());
    ASSERT_FALSE(ToWindow(VhPrtrTestMethod).empty());
}

// Command 0 closes the window only with both closing flags and a complete or imported strip.
TEST_F(VhAppPrtrTestWindowTest, TheIdleMessageClosesOnlyWhenEverythingIsDone)
{
    OpenWindow();
    struct IdleCloseRow
    {
        const char* name;
        bool quit;
        bool copy;
        bool imported;
        bool closes;
    };
    // The rows share one window, and no row takes back a flag set by an earlier one, so they run
    // from no flag to both. The third row already has both flags and stays open because no
    // imported strip is there; the fourth differs from it in that alone.
    const std::vector<IdleCloseRow> rows = {{"nothing set", false, false, true, false},
                                            {"closing only", true, false, true, false},
                                            {"close when done, no strip", true, true, false, false},
                                            {"both, imported strip", true, true, true, true}};
    for (const IdleCloseRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->SetImported(row.imported);
        if (row.copy) Send(VhSaveCopyAs, 0, "out.txt");
        if (row.quit) Send(VhQuit, 0);
        Send(0, 0);
        EXPECT_EQ(ToWindow(VhCloseWindow).size(), row.closes ? 1u : 0u);
    }
    // Closing uses up the close-when-done flag, so another idle message would not find it set.
    EXPECT_FALSE(window->IsCloseWhenDone());
}

// The chart of FOGRA29 patches against the FOGRA29 reference: the aims lie on the data set's
// own Lab, and the result table holds 15 rows in the window's number format.
TEST_F(VhAppPrtrTestWindowTest, AStripOfTheReferencesOwnPatchesMeetsItsAims)
{
    VhMatrix device, lab;
    OpenOnReferencePatches(device, lab);
    // Measured values equal to the reference's own are entered, so each patch's aim should come
    // out where it was measured. The results command then starts the evaluation that fills the
    // aims.
    window->GetChart().AddData(device, true);
    window->GetChart().AddData(lab, true);
    Send(VhPrtrTestResults, 0);
    const VhMatrix aims = window->GetReferenceValues();
    ASSERT_EQ(aims.GetCols(), 8);
    for (int32_t j = 0; j < 8; ++j)
    {
        SCOPED_TRACE(j);
        // The aims are converted to Lab before comparing, so the test does not depend on the
        // colour type in which they are kept.
        const VhVector aim = VhConvertColor(VhColorTypeLab, aims.GetColumn(j));
        double d = 0;
        // Sums the squared differences of the three Lab components; the root is the colour
        // distance, which must stay below 0.05.
        for (int32_t k = 0; k < 3; ++k)
            d += (aim[k] - lab(k, j)) * (aim[k] - lab(k, j));
        EXPECT_LT(std::sqrt(d), 0.05);
    }
    const std::vector<VhUIRecorder::Message> results = ToWindow(VhPrtrTestResults);
    ASSERT_EQ(results.size(), 1u);
    // The result message carries a small database as text, with one entry for each of the rows "0"
    // to "14".
    VhDataBase table;
    table.ReadFromText(VhString(results[0].text.c_str()));
    ASSERT_EQ(table.GetCount(), 15);
    for (int32_t row = 0; row < 15; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(VhTestStr(table.GetKeyAt(row)), std::to_string(row));
        const VhString limit = table.GetString(VhString::Format("%d/Limit", row), "");
        // The format gives two decimals in a width of five with a leading blank for positive
        // numbers, so a tolerance of 3 becomes " 3.00". The blanks take part in the comparison.
        EXPECT_EQ(VhTestStr(limit),
                  VhTestStr(VhString::Format("% 5.2f", window->GetEvaluation().GetTolerance(row))));
    }
}

// A CMYK/Lab IT8 file of the patches for colverify.
void PrtrTestWriteLabFile(const fs::path& path, const VhMatrix& device, const VhMatrix& lab)
{
    // The eight fields are the sample number, four CMYK values and three Lab values; they must
    // match the columns written below. The number of sets is taken from the device matrix, so both
    // matrices need the same number of columns.
    std::string text =
        "CTI3\n\nKEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"OUTPUT\"\n"
        "KEYWORD \"COLOR_REP\"\nCOLOR_REP \"CMYK_LAB\"\nNUMBER_OF_FIELDS 8\n"
        "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS " +
        std::to_string(device.GetCols()) + "\nBEGIN_DATA\n";
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        text += std::to_string(j + 1);
        for (int32_t k = 0; k < 4; ++k)
            text += " " + VhTestStr(VhString::Format("%.6f", device(k, j)));
        // The values are converted, since the caller may hand in colours of a type other than Lab.
        const VhVector color = VhConvertColor(VhColorTypeLab, lab.GetColumn(j));
        for (int32_t k = 0; k < 3; ++k)
            text += " " + VhTestStr(VhString::Format("%.6f", color[k]));
        text += "\n";
    }
    VhWriteTestFile(path, text + "END_DATA\n");
}

// Returns the number that follows a label, looking from "Total errors" onwards so that the same
// label earlier in the output is not taken. In "peak = 2.1, avg = 0.9" the label "avg = " gives
// 0.9. If the line or the label is missing, the result is -1, which cannot be mistaken for an
// error value.
double PrtrTestColverifyValue(const std::string& output, const std::string& label)
{
    const size_t line = output.find("Total errors");
    const size_t at = output.find(label, line);
    if (line == std::string::npos || at == std::string::npos) return -1;
    return std::stod(output.substr(at + label.size()));
}

// The average and maximum rows of a strip that misses its aims agree with ArgyllCMS's colverify
// on the same pairs.
TEST_F(VhAppPrtrTestWindowTest, AverageAndMaximumRowsAgreeWithColverify)
{
    VhMatrix device, lab;
    OpenOnReferencePatches(device, lab);
    // Shifts the patches by different amounts, so that average and maximum differ. Patch 0 stays
    // as it is; patch 5 moves by +2.0 in L, -1.4 in a and +1.1 in b, as 5 % 3 is 2 and 5 % 2 is 1.
    for (int32_t j = 0; j < 8; ++j)
    {
        VhVector color = lab.GetColumn(j);
        color[0] += 0.4 * j;
        color[1] -= 0.7 * (j % 3);
        color[2] += 1.1 * (j % 2);
        lab.SetColumn(j, color);
    }
    window->GetChart().AddData(device, true);
    window->GetChart().AddData(lab, true);
    Send(VhPrtrTestResults, 0);
    ASSERT_EQ(ToWindow(VhPrtrTestResults).size(), 1u);
    const fs::path aims = VhTestFolder() / "aims.ti3";
    const fs::path measured = VhTestFolder() / "measured.ti3";
    // The aims are read from the window after its evaluation, so colverify compares the very
    // values that the window used.
    PrtrTestWriteLabFile(aims, device, window->GetReferenceValues());
    PrtrTestWriteLabFile(measured, device, lab);
    const std::string output =
        VhRunCommand("colverify -D " + VhQuoted(aims) + " " + VhQuoted(measured)).output;
    struct ColverifyRow
    {
        const char* label;
        int32_t row;
    };
    for (const ColverifyRow& row : {ColverifyRow{"avg = ", VhEvaluateColors::RowAverage},
                                    ColverifyRow{"peak = ", VhEvaluateColors::RowMaximum}})
    {
        SCOPED_TRACE(row.label);
        const double expected = PrtrTestColverifyValue(output, row.label);
        // Catches the -1 of a missing label too, and prints the tool's output, which shows at once
        // if the command could not be run.
        ASSERT_GT(expected, 0) << output;
        EXPECT_NEAR(window->GetEvaluation().GetResult(row.row), expected, 0.05) << output;
    }
    // One patch not measured yet (-1 in every component): no verdict until the strip is complete.
    lab.SetColumn(3, VhVector(3, VhColorTypeLab, -1.0, -1.0, -1.0));
    window->GetChart().AddData(lab, true);
    Send(VhPrtrTestResults, 0);
    EXPECT_TRUE(ToWindow(VhPrtrTestResults).empty());
    // The aims of the earlier complete evaluation are gone as well, so no stale reference values
    // remain beside an incomplete strip.
    EXPECT_EQ(window->GetReferenceValues().GetCols(), 0);
    // Starts as true, so that a missing message fails the test: the window has to state actively
    // that the report is not available.
    bool reportOffered = true;
    for (const VhUIRecorder::Message& message : ToWindow(VhSupportsCommand))
        if (message.value1 == VhPrtrTestSaveReport) reportOffered = message.value2 == 1;
    EXPECT_FALSE(reportOffered);
}

// A reference's tone-value text: the black upper limit is widened by 3 at 50 %, cyan's is not.
TEST_F(VhAppPrtrTestWindowTest, TheBlackUpperLimitIsWidenedAtHalfTone)
{
    const fs::path file = resources / "Reference Wedges" / "Wedge.txt";
    VhPsoTestRun::WriteMeasurementFile(file, VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       nullptr);
    std::string text = VhReadTestFile(file);
    // The text goes in after the first line, which must stay first. It holds three curves, each as
    // a node count, the nodes and their values: "3 0 50 100 0 14 0" is 0 at 0 %, 14 at 50 % and 0
    // at 100 %. The optimum comes first, then the upper limit of 17 and the lower limit of 11.
    text.insert(text.find('\n') + 1,
                "KEYWORD \"TVI\"\nTVI \"3 0 50 100 0 14 0 3 0 50 100 0 17 0 3 0 50 100 0 11 0\"\n");
    VhWriteTestFile(file, text);
    OpenWindow();
    ASSERT_EQ(window->GetReferences().GetCount(), 1);
    VhMatrix device = VhPsoTestRun::WedgeDevice();
    window->GetChart().AddData(device, true);
    window->GetChart().AddData(VhPsoTestRun::WedgeLab(), true);
    window->Evaluate();
    struct BlackWideningRow
    {
        const char* name;
        int32_t channel;
        double at50;
    };
    // Cyan keeps the 17 of the text, black gets 17 + 3 = 20. The widening fades out at 0 %, and
    // the optimum and the lower limit are the same for both channels.
    for (const BlackWideningRow& row :
         {BlackWideningRow{"cyan", 0, 17.0}, BlackWideningRow{"black", 3, 20.0}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(window->GetUpperTVI().GetTVI(row.channel, 50), row.at50, 1e-9);
        EXPECT_NEAR(window->GetUpperTVI().GetTVI(row.channel, 0), 0.0, 1e-9);
        EXPECT_NEAR(window->GetOptimumTVI().GetTVI(row.channel, 50), 14.0, 1e-9);
        EXPECT_NEAR(window->GetLowerTVI().GetTVI(row.channel, 50), 11.0, 1e-9);
    }
}

// Flat spectra mixed with paper at nominal + delta: the tone value increase is delta under every
// density status, as Murray-Davies is exact for them.
TEST_F(VhAppPrtrTestWindowTest, FlatSpectraGiveTheirToneValueIncrease)
{
    const fs::path file = resources / "Reference Wedges" / "Wedge.txt";
    VhPsoTestRun::WriteMeasurementFile(file, VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       nullptr);
    OpenWindow();
    constexpr double kFlatDelta = 6.0;
    constexpr double kFlatPaper = 0.88;
    const double solids[] = {0.12, 0.08, 0.3, 0.03};
    const int32_t steps = 11;
    // Column 0 is the paper, shared by the four channels as their 0 % step. Ten more columns per
    // channel make 41 in total.
    VhMatrix device(4, 1 + 4 * (steps - 1), VhColorTypeCMYK);
    VhMatrix spectra(36, device.GetCols(), VhColorTypeRefl);
    for (int32_t w = 0; w < 36; ++w)
        spectra(w, 0) = kFlatPaper;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t s = 1; s < steps; ++s)
        {
            // Each channel's ten steps lie together behind the paper: magenta (c = 1) at 30 % (s =
            // 3) is column 1 + 10 + 2 = 13, and the black solid is column 40, the last one.
            const int32_t j = 1 + c * (steps - 1) + (s - 1);
            const double nominal = 10.0 * s;
            device(c, j) = nominal;
            // The coverage is the nominal value plus 6 points, so 30 % is mixed as 0.36. The solid
            // is set to 1 by itself, as 106 % would go beyond full coverage.
            const double a = s == steps - 1 ? 1.0 : (nominal + kFlatDelta) / 100.0;
            for (int32_t w = 0; w < 36; ++w)
                spectra(w, j) = (1 - a) * kFlatPaper + a * solids[c];
        }
    window->GetChart().AddData(device, true);
    window->GetChart().AddData(spectra, true);
    // The density status is global, so it is remembered here and put back after the loop to leave
    // other tests unaffected.
    const int32_t oldStatus = VhGetDensityStatus();
    for (int32_t status = VhDensityStatusA; status <= VhDensityStatusMaximum; ++status)
    {
        SCOPED_TRACE(VhTestStr(VhDensityStatusName(status)));
        VhSetDensityStatus(status);
        window->Evaluate();
        ASSERT_TRUE(window->GetMeasuredTVI().HasData());
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t s = 1; s < steps - 1; ++s)
                EXPECT_NEAR(window->GetMeasuredTVI().GetTVI(c, 10.0 * s), kFlatDelta, 0.1)
                    << "channel " << c << " at " << 10 * s;
    }
    VhSetDensityStatus(oldStatus);
    EXPECT_EQ(VhTestStr(window->GetEvaluation().GetKeyword("UsePolFactor", "")), "No");
    // The table of a channel measured in tens: the label and the nine inner steps.
    PrtrTestTableWriter writer;
    writer.Begin();
    window->WriteTVITable(&writer, 0);
    EXPECT_EQ(writer.tables, std::vector<int32_t>{10});
    // The graph marks the measured points inside 0 .. 100 %: x = v / 100 * 190 + 10.
    window->DrawTVIGraph(&writer, 0, 200, 150);
    std::vector<double> inner;
    // The vectors are compared without tolerance, so the formula must keep the order of its
    // operations. 10 % lies at x = 29 and 90 % at x = 181.
    for (int32_t v = 10; v <= 90; v += 10)
        inner.push_back(v / 100.0 * 190 + 10);
    EXPECT_EQ(writer.markers, inner);
    // Step 5 is the 50 % patch. Step 11 lies beyond the last measured step, 10, and gives a dash
    // instead of a number.
    EXPECT_EQ(VhTestStr(window->FormatTVI(0, 5)), "6.0");
    EXPECT_EQ(VhTestStr(window->FormatTVI(0, 11)), "-");
    // The ink value texts of the export: every channel at 0, 10 ... 100 %.
    struct InkValueTextRow
    {
        const char* name;
        bool byChannel;
        std::vector<std::string> lines;
    };
    // Both layouts hold the same values, with rows and columns exchanged. The increase is 0.0 at 0
    // % and 100 % and 6.0 between them. The leading line break before "50%" makes sure that the
    // text starts a line.
    const std::vector<InkValueTextRow> inkRows = {
        {"by channel",
         true,
         {"Ink Value;0%;10%;20%;30%;40%;50%;60%;70%;80%;90%;100%\n",
          "Black;0.0;6.0;6.0;6.0;6.0;6.0;6.0;6.0;6.0;6.0;0.0\n"}},
        {"by step", false, {"Ink Value;Cyan;Magenta;Yellow;Black\n", "\n50%;6.0;6.0;6.0;6.0\n"}},
    };
    for (const InkValueTextRow& row : inkRows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter inkText;
        inkText.Begin();
        if (row.byChannel)
            window->WriteInkValueTextByChannel(&inkText, 4, ";");
        else
            window->WriteInkValueTextByStep(&inkText, 4, ";");
        std::string lines = VhTestStr(inkText.GetText());
        // The text writer ends its lines in the platform's way.
        std::erase(lines, '\r');
        for (const std::string& line : row.lines)
            EXPECT_TRUE(VhTestContains(lines, line)) << lines;
        EXPECT_FALSE(VhTestContains(lines, "Polarisationfactor")) << lines;
    }
    // A spectral measurement needs no colorimetric note under the tone values.
    VhTextWriter section;
    section.Begin();
    window->WriteTVISection(&section);
    EXPECT_FALSE(VhTestContains(VhTestStr(section.GetText()), "colorimetric"));
    // The curve text of the window's channel, as the Zomta edition sends it.
    const std::string curve = VhTestStr(window->MakeTVICurveText());
    // The first line names the channel, which is cyan here because the test has not chosen
    // another.
    EXPECT_EQ(curve.substr(0, curve.find('\n')), "Cyan");
    EXPECT_TRUE(VhTestContains(curve, "\n1\n11 0\n 10\n")) << curve.substr(0, 80);
}

// Outside the Zomta edition 8201 is not sent with the results; an RGB chart gets empty results.
TEST_F(VhAppPrtrTestWindowTest, CurveTextGoesOnlyToTheZomtaEdition)
{
    const fs::path file = resources / "Reference Wedges" / "Wedge.txt";
    VhPsoTestRun::WriteMeasurementFile(file, VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       nullptr);
    OpenWindow();
    window->GetChart().AddData(VhPsoTestRun::WedgeDevice(), true);
    window->GetChart().AddData(VhPsoTestRun::WedgeLab(), true);
    struct CurveEditionRow
    {
        const char* edition;
        size_t curves;
    };
    // The edition changes on an already open window, so the name is consulted when the results are
    // sent. The results themselves come once in both editions.
    for (const CurveEditionRow& row : {CurveEditionRow{"Pelto3", 0}, CurveEditionRow{"Zomta", 1}})
    {
        SCOPED_TRACE(row.edition);
        application.name = row.edition;
        Send(VhPrtrTestResults, 0);
        EXPECT_EQ(ToWindow(VhPrtrTestTVICurves).size(), row.curves);
        EXPECT_EQ(ToWindow(VhPrtrTestResults).size(), 1u);
    }
    application.name = "Pelto3";
    // Colorimetric tone values carry their note at the end of the section.
    VhTextWriter section;
    section.Begin();
    window->WriteTVISection(&section);
    EXPECT_TRUE(VhTestContains(VhTestStr(section.GetText()),
                               "Tone value calculation is based on colorimetric measurement data."))
        << VhTestStr(section.GetText());
    // With an RGB chart both messages are sent with empty texts, the curve message too, although
    // the edition is no longer Zomta.
    window->GetChart().AddData(PrtrTestPatches(3, VhColorTypeRGB), true);
    Send(VhPrtrTestResults, 0);
    ASSERT_EQ(ToWindow(VhPrtrTestResults).size(), 1u);
    EXPECT_EQ(ToWindow(VhPrtrTestResults)[0].text, "");
    ASSERT_EQ(ToWindow(VhPrtrTestTVICurves).size(), 1u);
    EXPECT_EQ(ToWindow(VhPrtrTestTVICurves)[0].text, "");
}

// The print-run analysis: a data source without measurement files is the wrong source; one
// without sub-folders is the driver's error.
TEST_F(VhAppPrtrTestWindowTest, PrintRunAnalysisReportsAWrongDataSource)
{
    OpenWindow();
    const fs::path empty = VhTestFolder() / "empty";
    // Both expected sub-folders exist but hold no files. This is the case reported by an error
    // message to the user interface.
    fs::create_directories(empty / "CDV");
    fs::create_directories(empty / "TVI");
    VhDataBase settings;
    settings.SetString("DataSrc", empty.string().c_str());
    settings.SetString("ReportDir", VhTestFolder().string().c_str());
    Send(VhPrtrTestReport, 1, VhTestStr(settings.ToText()));
    ASSERT_EQ(ToWindow(VhShowError).size(), 1u);
    EXPECT_EQ(ToWindow(VhShowError)[0].text, "PsoWrongDataSrc");

    const fs::path bare = VhTestFolder() / "bare";
    fs::create_directories(bare);
    settings.SetString("DataSrc", bare.string().c_str());
    // The same command with a source that lacks the sub-folders raises an error out of Send, so it
    // is caught here and not looked up among the messages.
    const VhError error =
        VhErrorOf([&] { Send(VhPrtrTestReport, 1, VhTestStr(settings.ToText())); });
    EXPECT_TRUE(VhTestContains(error.GetText(), "Missing source data!")) << error.GetText();
    // Negative modes do nothing.
    Send(VhPrtrTestReport, -1, VhTestStr(settings.ToText()));
    EXPECT_TRUE(ToWindow(VhShowError).empty());
}

// A print run of the analysis's generator, with the window's reference, becomes a report.
TEST_F(VhAppPrtrTestWindowTest, PrintRunAnalysisWritesItsReport)
{
    const fs::path file = resources / "Reference Wedges" / "PSO Ref.txt";
    VhPsoTestRun::WriteMeasurementFile(file, VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       nullptr);
    std::string text = VhReadTestFile(file);
    text.insert(text.find('\n') + 1,
                "KEYWORD \"TVI\"\nTVI \"3 0 50 100 0 14 0 3 0 50 100 0 18 0 3 0 50 100 0 10 0\"\n");
    VhWriteTestFile(file, text);
    const fs::path source = VhTestFolder() / "run";
    const auto run = VhPsoTestRun::GeneratedRun();
    // A sheet is made of two files with the same name, one in "CDV" with the strip and one in
    // "TVI" with the tone values, for example "Run_P1_S1.txt". Both sheets reuse the first
    // generated tone-value text.
    for (int32_t sheet = 1; sheet <= 2; ++sheet)
    {
        const std::string name = "Run_P1_S" + std::to_string(sheet) + ".txt";
        VhPsoTestRun::WriteMeasurementFile(source / "CDV" / name, VhPsoTestRun::WedgeDevice(),
                                           VhPsoTestRun::WedgeLab(), nullptr);
        VhWriteTestFile(source / "TVI" / name, run.front().tviText);
    }
    std::vector<std::vector<std::string>> opened;
    // The launcher is replaced so that the finished report is noted here instead of being opened
    // in a viewer. The function refers to the local vector, so the old launcher has to be restored
    // before the vector goes out of scope.
    const VhSystem::LaunchFunction oldLaunch = VhSystem::SetLaunchFunction(
        [&opened](const std::vector<std::string>& arguments)
        {
            opened.push_back(arguments);
            return 0;
        });
    OpenWindow();
    const fs::path reports = VhTestFolder() / "reports";
    VhDataBase settings;
    settings.SetString("DataSrc", source.string().c_str());
    // The reference is chosen by its listed name, the file name without the extension.
    settings.SetString("RefWedge", "PSO Ref");
    settings.SetString("ReportDir", reports.string().c_str());
    Send(VhPrtrTestReport, 1, VhTestStr(settings.ToText()));
    VhSystem::SetLaunchFunction(oldLaunch);
    EXPECT_TRUE(ToWindow(VhShowError).empty());
    // The report goes to a "PSO" folder below the chosen one. The test creates neither, so the
    // analysis has to make them itself.
    const std::vector<std::string> written = VhFolderEntries(reports / "PSO");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(VhTestContains(written[0], "PSO-Analysis-Print")) << written[0];
    const std::string pdfText =
        VhRunCommand("pdftotext " + VhQuoted(reports / "PSO" / written[0]) + " -").output;
    EXPECT_TRUE(VhTestContains(pdfText, "PSO Ref")) << pdfText;
    // The launcher was called once, for the single report.
    ASSERT_EQ(opened.size(), 1u);
}

// One call of the percentage function: the ratio of value to limit, the value itself, the expected
// percentage and what the value is afterwards, since the function may change it.
struct LimitPercentageRow
{
    const char* name;
    double ratio;
    double value;
    int32_t score;
    double valueAfter;
};

TEST(VhPrtrTestNumbers, LimitPercentagesNudgeAValueThatPrintsAsItsLimit)
{
    // A ratio of 1.0004 is 100.04 %, which would round to 100 although the limit is passed. It is
    // therefore scored 101, and the value moves 0.01 away from zero, from 10.0 to 10.01 or from
    // -10.0 to -10.01. At 1.006 rounding gives 101 by itself and the value stays. 0.999 rounds up
    // to 100, which still counts as within the limit.
    const std::vector<LimitPercentageRow> rows = {
        {"just above, prints as the limit", 1.0004, 10.0, 101, 10.01},
        {"negative value is moved down", 1.0004, -10.0, 101, -10.01},
        {"rounds to 101", 1.006, 10.06, 101, 10.06},
        {"just below", 0.999, 9.99, 100, 9.99},
        {"exactly the limit", 1.0, 10.0, 100, 10.0},
    };
    for (const LimitPercentageRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A copy, because the function writes through the pointer and the row is constant.
        double value = row.value;
        EXPECT_EQ(VhAppPrtrTestWindow::GetLimitPercentage(row.ratio, 10.0, &value), row.score);
        EXPECT_DOUBLE_EQ(value, row.valueAfter);
    }
    // Without a value there is nothing to score: the result is -1 even though the ratio is far
    // above the limit.
    EXPECT_EQ(VhAppPrtrTestWindow::GetLimitPercentage(1.5, 10.0, nullptr), -1);
}

// The expected number is made by printing the value and reading the text back, so a calculation
// uses exactly what a reader sees. 2.345 has no exact binary form, which is why the printed digits
// decide and not a rule for halves; -7.25 without decimals is -7.
TEST(VhPrtrTestNumbers, RoundingReadsBackThePrintedValue)
{
    struct RoundRow
    {
        double value;
        int32_t decimals;
        const char* printed;
    };
    for (const RoundRow& row :
         {RoundRow{2.345, 1, "%.1f"}, RoundRow{2.345, 2, "%.2f"}, RoundRow{-7.25, 0, "%.0f"}})
    {
        SCOPED_TRACE(row.printed);
        const double expected = std::stod(VhTestStr(VhString::Format(row.printed, row.value)));
        EXPECT_EQ(VhRoundToDecimals(row.value, row.decimals), expected);
    }
}

// Channels beyond the four process colours are numbered from 1, so index 4 becomes "Channel5", and
// they share black's colours. The cyan values hold as long as no language table replaces them, as
// the polarisation test does before it drops its table.
TEST(VhPrtrTestNumbers, ChannelNamesAndColours)
{
    struct ChannelRow
    {
        int32_t channel;
        const char* name;
        const char* curve;
        const char* tint;
    };
    for (const ChannelRow& row : {ChannelRow{0, "Cyan", "0 255 255", "231 255 255"},
                                  ChannelRow{3, "Black", "0 0 0", "232 232 232"},
                                  ChannelRow{4, "Channel5", "0 0 0", "232 232 232"}})
    {
        SCOPED_TRACE(row.name);
        const VhString name = VhGetChannelName(row.channel);
        EXPECT_EQ(VhTestStr(name), row.name);
        VhString curve;
        VhString tint;
        VhGetCurveColor(name).Format(curve, "%.0f", " ");
        VhGetBackgroundColor(name).Format(tint, "%.0f", " ");
        EXPECT_EQ(VhTestStr(curve), row.curve);
        EXPECT_EQ(VhTestStr(tint), row.tint);
    }
}

// The TVI scale: 35 up to an upper limit of 35, one step of 5 per inner node above it.
TEST_F(VhAppPrtrTestWindowTest, ToneValueScaleAndTableFollowTheCurves)
{
    struct ScaleRow
    {
        const char* name;
        const char* aim;
        int32_t maximum;
    };
    // Black's limit is 3 points above the others at 50 %.
    const std::vector<ScaleRow> rows = {
        {"black at 35", "3 0 50 100 0 14 0 3 0 50 100 0 32 0 3 0 50 100 0 11 0", 35},
        {"black at 35.9", "3 0 50 100 0 14 0 3 0 50 100 0 32.9 0 3 0 50 100 0 11 0", 35},
        {"black at 36", "3 0 50 100 0 14 0 3 0 50 100 0 33 0 3 0 50 100 0 11 0", 40},
        {"peak of 37.4", "3 0 50 100 0 14 0 3 0 50 100 0 37.4 0 3 0 50 100 0 11 0", 40},
    };
    int32_t n = 0;
    for (const ScaleRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own resources folder and its own window, since the references are
        // listed when a window opens.
        const fs::path folder = VhTestFolder() / ("res" + std::to_string(n++));
        const fs::path file = folder / "Reference Wedges" / "Wedge.txt";
        VhPsoTestRun::WriteMeasurementFile(file, VhPsoTestRun::WedgeDevice(),
                                           VhPsoTestRun::WedgeLab(), nullptr);
        std::string text = VhReadTestFile(file);
        text.insert(text.find('\n') + 1, std::string("KEYWORD \"TVI\"\nTVI \"") + row.aim + "\"\n");
        VhWriteTestFile(file, text);
        PrtrTestWindow* scaled = new PrtrTestWindow(folder);
        scaled->Open();
        scaled->GetChart().AddData(VhPsoTestRun::WedgeDevice(), true);
        scaled->GetChart().AddData(VhPsoTestRun::WedgeLab(), true);
        scaled->Evaluate();
        // The argument -1 asks for the scale over the channels together, where black's widened
        // limit is the highest.
        EXPECT_EQ(scaled->GetTVIScaleMaximum(-1), row.maximum);
        EXPECT_EQ(scaled->GetTVIScaleMaximum(0), 35);
        // The window is given back through Release, not deleted, in each pass.
        scaled->Release();
    }
}
// The page frame on a PDF report: the title of the report mode with the date, and the page
// number, on the first page (drawn after Begin) and on the page the writer breaks to.
TEST_F(VhAppPrtrTestWindowTest, ReportPagesCarryTheFrame)
{
    OpenWindow();
    struct PageFrameRow
    {
        int32_t mode;
        const char* title;
    };
    const std::string date = VhTestStr(VhDateTime::Now().ToDateString());
    for (const PageFrameRow& row : {PageFrameRow{1, "Media Wedge Analysis Report "},
                                    PageFrameRow{0, "Zomta Analysis Report "}})
    {
        SCOPED_TRACE(row.title);
        Send(VhPrtrTestReportMode, row.mode);
        ASSERT_EQ(window->GetReportMode(), row.mode);
        const fs::path pdf = VhTestFolder() / ("frame" + std::to_string(row.mode) + ".pdf");
        VhPDFWriter writer;
        // The writer calls the window when it starts a new page. This does not cover the first
        // page, which is why BeginPage is called by hand after Begin.
        writer.SetCallback(window);
        writer.Begin();
        window->BeginPage(&writer, 1);
        writer.Text("first body\n");
        // The break has to produce the second frame through the callback alone; the test does not
        // draw it.
        writer.NewPage(-1);
        writer.Text("second body\n");
        writer.End();
        writer.Save(VhFileSpec(VhString(pdf.string().c_str())));
        for (int32_t page : {1, 2})
        {
            SCOPED_TRACE(page);
            // Each page is extracted on its own, so the frame of the first page cannot make up for
            // a missing one on the second.
            const std::string text = VhRunCommand("pdftotext -f " + std::to_string(page) + " -l " +
                                                  std::to_string(page) + " " + VhQuoted(pdf) + " -")
                                         .output;
            EXPECT_TRUE(VhTestContains(text, row.title + date)) << text;
            EXPECT_TRUE(VhTestContains(text, "Page " + std::to_string(page))) << text;
        }
    }
}
// The file device measures the chosen wedge from a characterisation file: its readings enter the
// chart, the export states follow the patch count, and the paper white test is one patch.
TEST_F(VhAppPrtrTestWindowTest, AFileDeviceMeasuresTheWedgeIntoTheChart)
{
    // The device and the file it reads from are set up before the window opens and are undone at
    // the end of the test.
    UsePseudoDevice("File Device");
    VhGlobalDataSetString(VhPseudoDeviceFileSetting, kPrtrTestFogra28);
    OpenWindow();
    // The data window shows the chart's patches and cannot be edited.
    ASSERT_NE(window->GetDataWindow(), nullptr);
    EXPECT_TRUE(window->GetDataWindow()->IsReadOnly());
    bool shown = false;
    // This message goes to the data window's handle and not to the window under test, so the
    // record is searched directly.
    for (const VhUIRecorder::Message& message : ui.messages)
        shown = shown || (message.command == VhColorSetData &&
                          message.target == window->GetDataWindow()->GetHandle());
    EXPECT_TRUE(shown);

    struct MeasuredWedgeRow
    {
        const char* name;
        int32_t command;
        int32_t value1;
        int32_t patches;
        std::vector<int32_t> exportStates;
    };
    // The states are the value2 of the four messages sent after a measurement. The two wedges
    // enable the last three; the single paper white patch enables just the second.
    const std::vector<MeasuredWedgeRow> rows = {
        {"Media Wedge V2.2", VhPrtrTestWedge, 1, 46, {0, 1, 1, 1}},
        {"Media Wedge V3", VhPrtrTestWedge, 0, 72, {0, 1, 1, 1}},
        {"paper white", VhPrtrTestPaperWhite, 0, 1, {0, 1, 0, 0}},
    };
    for (const MeasuredWedgeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(row.command, row.value1);
        VhAppMeasReflectiveBase* meter = window->GetMeasWindow();
        ASSERT_NE(meter, nullptr);
        ASSERT_NE(meter->GetDevice(), nullptr);
        ASSERT_EQ(meter->GetDeviceValues().GetCols(), row.patches);
        // The measuring window is shown for the model.
        bool opened = false;
        for (const VhUIRecorder::Message& message : ui.messages)
            opened = opened || (message.command == kPrtrTestMeasWindowOpen &&
                                message.value1 == meter->GetHandle());
        EXPECT_TRUE(opened);
        // The mode is set before the first reading. Each patch is then made current and measured,
        // until the strip counts as complete.
        meter->SetMeasureMode(VhAppMeasReflectiveBase::ModePatchRow);
        for (int32_t patch = 0; patch < row.patches; ++patch)
        {
            meter->SetCurrentPatch(patch);
            meter->DoMeasurement();
        }
        ASSERT_TRUE(meter->IsComplete());
        // The measuring window reports the instrument step, then the window takes the values.
        Send(VhColorSelection, 0, "", 2);
        EXPECT_EQ(ToWindow(VhMeasureWinComplete).size(), 1u);
        Send(VhPrtrTestJobActivated, 2);
        const VhMatrix measured = window->GetChart().GetData(VhColorClassCIE);
        ASSERT_EQ(measured.GetCols(), row.patches);
        // The readings are the file's Lab of the patches.
        const VhMatrix readings = meter->GetMeasurements();
        for (int32_t patch = 0; patch < row.patches; ++patch)
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(measured(k, patch), readings(k, patch));
        std::vector<int32_t> states;
        for (const VhUIRecorder::Message& message : ToWindow(VhPrtrTestMeasureState))
            states.push_back(message.value2);
        EXPECT_EQ(states, row.exportStates);
        EXPECT_EQ(VhTestStr(window->GetChart().GetKeyword("INSTRUMENT", "")), "File Device");
    }
    // The import status names the file, shortened beyond 60 characters.
    struct ImportStatusRow
    {
        size_t length;
        std::string shown;
    };
    // Sixty characters are shown in full. With 61 the first 57 are kept and three dots added,
    // which makes 60 again.
    const std::string name61(61, 'n');
    for (const ImportStatusRow& row : {ImportStatusRow{60, std::string(60, 'n')},
                                       ImportStatusRow{61, std::string(57, 'n') + "..."}})
    {
        SCOPED_TRACE(row.length);
        // These are direct calls that do not pass through Send, so the messages of earlier steps
        // are cleared by hand before counting.
        ui.messages.clear();
        window->SetImported(true);
        window->SetImportedFile(VhString(name61.substr(0, row.length).c_str()));
        window->UpdateImportStatus();
        const std::vector<VhUIRecorder::Message> status = ToWindow(VhSupportsCommand);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].value1, VhPrtrTestWedge);
        EXPECT_EQ(status[0].value2, -2);
        EXPECT_EQ(status[0].text, "Complete measurement loaded:\n" + row.shown);
    }
    // The shared file setting is emptied, and the window is released before the pseudo devices are
    // taken down, as it still holds a measuring window with a device.
    VhGlobalDataSetString(VhPseudoDeviceFileSetting, "");
    window->Release();
    window = nullptr;
    EndPseudoDevices();
}

// The zebra strip's patches 58 and 59 take its first patch's reading: the strip of that id, not
// whatever stands at its list position.
TEST_F(VhAppPrtrTestWindowTest, OnlyTheZebraStripRepeatsItsFirstPatch)
{
    UsePseudoDevice("Virtual Device");
    struct ZebraRow
    {
        const char* file;
        int32_t id;
        bool repeated;
    };
    int32_t n = 0;
    // Both files hold the same 90 patches and land at index 5, the first place behind the built-in
    // wedges and the two separators. They differ in name and therefore in id, 5 against -1, so a
    // rule tied to the list position would fail the second row.
    for (const ZebraRow& row : {ZebraRow{"System Brunner ProofZebrastrip_v1-0-C.txt", 5, true},
                                ZebraRow{"Other 90.txt", -1, false}})
    {
        SCOPED_TRACE(row.file);
        const fs::path folder = VhTestFolder() / ("zebra" + std::to_string(n++));
        VhWriteTestFile(folder / "Wedges" / row.file,
                        PrtrTestChartText(PrtrTestPatches(90, VhColorTypeCMYK), 30));
        PrtrTestWindow* zebra = new PrtrTestWindow(folder);
        zebra->Open();
        ASSERT_EQ(zebra->GetWedges().PeekAt(5).id, row.id);
        // Sent straight to this window's handle, because it is a separate window from the
        // fixture's own.
        VhCommObject::Broadcast(VhCommMessage(VhPrtrTestWedge, zebra->GetHandle(), 5));
        ASSERT_EQ(zebra->GetWedgeIndex(), 5);
        PrtrTestMeasureAll(zebra);
        const VhMatrix measured = zebra->GetChart().GetData(VhColorClassCIE);
        ASSERT_EQ(measured.GetCols(), 90);
        // The indices count from 0. In the zebra strip both columns must equal column 0 in each
        // component; in the other strip at least one component must differ, which relies on the
        // virtual device giving these patches different readings.
        for (int32_t patch : {58, 59})
        {
            SCOPED_TRACE(patch);
            bool same = true;
            for (int32_t k = 0; k < measured.GetRows(); ++k)
                same = same && measured(k, patch) == measured(k, 0);
            EXPECT_EQ(same, row.repeated);
        }
        // Released in each pass, so that no window is left when the pseudo devices end after the
        // loop.
        zebra->Release();
    }
    EndPseudoDevices();
}
} // namespace
