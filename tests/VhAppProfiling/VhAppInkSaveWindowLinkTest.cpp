/*
 * Drives an ink-saving window through broadcast commands and checks what it reports, saves or
 * queues against measurements made with LittleCMS. The fixture gives the window a folder of its
 * own with one printer profile and a clock that moves when a test raises it, and it records the
 * messages sent to the user interface. Tests set options, send the save command, then read the
 * saved link back or inspect the recorded job. InkSaveLcms converts ink values to Lab through the
 * FOGRA29 profile, so colour error and ink use come from outside the window's own code. Recorded
 * messages pile up, so tests clear them before the step they want to judge.
 */
#include "VhAppInkSaveWindow.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhICCProfilerWindowTestTools.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// XDG_DATA_HOME must be set before the first call, because the path is built directly from the
// result of getenv. It must also point to scratch space: the fixture deletes the returned folder
// with all its contents before and after each test.
fs::path InkSaveLinkFolder()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
}

// The path is built on the first call and kept until the program ends, so the returned reference
// stays valid for callers that hold on to it or take c_str() from it.
const fs::path& InkSaveFograPeer()
{
    static const fs::path path = fs::path(VH_PRINTER_PEERS_DIR) / "fogra29_qm_l300.icc";
    return path;
}

class InkSaveLinkApplication : public VhApplication
{
};

// An opened ink-saving window on colprof's FOGRA29 profile, its only installed profile.
class VhAppInkSaveWindowLinkTest : public ::testing::Test
{
protected:
    // The order matters here. Old global data, stored ink-saving preferences and files from an
    // earlier run are cleared first, then the profile list is pointed at the folder and marked
    // dirty, and the window is created last so that it opens on exactly one profile, at index 0.
    void SetUp() override
    {
        VhGlobalDataReset();
        // SetClock hands back the clock it replaces, which TearDown puts back. The lambda reads
        // the fixture's own member, so it must not stay installed after the fixture is gone.
        clockBefore = VhAppInkSaveWindow::SetClock([this] { return now; });
        application.GetPreferences()->Remove("ICCInkSave");
        fs::remove_all(InkSaveLinkFolder());
        fs::create_directories(InkSaveLinkFolder());
        fs::copy_file(InkSaveFograPeer(), InkSaveLinkFolder() / "FOGRA29L.icc");
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(InkSaveLinkFolder().string().c_str()));
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        window = new VhAppInkSaveWindow();
        window->OpenWindow(0);
        // The handle is kept apart from the pointer because a test may close the window. TearDown
        // looks the handle up and sends the close command if the window still exists, without
        // touching the pointer.
        handle = window->GetHandle();
        // A small table keeps the computations short.
        Send(VhDeviceLinkGridSize, 9);
    }
    void TearDown() override
    {
        if (VhCommObject::FromHandle(handle)) Send(VhCloseWindow);
        VhAppInkSaveWindow::SetClock(clockBefore);
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetSystemFolders(VhProfileListMgr::DefaultSystemFolders());
        VhProfileListMgr::Instance()->SetDirty(true);
        fs::remove_all(InkSaveLinkFolder());
    }
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
              int32_t value2 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), value2));
    }
    // Runs Send and returns the error it raised. Code 0 means that none was raised, which is also
    // what the tests expect for a save that the user stops or declines.
    VhError ErrorOf(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
                    int32_t value2 = 0)
    {
        return VhErrorOf([&] { Send(command, value1, text, value2); });
    }
    // Returns the text of the last recorded enable message for a command and item: "1" for
    // enabled, "0" for disabled. The result "?" means that no such message was recorded since the
    // messages were last cleared, which is different from a disabled control.
    std::string Enabled(int32_t command, int32_t item = 0) const
    {
        std::string last = "?";
        for (const auto& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == command && message.value2 == item) last = message.text;
        return last;
    }
    // Directory iteration has no fixed order, so the names are sorted. Two listings can then be
    // compared directly to see whether a file appeared or vanished.
    std::vector<std::string> FolderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(InkSaveLinkFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    VhUIRecorder ui;
    InkSaveLinkApplication application;
    VhAppInkSaveWindow* window = nullptr;
    int32_t handle = 0;
    uint32_t now = 100000;
    std::function<uint32_t()> clockBefore;
};

