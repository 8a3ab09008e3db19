#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr VhColorType TrafoListTypeRGB = VhMakeColorType('R', 'G', 'B', ' ');
constexpr VhColorType TrafoListTypeCMYK = VhMakeColorType('C', 'M', 'Y', 'K');

// out_k = (a_k * in_(k mod n) + b) mod 256 for m outputs from n inputs, in every path; the
// mixing makes a wrong stage order or a lost channel visible. Answers the given parameter 1.
class MixTrafo : public VhTrafo
{
public:
    MixTrafo(int32_t n, int32_t m, int32_t b, VhColorType dstType = 0, const char* param = "0")
        : m_N(n), m_M(m), m_B(b), m_DstType(dstType), m_Param(param)
    {
    }

    int32_t planeCalls = 0;
    VhProgress* lastProgress = nullptr;

    int32_t GetSrcDim() const override { return m_N; }
    int32_t GetDstDim(int32_t) const override { return m_M; }
    VhColorType GetDstType(VhColorType) const override { return m_DstType; }
    bool Supports8Bit() const override { return true; }
    bool Supports16Bit() const override { return true; }
    VhString GetParam(int32_t id) override { return id == 1 ? VhString(m_Param) : VhString(); }

    int32_t Value(int32_t k, const int32_t* in, int32_t modulo) const
    {
        int64_t v = static_cast<int64_t>(2 * k + 3) * in[k % m_N] + m_B + in[(k + 1) % m_N];
        return static_cast<int32_t>(v % modulo);
    }

    VhVector Apply(const VhVector& in) override
    {
        std::vector<int32_t> values(static_cast<size_t>(m_N));
        for (int32_t i = 0; i < m_N; ++i)
            values[static_cast<size_t>(i)] = static_cast<int32_t>(in.GetValue(i));
        VhVector out(m_M, m_DstType);
        for (int32_t k = 0; k < m_M; ++k)
            out[k] = Value(k, values.data(), 256);
        return out;
    }

    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override
    {
        Planes(count, src, dst, srcSteps, dstSteps, progress, 256);
    }
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override
    {
        Planes(count, src, dst, srcSteps, dstSteps, progress, 65536);
    }

private:
    template <typename S>
    void Planes(int32_t count, const S* const* src, S* const* dst, const int32_t* srcSteps,
                const int32_t* dstSteps, VhProgress* progress, int32_t modulo)
    {
        ++planeCalls;
        lastProgress = progress;
        std::vector<int32_t> values(static_cast<size_t>(m_N));
        for (int32_t p = 0; p < count; ++p)
        {
            for (int32_t i = 0; i < m_N; ++i)
                values[static_cast<size_t>(i)] = src[i][p * srcSteps[i]];
            for (int32_t k = 0; k < m_M; ++k)
                dst[k][p * dstSteps[k]] = static_cast<S>(Value(k, values.data(), modulo));
        }
    }

    int32_t m_N;
    int32_t m_M;
    int32_t m_B;
    VhColorType m_DstType;
    const char* m_Param;
};

// Holds a transform for the test; the list's own reference is separate.
struct Owned
{
    explicit Owned(VhTrafo* t) : trafo(t) {}
    ~Owned() { trafo->Release(); }
    VhTrafo* trafo;
};

std::vector<uint8_t> Pixels(int32_t count, int32_t channels)
{
    std::vector<uint8_t> data(static_cast<size_t>(count * channels));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
}
} // namespace

