/*
 * Drives the device-link window from outside: a test broadcasts numbered commands to the window's
 * handle, then reads the messages the recorder caught, the window's fields, the options handed to
 * a profiler and the link files on disk. The fixture opens a new window for each test and supplies
 * its clock, so a debounced edit commits when the test advances the time and sends command 0.
 * Process-wide state is shared between tests: the profile folder, the profile list singleton, the
 * clock, the exception analysis and its cache, and the global settings. A test that changes one of
 * these puts it back or destroys the singleton before the next window relies on it. Saved links
 * are judged by numbers, by running CMYK colours through LittleCMS and comparing ink amounts.
 */
#include "VhAppDeviceLinkWindow2.h"
#include "VhAppICCProfilerWindow2.h"
#include "VhAppProfilingTaskMgr.h"
#include "VhApplication.h"
#include "VhAutoExceptionAnalyser.h"
#include "VhColorException.h"
#include "VhDeviceLinkCheck.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhICCProfilerWindowTestTools.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One number serves both directions: a test sends it to make a choice, and the window sends it
// back to refresh the control. For example LinkSrc with an index picks a source, and
// Last(LinkSrc).value1 is the index the window then shows. Enabled states travel separately, as
// command 3 with this number in value1.
constexpr int32_t LinkSrc = 4231;
constexpr int32_t LinkDst = 4233;
constexpr int32_t LinkCorrection = 4234;
constexpr int32_t LinkGrid = 4235;
constexpr int32_t LinkType = 4236;
constexpr int32_t LinkProgress = 4237;
constexpr int32_t LinkSave = 4238;
constexpr int32_t LinkStop = 4239;
constexpr int32_t LinkException = 4243;
constexpr int32_t LinkBlackPoint = 4244;
constexpr int32_t LinkReplaceCMY = 4245;
constexpr int32_t LinkPreset = 4249;
constexpr int32_t LinkTotalInk = 4250;
// The tests send nothing under this number. They count its messages as the sign that the window
// committed a change and refreshed its controls.
constexpr int32_t LinkProfileName = 4254;
constexpr int32_t LinkSamples = 4258;
constexpr int32_t LinkCompression = 4259;
constexpr int32_t LinkMcMode = 4260;
constexpr int32_t LinkShared = 4261;

fs::path LinkProfileFolder()
{
    // XDG_DATA_HOME has to be set before the suite runs, because getenv gives a null pointer for
    // an unset variable and a path cannot be built from one.
    return fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
}

// The installed profiles: colprof's of two printing conditions, two RGB spaces, a CMYK to CMYK
// link and an abstract profile made by LittleCMS.
void InstallLinkTestProfiles()
{
    const fs::path folder = LinkProfileFolder();
    fs::create_directories(folder);
    const fs::path peers(VH_PRINTER_PEERS_DIR);
    // The copies get fixed names that the tests look up in the window's lists and that the window
    // puts into the names of saved links. Overwriting lets the suite run again in a folder that
    // already holds them.
    fs::copy_file(peers / "fogra29_qm_l300.icc", folder / "FOGRA29L.icc",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(peers / "tr003_qm_l300.icc", folder / "TR003.icc",
                  fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", folder / "sRGB.icc",
                  fs::copy_options::overwrite_existing);
    // Used as both source and destination by the test of a press with an XYZ connection space.
    fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / "fogra39_xyz_v2.icc", folder / "FOGRA39XYZ.icc",
                  fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc",
                  folder / "compatibleWithAdobeRGB1998.icc", fs::copy_options::overwrite_existing);

    // Nine grid points per axis, brightness raised by 5 and contrast by a factor of 1.1, with hue
    // and saturation left alone. The exact effect does not matter here; the tests need a profile
    // of the abstract class to offer as a correction.
    cmsHPROFILE abstract = cmsCreateBCHSWabstractProfile(9, 5.0, 1.1, 0.0, 0.0, 0, 0);
    cmsSaveProfileToFile(abstract, (folder / "Brighter.icc").c_str());
    cmsCloseProfile(abstract);
    // Reads back the TR003 copy made above, so the copying has to come first. The file is opened
    // twice to give each place in the chain a handle of its own: the first converts CMYK to the
    // connection space, the second converts back.
    cmsHPROFILE a = cmsOpenProfileFromFile((folder / "TR003.icc").c_str(), "r");
    cmsHPROFILE b = cmsOpenProfileFromFile((folder / "TR003.icc").c_str(), "r");
    cmsHPROFILE pair[2] = {a, b};
    cmsHTRANSFORM transform = cmsCreateMultiprofileTransform(pair, 2, TYPE_CMYK_DBL, TYPE_CMYK_DBL,
                                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    // Turns the finished transform into a device-link profile of version 4.3. The transform must
    // still exist here, so it is deleted after the link has been saved.
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 4.3, 0);
    cmsSaveProfileToFile(link, (folder / "TR003Self.icc").c_str());
    cmsCloseProfile(link);
    cmsDeleteTransform(transform);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    // The list singleton may already have been filled before these files existed. It is marked
    // dirty after the last file is written, so that a later look at the list takes them in.
    VhProfileListMgr::Instance()->SetDirty(true);
}

// The .icc files of the profile folder.
std::vector<fs::path> LinkFolderFiles()
{
    // Sorted because directory_iterator promises no order, while the callers pass two of these
    // lists to std::set_difference, which needs sorted ranges. The listing applies no filter, so
    // whatever a save adds to the folder shows up in the difference.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(LinkProfileFolder()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A device link's CMYK outputs for CMYK inputs in percent, through LittleCMS.
std::vector<double> LinkOutputs(const fs::path& link, const std::vector<double>& inputs)
{
    // Gives an empty vector when the profile cannot be opened or no transform can be made. Callers
    // therefore compare the size with that of the inputs before they look at values; two failed
    // calls would otherwise compare equal.
    cmsHPROFILE profile = cmsOpenProfileFromFile(link.c_str(), "r");
    if (!profile) return {};
    // A device link carries both ends of the conversion, hence the null output profile.
    // Optimisation is switched off so that LittleCMS evaluates the link's own table instead of a
    // resampled one, which would blur the small ink limits tested later.
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<double> outputs(inputs.size());
    if (transform)
    {
        // The count is in colours, not numbers: four doubles, C M Y K from 0 to 100, make one
        // colour.
        cmsDoTransform(transform, inputs.data(), outputs.data(),
                       static_cast<cmsUInt32Number>(inputs.size() / 4));
        cmsDeleteTransform(transform);
    }
    cmsCloseProfile(profile);
    return transform ? outputs : std::vector<double>();
}

// Seeded CMYK inputs in percent, then the black-only ramp and the three full primaries.
std::vector<double> LinkTestInputs()
{
    // The fixed seed repeats the same colours on each run, so a failing index can be looked up
    // again.
    std::mt19937 random(92);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<double> inputs;
    // 2000 colours of four inks, 8000 numbers. Tests address the rest by position: colours 2000 to
    // 2010 are the black ramp and 2011 to 2013 are cyan, magenta and yellow. Changing this count
    // or the order of the blocks means changing those indices too.
    for (int32_t i = 0; i < 2000 * 4; ++i)
        inputs.push_back(percent(random));
    // Eleven steps, K = 0, 10 and so on to 100, with the other three inks at zero.
    for (int32_t k = 0; k <= 100; k += 10)
        inputs.insert(inputs.end(), {0.0, 0.0, 0.0, static_cast<double>(k)});
    inputs.insert(inputs.end(), {100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0});
    return inputs;
}

// A window that shows its protected state to the tests.
class DeviceLinkProbe : public VhAppDeviceLinkWindow2
{
public:
    using VhAppDeviceLinkWindow2::m_AddBlack;
    using VhAppDeviceLinkWindow2::m_BlackStart;
    using VhAppDeviceLinkWindow2::m_BlackTAC;
    using VhAppDeviceLinkWindow2::m_BypassBlack;
    using VhAppDeviceLinkWindow2::m_ChromaCompression;
    using VhAppDeviceLinkWindow2::m_CompensateTAC;
    using VhAppDeviceLinkWindow2::m_CorrectionProfile;
    using VhAppDeviceLinkWindow2::m_DlType;
    using VhAppDeviceLinkWindow2::m_DstProfile;
    using VhAppDeviceLinkWindow2::m_DstType;
    using VhAppDeviceLinkWindow2::m_Exceptions;
    using VhAppDeviceLinkWindow2::m_FirstPrintingDot;
    using VhAppDeviceLinkWindow2::m_GridSize;
    using VhAppDeviceLinkWindow2::m_InkMax;
    using VhAppDeviceLinkWindow2::m_InkTotal;
    using VhAppDeviceLinkWindow2::m_McMode;
    using VhAppDeviceLinkWindow2::m_Presets;
    using VhAppDeviceLinkWindow2::m_Rendering;
    using VhAppDeviceLinkWindow2::m_Rendering2;
    using VhAppDeviceLinkWindow2::m_RenderingMergeFactor;
    using VhAppDeviceLinkWindow2::m_ReplaceCMY;
    using VhAppDeviceLinkWindow2::m_SrcProfile;
    using VhAppDeviceLinkWindow2::m_SrcType;
};

// The options SetupProfiler gives a profiler.
VhDataBase LinkOptionsOf(VhAppDeviceLinkWindow2& window)
{
    // A new profiler for each call, so an option set for one table row cannot linger into the
    // next. The options are returned by value because the profiler belongs to this function and
    // goes away with it.
    VhOwnedProfiler profiler;
    window.SetupProfiler(profiler.Get());
    // The cast is unchecked: it relies on VhOwnedProfiler holding an AmbrixProfiler.
    return static_cast<AmbrixProfiler*>(profiler.Get())->GetOptions();
}

// An opened device-link window on the installed profiles, with an injected clock.
class VhDeviceLinkWindowTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, so the tests share these files. A test that alters one, such
    // as its modification time, has to restore it.
    static void SetUpTestSuite() { InstallLinkTestProfiles(); }

    void SetUp() override
    {
        // The clock is static and the lambda captures this fixture, so it must be in place before
        // the window is opened and replaced again before the fixture dies. The previous clock is
        // kept for TearDown.
        m_OldClock = VhAppDeviceLinkWindow2::SetClock([this] { return now; });
        // The cache is shared by the windows of the process. Without clearing it, an analysis made
        // in an earlier test would be reused and the counts of analyser calls would come out too
        // low.
        VhAppDeviceLinkWindow2::ClearAutoExceptionCache();
        window = new DeviceLinkProbe();
        window->OpenWindow(0);
        // Commands are addressed by this number rather than by the pointer, and it also tells
        // TearDown whether the window still exists.
        handle = window->GetHandle();
    }
    void TearDown() override
    {
        // Command 1101 closes the window. The handle is looked up first because a test may have
        // closed its window already; one that opens a successor stores the new handle here, so
        // that the successor is closed instead.
        if (VhCommObject::FromHandle(handle)) Send(1101);
        VhAppDeviceLinkWindow2::SetClock(m_OldClock);
    }

    // The text comes before value2 in this signature, unlike the order value1, value2 in which the
    // recorder's fields are compared. The bare call Send(0) is the idle tick that lets a waiting
    // change commit.
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
              int32_t value2 = 0)
    {
        // The text is passed as a pointer into the argument, which stays valid for the length of
        // the broadcast.
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), value2));
    }
    VhError ErrorOf(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
                    int32_t value2 = 0)
    {
        // Turns the outcome of one command into a VhError. Code 0 means that the command went
        // through; a refused save gives a code and a text that tests can examine.
        return VhErrorOf([&] { Send(command, value1, text, value2); });
    }
    VhUIRecorder::Message Last(int32_t command) const
    {
        // Searches from the newest message backwards. If nothing matches, the result is zeroed
        // with an empty text, so a value1 of 0 does not by itself prove that a message was sent;
        // tests that need that count the messages with WithCommand.
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command) return *it;
        return VhUIRecorder::Message{0, 0, 0, 0, std::string()};
    }
    std::string EnableState(int32_t control, int32_t item = 0) const
    {
        // States are sent as command 3 with the control in value1, the item in value2 and the
        // state as text: "0" or "1" for most controls here, a decimal bit mask for the exceptions.
        // An empty result means that no state was recorded since the messages were last cleared.
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == 3 && it->value1 == control && it->value2 == item) return it->text;
        return std::string();
    }
    // Index of a file name in a profile list, -1 when missing.
    static int32_t IndexOf(const VhRefArray<VhFileSpec>& list, const char* name)
    {
        return VhFindFileNameInList(list, name);
    }
    // Chooses the installed source and destination by file name.
    void ChoosePair(const char* source, const char* destination)
    {
        // The index is looked up in the window's own list, since separator lines and other
        // installed profiles shift the positions. The destination is looked up after the source
        // has been sent, so it refers to the list as it stands then.
        Send(LinkSrc, IndexOf(window->GetSourceList(), source));
        Send(LinkDst, IndexOf(window->GetDestinationList(), destination));
    }

    // Being a member, the recorder exists before SetUp opens the window, so the messages of the
    // opening are caught as well. It accumulates until a test clears it.
    VhUIRecorder ui;
    // Milliseconds as the window sees them. It starts away from zero because a change time of 0
    // means that no change is waiting; an edit made at time 0 would look like none.
    uint32_t now = 10000;
    // Valid while the window is open. A test that closes the window goes on with another pointer.
    DeviceLinkProbe* window = nullptr;
    int32_t handle = 0;