// ΔE00 and coverage of a link on a set of inputs, read through LittleCMS.
struct InkSaveLinkStats
{
    double meanDE = 0.0;
    double p95DE = 0.0;
    double maxDE = 0.0;
    // Mean of C+M+Y+K in percent, so it can run up to 400. It stays 0 when the link could not be
    // opened or turned into a transform, and the first test uses that to tell an unusable link
    // from a good one.
    double meanCoverage = 0.0;
    double maxSum = 0.0;
    // Largest single C, M or Y value that comes out when black alone goes in, over the steps from
    // 10 to 100 %. A value near 0 means that pure black text stays free of coloured ink.
    double worstKOnlyCMY = 0.0;
    // Largest of the four output inks for an input of no ink at all, so a value near 0 means that
    // blank paper stays blank.
    double worstPaper = 0.0;
};

class InkSaveLcms
{
public:
    // A missing or unreadable profile leaves null handles instead of raising an error, so callers
    // check Ready before they convert anything. Optimization is switched off so that LittleCMS
    // evaluates the profile's own tables rather than a resampled version of them.
    InkSaveLcms()
    {
        m_Profile = cmsOpenProfileFromFile(InkSaveFograPeer().c_str(), "r");
        m_Lab = cmsCreateLab4Profile(nullptr);
        m_ToLab = cmsCreateTransform(m_Profile, TYPE_CMYK_DBL, m_Lab, TYPE_Lab_DBL,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        m_ToDevice = cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Profile, TYPE_CMYK_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    }
    ~InkSaveLcms()
    {
        if (m_ToDevice) cmsDeleteTransform(m_ToDevice);
        if (m_ToLab) cmsDeleteTransform(m_ToLab);
        if (m_Lab) cmsCloseProfile(m_Lab);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    // The object owns four LittleCMS handles and frees them in its destructor. A copy would free
    // the same handles a second time.
    InkSaveLcms(const InkSaveLcms&) = delete;
    InkSaveLcms& operator=(const InkSaveLcms&) = delete;

    bool Ready() const { return m_ToLab && m_ToDevice; }
    cmsCIELab Lab(const double cmyk[4]) const
    {
        cmsCIELab lab;
        cmsDoTransform(m_ToLab, cmyk, &lab, 1);
        return lab;
    }
    // The profile's own round trip of the inputs' colours, the floor of any link.
    InkSaveLinkStats RoundTrip(const std::vector<std::vector<double>>& inputs) const
    {
        return Measure(inputs,
                       [this](const double in[4], double out[4])
                       {
                           const cmsCIELab lab = Lab(in);
                           cmsDoTransform(m_ToDevice, &lab, out, 1);
                       });
    }
    // Measures a saved link file. If the file cannot be opened or used, the statistics come back
    // all zero, which would pass any upper bound on error or ink, so callers need to check that
    // the mean coverage is above 0 first.
    InkSaveLinkStats Link(const fs::path& link,
                          const std::vector<std::vector<double>>& inputs) const
    {
        InkSaveLinkStats stats;
        cmsHPROFILE profile = cmsOpenProfileFromFile(link.c_str(), "r");
        if (!profile) return stats;
        // A device link already holds both ends of the conversion, so there is no second profile
        // to pass and the output profile is null.
        cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                                     INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        if (transform)
            stats = Measure(inputs, [transform](const double in[4], double out[4])
                            { cmsDoTransform(transform, in, out, 1); });
        if (transform) cmsDeleteTransform(transform);
        cmsCloseProfile(profile);
        return stats;
    }

private:
    // Applies a conversion to each input and compares the Lab colour of the ink before and after,
    // both seen through the FOGRA29 profile. The inputs must not be empty, because the means
    // divide by their count and the largest error is read from the end of the list.
    InkSaveLinkStats Measure(const std::vector<std::vector<double>>& inputs,
                             const std::function<void(const double*, double*)>& apply) const
    {
        InkSaveLinkStats stats;
        std::vector<double> errors;
        for (const auto& in : inputs)
        {
            double out[4] = {0, 0, 0, 0};
            apply(in.data(), out);
            const cmsCIELab before = Lab(in.data());
            const cmsCIELab after = Lab(out);
            errors.push_back(cmsCIE2000DeltaE(&before, &after, 1, 1, 1));
            const double sum = out[0] + out[1] + out[2] + out[3];
            stats.meanCoverage += sum;
            stats.maxSum = std::max(stats.maxSum, sum);
        }
        // Besides the given inputs, a black-only ramp of 0, 10, ... 100 % is always run. Step 0 is
        // bare paper and is judged on all four inks, while the other ten steps are judged on C, M
        // and Y, since black is expected there. The ramp does not enter the means or the largest
        // sum.
        for (int k = 0; k <= 100; k += 10)
        {
            const double in[4] = {0, 0, 0, static_cast<double>(k)};
            double out[4] = {0, 0, 0, 0};
            apply(in, out);
            const double cmy = std::max({out[0], out[1], out[2]});
            if (k == 0)
                stats.worstPaper = std::max(cmy, out[3]);
            else
                stats.worstKOnlyCMY = std::max(stats.worstKOnlyCMY, cmy);
        }
        stats.meanCoverage /= static_cast<double>(inputs.size());
        std::sort(errors.begin(), errors.end());
        for (const double e : errors)
            stats.meanDE += e;
        stats.meanDE /= static_cast<double>(errors.size());
        // The list is sorted by now, so this picks the 95th percentile by position. With 2000
        // inputs it is element 1900, and with the 1296 of the grid it is element 1231.
        stats.p95DE = errors[errors.size() * 95 / 100];
        stats.maxDE = errors.back();
        return stats;
    }

    cmsHPROFILE m_Profile = nullptr;
    cmsHPROFILE m_Lab = nullptr;
    cmsHTRANSFORM m_ToLab = nullptr;
    cmsHTRANSFORM m_ToDevice = nullptr;
};

// 2000 seeded CMYK inputs within the profile's total ink.
std::vector<std::vector<double>> InkSaveInputs()
{
    // The fixed seed repeats the same inputs on every run, so the error limits in the test do not
    // meet new colours each time.
    std::mt19937 random(93);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::vector<std::vector<double>> inputs;
    while (inputs.size() < 2000)
    {
        // The braces make the four draws happen from left to right, so C, M, Y and K always take
        // the same numbers of the sequence. A draw of 90, 80, 70 and 70 adds up to 310 and is
        // thrown away, and the loop goes on until 2000 are kept.
        std::vector<double> cmyk = {value(random), value(random), value(random), value(random)};
        if (cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3] <= 300.0) inputs.push_back(cmyk);
    }
    return inputs;
}

void InkSavePrint(const char* name, const InkSaveLinkStats& stats)
{
    std::printf("%-10s dE00 mean %.2f p95 %.2f max %.2f, coverage %.1f %%, max sum %.1f\n", name,
                stats.meanDE, stats.p95DE, stats.maxDE, stats.meanCoverage, stats.maxSum);
}
} // namespace

