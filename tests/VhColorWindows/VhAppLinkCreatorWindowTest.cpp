/*
 * Tests for the link creator window, driven mostly the way a user interface drives it: a command
 * is broadcast to the window's handle, and the replies are read from the messages that a recorder
 * has collected. A shared fixture owns the application, the recorder and the handles of the opened
 * windows, and clears the recorded messages before a command so that a reply can be tied to it.
 * Source and destination colours are small synthetic sets or charts read from image files, paired
 * by column number. Saved links are run through LittleCMS and compared with the destination set,
 * while batch runs end in a recording queue whose profilers are asked for their options. Global
 * settings, profile folders and stored preferences outlive a single window, so the tests put them
 * back after use.
 */
#include "VhAppLinkCreatorWindow.h"

#include "VhAppProfilingTaskMgr.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhChartImageGrid.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhModuleMgr.h"
#include "VhPixMap.h"
#include "VhPixMapTiff.h"
#include "VhPredefinedColorCharts.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A small link grid keeps the computations short; the test data are a smooth channel mix.
constexpr int32_t kLinkCreatorTestGrid = 5;

// Gives access to the protected application name, so that a test can change it while a window is
// already open.
class LinkCreatorTestApplication : public VhApplication
{
public:
    void SetName(const char* name) { m_ApplicationName = name; }
};

// Holds a global setting for the length of a scope. It has to be a named local: an unnamed
// temporary would put the old value back at the end of its own statement.
class LinkCreatorGlobalSetting
{
public:
    // The old value is read in the initialiser list, which runs before the body overwrites the
    // setting. Swapping the two would save the new value as the old one.
    LinkCreatorGlobalSetting(const char* key, const char* value)
        : m_Key(key), m_Old(VhGlobalDataGetString(key, "", false))
    {
        VhGlobalDataSetString(key, value);
    }
    ~LinkCreatorGlobalSetting() { VhGlobalDataSetString(m_Key, m_Old); }
    // A copy would write the old value back a second time, at the end of its own life, and could
    // undo a setting made in between.
    LinkCreatorGlobalSetting(const LinkCreatorGlobalSetting&) = delete;
    LinkCreatorGlobalSetting& operator=(const LinkCreatorGlobalSetting&) = delete;

private:
    VhString m_Key;
    VhString m_Old;
};

// The batch profiler as the link creator sees it: it keeps what it is given.
class LinkCreatorRecordingQueue : public VhBatchJobQueue
{
public:
    // What one AddJob call passed besides the profiler. The member order matters because AddJob
    // fills it by position.
    struct Job
    {
        VhFileSpec target;
        int32_t format;
        int32_t options;
        int32_t kind;
    };
    // The queue registers itself on construction, so a test creates it before the save or
    // CreateLink call it wants to observe. Two of them must not overlap: the destructor registers
    // null, whichever queue is current at that moment.
    LinkCreatorRecordingQueue() { VhSetBatchJobQueue(this); }
    ~LinkCreatorRecordingQueue() override
    {
        VhSetBatchJobQueue(nullptr);
        // The recorder owns the profilers handed to it and frees them here. Their options can
        // therefore be read until the queue goes out of scope, and not after that.
        for (void* profiler : profilers)
            VhFreeVhProfilerRef(profiler);
    }
    void OpenWindow() override { ++opened; }
    void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t profileFormat,
                int32_t options, int32_t kind) override
    {
        // Both vectors grow by one entry per call, so the same index in profilers and jobs
        // describes the same job.
        profilers.push_back(profiler);
        jobs.push_back({target, profileFormat, options, kind});
    }
    int opened = 0;
    std::vector<void*> profilers;
    std::vector<Job> jobs;
};

// A CMYK grid of three levels per channel, and what a press "made" of it: a smooth channel mix
// that a link grid reproduces.
VhMatrix LinkCreatorSourceSet()
{
    // The last loop runs fastest, so patch n has the level indexes n / 27, n / 9 % 3, n / 3 % 3
    // and n % 3. Patch 0 is bare paper, patch 4 is (0, 0, 40, 40), patch 79 is (100, 100, 100, 40)
    // and patch 80 is full ink in all four channels. Several tests count on these positions.
    const double levels[] = {0.0, 40.0, 100.0};
    VhMatrix colors(4, 81, VhColorTypeCMYK);
    int32_t n = 0;
    for (double c : levels)
        for (double m : levels)
            for (double y : levels)
                for (double k : levels)
                {
                    colors(0, n) = c;
                    colors(1, n) = m;
                    colors(2, n) = y;
                    colors(3, n) = k;
                    ++n;
                }
    return colors;
}

// Builds the destination column by column, so patch n of the result belongs to patch n of the
// source. The mix is linear, which is why interpolation between the few nodes of a small table can
// follow it.
VhMatrix LinkCreatorPressSet(const VhMatrix& source)
{
    VhMatrix colors(4, source.GetCols(), VhColorTypeCMYK);
    for (int32_t n = 0; n < source.GetCols(); ++n)
    {
        // The factors of a channel add up to at most 0.95, which keeps the results within 0 to
        // 100. Full ink (100, 100, 100, 100) becomes (95, 90, 90, 95), and paper white stays 0.
        colors(0, n) = 0.85 * source(0, n) + 0.1 * source(1, n);
        colors(1, n) = 0.9 * source(1, n);
        colors(2, n) = 0.8 * source(2, n) + 0.1 * source(0, n);
        colors(3, n) = 0.95 * source(3, n);
    }
    return colors;
}

// Writes the set as a CGATS text table. The five fields are the sample number and the four inks,
// the number of sets is taken from the matrix, and the sample numbers start at 1 although the
// columns start at 0. The matrix must have at least four rows.
std::string LinkCreatorCmykChart(const VhMatrix& colors)
{
    std::ostringstream text;
    text << "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y "
            "CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
         << colors.GetCols() << "\nBEGIN_DATA\n";
    for (int32_t n = 0; n < colors.GetCols(); ++n)
        text << n + 1 << " " << colors(0, n) << " " << colors(1, n) << " " << colors(2, n) << " "
             << colors(3, n) << "\n";
    text << "END_DATA\n";
    return text.str();
}

// An RGB chart image: white, a grey chart area from (5, 5) on, and the bar code's nine cells
// (5 pixels wide from x = 5, rows 0 to 4) black where a bit of the code is set.
VhObjectPtr<VhPixMap> MakeLinkChartImage(int32_t code)
{
    // The chart area covers the pixels from (5, 5) to the right and lower edges, 265 by 260
    // pixels.
    constexpr int32_t width = 270, height = 265;
    VhObjectPtr<VhPixMap> image(new VhPixMap, true);
    image->Create(width, height, VhColorTypeRGB, VhPixMapFormat8, 0, 255);
    // One grey row serves for the whole area. With the same level everywhere a patch reads as 128
    // no matter which grid the code selects.
    const std::vector<uint8_t> grey(size_t(width - 5) * 3, 128);
    for (int32_t y = 5; y < height; ++y)
        image->SetPixels8(5, y, width - 5, 1, grey.data());
    const std::vector<uint8_t> black(5 * 5 * 3, 0);
    // Bit b is drawn at x = 10 + 5b, so the first of the nine cells, at x = 5, is not touched.
    // Code 12 has bits 2 and 3 set and blackens x = 20 to 29. The cells end at row 4, just above
    // the grey area.
    for (int32_t bit = 0; bit < 8; ++bit)
        if (code & (1 << bit)) image->SetPixels8(5 + 5 * (bit + 1), 0, 5, 5, black.data());
    return image;
}

// Runs a set through a saved link and returns four values per patch, so channel i of patch n is at
// n * 4 + i. The double formats of LittleCMS carry ink in percent, the same scale as the matrices,
// so nothing is converted on the way in or out.
std::vector<double> LinkCreatorThroughLittleCms(const fs::path& link, const VhMatrix& colors)
{
    // The output starts at -1, which is outside the ink range. If the profile or the transform
    // cannot be created, the callers still get a vector of the size they index, and its values
    // show up as wrong.
    std::vector<double> in, out(size_t(colors.GetCols()) * 4, -1.0);
    for (int32_t n = 0; n < colors.GetCols(); ++n)
        for (int32_t i = 0; i < 4; ++i)
            in.push_back(colors(i, n));
    cmsHPROFILE profile = cmsOpenProfileFromFile(link.c_str(), "r");
    EXPECT_NE(profile, nullptr);
    if (!profile) return out;
    // A device link describes both ends of the conversion in one profile, which is why the
    // transform below gets no output profile.
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigLinkClass);
    cmsHTRANSFORM run =
        cmsCreateTransform(profile, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, 0, cmsFLAGS_NOCACHE);
    EXPECT_NE(run, nullptr);
    if (run)
    {
        cmsDoTransform(run, in.data(), out.data(), cmsUInt32Number(colors.GetCols()));
        cmsDeleteTransform(run);
    }
    cmsCloseProfile(profile);
    return out;
}