private:
    // The clock in force before SetUp, restored after the window is closed so that no lambda
    // pointing at a dead fixture stays installed.
    std::function<uint32_t()> m_OldClock;
};
} // namespace

TEST_F(VhDeviceLinkWindowTest, RegistersWithTheDispatcherAndTheTaskManager)
{
    EXPECT_NE(VhFindCommandFactory(4230), nullptr);
    EXPECT_STREQ(window->ClassName(), "VhCommObject");

    // The task manager opens the model inside itself, as the model's partner.
    ui.messages.clear();
    // The factory is called directly, with no target handle, because there is no window yet to
    // receive the command. The new manager's handle is then read from the 11130 message that it
    // sends.
    VhFindCommandFactory(11130)(VhCommMessage(11130, 0, 0));
    const int32_t manager = Last(11130).value1;
    ASSERT_NE(VhCommObject::FromHandle(manager), nullptr);
    // The same command that opens a window of its own is sent to the manager here. The opening
    // message then names the manager both as target and in value1, which shows that the model
    // reports to the manager and not to a handle of zero.
    VhCommObject::Broadcast(VhCommMessage(4230, manager, 0));
    const VhUIRecorder::Message opened = Last(4230);
    EXPECT_EQ(opened.target, manager);
    EXPECT_EQ(opened.value1, manager);
    EXPECT_NE(static_cast<VhAppProfilingTaskMgr*>(VhCommObject::FromHandle(manager))->GetModel(),
              nullptr);
    // The manager is not the fixture's window, so TearDown would leave it open.
    VhCommObject::Broadcast(VhCommMessage(1101, manager, 0));
}

TEST_F(VhDeviceLinkWindowTest, ListsComeGroupedByColourSpace)
{
    const VhRefArray<VhFileSpec>& sources = window->GetSourceList();
    const int32_t gray = IndexOf(sources, "FOGRA29L.icc");
    ASSERT_GE(gray, 0);
    const int32_t rgb = IndexOf(sources, "sRGB.icc");
    const int32_t cmyk = IndexOf(sources, "TR003.icc");
    ASSERT_GE(rgb, 0);
    ASSERT_GE(cmyk, 0);
    EXPECT_LT(rgb, cmyk);
    // Captions in their order; a group without profiles gives its line to the next caption.
    const char* const groups[] = {"GRAY", "RGB", "CMYK", "4CLR", "5CLR", "6CLR", "7CLR"};
    // Collects the group numbers of the caption lines in list order. Sorted numbers prove the
    // order of the groups without fixing the positions, which depend on how many profiles are
    // installed.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < sources.GetCount(); ++i)
    {
        const std::string name = sources.GetAt(i).GetFileName().CStr();
        // Separator lines are recognised by their dashes; profile names are skipped.
        if (name.find("---") == std::string::npos) continue;
        for (int32_t g = 0; g < 7; ++g)
            if (name.find(groups[g]) != std::string::npos) order.push_back(g);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Group 1 is RGB and group 2 is CMYK, the two that have installed profiles for certain. The
    // check after them wants 7CLR, number 6, as the last caption, even with no profile under it.
    EXPECT_NE(std::find(order.begin(), order.end(), 1), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), 2), order.end());
    EXPECT_EQ(order.back(), 6);
    EXPECT_EQ(window->GetDestinationList().GetCount(), sources.GetCount());

    ChoosePair("FOGRA29L.icc", "TR003.icc");
    const VhRefArray<VhFileSpec>& corrections = window->GetCorrectionList();
    // Five entries at least: "None", the abstract caption, Brighter.icc, the device-link caption
    // and TR003Self.icc. This guards the fixed positions read below.
    ASSERT_GE(corrections.GetCount(), 5);
    EXPECT_STREQ(corrections.GetAt(0).GetFileName().CStr(), "None");
    EXPECT_NE(std::string(corrections.GetAt(1).GetFileName().CStr()).find("Abstract"),
              std::string::npos);
    const int32_t abstract = IndexOf(corrections, "Brighter.icc");
    const int32_t link = IndexOf(corrections, "TR003Self.icc");
    EXPECT_EQ(abstract, 2);
    ASSERT_GT(link, abstract);
    // The line directly above the link has to be its group's caption, wherever that falls.
    EXPECT_NE(std::string(corrections.GetAt(link - 1).GetFileName().CStr()).find("Device Link"),
              std::string::npos);

    // An RGB destination offers no CMYK link as a correction.
    Send(LinkDst, IndexOf(window->GetDestinationList(), "sRGB.icc"));
    // The correction list is rebuilt for the new destination. The link takes and gives CMYK, so it
    // does not fit after an RGB output.
    EXPECT_EQ(IndexOf(window->GetCorrectionList(), "TR003Self.icc"), -1);
    EXPECT_EQ(EnableState(LinkType), "0");
}

TEST_F(VhDeviceLinkWindowTest, DebouncedChangesCommitOnceAfterTheQuietTime)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkType, 6);
    struct DebouncedRow
    {
        const char* name;
        int32_t command;
        int32_t value1;
        const char* text;
    };
    const DebouncedRow rows[] = {
        {"black generation", 4125, 0, "GCR2Smooth"},
        {"black start", 4126, 20, ""},
        {"black width", 4127, 50, ""},
        {"second intent", 4242, 0, "30"},
        {"black point", LinkBlackPoint, 0, "90 90 90 100 Auto"},
        {"replace CMY", LinkReplaceCMY, 40, ""},
        {"black bypass", 4248, 50, ""},
        {"total ink", LinkTotalInk, 0, "320"},
        {"black total ink", 4251, 0, "310"},
        {"exception range", 4253, 5, ""},
        {"chroma compression", 4256, 10, ""},
    };
    for (const DebouncedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A type change commits at once, which leaves each row starting with no change waiting and
        // with the type under which its command is tried.
        Send(LinkType, 13);
        ASSERT_EQ(window->GetChangeTime(), 0u);
        ui.messages.clear();
        Send(row.command, row.value1, row.text);
        EXPECT_EQ(window->GetChangeTime(), now);
        // No control update until the commit.
        EXPECT_TRUE(ui.WithCommand(LinkProfileName).empty());
        // The quiet time is exclusive. An edit at 10000 is still waiting at the tick at 12000,
        // when exactly 2000 have passed, and commits at the tick at 12001. Both sides of the limit
        // are tried.
        now += 2000;
        Send(0);
        EXPECT_TRUE(ui.WithCommand(LinkProfileName).empty());
        now += 1;
        Send(0);
        EXPECT_EQ(window->GetChangeTime(), 0u);
        // The profile name refresh counts commits: exactly one for each edit.
        EXPECT_EQ(ui.WithCommand(LinkProfileName).size(), 1u);
        // Committed once: the next idle tick does nothing.
        ui.messages.clear();
        now += 5000;
        Send(0);
        EXPECT_TRUE(ui.WithCommand(LinkProfileName).empty());
    }

    // A link-type change commits at once and clears a waiting change.
    Send(LinkTotalInk, 0, "300");
    // An edit is waiting at this point. The type change that follows must commit without any tick
    // and reset the time, or the old edit would commit a second time later.
    EXPECT_NE(window->GetChangeTime(), 0u);
    ui.messages.clear();
    Send(LinkType, 6);
    EXPECT_EQ(window->GetChangeTime(), 0u);
    EXPECT_FALSE(ui.WithCommand(LinkProfileName).empty());
}

