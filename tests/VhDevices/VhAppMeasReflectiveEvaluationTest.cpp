/*
 * Tests how a reflective measuring window judges scanned strips and single patches against what a
 * chart expects. Each test builds Lab or CMYK matrices, hands them to a window that has no
 * instrument, and then checks the matrix, the stored differences and the messages the window sent.
 * Three sets of hooks replace the outside world: a recorder takes over the user interface
 * callback, a subclass lets a test choose strip scores or the colour prediction, and the fixture
 * catches pauses and beeps. These hooks are process-wide, so they are installed before the window
 * acts and taken out again afterwards. The last test uses a real profile and takes LittleCMS as an
 * independent reference.
 */
#include "VhAppMeasReflectiveBase.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The warnings (4603) and logs (3001) the window sends, as the user interface receives them.
class MeasEvaluationRecorder
{
public:
    // The target is set before the callback is installed, so a message arriving at once already
    // finds its recorder. One recorder may live at a time: there is a single static target, and
    // destroying any recorder empties it. The tests therefore create one per scope, just before
    // the call they watch.
    MeasEvaluationRecorder()
    {
        s_Current = this;
        m_Previous = VhSetUICommFunc(&Receive);
    }
    ~MeasEvaluationRecorder()
    {
        // The earlier callback goes back in before the target is cleared, so no message is dropped
        // in between.
        VhSetUICommFunc(m_Previous);
        s_Current = nullptr;
    }
    // A copy would restore the callback and clear the target a second time when it died, while the
    // first recorder was still in use.
    MeasEvaluationRecorder(const MeasEvaluationRecorder&) = delete;
    MeasEvaluationRecorder& operator=(const MeasEvaluationRecorder&) = delete;

    std::vector<std::string> warnings;
    std::vector<std::string> marks;
    // The log lines with their value1, value2 and target, which are all 0.
    std::vector<std::string> logs;
    // Collects the three numbers of every log message with a bitwise or, so a single nonzero value
    // in any of them shows at the end.
    int32_t logFields = 0;
    std::vector<std::string> commands;

private:
    static int32_t Receive(int32_t command, int32_t value2, const char* text, int32_t value1,
                           int32_t target)
    {
        // The callback is a plain function pointer without a context argument, so it reaches the
        // recorder through the static. Without a recorder the message is dropped. A null text is
        // stored as an empty string, so the checks for "" accept either form.
        if (!s_Current) return 0;
        if (command == VhMeasureWinShowWarning) s_Current->warnings.push_back(text ? text : "");
        if (command == VhColorMarkColors) s_Current->marks.push_back(text ? text : "");
        if (command == VhCustomCmd) s_Current->commands.push_back(text ? text : "");
        if (command == VhAddLog)
        {
            s_Current->logs.push_back(text ? text : "");
            s_Current->logFields |= value1 | value2 | target;
        }
        return 0;
    }

    static inline MeasEvaluationRecorder* s_Current = nullptr;
    VhMessageFunc m_Previous = nullptr;
};

// A measuring window without an instrument whose strip scores can be set by hand.
class MeasEvaluationWindow : public VhAppMeasReflectiveBase
{
public:
    VhMeasDevice* OpenDevice() override { return nullptr; }
    void PollDevice() override {}
    void SendMeasureModes() override {}

    // With a score function set, the expected strip plays no part and the test alone decides which
    // candidate wins. Without one, the real scoring of the base class runs.
    double ScoreStrip(const VhMatrix& expected, const VhMatrix& candidate) override
    {
        return score ? score(candidate) : VhAppMeasReflectiveBase::ScoreStrip(expected, candidate);
    }

    std::function<double(const VhMatrix&)> score;

    // Evaluates against the transform given instead of a profile's.
    void UsePrediction(VhTrafo* trafo)
    {
        // The transform held so far is released before its pointer is overwritten, otherwise it
        // would be lost. The window takes over the new pointer, and the test that passes it in
        // does not delete it.
        ReleaseEvaluationTrafo();
        m_EvaluationTrafo = trafo;
    }
};