// Saves one link with each method from 0 to 3 and measures them all on the same inputs. Two
// yardsticks are printed beside them: the profile's own round trip and a link made by collink. The
// saved links then serve as files to import and to drop on the profile choice, so the later parts
// depend on the loop having run.
TEST_F(VhAppInkSaveWindowLinkTest, EachMethodPrintsTheSameColoursWithLessInk)
{
    const InkSaveLcms lcms;
    ASSERT_TRUE(lcms.Ready());
    const std::vector<std::vector<double>> inputs = InkSaveInputs();
    double inputCoverage = 0.0;
    for (const auto& in : inputs)
        inputCoverage += in[0] + in[1] + in[2] + in[3];
    inputCoverage /= static_cast<double>(inputs.size());
    std::printf("inputs     coverage %.1f %%\n", inputCoverage);
    InkSavePrint("floor", lcms.RoundTrip(inputs));
    const InkSaveLinkStats peer =
        lcms.Link(fs::path(VH_INKSAVE_PEERS_DIR) / "fogra29_collink.icc", inputs);
    InkSavePrint("collink", peer);

    for (int32_t method = 0; method <= 3; ++method)
    {
        SCOPED_TRACE(method);
        Send(VhInkSaveMethod, method);
        Send(VhDeviceLinkTAC, 0, "300 Auto");
        // The advanced method replaces more of the grey by black than the standard one's 1 %.
        if (method == 1) Send(VhDeviceLinkReplaceCMY, 60);
        const std::string name = "inksave_" + std::to_string(method);
        Send(VhDeviceLinkProfileName, 0, name);
        ASSERT_EQ(ErrorOf(VhDeviceLinkSave).GetCode(), 0);
        const fs::path link = InkSaveLinkFolder() / (name + ".icc");
        ASSERT_TRUE(fs::exists(link));
        const InkSaveLinkStats stats = lcms.Link(link, inputs);
        InkSavePrint(name.c_str(), stats);
        ASSERT_GT(stats.meanCoverage, 0.0) << "LittleCMS could not use the link";
        EXPECT_LT(stats.meanCoverage, inputCoverage);
        EXPECT_LE(stats.worstKOnlyCMY, 0.5);
        EXPECT_LE(stats.worstPaper, 0.5);
        EXPECT_LE(stats.maxSum, 300.5);
        // Methods 0 to 2 must keep the mean colour error within 0.5 of collink's. Method 3 is left
        // out of the colour limit but still has to meet the limits on ink, pure black and paper.
        if (method < 3)
        {
            EXPECT_LE(stats.meanDE, peer.meanDE + 0.5);
        }
    }

    // A dropped ink-saving link gives its settings to a new preset; other profiles are refused.
    struct InkSaveImportRow
    {
        const char* name;
        fs::path file;
        bool refused;
    };
    const InkSaveImportRow imports[] = {
        {"an ink-saving link", InkSaveLinkFolder() / "inksave_3.icc", false},
        {"a link without the method", fs::path(VH_INKSAVE_PEERS_DIR) / "fogra29_collink.icc", true},
        {"a printer profile", InkSaveLinkFolder() / "FOGRA29L.icc", true},
    };
    for (const InkSaveImportRow& row : imports)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        Send(VhOpen, 0, row.file.string());
        const auto errors = ui.WithCommand(VhShowError);
        EXPECT_TRUE(ui.WithCommand(VhShowNotification).empty());
        if (row.refused)
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].text.find("unsupported profile class"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("Name", "")), "inksave_3 (imported)");
        EXPECT_EQ(window->GetInkSaveMode(), 3);
        EXPECT_EQ(VhTestStr(window->GetPresets().GetValue("InkSaveMode", "")), "3");
    }

    // A link dropped on the profile choice selects its destination profile when it is listed.
    fs::copy_file(fs::path(VH_PRINTER_PEERS_DIR) / "tr003_qm_l300.icc",
                  InkSaveLinkFolder() / "TR003.icc");
    // A list refresh waits while a change of the total ink is not committed.
    Send(VhUpdateICCProfiles);
    // The clock has stood still since the total ink was sent in the loop, so the refresh is held
    // back and the new file is not seen yet. Moving the time on by 2001 and sending command 0 lets
    // the next refresh through. The count then becomes 2, not 6, because the four saved links in
    // the same folder are not listed as profiles.
    EXPECT_EQ(window->GetProfileCount(), 1);
    now += 2001;
    Send(0);
    Send(VhUpdateICCProfiles);
    ASSERT_EQ(window->GetProfileCount(), 2);
    // Selects the other profile first, so that the drop below has something to change. inksave_0
    // was made from FOGRA29L, and the selection must go back to index 0.
    Send(VhDeviceLinkICCDst, 1);
    ASSERT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "TR003.icc");
    ui.messages.clear();
    Send(VhDeviceLinkICCDst, -1, (InkSaveLinkFolder() / "inksave_0.icc").string());
    EXPECT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "FOGRA29L.icc");
    ASSERT_FALSE(ui.WithCommand(VhDeviceLinkICCDst).empty());
    EXPECT_EQ(ui.WithCommand(VhDeviceLinkICCDst).front().value1, 0);
    // A file whose name is not listed changes nothing.
    ui.messages.clear();
    Send(VhDeviceLinkICCDst, -1, "/usr/share/color/icc/colord/sRGB.icc");
    EXPECT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "FOGRA29L.icc");
    EXPECT_TRUE(ui.WithCommand(VhDeviceLinkICCDst).empty());
}