TEST_F(VhDeviceLinkWindowTest, EdgeRowsOfTheMessageTable)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkType, 13);
    // 4245 compares the truncated value.
    EXPECT_EQ(window->m_ReplaceCMY, 1.0);
    // The value is already 1, so nothing starts to wait. Sending 0 next is a real change, and the
    // field takes it at once although the commit comes later.
    Send(LinkReplaceCMY, 1);
    EXPECT_EQ(window->GetChangeTime(), 0u);
    Send(LinkReplaceCMY, 0);
    EXPECT_EQ(window->m_ReplaceCMY, 0.0);
    // Moves past the quiet time and ticks, so that the next steps begin with nothing waiting.
    now += 3000;
    Send(0);

    // 4146 edits no preset: no commit follows it.
    ui.messages.clear();
    Send(4146, 1, "Maker");
    Send(4146, 3, "", 1);
    EXPECT_TRUE(ui.WithCommand(LinkProfileName).empty());

    // 4261 and 12197 are ignored while a change waits; they still refresh the controls.
    Send(LinkTotalInk, 0, "280");
    ui.messages.clear();
    Send(LinkShared, 1);
    // The request was 1 and the answer is 0: the control is set back to the state the window kept.
    EXPECT_EQ(Last(LinkShared).value1, 0);
    ui.messages.clear();
    Send(12197);
    for (const auto& message : ui.WithCommand(LinkSrc))
        EXPECT_NE(message.value1, -1);
    now += 3000;
    Send(0);

    // 4234 always edits: the same choice again is committed.
    ui.messages.clear();
    Send(LinkCorrection, 0);
    // Counted without a tick, so the correction commits at once and not after the quiet time.
    EXPECT_EQ(ui.WithCommand(LinkProfileName).size(), 1u);

    // Multicolour mode 2 into CMYK is no MaxK: 4125 is taken.
    Send(LinkMcMode, 2);
    EXPECT_FALSE(window->IsMcMaxK());
}

TEST_F(VhDeviceLinkWindowTest, McMaxKIgnoresTheBlackControlsButNotTheBypass)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    // A six-ink destination type makes multicolour mode 2 a MaxK link.
    window->m_DstType = VhMakeColorType('6', 'C', 'L', 'R');
    // Both fields are written directly because none of the profiles installed by this suite has
    // six inks. No message is sent, so no commit or normalising step can replace them before the
    // rows run.
    window->m_McMode = 2;
    ASSERT_TRUE(window->IsMcMaxK());
    struct McMaxKRow
    {
        const char* name;
        int32_t command;
        int32_t value1;
        const char* text;
        // Whether the command has an effect under MaxK. The bypass is the one row that does.
        bool taken;
    };
    const McMaxKRow rows[] = {
        {"black generation", 4125, 0, "GCRMax", false},
        {"black start", 4126, 33, "", false},
        {"black width", 4127, 33, "", false},
        {"replace CMY", 4245, 33, "", false},
        {"add black", 4246, 33, "", false},
        {"add CMY", 4247, 33, "", false},
        {"black bypass", 4248, 33, "", true},
    };
    for (const McMaxKRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(row.command, row.value1, row.text);
        // An accepted command may show in two ways: as a waiting change, or, for added black, as
        // the new value 33 in the field after an immediate commit. Looking at the change time
        // alone would miss the second.
        EXPECT_EQ(window->GetChangeTime() != 0 || window->m_AddBlack == 33.0, row.taken);
        // Lets an accepted edit commit, so that its change time is not counted for the next row.
        now += 3000;
        Send(0);
    }
    // Puts the type back in line with the chosen CMYK destination before TearDown closes the
    // window.
    window->m_DstType = VhColorTypeCMYK;
    window->m_McMode = 0;
}

TEST_F(VhDeviceLinkWindowTest, NormalizeSettingsRules)
{
    struct NormalizeRow
    {
        const char* name;
        int32_t type;
        double replaceCMY;
        double addBlack;
        int32_t compensate;
        // The bits set before the call; wantSet and wantClear name bits that must be on or off
        // after it. A mask of 0 checks nothing, which is how the rows about link types leave the
        // exceptions open.
        uint32_t exceptions;
        int32_t wantType;
        int32_t wantCompensate;
        uint32_t wantSet;
        uint32_t wantClear;
    };
    using E = VhColorException;
    const NormalizeRow rows[] = {
        {"type 8 is 13", 8, 50, 0, 1, 0, 13, 0, 0, 0},
        {"type 9 is 13", 9, 50, 0, 1, 0, 13, 0, 0, 0},
        {"type 7 without replacement is 1", 7, 0, 20, 0, 0, 1, 1, 0, 0},
        {"type 7 with replacement is 13", 7, 30, 0, 2, 0, 13, 0, 0, 0},
        {"LinearizeGray wins", 1, 1, 0, 0, E::LinearizeGray | E::IgnoreGray, 1, 0, E::LinearizeGray,
         E::IgnoreGray},
        {"Purify becomes FilterExceptions", 1, 1, 0, 0, E::Purify | E::Triplex, 1, 0,
         E::FilterExceptions, E::Purify},
    };
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    const GlobalSetting edition("VhApplicationName", "Pelto3");
    for (const NormalizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row writes the five fields anew because NormalizeSettings rewrites them in place.
        // Example: type 7 with no CMY replacement and 20 added black becomes type 1 with TAC
        // compensation 1, while type 7 with replacement 30 becomes type 13 and its compensation
        // drops from 2 to 0.
        window->m_DlType = row.type;
        window->m_ReplaceCMY = row.replaceCMY;
        window->m_AddBlack = row.addBlack;
        window->m_CompensateTAC = row.compensate;
        window->m_Exceptions = row.exceptions;
        window->NormalizeSettings();
        EXPECT_EQ(window->m_DlType, row.wantType);
        EXPECT_EQ(window->m_CompensateTAC, row.wantCompensate);
        // Masked comparison, so bits that the row says nothing about may take any value.
        EXPECT_EQ(window->m_Exceptions & row.wantSet, row.wantSet);
        EXPECT_EQ(window->m_Exceptions & row.wantClear, 0u);
    }
}

TEST_F(VhDeviceLinkWindowTest, NormalizeBlackPointRows)
{
    struct BlackPointRow
    {
        const char* name;
        const char* inkMax;
        const char* blackTAC;
        const char* wantInkMax;
        // The expected sum of the four inks, for instance 80 + 70 + 0 + 0 = 150 in the first row.
        double wantInkTotal;
    };
    const BlackPointRow rows[] = {
        {"two values are extended", "80 70 Auto", "", " 80  70   0   0 Auto", 150.0},
        {"the sum is the total", "100 100 100 100 Auto", "", "100 100 100 100 Auto", 400.0},
        {"the black total lowers CMY", "100 100 100 100 Auto", "320", " 73  73  73 100 Auto",
         320.0},
    };
    for (const BlackPointRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkMax = row.inkMax;
        // Emptied so that the total has to be derived from the black point; a total left by the
        // row before would hide a wrong sum.
        window->m_InkTotal = "";
        window->m_BlackTAC = row.blackTAC;
        window->NormalizeBlackPoint();
        const std::vector<double> values = NumbersOf(window->m_InkMax.CStr());
        const std::vector<double> want = NumbersOf(row.wantInkMax);
        ASSERT_EQ(values.size(), want.size());
        double sum = 0.0;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // One percent of play for rounding. In the last row black keeps its 100 and the other
            // three share 320 - 100 = 220, which is about 73.3 each.
            EXPECT_NEAR(values[i], want[i], 1.0);
            sum += values[i];
        }
        // Tighter than the check of the single inks: three times 73 plus 100 gives 319 and fails,
        // so the written values must add up to the total itself and not just lie near the expected
        // ones.
        EXPECT_NEAR(sum, row.wantInkTotal, 0.5);
        // The mode word has to survive the rewriting of the numbers in front of it.
        EXPECT_NE(std::string(window->m_InkMax.CStr()).find("Auto"), std::string::npos);
        EXPECT_NEAR(window->m_InkTotal.ToDouble(), row.wantInkTotal, 1e-6);
    }
}

