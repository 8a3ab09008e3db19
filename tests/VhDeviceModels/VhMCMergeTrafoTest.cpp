/*
 * Checks how a merge of ink transforms chains its members: the first takes the four base channels,
 * and each further one takes the running four-channel result plus one extra ink. InkMember
 * supplies a cheap formula whose result depends on order, and counts its calls, so the tests can
 * compare colours and also see which members ran. The vector path is the reference for the 8-bit
 * and 16-bit buffer paths. Members on the stack are declared before the merge, so they are
 * destroyed after it.
 */
#include "VhMCMergeTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhLinkGenericTrafo.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// inputs -> 4 channels in percent: the first four inputs scaled down by the extra ones, each
// extra input adding its own ink mixture. Counts its calls.
class InkMember : public VhTrafo
{
public:
    InkMember(int32_t inputs, int32_t outputs = 4) : m_Inputs(inputs), m_Outputs(outputs) {}

    int32_t GetSrcDim() const override { return m_Inputs; }
    int32_t GetDstDim(int32_t) const override { return m_Outputs; }
    VhColorType GetSrcType() const override { return VhDeviceColorType(m_Inputs); }
    VhColorType GetDstType(VhColorType) const override { return VhDeviceColorType(m_Outputs); }
    // Inputs of 0 to 100 give results in the same range, since an extra ink at fraction x scales
    // the value by 1 - 0.5 * x and adds at most 50 * x. For 10 on channel 0 the four-input form
    // gives 0.9 * 10 + 5 = 14; a five-input member fed 14 and 50 % ink gives 14 * 0.75 + 12.5 =
    // 23. With no extra ink a five-input member returns its first four inputs unchanged.
    VhVector Apply(const VhVector& in) override
    {
        ++calls;
        VhVector out(m_Outputs, VhDeviceColorType(m_Outputs));
        for (int32_t i = 0; i < m_Outputs; ++i)
        {
            double v = i < in.GetSize() ? in[i] : 0.0;
            for (int32_t e = 4; e < in.GetSize(); ++e)
            {
                const double x = in[e] / 100.0;
                v = v * (1.0 - 0.5 * x) + 50.0 * x * ((i + e) % 3) / 2.0;
            }
            out.GetValueRef(i) = m_Inputs == 4 ? 0.9 * v + 5.0 : v;
        }
        return out;
    }
    bool Supports8Bit() const override { return true; }
    // Each channel has its own step, so planar and interleaved data both fit. A byte becomes a
    // percentage, goes through Apply and is rounded back, 100 % ending as 255.
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        ++planeCalls;
        for (int32_t p = 0; p < count; ++p)
        {
            VhVector in(m_Inputs);
            for (int32_t c = 0; c < m_Inputs; ++c)
                in.GetValueRef(c) = src[c][p * srcSteps[c]] * 100.0 / 255.0;
            const VhVector out = Apply(in);
            // Apply has just counted this pixel. Taking that back keeps calls for direct vector
            // use, while planeCalls counts whole runs.
            --calls;
            for (int32_t c = 0; c < m_Outputs; ++c)
                dst[c][p * dstSteps[c]] = uint8_t(out[c] * 2.55 + 0.5);
        }
    }

    int32_t calls = 0;
    int32_t planeCalls = 0;

private:
    int32_t m_Inputs;
    int32_t m_Outputs;
};

VhVector Inks(std::initializer_list<double> values)
{
    VhVector v(int32_t(values.size()), VhDeviceColorType(int32_t(values.size())));
    int32_t i = 0;
    for (double x : values)
        v.GetValueRef(i++) = x;
    return v;
}

// Returns a link made with new; the caller passes it on to the merge with true, unlike the stack
// members, which go in with false.
VhLinkGenericTrafo* LinkOf(VhTrafo& trafo)
{
    auto* link = new VhLinkGenericTrafo;
    link->LinkTrafo(&trafo, 0, nullptr);
    return link;
}
} // namespace

