/*
 * Tests MeasCoData, a list of charts with a selection, a current index and lasting ids, and the
 * way MeasCoTool::Run works through such a list. Helper charts start at lightness 90 - k for set
 * k, so one number shows which set is being looked at and whether it was changed. A table drives
 * the index rules: it builds a new list, performs one action and compares result, error code,
 * count and current index. Further tests check that copies don't affect each other and that Run
 * returns a new list and leaves its input alone.
 */
#include "MeasCoData.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A CMYK ramp of n patches with Lab values that tell the sets apart by their first lightness.
VhColorChart MakeChart(int32_t n, double lightness)
{
    // With n = 5 the first channel runs 0, 20, 40, 60, 80 and doesn't reach 100. Ramps of
    // different length thus differ in their device values too.
    VhMatrix device(4, n, VhColorTypeCMYK);
    VhMatrix lab(3, n, VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = i == 0 ? 100.0 * j / n : 0.0;
        lab(0, j) = lightness - j;
        lab(1, j) = 0.0;
        lab(2, j) = 0.0;
    }
    return VhColorChart(device, lab, nullptr);
}

MeasCoData MakeList(int32_t sets, const std::vector<int32_t>& selected)
{
    MeasCoData list;
    for (int32_t k = 0; k < sets; ++k)
        list.Add(MakeChart(5, 90.0 - k), false);
    // Selecting comes after the adding because Select ignores an index past the end, and a set
    // that isn't there yet would stay unselected.
    for (int32_t index : selected)
        list.Select(index, true);
    return list;
}

double FirstLightness(const VhColorChart& chart)
{
    const VhMatrix lab = chart.GetData(VhColorClassCIE);
    // -1 marks a chart without measured patches; reading (0, 0) there would be out of range.
    return lab.GetCols() > 0 ? lab(0, 0) : -1.0;
}

// Lowers the first patch's lightness by 50, so processed sets are told from copied ones.
class DarkenTool : public MeasCoTool
{
public:
    // No test here sets options on this tool, so a call would be unexpected and shows up as an
    // error.
    void SetOption(const VhString&, const VhString&) override { VH_THROW(VhArgErr); }
    void SetParameters(const VhCommMessage&) override {}
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Darken"; }
    VhColorChart Process(const VhColorChart& chart, VhDataBase*, VhProgress*) override
    {
        VhColorChart result(chart);
        VhMatrix lab = result.GetData(VhColorClassCIE);
        // Unshare has to come before the write so that the change stays in the result. DefaultRun
        // relies on this when it checks that the input list still reads 90, 89, 88 and 87.
        lab.Unshare();
        lab(0, 0) -= 50.0;
        result.AddData(lab, true);
        return result;
    }
};

class BaseTool : public DarkenTool
{
public:
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override
    {
        // Goes past DarkenTool to the base version, which DefaultRun expects to fail with
        // VhUndefProc.
        return MeasCoTool::Process(chart, stats, progress);
    }
};
} // namespace

