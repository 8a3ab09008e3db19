/*
 * Checks that splitting a matrix of colours over several transform chains gives exactly what one
 * chain gives on one thread. VhApplyMatrixSplit cuts the columns into pieces and hands them to
 * workers, so the tests use a transform that keeps state in itself and notices two threads inside
 * it. Further tests cover the number of threads, progress and cancelling on the calling thread,
 * errors that cross from a worker to the caller, and the column spans of VhRunColumnSpans.
 */
#include "VhSplitApply.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Two channels in, three out; remembers the last colour like a search that keeps its state in
// itself, and notes when two threads are inside it at once. A first channel of -1 fails, one of
// -2 answers with a single channel.
class StatefulTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 2; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhVector Apply(const VhVector& in) override
    {
        // The counter goes up on entry and down before leaving, so any value but 1 here means that
        // another thread is inside the same object.
        if (++m_Inside != 1) shared = true;
        m_Last = in;
        // Spends time inside the transform, so that two threads sharing a chain would really
        // overlap. The scratch value never reaches the answer.
        for (int32_t i = 0; i < 200; ++i)
            m_Scratch = std::sin(m_Scratch + in.GetValue(0));
        // Read back from the member and not from the argument: a second thread in the same chain
        // could have replaced the colour, and the answer would be wrong.
        const double x = m_Last.GetValue(0), y = m_Last.GetValue(1);
        // Must come before the throw below, or a failed call would leave the counter raised and
        // later calls would look shared.
        --m_Inside;
        if (x == -1.0) VH_THROW_MSG(VhDivZero, "no colour for -1");
        if (x == -2.0) return VhVector(1, 0, &x);
        return VhVector(3, VhMakeColorType('L', 'a', 'b', ' '), x * 2.0, x + y,
                        std::sqrt(std::abs(y)));
    }
    // Atomic because several threads may set it at once.
    std::atomic<bool> shared{false};

private:
    std::atomic<int32_t> m_Inside{0};
    VhVector m_Last;
    double m_Scratch = 0.0;
};

VhMatrix SplitApplyColumns(int32_t count)
{
    VhMatrix m(2, count);
    for (int32_t c = 0; c < count; ++c)
    {
        // Runs of equal columns across piece boundaries.
        const int32_t k = (c % VhSplitApplyColumns < 3) ? c / VhSplitApplyColumns : c;
        // With pieces of P columns, the columns 5P, 5P + 1 and 5P + 2 all take k = 5 and hold
        // (1.25, 97.5). The first channel is never negative, so these inputs cannot hit the
        // special values -1 and -2 by accident.
        m(0, c) = 0.25 * k;
        m(1, c) = 100.0 - 0.5 * k;
    }
    return m;
}

std::vector<VhObjectPtr<VhTrafo>> Chains(int32_t count)
{
    std::vector<VhObjectPtr<VhTrafo>> chains;
    // Every entry is its own object, since a stateful chain may serve only one worker at a time.
    for (int32_t w = 0; w < count; ++w)
        chains.emplace_back(new StatefulTrafo, true);
    return chains;
}

bool AnyShared(const std::vector<VhObjectPtr<VhTrafo>>& chains)
{
    // The cast relies on the list coming from Chains, which puts nothing but StatefulTrafo into
    // it.
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        if (static_cast<StatefulTrafo*>(chain.Get())->shared) return true;
    return false;
}

class CancellableRecordingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        // The caller is the thread that constructed this object, so it must be constructed on the
        // thread that starts the split.
        if (std::this_thread::get_id() != caller) otherThread = true;
        fractions.push_back(fraction);
        // The fraction is stored before the throw, so cancelling at 3 leaves three fractions. The
        // default of -1 never equals a size.
        if (int32_t(fractions.size()) == cancelAt) VH_THROW(VhCancel);
    }
    std::thread::id caller = std::this_thread::get_id();
    std::vector<double> fractions;
    bool otherThread = false;
    int32_t cancelAt = -1;
};