TEST(VhMCMergeTrafoTest, EmptyMergePassesThrough)
{
    VhMCMergeLinkGenericTrafo merge;
    EXPECT_EQ(merge.GetSrcDim(), 0);
    // Without members there is no output size to report, so the size asked about comes back.
    EXPECT_EQ(merge.GetDstDim(7), 7);
    EXPECT_EQ(merge.GetSrcType(), 0);
    const VhVector in = Inks({1, 2, 3});
    EXPECT_EQ(merge.Apply(in).MaxAbsDifference(in), 0.0);
    uint8_t pixel[3] = {1, 2, 3};
    uint8_t out[3] = {9, 9, 9};
    // The vector path hands its input through, but the buffer path writes nothing here: out[0]
    // keeps its 9.
    merge.ApplyBuffer8(1, pixel, out, 0, 0);
    EXPECT_EQ(out[0], 9);
}

TEST(VhMCMergeTrafoTest, ShapeAndSkipZeroPerColour)
{
    InkMember first(4);
    InkMember fifth(5);
    InkMember sixth(5);
    VhMCMergeLinkGenericTrafo merge;
    merge.AddTrafo(&first, false);
    merge.AddTrafo(&fifth, false);
    merge.AddTrafo(&sixth, false);
    EXPECT_EQ(merge.GetCount(), 3);
    EXPECT_EQ(merge.GetSrcDim(), 6);
    EXPECT_EQ(merge.GetSrcType(), VhDeviceColorType(6));
    EXPECT_EQ(merge.GetDstDim(6), 4);
    EXPECT_EQ(VhErrorCodeOf([&] { merge.GetTrafo(3); }), VhIndexError);

    // The sixth channel folds in after the fifth, each on the running result.
    const VhVector in = Inks({10, 20, 30, 40, 50, 25});
    VhVector expected = first.Apply(Inks({10, 20, 30, 40}));
    // The sixth channel's member has five inputs too, so the merge's channel 5 must arrive at its
    // index 4. On channel 0 the running value goes from 10 to 14 and then to 23 before this member
    // sees it.
    VhVector step = Inks({expected[0], expected[1], expected[2], expected[3], 50});
    expected = fifth.Apply(step);
    step = Inks({expected[0], expected[1], expected[2], expected[3], 25});
    expected = sixth.Apply(step);
    EXPECT_LT(merge.Apply(in).MaxAbsDifference(expected), 1e-12);

    const VhVector zeros = Inks({10, 20, 30, 40, 0, 0});
    // The direct calls above were counted as well, so the counters start again before the merge is
    // measured.
    first.calls = fifth.calls = sixth.calls = 0;
    merge.Apply(zeros);
    EXPECT_EQ(fifth.calls + sixth.calls, 2);
    merge.SetSkipZero(true);
    first.calls = fifth.calls = sixth.calls = 0;
    // The expected value calls first.Apply itself, which is why only the counts of the other two
    // are checked afterwards.
    EXPECT_LT(merge.Apply(zeros).MaxAbsDifference(first.Apply(Inks({10, 20, 30, 40}))), 1e-12);
    EXPECT_EQ(fifth.calls + sixth.calls, 0);

    EXPECT_EQ(VhErrorCodeOf([&] { merge.Apply(Inks({1, 2, 3, 4, 5})); }), VhDimMismatch);
}

TEST(VhMCMergeTrafoTest, MembersThatDoNotFitAreRefused)
{
    InkMember first(4);
    InkMember narrow(3);
    InkMember threeOut(5, 3);
    VhMCMergeLinkGenericTrafo merge;
    merge.AddTrafo(&first, false);
    // One member has too few inputs for four colours and an extra ink, the other returns three
    // channels where four are needed. A refused member must leave the list untouched, and a null
    // is passed over without an error.
    EXPECT_EQ(VhErrorCodeOf([&] { merge.AddTrafo(&narrow, false); }), VhInvalidTrafo);
    EXPECT_EQ(VhErrorCodeOf([&] { merge.AddTrafo(&threeOut, false); }), VhInvalidTrafo);
    EXPECT_EQ(merge.GetCount(), 1);
    merge.AddTrafo(nullptr, false);
    EXPECT_EQ(merge.GetCount(), 1);
    merge.RemoveAll();
    EXPECT_EQ(merge.GetCount(), 0);
}

