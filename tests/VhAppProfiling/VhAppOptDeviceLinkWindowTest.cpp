/*
 * Drives the device link optimisation window as its user interface would, by broadcasting numbered
 * messages, and checks the messages it sends back, its loaded data and the jobs it queues. The
 * fixture empties the profile folder before a test and keeps the handle of the open window, which
 * Send needs as its target and TearDown uses to close what is still open. Files that opening
 * should find must therefore be in place before the window opens. The last test goes through the
 * whole chain, from a link to a queued and computed optimisation to a second simulated print, and
 * compares colour errors.
 */
#include "VhAppOptDeviceLinkWindow.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhCommandFactory.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfilerWindowTestTools.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Message numbers. Several serve both directions: Send passes them to the window, and the tests
// also look them up among the recorded messages. The profile paths come back under numbers of
// their own, 4272 for the source and 4274 for the destination.
constexpr int32_t kOptTestOpen = 4270;
constexpr int32_t kOptTestSrc = 4271;
constexpr int32_t kOptTestDst = 4273;
constexpr int32_t kOptTestChoice = 4275;
constexpr int32_t kOptTestName = 4276;
constexpr int32_t kOptTestGrid = 4277;
constexpr int32_t kOptTestSave = 4279;
constexpr int32_t kOptTestLoadRef = 4281;
constexpr int32_t kOptTestLoadMeas = 4283;
constexpr int32_t kOptTestRendering = 4285;
// A CMYK chart holding device values as well as measured colours, so the same file can serve as
// reference and as measurement data. Its 1485 patches are counted in one of the tests.
const char* const kOptTestChart = "/usr/share/color/icc/FOGRA29L.ti3";

fs::path OptTestProfileFolder()
{
    // XDG_DATA_HOME must be set before the tests run, because getenv returns null otherwise and no
    // path can be built from null. It must also name a scratch directory, since SetUp deletes the
    // icc folder below it with everything inside.
    return fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
}

fs::path OptTestLutProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

// LittleCMS's link of TR003 to itself (a version-2 table of 17 grid points), with the engine's
// settings naming its two profiles when given (as the engine's own links carry them).
void MakeOptTestLink(const fs::path& path, const std::string& source,
                     const std::string& destination)
{
    const fs::path tr003 = OptTestLutProfile("tr003_v2.icc");
    cmsHPROFILE a = cmsOpenProfileFromFile(tr003.c_str(), "r");
    // The file is opened a second time so that each end of the chain has a handle of its own, and
    // both are closed separately below.
    cmsHPROFILE b = cmsOpenProfileFromFile(tr003.c_str(), "r");
    cmsHPROFILE pair[2] = {a, b};
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(pair, 2, TYPE_CMYK_DBL, TYPE_CMYK_DBL,
                                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    // The link is built from the transform, so the transform must live until this call has
    // returned. The version 2.1 is what makes LittleCMS write the older table type.
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 2.1, 0);
    cmsSaveProfileToFile(link, path.c_str());
    cmsCloseProfile(link);
    cmsDeleteTransform(transform);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    // With both names empty the file stays as LittleCMS wrote it, without settings; the tests use
    // this as the link that names no profiles. If just one name is given, both are written and the
    // other is stored as an empty text.
    if (source.empty() && destination.empty()) return;
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(path.c_str()), VhICCReadAll);
    VhDataBase info;
    info.SetString("SrcProfile", source.c_str());
    info.SetString("DstProfile", destination.c_str());
    // The dispatcher test expects to get this 1 back from GetRendering after the link has been
    // taken over.
    info.SetString("Rendering", "1");
    VhSetProfileInfo(profile, info, false);
    profile.WriteFile(VhFileSpec(path.c_str()), VhICCWriteVersion2, true);
}