// The 6^4 grid of device values from 0 to 100 %.
std::vector<std::vector<double>> InkSaveGrid()
{
    // Gives 1296 inputs, up to 100 % of all four inks. That corner asks for 400 %, far above any
    // limit used here, so the largest output sum shows the limit that the link really applies.
    std::vector<std::vector<double>> grid;
    for (int c = 0; c <= 100; c += 20)
        for (int m = 0; m <= 100; m += 20)
            for (int y = 0; y <= 100; y += 20)
                for (int k = 0; k <= 100; k += 20)
                    grid.push_back({double(c), double(m), double(y), double(k)});
    return grid;
}

// The number at the start of a text, and the one after "~" in the summary's "~N% TAC".
double InkSaveShownNumber(const std::string& text)
{
    return std::atof(text.c_str());
}

// Searches backwards from "% TAC" for the nearest "~", so an earlier "~" in the text does no harm.
// From "~321% TAC" it reads 321, as atof stops at the percent sign. If either mark is missing the
// result is -1, which cannot match a real ink total.
double InkSaveSummaryTotal(const std::string& summary)
{
    const std::string::size_type at = summary.find("% TAC");
    const std::string::size_type tilde = summary.rfind('~', at);
    if (at == std::string::npos || tilde == std::string::npos) return -1.0;
    return std::atof(summary.c_str() + tilde + 1);
}