// Windows are remembered by handle, not by pointer, because some tests close a window themselves.
// TearDown then looks the handle up again instead of touching an object that may be gone.
class VhAppLinkCreatorWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The answer callback goes first. It may refer to locals of the finished test, and closing
        // the windows can still send messages to the recorder.
        ui.answer = nullptr;
        for (int32_t handle : handles)
            if (auto* window =
                    dynamic_cast<VhAppLinkCreatorWindow*>(VhCommObject::FromHandle(handle)))
                window->Close();
        // The stored settings are removed after the windows have closed, because closing a window
        // is what writes this block. In the other order the block would be left behind.
        if (VhDataBase* preferences = application.GetPreferences())
            preferences->Remove("LinkCreator");
    }
    // Opens a window and notes its handle for TearDown. Open reads the stored settings, so a test
    // that wants remembered values must write them to the preferences before this call. The caller
    // gets a plain pointer that is good until the window is closed.
    VhAppLinkCreatorWindow* NewWindow(uint32_t inputKinds)
    {
        auto* window = new VhAppLinkCreatorWindow(false, inputKinds);
        window->Open(0);
        handles.push_back(window->GetHandle());
        return window;
    }
    // Source and destination sets of the link test on a window that takes both input kinds.
    VhAppLinkCreatorWindow* NewLinkWindow()
    {
        // The source is set before the destination, so the second call finds both halves of the
        // pair, and the window ends up with 81 matching patches and can save.
        VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages | VhLinkInputTexts);
        window->SetColors(LinkCreatorSourceSet(), nullptr);
        window->SetDestinationColors(LinkCreatorPressSet(LinkCreatorSourceSet()));
        return window;
    }
    // Sends one command the way the user interface would, and returns when the window has handled
    // it; the tests read the replies straight afterwards. Clearing the recorder first makes those
    // replies belong to this command alone.
    void Send(VhAppLinkCreatorWindow* window, int32_t command, int32_t value1 = 0,
              const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, window->GetHandle(), value1, VhString(text.c_str()), value2));
    }
    // Searches backwards, so it finds the latest matching message. INT32_MIN stands for no
    // condition on value1. The returned pointer leads into the recorder's list, so it must not be
    // used after the next Send, which clears that list.
    const VhUIRecorder::Message* Last(int32_t command, int32_t value1 = INT32_MIN) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command && (value1 == INT32_MIN || it->value1 == value1))
                return &*it;
        return nullptr;
    }
    std::string Verdict() const
    {
        const VhUIRecorder::Message* line = Last(VhColorSetInfo, 8);
        return line ? line->text : "(none)";
    }
    // Saves through the window's name pattern into the test folder.
    int32_t SaveLink(VhAppLinkCreatorWindow* window, const fs::path& file, int32_t flags = 0)
    {
        // The path contains no placeholder, so as a pattern it names exactly this file. The
        // messages are cleared again afterwards, which leaves just those of the save itself for
        // the caller. The result is the error code of the save, 0 if there was none, and the flags
        // travel in the second value of the message.
        Send(window, VhLinkCreatorProfileName, 0, file.string());
        ui.messages.clear();
        return VhErrorOf(
                   [&]
                   {
                       VhCommObject::Broadcast(VhCommMessage(VhLinkCreatorSave, window->GetHandle(),
                                                             0, VhString(""), flags));
                   })
            .GetCode();
    }

    // Members are destroyed in reverse order, so the application is there before the recorder and
    // outlives it.
    LinkCreatorTestApplication application;
    VhUIRecorder ui;
    std::vector<int32_t> handles;
};
} // namespace

// The dispatcher's window opens free, for chart images only, and tells its user interface the
// empty sets and the settings in order; the task manager's window is embedded in its page.
TEST_F(VhAppLinkCreatorWindowTest, DispatcherAndTaskManagerOpenTheirWindows)
{
    const VhCommandFactory open = VhFindCommandFactory(4040);
    ASSERT_NE(open, nullptr);
    open(VhCommMessage(4040, 0, 0, VhString(""), 0));
    // The factory's result is not used here. The window announces itself in the first message,
    // whose value1 is its handle, and that is how the test gets hold of it.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().command, 4040);
    EXPECT_EQ(ui.messages.front().target, 0);
    auto* window =
        dynamic_cast<VhAppLinkCreatorWindow*>(VhCommObject::FromHandle(ui.messages.front().value1));
    ASSERT_NE(window, nullptr);
    // The handle is stored as soon as it is known, so TearDown closes the window even if a later
    // assertion ends the test.
    handles.push_back(window->GetHandle());
    EXPECT_FALSE(window->IsEmbedded());
    EXPECT_EQ(window->GetInputKinds(), VhLinkInputImages);
    EXPECT_STREQ(window->ClassName(), "VhAppColorWindow");

    const auto first = std::find_if(ui.messages.begin(), ui.messages.end(),
                                    [](const VhUIRecorder::Message& m)
                                    { return m.command == VhColorOpenCmpFile; });
    // Guards the indexing below: the table has 15 steps. It also catches the case that no such
    // message was sent, since the distance is then 0.
    ASSERT_GE(ui.messages.end() - first, 15);
    struct LinkOpenStep
    {
        int32_t command;
        int32_t value1;
        const char* text;
    };
    // The steps must follow one another without other messages in between. A null text marks the
    // one row whose text is merely searched for a name, and the last row says that saving is
    // disabled while there are no colours.
    const LinkOpenStep steps[] = {
        {VhColorOpenCmpFile, 0, ""},
        {VhColorSetInfo, 1, ""},
        {VhColorSetInfo, 2, ""},
        {VhColorSetInfo, 3, ""},
        {VhColorSetInfo, 4, ""},
        {VhColorSetInfo, 5, ""},
        {VhColorSetInfo, 6, ""},
        {VhColorSetInfo, 7, ""},
        {VhColorSetInfo, 8, ""},
        {VhLinkCreatorProfileSize, -2, ""},
        {VhLinkCreatorProfileFormat, 0, ""},
        {VhLinkCreatorException, 0, nullptr},
        {VhLinkCreatorExceptionRange, 0, ""},
        {VhLinkCreatorBypassK, 100, ""},
        {VhSupportsCommand, VhLinkCreatorSave, "0"},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        const VhUIRecorder::Message& got = *(first + std::ptrdiff_t(i));
        EXPECT_EQ(got.command, steps[i].command);
        EXPECT_EQ(got.value1, steps[i].value1);
        if (steps[i].text)
            EXPECT_EQ(got.text, steps[i].text);
        else
            EXPECT_NE(got.text.find("Purify"), std::string::npos) << "the exception flag names";
    }
    EXPECT_EQ(window->GetNameBuilder().GetDefaultPattern(), "$[SRC_NAME]_$[COLOR_SPACE]");

    const VhTaskWindowFactory embed = VhFindTaskWindowFactory(4040);
    ASSERT_NE(embed, nullptr);
    // Without this the front message would still be the one from the first window.
    ui.messages.clear();
    constexpr int32_t owner = 777;
    VhCommObject* model = embed(owner);
    ASSERT_NE(model, nullptr);
    auto* embedded = dynamic_cast<VhAppLinkCreatorWindow*>(model);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(ui.messages.front().command, 4040);
    EXPECT_EQ(ui.messages.front().target, owner);
    EXPECT_EQ(embedded->GetPartner(), owner);
    EXPECT_TRUE(embedded->IsEmbedded());
    EXPECT_EQ(embedded->GetInputKinds(), VhLinkInputImages | VhLinkInputTexts);
    // Close requests are the task manager's business.
    embedded->HandleMessage(VhCommMessage(VhCloseWindow, owner, 0, VhString(""), 0));
    EXPECT_TRUE(VhCommObject::IsRegistered(embedded));
    // Called directly, Close does end the embedded window, unlike the message above. The reference
    // returned by the factory is given back after that, so the pointers stay usable up to here.
    embedded->Close();
    model->Release();
}