// An opened optimiser with the recording user interface and an empty profile folder.
class VhAppOptDeviceLinkWindowTest : public ::testing::Test
{
protected:
    // The list manager is a single instance that outlives the test, so it is marked dirty after
    // the folder was emptied; otherwise the profiles of an earlier test could still be listed.
    void SetUp() override
    {
        fs::remove_all(OptTestProfileFolder());
        fs::create_directories(OptTestProfileFolder());
        VhProfileListMgr::Instance()->SetDirty(true);
    }
    // Two cases need no closing: handle is 0 when the test opened no window, and FromHandle gives
    // null when the test has already ended it with 1101.
    void TearDown() override
    {
        if (handle && VhCommObject::FromHandle(handle)) Send(1101);
    }

    // Remembers one window at a time. A test that opens another must send 1101 first, because the
    // new handle replaces the old one and TearDown would no longer reach the earlier window. The
    // returned pointer must not be used after 1101.
    VhAppOptDeviceLinkWindow* Open()
    {
        auto* window = new VhAppOptDeviceLinkWindow();
        window->OpenWindow();
        handle = window->GetHandle();
        return window;
    }
    // Addresses the message to the remembered window, so Open must have run or handle must have
    // been set by hand.
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string())
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), 0));
    }
    std::string Last(int32_t command, int32_t value1 = -1000000) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command && (value1 == -1000000 || it->value1 == value1))
                return it->text;
        return "<none>";
    }

    VhUIRecorder ui;
    int32_t handle = 0;
};
} // namespace

// A listing begins with a message of index -1 and an empty text. With no links installed it stands
// alone, whereas two links give three messages, the entries following from position 1. Message 3
// for 4279 carries "0" while saving is not offered.
TEST_F(VhAppOptDeviceLinkWindowTest, OpeningWithoutLinksListsNothingAndAsksForOne)
{
    Open();
    const auto opened = ui.WithCommand(kOptTestOpen);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, 0);
    EXPECT_EQ(opened[0].value1, handle);
    const auto list = ui.WithCommand(kOptTestChoice);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].value1, -1);
    EXPECT_EQ(list[0].text, "");
    EXPECT_EQ(Last(1000), "Please select a DeviceLink-Profile to optimize");
    EXPECT_EQ(Last(3, 4279), "0");
    EXPECT_EQ(Last(kOptTestName, 0), "");
}

// The installed links are listed and the first is taken over: its stored rendering and its
// profiles; the dispatcher opens the window and 1101 ends it.
TEST_F(VhAppOptDeviceLinkWindowTest, DispatcherOpensTheWindowWithTheInstalledLinks)
{
    const fs::path folder = OptTestProfileFolder();
    // This printer profile lies in the same folder as the links but must not appear among the
    // choices, which is why the list below has three messages and not four.
    fs::copy_file(OptTestLutProfile("tr003_v2.icc"), folder / "TR003.icc");
    MakeOptTestLink(folder / "A_link.icc", (folder / "TR003.icc").string(),
                    (folder / "TR003.icc").string());
    MakeOptTestLink(folder / "B_link.icc", "", "");
    // The files were added after SetUp had marked the list, so it is marked again before the
    // window reads it.
    VhProfileListMgr::Instance()->SetDirty(true);

    const VhCommandFactory factory = VhFindCommandFactory(kOptTestOpen);
    ASSERT_NE(factory, nullptr);
    factory(VhCommMessage(kOptTestOpen, 0, 0));
    const auto opened = ui.WithCommand(kOptTestOpen);
    ASSERT_EQ(opened.size(), 1u);
    // The factory call hands the test no window, so the handle is taken from the opening message.
    // Storing it in the fixture lets Send and TearDown reach this window like one made by Open.
    handle = opened[0].value1;
    auto* window = static_cast<VhAppOptDeviceLinkWindow*>(VhCommObject::FromHandle(handle));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->ClassName(), "VhCommObject");

    const auto list = ui.WithCommand(kOptTestChoice);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].text, "A_link.icc");
    EXPECT_EQ(list[2].text, "B_link.icc");
    EXPECT_EQ(window->GetRendering(), 1);
    EXPECT_EQ(ui.WithCommand(kOptTestRendering).back().value1, 1);
    // The grid size comes from the table of the first link, which has 17 points along each
    // channel.
    EXPECT_EQ(ui.WithCommand(kOptTestGrid).back().value1, 17);
    EXPECT_EQ(Last(4272), (folder / "TR003.icc").string());
    EXPECT_EQ(Last(4274), (folder / "TR003.icc").string());
    EXPECT_EQ(Last(1000), "Please select the reference or measurement data of the optimization "
                          "target.");

    // The second entry names no profiles: the first link's stay.
    Send(kOptTestChoice, 1);
    EXPECT_EQ(window->GetDeviceLink().GetFileName(), "B_link.icc");
    EXPECT_EQ(window->GetSourceProfile().GetPath(), (folder / "TR003.icc").c_str());
    // Without a text, the choice goes by index counted from 0. Two links make 0 and 1 valid, so 2
    // is the first index past the end, and the error passes through Broadcast to the sender.
    EXPECT_EQ(VhErrorOf([&] { Send(kOptTestChoice, 2); }).GetCode(), VhIndexError);

    Send(1101);
    EXPECT_EQ(ui.WithCommand(1101).size(), 1u);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}