TEST_F(VhDeviceLinkWindowTest, SetupProfilerRows)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    using E = VhColorException;
    struct SetupRow
    {
        const char* name;
        // Two encodings in one number. A negative value picks a listed size (-1 gives ProfileSize
        // "0", -5 gives "5"), while a positive one is a number of grid points: 17 gives
        // ProfileSize "1" and goes into GridA2B0 itself.
        int32_t grid;
        int32_t type;
        // Percent, with -1 for automatic, which reaches the profiler as the word "Auto".
        double bypass;
        double replace;
        int32_t start;
        int32_t rendering;
        int32_t rendering2;
        // Weight of the second intent. The rows show when it counts: the first intent lies outside
        // ICC's 0 to 3, the two intents differ and the factor is above 0. Intents 10 and 0 at 50
        // set both merge options; 3 and 0 at 50, 10 and 10 at 50, or 10 and 0 at 0 set none. A
        // merge also turns link type 0 into type 6.
        int32_t merge;
        // The bits are split over two options. In the row with three flags, DLOptimizeExceptions
        // is 537395201 = 536870912 + 524288 + 1, three bits, while DLExceptions keeps just
        // 536870912. With PreserveTVI and PurePrimaries next to FilterExceptions, 524288 is what
        // remains in DLOptimizeExceptions.
        uint32_t exceptions;
        const char* key;
        // An empty text means that the option is absent, since the lookup below uses "" as its
        // default.
        const char* want;
    };
    const SetupRow rows[] = {
        {"grid -1", -1, 1, 100, 1, 0, 3, 3, 0, 0, "ProfileSize", "0"},
        {"grid -5", -5, 1, 100, 1, 0, 3, 3, 0, 0, "ProfileSize", "5"},
        {"grid 17 size", 17, 1, 100, 1, 0, 3, 3, 0, 0, "ProfileSize", "1"},
        {"grid 17 table", 17, 1, 100, 1, 0, 3, 3, 0, 0, "GridA2B0", "17"},
        {"auto bypass", 0, 1, -1, 1, 0, 3, 3, 0, 0, "DLBypassBlack", "Auto"},
        {"type 13 adds black", 0, 13, 100, 50, 10, 3, 3, 0, 0, "DLAddBlack", "2.777778"},
        {"type 0 keeps its type", 0, 0, 100, 1, 0, 3, 3, 0, 0, "DLType", "0"},
        {"type 0 merged intent", 0, 0, 100, 1, 0, 12, 3, 50, 0, "DLType", "6"},
        {"type 0 merged to 10", 0, 0, 100, 1, 0, 10, 10, 50, 0, "DLType", "0"},
        {"black compensation half perceptual", 0, 1, 100, 1, 0, 10, 0, 50, 0,
         "PerceptualCompression2", "0"},
        {"its merge factor", 0, 1, 100, 1, 0, 10, 0, 50, 0, "PerceptualCompressionMergeFactor",
         "50"},
        {"compensated perceptual half relative", 0, 1, 100, 1, 0, 9, 1, 50, 0,
         "PerceptualCompression2", "1"},
        {"an ICC intent merges nothing", 0, 1, 100, 1, 0, 3, 0, 50, 0, "PerceptualCompression2",
         ""},
        {"the same intent merges nothing", 0, 1, 100, 1, 0, 10, 10, 50, 0,
         "PerceptualCompressionMergeFactor", ""},
        {"factor 0 merges nothing", 0, 1, 100, 1, 0, 10, 0, 0, 0, "PerceptualCompression2", ""},
        {"factor 1 merges", 0, 1, 100, 1, 0, 10, 1, 1, 0, "PerceptualCompressionMergeFactor", "1"},
        {"the first intent", 0, 1, 100, 1, 0, 10, 0, 0, 0, "Rendering", "10"},
        {"E without the optimised bits", 0, 1, 100, 1, 0, 3, 3, 0,
         E::FilterExceptions | E::PureBlack | E::AutoOff, "DLExceptions", "536870912"},
        {"O takes the optimised bits", 0, 1, 100, 1, 0, 3, 3, 0,
         E::FilterExceptions | E::PureBlack | E::AutoOff, "DLOptimizeExceptions", "537395201"},
        {"PreserveTVI keeps pure primaries out of O", 0, 1, 100, 1, 0, 3, 3, 0,
         E::FilterExceptions | E::PurePrimaries | E::PreserveTVI, "DLOptimizeExceptions", "524288"},
    };
    for (const SetupRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_GridSize = row.grid;
        window->m_DlType = row.type;
        window->m_BypassBlack = row.bypass;
        window->m_ReplaceCMY = row.replace;
        window->m_BlackStart = row.start;
        window->m_Rendering = row.rendering;
        window->m_Rendering2 = row.rendering2;
        window->m_RenderingMergeFactor = row.merge;
        window->m_Exceptions = row.exceptions;
        // The fields go straight into SetupProfiler with no message between, so the row tests the
        // translation into options and not the normalising that commands bring with them.
        EXPECT_STREQ(LinkOptionsOf(*window).GetString(row.key, "").CStr(), row.want);
    }
    // The current preset's name goes with the options.
    ASSERT_GE(window->m_Presets.GetCurrentIndex(), 0);
    const VhString presetName = window->m_Presets.GetValue("Name", "");
    ASSERT_FALSE(presetName.IsEmpty());
    EXPECT_STREQ(LinkOptionsOf(*window).GetString("Preset", "").CStr(), presetName.CStr());
    // An installed abstract profile is the correction, except in the partner edition.
    const fs::path abstract = LinkProfileFolder() / "Brighter.icc";
    window->m_CorrectionProfile = VhFileSpec(abstract.c_str());
    EXPECT_STREQ(LinkOptionsOf(*window).GetString("AbstProfile", "").CStr(), abstract.c_str());
    // Declared after the rows so that they run outside the partner edition. From here on the same
    // grid of 17 gives ProfileSize "2" instead of "1".
    const GlobalSetting partner("Pelto-Tolmar", "1");
    window->m_GridSize = 17;
    const VhDataBase options = LinkOptionsOf(*window);
    EXPECT_STREQ(options.GetString("ProfileFormat", "").CStr(), "0");
    EXPECT_STREQ(options.GetString("ProfileSize", "").CStr(), "2");
    // The default "x" tells an option set to an empty text from one that is absent; "" proves that
    // the correction was cleared explicitly.
    EXPECT_STREQ(options.GetString("AbstProfile", "x").CStr(), "");
}

TEST_F(VhDeviceLinkWindowTest, TheWarningIsSentOnceAndAgainAfterThePageShows)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkType, 6);
    ui.messages.clear();
    // Under link type 6 this exception brings up a warning, the single notice counted first.
    Send(LinkException, static_cast<int32_t>(VhColorException::BlackOverprint));
    // Counts two message numbers together, so it does not matter which of them carries the
    // warning. The recorder is not cleared again, so the count runs on: 1 for the warning, 2 after
    // the page shows, 3 for the empty text that takes it away.
    const auto notices = [this]
    { return ui.WithCommand(1017).size() + ui.WithCommand(1001).size(); };
    EXPECT_EQ(notices(), 1u);
    // A refresh with an unchanged warning must not send it again.
    window->UpdateControls();
    EXPECT_EQ(notices(), 1u);
    Send(12196);
    EXPECT_EQ(notices(), 2u);
    // A warning that goes sends one empty text.
    Send(LinkException, 0);
    EXPECT_EQ(notices(), 3u);
    window->UpdateControls();
    EXPECT_EQ(notices(), 3u);
}

TEST_F(VhDeviceLinkWindowTest, TwoWindowsShareOneAnalysis)
{
    std::vector<std::string> analysed;
    // The analyser is global and the lambda holds a reference to the local vector, so the previous
    // one is reinstalled at the end of the test. This one records each call and answers with
    // PureBlack, a bit the test has not asked for, so seeing it proves that the answer was used.
    const VhAutoExceptionAnalysis previous = VhSetAutoExceptionAnalysis(
        [&analysed](const VhFileSpec& source, const VhFileSpec&, int32_t, int32_t)
        {
            analysed.push_back(source.GetFileName().CStr());
            return VhAutoExceptionBits{VhColorException::PureBlack, 0};
        });
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkException, static_cast<int32_t>(VhColorException::AutoOn));
    // The number of calls is what is tested; later checks compare with this running total.
    EXPECT_EQ(analysed.size(), 1u);
    EXPECT_TRUE(window->GetExceptions() & VhColorException::PureBlack);
    // Exception bits alone never rerun it.
    Send(LinkException,
         static_cast<int32_t>(VhColorException::AutoOn | VhColorException::IgnoreGray));
    EXPECT_EQ(analysed.size(), 1u);

    auto* second = new VhAppDeviceLinkWindow2();
    second->OpenWindow(0);
    const int32_t secondHandle = second->GetHandle();
    VhCommObject::Broadcast(VhCommMessage(LinkSrc, secondHandle,
                                          IndexOf(second->GetSourceList(), "FOGRA29L.icc"), "", 0));
    VhCommObject::Broadcast(VhCommMessage(
        LinkDst, secondHandle, IndexOf(second->GetDestinationList(), "TR003.icc"), "", 0));
    VhCommObject::Broadcast(VhCommMessage(LinkException, secondHandle,
                                          static_cast<int32_t>(VhColorException::AutoOn), "", 0));
    // The second window has the same pair of profiles and reuses the cached result, so the total
    // is still 1.
    EXPECT_EQ(analysed.size(), 1u);
    // Closed here because TearDown knows just the fixture's own window.
    VhCommObject::Broadcast(VhCommMessage(1101, secondHandle, 0, "", 0));

    // A profile recomputed under its old path is analysed again.
    const fs::path source = LinkProfileFolder() / "FOGRA29L.icc";
    const auto written = fs::last_write_time(source);
    // Moves the file's time forward by an hour without touching its contents. Path and data stay
    // the same, so a new analysis can be due to the time alone.
    fs::last_write_time(source, written + std::chrono::hours(1));
    // The refresh runs while the file carries the later time. The time is put back afterwards,
    // before the check, because the suite shares the file.
    window->UpdateControls();
    fs::last_write_time(source, written);
    EXPECT_EQ(analysed.size(), 2u);
    VhSetAutoExceptionAnalysis(previous);
}

// The engine's analysis is the device-link check: for two printer profiles the window takes the
// exceptions the check chose, leaves out those it refused, and offers neither for editing.
TEST_F(VhDeviceLinkWindowTest, TheDeviceLinkCheckDecidesTheAutomaticExceptions)
{
    // Takes the current analyser out and keeps it for the end. The engine's own is installed next,
    // so the test does not depend on what was set before.
    const VhAutoExceptionAnalysis previous = VhSetAutoExceptionAnalysis({});
    VhInstallAutoExceptionAnalysis();
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    const fs::path source = LinkProfileFolder() / "FOGRA29L.icc";
    const fs::path destination = LinkProfileFolder() / "TR003.icc";
    VhDeviceLinkCheck check;
    // Uses the window's own intent and link type. With other settings the check could choose other
    // exceptions than the window, and the comparison would say nothing.
    check.SetupFromFiles(VhFileSpec(source.c_str()), VhFileSpec(destination.c_str()),
                         window->m_Rendering, window->m_DlType);
    VhString report;
    uint32_t chosen = 0, refused = 0;
    check.ChooseExceptions(report, chosen, refused);
    // If the check neither chose nor refused anything, the rows below would pass without testing
    // anything.
    ASSERT_NE(chosen | refused, 0u);

    const uint32_t autoOn = VhColorException::AutoOn, autoOff = VhColorException::AutoOff;
    // Refused bits that imply no others once removed.
    const uint32_t blackOnes =
        refused & (VhColorException::PureBlack | VhColorException::BlackOverprint);
    ASSERT_NE(blackOnes, 0u);
    struct AutoExceptionRow
    {
        const char* name;
        // The bits sent, then those that must be on afterwards, then those that must be off. In
        // the last row two refused exceptions are asked for by hand together with AutoOff, and
        // they still have to go.
        uint32_t requested;
        uint32_t taken;
        uint32_t left;
    };
    const AutoExceptionRow rows[] = {
        {"both", autoOn | autoOff, chosen, refused},
        {"only proposing", autoOn, chosen, 0},
        {"only removing, two refused ones asked for", autoOff | blackOnes, 0, blackOnes},
    };
    for (const AutoExceptionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        Send(LinkException, static_cast<int32_t>(row.requested));
        const uint32_t exceptions = window->GetExceptions();
        EXPECT_EQ(exceptions & row.taken, row.taken);
        EXPECT_EQ(exceptions & row.left, 0u);
        // The window must show the bits it settled on, not the ones requested.
        EXPECT_EQ(static_cast<uint32_t>(Last(LinkException).value1), exceptions);
        // The automatic bits are not offered for editing.
        const uint32_t editable = static_cast<uint32_t>(std::stoul(EnableState(LinkException)));
        EXPECT_EQ(editable & (row.taken | row.left), 0u);
    }
    VhSetAutoExceptionAnalysis(previous);
}