// Chart text files open only where the window takes them; the sets are then paired for saving.
TEST_F(VhAppLinkCreatorWindowTest, TextChartsOpenOnlyWithTheirInputKind)
{
    const VhMatrix source = LinkCreatorSourceSet();
    const fs::path srcFile = VhTestFolder() / "press_a.txt";
    const fs::path dstFile = VhTestFolder() / "press_b.txt";
    VhWriteTestFile(srcFile, LinkCreatorCmykChart(source));
    VhWriteTestFile(dstFile, LinkCreatorCmykChart(LinkCreatorPressSet(source)));

    // The methods are called directly here so that their error codes can be compared. Both ways
    // in, for the source and for the destination, have to refuse the text file.
    VhAppLinkCreatorWindow* free = NewWindow(VhLinkInputImages);
    EXPECT_EQ(VhErrorOf([&] { free->OpenFile(VhFileSpec(srcFile.c_str())); }).GetCode(),
              VhWrongDataType);
    EXPECT_EQ(VhErrorOf([&] { free->OpenDestination(VhFileSpec(dstFile.c_str())); }).GetCode(),
              VhWrongDataType);
    // A refused file leaves the source set as it was, which is empty.
    EXPECT_EQ(free->GetColors().GetCols(), 0);

    VhAppLinkCreatorWindow* embedded = NewWindow(VhLinkInputImages | VhLinkInputTexts);
    Send(embedded, VhOpen, 0, srcFile.string());
    EXPECT_EQ(embedded->GetColors().GetCols(), 81);
    Send(embedded, VhColorOpenCmpFile, 0, dstFile.string());
    EXPECT_EQ(embedded->GetDestColors().GetCols(), 81);
    EXPECT_EQ(embedded->GetLinkColors().GetType(), VhColorTypeCMYK);
    const VhUIRecorder::Message* opened = Last(VhColorOpenCmpFile);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->text, "press_b.txt");
    const VhUIRecorder::Message* name = Last(VhLinkCreatorProfileName);
    ASSERT_NE(name, nullptr);
    // The name comes from the default pattern with the destination file's base name and the colour
    // space of the link: press_b and CMYK give "press_b_CMYK.icc". Although the placeholder is
    // called SRC_NAME, the source file press_a does not appear.
    EXPECT_EQ(name->text, "press_b_CMYK.icc");
    const VhUIRecorder::Message* save = Last(VhSupportsCommand, VhLinkCreatorSave);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text, "1");
    // A dash means that no test of the data check had anything to report.
    EXPECT_EQ(Verdict(), "-");
}

// The data check's verdict is the first test that applies.
TEST_F(VhAppLinkCreatorWindowTest, DataCheckVerdicts)
{
    const VhMatrix source = LinkCreatorSourceSet();
    // One destination set and the verdict it must lead to. The destination is a plain function
    // pointer, so its lambdas cannot capture anything; they get the source set exactly as the
    // window has it, including a repeated patch.
    struct LinkVerdictRow
    {
        const char* name;
        VhMatrix (*destination)(const VhMatrix& source);
        const char* verdict;
        // Patch 80 of the source repeats patch 79.
        bool twinSource = false;
    };
    const LinkVerdictRow rows[] = {
        {"fewer patches",
         [](const VhMatrix& s)
         {
             // The copy is unshared before it is changed, so that the change stays in the
             // destination. Removing one column leaves 80 patches against 81.
             VhMatrix d = s;
             d.Unshare();
             d.RemoveColumn(0);
             return d;
         },
         "Bad data"},
        {"n-colour destination without channel descriptions",
         [](const VhMatrix& s)
         {
             // The values equal the source values, which alone would read as "No editing". The
             // verdict about the colorants shows that this test comes earlier. The type is set
             // again after the columns have been copied from a CMYK matrix.
             VhMatrix d(4, s.GetCols(), VhColorTypeNCLR(4));
             for (int32_t n = 0; n < s.GetCols(); ++n)
                 d.SetColumn(n, s.GetColumn(n));
             d.SetType(VhColorTypeNCLR(4));
             return d;
         },
         "Unknown colorant(s)"},
        {"the destination is the source", [](const VhMatrix& s) { return s; }, "No editing"},
        {"a constant shift below half a percent",
         [](const VhMatrix& s)
         {
             VhMatrix d = s;
             d.Unshare();
             for (int32_t n = 0; n < d.GetCols(); ++n)
                 d(0, n) += 0.3;
             return d;
         },
         "No editing"},
        {"one value moved by a little less than half a percent",
         [](const VhMatrix& s)
         {
             VhMatrix d = s;
             d.Unshare();
             // This row and the next one enclose the limit. Patch 0 has no cyan, so the values are
             // exactly 0.49 and 0.5 with no rounding from an addition, and 0.5 itself already
             // counts as an edit.
             d(0, 0) += 0.49;
             return d;
         },
         "No editing"},
        {"one value moved by half a percent",
         [](const VhMatrix& s)
         {
             VhMatrix d = s;
             d.Unshare();
             d(0, 0) += 0.5;
             return d;
         },
         "-"},
        {"patches shuffled",
         [](const VhMatrix& s)
         {
             // Since 37 and 81 have no common factor, the formula visits each source patch exactly
             // once: n = 0, 1, 2 takes patches 11, 48 and 4. The colours are all still there and
             // just their order is wrong.
             VhMatrix d(4, s.GetCols(), VhColorTypeCMYK);
             for (int32_t n = 0; n < s.GetCols(); ++n)
                 d.SetColumn(n, s.GetColumn((n * 37 + 11) % s.GetCols()));
             return d;
         },
         "Questionable data"},
        {"equal source colours made different",
         [](const VhMatrix& s)
         {
             // The source set has patch 79 repeated as patch 80 at this point, so the press gives
             // both the same 90 percent magenta. Adding 3 makes two equal inputs ask for different
             // outputs, which no link can deliver.
             VhMatrix d = LinkCreatorPressSet(s);
             d(1, 80) += 3.0;
             return d;
         },
         "Illegal color manipulation"},
        // The twins' average lies 0.5 from each: the spread is 1.0, not above it.
        {"equal source colours 1.0 apart",
         [](const VhMatrix& s)
         {
             VhMatrix d = LinkCreatorPressSet(s);
             d(1, 79) = 40.0;
             d(1, 80) = 41.0;
             // These values can be represented exactly, so the spread is 1.0 without rounding
             // error. The row has to ask for the repeated patch itself, because its verdict is not
             // the one that implies it.
             return d;
         },
         "-", true},
        {"equal source colours 1.25 apart",
         [](const VhMatrix& s)
         {
             VhMatrix d = LinkCreatorPressSet(s);
             // The average is 40.625, which lies 0.625 from each value, so the spread of 1.25 is
             // above the limit of 1.0.
             d(1, 79) = 40.0;
             d(1, 80) = 41.25;
             return d;
         },
         "Illegal color manipulation", true},
        {"a press", [](const VhMatrix& s) { return LinkCreatorPressSet(s); }, "-"},
    };
    // One window serves for the whole table. Each row replaces both sets, so no row depends on the
    // one before it.
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages | VhLinkInputTexts);
    for (const LinkVerdictRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix sourceSet = source;
        sourceSet.Unshare();
        // Rows that expect the colour conflict get the repeated patch through their verdict, the
        // others through the flag. The repeat must be in place before the destination is built,
        // because the lambdas derive their set from it.
        if (row.twinSource || std::string(row.verdict) == "Illegal color manipulation")
            sourceSet.SetColumn(80, source.GetColumn(79));
        window->SetColors(sourceSet, nullptr);
        // Clearing between the two calls ensures that the verdict comes from the destination just
        // set and not from the new source meeting the old destination.
        ui.messages.clear();
        window->SetDestinationColors(row.destination(sourceSet));
        EXPECT_EQ(Verdict(), row.verdict);
    }
    // These lines come from the last row, the plain press. The nearest patch to paper white is
    // patch 0 with no ink at all, so its text may contain zeros, points and blanks and nothing
    // else.
    const VhUIRecorder::Message* sourceType = Last(VhColorSetInfo, 2);
    ASSERT_NE(sourceType, nullptr);
    EXPECT_EQ(sourceType->text, "CMYK");
    const VhUIRecorder::Message* paper = Last(VhColorSetInfo, 4);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->text.find_first_not_of("0. "), std::string::npos)
        << "the source patch nearest to paper white: " << paper->text;
}

// An n-colour destination opened from a chart text needs a description of every channel, the
// first and the last too; one without any channel more says nothing against it.
TEST_F(VhAppLinkCreatorWindowTest, AnNColourDestinationNeedsEveryChannelDescribed)
{
    struct LinkChannelInfoRow
    {
        const char* name;
        std::vector<int32_t> described;
        bool unknown;
    };
    const LinkChannelInfoRow rows[] = {
        {"every channel", {0, 1, 2, 3}, false},
        {"all but the first", {1, 2, 3}, true},
        {"all but the last", {0, 1, 2}, true},
    };
    const VhMatrix source = LinkCreatorSourceSet();
    VhMatrix inks = LinkCreatorPressSet(source);
    inks.Unshare();
    // The numbers stay those of the press and just the type becomes a four-channel one. Whatever
    // verdict follows depends on the channel descriptions, not on a wrong patch count.
    inks.SetType(VhColorTypeNCLR(4));
    const char* const names[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (const LinkChannelInfoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChart chart;
        chart.AddData(inks, true);
        // A description is written for the listed channels alone. Leaving out the first or the
        // last would reveal a check loop that starts or stops one channel off.
        for (const int32_t channel : row.described)
            VhWriteChannelInfo(&chart.GetKeywords(), channel, VhString(names[channel]),
                               VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0), VhColorTypeNCLR(4), 0);
        const fs::path file = VhTestFolder() / "inks.txt";
        chart.WriteFile(VhFileSpec(VhString(file.c_str())));
        VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages | VhLinkInputTexts);
        window->SetColors(source, nullptr);
        ui.messages.clear();
        window->OpenDestination(VhFileSpec(VhString(file.c_str())));
        // If the chart came back as plain CMYK, the check for colorants would not apply and the
        // comparison below would prove nothing.
        ASSERT_EQ(window->GetLinkColors().GetType(), VhColorTypeNCLR(4));
        // Compares two truth values: the verdict must name unknown colorants exactly when a
        // description is missing. Which other verdict appears is left open, and is printed on
        // failure.
        EXPECT_EQ(Verdict() == "Unknown colorant(s)", row.unknown) << Verdict();
    }
}