TEST(VhMCMergeTrafoTest, BufferSkipZeroIsDecidedPerRun)
{
    InkMember first(4);
    InkMember fifth(5);
    VhMCMergeLinkGenericTrafo merge;
    merge.AddTrafo(&first, false);
    merge.AddTrafo(&fifth, false);
    merge.SetSkipZero(true);
    // The fifth byte of every pixel stays 0, so the whole run has no extra ink and its member need
    // not run at all.
    std::vector<uint8_t> src(5 * 50, 0);
    for (int32_t p = 0; p < 50; ++p)
        src[5 * p] = uint8_t(p);
    std::vector<uint8_t> out(4 * 50);
    merge.ApplyBuffer8(50, src.data(), out.data(), 0, 0);
    EXPECT_EQ(first.planeCalls, 1);
    EXPECT_EQ(fifth.planeCalls, 0);

    // One inked pixel among 50 is enough to send the run through the fifth member, once.
    src[5 * 30 + 4] = 200;
    merge.ApplyBuffer8(50, src.data(), out.data(), 0, 0);
    EXPECT_EQ(fifth.planeCalls, 1);
}

TEST(VhMCMergeTrafoTest, BufferPathsFollowTheVectorPathOfLinks)
{
    InkMember first(4);
    InkMember fifth(5);
    InkMember sixth(5);
    VhMCMergeLinkGenericTrafo merge;
    merge.AddTrafo(LinkOf(first), true);
    merge.AddTrafo(LinkOf(fifth), true);
    merge.AddTrafo(LinkOf(sixth), true);
    std::mt19937 random(8);
    std::uniform_int_distribution<int32_t> code(0, 255);
    for (bool skip : {false, true})
    {
        merge.SetSkipZero(skip);
        const int32_t n = 400;
        std::vector<uint8_t> src8(size_t(n) * 6);
        // The first 100 pixels carry no extra ink, so both settings of the skip flag meet zero and
        // nonzero inks.
        for (size_t i = 0; i < src8.size(); ++i)
            src8[i] = i % 6 >= 4 && i / 6 < 100 ? 0 : uint8_t(code(random));
        std::vector<uint16_t> src16(src8.size());
        // 255 * 257 = 65535, so both depths describe exactly the same colour.
        for (size_t i = 0; i < src8.size(); ++i)
            src16[i] = uint16_t(src8[i] * 257);
        std::vector<uint8_t> out8(size_t(n) * 4);
        std::vector<uint16_t> out16(size_t(n) * 4);
        merge.ApplyBuffer8(n, src8.data(), out8.data(), 0, 0);
        merge.ApplyBuffer16(n, src16.data(), out16.data(), 0, 0);
        for (int32_t p = 0; p < n; ++p)
        {
            VhVector in(6, VhDeviceColorType(6));
            for (int32_t c = 0; c < 6; ++c)
                in.GetValueRef(c) = src8[size_t(p) * 6 + c] * 100.0 / 255.0;
            const VhVector expected = merge.Apply(in);
            // One code for the first link; every member after it reads the one before rounded
            // to 8 bits, about half a code more.
            int32_t ran = 1;
            // Counts the members whose rounding can show: 3 without skipping, which allows 1.0 +
            // 0.55 * 2 = 2.1 codes, and 1 for a skipped pixel without extra ink.
            for (int32_t c = 4; c < 6; ++c)
                ran += !skip || in[c] != 0.0;
            for (int32_t c = 0; c < 4; ++c)
            {
                EXPECT_NEAR(out8[size_t(p) * 4 + c], expected[c] * 2.55, 1.0 + 0.55 * (ran - 1))
                    << "pixel " << p << " channel " << c << (skip ? " skipping" : "");
                // 257 is one 8-bit code on the 16-bit scale.
                EXPECT_NEAR(out16[size_t(p) * 4 + c], expected[c] * 655.35, 257.0)
                    << "pixel " << p << " channel " << c << (skip ? " skipping" : "");
            }
        }
    }
}

TEST(VhMCMergeTrafoTest, BuffersRefuseMoreThanTheirTables)
{
    InkMember first(4);
    InkMember extra(5);
    VhMCMergeLinkGenericTrafo merge;
    merge.AddTrafo(&first, false);
    // The same member may be added repeatedly; 4 + 33 gives the 37 channels.
    for (int32_t i = 0; i < 33; ++i)
        merge.AddTrafo(&extra, false);
    EXPECT_EQ(merge.GetSrcDim(), 37);
    std::vector<uint8_t> src(37, 1);
    std::vector<uint8_t> out(4);
    EXPECT_EQ(VhErrorCodeOf([&] { merge.ApplyBuffer8(1, src.data(), out.data(), 0, 0); }),
              VhBufferTooSmall);
    // The refusal has to come before the first member runs, not halfway through the chain.
    EXPECT_EQ(first.planeCalls, 0);
}
