/*
 * Drives the job manager through broadcast messages, as its panel would, and checks what it leaves
 * in three places: the messages to the panel, the messages to its owner window and the files below
 * a temporary data folder. The fixture plays both partners: a recorder stands for the panel and
 * answers yes/no questions, and a small owner object writes a measurement file when asked to save.
 * Messages are handled inside the send, so a test can check results on the next line. The clock is
 * fixed, because job folder names and report names are built from it.
 */
#include "VhAppPSOJobMgr.h"

#include "PDFFilterFactory.h"
#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhModuleMgr.h"
#include "VhPSOJob.h"
#include "VhPixMapTiff.h"
#include "VhPsoAnalysis.h"
#include "VhPsoAnalysisBase.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include "VhPSOJobTestTools.h"
#include "VhPsoTestRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Customer, machine and stamped job name below the data folder. The stamp stops at the minute, so
// the 3 seconds of the fixture's clock don't show here.
constexpr const char* kPSOMgrTestJobFolder = "Demo/Press1/Run7-20261212 22-05";
constexpr const char* kPSOMgrTestAim = "3 0 50 100 0 14 0\n3 0 50 100 0 18 0\n3 0 50 100 0 10 0";

struct PSOMgrOwnerMessage
{
    int32_t command;
    int32_t value1;
    int32_t value2;
    std::string text;
};

// The printer test window as the job manager sees it: records what the manager asks of it and
// answers a save by writing the measurement file.
class PSOMgrTestOwner : public VhCommObject
{
public:
    PSOMgrTestOwner() { SetPartner(GetHandle()); }

    int32_t HandleMessage(const VhCommMessage& message) override
    {
        // Recorded before the file is written, so the request is on record even when write is
        // empty or fails.
        received.push_back({message.GetCommand(), message.GetValue1(), message.GetValue2(),
                            VhTestStr(message.GetText())});
        // The file has to exist before this handler returns, because the manager looks for it as
        // soon as its send comes back.
        if (message.GetCommand() == VhSaveAs && write)
            write(VhTestStr(message.GetText()), message.GetValue1());
        return 0;
    }

    // Returns copies, so a result kept in a local variable outlives the next Send, which clears
    // the received list.
    std::vector<PSOMgrOwnerMessage> WithCommand(int32_t command) const
    {
        std::vector<PSOMgrOwnerMessage> found;
        for (const PSOMgrOwnerMessage& message : received)
            if (message.command == command) found.push_back(message);
        return found;
    }

    std::vector<PSOMgrOwnerMessage> received;
    // Gets the path without extension and the kind of measurement. It may be empty: the save is
    // then recorded but no file appears.
    std::function<void(const std::string& base, int32_t kind)> write;
};

// A catalogue with a separator, a colour strip and a tone-value strip.
VhRefArray<VhTestWedge> PSOMgrCatalogue()
{
    VhRefArray<VhTestWedge> wedges;
    // The order matters: StripA stands at index 2 with the separator counted, and the wedge
    // selection test expects that number.
    for (const auto& [name, tvi] :
         std::vector<std::pair<const char*, bool>>{{"Media Wedge V3", false},
                                                   {"MediaSeparator", false},
                                                   {"StripA", false},
                                                   {"StripT", true}})
    {
        VhTestWedge wedge;
        wedge.name = name;
        wedge.tviWedge = tvi;
        wedges.Append(wedge);
    }
    return wedges;
}

// Builds the text of a job on Press1 with the sheet specification Offset, the one SetUp makes
// known. With two strips per sheet, the default of 6 sheets gives 12 entries.
std::string PSOMgrJobText(const char* customer, const char* name, const char* sheets = "6")
{
    return VhTestStr(PSOJobSpec({{"Customer", customer},
                                 {"Machine", "Press1"},
                                 {"Name", name},
                                 {"SheetSpecName", "Offset"},
                                 {"NumberOfSheets", sheets}})
                         .ToText());
}