TEST_F(VhDeviceLinkWindowTest, GraphsAndExceptionSamples)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    // Compression rows: the scripts of different intents differ in the mapped shape only.
    struct CompressionRow
    {
        const char* name;
        int32_t rendering;
        int32_t rendering2;
        int32_t merge;
        // Index of an earlier row whose script must be identical, or -1 to compare with none. It
        // has to point backwards, because the scripts are stored as the rows run.
        int32_t sameAs;
        // Percent of extra chroma. The default of 0 keeps the other rows short; the last row uses
        // 20.
        int32_t chroma = 0;
    };
    const CompressionRow rows[] = {
        {"perceptual", 0, 3, 0, -1},
        {"saturation is stretched perceptual", 2, 3, 0, -1},
        {"relative", 1, 3, 50, -1},
        {"relative ignores the weight", 1, 3, 0, 2},
        {"absolute ignores the weight", 3, 0, 50, -1},
        {"absolute", 3, 1, 0, 4},
        {"black compensation", 10, 3, 0, -1},
        {"black compensation merged wholly into perceptual", 10, 0, 100, 0},
        {"black-compensated perceptual merged wholly into relative", 9, 1, 100, 2},
        {"a second saturation intent counts as perceptual", 10, 2, 100, 0},
        {"black compensation half perceptual", 10, 0, 50, -1},
        // The first intent above the four of ICC takes the weight: an unnamed one merged
        // wholly into perceptual is perceptual.
        {"intent 4 merged wholly into perceptual", 4, 0, 100, 0},
        {"absolute with 20 % more chroma", 3, 0, 0, -1, 20},
    };
    std::vector<std::string> scripts;
    for (const CompressionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_Rendering = row.rendering;
        window->m_Rendering2 = row.rendering2;
        window->m_RenderingMergeFactor = row.merge;
        window->m_ChromaCompression = row.chroma;
        ui.messages.clear();
        // Draws from the fields just written, with no commit between.
        window->DrawCompressionGraph();
        const auto sent = ui.WithCommand(LinkCompression);
        // A drawing goes out as three messages: clear, the script, show.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0].text, "clear");
        EXPECT_EQ(sent[2].text, "show");
        const std::string& script = sent[1].text;
        // rfind with position 0 is a test for a prefix. This fixed part ends in a polygon of a*,
        // L* pairs that does not depend on the intent; its points (5, 10) and (-10, 90) are the
        // destination black and white used further down.
        EXPECT_EQ(script.rfind("o 255\nclear\nr -139 -22 112 105\no 64\nc 0 255 0\n"
                               "poly 4 5 10 -60 60 -10 90 70 40\n",
                               0),
                  0u);
        // Twelve fixed lines and 21 for the points of the grey axis.
        EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 12 + 21);
        if (row.sameAs >= 0)
        {
            EXPECT_EQ(script, scripts[static_cast<size_t>(row.sameAs)]);
        }
        scripts.push_back(script);
    }
    // Saturation maps like perceptual, with its chroma stretched by 1.1.
    const std::vector<double> perceptual = NumbersOf(scripts[0].substr(scripts[0].find("c 0 128")));
    const std::vector<double> saturation = NumbersOf(scripts[1].substr(scripts[1].find("c 0 128")));
    ASSERT_GT(perceptual.size(), 8u);
    // Position 6 is the a* of the second mapped point. The tolerance leaves room for values
    // printed to one decimal: 0.05 times 1.1 plus 0.05 is 0.105.
    EXPECT_NEAR(saturation[6], perceptual[6] * 1.1, 0.11);
    EXPECT_NE(scripts[6], scripts[0]);
    EXPECT_NE(scripts[6], scripts[2]);
    // Merged half and half in XYZ: each mapped L* is the CIE lightness of the mean Y of the
    // two intents' points (the shape's four, then the grey axis).
    const auto lightnesses = [](const std::string& script)
    {
        const std::vector<double> numbers = NumbersOf(script.substr(script.find("c 0 128")));
        // Colour, "poly 4", four a* L* pairs, "ps 1", "o 255", colour, then the a* L* points.
        std::vector<double> found;
        // Positions 5, 7, 9 and 11 are the L* values of the four shape points; the a* values
        // between them are skipped.
        for (size_t i = 5; i <= 11 && i < numbers.size(); i += 2)
            found.push_back(numbers[i]);
        for (size_t i = 18; i < numbers.size(); i += 2)
            found.push_back(numbers[i]);
        return found;
    };
    // Y from L*, on a scale where white is 1, with the linear branch for L* up to 8. The function
    // after it is the inverse.
    const auto luminance = [](double l)
    { return l > 8 ? std::pow((l + 16) / 116, 3) : l / (24389.0 / 27); };
    const auto lightness = [](double y)
    { return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * (24389.0 / 27); };
    const std::vector<double> compensated = lightnesses(scripts[6]);
    const std::vector<double> merged = lightnesses(scripts[10]);
    const std::vector<double> alone = lightnesses(scripts[0]);
    ASSERT_EQ(merged.size(), 4u + 21u);
    ASSERT_EQ(compensated.size(), merged.size());
    // The mean is taken in Y, not in L*. Lightnesses 50 and 10 have Y of 0.1842 and 0.0113; the
    // mean 0.0977 is L* 37.4, while averaging the lightnesses would give 30.
    for (size_t i = 0; i < merged.size(); ++i)
        EXPECT_NEAR(merged[i], lightness((luminance(compensated[i]) + luminance(alone[i])) / 2),
                    0.12)
            << i;

    // The (a*, L*) points of the mapped shape (columns 0, 2, 1, 3) and of the grey axis from
    // the source white to its black, against colours worked out from the model gamuts alone.
    const auto mappedPoints = [](const std::string& script)
    {
        const std::vector<double> numbers = NumbersOf(script.substr(script.find("c 0 128")));
        std::vector<std::array<double, 2>> points;
        // Pairs start at 4, 6, 8 and 10. The step of 7 from 10 to 17 jumps over the last pair and
        // the five numbers of the point size, the opacity and the colour.
        for (size_t i = 4; i + 1 < numbers.size(); i += i == 10 ? 7 : 2)
            points.push_back({numbers[i], numbers[i + 1]});
        return points;
    };
    // Checks one script against a colour mapping worked out here. The map takes L*, a*, b* and
    // returns the plotted a*, L*; the chroma factor is applied outside it.
    const auto expectPoints =
        [&](const char* name, const std::string& script,
            const std::function<std::array<double, 2>(double, double, double)>& map, double chroma)
    {
        SCOPED_TRACE(name);
        const std::vector<std::array<double, 2>> points = mappedPoints(script);
        // The corners of the model source gamut as L*, a*, b*, in the order in which the script
        // plots them: black, a dark corner, white, a light corner.
        const double source[4][3] = {{15, 0, 0}, {50, -60, -60}, {85, 0, 0}, {60, 60, 60}};
        ASSERT_EQ(points.size(), 4u + 21u);
        for (size_t i = 0; i < points.size(); ++i)
        {
            // From the fifth point on, the grey axis falls from L* 85 to 15 in 20 steps of 3.5:
            // index 4 gives 85, index 14 gives 50 and index 24 gives 15.
            const std::array<double, 2> want = i < 4 ? map(source[i][0], source[i][1], source[i][2])
                                                     : map(85 - 70 * double(i - 4) / 20, 0, 0);
            // Columns 2 and 3 of the shape get the chroma factor.
            const double factor = i == 1 || i == 3 ? chroma : 1.0;
            EXPECT_NEAR(points[i][0], want[0] * factor, 0.06) << i;
            EXPECT_NEAR(points[i][1], want[1], 0.06) << i;
        }
    };
    // Absolute keeps every colour.
    const auto keep = [](double l, double a, double) { return std::array<double, 2>{a, l}; };
    expectPoints("absolute", scripts[4], keep, 1.0);
    // The last row's 20 percent of chroma is a factor of 1.2 on the a* of the two coloured
    // corners.
    expectPoints("absolute with more chroma", scripts[12], keep, 1.2);
    // Relative scales X, Y and Z by the destination white over the source white.
    const auto toXYZ = [](double l, double a, double b)
    {
        // The usual CIE conversion from L*a*b*, with the cube branch above 6/29 and the linear one
        // below it. The white is D50: 0.9642, 1, 0.8249.
        const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
        const auto f = [](double t)
        { return t > 6.0 / 29 ? t * t * t : 3 * 36.0 / 841 * (t - 4.0 / 29); };
        return std::array<double, 3>{0.9642 * f(fx), f(fy), 0.8249 * f(fz)};
    };
    const std::array<double, 3> sourceWhite = toXYZ(85, 0, 0),
                                destinationWhite = toXYZ(90, -10, -10);
    const auto relative = [&](double l, double a, double b)
    {
        std::array<double, 3> xyz = toXYZ(l, a, b);
        const double white[3] = {0.9642, 1.0, 0.8249};
        double f[3];
        for (size_t c = 0; c < 3; ++c)
        {
            // First scales by the ratio of the two paper whites, then divides by D50 to prepare
            // for L*a*b*. The source white gives a check by hand: scaled by the ratio it is
            // exactly the destination white, so it comes out at L* 90, a* -10.
            const double t = xyz[c] * destinationWhite[c] / sourceWhite[c] / white[c];
            f[c] = t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
        }
        return std::array<double, 2>{500 * (f[0] - f[1]), 116 * f[1] - 16};
    };
    expectPoints("relative", scripts[2], relative, 1.0);
    // Perceptual and black compensation take the source black and white to the destination's.
    for (const size_t i : {size_t(0), size_t(6)})
    {
        SCOPED_TRACE(rows[i].name);
        const std::vector<std::array<double, 2>> points = mappedPoints(scripts[i]);
        ASSERT_EQ(points.size(), 4u + 21u);
        // Written as a*, L* like the plotted points. The source black appears as shape point 0 and
        // as the last grey, the source white as shape point 2 and as the first grey, point 4.
        const std::array<double, 2> black{5, 10}, white{-10, 90};
        for (const auto& [point, want] : {std::pair{points[0], black},
                                          {points[2], white},
                                          {points[4], white},
                                          {points.back(), black}})
        {
            EXPECT_NEAR(point[0], want[0], 0.06);
            EXPECT_NEAR(point[1], want[1], 0.06);
        }
    }

    // Black generation: empty for an RGB destination.
    Send(LinkDst, IndexOf(window->GetDestinationList(), "sRGB.icc"));
    ui.messages.clear();
    window->DrawBlackGenerationGraph();
    const auto blackGraph = ui.WithCommand(4154);
    // The three messages are sent even with nothing to draw; the empty script leaves the cleared
    // graph blank.
    ASSERT_EQ(blackGraph.size(), 3u);
    EXPECT_EQ(blackGraph[1].text, "");

    // Samples: ECI-2002 for CMYK, RGB-756 for RGB with the information line cleared.
    Send(LinkDst, IndexOf(window->GetDestinationList(), "TR003.icc"));
    EXPECT_EQ(window->GetExceptionSamples().GetCols(), 1485);
    ui.messages.clear();
    Send(LinkSrc, IndexOf(window->GetSourceList(), "sRGB.icc"));
    EXPECT_EQ(window->GetExceptionSamples().GetCols(), 756);
    bool cleared = false;
    // On this control value2 tells the parts apart: 2 is the information line, 1 the marks.
    for (const auto& message : ui.WithCommand(LinkSamples))
        cleared = cleared || (message.value2 == 2 && message.text.empty());
    EXPECT_TRUE(cleared);

    // With PureBlack every full-black sample is marked; without it none.
    Send(LinkSrc, IndexOf(window->GetSourceList(), "FOGRA29L.icc"));
    const VhMatrix& samples = window->GetExceptionSamples();
    // Found in the sample set itself, so the test does not depend on the order of the chart.
    std::vector<int32_t> fullBlack;
    for (int32_t c = 0; c < samples.GetCols(); ++c)
        if (samples.Get(0, c) == 0 && samples.Get(1, c) == 0 && samples.Get(2, c) == 0 &&
            samples.Get(3, c) == 100)
            fullBlack.push_back(c);
    ASSERT_FALSE(fullBlack.empty());
    const auto marks = [this]
    {
        // Takes the newest message with the marks. Its numbers are a colour of three components
        // followed by the indices of the marked samples.
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == LinkSamples && it->value2 == 1) return NumbersOf(it->text);
        return std::vector<double>();
    };
    window->m_Exceptions = 0;
    window->UpdateExceptionSamples();
    // With no exceptions just the colour 255 0 0 is left and no index follows.
    EXPECT_EQ(marks(), (std::vector<double>{255, 0, 0}));
    window->m_Exceptions = VhColorException::PureBlack;
    window->UpdateExceptionSamples();
    const std::vector<double> marked = marks();
    // The search starts after the three colour numbers, since 0 or 255 there could be mistaken for
    // a sample index.
    for (const int32_t c : fullBlack)
        EXPECT_NE(std::find(marked.begin() + 3, marked.end(), c), marked.end()) << c;

    // 3013: the sample's values, or an empty text outside the samples.
    Send(3013, fullBlack[0]);
    // Sample index in, ink values out. The next command uses an index far beyond the 1485 samples
    // and must clear the text.
    EXPECT_EQ(Last(LinkSamples).text, "CMYK = 0 0 0 100");
    Send(3013, 100000);
    EXPECT_EQ(Last(LinkSamples).text, "");
}