// The bar code of a chart image names the chart grid; an unknown code is a format error.
TEST_F(VhAppLinkCreatorWindowTest, ChartImagesDecodeTheirBarCode)
{
    // A bar code and the number of patches its grid has, written as a product of the two grid
    // sides. Zero patches marks a code that has to be refused.
    struct LinkBarCodeRow
    {
        int32_t code;
        int32_t patches;
    };
    const LinkBarCodeRow rows[] = {
        {1, 20 * 25}, {2, 12 * 16},  {3, 82 * 81},  {4, 28 * 27},  {12, 45 * 33}, {13, 32 * 29},
        {14, 21 * 1}, {25, 52 * 51}, {26, 81 * 68}, {27, 18 * 25}, {28, 30 * 25}, {29, 51 * 25},
        {0, 0},       {5, 0},        {11, 0},       {30, 0},       {255, 0},
    };
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages);
    for (const LinkBarCodeRow& row : rows)
    {
        SCOPED_TRACE(row.code);
        VhObjectPtr<VhPixMap> image = MakeLinkChartImage(row.code);
        // Starts at 0 in each round, so a matching value afterwards was written by the call. This
        // holds for refused codes such as 255 as well: the code must be stored before the error is
        // raised.
        int32_t code = 0;
        VhMatrix colors;
        const int32_t error =
            VhErrorOf([&] { colors = window->ReadChartImage(image.Get(), code, nullptr); })
                .GetCode();
        EXPECT_EQ(code, row.code) << "the code read is written back";
        if (row.patches == 0)
        {
            EXPECT_EQ(error, VhFormatErr);
            continue;
        }
        EXPECT_EQ(error, 0);
        ASSERT_EQ(colors.GetCols(), row.patches);
        EXPECT_EQ(colors.GetType(), VhColorTypeRGB);
        // RGB values are on the scale from 0 to 255 and not in percent. The first and the last
        // patch are looked at because a grid that is off by a cell would run out of the grey area
        // there.
        EXPECT_DOUBLE_EQ(colors(1, 0), 128.0);
        EXPECT_DOUBLE_EQ(colors(1, row.patches - 1), 128.0);
    }
    int32_t code = 0;
    EXPECT_EQ(VhErrorOf([&] { window->ReadChartImage(nullptr, code, nullptr); }).GetCode(),
              VhArgErr);
}

// The saved link is a device link that LittleCMS reads and that maps the source set onto the
// destination set.
TEST_F(VhAppLinkCreatorWindowTest, SavedLinkMapsTheSourceSetOntoTheDestination)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    // Five nodes per ink put the table points at 0, 25, 50, 75 and 100. The source level 40 lies
    // between two of them, so the comparison below also covers interpolation and not just stored
    // nodes.
    Send(window, VhLinkCreatorProfileSize, kLinkCreatorTestGrid);
    const fs::path file = VhTestFolder() / "press.icc";
    ASSERT_EQ(SaveLink(window, file), 0);
    ASSERT_TRUE(fs::exists(file));
    const VhMatrix source = LinkCreatorSourceSet();
    const VhMatrix press = LinkCreatorPressSet(source);
    const std::vector<double> through = LinkCreatorThroughLittleCms(file, source);
    double worst = 0.0;
    for (int32_t n = 0; n < source.GetCols(); ++n)
        for (int32_t i = 0; i < 4; ++i)
            worst = std::max(worst, std::abs(through[size_t(n) * 4 + size_t(i)] - press(i, n)));
    EXPECT_LE(worst, 1.0) << "percent of full ink";
    // The Stop command must be enabled once and disabled once, in this order. A missing "0" would
    // leave the button active after the computation has ended.
    const auto stop = ui.WithCommand(VhSupportsCommand);
    std::vector<std::string> states;
    for (const VhUIRecorder::Message& m : stop)
        if (m.value1 == VhLinkCreatorStop) states.push_back(m.text);
    EXPECT_EQ(states, (std::vector<std::string>{"1", "0"}));
    EXPECT_FALSE(window->IsBusy());

    // Saving over it asks once; Cancel keeps the file's bytes and shows no error.
    const std::string bytes = VhReadTestFile(file);
    for (const int32_t answer : {0, 1})
    {
        SCOPED_TRACE(answer);
        // The file is prepared differently for the two answers. For Cancel it holds the link,
        // whose bytes must survive; for OK it holds a short text, so that a file that was written
        // anew can be recognised.
        VhWriteTestFile(file, answer == 0 ? bytes : std::string("the user's link"));
        // The reply is broadcast from inside the question's own message, before the recorder
        // returns. The question carries the handle to answer to in value1, and the answer itself
        // is 0 for Cancel and 1 for OK.
        ui.answer = [answer](const VhUIRecorder::Message& message)
        {
            if (message.command == VhAskOKCancel)
                VhCommObject::Broadcast(VhCommMessage(1006, message.value1, answer, "", 0));
            return 0;
        };
        // Declining to overwrite is a decision of the user and not a failure, so both answers
        // return 0.
        EXPECT_EQ(SaveLink(window, file), 0);
        ui.answer = nullptr;
        const auto questions = ui.WithCommand(VhAskOKCancel);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].target, 0);
        EXPECT_NE(questions[0].text.find(file.string()), std::string::npos);
        if (answer == 0)
            EXPECT_EQ(VhReadTestFile(file), bytes);
        else
            EXPECT_NE(VhReadTestFile(file), "the user's link");
    }
}

// Stop ends the computation at its next progress report without an error message and without
// a file; Close is refused meanwhile, and the window is ready again afterwards.
TEST_F(VhAppLinkCreatorWindowTest, StopCancelsTheComputationSilently)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    Send(window, VhLinkCreatorProfileSize, kLinkCreatorTestGrid);
    const fs::path file = VhTestFolder() / "stopped.icc";
    bool stopped = false;
    // The recorder calls this while the computation is running, which is the one moment when a
    // busy window can be tested without a second thread. It refers to locals of the test and is
    // therefore removed right after the save.
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        if (message.command == VhLinkCreatorProgress && !stopped)
        {
            // The flag is set before the broadcasts, so a further progress report during them does
            // not start the sequence again.
            stopped = true;
            EXPECT_TRUE(window->IsBusy());
            // Close goes first, while nothing has asked the computation to end yet. After the save
            // the window must still be registered, which shows that the request was refused.
            VhCommObject::Broadcast(
                VhCommMessage(VhCloseWindow, window->GetHandle(), 0, VhString(""), 0));
            VhCommObject::Broadcast(
                VhCommMessage(VhLinkCreatorStop, window->GetHandle(), 0, VhString(""), 0));
        }
        return 0;
    };
    EXPECT_EQ(SaveLink(window, file), 0);
    ui.answer = nullptr;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(VhCommObject::IsRegistered(window)) << "Close waits for the computation";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(window->IsBusy());
    const VhUIRecorder::Message* save = Last(VhSupportsCommand, VhLinkCreatorSave);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text, "1");
    // A stop while idle does not eat the next computation.
    Send(window, VhLinkCreatorStop);
    // Selects direct computation, so the file must exist by the time SaveLink returns. The Stop
    // sent just before, with nothing running, must not linger and cancel this save.
    const LinkCreatorGlobalSetting batch("BatchProfiling", "0");
    EXPECT_EQ(SaveLink(window, file), 0);
    EXPECT_TRUE(fs::exists(file));
}