// Gives each test its own application, panel recorder, data folder and manager. The owner and the
// manager are created with new and given up through Release, the manager first because it holds
// the owner's handle.
class VhAppPSOJobMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhPsoResetDirNames();
        // The previous clock is kept for TearDown, which also undoes a further clock change made
        // inside a test.
        m_OldClock = VhPsoSetClock([] { return VhDateTime(2026, 12, 12, 22, 5, 3); });
        folder = VhTestFolder();
        // The data folder is one level below the test folder, so that tests can place files beside
        // it and check that they stay untouched.
        root = folder / "root";
        fs::create_directories(root);
        VhWriteTestFile(folder / "outside" / "keep.txt", "keep");
        VhDataBase* preferences = application.GetPreferences();
        // Settings left over from an earlier test would otherwise mix with this one's data folder.
        preferences->Remove("PSO");
        preferences->SetString("PSO/DatasetCustomPath", root.c_str());
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskYesNo)
            {
                questions.push_back(message.text);
                // The reply is sent while the question is still being handled, so the manager has
                // its answer when its own send returns. It carries the question's first value
                // back, then 1 for yes or 0 for no.
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, answer ? 1 : 0));
            }
            return 0;
        };
        owner = new PSOMgrTestOwner();
        owner->write = [](const std::string& base, int32_t kind)
        { VhWriteTestFile(base + (kind == 3 ? ".csv" : ".txt"), "measured"); };
        manager = new VhAppPSOJobMgr(owner->GetHandle());
        manager->Init(PSOMgrCatalogue());
        // Two strips per sheet: wedge 1 is StripA at a position labelled front, wedge 2 is StripT
        // with no label. File names follow from this: S1[Offset]_P1[front]_W1[StripA] against
        // S1[Offset]_P1_W2[StripT], where the empty label drops its brackets.
        const VhDataBase strips =
            PSOJobSheetSpec({{"StripA", 1, "1", "front", false}, {"StripT", 2, "1", "", false}});
        VhDataBase spec;
        // The key has to exist before a sub-database can be set at its index 0. Its name is what a
        // job's SheetSpecName refers to.
        spec.SetKeyString("Offset", "");
        spec.SetSubDataBaseAt(0, new VhDataBase(strips), true);
        Send(VhPSOJobSheetSpecs, -2, VhTestStr(spec.ToText()));
    }
    void TearDown() override
    {
        manager->Release();
        owner->Release();
        VhPsoSetClock(m_OldClock);
        // These names are global, so they are reset here to keep them from reaching later tests.
        VhGlobalDataSetString("PSODirNameCDV", "");
        VhGlobalDataSetString("PSODirNameTVI", "");
        VhPsoResetDirNames();
    }

    // Sends one command to the manager and keeps only what that command caused: both recordings
    // are cleared first. The questions list is not cleared, so its count grows over a whole test.
    void Send(int32_t command, int32_t value1, const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        owner->received.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, manager->GetHandle(), value1, VhString(text.c_str()), value2));
    }

    // The commands the panel received, in order, without the list items.
    std::vector<int32_t> PanelCommands() const
    {
        std::vector<int32_t> commands;
        for (const VhUIRecorder::Message& message : ui.messages)
            commands.push_back(message.command);
        return commands;
    }

    fs::path JobFolder() const { return root / kPSOMgrTestJobFolder; }

    VhApplication application;
    VhUIRecorder ui;
    fs::path folder;
    fs::path root;
    PSOMgrTestOwner* owner = nullptr;
    VhAppPSOJobMgr* manager = nullptr;
    // Read at the moment a question arrives, so a test can change it between two sends.
    bool answer = true;
    std::vector<std::string> questions;

private:
    std::function<VhDateTime()> m_OldClock;
};

// Reads an expected job or sheet file from the test data. Comparisons are made on the whole text,
// so key order and layout count too.
std::string PSOMgrFixture(const char* name)
{
    return VhReadTestFile(fs::path(VH_TEST_DATA_DIR) / "pso" / "jobs" / name);
}

// The job is made below the data set folder with the stamped name, activated and checked against
// its files: two measurements were there before.
TEST_F(VhAppPSOJobMgrTest, OpeningANewJobWritesTheJobAndSheetFiles)
{
    // Written before the job exists, at the path the fixed clock will produce. StripA belongs to
    // the CDV folder as .txt and StripT, the tone-value strip, to TVI as .csv.
    VhWriteTestFile(JobFolder() / "CDV" / "S1[Offset]_P1[front]_W1[StripA].txt", "measured");
    VhWriteTestFile(JobFolder() / "TVI" / "S2[Offset]_P1_W2[StripT].csv", "measured");
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7"), 0);
    ASSERT_NE(manager->GetActiveJob(), nullptr);
    EXPECT_EQ(VhReadTestFile(JobFolder() / "jobspec.txt"), PSOMgrFixture("jobspec.txt"));
    // This fixture differs from the one for a bare new job, because activation has compared the
    // entries with the files found in the folder.
    EXPECT_EQ(VhReadTestFile(JobFolder() / "sheetspec.txt"), PSOMgrFixture("sheetspec.txt"));
    EXPECT_EQ(VhTestStr(manager->GetCurrentJobName()), "Run7-20261212 22-05");
    ASSERT_EQ(owner->WithCommand(VhPSOJobActivated).size(), 1u);
    EXPECT_EQ(owner->WithCommand(VhPSOJobActivated)[0].value1, 1);
    EXPECT_EQ(owner->WithCommand(VhPSOJobMgrHandle).size(), 1u);
}