// Under "Auto" the separation starts from the profile's total and may find its darkest colour
// with less ink: the Max-Ink field, the summary beside it and the saved link all name the total
// the link takes, once "Auto" is chosen and after a change of profile. The field once showed the
// profile's 353 % beside the summary's and the link's 321 % on colprof's FOGRA39 profile without
// an ink limit. Read back by LittleCMS on the 6^4 grid, on the Lab and the XYZ connection space.
TEST_F(VhAppInkSaveWindowLinkTest, UnderAutoTheFieldTheSummaryAndTheLinkNameOneTotal)
{
    fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / "fogra39_v2.icc",
                  InkSaveLinkFolder() / "FOGRA39L.icc");
    fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / "fogra39_xyz_v2.icc",
                  InkSaveLinkFolder() / "FOGRA39X.icc");
    Send(VhUpdateICCProfiles);
    ASSERT_EQ(window->GetProfileCount(), 3);
    // These conversions go through the FOGRA29 profile while the links below are built on FOGRA39,
    // so the colour errors in the statistics carry no meaning in this test. The ink sums do not
    // depend on that profile, and the largest sum is what gets checked.
    const InkSaveLcms lcms;
    ASSERT_TRUE(lcms.Ready());
    const std::vector<std::vector<double>> grid = InkSaveGrid();
    const auto last = [this](int32_t command)
    {
        const auto messages = ui.WithCommand(command);
        return messages.empty() ? std::string() : messages.back().text;
    };
    struct InkSaveAutoRow
    {
        const char* name;
        int32_t profile;
        const char* file;
        bool chooseAuto;
        // The link's largest total on the grid may lie this far below the figure shown.
        double tolerance;
    };
    // The rows run in order on one window. The second does not choose "Auto" again, so it checks
    // that the choice made in the first survives a change of profile and that the total shown
    // follows the new profile.
    const InkSaveAutoRow rows[] = {
        {"Auto chosen on the Lab connection", 1, "FOGRA39L.icc", true, 1.5},
        {"then the profile changed to the XYZ connection", 2, "FOGRA39X.icc", false, 1.5},
    };
    // Starts from a fixed total with another word, so that choosing "Auto" in the first row is a
    // real change of state.
    Send(VhDeviceLinkTAC, 0, "260 BalanceCMY");
    for (const InkSaveAutoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(VhDeviceLinkICCDst, row.profile);
        ASSERT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), row.file);
        // As the page sends it: the slider's number with the word of the item chosen.
        if (row.chooseAuto) Send(VhDeviceLinkTAC, 0, "260 Auto");
        now += 2001;
        Send(0);
        // Clearing right before the update makes the helper above read what this one update shows,
        // not texts left over from earlier commands.
        ui.messages.clear();
        window->UpdateControls();
        const double field = InkSaveShownNumber(last(VhDeviceLinkTAC));
        const double summary = InkSaveSummaryTotal(last(VhICCProfilerKPoint));
        std::printf("%s: profile %.1f, field \"%s\", summary \"%s\"\n", row.file,
                    window->GetProfileInkTotal(), last(VhDeviceLinkTAC).c_str(),
                    last(VhICCProfilerKPoint).c_str());
        EXPECT_NE(last(VhDeviceLinkTAC).find("Auto"), std::string::npos);
        EXPECT_EQ(Enabled(VhDeviceLinkTAC), "0") << "the profile's total is not the user's";
        EXPECT_EQ(field, summary);
        EXPECT_LE(field, window->GetProfileInkTotal() + 0.5);

        // The name already ends in ".icc", and the link is looked up under exactly that name, so
        // the save must not add the ending a second time.
        const std::string name = std::string("auto_") + row.file;
        Send(VhDeviceLinkProfileName, 0, name);
        ASSERT_EQ(ErrorOf(VhDeviceLinkSave).GetCode(), 0);
        const InkSaveLinkStats stats = lcms.Link(InkSaveLinkFolder() / name, grid);
        std::printf("%s: the link's largest total %.1f\n", row.file, stats.maxSum);
        // The link may exceed the shown figure by rounding at most, and may not fall far below it.
        // With 321 shown, a largest sum from 319.5 to 321.5 passes.
        EXPECT_LE(stats.maxSum, field + 0.5);
        EXPECT_GE(stats.maxSum, field - row.tolerance);
    }
}