// The link of the direct road, its twin from VhSaveProfile and what LittleCMS makes of them; the
// overwrite question and the stop are the C host's.
TEST_F(VhDeviceLinkWindowTest, TheDirectRoadWritesTheLinkTheProfilerMakes)
{
    // "0" makes the window compute the link itself instead of queueing a job, so the file exists
    // when the save command returns.
    const GlobalSetting batch("BatchProfiling", "0");
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkType, 1);
    Send(LinkGrid, 9);
    Send(LinkBlackPoint, 0, "100 100 100 100 Auto");
    Send(LinkTotalInk, 0, "300");
    // The black point and the total ink are debounced. Without this tick the save below would meet
    // a change that is still waiting.
    now += 3000;
    Send(0);
    using E = VhColorException;
    Send(LinkException, static_cast<int32_t>(E::PureBlack | E::IgnoreGray | E::PurePrimaries));
    ASSERT_EQ(window->GetExceptions() & (E::PureBlack | E::IgnoreGray | E::PurePrimaries),
              E::PureBlack | E::IgnoreGray | E::PurePrimaries);

    // The window picks the file name, so the new link is found by comparing the folder before and
    // after the save. Exactly one added file is accepted.
    const std::vector<fs::path> before = LinkFolderFiles();
    ui.messages.clear();
    EXPECT_EQ(ErrorOf(LinkSave).GetCode(), 0);
    std::vector<fs::path> after = LinkFolderFiles();
    std::vector<fs::path> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    const fs::path link = added[0];
    EXPECT_EQ(link.filename().string().rfind("FOGRA29L_TR003_", 0), 0u);
    // After the computation the buttons are back at rest: stop disabled, save enabled.
    EXPECT_EQ(EnableState(LinkStop), "0");
    EXPECT_EQ(EnableState(LinkSave), "1");
    // The status line tells the user where the window's own computation put the link.
    const auto statuses = ui.WithCommand(VhABXBatchProfilerStatus);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].text, "Profile saved to " + link.string());

    // The same options through VhSaveProfile give the same link.
    const fs::path twin = VhTestFolder() / "twin.icc";
    {
        // The block ends the profiler before the twin is read. The black point is normalised
        // before SetupProfiler because that step settles the ink limits which the options then
        // carry.
        VhOwnedProfiler profiler;
        window->NormalizeBlackPoint();
        window->SetupProfiler(profiler.Get());
        ASSERT_EQ(VhSaveEngineProfile(profiler.Get(), VhFileSpec(twin.c_str())), 0);
    }
    const std::vector<double> inputs = LinkTestInputs();
    const std::vector<double> outputs = LinkOutputs(link, inputs);
    ASSERT_EQ(outputs.size(), inputs.size());
    // Exact equality, with no tolerance: the same options must give the same table. The size check
    // before it keeps two empty results from passing as equal.
    EXPECT_EQ(LinkOutputs(twin, inputs), outputs);

    const size_t colours = inputs.size() / 4;
    for (size_t i = 0; i < colours; ++i)
    {
        const double* out = &outputs[i * 4];
        // The total ink was set to 300; half a percent is allowed for rounding and interpolation
        // in the table.
        EXPECT_LE(out[0] + out[1] + out[2] + out[3], 300.5) << i;
    }
    // Black alone stays black; the primaries stay single inks.
    for (size_t i = 2000; i < 2011; ++i)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_LT(outputs[i * 4 + c], 0.5) << i;
    // Colours 2011 to 2013 hold full cyan, magenta and yellow. The three other inks of each must
    // stay under 0.5; the primary's own amount is not checked.
    for (size_t p = 0; p < 3; ++p)
        for (int32_t c = 0; c < 4; ++c)
            if (c != static_cast<int32_t>(p))
            {
                EXPECT_LT(outputs[(2011 + p) * 4 + c], 0.5) << p;
            }

    // A dropped link selects its installed source and destination profiles.
    Send(LinkSrc, IndexOf(window->GetSourceList(), "sRGB.icc"));
    Send(LinkDst, IndexOf(window->GetDestinationList(), "sRGB.icc"));
    ui.messages.clear();
    // An index of -1 with a path in the text stands for a dropped file.
    Send(LinkSrc, -1, link.string());
    EXPECT_EQ(ui.WithCommand(LinkSrc).front().value1,
              IndexOf(window->GetSourceList(), "FOGRA29L.icc"));
    ui.messages.clear();
    Send(LinkDst, -1, link.string());
    EXPECT_EQ(ui.WithCommand(LinkDst).front().value1,
              IndexOf(window->GetDestinationList(), "TR003.icc"));

    // Its settings come back as an imported preset, after the notice; a printer profile is
    // refused.
    Send(LinkType, 6);
    ui.messages.clear();
    // Command 6 takes a file whose settings are to be imported. The type was set to 6 just before,
    // so finding type 1 afterwards shows that it came from the link.
    Send(6, 0, link.string());
    EXPECT_EQ(ui.WithCommand(1017).size(), 1u);
    EXPECT_TRUE(ui.WithCommand(1002).empty());
    EXPECT_EQ(window->GetPresets().GetValue("Name", "").CStr(),
              link.stem().string() + " (imported)");
    EXPECT_EQ(window->GetLinkType(), 1);
    ui.messages.clear();
    Send(6, 0, (LinkProfileFolder() / "TR003.icc").string());
    // 1002 carries the refusal, and no 1017 notice comes before it.
    EXPECT_EQ(ui.WithCommand(1002).size(), 1u);
    EXPECT_TRUE(ui.WithCommand(1017).empty());
    Send(LinkType, 1);
}