// Each row but the last withholds one requirement, or both data sets in the no-data row, and
// expects the notice for it. The rows do not settle which notice wins when several unrelated
// things are missing.
TEST_F(VhAppOptDeviceLinkWindowTest, NoticeSaysWhatIsMissing)
{
    const fs::path folder = OptTestProfileFolder();
    const std::string present = (folder / "TR003.icc").string();
    const std::string absent = (folder / "Gone.icc").string();
    fs::copy_file(OptTestLutProfile("tr003_v2.icc"), present);
    // Outside the profile folder, so that opening selects no link.
    const fs::path link = VhTestFolder() / "Link.icc";
    MakeOptTestLink(link, "", "");
    const fs::path naming = VhTestFolder() / "Naming.icc";
    // The destination exists, so the missing source is the one gap. The stored path is
    // /nowhere/Missing.icc, while the notice is expected to show the bare file name.
    MakeOptTestLink(naming, "/nowhere/Missing.icc", present);
    struct OptNoticeRow
    {
        const char* name;
        // 1 a link that names no profiles, 2 one that names its own.
        int link;
        // Both paths are ignored in the row with link 2, where the profiles have to come from the
        // link itself.
        std::string source;
        std::string destination;
        bool ref;
        bool meas;
        std::string notice;
    };
    const std::string check = " Please check the DeviceLink-Profile";
    const OptNoticeRow rows[] = {
        {"no link", 0, present, present, true, true,
         "Please select a DeviceLink-Profile to optimize"},
        {"no source", 1, "", present, true, true, "The source profile is unknown." + check + "."},
        {"source missing", 1, absent, present, true, true,
         "The source profile (Gone.icc) could not be found." + check +
             " and your installed profiles."},
        {"link names a missing source", 2, "", "", true, true,
         "The source profile (Missing.icc) could not be found." + check +
             " and your installed profiles."},
        {"no destination", 1, present, "", true, true,
         "The destination profile is unknown." + check + "."},
        {"destination missing", 1, present, absent, true, true,
         "The destination profile (Gone.icc) could not be found." + check +
             " and your installed profiles."},
        {"no data", 1, present, present, false, false,
         "Please select the reference or measurement data of the optimization target."},
        {"measured only", 1, present, present, false, true,
         "Please select the reference data of the optimization target."},
        {"reference only", 1, present, present, true, false,
         "Please select the measurement data of the optimization target."},
        {"ready", 1, present, present, true, true,
         "You may save an optimized profile now. You may overwrite the old DeviceLink-Profile. "
         "We recommend to save a new profile with a different name."},
    };
    for (const OptNoticeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Every row starts with a fresh window, so no link, profile or data set carries over from
        // the row before.
        if (handle) Send(1101);
        VhAppOptDeviceLinkWindow* window = Open();
        // The link that names its profiles is chosen alone, because sending a source or
        // destination afterwards would replace the names under test. For the other rows the paths
        // are sent after the link, since choosing a link can itself set them.
        if (row.link == 2)
            Send(kOptTestChoice, 0, naming.string());
        else
        {
            if (row.link == 1) Send(kOptTestChoice, 0, link.string());
            Send(kOptTestSrc, 0, row.source);
            Send(kOptTestDst, 0, row.destination);
        }
        // The methods are called directly because each fills one side only, which the rows with a
        // single data set depend on. UpdateStatus then has to be called by hand to bring the
        // notice and the save state up to date.
        if (row.ref) window->LoadRefData(VhFileSpec(kOptTestChart));
        if (row.meas) window->LoadMeasData(VhFileSpec(kOptTestChart));
        window->UpdateStatus();
        EXPECT_EQ(Last(1000), row.notice);
        const bool ready = std::string(row.name) == "ready";
        EXPECT_EQ(Last(3, 4279), ready ? "1" : "0");
    }
}