TEST_F(VhAppInkSaveWindowLinkTest, AStopDuringTheComputationLeavesNoFile)
{
    const std::vector<std::string> before = FolderFiles();
    int reports = 0;
    // The recorder calls this for messages as they are sent, so the stop arrives from inside the
    // running computation, at its third progress report. The counter goes up on progress messages
    // alone, and the test for exactly 3 sends a single stop.
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        if (message.command == VhDeviceLinkProgress && ++reports == 3)
            VhCommObject::Broadcast(VhCommMessage(VhDeviceLinkStop, handle, 0, "", 0));
        return 0;
    };
    ui.messages.clear();
    EXPECT_EQ(ErrorOf(VhDeviceLinkSave).GetCode(), 0);
    // The callback refers to a local counter, so it is removed before the test ends and TearDown
    // sends its own messages.
    ui.answer = nullptr;
    EXPECT_GE(reports, 3);
    EXPECT_EQ(FolderFiles(), before);
    EXPECT_EQ(Enabled(VhDeviceLinkStop), "0");
    EXPECT_EQ(Enabled(VhDeviceLinkSave), "1");
    EXPECT_TRUE(ui.WithCommand(VhShowError).empty());
}

// No name is typed, so the save uses the profile's name followed by "_Default", which is the file
// written beforehand. The question 1004 is answered by 1006 with value 0, sent to the handle that
// the question carries. The absence of progress messages shows that the question comes before any
// computation.
TEST_F(VhAppInkSaveWindowLinkTest, CancellingTheOverwriteQuestionKeepsTheOldFile)
{
    const fs::path existing = InkSaveLinkFolder() / "FOGRA29L_Default.icc";
    VhWriteTestFile(existing, "the user's link");
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        if (message.command == 1004)
            VhCommObject::Broadcast(VhCommMessage(1006, message.value1, 0, "", 0));
        return 0;
    };
    ui.messages.clear();
    EXPECT_EQ(ErrorOf(VhDeviceLinkSave).GetCode(), 0);
    ui.answer = nullptr;
    const auto questions = ui.WithCommand(1004);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].target, 0);
    EXPECT_NE(questions[0].text.find("\n" + existing.string()), std::string::npos);
    EXPECT_EQ(VhReadTestFile(existing), "the user's link");
    EXPECT_TRUE(ui.WithCommand(VhDeviceLinkProgress).empty());
}

