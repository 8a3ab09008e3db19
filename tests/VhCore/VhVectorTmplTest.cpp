#include "VhError.h"
#include "VhTestSupport.h"
#include "VhVectorTmpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using LongVector = VhVectorTmpl<int32_t>;
using ByteVector = VhVectorTmpl<uint8_t>;
using WordVector = VhVectorTmpl<uint16_t>;

template <typename T> VhVectorTmpl<T> Make(std::initializer_list<T> values)
{
    VhVectorTmpl<T> v;
    v.SetValues(static_cast<int32_t>(values.size()), values.begin());
    return v;
}

template <typename T> std::vector<T> Values(VhVectorTmpl<T>& v)
{
    return std::vector<T>(v.GetData(), v.GetData() + v.GetSize());
}

template <typename T> std::vector<T> Values(VhVectorTmpl<T>&& v)
{
    return Values(v);
}

template <typename T> bool UsesInlineStore(VhVectorTmpl<T>& v)
{
    const char* data = reinterpret_cast<const char*>(v.GetData());
    const char* self = reinterpret_cast<const char*>(&v);
    return data >= self && data < self + sizeof v;
}
} // namespace

TEST(VhVectorTmpl, ResizeMovesBetweenInlineStoreAndHeap)
{
    LongVector v;
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetData(), nullptr);

    v.Resize(3);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(UsesInlineStore(v));

    v.GetRef(0) = 11;
    v.GetRef(2) = 33;
    v.Resize(6);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{11, 0, 33, 0, 0, 0}));
    EXPECT_FALSE(UsesInlineStore(v));

    v.GetRef(3) = 44;
    v.GetRef(5) = 66;
    v.Resize(4);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{11, 0, 33, 44}));
    EXPECT_TRUE(UsesInlineStore(v));
    v.Resize(2);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{11, 0}));
    EXPECT_TRUE(UsesInlineStore(v));

    // Values left in the inline store by the shrink must not come back.
    v.Resize(4);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{11, 0, 0, 0}));

    v.Resize(-3);
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetData(), nullptr);
}

TEST(VhVectorTmpl, CopiesAreDeep)
{
    LongVector big = Make<int32_t>({1, 2, 3, 4, 5, 6});
    LongVector copy(big);
    copy.GetRef(0) = 100;
    EXPECT_EQ(big.Get(0), 1);

    LongVector small = Make<int32_t>({7, 8});
    LongVector assigned;
    assigned = small;
    assigned.GetRef(1) = 9;
    EXPECT_EQ(small.Get(1), 8);
    EXPECT_TRUE(UsesInlineStore(assigned));

    assigned = big;
    EXPECT_TRUE(assigned.Equals(big));
    assigned.Assign(assigned);
    EXPECT_TRUE(assigned.Equals(big));
    LongVector moved = big.Copy();
    EXPECT_TRUE(moved.Equals(big));
    EXPECT_NE(moved.GetData(), big.GetData());
}

TEST(VhVectorTmpl, SetValuesFromItsOwnBuffer)
{
    LongVector v = Make<int32_t>({0, 1, 2, 3, 4, 5});
    v.SetValues(2, v.GetData() + 3);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{3, 4}));
    v.SetValues(5, nullptr);
    EXPECT_EQ(Values(v), (std::vector<int32_t>{3, 4, 0, 0, 0}));
}