// A press whose profile has an XYZ connection space, linked to itself: the window names its
// four-ink black with full black and the total that black carries, one figure in the black point
// and in its summary, and the plain link it saves reaches that total as LittleCMS's link of the
// pair does, never more. The window once named the table's clip of XYZ 0/0/0, cyan and black,
// and the link stopped at 262 % where LittleCMS's went to 322 %.
TEST_F(VhDeviceLinkWindowTest, TheBlackAndTheTotalOfAPressWithAnXYZConnectionSpace)
{
    const GlobalSetting batch("BatchProfiling", "0");
    Send(LinkType, 0);
    ui.messages.clear();
    ChoosePair("FOGRA39XYZ.icc", "FOGRA39XYZ.icc");
    Send(LinkType, 0);
    Send(LinkGrid, 9);
    // The black point text is read with the window's own parser, which must find four numbers.
    const VhVector black =
        VhAppICCProfilerWindow2::ReadNumbers(VhString(Last(LinkBlackPoint).text.c_str()));
    ASSERT_EQ(black.GetSize(), 4) << Last(LinkBlackPoint).text;
    EXPECT_EQ(black[3], 100.0);
    // Together with black at 100 this puts the total above 3 times 50 plus 100, that is 250.
    EXPECT_GT(std::min({black[0], black[1], black[2]}), 50.0) << "a four-ink black";
    std::smatch parts;
    const std::string summary = Last(VhICCProfilerKPoint).text;
    ASSERT_TRUE(std::regex_search(summary, parts, std::regex("~(\\d+)% TAC"))) << summary;
    const double shown = std::stod(parts[1]);
    // The summary shows a whole percent, hence the tolerance of 1 against the exact sum.
    EXPECT_NEAR(shown, black.Sum(), 1.0);

    const std::vector<fs::path> before = LinkFolderFiles();
    ASSERT_EQ(ErrorOf(LinkSave).GetCode(), 0);
    std::vector<fs::path> after = LinkFolderFiles(), added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    std::vector<double> grid;
    // A regular grid of 6 steps per ink, 0 to 100 by 20, 1296 colours in all. The node number is
    // read in base 6: node 7 is 1 + 1 times 6, so cyan 20, magenta 20, yellow and black 0; node
    // 1295 is all four inks at 100.
    for (int32_t node = 0; node < 6 * 6 * 6 * 6; ++node)
        grid.insert(grid.end(), {20.0 * (node % 6), 20.0 * (node / 6 % 6), 20.0 * (node / 36 % 6),
                                 20.0 * (node / 216)});
    const std::vector<double> ours = LinkOutputs(added[0], grid);
    ASSERT_EQ(ours.size(), grid.size());
    // Removed as soon as it has been read, so that it does not turn up in the shared folder for
    // later tests.
    fs::remove(added[0]);
    const fs::path press = LinkProfileFolder() / "FOGRA39XYZ.icc";
    cmsHPROFILE a = cmsOpenProfileFromFile(press.c_str(), "r");
    cmsHPROFILE b = cmsOpenProfileFromFile(press.c_str(), "r");
    cmsHPROFILE pair[2] = {a, b};
    // The reference goes through the two profiles directly, with relative colorimetric intent and
    // no optimisation, so no link table of LittleCMS's own adds an error.
    cmsHTRANSFORM peer = cmsCreateMultiprofileTransform(
        pair, 2, TYPE_CMYK_DBL, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(peer, nullptr);
    std::vector<double> theirs(grid.size());
    cmsDoTransform(peer, grid.data(), theirs.data(), cmsUInt32Number(grid.size() / 4));
    cmsDeleteTransform(peer);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    // The highest ink sum over the grid on either side. The two maxima may come from different
    // nodes.
    double reached = 0.0, peerReached = 0.0;
    for (size_t i = 0; i < grid.size(); i += 4)
    {
        reached = std::max(reached, ours[i] + ours[i + 1] + ours[i + 2] + ours[i + 3]);
        peerReached =
            std::max(peerReached, theirs[i] + theirs[i + 1] + theirs[i + 2] + theirs[i + 3]);
    }
    EXPECT_NEAR(reached, peerReached, 0.02 * peerReached);
    // An upper limit with little slack, followed by a check from both sides within 2 percent: the
    // link must come close to the named total without passing it.
    EXPECT_LE(reached, shown + 0.5);
    EXPECT_NEAR(reached, shown, 0.02 * shown) << "the total the window names";
}

TEST_F(VhDeviceLinkWindowTest, TheBatchRoadQueuesOneJob)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    // "1" sends saves to the queue instead of computing them in the window.
    const GlobalSetting batch("BatchProfiling", "1");
    struct BatchRow
    {
        const char* name;
        // Sent as value2 of the save command. Bit 4 asks for a preview and bit 8 for a report;
        // what becomes of them depends on the edition and on the report format.
        int32_t flags;
        const char* edition;
        const char* reportFormat;
        // The option bits expected in the first job. A report in Pelto gives 2 + 128 = 130, and
        // flag 2 gives 4096 + 8192 = 12288.
        int32_t options;
        size_t jobs;
    };
    const BatchRow rows[] = {
        {"plain", 0, "Pelto3", "0", 0, 1},
        {"preview elsewhere is a job option", 4, "Pelto3", "0", 1 << 4, 1},
        {"preview in Pelto is a job of its own", 4, "Pelto", "0", 0, 2},
        {"report in Pelto", 8, "Pelto", "0", (1 << 1) | (1 << 7), 1},
        {"PDF report", 8, "Pelto3", "0", 1 << 2, 1},
        {"XML report", 8, "Pelto3", "1", 1 << 3, 1},
        {"flag 1", 1, "Pelto3", "0", 1 << 14, 1},
        {"flag 2", 2, "Pelto3", "0", (1 << 12) | (1 << 13), 1},
    };
    // The report format is a preference of the application.
    VhApplication application;
    VhDataBase* preferences = application.GetPreferences();
    ASSERT_NE(preferences, nullptr);
    for (const BatchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (!preferences && row.reportFormat[0] == '1') continue;
        if (preferences)
            preferences->SetString("PrefsReportOptions/DefaultReportFormat", row.reportFormat);
        const GlobalSetting edition("VhApplicationName", row.edition);
        // A new queue for each row, so the job count starts at zero. It records the jobs without
        // computing them.
        RecordingQueue queue;
        ui.messages.clear();
        EXPECT_EQ(ErrorOf(LinkSave, 0, "", row.flags).GetCode(), 0);
        ASSERT_EQ(queue.jobs.size(), row.jobs);
        EXPECT_EQ(queue.jobs[0].kind, 1);
        EXPECT_EQ(queue.jobs[0].options, row.options);
        EXPECT_STREQ(queue.jobs[0].settings.GetString("ProfileType", "").CStr(), "DeviceLink");
        // Empty rather than "0": no state for the stop button is sent at all, because the window
        // itself computes nothing.
        EXPECT_EQ(EnableState(LinkStop), "");
        EXPECT_TRUE(ui.WithCommand(LinkProgress).empty());
        EXPECT_TRUE(ui.WithCommand(VhABXBatchProfilerStatus).empty()) << "the queue reports it";
        // The job names its target file, but nothing has been written there yet.
        EXPECT_FALSE(fs::exists(queue.jobs[0].path));
        if (row.jobs == 2)
        {
            EXPECT_STREQ(queue.jobs[1].settings.GetString("ProfileType", "").CStr(),
                         "PreviewProfile");
            // The preview takes the first job's output as its source, so the link has to come
            // before it in the queue.
            EXPECT_EQ(queue.jobs[1].settings.GetString("SrcProfile", "").CStr(),
                      queue.jobs[0].path);
            EXPECT_NE(queue.jobs[1].path.find("_preview"), std::string::npos);
        }
    }
}

// A save asked while the window offers none (no pair of profiles to choose) is refused with the
// reason, not queued as a job that fails on the grids.
TEST_F(VhDeviceLinkWindowTest, ASaveWithoutAPairOfProfilesIsRefusedWithTheReason)
{
    const GlobalSetting batch("BatchProfiling", "1");
    RecordingQueue queue;
    const fs::path empty = VhTestFolder() / "linklists" / "none";
    fs::create_directories(empty);
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(empty.string().c_str())));
    // The system folders are emptied as well; otherwise the profiles installed there would still
    // supply a pair.
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    ui.messages.clear();
    // A second window is opened after the folders were replaced, so that it builds its lists from
    // the empty folder.
    auto* bare = new VhAppDeviceLinkWindow2();
    bare->OpenWindow(0);
    EXPECT_EQ(EnableState(LinkSave), "0");
    const VhError refused = VhErrorOf(
        [&] { VhCommObject::Broadcast(VhCommMessage(LinkSave, bare->GetHandle(), 0, "", 0)); });
    EXPECT_EQ(refused.GetCode(), VhNotFound);
    EXPECT_TRUE(VhTestContains(refused.GetText(), "needs its source and destination profiles"))
        << refused.GetText();
    EXPECT_TRUE(queue.jobs.empty());
    VhCommObject::Broadcast(VhCommMessage(1101, bare->GetHandle(), 0, "", 0));
    // Drops the singleton with its replaced folders. The next use creates a new one, so the change
    // does not reach later tests.
    VhProfileListMgr::DestroyInstance();

    // The counterpart: with a pair chosen, the same command is accepted and queues one job.
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    EXPECT_EQ(ErrorOf(LinkSave, 0, "", 0).GetCode(), 0);
    EXPECT_EQ(queue.jobs.size(), 1u);
}

namespace
{
// The colour space and class of a listed profile as LittleCMS reads them.
std::pair<cmsColorSpaceSignature, cmsProfileClassSignature> LcmsKind(const VhFileSpec& entry)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(entry.GetPath().CStr(), "r");
    // Separator lines cannot be opened as profiles. They get a colour space and class that match
    // neither search in the test below, so they are passed over without a special case.
    if (!profile) return {cmsSigXYZData, cmsSigLinkClass};
    const auto kind = std::make_pair(cmsGetColorSpace(profile), cmsGetDeviceClass(profile));
    cmsCloseProfile(profile);
    return kind;
}
} // namespace

// Opened, both lists show a profile, never a group's separator line: the first RGB or CMYK
// source and the first CMYK output profile, so the pair makes a link and can be saved at once.
// A separator chosen gives way to the profile below it, or above it at the list's end.
TEST_F(VhDeviceLinkWindowTest, TheListsOpenOnAPairThatMakesALinkAndNeverOnASeparator)
{
    const VhRefArray<VhFileSpec>& sources = window->GetSourceList();
    const VhRefArray<VhFileSpec>& destinations = window->GetDestinationList();
    // The expected positions are worked out through LittleCMS, independently of the window's own
    // grouping. One pass over the source list serves both, so it relies on the two lists having
    // the same order.
    int32_t firstSource = -1;
    int32_t firstDestination = -1;
    for (int32_t i = 0; i < sources.GetCount(); ++i)
    {
        const auto [space, kind] = LcmsKind(sources.PeekAt(i));
        if (firstSource < 0 && (space == cmsSigRgbData || space == cmsSigCmykData)) firstSource = i;
        if (firstDestination < 0 && space == cmsSigCmykData && kind == cmsSigOutputClass)
            firstDestination = i;
    }
    ASSERT_GE(firstSource, 0);
    ASSERT_GE(firstDestination, 0);
    EXPECT_EQ(Last(LinkSrc).value1, firstSource);
    EXPECT_EQ(Last(LinkDst).value1, firstDestination);
    EXPECT_EQ(VhTestStr(window->m_SrcProfile.GetPath()),
              VhTestStr(sources.PeekAt(firstSource).GetPath()));
    EXPECT_EQ(VhTestStr(window->m_DstProfile.GetPath()),
              VhTestStr(destinations.PeekAt(firstDestination).GetPath()));
    EXPECT_EQ(EnableState(LinkSave), "1");
    EXPECT_EQ(EnableState(LinkPreset), "1");

    struct SeparatorRow
    {
        const char* name;
        int32_t separator;
        int32_t chosen;
    };
    int32_t last = -1;
    // Ends as the index of the last real profile, the one a separator at the end has to give way
    // to.
    for (int32_t i = 0; i < sources.GetCount(); ++i)
        if (!VhIsProfileListSeparator(sources.PeekAt(i))) last = i;
    // The rows below need a separator at each end of the list; these checks make a changed list
    // fail here instead of in a puzzling comparison.
    ASSERT_TRUE(VhIsProfileListSeparator(sources.PeekAt(0)));
    ASSERT_TRUE(VhIsProfileListSeparator(sources.PeekAt(sources.GetCount() - 1)));
    ASSERT_GT(last, 0);
    const SeparatorRow rows[] = {
        {"first group's line", 0, 1},
        {"line at the end", sources.GetCount() - 1, last},
    };
    for (const SeparatorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        Send(LinkSrc, row.separator);
        EXPECT_EQ(Last(LinkSrc).value1, row.chosen);
        EXPECT_EQ(VhTestStr(window->m_SrcProfile.GetPath()),
                  VhTestStr(sources.PeekAt(row.chosen).GetPath()));
        // A separator has no colour type, so a nonzero type shows that a profile was really read.
        EXPECT_NE(window->m_SrcType, 0u);
    }

    // A line between two groups, reached from the profile below it, as a wheel over the closed
    // list reaches it, gives way to the profile above it, and from above to the one below.
    int32_t between = -1;
    // Stops at the first separator with a profile on both sides. Two captions in a row would not
    // do, since the choice would then have to cross more than one line.
    for (int32_t i = 1; between < 0 && i + 1 < sources.GetCount(); ++i)
        if (VhIsProfileListSeparator(sources.PeekAt(i)) &&
            !VhIsProfileListSeparator(sources.PeekAt(i - 1)) &&
            !VhIsProfileListSeparator(sources.PeekAt(i + 1)))
            between = i;
    ASSERT_GT(between, 0) << "two groups of profiles";
    for (const int32_t from : {between + 1, between - 1})
    {
        SCOPED_TRACE(from);
        Send(LinkSrc, from);
        ui.messages.clear();
        Send(LinkSrc, between);
        // The choice goes on in the direction of travel. With the separator at 5, coming from 6
        // lands on 4 and coming from 4 lands on 6.
        const int32_t landed = from > between ? between - 1 : between + 1;
        EXPECT_EQ(Last(LinkSrc).value1, landed);
        EXPECT_EQ(VhTestStr(window->m_SrcProfile.GetPath()),
                  VhTestStr(sources.PeekAt(landed).GetPath()));
    }
}