TEST(VhTrafoListTest, EmptyListPassesEverythingThrough)
{
    VhTrafoList list;
    VhVector in(3, TrafoListTypeRGB, 1.0, 2.0, 3.0);
    VhVector out = list.Apply(in);
    EXPECT_TRUE(VhVectorsEqual(out, in));
    EXPECT_EQ(out.GetType(), TrafoListTypeRGB);

    VhMatrix m(3, 2);
    m.SetType(TrafoListTypeRGB);
    m.SetColumn(0, in);
    VhMatrix mo = list.ApplyMatrix(m);
    EXPECT_EQ(mo.GetRows(), 3);
    EXPECT_EQ(mo.GetCols(), 2);
    EXPECT_EQ(mo.GetType(), TrafoListTypeRGB);
    EXPECT_TRUE(VhVectorsEqual(mo.GetColumn(0), in));

    EXPECT_EQ(list.GetSrcType(), 0);
    EXPECT_EQ(list.GetDstDim(5), 5);
    EXPECT_EQ(list.GetDstType(TrafoListTypeCMYK), TrafoListTypeCMYK);
    EXPECT_TRUE(list.Supports8Bit());
    EXPECT_FALSE(list.Supports16Bit());
    EXPECT_EQ(list.GetParam(1), VhString("1"));
    EXPECT_EQ(list.GetParam(2), VhString());

    for (int32_t count : {3, 12})
    {
        std::vector<uint8_t> src = Pixels(count, 3);
        std::vector<uint8_t> dst(static_cast<size_t>(count * 3), 0xAB);
        list.ApplyBuffer8(count, src.data(), dst.data(), 0, 0);
        for (uint8_t b : dst)
            EXPECT_EQ(b, 0xAB);
    }
    EXPECT_EQ(VhErrorCodeOf([&] { list.GetFirst(); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { list.GetLast(); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { list.RemoveFirst(); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { list.RemoveLast(); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { list.GetAt(0); }), VhIndexError);
}

TEST(VhTrafoListTest, ReferenceCountsOfRetainedAndAdoptedMembers)
{
    Owned a(new MixTrafo(3, 3, 1));
    Owned b(new MixTrafo(3, 3, 2));
    {
        VhTrafoList list;
        list.Append(nullptr, false);
        list.Append(nullptr, true);
        EXPECT_EQ(list.GetCount(), 0);

        list.Append(a.trafo, false);
        EXPECT_EQ(a.trafo->GetRefCount(), 2);
        b.trafo->Retain(); // the reference the list adopts
        list.Prepend(b.trafo, true);
        EXPECT_EQ(b.trafo->GetRefCount(), 2);
        EXPECT_EQ(list.GetFirst(), b.trafo);
        EXPECT_EQ(list.GetLast(), a.trafo);
        EXPECT_EQ(list.GetAt(1), a.trafo);
        EXPECT_EQ(VhErrorCodeOf([&] { list.GetAt(2); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { list.GetAt(-1); }), VhIndexError);
        EXPECT_EQ(a.trafo->GetRefCount(), 2); // GetAt adds no reference

        list.RemoveLast();
        EXPECT_EQ(a.trafo->GetRefCount(), 1);
        list.Append(a.trafo, false);
        list.RemoveFirst();
        EXPECT_EQ(b.trafo->GetRefCount(), 1);
        EXPECT_EQ(list.GetFirst(), a.trafo);
        list.Append(b.trafo, false);
        EXPECT_EQ(b.trafo->GetRefCount(), 2);
    }
    // Destroying the list released both.
    EXPECT_EQ(a.trafo->GetRefCount(), 1);
    EXPECT_EQ(b.trafo->GetRefCount(), 1);

    // The six-argument constructor skips nulls; one adopt flag for all.
    a.trafo->Retain();
    b.trafo->Retain();
    auto* list = new VhTrafoList(a.trafo, nullptr, b.trafo, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(a.trafo->GetRefCount(), 2);
    list->RemoveAll();
    EXPECT_EQ(a.trafo->GetRefCount(), 1);
    EXPECT_EQ(b.trafo->GetRefCount(), 1);
    list->Release();
}

// Applying a list takes no references on its members, so lists on several threads may share
// members whose counts are plain.
TEST(VhTrafoListTest, ApplyingTakesNoMemberReferences)
{
    class RetainCounting : public VhTrafo
    {
    public:
        void Retain() override
        {
            ++retains;
            VhTrafo::Retain();
        }
        int32_t retains = 0;
    };
    VhObjectPtr<RetainCounting> member(new RetainCounting, true);
    VhTrafoList list;
    list.Append(member.Get(), false);
    list.Append(member.Get(), false);
    const int32_t appended = member->retains;
    list.Apply(VhVector(3, 0, 1.0, 2.0, 3.0));
    list.ApplyMatrix(VhMatrix(3, 4));
    EXPECT_EQ(member->retains, appended);
    EXPECT_EQ(member->GetRefCount(), 3);
}

TEST(VhTrafoListTest, AppendListFlattensNestedLists)
{
    Owned a(new MixTrafo(3, 3, 1));
    Owned b(new MixTrafo(3, 3, 2));
    Owned c(new MixTrafo(3, 3, 3));
    auto* inner = new VhTrafoList(b.trafo, c.trafo);
    Owned innerOwned(inner);
    VhTrafoList outer(a.trafo, inner);

    VhTrafoList flat;
    flat.AppendList(&outer, true);
    ASSERT_EQ(flat.GetCount(), 3);
    EXPECT_EQ(flat.GetAt(0), a.trafo);
    EXPECT_EQ(flat.GetAt(1), b.trafo);
    EXPECT_EQ(flat.GetAt(2), c.trafo);

    VhTrafoList nested;
    nested.AppendList(&outer, false);
    nested.AppendList(nullptr, true);
    ASSERT_EQ(nested.GetCount(), 2);
    EXPECT_EQ(nested.GetAt(1), inner);

    // Flattened and nested give the same colours.
    VhVector in(3, 0, 10.0, 20.0, 30.0);
    EXPECT_TRUE(VhVectorsEqual(flat.Apply(in), nested.Apply(in)));
    EXPECT_EQ(b.trafo->GetRefCount(), 3); // inner list and the flat list
}

TEST(VhTrafoListTest, DimensionsTypesAndParameterFollowTheMembers)
{
    Owned a(new MixTrafo(3, 4, 1, TrafoListTypeCMYK, "1"));
    Owned b(new MixTrafo(4, 2, 2, 0, "1"));
    Owned c(new MixTrafo(2, 5, 3, TrafoListTypeRGB, "0"));
    VhTrafoList list(a.trafo, b.trafo);
    EXPECT_EQ(list.GetSrcDim(), 3);
    EXPECT_EQ(list.GetDstDim(0), 2);
    EXPECT_EQ(list.GetDstType(TrafoListTypeRGB), 0);
    EXPECT_EQ(list.GetParam(1), VhString("1"));
    list.SetParam(2, "x");
    EXPECT_EQ(list.GetParam(2), VhString()); // the list's own store is not read
    list.Append(c.trafo, false);
    EXPECT_EQ(list.GetDstDim(0), 5);
    EXPECT_EQ(list.GetDstType(0), TrafoListTypeRGB);
    EXPECT_EQ(list.GetParam(1), VhString());
    EXPECT_STREQ(list.ClassName(), "VhTrafoList");
    EXPECT_EQ(list.CastTo("VhTrafoList"), &list);
    EXPECT_EQ(list.CastTo("VhTrafo"), static_cast<VhTrafo*>(&list));
}

// The same three-stage chain over 9 pixels (pixel path) and 10 pixels (block path) gives the same
// bytes, and both equal the chain applied colour by colour.
TEST(VhTrafoListTest, PixelAndBlockPathsAgree)
{
    struct Row
    {
        const char* name;
        int32_t srcExtra;
        int32_t dstExtra;
    };
    const Row rows[] = {{"packed", 0, 0}, {"with alpha", 1, 2}};
    Owned a(new MixTrafo(3, 6, 5));
    Owned b(new MixTrafo(6, 2, 7));
    Owned c(new MixTrafo(2, 4, 9));
    VhTrafoList list(a.trafo, b.trafo, c.trafo);
    ASSERT_TRUE(list.Supports8Bit());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t srcStep = 3 + row.srcExtra;
        const int32_t dstStep = 4 + row.dstExtra;
        std::vector<uint8_t> src = Pixels(10, srcStep);
        std::vector<uint8_t> dst9(static_cast<size_t>(10 * dstStep), 0);
        std::vector<uint8_t> dst10(static_cast<size_t>(10 * dstStep), 0);
        list.ApplyBuffer8(9, src.data(), dst9.data(), row.srcExtra, row.dstExtra);
        list.ApplyBuffer8(10, src.data(), dst10.data(), row.srcExtra, row.dstExtra);
        EXPECT_EQ(std::memcmp(dst9.data(), dst10.data(), static_cast<size_t>(9 * dstStep)), 0);
        for (int32_t p = 0; p < 10; ++p)
        {
            VhVector in(3, 0, src[static_cast<size_t>(p * srcStep)],
                        src[static_cast<size_t>(p * srcStep + 1)],
                        src[static_cast<size_t>(p * srcStep + 2)]);
            VhVector expected = list.Apply(in);
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(dst10[static_cast<size_t>(p * dstStep + k)], expected[k]);
            for (int32_t k = 4; k < dstStep; ++k)
                EXPECT_EQ(dst10[static_cast<size_t>(p * dstStep + k)], 0); // extras untouched
        }
    }
}

TEST(VhTrafoListTest, SixteenBitOnlyForOneMemberWhichGetsTheProgress)
{
    auto* a = new MixTrafo(3, 3, 1);
    Owned owner(a);
    VhTrafoList list(a);
    EXPECT_TRUE(list.Supports16Bit());
    VhProgressEx progress;
    std::vector<uint16_t> src{1000, 2000, 3000};
    std::vector<uint16_t> dst(3, 0);
    list.ApplyBuffer16(1, src.data(), dst.data(), 0, 0, &progress);
    EXPECT_EQ(a->lastProgress, &progress);
    EXPECT_EQ(a->planeCalls, 1);

    list.Append(a, false);
    EXPECT_FALSE(list.Supports16Bit());
    // A longer chain never hands the caller's progress on.
    std::vector<uint8_t> src8 = Pixels(12, 3);
    std::vector<uint8_t> dst8(36, 0);
    list.ApplyBuffer8(12, src8.data(), dst8.data(), 0, 0, &progress);
    EXPECT_EQ(a->lastProgress, nullptr);
}

TEST(VhTrafoListTest, StageAboveSixtyFourChannelsIsRefusedOnBothPaths)
{
    struct Row
    {
        const char* name;
        int32_t wide;
        int32_t count;
        int32_t code;
    };
    const Row rows[] = {{"65, pixel path", 65, 9, VhBufferTooSmall},
                        {"65, block path", 65, 10, VhBufferTooSmall},
                        {"64, pixel path", 64, 9, 0},
                        {"64, block path", 64, 10, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Owned a(new MixTrafo(3, row.wide, 1));
        Owned b(new MixTrafo(row.wide, 3, 2));
        VhTrafoList list(a.trafo, b.trafo);
        std::vector<uint8_t> src = Pixels(row.count, 3);
        std::vector<uint8_t> dst(static_cast<size_t>(row.count * 3), 0);
        EXPECT_EQ(
            VhErrorCodeOf([&] { list.ApplyBuffer8(row.count, src.data(), dst.data(), 0, 0); }),
            row.code);
        std::vector<uint16_t> src16(src.begin(), src.end());
        std::vector<uint16_t> dst16(dst.size(), 0);
        EXPECT_EQ(
            VhErrorCodeOf([&] { list.ApplyBuffer16(row.count, src16.data(), dst16.data(), 0, 0); }),
            row.code);
    }
}

TEST(VhTrafoListTest, MemberWithoutBufferPathFails)
{
    Owned a(new MixTrafo(3, 3, 1));
    Owned plain(new VhTrafo());
    VhTrafoList list(a.trafo, plain.trafo);
    EXPECT_FALSE(list.Supports8Bit());
    std::vector<uint8_t> src = Pixels(12, 3);
    std::vector<uint8_t> dst(36, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { list.ApplyBuffer8(12, src.data(), dst.data(), 0, 0); }),
              VhUndefProc);
}

// A member found two lists deep, depth-first in order; the transform itself when it answers.
TEST(VhTrafoListTest, FindTrafoOfClass)
{
    VhObjectPtr<VhTrafoList> inner(new VhTrafoList, true);
    VhObjectPtr<MixTrafo> deep(new MixTrafo(3, 3, 1), true);
    VhObjectPtr<VhRefTrafo> ref(new VhRefTrafo, true);
    inner->Append(deep.Get(), false);
    VhObjectPtr<VhTrafoList> middle(new VhTrafoList, true);
    middle->Append(inner.Get(), false);
    VhObjectPtr<VhTrafoList> outer(new VhTrafoList, true);
    outer->Append(middle.Get(), false);
    outer->Append(ref.Get(), false);

    EXPECT_EQ(VhFindTrafoOfClass(outer.Get(), "VhRefTrafo"), ref.Get());
    EXPECT_EQ(VhFindTrafoOfClass(outer.Get(), "VhTrafo"), outer.Get());
    EXPECT_EQ(VhFindTrafoOfClass(middle.Get(), "VhTrafoList"), middle.Get());
    EXPECT_EQ(VhFindTrafoOfClass(middle.Get(), "VhRefTrafo"), nullptr);
    EXPECT_EQ(VhFindTrafoOfClass(nullptr, "VhTrafo"), nullptr);
    EXPECT_EQ(VhFindTrafoOfClass(outer.Get(), nullptr), nullptr);
    // Depth first: the nested list's member comes before the later one of the outer list.
    VhObjectPtr<VhRefTrafo> early(new VhRefTrafo, true);
    inner->Append(early.Get(), false);
    EXPECT_EQ(VhFindTrafoOfClass(outer.Get(), "VhRefTrafo"), early.Get());
    EXPECT_EQ(inner->GetRefCount(), 2);
}