namespace
{
// LittleCMS's link of Debian's sRGB to TR003: RGB in, CMYK out.
void MakeOptTestRgbLink(const fs::path& path)
{
    cmsHPROFILE rgb = cmsOpenProfileFromFile("/usr/share/color/icc/colord/sRGB.icc", "r");
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(OptTestLutProfile("tr003_v2.icc").c_str(), "r");
    cmsHTRANSFORM transform =
        cmsCreateTransform(rgb, TYPE_RGB_DBL, cmyk, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 2.1, 0);
    cmsSaveProfileToFile(link, path.c_str());
    cmsCloseProfile(link);
    cmsDeleteTransform(transform);
    cmsCloseProfile(cmyk);
    cmsCloseProfile(rgb);
}
} // namespace

// Device values of a chart that was not printed through the link are refused when they are
// loaded, with the reason, and a link chosen after the data holds the save back and says why.
TEST_F(VhAppOptDeviceLinkWindowTest, ReferenceDataOfAnotherColourSpaceAreRefused)
{
    const fs::path folder = VhTestFolder();
    const std::string profile = (OptTestProfileFolder() / "TR003.icc").string();
    fs::copy_file(OptTestLutProfile("tr003_v2.icc"), profile);
    const fs::path rgbLink = folder / "sRGB_TR003.icc";
    MakeOptTestRgbLink(rgbLink);
    const fs::path cmykLink = folder / "TR003_TR003.icc";
    MakeOptTestLink(cmykLink, "", "");
    // Three RGB patches with their measured colours, as a chart printed through the RGB link.
    const fs::path rgbChart = folder / "rgb.ti3";
    // The columns RGB_R to RGB_B are the device values in percent and the LAB columns the measured
    // colours, so the file can be loaded as either side. The second patch, for example, is 0 0 0
    // with a measured L of 20.
    VhWriteTestFile(rgbChart, "CTI3\n\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"RGB_LAB\"\n"
                              "NUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                              "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\n"
                              "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n"
                              "1 100 100 100 93.0 0.5 -2.0\n2 0 0 0 20.0 0.0 0.0\n"
                              "3 100 0 0 48.0 65.0 45.0\nEND_DATA\n");
    // The CMYK profile is set as source even for the RGB link. The RGB chart is still accepted
    // further down, which shows that the data are matched with the input channels of the link and
    // not with the source profile.
    const auto open = [&](const fs::path& link)
    {
        if (handle) Send(1101);
        VhAppOptDeviceLinkWindow* window = Open();
        Send(kOptTestChoice, 0, link.string());
        Send(kOptTestSrc, 0, profile);
        Send(kOptTestDst, 0, profile);
        return window;
    };

    // A CMYK chart for the RGB link: refused as reference, its measurements taken alone.
    VhAppOptDeviceLinkWindow* window = open(rgbLink);
    const VhError refused = VhErrorOf([&] { window->LoadRefData(VhFileSpec(kOptTestChart)); });
    EXPECT_EQ(refused.GetCode(), VhIllegalMeasurementData);
    const std::string reason = VhTestStr(refused.GetText());
    // The reason has to name both sides of the mismatch: the data file with its channel count, and
    // the link with its colour space and channel count.
    for (const char* part : {"FOGRA29L.ti3", "4 channels", "sRGB_TR003.icc", "RGB", "3 channels"})
        EXPECT_NE(reason.find(part), std::string::npos) << part << " in " << reason;
    // Zero columns stand for no data: a refused file must leave nothing behind.
    EXPECT_EQ(window->GetRefData().GetCols(), 0);
    Send(kOptTestLoadMeas, 0, kOptTestChart);
    EXPECT_EQ(window->GetRefData().GetCols(), 0);
    // The measured colours do not depend on the device channels, so all 1485 patches are kept, one
    // per column, although the device values of the same file do not fit the link.
    EXPECT_EQ(window->GetMeasData().GetCols(), 1485);
    EXPECT_EQ(Last(1000), "Please select the reference data of the optimization target.");
    EXPECT_EQ(Last(3, 4279), "0");

    // The RGB chart fits it.
    window->LoadRefData(VhFileSpec(rgbChart.c_str()));
    window->LoadMeasData(VhFileSpec(rgbChart.c_str()));
    window->UpdateStatus();
    // These are the three patches of the file and not its three channels, since the matrices hold
    // one patch per column.
    EXPECT_EQ(window->GetRefData().GetCols(), 3);
    EXPECT_EQ(Last(3, 4279), "1");

    // Another link chosen afterwards takes four channels: no save, and the notice says why.
    Send(kOptTestChoice, 0, cmykLink.string());
    EXPECT_EQ(Last(3, 4279), "0");
    const std::string notice = Last(1000);
    EXPECT_EQ(notice.rfind("The reference data do not fit: ", 0), 0u) << notice;
    EXPECT_NE(notice.find("3 channels"), std::string::npos) << notice;
    EXPECT_NE(notice.find("CMYK"), std::string::npos) << notice;
}