// Predicts Lab 50 0 0 for every patch, so differences are set by the measured values alone.
class MeasEvaluationFlatPrediction : public VhTrafo
{
public:
    // The input is ignored. A measured Lab 50 3 4 therefore gives a difference of 5 whatever the
    // device colour was.
    VhVector Apply(const VhVector&) override { return VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0); }
};

// Twelve distinct Lab patches along a path through colour space.
VhMatrix MeasEvaluationStrip(int32_t patches)
{
    // A column depends on its index alone, so a longer strip begins with exactly the columns of a
    // shorter one: the first 12 of 13 patches equal the strip of 12. Lightness rises by 6 per
    // patch, from 15 to 81 over 12 patches, which keeps the patches distinct and gives the strip a
    // direction.
    VhMatrix strip(3, patches, VhColorTypeLab);
    for (int32_t i = 0; i < patches; ++i)
        strip.SetColumn(i, VhVector(3, VhColorTypeLab, 15.0 + 6.0 * i, 40.0 * std::sin(0.7 * i),
                                    30.0 * std::cos(0.5 * i)));
    return strip;
}

class VhAppMeasReflectiveEvaluationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pauses and beeps are only noted down, so the tests neither wait nor make a sound and can
        // check the exact values requested.
        VhSystem::SetSleepFunction([this](int32_t ms) { slept.push_back(ms); });
        VhSystem::SetBeepFunction([this](int32_t kind) { beeps.push_back(kind); });
        VhSystem::SetKeepAwakeFunction([](bool) {});
        window = new MeasEvaluationWindow();
    }

    void TearDown() override
    {
        // The window goes first, while the hooks still stand. The sleep and beep lambdas hold a
        // pointer to this fixture, so they must be removed before it is destroyed.
        window->Release();
        VhSystem::SetSleepFunction(nullptr);
        VhSystem::SetBeepFunction(nullptr);
        VhSystem::SetKeepAwakeFunction(nullptr);
    }

    // Created on the heap and given up through Release, not delete.
    MeasEvaluationWindow* window = nullptr;
    std::vector<int32_t> slept;
    std::vector<int32_t> beeps;
};

// With 14 columns for 12 patches the strip can start at offset 0, 1 or 2, read in either
// direction, which makes six candidates. The right one is offset 1 read backwards, since column 1
// holds patch 11 and column 12 holds patch 0.
TEST_F(VhAppMeasReflectiveEvaluationTest, BackwardStripWithExtraPatchesComesBackInChartOrder)
{
    const VhMatrix expected = MeasEvaluationStrip(12);
    // Scanned from the other end, with a stray patch before and after the strip.
    VhMatrix measured(3, 14, VhColorTypeLab);
    measured.SetColumn(0, VhVector(3, VhColorTypeLab, 95.0, 0.0, 0.0));
    for (int32_t k = 0; k < 12; ++k)
        measured.SetColumn(1 + k, expected.GetColumn(11 - k));
    measured.SetColumn(13, VhVector(3, VhColorTypeLab, 10.0, 0.0, 0.0));
    MeasEvaluationRecorder recorder;
    window->EvaluateScanMeasurement(expected, measured, false);
    ASSERT_EQ(measured.GetCols(), 12);
    for (int32_t k = 0; k < 12; ++k)
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(measured.Get(r, k), expected.Get(r, k)) << k;
    // One empty warning means that an older warning was cleared and no new one raised.
    ASSERT_EQ(recorder.warnings.size(), 1u);
    EXPECT_EQ(recorder.warnings[0], "");
    EXPECT_TRUE(beeps.empty());
    EXPECT_TRUE(slept.empty());
}

struct MeasEvaluationStrayRow
{
    const char* name;
    int32_t before;
    int32_t after;
    bool backwards;
};