TEST(VhSplitApply, GivesTheColumnsOfOneChainOnOneThread)
{
    struct Row
    {
        const char* name;
        int32_t columns;
        int32_t chains;
        int32_t pieceColumns = VhSplitApplyColumns;
    };
    // The extra 7 columns leave a short last piece. The rows also cover fewer pieces than chains,
    // and pieces of one column.
    const Row rows[] = {
        {"no column", 0, 4},
        {"one column", 1, 4},
        {"one piece", VhSplitApplyColumns, 4},
        {"one piece and a column", VhSplitApplyColumns + 1, 4},
        {"many pieces on one chain", 40 * VhSplitApplyColumns + 7, 1},
        {"many pieces on two chains", 40 * VhSplitApplyColumns + 7, 2},
        {"many pieces on eight chains", 40 * VhSplitApplyColumns + 7, 8},
        // The result is joined over the workers in runs of whole pieces of 32 KB at most, 42
        // pieces of three rows.
        {"one run of pieces", 42 * VhSplitApplyColumns, 8},
        {"a second run of one column", 42 * VhSplitApplyColumns + 1, 8},
        {"a result of many runs", 100003, 8},
        {"short pieces", 40 * VhSplitApplyColumns + 7, 8, 16},
        {"one short piece", 16, 4, 16},
        {"a column a piece", 301, 8, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix in = SplitApplyColumns(row.columns);
        StatefulTrafo alone;
        // The reference comes from a single chain that never leaves this thread.
        const VhMatrix expected = alone.ApplyMatrix(in);
        const std::vector<VhObjectPtr<VhTrafo>> chains = Chains(row.chains);
        const VhMatrix split = VhApplyMatrixSplit(in, chains, nullptr, row.pieceColumns);
        ASSERT_EQ(split.GetRows(), expected.GetRows());
        ASSERT_EQ(split.GetCols(), expected.GetCols());
        EXPECT_EQ(split.GetType(), expected.GetType());
        // The comparison is exact because each column goes through the same arithmetic whichever
        // worker takes it; only its place in the result could go wrong.
        for (int32_t c = 0; c < split.GetCols(); ++c)
            for (int32_t r = 0; r < split.GetRows(); ++r)
                ASSERT_EQ(split(r, c), expected(r, c)) << "row " << r << " column " << c;
        EXPECT_FALSE(AnyShared(chains));
    }
}

TEST(VhSplitApply, ThreadsFollowTheProcessorsAndThePieces)
{
    // Read before the pin below, which changes the number of processors in use.
    const int32_t processors = VhProcessorCount();
    // No columns still count as one thread, never zero.
    EXPECT_EQ(VhSplitApplyThreads(0), 1);
    EXPECT_EQ(VhSplitApplyThreads(VhSplitApplyColumns), 1);
    EXPECT_EQ(VhSplitApplyThreads(2 * VhSplitApplyColumns), std::min(processors, 2));
    EXPECT_EQ(VhSplitApplyThreads(1000 * VhSplitApplyColumns), processors);
    // The pin lasts as long as this object, so it needs a name; an unnamed temporary would end
    // before the next line.
    const VhTestOneProcessor pinned;
    EXPECT_EQ(VhSplitApplyThreads(1000 * VhSplitApplyColumns), 1);
}

TEST(VhSplitApply, ReportsRisingProgressOnTheCallingThread)
{
    const VhMatrix in = SplitApplyColumns(25 * VhSplitApplyColumns);
    CancellableRecordingProgress progress;
    VhApplyMatrixSplit(in, Chains(4), &progress);
    // One report per finished piece: 1/25, 2/25 and so on up to 1, in rising order although the
    // pieces may finish in any order.
    ASSERT_EQ(progress.fractions.size(), 25u);
    for (size_t i = 0; i < progress.fractions.size(); ++i)
        EXPECT_DOUBLE_EQ(progress.fractions[i], double(i + 1) / 25.0);
    EXPECT_FALSE(progress.otherThread);
}

TEST(VhSplitApply, ErrorsOfAChainOrOfTheProgressReachTheCaller)
{
    VhMatrix failing = SplitApplyColumns(30 * VhSplitApplyColumns);
    // The bad colour sits inside piece 17 of 30, so the error arises while other pieces are being
    // worked on and has to be carried to the caller.
    failing(0, 17 * VhSplitApplyColumns + 5) = -1.0;
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyMatrixSplit(failing, Chains(4), nullptr); }), VhDivZero);

    CancellableRecordingProgress cancelling;
    cancelling.cancelAt = 3;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhApplyMatrixSplit(SplitApplyColumns(30 * VhSplitApplyColumns), Chains(4),
                                         &cancelling);
                  }),
              VhCancel);
    // No report may follow the one that threw.
    EXPECT_EQ(cancelling.fractions.size(), 3u);
}

TEST(VhSplitApply, ColumnSpansCoverEveryColumnOnce)
{
    for (const int32_t columns : {0, 1, 64, 65, 1000})
    {
        SCOPED_TRACE(columns);
        // The counters are atomic because the spans may run on several threads.
        std::vector<std::atomic<int32_t>> seen(static_cast<size_t>(columns));
        VhRunColumnSpans(columns, 64,
                         [&](int32_t first, int32_t end)
                         {
                             // Spans start on multiples of 64 and hold 64 columns at most: 65
                             // columns give 0..64 and 64..65, with the end excluded.
                             EXPECT_EQ(first % 64, 0);
                             EXPECT_LE(end - first, 64);
                             for (int32_t c = first; c < end; ++c)
                                 ++seen[size_t(c)];
                         });
        // Exactly 1 rules out both a column left out and a column handed out twice.
        for (int32_t c = 0; c < columns; ++c)
            ASSERT_EQ(seen[size_t(c)].load(), 1) << "column " << c;
    }
    EXPECT_EQ(VhErrorCodeOf([] { VhRunColumnSpans(10, 0, [](int32_t, int32_t) {}); }), VhArgErr);
}

TEST(VhSplitApply, RejectsMissingChainsAndUnevenAnswers)
{
    const VhMatrix in = SplitApplyColumns(3 * VhSplitApplyColumns);
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyMatrixSplit(in, {}, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyMatrixSplit(in, Chains(2), nullptr, 0); }), VhArgErr);
    std::vector<VhObjectPtr<VhTrafo>> withHole = Chains(2);
    // Adds an empty pointer behind two usable chains; one missing chain is enough to refuse the
    // call.
    withHole.emplace_back();
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyMatrixSplit(in, withHole, nullptr); }), VhPtrInvalid);
    VhMatrix uneven = in;
    // Only the third piece answers with one channel. The first two give three rows, so the
    // mismatch shows up between pieces and not inside one.
    for (int32_t c = 2 * VhSplitApplyColumns; c < in.GetCols(); ++c)
        uneven(0, c) = -2.0;
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyMatrixSplit(uneven, Chains(2), nullptr); }),
              VhDimMismatch);
}
} // namespace