TEST_F(VhAppPSOJobMgrTest, ANewJobAloneLeavesItsStatusesUndetermined)
{
    // Called directly and not through a message, so neither activation nor a scan follows and the
    // sheet file keeps its initial statuses.
    ASSERT_TRUE(manager->NewJob(VhString(PSOMgrJobText("Demo", "Run7").c_str())));
    EXPECT_EQ(VhReadTestFile(JobFolder() / "sheetspec.txt"), PSOMgrFixture("sheetspec-new.txt"));
    // The list is not scanned by NewJob alone.
    EXPECT_EQ(manager->GetJobList().GetCount(), 0);
}

// Storing sends the save to the owner inside the send; an existing file is replaced only after
// the user agreed.
TEST_F(VhAppPSOJobMgrTest, StoringHasTheOwnerSaveAndAsksBeforeReplacing)
{
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7"), 0);
    // Opening leaves entry 0 current, so this stores StripA of sheet 1 without a GoToEntry first.
    Send(VhPSOJobStore, 0);
    const auto saves = owner->WithCommand(VhSaveAs);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].value1, 1);
    EXPECT_EQ(saves[0].value2, 0);
    EXPECT_EQ(saves[0].text, (JobFolder() / "CDV" / "S1[Offset]_P1[front]_W1[StripA]").string());
    EXPECT_EQ(manager->GetActiveJob()->GetEntryStatus(0), 1);
    const auto status = ui.WithCommand(VhPSOJobEntryStatus);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().value1, 0);
    EXPECT_EQ(status.back().value2, 1);
    // No file was there yet, so nothing had to be asked.
    EXPECT_TRUE(questions.empty());

    // The first value is the position counted from 0, the last one the sheet counted from 1:
    // position 1 on sheet 1 is entry 1, StripT, whose save has kind 3.
    Send(VhPSOJobGoToEntry, 1, "", 1);
    Send(VhPSOJobStore, 0);
    ASSERT_EQ(owner->WithCommand(VhSaveAs).size(), 1u);
    EXPECT_EQ(owner->WithCommand(VhSaveAs)[0].value1, 3);
    EXPECT_EQ(owner->WithCommand(VhSaveAs)[0].value2, 1);
    EXPECT_TRUE(fs::exists(JobFolder() / "TVI" / "S1[Offset]_P1_W2[StripT].csv"));

    // The file exists now, complete measurement or not: no means no save.
    answer = false;
    // Storing doesn't move on to the next entry, so this addresses the StripT file written just
    // above and raises the question.
    Send(VhPSOJobStore, 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(owner->WithCommand(VhSaveAs).empty());
    answer = true;
    Send(VhPSOJobStore, 0);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(owner->WithCommand(VhSaveAs).size(), 1u);

    // An owner that writes nothing leaves a shown error, not a success.
    fs::remove(JobFolder() / "TVI" / "S1[Offset]_P1_W2[StripT].csv");
    owner->write = nullptr;
    Send(VhPSOJobStore, 0);
    const auto shown = ui.WithCommand(VhShowNotification);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value2, VhShowError);
    // The earlier success is taken back: the entry's status returns to 0 once its file is missing
    // after the save.
    EXPECT_EQ(manager->GetActiveJob()->GetEntryStatus(1), 0);
}