// Every offset from 0 to the number of stray patches is tried, in both directions, and the
// best correlation goes to the log.
TEST_F(VhAppMeasReflectiveEvaluationTest, StrayPatchesAtEitherEndAreCutOff)
{
    // For "three after, backwards" the scan has 15 columns: 0 to 11 hold the strip reversed and 12
    // to 14 are stray. Offsets 0 to 3 in two directions give eight candidates, and offset 0
    // backwards must win.
    const std::vector<MeasEvaluationStrayRow> rows = {
        {"two before", 2, 0, false},
        {"two after", 0, 2, false},
        {"two before, backwards", 2, 0, true},
        {"three after, backwards", 0, 3, true},
    };
    const VhMatrix expected = MeasEvaluationStrip(12);
    for (const MeasEvaluationStrayRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t count = row.before + 12 + row.after;
        VhMatrix measured(3, count, VhColorTypeLab);
        // All columns are first filled with stray colours, then the strip is written over its own
        // range. With two before, columns 0 and 1 keep Lab 50 60 0 and 50 51 5.
        for (int32_t i = 0; i < count; ++i)
            measured.SetColumn(i, VhVector(3, VhColorTypeLab, 50.0, 60.0 - 9.0 * i, 5.0 * i));
        for (int32_t k = 0; k < 12; ++k)
            measured.SetColumn(row.before + k, expected.GetColumn(row.backwards ? 11 - k : k));
        MeasEvaluationRecorder recorder;
        window->EvaluateScanMeasurement(expected, measured, false);
        ASSERT_EQ(measured.GetCols(), 12);
        for (int32_t k = 0; k < 12; ++k)
            EXPECT_TRUE(VhVectorsEqual(measured.GetColumn(k), expected.GetColumn(k))) << k;
        // The whole list is compared, so one evaluation must write one log line however many
        // candidates it tried. The count in it is that of the scan before cutting, such as 14, not
        // 12.
        EXPECT_EQ(recorder.logs,
                  std::vector<std::string>{std::to_string(count) +
                                           " Measurements, 1.00 Best Correlation\n"});
        EXPECT_EQ(recorder.logFields, 0);
    }
}

TEST_F(VhAppMeasReflectiveEvaluationTest, StripsOfTheWrongLengthAreBad)
{
    struct Row
    {
        const char* name;
        int32_t measured;
        bool exact;
        bool bad;
    };
    // A strip that is too short is bad with or without the exact flag, as no window of 12 fits
    // into 11. One that is too long is bad only when an exact length is demanded, because
    // otherwise alignment can cut it.
    const Row rows[] = {
        {"11 for 12 is too short", 11, false, true},
        {"12 for 12 is fine", 12, false, false},
        {"13 for 12 without exact is fine", 13, false, false},
        {"13 for 12 with exact is bad", 13, true, true},
        {"12 for 12 with exact is fine", 12, true, false},
        {"11 for 12 with exact is bad", 11, true, true},
    };
    const VhMatrix expected = MeasEvaluationStrip(12);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The window and these lists are shared by all rows, so the notes of the previous row have
        // to go.
        slept.clear();
        beeps.clear();
        VhMatrix measured = MeasEvaluationStrip(row.measured);
        MeasEvaluationRecorder recorder;
        // A bad length is reported by throwing. The helper turns that into a value, with code 0
        // when nothing was thrown.
        const VhError error =
            VhErrorOf([&] { window->EvaluateScanMeasurement(expected, measured, row.exact); });
        if (!row.bad)
        {
            EXPECT_EQ(error.GetCode(), 0);
            EXPECT_TRUE(slept.empty());
            continue;
        }
        EXPECT_EQ(error.GetCode(), VhIllegalMeasurementData);
        // The only warning is the complaint itself, so the length is judged before any clearing
        // message is sent.
        ASSERT_EQ(recorder.warnings.size(), 1u);
        const std::string count =
            "Measured " + std::to_string(row.measured) + " instead of 12 patches.";
        EXPECT_EQ(recorder.warnings[0],
                  "Bad strip measurement! Please repeat the last measurement. " + count);
        // The pause is counted, never slept.
        EXPECT_EQ(slept, std::vector<int32_t>{1000});
        EXPECT_EQ(beeps, std::vector<int32_t>{1});
        // The rejected scan keeps its columns; nothing is cut before the error.
        EXPECT_EQ(measured.GetCols(), row.measured);
    }
}