TEST(MeasCoDataTest, ListOperations)
{
    struct Row
    {
        const char* name;
        int32_t sets;
        std::vector<int32_t> selected;
        int32_t current;
        std::function<int32_t(MeasCoData&)> act;
        int32_t result;
        int32_t error;
        int32_t countAfter;
        int32_t currentAfter;
    };
    // The index rules differ by method. -1 means the current set for GetChart, GetId and Remove,
    // but every set for Select, and NextSelected rejects it. Past the end, GetChart returns an
    // empty chart and Select does nothing, while GetChartAt, IsSelected and SetCIEData throw.
    // NextSelected(0) goes on to 2 when 0 and 2 are selected, and comes round to 0 when it is the
    // only one.
    const Row rows[] = {
        {"Add moves current by one",
         3,
         {},
         0,
         [](MeasCoData& l)
         {
             // The new set goes to the end as index 3 with id 3. The current index moves from 0 to
             // 1, not to the new set.
             l.Add(MakeChart(2, 50.0), false);
             return l.GetId(3);
         },
         3,
         0,
         4,
         1},
        {"Remove -1 without current",
         2,
         {},
         -1,
         [](MeasCoData& l)
         {
             // No set is current, so -1 has nothing to stand for; the call throws and both sets
             // remain.
             l.Remove(-1);
             return 0;
         },
         0,
         VhIndexError,
         2,
         -1},
        {"Remove -1 removes current",
         3,
         {},
         1,
         [](MeasCoData& l)
         {
             // Removing the middle set leaves ids 0 and 2. Index 1 stays current and now refers to
             // id 2, so an index can't serve as a lasting reference to a set.
             l.Remove(-1);
             return l.GetId(1);
         },
         2,
         0,
         2,
         1},
        {"Remove 5 removes nothing",
         2,
         {},
         1,
         [](MeasCoData& l)
         {
             // Nothing is removed and nothing is thrown, but the current index still drops from 1
             // to 0.
             l.Remove(5);
             return 0;
         },
         0,
         0,
         2,
         0},
        {"NextSelected passes 0 and 2",
         3,
         {0, 2},
         0,
         [](MeasCoData& l) { return l.NextSelected(0); },
         2,
         0,
         3,
         0},
        {"NextSelected only 0",
         3,
         {0},
         0,
         [](MeasCoData& l) { return l.NextSelected(0); },
         0,
         0,
         3,
         0},
        {"NextSelected below 0",
         3,
         {0},
         0,
         [](MeasCoData& l) { return l.NextSelected(-1); },
         0,
         VhIndexError,
         3,
         0},
        {"GetChart 7 is empty",
         3,
         {},
         2,
         [](MeasCoData& l) { return l.GetChart(7).GetBlockCount(); },
         0,
         0,
         3,
         2},
        {"GetChart -1 is current",
         3,
         {},
         1,
         [](MeasCoData& l) { return int32_t(FirstLightness(l.GetChart(-1))); },
         89,
         0,
         3,
         1},
        {"GetChartAt 7",
         3,
         {},
         2,
         [](MeasCoData& l) { return l.GetChartAt(7).GetBlockCount(); },
         0,
         VhIndexError,
         3,
         2},
        {"Clear keeps the next id",
         3,
         {},
         2,
         [](MeasCoData& l)
         {
             // Ids 0 to 2 aren't given out again after Clear: the next set sits at index 0 with id
             // 3.
             l.Clear();
             l.Add(MakeChart(2, 50.0), false);
             return l.GetId(0);
         },
         3,
         0,
         1,
         0},
        {"Select -1 keeps current",
         3,
         {},
         1,
         [](MeasCoData& l)
         {
             l.Select(-1, true);
             return l.SelectedCount();
         },
         3,
         0,
         3,
         1},
        {"Select past the end",
         3,
         {},
         1,
         [](MeasCoData& l)
         {
             l.Select(3, true);
             return l.SelectedCount();
         },
         0,
         0,
         3,
         1},
        {"IsSelected past the end",
         3,
         {},
         1,
         [](MeasCoData& l) { return int32_t(l.IsSelected(3)); },
         0,
         VhIndexError,
         3,
         1},
        {"GetId without current",
         3,
         {},
         -1,
         [](MeasCoData& l) { return l.GetId(-1); },
         -1,
         0,
         3,
         -1},
        {"SetCIEData past the end",
         1,
         {},
         0,
         [](MeasCoData& l)
         {
             // The matrix fits the 5 patches of a set, so the index is the one thing wrong with
             // this call.
             l.SetCIEData(1, VhMatrix(3, 5, VhColorTypeLab));
             return 0;
         },
         0,
         VhIndexError,
         1,
         0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoData list = MakeList(row.sets, row.selected);
        list.SetCurrentIndex(row.current);
        int32_t result = 0;
        // If the action throws, the assignment doesn't happen and result stays 0; that is why it
        // is compared only for rows without an error.
        EXPECT_EQ(VhErrorCodeOf([&] { result = row.act(list); }), row.error);
        if (row.error == 0)
        {
            EXPECT_EQ(result, row.result);
        }
        // Checked for failing rows as well: a call that throws must leave count and current index
        // as they were.
        EXPECT_EQ(list.GetCount(), row.countAfter);
        EXPECT_EQ(list.GetCurrentIndex(), row.currentAfter);
    }
}

TEST(MeasCoDataTest, ChangedCopyLeavesTheOriginal)
{
    MeasCoData original = MakeList(3, {1});
    original.SetName("Original");
    MeasCoData copy(original);
    copy.Select(2, true);
    copy.GetChartForWrite(0).SetKeyword("ORIGINATOR", "copy");
    // Not filled on purpose or otherwise set: a new matrix reads as zeros, which the last check
    // uses to recognise it.
    VhMatrix lab(3, 5, VhColorTypeLab);
    copy.SetCIEData(1, lab);
    copy.Remove(2);
    MeasCoData assigned;
    assigned = original;
    // Writes to the entry directly and not through Select, so the entries themselves must be
    // separate after an assignment.
    assigned.GetEntry(0).selected = true;

    EXPECT_EQ(original.GetCount(), 3);
    EXPECT_EQ(original.SelectedCount(), 1);
    EXPECT_TRUE(original.IsSelected(1));
    EXPECT_FALSE(original.IsSelected(0));
    EXPECT_EQ(original.GetName(), VhString("Original"));
    EXPECT_EQ(original.GetChart(0).GetKeyword("ORIGINATOR", "none"), VhString("none"));
    EXPECT_DOUBLE_EQ(FirstLightness(original.GetChart(1)), 89.0);
    EXPECT_EQ(copy.GetName(), VhString("Original"));
    EXPECT_DOUBLE_EQ(FirstLightness(copy.GetChart(1)), 0.0);
}

TEST(MeasCoDataTest, Checks)
{
    MeasCoData list = MakeList(3, {});
    // true looks at every set, false just at the selected ones.
    EXPECT_TRUE(list.AllHaveDeviceData(true));
    EXPECT_TRUE(list.AllHaveCIEData(true));
    EXPECT_TRUE(list.DeviceDataMatch(true, 0.1));
    EXPECT_TRUE(list.SameDeviceType(true));
    EXPECT_TRUE(list.SameCIEPatchCount(true));

    // Set 0 is looked at too: sets of different sizes never count as one patch count.
    MeasCoData sizes;
    sizes.Add(MakeChart(100, 90.0), false);
    sizes.Add(MakeChart(50, 90.0), false);
    sizes.Add(MakeChart(50, 90.0), false);
    EXPECT_FALSE(sizes.SameCIEPatchCount(true));
    sizes.Select(1, true);
    sizes.Select(2, true);
    // The selected sets both have 50 patches; set 0 with 100 no longer counts.
    EXPECT_TRUE(sizes.SameCIEPatchCount(false));
    EXPECT_FALSE(sizes.DeviceDataMatch(true, 0.1));

    MeasCoData empty;
    // An empty list fails these checks, so a caller needn't test for it separately.
    EXPECT_FALSE(empty.AllHaveDeviceData(true));
    EXPECT_FALSE(empty.SameDeviceType(true));
}

TEST(MeasCoToolTest, DefaultRun)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> selected;
        std::vector<double> lightness;
        std::vector<bool> selectedAfter;
    };
    // With no selection Run processes all sets, 90 - 50 = 40 for the first. With a selection the
    // others are passed on unchanged, so sets 0 and 2 keep 90 and 88, and the result has 4 sets in
    // the same order either way.
    const Row rows[] = {
        {"none selected", {}, {40.0, 39.0, 38.0, 37.0}, {false, false, false, false}},
        {"sets 1 and 3 selected", {1, 3}, {90.0, 39.0, 88.0, 37.0}, {false, true, false, true}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoData list = MakeList(4, row.selected);
        // Set 2 is processed in the first row and just copied in the second; its statistics have
        // to survive both.
        list.GetEntry(2).stats.SetLong("_Count", 2);
        DarkenTool tool;
        EXPECT_TRUE(tool.CanRunOnAny(list));
        EXPECT_TRUE(tool.CanRunOnAll(list));
        const MeasCoData result = tool.Run(list, nullptr);
        ASSERT_EQ(result.GetCount(), 4);
        // The result is filled set by set and each Add moves the current index on, from -1 to 3
        // after four.
        EXPECT_EQ(result.GetCurrentIndex(), 3);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_DOUBLE_EQ(FirstLightness(result.GetChart(i)), row.lightness[size_t(i)]) << i;
            EXPECT_EQ(result.IsSelected(i), row.selectedAfter[size_t(i)]) << i;
            EXPECT_EQ(result.GetId(i), i);
            EXPECT_DOUBLE_EQ(FirstLightness(list.GetChart(i)), 90.0 - i);
        }
        EXPECT_EQ(result.GetEntry(2).stats.GetLong("_Count", 0), 2);
    }
    MeasCoData list = MakeList(2, {});
    BaseTool base;
    EXPECT_EQ(VhErrorCodeOf([&] { base.Run(list, nullptr); }), VhUndefProc);
    MeasCoData empty;
    EXPECT_FALSE(base.CanRunOnAny(empty));
    EXPECT_FALSE(base.CanRunOnAll(empty));
}