TEST_F(VhAppPSOJobMgrTest, ActivationReadsTheStatusesFromTheFiles)
{
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7", "2"), 0);
    // Added behind the manager's back, after the first activation, so only a new look at the files
    // can find it.
    VhWriteTestFile(JobFolder() / "TVI" / "S2[Offset]_P1_W2[StripT].csv", "measured");
    // With an empty text the job is taken from the list by the index in the last value.
    Send(VhPSOJobOpen, 1, "", manager->GetCurrentJobIndex());
    // The panel learns the job and its sheets before the entry position, then gets one status for
    // each of the 2 x 2 entries, and the flags last.
    const std::vector<int32_t> expected = {
        VhPSOJobActiveJob,   VhPSOJobSheets,      VhPSOJobGoToEntry,   VhPSOJobEntryStatus,
        VhPSOJobEntryStatus, VhPSOJobEntryStatus, VhPSOJobEntryStatus, VhPSOJobFlags};
    EXPECT_EQ(PanelCommands(), expected);
    const auto status = ui.WithCommand(VhPSOJobEntryStatus);
    ASSERT_EQ(status.size(), 4u);
    for (int32_t entry = 0; entry < 4; ++entry)
    {
        SCOPED_TRACE(entry);
        EXPECT_EQ(status[size_t(entry)].value1, entry);
        EXPECT_EQ(status[size_t(entry)].value2, entry == 3 ? 1 : 0);
    }
    // Entry 0 is current and has no file, so the file flag is missing here; it joins once entry 3
    // is current.
    EXPECT_EQ(ui.WithCommand(VhPSOJobFlags)[0].value1, int32_t(VhPSOJob::kFlagActivated));

    // Sheet 2, position 1 is entry 3; beyond the last entry the current one stays and answers.
    Send(VhPSOJobGoToEntry, 1, "", 2);
    EXPECT_EQ(manager->GetActiveJob()->GetCurrentEntry(), 3);
    EXPECT_EQ(ui.WithCommand(VhPSOJobFlags).back().value1,
              int32_t(VhPSOJob::kFlagActivated | VhPSOJob::kFlagFileExists));
    Send(VhPSOJobGoToEntry, 0, "", 3);
    EXPECT_EQ(manager->GetActiveJob()->GetCurrentEntry(), 3);
    const std::vector<int32_t> answered = {VhPSOJobEntryStatus, VhPSOJobEntryStatus, VhPSOJobFlags,
                                           VhPSOJobGoToEntry};
    EXPECT_EQ(PanelCommands(), answered);
    EXPECT_EQ(ui.WithCommand(VhPSOJobGoToEntry)[0].value1, 3);
    EXPECT_EQ(ui.WithCommand(VhPSOJobGoToEntry)[0].value2, 2);
}

// Kept as the panel knows them: the folder answer asks for a file at a folder's path, so its flag
// is 0 even for an existing job; reopening a job rewrites its files.
TEST_F(VhAppPSOJobMgrTest, TheFolderAnswerHasNoFlagAndReopeningRewritesTheJob)
{
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7"), 0);
    // The name already carries its stamp, so the folder is built from it as it stands and not
    // stamped again.
    const std::string job = VhTestStr(
        PSOJobSpec({{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7-20261212 22-05"}})
            .ToText());
    Send(VhPSOJobList, -3, job);
    const auto answers = ui.WithCommand(VhPSOJobList);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].value1, -3);
    EXPECT_EQ(answers[0].text, JobFolder().string() + "/");
    EXPECT_EQ(answers[0].value2, 0);

    // A later clock separates the two dates: reopening has to keep the creation date and move only
    // the modification date.
    VhPsoSetClock([] { return VhDateTime(2026, 12, 13, 7, 30, 0); });
    Send(VhPSOJobOpen, 1, "", manager->GetCurrentJobIndex());
    VhDataBase written;
    written.ReadFile(VhFileSpec(VhString((JobFolder() / "jobspec.txt").c_str())));
    EXPECT_EQ(written.GetString("CreationDate", ""), VhString("2026-12-12T22:05:03"));
    EXPECT_EQ(written.GetString("LastModifiedDate", ""), VhString("2026-12-13T07:30:00"));
    // DataSrc, the job's folder, belongs to the list in memory, where the scan test reads it; it
    // must not end up in the job file.
    EXPECT_FALSE(written.HasKey("DataSrc"));
}

// The current strip's catalogue entry is chosen by its position among the visible wedges; a
// strip the catalogue does not know selects nothing and shows nothing.
TEST_F(VhAppPSOJobMgrTest, TheCurrentStripSelectsItsCatalogueWedge)
{
    // A manager needs an owner to send its save requests to, so handle 0 is refused on
    // construction.
    EXPECT_EQ(VhErrorCodeOf([] { VhAppPSOJobMgr refused(0); }), VhArgErr);
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7"), 0);
    Send(VhPSOJobSelectWedge, 0);
    const auto selected = owner->WithCommand(VhPSOJobSelectWedge);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].value1, 2);
    EXPECT_EQ(selected[0].text, "StripA");

    // Replaces the strips known under Offset. Run8 is a new job, so its sheets are built from the
    // replacement, while Run7 already has its own sheet file.
    const VhDataBase unknown = PSOJobSheetSpec({{"Unknown", 9, "1", "", false}});
    VhDataBase spec;
    spec.SetKeyString("Offset", "");
    spec.SetSubDataBaseAt(0, new VhDataBase(unknown), true);
    Send(VhPSOJobSheetSpecs, -2, VhTestStr(spec.ToText()));
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run8"), 0);
    Send(VhPSOJobSelectWedge, 0);
    EXPECT_TRUE(owner->WithCommand(VhPSOJobSelectWedge).empty());
    EXPECT_TRUE(ui.WithCommand(VhShowNotification).empty());
}