// With batch profiling the link goes to the batch profiler as a device-link job, and the window
// does not wait for it.
TEST_F(VhAppLinkCreatorWindowTest, BatchProfilingHandsTheLinkToTheQueue)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    // The setting changes after the window has been opened, so the window has to look it up when
    // it saves.
    const LinkCreatorGlobalSetting batch("BatchProfiling", "1");
    const fs::path file = VhTestFolder() / "queued.icc";
    LinkCreatorRecordingQueue queue;
    ASSERT_EQ(SaveLink(window, file, 1 | 2 | 8), 0);
    ASSERT_EQ(queue.jobs.size(), 1u);
    EXPECT_EQ(queue.opened, 1);
    EXPECT_EQ(queue.jobs[0].kind, 3);
    // The job options are not the flags of the save message: the window translates 1 | 2 | 8,
    // which is 11, into 16384 + 12288 + 4 = 28676.
    EXPECT_EQ(queue.jobs[0].options, 16384 | 12288 | 4);
    EXPECT_EQ(queue.jobs[0].target.GetPath(), VhString(file.string().c_str()));
    // The recording queue computes nothing, so a file or a progress message at this point could
    // come from the window alone, which would mean that it had done the work itself.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(ui.WithCommand(VhLinkCreatorProgress).empty());
}

// The settings are kept at the release that finds two references and come back at Open.
TEST_F(VhAppLinkCreatorWindowTest, SettingsAreKeptAtReleaseAndReadAtOpen)
{
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages);
    Send(window, VhLinkCreatorProfileSize, 33);
    Send(window, VhLinkCreatorBypassK, 80);
    // The window's own reference and the object manager's.
    EXPECT_EQ(window->GetRefCount(), 2);
    // Retain raises the count to three, so the Release that follows finds three and must not store
    // anything. The release during Close finds two and does.
    window->Retain();
    window->Release();
    EXPECT_EQ(application.GetPreferences()->GetSubDataBase("LinkCreator"), nullptr)
        << "three references at the call: not yet";
    window->Close();
    const VhDataBase* block = application.GetPreferences()->GetSubDataBase("LinkCreator");
    ASSERT_NE(block, nullptr);
    // The fallback values differ from the values sent, so a key that was not stored cannot pass
    // for a stored one.
    EXPECT_EQ(block->GetLong("ProfileSize", 0), 33);
    EXPECT_DOUBLE_EQ(block->GetDouble("BypassK", 0.0), 80.0);
    // No destination was opened, and no key is left for one.
    EXPECT_FALSE(block->HasKey("DstFile"));

    VhAppLinkCreatorWindow* second = NewWindow(VhLinkInputImages);
    EXPECT_EQ(second->GetProfileSize(), 33);
    EXPECT_DOUBLE_EQ(second->GetBypassBlack(), 80.0);
}

// What the window hands to the profiler, read back from the profiler the batch queue receives.
TEST_F(VhAppLinkCreatorWindowTest, ProfilerOptionsFollowTheSettings)
{
    const LinkCreatorGlobalSetting batch("BatchProfiling", "1");
    // A requested size with the options it must lead to. Sizes up to 0 select a preset and leave
    // the grid option empty; a positive size gives preset "1" together with the grid itself. From
    // five channels on, the grid is 2 whatever was asked: 33 nodes per axis would be 33^5 =
    // 39135393 table entries, while 2 give 32.
    struct LinkSizeRow
    {
        const char* name;
        int32_t profileSize;
        int32_t channels;
        const char* profileSizeOption;
        const char* gridOption;
    };
    const LinkSizeRow rows[] = {
        {"default size", -2, 4, "2", ""},
        {"size -1", -1, 4, "0", ""},
        {"size 0", 0, 4, "1", ""},
        {"grid 1", 1, 4, "1", "1"},
        {"grid 33", 33, 4, "1", "33"},
        {"five channels to five", 33, 5, "1", "2"},
        {"six channels to six", 33, 6, "1", "2"},
    };
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages);
    for (const LinkSizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorType type =
            row.channels == 4 ? VhColorTypeCMYK : VhColorTypeNCLR(row.channels);
        VhMatrix source(row.channels, 3, type);
        for (int32_t n = 0; n < 3; ++n)
            for (int32_t i = 0; i < row.channels; ++i)
                source(i, n) = 10.0 * n + i;
        // The same set serves as source and destination. The queue takes the profiler without
        // running it, so three patches are enough for the options to be filled in.
        window->SetColors(source, nullptr);
        window->SetDestinationColors(source);
        Send(window, VhLinkCreatorProfileSize, row.profileSize);
        Send(window, VhLinkCreatorExceptionRange, 7);
        // A new queue for each row keeps index 0 valid for the current profiler and frees the
        // profiler before the next row begins.
        LinkCreatorRecordingQueue queue;
        const fs::path file = VhTestFolder() / "options.icc";
        ASSERT_EQ(VhErrorOf([&] { window->CreateLink(VhString(file.c_str()), 0, 0); }).GetCode(),
                  0);
        ASSERT_EQ(queue.profilers.size(), 1u);
        // Reads an option back as text from the profiler that is still held by the queue. The
        // buffer is filled with zeros, so an option that yields nothing becomes an empty string.
        const auto option = [&](const char* key)
        {
            std::vector<char> answer(4096, 0);
            VhGetProfilerOption(queue.profilers[0], key, answer.data());
            return std::string(answer.data());
        };
        EXPECT_EQ(option("ProfileType"), "DirectLink");
        EXPECT_EQ(option("ProfileSize"), row.profileSizeOption);
        EXPECT_EQ(option("GridA2B0"), row.gridOption);
        EXPECT_EQ(option("DLExceptions"), std::to_string(window->GetExceptions()));
        // Numbers reach the profiler as text with six decimals, so the integer 7 sent above comes
        // back as "7.000000".
        EXPECT_EQ(option("DLExceptionRange"), "7.000000");
        EXPECT_EQ(option("SrcType"), VhColorTypeName(type).CStr());
        EXPECT_FALSE(option("Copyright").empty()) << "a default copyright text";
        EXPECT_EQ(option("DLBypassBlack"), "100.000000");
    }
}

// Any chosen exception brings Purify and FilterExceptions along; the window reports its choice
// without them and marks the patches the exceptions moved.
TEST_F(VhAppLinkCreatorWindowTest, ExceptionsAdjustTheDestinationSet)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    Send(window, VhLinkCreatorException, 1);
    // The two added flags are the bits 0x80000 and 0x800. Choosing 1 must therefore set at least
    // 0x80801, while the message sent back leaves these two bits out.
    EXPECT_EQ(window->GetExceptions() & 0x80800u, 0x80800u);
    EXPECT_NE(window->GetExceptions() & 1u, 0u);
    const VhUIRecorder::Message* reported = Last(VhLinkCreatorException);
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(uint32_t(reported->value1), window->GetExceptions() & ~0x80800u);
    // The loaded set stays as it was read, and the exceptions act on the link set. Comparing the
    // two shows which patches were moved.
    const VhMatrix& loaded = window->GetDestColors();
    const VhMatrix& link = window->GetLinkColors();
    ASSERT_EQ(link.GetCols(), loaded.GetCols());
    // Builds the expected text independently of the window: a fixed prefix, then the zero-based
    // number of each moved patch followed by a blank. If patches 3 and 7 had moved, it would be
    // "255 0 0 3 7 ".
    std::string marked = "255 0 0 ";
    for (int32_t n = 0; n < link.GetCols(); ++n)
        if (loaded.GetColumn(n).SquaredDistance(link.GetColumn(n)) >= 0.3)
            marked += std::to_string(n) + " ";
    // If no patch had moved, both texts would hold just the prefix and the comparison would pass
    // without testing anything.
    EXPECT_NE(marked, "255 0 0 ") << "pure black moves some patches of a mixed press";
    EXPECT_EQ(window->GetMarkedColors(), VhString(marked.c_str()));
    const VhUIRecorder::Message* marks = Last(VhColorCmpMarkColors);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->text, marked);
}

// A destination chart image whose bar code names a chart makes that chart the source set.
TEST_F(VhAppLinkCreatorWindowTest, ChartImageBringsItsChartAsSource)
{
    // Registers the TIFF format first, since the pixel map below is created from the file's
    // specification.
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const fs::path file = VhTestFolder() / "printed.tif";
    {
        const VhFileSpec spec(VhString(file.c_str()));
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
        ASSERT_NE(image.Get(), nullptr);
        VhObjectPtr<VhPixMap> chart = MakeLinkChartImage(4);
        // The drawn chart is copied row by row into the pixel map that belongs to the file,
        // because that one is able to write itself to disk. The enclosing block releases both
        // before the window opens the file.
        image->Create(chart->GetWidth(), chart->GetHeight(), VhColorTypeRGB, VhPixMapFormat8, 0,
                      255);
        std::vector<uint8_t> row(size_t(chart->GetWidth()) * 3);
        for (int32_t y = 0; y < chart->GetHeight(); ++y)
        {
            chart->GetPixels8(0, y, chart->GetWidth(), 1, row.data());
            image->SetPixels8(0, y, chart->GetWidth(), 1, row.data());
        }
        image->Write(spec, nullptr);
    }
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages | VhLinkInputTexts);
    // A source set of 81 patches is loaded beforehand, so the test shows that the chart named by
    // the bar code replaces an existing source as well as filling an empty one.
    window->SetColors(LinkCreatorSourceSet(), nullptr);
    Send(window, VhColorOpenCmpFile, 0, file.string());
    VhMatrix chart;
    VhMakePredefinedChart(chart, 4);
    const VhMatrix source = window->GetColors();
    ASSERT_EQ(source.GetCols(), chart.GetCols());
    EXPECT_EQ(source.GetType(), chart.GetType());
    EXPECT_EQ(window->GetDestColors().GetCols(), 28 * 27);
    double worst = 0.0;
    for (int32_t n = 0; n < chart.GetCols(); ++n)
        for (int32_t i = 0; i < chart.GetRows(); ++i)
            worst = std::max(worst, std::abs(source(i, n) - chart(i, n)));
    // Rounding a value to a whole level on the scale from 0 to 255 moves it by at most 0.5, which
    // is the tolerance here.
    EXPECT_LE(worst, 0.5) << "the chart quantised to 256 levels";
    const VhUIRecorder::Message* name = Last(VhLinkCreatorProfileName);
    ASSERT_NE(name, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(name->text.rfind("printed_", 0), 0u) << name->text;
}