TEST(VhVectorTmpl, ArithmeticInTheElementType)
{
    ByteVector bytes = Make<uint8_t>({200, 100});
    EXPECT_EQ(Values(bytes.AddScalar(100)), (std::vector<uint8_t>{44, 200}));
    EXPECT_EQ(Make<uint8_t>({200, 100}).Norm(1, -1, -1), 44);
    ByteVector negated = Make<uint8_t>({1, 0, 255}).Negate();
    EXPECT_EQ(Values(negated), (std::vector<uint8_t>{255, 0, 1}));
    ByteVector product = Make<uint8_t>({16, 3}).TimesScalar(17);
    EXPECT_EQ(Values(product), (std::vector<uint8_t>{16, 51}));

    EXPECT_EQ(Make<uint8_t>({16, 16}).Dot(Make<uint8_t>({16, 16})), 0);

    WordVector words = Make<uint16_t>({300, 400});
    EXPECT_EQ(words.Dot(words), uint16_t(250000 % 65536));
    WordVector wordSquares = Make<uint16_t>({65535, 65535});
    EXPECT_EQ(Values(wordSquares.Scale(65535)), (std::vector<uint16_t>{1, 1}));
    WordVector difference = Make<uint16_t>({5, 10}).Minus(Make<uint16_t>({10, 5}));
    EXPECT_EQ(Values(difference), (std::vector<uint16_t>{65531, 5}));

    LongVector longs = Make<int32_t>({-7, 7, 8});
    EXPECT_EQ(Values(longs.Divide(2)), (std::vector<int32_t>{-3, 3, 4}));
    LongVector truncated = Make<int32_t>({7, -7}).DivideScalar(-3);
    EXPECT_EQ(Values(truncated), (std::vector<int32_t>{-2, 2}));
    EXPECT_EQ(Make<int32_t>({3, -5}).Norm(0, -1, -1), 5);
    EXPECT_EQ(Make<int32_t>({3, -5}).Norm(2, -1, -1), 34);

    // Signed wrap-around instead of overflow.
    LongVector extremes = Make<int32_t>({INT32_MAX, INT32_MIN});
    EXPECT_EQ(Values(extremes.PlusScalar(1)), (std::vector<int32_t>{INT32_MIN, INT32_MIN + 1}));
    LongVector extremesNegated = extremes.Negate();
    EXPECT_EQ(Values(extremesNegated), (std::vector<int32_t>{-INT32_MAX, INT32_MIN}));
    LongVector quotient = extremes.DivideScalar(-1);
    EXPECT_EQ(Values(quotient), (std::vector<int32_t>{-INT32_MAX, INT32_MIN}));
    EXPECT_EQ(extremes.Sum(-1, -1), -1);
    EXPECT_EQ(extremes.Dot(extremes), int32_t(uint32_t(INT32_MAX) * uint32_t(INT32_MAX)));

    LongVector a = Make<int32_t>({1, 2, 3});
    LongVector b = Make<int32_t>({10, 20, 30});
    LongVector sum = a.Plus(b);
    EXPECT_EQ(Values(sum), (std::vector<int32_t>{11, 22, 33}));
    EXPECT_EQ(Values(a.Add(b).Subtract(Make<int32_t>({1, 1, 1}))),
              (std::vector<int32_t>{10, 21, 32}));
    LongVector minus = a.MinusScalar(10);
    EXPECT_EQ(Values(minus), (std::vector<int32_t>{0, 11, 22}));
    EXPECT_EQ(Values(a.SubtractScalar(2).Scale(-2)), (std::vector<int32_t>{-16, -38, -60}));
    EXPECT_EQ(a.Dot(b), -160 - 760 - 1800);
}

TEST(VhVectorTmpl, Distance)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        int32_t longDistance;
        uint8_t byteDistance;
    };
    // Long: d = 3, 10, 0. Byte: d = 240, 240, 0 (larger minus smaller), sums wrap at 256.
    const Row rows[] = {
        {"largest", 0, 10, 240},
        {"sum", 1, 13, uint8_t(480)},
        {"sum of squares", 2, 109, uint8_t(2 * 240 * 240)},
    };
    const LongVector la = Make<int32_t>({1, -5, 10});
    const LongVector lb = Make<int32_t>({4, 5, 10});
    const ByteVector ba = Make<uint8_t>({10, 250, 7});
    const ByteVector bb = Make<uint8_t>({250, 10, 7});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(la.Distance(lb, row.kind, -1, -1), row.longDistance);
        EXPECT_EQ(ba.Distance(bb, row.kind, -1, -1), row.byteDistance);
    }
    EXPECT_EQ(la.Distance(lb, 1, 1, 2), 10);
    EXPECT_EQ(Make<int32_t>({INT32_MIN}).Distance(Make<int32_t>({0}), 0, -1, -1), INT32_MIN)
        << "2^31 wraps in the element type";
    EXPECT_EQ(LongVector().Distance(LongVector(), 2, -1, -1), 0);
}