struct PSOMgrDisplayRow
{
    std::vector<PSOJobKey> keys;
    const char* shown;
};

TEST_F(VhAppPSOJobMgrTest, ListsSelectAndNameTheirJobs)
{
    // Missing parts take their separators with them: without a machine the comma goes, and without
    // a name the colon.
    const PSOMgrDisplayRow rows[] = {
        {{{"Customer", "Demo"}, {"Machine", "Press1"}, {"Name", "Run7"}}, "Demo, Press1: Run7"},
        {{{"Customer", "Demo"}, {"Name", "Run7"}}, "Demo: Run7"},
        {{{"Customer", "Demo"}}, "Demo"},
    };
    for (const PSOMgrDisplayRow& row : rows)
    {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(VhTestStr(VhAppPSOJobMgr::GetJobDisplayName(PSOJobSpec(row.keys))), row.shown);
    }

    // Before the first scan the list is empty: nothing is selected.
    manager->SelectJob(0);
    EXPECT_EQ(manager->GetCurrentJobIndex(), -1);
    EXPECT_EQ(manager->GetCurrentJobName(), VhString());
    // These job files hold nothing but a name and sit three folders below the data folder, the
    // deepest place the scan looks.
    for (const char* name : {"J1", "J2", "J3"})
        VhWriteTestFile(root / "C" / "M" / name / "jobspec.txt",
                        VhTestStr(PSOJobSpec({{"Name", name}}).ToText()));
    Send(VhPSOJobScan, -1);
    ASSERT_EQ(manager->GetJobList().GetCount(), 3);
    struct
    {
        int32_t index;
        int32_t selected;
    } const selections[] = {{99, 2}, {-5, 0}, {1, 1}};
    for (const auto& selection : selections)
    {
        SCOPED_TRACE(selection.index);
        manager->SelectJob(selection.index);
        EXPECT_EQ(manager->GetCurrentJobIndex(), selection.selected);
        EXPECT_EQ(manager->GetCurrentJobName(), manager->GetJobList().GetKeyAt(selection.selected));
    }
    manager->SelectJobByName("not there");
    EXPECT_EQ(manager->GetCurrentJobIndex(), 0);
    // -4 is not a request these commands know, so the panel must hear nothing back.
    for (const int32_t command : {VhPSOJobSheetSpecs, VhPSOJobList, VhPSOJobScan})
    {
        SCOPED_TRACE(command);
        Send(command, -4);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(VhAppPSOJobMgrTest, TheScanReachesFourLevelsAndKeysJobsByName)
{
    const auto write = [this](const fs::path& relative, const char* customer, const char* name)
    {
        VhWriteTestFile(root / relative / "jobspec.txt",
                        VhTestStr(PSOJobSpec({{"Customer", customer}, {"Name", name}}).ToText()));
    };
    write("C/M/Deep", "C", "Found");
    // The job file of C/M/Deep is the fourth level below the data folder; this one is the fifth
    // and must stay out of the list.
    write("C/M/Deep/Deeper", "C", "TooDeep");
    write("A/M/Same", "A", "Same");
    write("B/M/Same", "B", "Same");
    Send(VhPSOJobScan, -1);
    const VhDataBase& list = manager->GetJobList();
    EXPECT_GE(list.FindKey("Found"), 0);
    EXPECT_LT(list.FindKey("TooDeep"), 0);
    EXPECT_EQ(list.GetCount(), 2);
    // The later of the two same-named jobs, in the order the folders are walked, stays.
    std::string later;
    // Directory order is not fixed by the standard, so the expected winner is found by walking the
    // same tree, not written down. The last match stays, just as a later job replaces an earlier
    // one under the same key.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "jobspec.txt" &&
            VhTestContains(entry.path().string(), "/Same/"))
            later = entry.path().parent_path().string() + "/";
    const int32_t same = list.FindKey("Same");
    ASSERT_GE(same, 0);
    EXPECT_EQ(VhTestStr(list.GetSubDataBaseAt(same)->GetString("DataSrc", "")), later);
    // The panel's list is cleared first, then gets one item per job at its index.
    std::vector<std::pair<std::string, int32_t>> items;
    for (const VhUIRecorder::Message& message : ui.WithCommand(VhSupportsCommand))
        if (message.value1 == VhPSOJobScan) items.emplace_back(message.text, message.value2);
    // One clearing item with empty text and index -1, then one for each of the three job files
    // found, although the two named Same share one list entry.
    ASSERT_EQ(items.size(), 1u + 3u);
    EXPECT_EQ(items.front(), std::make_pair(std::string(), -1));
    // Each item stands at the last index of the list as it has grown so far.
    EXPECT_EQ(items[1].second, 0);
    EXPECT_EQ(items.back().second, 1);
    // The scan ends by selecting a job: none was current, so the first.
    EXPECT_EQ(VhTestStr(manager->GetCurrentJobName()), VhTestStr(list.GetKeyAt(0)));

    // A job folder that went away leaves the list at the next scan.
    fs::remove_all(root / "C");
    Send(VhPSOJobScan, -1);
    EXPECT_LT(manager->GetJobList().FindKey("Found"), 0);
    EXPECT_EQ(manager->GetJobList().GetCount(), 1);
}

struct PSOMgrScanSheetsRow
{
    const char* name;
    const char* sheetSpecName;
    // The sheet list in the job folder before the scan, from tests/data/pso/jobs; none when null.
    const char* before;
    // The sheet list after it; none when null.
    const char* after;
};

// A scan writes the sheet list of a listed job only where the folder has none and its sheet
// specification is known: a list with the user's statuses is never rewritten.
TEST_F(VhAppPSOJobMgrTest, TheScanWritesASheetListOnlyWhereNoneIs)
{
    const std::vector<PSOMgrScanSheetsRow> rows = {
        {"no sheet list", "Offset", nullptr, "sheetspec-new.txt"},
        {"a measured sheet list stays", "Offset", "sheetspec.txt", "sheetspec.txt"},
        {"unknown sheet specification", "Unknown", nullptr, nullptr},
        {"no sheet specification named", "", nullptr, nullptr},
    };
    // Supplies a complete job file to start from; the rows change only its sheet specification
    // name.
    ASSERT_TRUE(manager->NewJob(VhString(PSOMgrJobText("Demo", "Run7").c_str())));
    const fs::path jobSpec = JobFolder() / "jobspec.txt";
    const fs::path sheets = JobFolder() / "sheetspec.txt";
    VhDataBase spec;
    spec.ReadFromText(VhString(VhReadTestFile(jobSpec).c_str()));
    for (const PSOMgrScanSheetsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        spec.SetString("SheetSpecName", row.sheetSpecName);
        VhWriteTestFile(jobSpec, VhTestStr(spec.ToText()));
        // Clears the list left by NewJob or by the previous row, without which the rows that
        // expect no file would find one.
        fs::remove(sheets);
        if (row.before) VhWriteTestFile(sheets, PSOMgrFixture(row.before));
        Send(VhPSOJobScan, -1);
        // The job stays in the list even when no sheet list can be made for it.
        EXPECT_GE(manager->GetJobList().FindKey("Run7-20261212 22-05"), 0);
        if (row.after)
            EXPECT_EQ(VhReadTestFile(sheets), PSOMgrFixture(row.after));
        else
            EXPECT_FALSE(fs::exists(sheets));
    }
}

TEST_F(VhAppPSOJobMgrTest, ImportRenamesMeasurementsAndCopiesOnlyTheirFolders)
{
    const fs::path source = folder / "import";
    VhWriteTestFile(
        source / "jobspec.txt",
        VhTestStr(PSOJobSpec({{"Customer", "Imp"}, {"Machine", "M"}, {"Name", "J1"}}).ToText()));
    VhWriteTestFile(source / "sheetspec.txt", "");
    // The leading part moves into brackets behind the sheet number: Offset_S1_P1_W1 becomes
    // S1[Offset]_P1_W1, and an empty part leaves empty brackets, as in S2[]_P1_W3.
    VhWriteTestFile(source / "Werte" / "Offset_S1_P1_W1.txt", "a");
    VhWriteTestFile(source / "Werte" / "_S2_P1_W3.csv", "b");
    // A name without the sheet pattern is copied unchanged. The folder named Other is left behind
    // even though the file in it fits the pattern.
    VhWriteTestFile(source / "TVI" / "Plain.csv", "c");
    VhWriteTestFile(source / "Other" / "Offset_S1_P1_W1.txt", "d");
    Send(VhPSOJobImport, 0, source.string());
    // The imported job keeps the name from its job file; no time stamp is added as for a new job.
    const fs::path job = root / "Imp" / "M" / "J1";
    EXPECT_EQ(VhFolderEntries(job),
              (std::vector<std::string>{"TVI", "Werte", "jobspec.txt", "sheetspec.txt"}));
    EXPECT_EQ(VhFolderEntries(job / "Werte"),
              (std::vector<std::string>{"S1[Offset]_P1_W1.txt", "S2[]_P1_W3.csv"}));
    EXPECT_EQ(VhReadTestFile(job / "Werte" / "S1[Offset]_P1_W1.txt"), "a");
    EXPECT_EQ(VhFolderEntries(job / "TVI"), (std::vector<std::string>{"Plain.csv"}));
    EXPECT_TRUE(ui.WithCommand(VhShowNotification).empty());

    // Into an existing folder only after a yes.
    VhWriteTestFile(source / "Werte" / "Offset_S2_P1_W1.txt", "e");
    answer = false;
    // The job file itself is accepted as well as its folder. The extra measurement added before
    // would show up in the target if the copy went ahead despite the no.
    Send(VhPSOJobImport, 0, (source / "jobspec.txt").string());
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(fs::exists(job / "Werte" / "S2[Offset]_P1_W1.txt"));

    // A folder without a job file is shown as an error.
    Send(VhPSOJobImport, 0, (folder / "outside").string());
    ASSERT_EQ(ui.WithCommand(VhShowNotification).size(), 1u);
    EXPECT_EQ(ui.WithCommand(VhShowNotification)[0].value2, VhShowError);
}

// A job filled strip by strip through the manager is a data source of the print-run analysis,
// whose title page lists its sheets.
TEST_F(VhAppPSOJobMgrTest, AFilledJobIsADataSourceOfThePrintRunAnalysis)
{
    // The filter hooks and the TIFF module are set up before the analysis runs and writes its PDF
    // report.
    PDFInstallFilterHooks();
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const auto oldLaunch =
        VhSystem::SetLaunchFunction([](const std::vector<std::string>&) { return 0; });
    const VhMatrix device = VhPsoTestRun::WedgeDevice();
    const VhMatrix lab = VhPsoTestRun::WedgeLab();
    const std::string tviText = VhPsoTestRun::GeneratedRun().front().tviText;
    // Real measurement content replaces the dummy text, since the analysis has to evaluate it. The
    // lambda refers to locals of this test, so a save may only happen while the test body runs.
    owner->write = [&](const std::string& base, int32_t kind)
    {
        if (kind == 3)
            VhWriteTestFile(base + ".csv", tviText);
        else
            VhPsoTestRun::WriteMeasurementFile(base + ".txt", device, lab, nullptr);
    };
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7", "3"), 0);
    for (int32_t sheet = 1; sheet <= 3; ++sheet)
        for (int32_t position = 0; position < 2; ++position)
        {
            Send(VhPSOJobGoToEntry, position, "", sheet);
            Send(VhPSOJobStore, 0);
        }
    // All 3 x 2 entries are stored by now, which is what turns the job complete.
    EXPECT_EQ(manager->GetActiveJob()->GetJobSpec().GetString("Complete", ""), VhString("true"));
    // The scan fills the list entry's DataSrc, the path that is then handed to the analysis as its
    // data source.
    Send(VhPSOJobScan, -1);
    const int32_t index = manager->GetJobList().FindKey("Run7-20261212 22-05");
    ASSERT_GE(index, 0);
    const VhString source = manager->GetJobList().GetSubDataBaseAt(index)->GetString("DataSrc", "");
    EXPECT_EQ(VhTestStr(source), JobFolder().string() + "/");

    VhDataBase settings;
    settings.SetString("DataSrc", source);
    settings.SetString("RefWedge", "FOGRA29 wedge");
    settings.SetString("ReportDir", (folder / "reports").c_str());
    VhPsoAnalysis analysis;
    ASSERT_TRUE(analysis.Run(settings.ToText(),
                             VhPsoTestRun::Catalogue("FOGRA29 wedge", kPSOMgrTestAim), false));
    analysis.WriteReports();
    analysis.FinishReports();
    VhSystem::SetLaunchFunction(oldLaunch);
    // The file name contains the fixed clock's time, this time with the seconds.
    const fs::path pdf = folder / "reports" / "PSO" / "PSO-Analysis-Print_20261212_22-05-03.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string title =
        VhRunCommand("pdftotext -layout -f 1 -l 1 " + VhQuoted(pdf) + " -").output;
    for (const char* row : {"1 1 1", "2 1 1", "3 1 1"})
    {
        SCOPED_TRACE(row);
        bool found = false;
        std::istringstream lines(title);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream tokens(line);
            std::string token, joined;
            // The layout option pads columns with a varying number of blanks, so each line is
            // reduced to its words with one blank between them. The whole line must then equal the
            // row; containing it isn't enough.
            while (tokens >> token)
                joined += (joined.empty() ? "" : " ") + token;
            found = found || joined == row;
        }
        EXPECT_TRUE(found) << title;
    }
}