// Each edit target the program ships opens as the destination of the dispatcher's window (chart
// images only): its code strip names its chart, which becomes the source set, and its patches
// read back as that chart's colours, so an unedited target is the verdict "No editing". The
// multichannel targets name no inks, which the check says first.
TEST_F(VhAppLinkCreatorWindowTest, TheShippedEditTargetsReadBackAsTheirCharts)
{
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    struct EditTargetRow
    {
        const char* file;
        int32_t code;
        const char* verdict;
    };
    const char* const unedited = "No editing";
    const char* const unnamed = "Unknown colorant(s)";
    const EditTargetRow rows[] = {
        {"CMYK-500.tif", 1, unedited},        {"CMYK-Large.tif", 3, unedited},
        {"RGB-756.tif", 4, unedited},         {"ECI-2002.tif", 12, unedited},
        {"IT8.7-3.tif", 13, unedited},        {"Gray-21.tif", 14, unedited},
        {"Lab-2652.tif", 25, unedited},       {"RGB-Grid-17.tif", 26, unedited},
        {"MultiChannel-5.tif", 27, unnamed},  {"MultiChannel-6.tif", 28, unnamed},
        {"MultiChannel-7.tif", 29, unnamed},
    };
    // The folder and the table must list the same files. A target that is added without a row
    // here, or one that is missing, fails at this comparison. Both lists are sorted because a
    // directory iterator gives no particular order.
    std::vector<std::string> shipped;
    for (const fs::directory_entry& entry : fs::directory_iterator(VH_EDIT_TARGETS_DIR))
        shipped.push_back(entry.path().filename().string());
    std::sort(shipped.begin(), shipped.end());
    std::vector<std::string> expected;
    for (const EditTargetRow& row : rows)
        expected.push_back(row.file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shipped, expected);

    for (const EditTargetRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        const fs::path file = fs::path(VH_EDIT_TARGETS_DIR) / row.file;
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(VhFileSpec(file.c_str())), true);
        ASSERT_NE(image.Get(), nullptr);
        // The code is first read straight from the image, without a window, so that a wrong strip
        // can be told apart from a fault in opening the file as a destination.
        image->Read(VhFileSpec(file.c_str()), nullptr);
        int32_t code = 0;
        const VhMatrix sampled = VhReadLinkChartImage(*image, code, nullptr);
        EXPECT_EQ(code, row.code);

        // The window starts without a source. The destination alone has to bring the chart, and
        // the window takes images only, as the one opened by the dispatcher does.
        VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages);
        Send(window, VhColorOpenCmpFile, 0, file.string());
        VhMatrix chart;
        VhMakePredefinedChart(chart, row.code);
        const VhMatrix source = window->GetColors();
        const VhMatrix destination = window->GetDestColors();
        ASSERT_EQ(source.GetCols(), chart.GetCols());
        ASSERT_EQ(destination.GetCols(), chart.GetCols());
        EXPECT_EQ(VhColorTypeClass(destination.GetType()), VhColorTypeClass(chart.GetType()));
        double worst = 0.0;
        for (int32_t n = 0; n < chart.GetCols(); ++n)
            for (int32_t i = 0; i < chart.GetRows(); ++i)
                worst = std::max(worst, std::abs(destination(i, n) - source(i, n)));
        // The tolerance is far smaller than for the comparison with the exact chart, because here
        // the source set is rounded to the same 256 levels as the image. An unedited target should
        // agree up to floating-point noise.
        EXPECT_LT(worst, 1e-9) << "the image holds the chart quantised to 256 levels";
        EXPECT_EQ(Verdict(), row.verdict);
    }
}

// The two-line layout describes the selected destination patch; under the three-line layout
// ("Pelto3") a selection beyond the destination set sends no info lines.
TEST_F(VhAppLinkCreatorWindowTest, InfoLinesOfTheSelectedPair)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    // Selections count from 0 and the text counts from 1, so selection 4 is shown as "5: ".
    Send(window, VhColorSelection, 4);
    const VhUIRecorder::Message* destination = Last(VhColorSetInfo, 1);
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->text.rfind("5: ", 0), 0u) << destination->text;
    EXPECT_NE(destination->text.find("(CMYK)"), std::string::npos) << destination->text;
    const VhUIRecorder::Message* selection = Last(VhColorSelection);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->value1, 4);
    Send(window, VhColorSelection, 4);
    EXPECT_TRUE(ui.messages.empty()) << "the same selection again changes nothing";

    // The name changes while the window is open, so the layout has to be chosen when the lines are
    // sent and not when the window opens.
    application.SetName("Pelto3");
    // The detour by way of 200 is also needed for the next step: patch 4 is still selected, and
    // selecting it again directly would send nothing.
    Send(window, VhColorSelection, 200);
    // Only the counter, with the chart's patch count.
    ASSERT_EQ(ui.WithCommand(VhColorSetInfo).size(), 1u);
    EXPECT_EQ(ui.WithCommand(VhColorSetInfo)[0].text, "-/81");
    Send(window, VhColorSelection, 4);
    const auto lines = ui.WithCommand(VhColorSetInfo);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "5/81");
    EXPECT_EQ(lines[1].value1, 1);
    EXPECT_NE(lines[1].text.find("(CMYK"), std::string::npos) << lines[1].text;
    EXPECT_EQ(lines[2].value1, 2);
}

// The first entry of each profile list, which chooses none, says what is missing: a chart before
// one is loaded, then the choice of a profile of the chart's colour type, or that none of that
// type is installed.
TEST_F(VhAppLinkCreatorWindowTest, TheProfileListsSayWhatIsMissing)
{
    struct MissingRow
    {
        const char* name;
        bool loaded;
        bool installed;
        const char* first;
    };
    const MissingRow rows[] = {
        {"nothing loaded", false, true, "Load an edited chart first"},
        {"a CMYK chart", true, true, "Choose the chart's CMYK profile"},
        {"no CMYK profile installed", true, false, "No CMYK profile installed"},
    };
    for (const MissingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row has a folder of its own, so a profile copied for one row cannot turn up in the
        // row that needs an empty list.
        const fs::path folder = VhTestFolder() / (std::string("missing-") + row.name);
        fs::create_directories(folder);
        if (row.installed)
            fs::copy_file(VH_MEDIUM_PROFILE, folder / "press.icc",
                          fs::copy_options::overwrite_existing);
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(folder.c_str())));
        // The ordinary and the system folders are both replaced, because a CMYK profile that
        // happens to be installed on the machine would change the result. Marking the manager
        // dirty makes it drop the list it has. This must happen before the window opens and asks
        // for the profiles.
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        ui.messages.clear();
        VhAppLinkCreatorWindow* window = row.loaded ? NewLinkWindow() : NewWindow(VhLinkInputImages);
        for (const int32_t command : {VhLinkCreatorSrcProfile, VhLinkCreatorDstProfile})
        {
            std::string first = "(none)";
            // The list may be sent more than once while the sets are loaded. Later texts overwrite
            // earlier ones, so the text compared is the one the user would end up seeing.
            for (const VhUIRecorder::Message& m : ui.WithCommand(command))
                if (m.value1 == 0 && !m.text.empty()) first = m.text;
            EXPECT_EQ(first, row.first) << command;
        }
        window->Close();
    }
    // The manager is one shared instance, so its folders are put back for the tests that follow.
    VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetSystemFolders(VhProfileListMgr::DefaultSystemFolders());
    VhProfileListMgr::Instance()->SetDirty(true);
}