// Lists of other profile sets: none at all, and the partner edition's.
TEST_F(VhDeviceLinkWindowTest, ListsWithoutProfilesAndInThePartnerEdition)
{
    struct ListRow
    {
        const char* name;
        std::vector<const char*> files;
        const char* partner;
        std::vector<const char*> sources;
        std::vector<const char*> destinations;
        // One state for both the save and the preset control: they are enabled when there is a
        // pair to link.
        const char* saveState;
    };
    const ListRow rows[] = {
        {"nothing installed", {}, "0", {}, {}, "0"},
        {"partner edition",
         {"FOGRA29L.icc", "tolmarCoated.icc"},
         "1",
         {"FOGRA29L.icc"},
         {"tolmarCoated.icc"},
         "1"},
    };
    for (const ListRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path folder = VhTestFolder() / "linklists" / row.name;
        fs::create_directories(folder);
        // The partner's file is a copy of TR003.icc under another name, so it lands in the
        // destination list because of its name and not its contents.
        for (const char* file : row.files)
            fs::copy_file(LinkProfileFolder() /
                              (std::string(file) == "FOGRA29L.icc" ? "FOGRA29L.icc" : "TR003.icc"),
                          folder / file, fs::copy_options::overwrite_existing);
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(folder.string().c_str())));
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        // Set before the window is opened, because the lists checked below are those it builds on
        // opening.
        const GlobalSetting partner("Pelto-Tolmar", row.partner);
        ui.messages.clear();
        auto* other = new VhAppDeviceLinkWindow2();
        other->OpenWindow(0);
        // Leaves out the separator lines, so the rows can name just the profiles they expect.
        const auto profilesOf = [](const VhRefArray<VhFileSpec>& list)
        {
            std::vector<std::string> names;
            for (int32_t i = 0; i < list.GetCount(); ++i)
            {
                const std::string name = list.GetAt(i).GetFileName().CStr();
                if (name.find("---") == std::string::npos) names.push_back(name);
            }
            return names;
        };
        EXPECT_EQ(profilesOf(other->GetSourceList()),
                  std::vector<std::string>(row.sources.begin(), row.sources.end()));
        EXPECT_EQ(profilesOf(other->GetDestinationList()),
                  std::vector<std::string>(row.destinations.begin(), row.destinations.end()));
        if (row.files.empty())
        {
            // With nothing installed the list still holds its caption lines, so a count above 0
            // does not mean that there is a profile to choose.
            EXPECT_GT(other->GetSourceList().GetCount(), 0);
        }
        EXPECT_EQ(EnableState(LinkSave), row.saveState);
        EXPECT_EQ(EnableState(LinkPreset), row.saveState);
        VhCommObject::Broadcast(VhCommMessage(1101, other->GetHandle(), 0, "", 0));
        // Done within the loop, so the next row starts from a new singleton before it sets its own
        // folders.
        VhProfileListMgr::DestroyInstance();
    }
}

// The preset files of the device-link window, its window state and settings texts dropped on it.
TEST_F(VhDeviceLinkWindowTest, PresetFilesWindowStateAndSettingsTexts)
{
    VhApplication application;
    // Clears the stored state of this window, so that what the last window reads back was written
    // by this test.
    application.GetPreferences()->Remove("ICCDeviceLink");
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    Send(LinkType, 13);
    Send(LinkGrid, 9);

    // Export asks for a ".dlcfg" file and writes the window's settings.
    const fs::path exported = VhTestFolder() / "link.dlcfg";
    fs::remove(exported);
    ui.messages.clear();
    // Plays the user's part in the file dialog: when the window asks with 1007, the answer 1006
    // goes at once to the handle in value1, with 1 for accepted and the chosen path. The function
    // refers to a local path, so it is taken out again right after the export.
    ui.answer = [&exported](const VhUIRecorder::Message& message)
    {
        if (message.command == 1007)
            VhCommObject::Broadcast(
                VhCommMessage(1006, message.value1, 1, VhString(exported.c_str()), 0));
        return 0;
    };
    // On the preset control a value2 of 4 asks for the export.
    EXPECT_EQ(ErrorOf(LinkPreset, 0, "", 4).GetCode(), 0);
    ui.answer = nullptr;
    ASSERT_EQ(ui.WithCommand(1007).size(), 1u);
    EXPECT_NE(ui.WithCommand(1007)[0].text.find("(*.dlcfg)|*.dlcfg"), std::string::npos);
    VhDataBase written;
    written.ReadFile(VhFileSpec(VhString(exported.c_str())));
    EXPECT_STREQ(written.GetString("DLType", "").CStr(), "13");
    EXPECT_STREQ(written.GetString("SrcType", "").CStr(), "CMYK");

    // Settings texts: other colour types are refused after the notice, an ink-saving one before.
    struct SettingsTextRow
    {
        const char* name;
        const char* text;
        // How many 1017 notices come before the outcome. The ink-saving text is turned down
        // without one, the other two texts are announced first.
        size_t notices;
        // Part of the refusal text, or null when the settings are to be taken over.
        const char* refusal;
    };
    const SettingsTextRow rows[] = {
        {"other colour types", "SrcType = RGB\nDstType = CMYK\nDLType = 6\n", 1,
         "different color spaces"},
        {"an ink-saving link", "SrcType = CMYK\nDstType = CMYK\nInkSaveMode = 1\n", 0,
         "unsupported profile class"},
        {"the window's types", "SrcType = CMYK\nDstType = CMYK\nDLType = 3\n", 1, nullptr},
    };
    for (const SettingsTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path text = VhTestFolder() / "settings.txt";
        VhWriteTestFile(text, row.text);
        ui.messages.clear();
        Send(6, 0, text.string());
        EXPECT_EQ(ui.WithCommand(1017).size(), row.notices);
        const auto refusals = ui.WithCommand(1002);
        ASSERT_EQ(refusals.size(), row.refusal ? 1u : 0u);
        if (row.refusal)
        {
            EXPECT_NE(refusals[0].text.find(row.refusal), std::string::npos) << refusals[0].text;
        }
        else
        {
            // The type was 13 before the rows, so 3 can only come from the text just dropped.
            EXPECT_EQ(window->GetLinkType(), 3);
        }
    }

    // The window state brings the pair and the table size back in the next window.
    Send(1101);
    auto* next = new VhAppDeviceLinkWindow2();
    ui.messages.clear();
    next->OpenWindow(0);
    // TearDown now closes the new window. The fixture's window pointer refers to the closed one
    // and is not used after this point.
    handle = next->GetHandle();
    EXPECT_EQ(Last(LinkSrc).value1, IndexOf(next->GetSourceList(), "FOGRA29L.icc"));
    EXPECT_EQ(Last(LinkDst).value1, IndexOf(next->GetDestinationList(), "TR003.icc"));
    EXPECT_EQ(Last(LinkGrid).value1, 9);
}

// The black-generation script of each link type on a CMYK destination.
TEST_F(VhDeviceLinkWindowTest, BlackGenerationScriptsFollowTheLinkType)
{
    ChoosePair("FOGRA29L.icc", "TR003.icc");
    struct BlackGraphRow
    {
        const char* name;
        int32_t type;
        // Each curve has a colour line and a move to 0, then its line segments. A sampled curve
        // has 100 of them, 102 lines in all; a simple one has two, 4 lines in all. Four inks make
        // 408 or 16 lines.
        int32_t lines;
        // The second point of cyan and of black: "l .8 <v>" or "l 0.8 0".
        bool cyanRises;
        bool blackRises;
    };
    const BlackGraphRow rows[] = {
        {"the profile's own separation", 0, 4 * 102, false, false},
        {"maximum black", 2, 4 * 4, false, true},
        {"minimum black", 3, 4 * 4, true, false},
        {"custom separation", 6, 4 * 102, false, false},
        {"keep separation draws nothing", 1, 0, false, false},
    };
    for (const BlackGraphRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Written directly, so the graph is drawn for exactly this type without a commit between.
        window->m_DlType = row.type;
        ui.messages.clear();
        window->DrawBlackGenerationGraph();
        const auto sent = ui.WithCommand(4154);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0].text, "clear");
        EXPECT_EQ(sent[2].text, "show");
        const std::string& script = sent[1].text;
        EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), row.lines);
        // Keeping the separation gives an empty script, so there are no lines to look at.
        if (row.lines == 0) continue;
        // Cyan first, drawn in the RGB of full cyan.
        EXPECT_EQ(script.rfind("c 0 ", 0), 0u) << script.substr(0, 40);
        if (row.lines == 16)
        {
            std::vector<std::string> lines;
            std::istringstream in(script);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            EXPECT_EQ(lines[1], "m 0 0");
            // The spelling tells the two cases apart: "l .8 " followed by a value for a curve that
            // rises, "l 0.8 0" for one still at zero. Maximum black holds cyan at zero and lets
            // black rise; minimum black does the opposite.
            EXPECT_EQ(lines[2].rfind("l .8 ", 0) == 0, row.cyanRises) << lines[2];
            EXPECT_EQ(lines[2] == "l 0.8 0", !row.cyanRises) << lines[2];
            EXPECT_EQ(lines[14].rfind("l .8 ", 0) == 0, row.blackRises) << lines[14];
            EXPECT_EQ(lines[15].rfind("l 1 ", 0), 0u);
        }
        else
        {
            // Sampled curves run over the whole range, from a move at 0 to a last segment at 1, in
            // the six-decimal spelling.
            EXPECT_NE(script.find("\nm 0.000000 "), std::string::npos);
            EXPECT_NE(script.find("\nl 1.000000 "), std::string::npos);
        }
    }
}