// Job texts that try to leave the data folder, sent to a manager that has never scanned, change
// nothing outside it; a job folder reached through a link out of it is refused and shown.
TEST_F(VhAppPSOJobMgrTest, HostileJobTextsChangeNothingOutsideTheDataFolder)
{
    // The link lies inside the data folder but leads to the folder beside it, so a path that
    // merely starts with the data folder can still end outside.
    fs::create_directory_symlink(folder / "outside", root / "Link");
    VhWriteTestFile(
        folder / "import" / "jobspec.txt",
        VhTestStr(PSOJobSpec({{"Customer", ".."}, {"Machine", "../.."}, {"Name", "x"}}).ToText()));
    VhWriteTestFile(folder / "import" / "CDV" / "a_S1_P1_W1.txt", "a");
    // Taken before the first command, so that the comparison at the end covers all the sends in
    // between.
    const PSOJobTree before = PSOJobTreeOutside(folder, root);
    Send(VhPSOJobStore, 0);
    Send(VhPSOJobGoToEntry, 0, "", 1);
    for (const char* customer : {"..", "/etc", "a/../../b"})
    {
        SCOPED_TRACE(customer);
        Send(VhPSOJobOpen, 1, PSOMgrJobText(customer, "../x"), 0);
        ASSERT_NE(manager->GetActiveJob(), nullptr);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // job's path begins with the data folder.
        EXPECT_EQ(VhTestStr(manager->GetActiveJob()->GetJobFolder().GetPath())
                      .rfind(root.string() + "/", 0),
                  0u);
        Send(VhPSOJobStore, 0);
    }
    Send(VhPSOJobImport, 0, (folder / "import").string());
    // A customer of two dots is replaced by UnknownCustomer, and the slash in the machine name
    // becomes an underscore: ../.. turns into .._.. as one folder name.
    EXPECT_TRUE(fs::exists(root / "UnknownCustomer" / ".._.." / "x" / "CDV" / "S1[a]_P1_W1.txt"));

    Send(VhPSOJobOpen, 0);
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Link", "x"), -1);
    EXPECT_EQ(manager->GetActiveJob(), nullptr);
    const auto shown = ui.WithCommand(VhShowNotification);
    // Send has cleared the earlier messages, so this single error comes from the job below the
    // link.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value2, VhShowError);
    EXPECT_EQ(PSOJobTreeOutside(folder, root), before);
}