// Entry 0 ("Unknown") and entry 1 (the separator) of a profile list clear that profile.
TEST_F(VhAppLinkCreatorWindowTest, FirstProfileEntriesClearTheProfile)
{
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    for (const int32_t entry : {0, 1})
    {
        SCOPED_TRACE(entry);
        // Both profiles are set again for each entry. Otherwise entry 1 would find them already
        // cleared by entry 0 and would pass without doing anything.
        window->SetDstProfile(VhFileSpec(VhString(VH_MEDIUM_PROFILE)));
        window->SetSrcProfile(VhFileSpec(VhString(VH_MEDIUM_PROFILE)));
        EXPECT_FALSE(window->GetDstProfile().GetPath().IsEmpty());
        Send(window, VhLinkCreatorDstProfile, entry);
        Send(window, VhLinkCreatorSrcProfile, entry);
        EXPECT_TRUE(window->GetDstProfile().GetPath().IsEmpty());
        EXPECT_TRUE(window->GetSrcProfile().GetPath().IsEmpty());
    }
}

// With the Tolmar setting the default name and the saved file carry the "Tolmar-" prefix.
TEST_F(VhAppLinkCreatorWindowTest, TolmarNamesTheLink)
{
    // The setting is made before the window opens, since the default name pattern is checked right
    // after that.
    const LinkCreatorGlobalSetting tolmar("Pelto-Tolmar", "1");
    const LinkCreatorGlobalSetting batch("BatchProfiling", "1");
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    EXPECT_EQ(window->GetNameBuilder().GetDefaultPattern(),
              "Tolmar-$[COLOR_SPACE]-$[DATE_DAYSTRING]");
    // The name ends in the date of the day, so only the fixed part in front of it can be compared.
    EXPECT_EQ(std::string(window->GetNameBuilder().GetFileName().CStr()).rfind("Tolmar-CMYK-", 0),
              0u);
    LinkCreatorRecordingQueue queue;
    const fs::path file = VhTestFolder() / "press.icc";
    ASSERT_EQ(VhErrorOf([&] { window->CreateLink(VhString(file.c_str()), 0, 0); }).GetCode(), 0);
    ASSERT_EQ(queue.jobs.size(), 1u);
    // The prefix is added to the file name that was passed in, while the caller still holds the
    // plain name. That is why the window must report the final name, as checked below.
    EXPECT_EQ(queue.jobs[0].target.GetFileName(), "Tolmar-press.icc");
    const auto names = ui.WithCommand(VhLinkCreatorProfileName);
    // Opening the window and setting its colours may send names too, so the list is searched for
    // the final one instead of expecting it at a fixed place.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const VhUIRecorder::Message& m)
                            { return m.text == "Tolmar-press.icc"; }))
        << "the window hears the final name";
}

// The remembered sets come back at Open; one that no longer reads leaves its set empty and the
// window opens all the same.
TEST_F(VhAppLinkCreatorWindowTest, RememberedSetsReopen)
{
    const VhMatrix source = LinkCreatorSourceSet();
    const fs::path srcFile = VhTestFolder() / "remembered_a.txt";
    const fs::path dstFile = VhTestFolder() / "remembered_b.txt";
    VhWriteTestFile(srcFile, LinkCreatorCmykChart(source));
    VhWriteTestFile(dstFile, LinkCreatorCmykChart(LinkCreatorPressSet(source)));
    // The block is written by hand before the window exists, in place of an earlier window that
    // would have stored it. The files are text charts, so the window must accept texts in order to
    // reopen them.
    VhDataBase* block = application.GetPreferences()->GetOrCreateSubDataBase("LinkCreator", true);
    block->SetString("SrcFile", VhString(srcFile.c_str()));
    block->SetString("DstFile", VhString(dstFile.c_str()));
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages | VhLinkInputTexts);
    EXPECT_EQ(window->GetColors().GetCols(), 81);
    EXPECT_EQ(window->GetDestColors().GetCols(), 81);

    const fs::path broken = VhTestFolder() / "remembered.tif";
    VhWriteTestFile(broken, "no image at all");
    block = application.GetPreferences()->GetOrCreateSubDataBase("LinkCreator", true);
    block->SetString("SrcFile", VhString(broken.c_str()));
    block->SetString("DstFile", VhString(dstFile.c_str()));
    // The source fails and the destination reads. The empty source and the 81 destination patches
    // show that the two are restored independently and that the error does not leave Open.
    VhAppLinkCreatorWindow* second = NewWindow(VhLinkInputImages | VhLinkInputTexts);
    EXPECT_TRUE(VhCommObject::IsRegistered(second));
    EXPECT_EQ(second->GetColors().GetCols(), 0);
    EXPECT_EQ(second->GetDestColors().GetCols(), 81);
}

// A patch the exceptions moved by a squared distance of 0.3 is marked, one moved by 0.29 is not.
TEST(VhMarkMovedLinkColors, SquaredDistanceLimit)
{
    // The square of the rounded root of 0.3 can fall just below 0.3. The loop moves up one
    // representable number at a time until the square reaches the limit, so the row tests the
    // limit itself and not a rounding error.
    double atLimit = std::sqrt(0.3);
    while (atLimit * atLimit < 0.3)
        atLimit = std::nextafter(atLimit, 1.0);
    struct LinkMarkRow
    {
        const char* name;
        double shift;
        bool marked;
    };
    const LinkMarkRow rows[] = {
        {"unchanged", 0.0, false},
        {"squared 0.29", std::sqrt(0.29), false},
        {"squared 0.3", atLimit, true},
        {"two percent", 2.0, true},
    };
    VhMatrix loaded(4, 4, VhColorTypeCMYK);
    loaded.Fill(50.0);
    VhMatrix link(4, 4, VhColorTypeCMYK);
    link.Fill(50.0);
    // The shifted channel is set against 0 rather than added to 50. The difference is then exactly
    // the shift, whereas an addition would round it and could push it back under the limit.
    for (int32_t n = 0; n < 4; ++n)
        link(2, n) = rows[n].shift;
    for (int32_t n = 0; n < 4; ++n)
        loaded(2, n) = 0.0;
    std::string expected = "255 0 0 ";
    for (int32_t n = 0; n < 4; ++n)
        if (rows[n].marked) expected += std::to_string(n) + " ";
    // Here patches 2 and 3 are marked, so the text is "255 0 0 2 3 ". Without a link set there is
    // nothing to mark, and the result is empty without even the prefix.
    EXPECT_EQ(VhMarkMovedLinkColors(loaded, link), VhString(expected.c_str()));
    EXPECT_EQ(VhMarkMovedLinkColors(loaded, VhMatrix()), VhString(""));
}

// The preview flag adds a preview profiler for the application "Pelto" (a second job), and
// otherwise asks the batch profiler for the preview through bit 4; both need both profiles.
TEST_F(VhAppLinkCreatorWindowTest, PreviewProfileForPeltoOnly)
{
    const LinkCreatorGlobalSetting batch("BatchProfiling", "1");
    VhAppLinkCreatorWindow* window = NewLinkWindow();
    Send(window, VhICCProfilerOption, 1, "Link maker");
    Send(window, VhICCProfilerOption, 2, "(c) Link maker");
    Send(window, VhICCProfilerOption, 3, "", 1);
    const fs::path file = VhTestFolder() / "proof.icc";
    struct LinkPreviewRow
    {
        const char* application;
        bool profiles;
        size_t jobs;
        int32_t options;
    };
    // The same flag 4 is passed in each row. With both profiles, "Pelto" gets a second job and
    // options 0, while "Pelto3" gets one job with 16, which is bit 4. Without profiles the flag
    // has no effect even for "Pelto".
    const LinkPreviewRow rows[] = {
        {"Pelto", true, 2, 0},
        {"Pelto3", true, 1, 16},
        {"Pelto", false, 1, 0},
    };
    for (const LinkPreviewRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.application) + (row.profiles ? " with" : " without"));
        // Here the name comes from a global setting that is put back at the end of the round, so
        // each row starts from the same state.
        const LinkCreatorGlobalSetting name("VhApplicationName", row.application);
        const VhFileSpec profile(VhString(row.profiles ? VH_MEDIUM_PROFILE : ""));
        window->SetSrcProfile(profile);
        window->SetDstProfile(profile);
        LinkCreatorRecordingQueue queue;
        ASSERT_EQ(VhErrorOf([&] { window->CreateLink(VhString(file.c_str()), 0, 4); }).GetCode(),
                  0);
        ASSERT_EQ(queue.jobs.size(), row.jobs);
        EXPECT_EQ(queue.jobs[0].options, row.options);
        std::vector<char> answer(4096, 0);
        VhGetProfilerOption(queue.profilers[0], "Creator", answer.data());
        EXPECT_STREQ(answer.data(), "Link maker");
        VhGetProfilerOption(queue.profilers[0], "Copyright", answer.data());
        EXPECT_STREQ(answer.data(), "(c) Link maker");
        VhGetProfilerOption(queue.profilers[0], "SaveProfiles", answer.data());
        EXPECT_STREQ(answer.data(), "1");
        // The checks below concern the preview profiler, which exists in the two-job row alone.
        if (row.jobs < 2) continue;
        EXPECT_EQ(queue.jobs[1].target.GetFileName(), "proof_preview.icc");
        EXPECT_EQ(queue.jobs[1].format, 0);
        EXPECT_EQ(queue.jobs[1].options, 0);
        VhGetProfilerOption(queue.profilers[1], "ProfileType", answer.data());
        EXPECT_STREQ(answer.data(), "PreviewProfile");
        VhGetProfilerOption(queue.profilers[1], "SrcProfile", answer.data());
        // The preview takes the link file as its source profile, so the link job has to stand
        // before the preview job in the queue.
        EXPECT_STREQ(answer.data(), file.c_str());
    }
}