TEST_F(VhAppMeasReflectiveEvaluationTest, OverridesSkipTheTests)
{
    const VhMatrix expected = MeasEvaluationStrip(12);
    // The number in the message switches the named override on with 1 and off with 0.
    window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                        "AppMeasReflectiveBase.OverrideAllTests"));
    VhMatrix shortStrip = MeasEvaluationStrip(11);
    // Eleven patches with the exact flag would otherwise be an error, as the length test above
    // shows.
    window->EvaluateScanMeasurement(expected, shortStrip, true);
    EXPECT_EQ(shortStrip.GetCols(), 11);

    // Without alignment the strip stays as scanned.
    window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 0,
                                        "AppMeasReflectiveBase.OverrideAllTests"));
    // The first override is switched off before this one is set, so the result below depends on
    // the alignment override alone. Fourteen patches without the exact flag pass the length test
    // and would normally be cut to 12.
    window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                        "AppMeasReflectiveBase.OverrideScanAlignment"));
    VhMatrix longStrip = MeasEvaluationStrip(14);
    window->EvaluateScanMeasurement(expected, longStrip, false);
    EXPECT_EQ(longStrip.GetCols(), 14);
    EXPECT_TRUE(slept.empty());
}

TEST_F(VhAppMeasReflectiveEvaluationTest, BestCorrelationOfHalfIsAccepted)
{
    struct Row
    {
        const char* name;
        // Score of the window at offset 1, read forward; every other window scores 0.1.
        double best;
        bool accepted;
    };
    const Row rows[] = {
        {"exactly 0.5", 0.5, true},
        {"just below 0.5", 0.49999999, false},
        {"well above", 0.9, true},
    };
    const VhMatrix expected = MeasEvaluationStrip(4);
    const VhMatrix scanned = MeasEvaluationStrip(6);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        beeps.clear();
        // A candidate is recognised by its first column. For 4 patches in 6 columns the forward
        // windows start with columns 0, 1 and 2 and the reversed ones with 3, 4 and 5, so just one
        // candidate starts with column 1. The lambda refers to the current row and is replaced
        // before the next row uses it.
        window->score = [&](const VhMatrix& candidate)
        { return VhVectorsEqual(candidate.GetColumn(0), scanned.GetColumn(1)) ? row.best : 0.1; };
        VhMatrix measured = scanned;
        MeasEvaluationRecorder recorder;
        window->CorrelateStrip(expected, measured);
        ASSERT_EQ(recorder.warnings.size(), 1u);
        if (row.accepted)
        {
            ASSERT_EQ(measured.GetCols(), 4);
            EXPECT_TRUE(VhVectorsEqual(measured.GetColumn(0), scanned.GetColumn(1)));
            EXPECT_EQ(recorder.warnings[0], "");
            EXPECT_TRUE(beeps.empty());
        }
        else
        {
            // A poor score is not an error: the call returns normally, leaves all 6 columns in
            // place and only warns and beeps.
            EXPECT_EQ(measured.GetCols(), 6);
            EXPECT_EQ(recorder.warnings[0], "Questionable strip measurement! Please validate or "
                                            "repeat the last measurement.");
            EXPECT_EQ(beeps, std::vector<int32_t>{1});
        }
    }
    // Equal scores keep the earlier candidate: offset 0 forward before its reverse.
    window->score = [](const VhMatrix&) { return 0.7; };
    VhMatrix measured = scanned;
    window->CorrelateStrip(expected, measured);
    ASSERT_EQ(measured.GetCols(), 4);
    EXPECT_TRUE(VhVectorsEqual(measured.GetColumn(0), scanned.GetColumn(0)));
    // The last column is checked too, because the reverse of the same window would hold column 0
    // here and column 3 in front.
    EXPECT_TRUE(VhVectorsEqual(measured.GetColumn(3), scanned.GetColumn(3)));
}