TEST_F(VhAppInkSaveWindowLinkTest, BatchProfilingQueuesOneJobAndComputesNothing)
{
    const GlobalSetting batch("BatchProfiling", "1");
    struct InkSaveBatchRow
    {
        const char* name;
        int32_t flags;
        bool exists;
        int32_t options;
    };
    // Links the flags sent with the save to the options of the queued job. Flags 3 must give bits
    // 12, 13 and 14 together, and flag 8 must give bit 2. The last row keeps the flags at 0 and
    // shows that an existing file leads to one question and no extra option.
    const InkSaveBatchRow rows[] = {
        {"plain", 0, false, 0},
        {"job bits", 3, false, (1 << 12) | (1 << 13) | (1 << 14)},
        {"report", 8, false, 1 << 2},
        {"over an existing file", 0, true, 0},
    };
    const fs::path target = InkSaveLinkFolder() / "FOGRA29L_Default.icc";
    for (const InkSaveBatchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so the counts of one opening and one job hold for that row
        // alone.
        RecordingQueue queue;
        if (row.exists) VhWriteTestFile(target, "old");
        ui.answer = [](const VhUIRecorder::Message& message)
        {
            // The answer value 1 agrees to overwrite, where the test above sends 0 to decline.
            if (message.command == 1004)
                VhCommObject::Broadcast(VhCommMessage(1006, message.value1, 1, "", 0));
            return 0;
        };
        ui.messages.clear();
        EXPECT_EQ(ErrorOf(VhDeviceLinkSave, 0, "", row.flags).GetCode(), 0);
        ui.answer = nullptr;
        EXPECT_EQ(ui.WithCommand(1004).size(), row.exists ? 1u : 0u);
        EXPECT_EQ(queue.opened, 1);
        ASSERT_EQ(queue.jobs.size(), 1u);
        const RecordingQueue::Job& job = queue.jobs[0];
        EXPECT_EQ(job.path, target.string());
        EXPECT_EQ(job.kind, 4);
        EXPECT_EQ(job.options, row.options);
        EXPECT_EQ(VhTestStr(job.settings.GetString("ProfileType", "")), "DeviceLink");
        EXPECT_EQ(VhTestStr(job.settings.GetString("SrcProfile", "")),
                  (InkSaveLinkFolder() / "FOGRA29L.icc").string());
        // The table size that SetUp chose must travel with the job, since the computation happens
        // later from these settings.
        EXPECT_EQ(VhTestStr(job.settings.GetString("GridA2B0", "")), "9");
        // Nothing ran here: no progress, no stop button.
        EXPECT_TRUE(ui.WithCommand(VhDeviceLinkProgress).empty());
        EXPECT_EQ(Enabled(VhDeviceLinkStop), "?");
        fs::remove(target);
    }
}

TEST_F(VhAppInkSaveWindowLinkTest, ThePartnerEditionPrefixesTheFileName)
{
    const GlobalSetting batch("BatchProfiling", "1");
    const GlobalSetting edition("Pelto-Tolmar", "1");
    struct InkSavePrefixRow
    {
        const char* name;
        const char* typed;
        const char* saved;
        bool reported;
    };
    // Both typed names must end up as the same file. The prefix is added when it is absent and not
    // doubled when it is already there, and a name that had to change is reported once more than
    // one that did not.
    const InkSavePrefixRow rows[] = {
        {"without the prefix", "mylink", "Tolmar-mylink.icc", true},
        {"with the prefix", "Tolmar-mylink", "Tolmar-mylink.icc", false},
    };
    for (const InkSavePrefixRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingQueue queue;
        // The name is sent before the messages are cleared, so any reply to the typing is not
        // counted among those that the save causes.
        Send(VhDeviceLinkProfileName, 0, row.typed);
        ui.messages.clear();
        EXPECT_EQ(ErrorOf(VhDeviceLinkSave).GetCode(), 0);
        ASSERT_EQ(queue.jobs.size(), 1u);
        EXPECT_EQ(fs::path(queue.jobs[0].path).filename(), row.saved);
        EXPECT_EQ(VhTestStr(queue.jobs[0].settings.GetString("ProfileSize", "")), "2");
        const auto names = ui.WithCommand(VhDeviceLinkProfileName);
        ASSERT_FALSE(names.empty());
        // The changed name is reported first; the control update at the end sends one too.
        EXPECT_EQ(names.front().text, row.saved);
        EXPECT_EQ(names.size(), row.reported ? 2u : 1u);
    }
}