TEST(VhVectorTmpl, RangesAndReductions)
{
    const LongVector v = Make<int32_t>({4, -2, 9, 0, 7});
    EXPECT_EQ(v.Min(-1, -1), -2);
    EXPECT_EQ(v.Max(-1, -1), 9);
    EXPECT_EQ(v.Min(2, -1), 0);
    EXPECT_EQ(v.Max(3, 4), 7);
    EXPECT_EQ(v.Min(4, 4), 7);
    EXPECT_EQ(v.Sum(-1, -1), 18);
    EXPECT_EQ(v.Sum(1, 3), 7);
    EXPECT_EQ(v.Sum(3, 1), 0);
    EXPECT_EQ(v.Norm(1, 1, 2), 11);
    EXPECT_EQ(LongVector().Sum(-1, -1), 0);
    EXPECT_EQ(LongVector().Norm(0, -1, -1), 0);

    LongVector filled = v;
    filled.Fill(5, 1, 3);
    EXPECT_EQ(Values(filled), (std::vector<int32_t>{4, 5, 5, 5, 7}));
    filled.Fill(-1, -1, -1);
    EXPECT_EQ(Values(filled), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
    LongVector empty;
    empty.Fill(7, -1, -1);
    EXPECT_EQ(empty.GetSize(), 0);

    LongVector clipped = v;
    clipped.Clip(0, 5, -1, -1);
    EXPECT_EQ(Values(clipped), (std::vector<int32_t>{4, 0, 5, 0, 5}));
    LongVector inverted = v;
    inverted.Clip(5, 0, 0, 1);
    EXPECT_EQ(Values(inverted), (std::vector<int32_t>{5, 5, 9, 0, 7}))
        << "the low test comes first";

    // Bounds shorter than the vector only clip where they have an element.
    LongVector bounded = v;
    bounded.ClipToVectors(Make<int32_t>({5, 0}), Make<int32_t>({6, 6, 6}), -1, -1);
    EXPECT_EQ(Values(bounded), (std::vector<int32_t>{5, 0, 6, 0, 7}));
    empty.ClipToVectors(v, v, -1, -1);
    empty.Clip(0, 1, -1, -1);
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(VhVectorTmpl, Comparison)
{
    EXPECT_TRUE(LongVector().Equals(LongVector()));
    EXPECT_FALSE(Make<int32_t>({1, 2}).Equals(Make<int32_t>({1, 2, 0})));
    EXPECT_TRUE(Make<int32_t>({1, 2, 3, 4, 5}).Equals(Make<int32_t>({1, 2, 3, 4, 5})));
    EXPECT_TRUE(Make<int32_t>({1, 2, 3, 4, 5}).Differs(Make<int32_t>({1, 2, 3, 4, 6})));
    EXPECT_FALSE(Make<uint8_t>({9}).Differs(Make<uint8_t>({9})));
}

// Every failing operation throws its code and leaves the vector as it was.
TEST(VhVectorTmpl, ErrorsLeaveTheVectorUnchanged)
{
    const LongVector original = Make<int32_t>({3, 1, 4, 1, 5});
    LongVector v = original;
    const LongVector shorter = Make<int32_t>({1, 2});
    LongVector empty;
    struct Row
    {
        const char* name;
        std::function<void()> action;
        int32_t code;
    };
    const Row rows[] = {
        {"Get at the length", [&] { v.Get(5); }, VhIndexError},
        {"Get below 0", [&] { v.Get(-1); }, VhIndexError},
        {"GetRef at the length", [&] { v.GetRef(5); }, VhIndexError},
        {"At at the length", [&] { v.At(5); }, VhIndexError},
        {"GetAt below 0", [&] { v.GetAt(-1); }, VhIndexError},
        {"Get on empty", [&] { empty.Get(0); }, VhIndexError},
        {"Divide by 0", [&] { v.Divide(0); }, VhDivZero},
        {"DivideScalar by 0", [&] { v.DivideScalar(0); }, VhDivZero},
        {"Add other length", [&] { v.Add(shorter); }, VhDimMismatch},
        {"Subtract other length", [&] { v.Subtract(shorter); }, VhDimMismatch},
        {"Plus other length", [&] { v.Plus(shorter); }, VhDimMismatch},
        {"Minus other length", [&] { v.Minus(shorter); }, VhDimMismatch},
        {"Dot other length", [&] { v.Dot(shorter); }, VhDimMismatch},
        {"Distance other length before kind", [&] { v.Distance(shorter, 9, -1, -1); },
         VhDimMismatch},
        {"Norm kind 3", [&] { v.Norm(3, -1, -1); }, VhArgErr},
        {"Distance kind -1", [&] { v.Distance(original, -1, -1, -1); }, VhArgErr},
        {"Norm from at the length", [&] { v.Norm(0, 5, -1); }, VhIndexError},
        {"Norm to below from", [&] { v.Norm(0, 3, 2); }, VhIndexError},
        {"Norm to beyond the end", [&] { v.Norm(1, 0, 5); }, VhIndexError},
        {"Distance to beyond the end", [&] { v.Distance(original, 1, 2, 9); }, VhIndexError},
        {"Min of empty", [&] { empty.Min(-1, -1); }, VhDimMismatch},
        {"Max of empty", [&] { empty.Max(-1, -1); }, VhDimMismatch},
        {"Min to beyond the end", [&] { v.Min(0, 5); }, VhIndexError},
        {"Max from at the length", [&] { v.Max(5, -1); }, VhIndexError},
        {"Sum to beyond the end", [&] { v.Sum(0, 5); }, VhIndexError},
        {"Sum far beyond the end", [&] { v.Sum(100, 200); }, VhIndexError},
        {"Fill from 0 on empty", [&] { empty.Fill(7, 0, -1); }, VhIndexError},
        {"Fill to beyond the end", [&] { v.Fill(7, 2, 5); }, VhIndexError},
        {"Fill to below from", [&] { v.Fill(7, 3, 1); }, VhIndexError},
        {"Clip to beyond the end", [&] { v.Clip(0, 1, 0, 5); }, VhIndexError},
        {"ClipToVectors to beyond the end", [&] { v.ClipToVectors(shorter, shorter, 4, 5); },
         VhIndexError},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.action), row.code);
        EXPECT_TRUE(v.Equals(original));
        EXPECT_EQ(empty.GetSize(), 0);
    }
}

TEST(VhVectorTmpl, ErrorTextNamesTheCode)
{
    ByteVector v;
    try
    {
        v.Get(0);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_STREQ(error.GetText(), "VhIndexError");
    }
}