struct MeasEvaluationIndexRow
{
    const char* name;
    const char* list;
    // The measured Lab of each column; the prediction is Lab 50 0 0.
    std::vector<std::array<double, 3>> measured;
    // Patch -> difference stored; every other patch keeps none (-1).
    std::vector<std::pair<int32_t, double>> stored;
    const char* marks;
};

// Column k belongs to the k-th patch of the list; patches outside the chart, unmeasured ones and
// indices beyond the columns are passed over; a difference of exactly 20 is questionable.
TEST_F(VhAppMeasReflectiveEvaluationTest, TheIndexListNamesThePatchOfEachColumn)
{
    // The difference is the plain Euclidean distance in Lab: 62 -16 0 lies 12 and 16 away from 50
    // 0 0, which gives exactly 20, while 61.99 gives 19.994. In "8 -1 2" only the third column
    // counts, for patch 2. In "1 2 3" patch 3 has no column and keeps no difference.
    const std::vector<MeasEvaluationIndexRow> rows = {
        {"exactly 20 is questionable", "4 5", {{62, -16, 0}, {50, 3, 4}}, {{4, 20}, {5, 5}},
         "255 128 0 4"},
        {"just below 20", "4 5", {{61.99, -16, 0}, {50, 3, 4}}, {{4, 19.994}, {5, 5}},
         "255 128 0"},
        {"unmeasured and negative patches", "8 -1 2", {{70, 0, 0}, {70, 0, 0}, {50, 0, 2}},
         {{2, 2}}, "255 128 0"},
        {"a patch past the chart", "3 10", {{50, 3, 4}, {70, 0, 0}}, {{3, 5}}, "255 128 0"},
        {"more indices than columns", "1 2 3", {{50, 0, 1}, {50, 0, 2}}, {{1, 1}, {2, 2}},
         "255 128 0"},
    };
    const int32_t patches = 10;
    VhMatrix cmyk(4, patches, VhColorTypeCMYK);
    for (int32_t i = 0; i < patches; ++i)
        cmyk.SetColumn(i, VhVector(4, VhColorTypeCMYK, 10.0 * i, 0.0, 0.0, 0.0));
    for (const MeasEvaluationIndexRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new window for each row, since stored differences would carry over into the next one.
        MeasEvaluationWindow* fresh = new MeasEvaluationWindow();
        fresh->SetChart(VhColorChart(cmyk, VhMatrix(), nullptr), 5);
        // Patches 8 and 9 stay unmeasured.
        for (int32_t i = 0; i < 8; ++i)
            fresh->StorePatchMeasurement(i, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
        fresh->UsePrediction(new MeasEvaluationFlatPrediction());
        fresh->SetSelection(row.list);
        const int32_t columns = int32_t(row.measured.size());
        VhMatrix device(4, columns, VhColorTypeCMYK), measured(3, columns, VhColorTypeLab);
        for (int32_t k = 0; k < columns; ++k)
        {
            // The device colour does not matter here, as the flat prediction ignores it.
            device.SetColumn(k, cmyk.GetColumn(0));
            const auto& lab = row.measured[size_t(k)];
            measured.SetColumn(k, VhVector(3, VhColorTypeLab, lab[0], lab[1], lab[2]));
        }
        MeasEvaluationRecorder recorder;
        // The result is true when no patch is questionable, which is when the marks text holds the
        // colour and no patch number after it.
        EXPECT_EQ(fresh->EvaluateMeasurement(device, measured, row.list),
                  std::string(row.marks) == "255 128 0");
        for (int32_t p = 0; p < patches; ++p)
        {
            double expected = -1.0;
            for (const auto& [patch, difference] : row.stored)
                if (patch == p) expected = difference;
            // Patches that were measured but not named in the list must still report -1.
            EXPECT_NEAR(fresh->GetPatchDifference(p), expected, 1e-4) << p;
        }
        ASSERT_FALSE(recorder.marks.empty());
        EXPECT_EQ(recorder.marks.back(), row.marks);
        // The warning is cleared first; only a questionable patch raises it again.
        ASSERT_FALSE(recorder.warnings.empty());
        EXPECT_EQ(recorder.warnings.front(), "");
        EXPECT_EQ(recorder.warnings.size(), std::string(row.marks) == "255 128 0" ? 1u : 2u);
        // The view scrolls to the first selected patch.
        const std::string list = row.list;
        // The list "8 -1 2" gives "ScrollToPatch 8", although patch 8 has no measurement and is
        // not judged. The selection was set before the recorder existed, so this command comes
        // from the evaluation.
        EXPECT_EQ(recorder.commands,
                  std::vector<std::string>{"ScrollToPatch " + list.substr(0, list.find(' '))});
        fresh->Release();
    }
}

// Device-to-Lab predictions of LittleCMS, absolute colorimetric, D50 Lab.
std::vector<std::array<double, 3>> MeasLcmsPredictions(const std::string& profile,
                                                       const VhMatrix& cmyk)
{
    // The profiles and the transform are plain handles that nothing frees by itself, so all three
    // are closed at the end.
    cmsHPROFILE device = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(device, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    std::vector<std::array<double, 3>> out;
    for (int32_t i = 0; i < cmyk.GetCols(); ++i)
    {
        // This double format takes ink as 0 to 100 in the order C, M, Y, K, so the matrix values
        // go in unscaled. The results keep the column order of the input.
        double in[4] = {cmyk.Get(0, i), cmyk.Get(1, i), cmyk.Get(2, i), cmyk.Get(3, i)};
        cmsCIELab result;
        cmsDoTransform(transform, in, &result, 1);
        out.push_back({result.L, result.a, result.b});
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(device);
    return out;
}

TEST_F(VhAppMeasReflectiveEvaluationTest, DifferencesToAColprofProfileMatchLittleCMS)
{
    const std::string profile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    // Magenta and yellow spread, cyan 0 and black 0 or 100: the profile's four-input table is
    // interpolated in another order by LittleCMS (linear along the first input) than by the
    // engine (along the fourth), which differ by up to 0.7 dE inside the grid cells of colprof's
    // table but agree where cyan and black lie on grid planes. The measurements are the oracle's
    // prediction moved by a known amount, some past the questionable difference.
    const int32_t patches = 12;
    VhMatrix cmyk(4, patches, VhColorTypeCMYK);
    // The multipliers scatter magenta and yellow over 0 to 100: patch 1 gets 53 and 71, patch 2
    // gets 5 and 41. Every third patch, starting with patch 2, has full black.
    for (int32_t i = 0; i < patches; ++i)
        cmyk.SetColumn(i, VhVector(4, VhColorTypeCMYK, 0.0, (i * 53) % 101, (i * 71) % 101,
                                   i % 3 == 2 ? 100.0 : 0.0));
    const std::vector<std::array<double, 3>> predicted = MeasLcmsPredictions(profile, cmyk);
    // Each number is the distance a reading is moved from its prediction. The factors 0.6 and -0.8
    // form a direction of length 1, so a shift of 40 becomes +24 in L and -32 in a. The values 19
    // and 21 sit on both sides of the limit of 20, far enough away that the tolerance of 0.2
    // cannot swap them.
    const double shifts[patches] = {0.0, 1.0, 5.0,  19.0, 21.0, 40.0,
                                    2.5, 0.5, 30.0, 8.0,  12.0, 3.0};
    VhMatrix measured(3, patches, VhColorTypeLab);
    for (int32_t i = 0; i < patches; ++i)
    {
        const std::array<double, 3>& p = predicted[static_cast<size_t>(i)];
        measured.SetColumn(
            i, VhVector(3, VhColorTypeLab, p[0] + 0.6 * shifts[i], p[1] - 0.8 * shifts[i], p[2]));
    }

    window->SetChart(VhColorChart(cmyk, VhMatrix(), nullptr), 4);
    VhFileSpec spec;
    spec.SetPath(profile.c_str());
    window->SetEvaluationProfile(spec);
    // Without a transform nothing would be compared, so the test stops here if the profile did not
    // load.
    ASSERT_NE(window->GetEvaluationTrafo(), nullptr);
    for (int32_t i = 0; i < patches; ++i)
        window->StorePatchMeasurement(i, measured.GetColumn(i));
    MeasEvaluationRecorder recorder;
    EXPECT_FALSE(window->EvaluateAllMeasurements());
    std::string orange = "255 128 0";
    for (int32_t i = 0; i < patches; ++i)
    {
        const std::array<double, 3>& p = predicted[static_cast<size_t>(i)];
        const double dE = std::sqrt(std::pow(measured.Get(0, i) - p[0], 2) +
                                    std::pow(measured.Get(1, i) - p[1], 2) +
                                    std::pow(measured.Get(2, i) - p[2], 2));
        EXPECT_NEAR(window->GetPatchDifference(i), dE, 0.2) << i;
        // The expected marks are built from the window's own differences and then checked against
        // the fixed list, so the stored values, the limit and the message sent must all agree.
        if (window->GetPatchDifference(i) >= 20.0) orange += " " + std::to_string(i);
    }
    EXPECT_EQ(orange, "255 128 0 4 5 8");
    ASSERT_FALSE(recorder.marks.empty());
    EXPECT_EQ(recorder.marks.back(), orange);
    ASSERT_FALSE(recorder.warnings.empty());
    EXPECT_EQ(recorder.warnings.back(),
              "Questionable patch measurement! Please validate the last measured patches.");
    // Three questionable patches in one evaluation cause a single beep.
    EXPECT_EQ(beeps, std::vector<int32_t>{1});

    // The measure-test override leaves evaluation off: every reading passes, nothing is stored.
    window->HandleMessage(VhCommMessage(VhMeasureWinOverrideEvaluation, window->GetHandle(), 1,
                                        "AppMeasReflectiveBase.OverrideMeasureTest"));
    // Setting the same profile again under the override also drops the transform that was loaded
    // before.
    window->SetEvaluationProfile(spec);
    EXPECT_EQ(window->GetEvaluationTrafo(), nullptr);
    // The first window already holds differences, so a new one without a profile is needed to show
    // that none are stored.
    MeasEvaluationWindow* fresh = new MeasEvaluationWindow();
    fresh->SetChart(VhColorChart(cmyk, VhMatrix(), nullptr), 4);
    for (int32_t i = 0; i < patches; ++i)
        fresh->StorePatchMeasurement(i, measured.GetColumn(i));
    // The recorder is still the one from the first evaluation, so its lists are emptied before
    // messages are counted again.
    recorder.warnings.clear();
    recorder.marks.clear();
    EXPECT_TRUE(fresh->EvaluateAllMeasurements());
    // The marks are painted all the same.
    EXPECT_EQ(recorder.marks.size(), 1u);
    // Patch 5 was moved furthest, by 40, and would be the clearest case if anything were judged.
    EXPECT_EQ(fresh->GetPatchDifference(5), -1.0);
    // Even without a profile the evaluation clears the warning that still stands.
    EXPECT_EQ(recorder.warnings, std::vector<std::string>{""});
    fresh->Release();
}
} // namespace