// The suggested name is the first free one of the link's own and its numbered names.
TEST_F(VhAppOptDeviceLinkWindowTest, SuggestedNameIsTheFirstFreeNumberedName)
{
    const fs::path folder = OptTestProfileFolder();
    struct OptNameRow
    {
        const char* existing;
        const char* suggested;
    };
    const OptNameRow rows[] = {
        {"", "Link.icc"},
        {"Link.icc", "Link_001.icc"},
        {"Link_001.icc", "Link_002.icc"},
    };
    Open();
    // The files pile up from row to row. The first row finds the folder empty and gets Link.icc
    // itself; the third finds Link.icc and Link_001.icc and so gets Link_002.icc. Choosing the
    // link again is what makes the window work out a new suggestion.
    for (const OptNameRow& row : rows)
    {
        SCOPED_TRACE(row.suggested);
        // The content is no valid profile, as the suggestion depends on whether the name is taken.
        if (*row.existing) std::ofstream(folder / row.existing) << "x";
        Send(kOptTestChoice, 0, (folder / "Link.icc").string());
        // The name message comes in two forms: value1 0 carries the path of the chosen link and
        // value1 1 the suggested name.
        EXPECT_EQ(Last(kOptTestName, 0), (folder / "Link.icc").string());
        EXPECT_EQ(Last(kOptTestName, 1), row.suggested);
    }
}