// A data folder the user may not write to gives a shown error and no job. Root may write
// anywhere, so as root the test runs itself again as an ordinary user when it can.
TEST_F(VhAppPSOJobMgrTest, AReadOnlyDataFolderGivesAShownErrorAndNoJob)
{
    if (geteuid() == 0)
    {
        const std::string test =
            std::string(
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
            "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // On Linux this link names the running test program, whatever folder it was started from.
        const std::string program = fs::read_symlink("/proc/self/exe").string();
        const VhCommandResult run = VhRunCommand(
            "setpriv --reuid=65534 --regid=65534 --clear-groups env -u GTEST_OUTPUT TMPDIR=/tmp " +
                VhQuoted(program) + " --gtest_filter=" + test,
            true);
        // Without the line announcing the test, the child never got as far as running it, which
        // says nothing about the manager: skip instead of failing.
        if (!VhTestContains(run.output, "[ RUN      ] " + test))
            GTEST_SKIP() << "cannot run as an ordinary user with setpriv: " << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        // The exit status alone isn't enough, since a skipped test also ends with 0.
        EXPECT_TRUE(VhTestContains(run.output, "[       OK ] " + test)) << run.output;
        return;
    }
    const fs::path data = folder / "readonly";
    fs::create_directories(data);
    // Reading and entering stay allowed, only writing is denied, so the scan can still walk the
    // folder.
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    // The manager already exists, so this works only because it looks up the data folder when it
    // needs it.
    application.GetPreferences()->SetString("PSO/DatasetCustomPath", data.c_str());
    Send(VhPSOJobScan, -1);
    Send(VhPSOJobOpen, 1, PSOMgrJobText("Demo", "Run7"), 0);
    const auto shown = ui.WithCommand(VhShowNotification);
    EXPECT_EQ(manager->GetActiveJob(), nullptr);
    // Write permission comes back before the first ASSERT that could leave the test, so the folder
    // can be cleaned up even after a failure.
    chmod(data.c_str(), 0755);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value2, VhShowError);
    EXPECT_TRUE(VhFolderEntries(data).empty());
}
} // namespace