// An edit target edited in an image editor: magenta times 0.8 on the 16 patches of the first four
// columns and rows (cyan 0 to 70, magenta 20 to 100, no yellow, no black). The saved link, read
// by LittleCMS, follows the edit on those patches and changes only colours near them: it never
// adds magenta, leaves cyan, yellow and black alone, and keeps the chart's other patches and the
// 6^4 grid away from the edit.
TEST_F(VhAppLinkCreatorWindowTest, AnEditedTargetChangesOnlyTheColoursNearTheEdit)
{
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const fs::path target = fs::path(VH_EDIT_TARGETS_DIR) / "CMYK-500.tif";
    const fs::path edited = VhTestFolder() / "CMYK-500-edited.tif";
    // The chart's geometry comes from the same grid table that maps codes to cells, so the edit
    // lands on whole patches without pixel positions written into the test.
    const VhChartImageGrid* grid = VhFindChartImageGrid(1);
    ASSERT_NE(grid, nullptr);
    constexpr int32_t kEditedCells = 4;
    {
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(VhFileSpec(target.c_str())), true);
        ASSERT_NE(image.Get(), nullptr);
        image->Read(VhFileSpec(target.c_str()), nullptr);
        ASSERT_EQ(image->GetColorType(), VhColorTypeCMYK);
        const int32_t width = image->GetWidth();
        std::vector<uint8_t> row(size_t(width) * 4);
        // The bounds include their last pixel, hence the + 1 in the divisions. Integer division
        // turns a pixel offset into a cell number: in a grid 200 pixels high with 20 rows, offset
        // 39 would give cell 3, which is edited, and offset 40 cell 4, which is not.
        for (int32_t y = grid->top; y <= grid->bottom; ++y)
        {
            if ((y - grid->top) * grid->rows / (grid->bottom - grid->top + 1) >= kEditedCells)
                continue;
            // A full row is read, changed in part and written back, so pixels outside the edited
            // cells keep their values.
            image->GetPixels8(0, y, width, 1, row.data());
            for (int32_t x = grid->left; x <= grid->right; ++x)
                if ((x - grid->left) * grid->columns / (grid->right - grid->left + 1) <
                    kEditedCells)
                    row[size_t(x) * 4 + 1] = uint8_t(std::lround(0.8 * row[size_t(x) * 4 + 1]));
            image->SetPixels8(0, y, width, 1, row.data());
        }
        image->Write(VhFileSpec(edited.c_str()), nullptr);
    }
    VhAppLinkCreatorWindow* window = NewWindow(VhLinkInputImages);
    Send(window, VhColorOpenCmpFile, 0, edited.string());
    const VhMatrix chart = window->GetColors();
    const VhMatrix destination = window->GetDestColors();
    ASSERT_EQ(chart.GetCols(), 500);
    std::vector<VhVector> editedPatches;
    std::vector<bool> isEdited(500, false);
    // Patches are numbered down the columns: n / rows is the column and n % rows the row. The
    // selection must match the pixel loop above, and the count of 16 and the ink checks confirm
    // that it does.
    for (int32_t n = 0; n < 500; ++n)
        if (n / grid->rows < kEditedCells && n % grid->rows < kEditedCells)
        {
            isEdited[size_t(n)] = true;
            editedPatches.push_back(chart.GetColumn(n));
            EXPECT_EQ(chart(2, n), 0.0);
            EXPECT_EQ(chart(3, n), 0.0);
            EXPECT_GT(chart(1, n), 0.0);
        }
    ASSERT_EQ(editedPatches.size(), 16u);
    const fs::path link = VhTestFolder() / "edited.icc";
    ASSERT_EQ(SaveLink(window, link), 0);

    // Near the edit: within two steps of the 11-point table the link has, where the table can
    // only blend an edited patch with its unedited neighbours.
    constexpr double kNear = 20.0;
    // True for a colour that lies within the distance of at least one edited patch, measured over
    // all four inks. The table spacing is 10 percent, so two steps make the 20 used here.
    const auto nearEdit = [&](const VhVector& color)
    {
        return std::any_of(editedPatches.begin(), editedPatches.end(),
                           [&](const VhVector& patch) { return color.Distance(patch) <= kNear; });
    };
    // The worst values of one run. followsEdit measures against the edited colour, the others
    // against the unchanged input. magentaRise keeps its sign, so a drop in magenta is not
    // counted, while otherInks counts changes in both directions.
    struct Moves
    {
        double followsEdit = 0.0;
        double farMoved = 0.0;
        double magentaRise = 0.0;
        double otherInks = 0.0;
        int32_t movedBy3 = 0;
    };
    // Sends the inputs through the link and collects the worst values. The wanted set is passed
    // for the chart patches and null for the grid, which has no edited counterpart.
    const auto measure = [&](const VhMatrix& inputs, const VhMatrix* wanted, Moves& moves)
    {
        const std::vector<double> through = LinkCreatorThroughLittleCms(link, inputs);
        for (int32_t n = 0; n < inputs.GetCols(); ++n)
        {
            double moved = 0.0;
            for (int32_t i = 0; i < 4; ++i)
            {
                const double got = through[size_t(n) * 4 + size_t(i)];
                moved = std::max(moved, std::abs(got - inputs(i, n)));
                // The pointer must be tested first. The grid has 1260 inputs but isEdited has 500
                // entries, and its numbers mean chart patches, so without wanted the vector must
                // not be indexed.
                if (wanted && isEdited[size_t(n)])
                    moves.followsEdit =
                        std::max(moves.followsEdit, std::abs(got - (*wanted)(i, n)));
                if (i == 1)
                    moves.magentaRise = std::max(moves.magentaRise, got - inputs(i, n));
                else
                    moves.otherInks = std::max(moves.otherInks, std::abs(got - inputs(i, n)));
            }
            // Edited patches are meant to move, so they leave here. Their magenta rise and the
            // change of their other inks have already been counted above, since those limits hold
            // for them too.
            if (wanted && isEdited[size_t(n)]) continue;
            if (moved > 3.0) ++moves.movedBy3;
            if (!nearEdit(inputs.GetColumn(n))) moves.farMoved = std::max(moves.farMoved, moved);
        }
    };
    Moves patches, lattice;
    measure(chart, &destination, patches);
    // The 6^4 grid off the edited plane (yellow and black 0).
    VhMatrix inputs(4, 1260, VhColorTypeCMYK);
    // The digits of j in base 6 give the four inks in steps of 20: j = 217 is cyan 20 and black
    // 20. The 36 colours without yellow and black are skipped, which leaves 1296 - 36 = 1260 and
    // matches the size of the matrix. n advances just for colours that are stored.
    for (int32_t j = 0, n = 0; j < 1296; ++j)
    {
        const VhVector color(4, VhColorTypeCMYK, 20.0 * (j % 6), 20.0 * (j / 6 % 6),
                             20.0 * (j / 36 % 6), 20.0 * (j / 216));
        if (color[2] != 0.0 || color[3] != 0.0) inputs.SetColumn(n++, color);
    }
    measure(inputs, nullptr, lattice);
    std::printf("Edited target: the 16 edited patches within %.2f of the edit; the other patches "
                "away from the edit within %.2f; %d of %d grid inputs off the edited plane moved "
                "by more than 3, those away from the edit by up to %.2f; magenta rises by up to "
                "%.2f, the other inks move by up to %.2f\n",
                patches.followsEdit, patches.farMoved, lattice.movedBy3, inputs.GetCols(),
                lattice.farMoved, std::max(patches.magentaRise, lattice.magentaRise),
                std::max(patches.otherInks, lattice.otherInks));
    // Edited patches get the widest limit because a table point shared with unedited neighbours
    // has to compromise between them. Away from the edit 1 percent is allowed, and half a percent
    // for added magenta or a change in the other inks, wherever it occurs.
    EXPECT_LE(patches.followsEdit, 1.8);
    EXPECT_LE(patches.farMoved, 1.0);
    EXPECT_LE(lattice.farMoved, 1.0);
    EXPECT_LE(std::max(patches.magentaRise, lattice.magentaRise), 0.5)
        << "an edit that takes magenta away never adds it elsewhere";
    EXPECT_LE(std::max(patches.otherInks, lattice.otherInks), 0.5);
}