// The grid choice becomes the profiler's size options; a bare name is saved into the profile
// folder, a path stays where it is; every save is one job of kind 0.
TEST_F(VhAppOptDeviceLinkWindowTest, SaveQueuesTheOptimisationWithItsSizeOptions)
{
    struct OptGridRow
    {
        int32_t grid;
        const char* profileSize;
        const char* gridA2B0;
    };
    // Zero and the negative choices select a size class and leave the grid empty: -2 gives
    // ProfileSize 2 and -1 gives 0. A positive choice is a number of grid points, so 17 gives
    // GridA2B0 17 while ProfileSize stays at 1.
    const OptGridRow rows[] = {
        {-3, "1", ""}, {-2, "2", ""}, {-1, "0", ""}, {0, "1", ""}, {1, "1", "1"}, {17, "1", "17"},
    };
    const fs::path folder = OptTestProfileFolder();
    RecordingQueue queue;
    Open();
    // None of these three files exists and no data are loaded. The save message still queues a
    // job, so the test can look at the options alone.
    Send(kOptTestChoice, 0, (folder / "Link.icc").string());
    Send(kOptTestSrc, 0, "/src/Source.icc");
    Send(kOptTestDst, 0, "/dst/Destination.icc");
    Send(kOptTestRendering, 2);
    for (const OptGridRow& row : rows)
    {
        SCOPED_TRACE(row.grid);
        Send(kOptTestGrid, row.grid);
        EXPECT_EQ(Last(kOptTestGrid), "");
        EXPECT_EQ(ui.WithCommand(kOptTestGrid).back().value1, row.grid);
        Send(kOptTestSave, 0, "Optimised");
        ASSERT_FALSE(queue.jobs.empty());
        // The reference points into the list of jobs, so it is taken anew after each save and must
        // not be kept across the next one.
        const RecordingQueue::Job& job = queue.jobs.back();
        EXPECT_EQ(job.path, (folder / "Optimised.icc").string());
        EXPECT_EQ(job.kind, 0);
        EXPECT_EQ(job.format, 0);
        EXPECT_EQ(job.options, 0);
        const VhDataBase& options = job.settings;
        EXPECT_EQ(VhTestStr(options.GetString("ProfileType", "")), "OptimizeDeviceLink");
        EXPECT_EQ(VhTestStr(options.GetString("ProfileFormat", "")), "0");
        EXPECT_EQ(VhTestStr(options.GetString("SaveProfilerData", "")), "1");
        EXPECT_EQ(VhTestStr(options.GetString("ProfileSize", "")), row.profileSize);
        EXPECT_EQ(VhTestStr(options.GetString("GridA2B0", "")), row.gridA2B0);
        EXPECT_EQ(VhTestStr(options.GetString("Rendering", "")), "2");
        EXPECT_EQ(VhTestStr(options.GetString("SrcProfile", "")), "/src/Source.icc");
        EXPECT_EQ(VhTestStr(options.GetString("DstProfile", "")), "/dst/Destination.icc");
        EXPECT_EQ(VhTestStr(options.GetString("Src2DstProfile", "")),
                  (folder / "Link.icc").string());
    }
    const fs::path placed = VhTestFolder() / "kept.icc";
    Send(kOptTestSave, 0, placed.string());
    EXPECT_EQ(queue.jobs.back().path, placed.string());
    // By now there are seven jobs, six from the rows and one saved under a full path.
    EXPECT_EQ(queue.opened, static_cast<int>(queue.jobs.size()));
}

// Saving over a file asks first, with the question every saving window asks, and says so when the
// file is a profile of another class than the device link: Cancel queues nothing and leaves the
// file, OK queues the job; a free name asks nothing.
TEST_F(VhAppOptDeviceLinkWindowTest, SavingOverAFileAsksFirst)
{
    // An answer of 1 is OK, 0 is Cancel and -1 sends no reply at all, which must queue as little
    // as Cancel does.
    struct OptOverwriteRow
    {
        const char* name;
        const char* file;
        int32_t answer;
        bool asked;
        bool queued;
        bool namesTheClass;
    };
    const OptOverwriteRow rows[] = {
        {"a free name", "Optimised.icc", 1, false, true, false},
        {"the link itself, Cancel", "Link.icc", 0, true, false, false},
        {"the link itself, OK", "Link.icc", 1, true, true, false},
        {"a printer profile, Cancel", "Printer.icc", 0, true, false, true},
        {"a printer profile, no answer", "Printer.icc", -1, true, false, true},
        {"a printer profile, OK", "Printer.icc", 1, true, true, true},
    };
    const fs::path folder = OptTestProfileFolder();
    MakeOptTestLink(folder / "Link.icc", "", "");
    fs::copy_file(OptTestLutProfile("tr003_v2.icc"), folder / "Printer.icc");
    // Kept for comparison after every row, even after OK: the recording queue only notes the job,
    // so the existing file must still be unchanged.
    const std::string printer = VhReadTestFile(folder / "Printer.icc");
    RecordingQueue queue;
    Open();
    Send(kOptTestChoice, 0, (folder / "Link.icc").string());
    for (const OptOverwriteRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const size_t jobs = queue.jobs.size();
        // Earlier rows have asked questions too; clearing them lets the count below stand for this
        // row alone.
        ui.messages.clear();
        // Plays the user. The question carries the handle of the asking window in value1, so the
        // reply 1006 is addressed to that handle with the answer as its value.
        ui.answer = [&row](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskOKCancel && row.answer >= 0)
                VhCommObject::Broadcast(VhCommMessage(1006, message.value1, row.answer, "", 0));
            return 0;
        };
        // A bare name goes to the colour-profile folder, where the files are.
        Send(kOptTestSave, 0, row.file);
        // The callback refers to a row of the local table, which is gone when TearDown sends 1101,
        // so it is detached as soon as the save is done.
        ui.answer = nullptr;
        const auto questions = ui.WithCommand(VhAskOKCancel);
        ASSERT_EQ(questions.size(), row.asked ? 1u : 0u);
        EXPECT_EQ(queue.jobs.size(), jobs + (row.queued ? 1 : 0));
        if (row.queued)
        {
            EXPECT_EQ(queue.jobs.back().path, (folder / row.file).string());
        }
        EXPECT_EQ(VhReadTestFile(folder / "Printer.icc"), printer);
        if (!row.asked) continue;
        const std::string& question = questions[0].text;
        EXPECT_EQ(questions[0].target, 0);
        EXPECT_EQ(question.rfind(
                      "The file already exists. Overwrite?\n" + (folder / row.file).string(), 0),
                  0u)
            << question;
        // For the printer profile the question must point out the change of class. For the link,
        // whose class stays the same, the sentence must be absent.
        EXPECT_EQ(question.find("class 'prtr', which the new profile of class 'link' replaces") !=
                      std::string::npos,
                  row.namesTheClass)
            << question;
    }
}

namespace
{
// The Lab colours of CMYK values in percent through a profile, absolute colorimetric.
std::vector<cmsCIELab> OptTestTargets(const fs::path& profile, const VhMatrix& cmyk)
{
    std::vector<double> values;
    // The matrix has one patch per column, while LittleCMS reads the four inks of a patch one
    // after another. Channel i of patch j therefore lands at 4 * j + i; channel 3 of patch 2 is
    // value 11.
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            values.push_back(cmyk(i, j));
    cmsHPROFILE device = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The absolute intent keeps the colour of the paper in the Lab values. A relative one would
    // map the paper to white and shift the targets against the printed colours.
    cmsHTRANSFORM run = cmsCreateTransform(device, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                           INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    std::vector<cmsCIELab> out(size_t(cmyk.GetCols()));
    EXPECT_NE(run, nullptr);
    // A failed transform is reported without leaving the function, so the profiles are still
    // closed; the targets then keep their initial zeros.
    if (run) cmsDoTransform(run, values.data(), out.data(), cmsUInt32Number(out.size()));
    if (run) cmsDeleteTransform(run);
    cmsCloseProfile(lab);
    cmsCloseProfile(device);
    return out;
}

struct OptTestError
{
    double mean = 0.0;
    double max = 0.0;
};

// dE2000 of the printed colours (one column each) to the targets.
OptTestError OptTestCompare(const std::vector<cmsCIELab>& targets, const VhMatrix& printed)
{
    OptTestError error;
    // The patches are paired by position, so printed needs at least as many columns as there are
    // targets. Differences of 1 and 3 over two patches give a mean of 0.5 + 1.5 = 2 and a maximum
    // of 3. Without targets both stay 0.
    for (size_t j = 0; j < targets.size(); ++j)
    {
        const cmsCIELab lab{printed(0, int32_t(j)), printed(1, int32_t(j)), printed(2, int32_t(j))};
        const double d = cmsCIE2000DeltaE(&targets[j], &lab, 1, 1, 1);
        error.mean += d / double(targets.size());
        error.max = std::max(error.max, d);
    }
    return error;
}
} // namespace

// LittleCMS's FOGRA29 to TR003 link printed by ArgyllCMS on a TR003 press whose tone drifted
// (fakeread's power of 1.2 on the output): the link the window queues brings the print nearer
// to the FOGRA29 colours of the chart.
TEST_F(VhAppOptDeviceLinkWindowTest, OptimisedLinkMovesThePrintTowardsTheTargets)
{
    const fs::path folder = VhTestFolder();
    const fs::path source = OptTestLutProfile("fogra29_v2.icc");
    const fs::path destination = OptTestLutProfile("tr003_v2.icc");
    ASSERT_EQ(VhRunCommand("linkicc -r2.1 -t3 -o " + VhQuoted(folder / "link.icc") + " " +
                           VhQuoted(source) + " " + VhQuoted(destination))
                  .status,
              0);
    WriteTi1FromTi3(kOptTestChart, folder / "print.ti1");
    // Each run reads print.ti1 and writes print.ti3 in the test folder, so the second print
    // replaces the first. The result of the first must be read into matrices before the function
    // is called again.
    const auto printThrough = [&](const fs::path& link)
    {
        const VhCommandResult run =
            VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -p " + VhQuoted(link) +
                         " -0 1.2 " + VhQuoted(destination) + " print");
        EXPECT_EQ(run.status, 0) << run.output;
    };
    printThrough(folder / "link.icc");
    VhMatrix device, before;
    ReadTi3((folder / "print.ti3").string(), device, before);

    ComputingQueue queue;
    Open();
    Send(kOptTestChoice, 0, (folder / "link.icc").string());
    Send(kOptTestSrc, 0, source.string());
    Send(kOptTestDst, 0, destination.string());
    // The same number as the -t3 intent the link was built with, so the optimisation aims at the
    // kind of match the link was made for.
    Send(kOptTestRendering, 3);
    // A coarser table than the link's keeps the computation short.
    Send(kOptTestGrid, 9);
    // A single message is enough to make the window ready to save, since print.ti3 holds the
    // device values of the chart together with the printed colours.
    Send(kOptTestLoadRef, 0, (folder / "print.ti3").string());
    EXPECT_EQ(Last(3, 4279), "1");
    // The full path keeps the result in the test folder, where no file has this name, so no
    // overwrite question comes up. The computation must be finished when Send returns, because the
    // new link is used for printing right after the checks.
    Send(kOptTestSave, 0, (folder / "optimised.icc").string());
    ASSERT_EQ(queue.codes.size(), 1u);
    ASSERT_EQ(queue.codes[0], 0);

    printThrough(folder / "optimised.icc");
    VhMatrix deviceAfter, after;
    ReadTi3((folder / "print.ti3").string(), deviceAfter, after);
    ASSERT_EQ(after.GetCols(), before.GetCols());
    // The targets are the chart's device values seen through the source profile. Both prints are
    // compared with this one set, so a lower error can only come from the changed link.
    const std::vector<cmsCIELab> targets = OptTestTargets(source, device);
    const OptTestError errorBefore = OptTestCompare(targets, before);
    const OptTestError errorAfter = OptTestCompare(targets, after);
    std::printf("Optimised link on the drifted print: dE00 mean %.3f -> %.3f, max %.3f -> %.3f\n",
                errorBefore.mean, errorAfter.mean, errorBefore.max, errorAfter.max);
    // Mean and maximum must both fall, so an average gained at the cost of a worse worst patch
    // would fail. The size of the gain is printed but not checked.
    EXPECT_LT(errorAfter.mean, errorBefore.mean);
    EXPECT_LT(errorAfter.max, errorBefore.max);
}
