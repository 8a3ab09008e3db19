/*
 * Checks the numeric vector class: its storage, editing, arithmetic, reductions, bit codes,
 * resampling and interpolation. Short vectors keep their values inside the object, while longer
 * ones share a counted heap buffer until one of the sharers writes. Many tests therefore keep a
 * second vector on the same buffer and check that an edit leaves it alone, or compare data
 * pointers to see whether a buffer was shared or replaced. Inputs mostly come from a helper that
 * fills a vector with evenly rising values. Table-driven tests build a new vector for each row, so
 * rows do not affect one another.
 */
#include "VhVector.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Colour types are four-character tags here; what they mean is the colour module's business.
constexpr VhColorType VectorTypeLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType VectorTypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');
constexpr VhColorType VectorTypeCMYK = VhMakeColorType('C', 'M', 'Y', 'K');

// The longest vector kept inside the object, and the shortest on a shared heap buffer.
constexpr int32_t InlineSize = VhVector::InlineCount;
// Tests read element 9 of a vector of this size and expect a vector of 10 elements not to match
// it, so they rely on InlineCount being at least 10.
constexpr int32_t HeapSize = VhVector::InlineCount + 1;

// Element i holds step * (i + 1), so Ramp(4) is 1, 2, 3, 4 and element 8 of a ramp with step 2 is
// 18.
VhVector Ramp(int32_t n, double step = 1.0)
{
    VhVector v(n, VectorTypeLab);
    for (int32_t i = 0; i < n; ++i)
        v[i] = step * (i + 1);
    return v;
}

std::vector<double> VectorValues(const VhVector& v)
{
    // A vector without values can have a negative size, so the size is raised to 0 to keep the end
    // pointer from lying before the start.
    return std::vector<double>(v.GetData(), v.GetData() + std::max(v.GetSize(), 0));
}
} // namespace

TEST(VhVector, ColourTypeConstantsAreTheFourCharacterCodes)
{
    // The first character sits in the highest byte: 76 * 2^24 + 97 * 2^16 + 98 * 2^8 + 32 =
    // 1281450528 for "Lab" and a blank.
    EXPECT_EQ(VectorTypeLab, 1281450528);
    EXPECT_EQ(VectorTypeXYZ, 1482250784);
    EXPECT_EQ(VectorTypeCMYK, 1129142603);
}

TEST(VhVector, ConstructionFillsAndTypes)
{
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const VhVector copied(10, VectorTypeXYZ, values);
    EXPECT_EQ(copied.GetSize(), 10);
    EXPECT_EQ(copied.GetType(), VectorTypeXYZ);
    EXPECT_EQ(VectorValues(copied), std::vector<double>(values, values + 10));

    // This constructor takes four values whatever the size. Elements past the fourth become zero,
    // and values beyond the size are dropped.
    const VhVector four(6, 0, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(VectorValues(four), (std::vector<double>{1, 2, 3, 4, 0, 0}));
    const VhVector two(2, 0, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(VectorValues(two), (std::vector<double>{1, 2}));

    const VhVector zeros(12);
    EXPECT_EQ(VectorValues(zeros), std::vector<double>(12, 0.0));

    // The cast picks construction through the VhVectorData interface, which carries over values
    // and type into storage of the new vector's own.
    const VhVector fromInterface(static_cast<const VhVectorData&>(copied));
    EXPECT_EQ(VectorValues(fromInterface), VectorValues(copied));
    EXPECT_EQ(fromInterface.GetType(), VectorTypeXYZ);
    EXPECT_NE(fromInterface.GetData(), copied.GetData());
}

TEST(VhVector, CopiesShareHeapBuffersAndCopyInlineValues)
{
    VhVector heap = Ramp(HeapSize);
    VhVector heapCopy = heap;
    EXPECT_EQ(heapCopy.GetData(), heap.GetData());
    // Asking for a writable reference separates the vector from its sharers before anything is
    // written, so heap keeps 1 while heapCopy gets 100. Calling GetData just before did not
    // separate them.
    heapCopy.GetValueRef(0) = 100;
    EXPECT_NE(heapCopy.GetData(), heap.GetData());
    EXPECT_EQ(heap.GetValue(0), 1);
    EXPECT_EQ(heapCopy.GetValue(0), 100);

    // Inline copies of either half of the inline store keep every value.
    for (const int32_t size : {1, InlineSize / 2, InlineSize / 2 + 1, InlineSize})
    {
        SCOPED_TRACE(size);
        VhVector inlined = Ramp(size);
        VhVector inlinedCopy = inlined;
        EXPECT_NE(inlinedCopy.GetData(), inlined.GetData());
        EXPECT_EQ(VectorValues(inlinedCopy), VectorValues(Ramp(size)));
        VhVector moved = std::move(inlinedCopy);
        EXPECT_EQ(VectorValues(moved), VectorValues(Ramp(size)));
        // A vector that has been moved from must accept a new value. The write that follows must
        // then reach neither the vector it was assigned from nor the first one.
        inlinedCopy = moved;
        inlinedCopy.GetRef(0) = 100;
        EXPECT_EQ(inlined.GetValue(0), 1);
        EXPECT_EQ(moved.GetValue(0), 1);
    }

    // The type and size belong to each vector, only the values are shared.
    VhVector typed = heap;
    typed.SetType(VectorTypeCMYK);
    EXPECT_EQ(typed.GetData(), heap.GetData());
    EXPECT_EQ(heap.GetType(), VectorTypeLab);

    // Writing through an unshared copy keeps its buffer.
    VhVector alone = Ramp(HeapSize + 3);
    const double* before = alone.GetData();
    alone.GetValueRef(3) = 7;
    EXPECT_EQ(alone.GetData(), before);
}

TEST(VhVector, AssignmentSharesAndReleases)
{
    VhVector a = Ramp(HeapSize);
    VhVector b = Ramp(3);
    b = a;
    EXPECT_EQ(b.GetData(), a.GetData());
    EXPECT_EQ(b.GetSize(), HeapSize);
    // Self-assignment must not let go of the buffer before taking it again.
    b = b;
    EXPECT_EQ(b.GetData(), a.GetData());
    VhVector c = Ramp(HeapSize, 2.0);
    c.SetType(VectorTypeXYZ);
    // Here a leaves the buffer it shared with b and joins that of c. Since b still holds the old
    // one, its element 9 stays 10 while a now reads 2 * 10 = 20.
    a = c;
    EXPECT_EQ(a.GetType(), VectorTypeXYZ);
    EXPECT_EQ(b.GetValue(9), 10);
    EXPECT_EQ(a.GetValue(9), 20);

    VhVector small = Ramp(3);
    small = Ramp(2, 5.0);
    EXPECT_EQ(VectorValues(small), (std::vector<double>{5, 10}));
}

TEST(VhVector, AssignFromSameSizeLeavesOtherSharersAlone)
{
    VhVector first = Ramp(HeapSize);
    VhVector sharer = first;
    const VhVector source = Ramp(HeapSize, 3.0);
    // The sizes match, so writing straight into the existing buffer would be tempting, but sharer
    // still uses it. It must keep 10 at index 9 while first gets 30.
    first.Assign(source);
    EXPECT_EQ(first.GetValue(9), 30);
    EXPECT_EQ(sharer.GetValue(9), 10);
    EXPECT_EQ(first.GetType(), source.GetType());

    VhVector resized = Ramp(4);
    resized.Assign(Ramp(11));
    EXPECT_EQ(resized.GetSize(), 11);
    EXPECT_EQ(resized.GetValue(10), 11);

    // Assigning a vector to itself changes nothing.
    resized.Assign(resized);
    EXPECT_EQ(resized.GetValue(10), 11);
}

TEST(VhVector, ResizeKeepsOverlapAndZeroesNewElements)
{
    VhVector v = Ramp(HeapSize);
    VhVector sharer = v;
    // Shrinking moves v off the shared heap buffer, and sharer keeps its full size. Growing again
    // to 10 must show zeros from index 3 on, not the values that were cut off.
    v.Resize(3);
    EXPECT_EQ(VectorValues(v), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(sharer.GetSize(), HeapSize);
    v.Resize(10);
    EXPECT_EQ(VectorValues(v), (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v.GetType(), VectorTypeLab);

    // Negative sizes are tags of a vector without values.
    v.Resize(-3);
    EXPECT_EQ(v.GetSize(), -3);
    EXPECT_EQ(v.Sum(), 0);
    // The values from before the negative size are gone for good, so growing to 2 yields zeros,
    // not 1 and 2.
    v.Resize(2);
    EXPECT_EQ(VectorValues(v), (std::vector<double>{0, 0}));
}

TEST(VhVector, IndexChecks)
{
    VhVector v = Ramp(3);
    EXPECT_EQ(VhErrorCodeOf([&] { v.GetValue(3); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { v.GetValue(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { v.Get(3); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { v.GetRef(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { v.GetValueRef(3); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { VhVector().GetValue(0); }), VhIndexError);
    // The message names the failing index and the valid range, which ends at size - 1.
    EXPECT_STREQ(VhErrorOf([&] { v.GetValue(3); }).GetText(), "vector index 3 outside 0..2");
    EXPECT_EQ(v.GetValue(2), 3);
}

TEST(VhVector, SetAndGetValues)
{
    VhVector v;
    v.SetValues(3, 1.5, 2.5, 3.5);
    EXPECT_EQ(VectorValues(v), (std::vector<double>{1.5, 2.5, 3.5}));
    const double more[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    VhVector sharer = Ramp(HeapSize);
    v = sharer;
    // The vector shares the buffer of sharer at this point, so setting values has to separate the
    // two first.
    v.SetValues(9, more);
    EXPECT_EQ(sharer.GetValue(0), 1);
    EXPECT_EQ(v.GetValue(8), 9);
    // The values may come from the vector itself.
    v.SetValues(4, v.GetData() + 5);
    EXPECT_EQ(VectorValues(v), (std::vector<double>{6, 7, 8, 9}));
    double out[4] = {};
    v.GetValues(out);
    EXPECT_EQ(out[3], 9);
    // The cast selects the overload that takes a pointer. A null pointer is refused when two
    // values are asked for.
    EXPECT_EQ(VhErrorCodeOf([&] { v.SetValues(2, static_cast<const double*>(nullptr)); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { v.GetValues(nullptr); }), VhArgErr);
}

TEST(VhVector, EightAndSixteenBitCodes)
{
    const VhVector low(2, 0, 0.0, -1.0);
    const VhVector high(2, 0, 1.0, 1.0);
    const VhVector v(2, 0, 0.5, 1.0);
    uint16_t words[2] = {};
    // The range from low to high maps onto the full code range and is rounded to the nearest code.
    // On element 0, 0.5 * 65535 = 32767.5 becomes 32768, and in eight bits 127.5 becomes 128.
    v.To16Bit(words, low, high);
    EXPECT_EQ(words[0], 32768);
    EXPECT_EQ(words[1], 65535);
    uint8_t bytes[2] = {};
    v.To8Bit(bytes, low, high);
    EXPECT_EQ(bytes[0], 128);
    EXPECT_EQ(bytes[1], 255);

    VhVector back;
    const uint16_t in16[2] = {65535, 0};
    // Decoding starts from an empty vector and takes the number of elements from the limits. Code
    // 65535 gives the upper limit 1 and code 0 the lower limit -1; in eight bits, 51 / 255 gives
    // 0.2.
    back.SetFrom16Bit(in16, low, high);
    EXPECT_EQ(VectorValues(back), (std::vector<double>{1.0, -1.0}));
    const uint8_t in8[2] = {51, 255};
    back.SetFrom8Bit(in8, low, high);
    EXPECT_DOUBLE_EQ(back.GetValue(0), 0.2);
    EXPECT_EQ(back.GetValue(1), 1.0);

    EXPECT_EQ(VhErrorCodeOf([&] { v.To16Bit(nullptr, low, high); }), VhArgErr);
    // Limits of a different length than the vector are an argument error here, not a dimension
    // mismatch.
    EXPECT_EQ(VhErrorCodeOf([&] { v.To8Bit(bytes, Ramp(3), high); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { back.SetFrom16Bit(nullptr, low, high); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { back.SetFrom8Bit(in8, low, Ramp(3)); }), VhArgErr);
}

TEST(VhVector, RangeEditing)
{
    struct Row
    {
        const char* name;
        std::function<void(VhVector&)> edit;
        std::vector<double> expected;
    };
    // Ranges include both ends, and -1 as the end stands for the last element. Limit vectors may
    // be shorter than the vector: 1 is raised to 2, 3 is cut to 2.5 by the upper limit alone, and
    // 4 has no limit. Inserting at index 4, the size, appends.
    const Row rows[] = {
        {"fill all", [](VhVector& v) { v.Fill(7); }, {7, 7, 7, 7}},
        {"fill middle", [](VhVector& v) { v.Fill(0, 1, 2); }, {1, 0, 0, 4}},
        {"fill from 2 to end", [](VhVector& v) { v.Fill(9, 2, -1); }, {1, 2, 9, 9}},
        {"clip", [](VhVector& v) { v.Clip(1.5, 3.5); }, {1.5, 2, 3, 3.5}},
        {"clip tail", [](VhVector& v) { v.Clip(5, 6, 3, 3); }, {1, 2, 3, 5}},
        {"clip to vectors",
         [](VhVector& v)
         { v.ClipToVectors(VhVector(2, 0, 2.0, 0.0), VhVector(3, 0, 9.0, 9.0, 2.5)); },
         {2, 2, 2.5, 4}},
        {"insert front", [](VhVector& v) { v.InsertAt(0, -1); }, {-1, 1, 2, 3, 4}},
        {"insert end", [](VhVector& v) { v.InsertAt(4, 5); }, {1, 2, 3, 4, 5}},
        {"remove middle", [](VhVector& v) { v.RemoveAt(1); }, {1, 3, 4}},
        {"remove last", [](VhVector& v) { v.RemoveAt(3); }, {1, 2, 3}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector v = Ramp(4);
        row.edit(v);
        EXPECT_EQ(VectorValues(v), row.expected);
        EXPECT_EQ(v.GetType(), VectorTypeLab);
    }
}

TEST(VhVector, EditingUnsharesAndGrowsAcrossTheInlineLimit)
{
    VhVector v = Ramp(InlineSize);
    // Appending the value HeapSize completes the ramp and takes the vector past the inline limit,
    // so the copy made next shares a heap buffer.
    v.InsertAt(InlineSize, HeapSize);
    VhVector sharer = v;
    EXPECT_EQ(sharer.GetData(), v.GetData());
    v.Fill(0, 0, 0);
    v.Clip(5, 6, InlineSize, InlineSize);
    // The removal comes last because it shifts the later elements, after which InlineSize would no
    // longer be a valid index for the clip. The expected list below is edited in the same way.
    v.RemoveAt(1);
    EXPECT_EQ(VectorValues(sharer), VectorValues(Ramp(HeapSize)));
    std::vector<double> edited = VectorValues(Ramp(HeapSize));
    edited[0] = 0;
    edited.back() = 6;
    edited.erase(edited.begin() + 1);
    EXPECT_EQ(VectorValues(v), edited);
}

TEST(VhVector, BadRangesAreIndexErrorsAndChangeNothing)
{
    struct Row
    {
        const char* name;
        std::function<void(VhVector&)> edit;
    };
    // The ramp has indices 0 to 3. A range is checked even when nothing would be done, as with the
    // empty limit vectors. A reversed range is an error for these calls, while Sum(2, 1) in the
    // reductions test gives 0.
    const Row rows[] = {
        {"fill from past end", [](VhVector& v) { v.Fill(0, 4, -1); }},
        {"fill to past end", [](VhVector& v) { v.Fill(0, 0, 4); }},
        {"fill reversed", [](VhVector& v) { v.Fill(0, 2, 1); }},
        {"clip to past end", [](VhVector& v) { v.Clip(0, 1, 1, 9); }},
        {"clip to vectors past end",
         [](VhVector& v) { v.ClipToVectors(VhVector(), VhVector(), 0, 4); }},
        {"insert past end", [](VhVector& v) { v.InsertAt(5, 0); }},
        {"insert negative", [](VhVector& v) { v.InsertAt(-1, 0); }},
        {"remove past end", [](VhVector& v) { v.RemoveAt(4); }},
        {"sum of squares reversed", [](VhVector& v) { v.SumOfSquares(2, 1); }},
        {"sum to past end", [](VhVector& v) { v.Sum(0, 4); }},
        {"norm from past end", [](VhVector& v) { v.Norm(4, 5); }},
        {"min to past end", [](VhVector& v) { v.Min(1, 7); }},
        {"mean reversed", [](VhVector& v) { v.Mean(3, 0); }},
        {"sub-vector past end", [](VhVector& v) { v.GetSubVector(2, 3); }},
        {"sub-vector negative index", [](VhVector& v) { v.GetSubVector(-1, 1); }},
        {"sub-vector start past end", [](VhVector& v) { v.GetSubVector(5); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector v = Ramp(4);
        EXPECT_EQ(VhErrorCodeOf([&] { row.edit(v); }), VhIndexError);
        // The values must be untouched, so a range has to be checked in full before the first
        // element is written.
        EXPECT_EQ(VectorValues(v), (std::vector<double>{1, 2, 3, 4}));
    }
}

TEST(VhVector, EmptyVectors)
{
    VhVector empty;
    // The pair -1, -1 is an accepted range on an empty vector, whereas a start of 0 is an error
    // because element 0 does not exist.
    empty.Fill(1, -1, -1);
    empty.Clip(0, 1);
    EXPECT_EQ(empty.Sum(), 0);
    EXPECT_EQ(empty.Norm(), 0);
    EXPECT_EQ(empty.SumOfSquares(), 0);
    EXPECT_EQ(empty.PNorm(3), 0);
    // An empty curve acts as the identity in both directions, and resampling it to three points
    // gives 0, 0.5 and 1.
    EXPECT_EQ(empty.Interpolate(0.3), 0.3);
    EXPECT_EQ(empty.InverseInterpolate(0.3), 0.3);
    EXPECT_EQ(VectorValues(empty.Resample(3)), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Fill(1, 0, -1); }), VhIndexError);
    // A sum over nothing is 0, but an extreme value or a mean of nothing has no answer, so these
    // calls report a dimension mismatch.
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Min(); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.MaxIndex(); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.MinAbsValue(); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Mean(); }), VhDimMismatch);
    EXPECT_EQ(empty.GetSubVector(0).GetSize(), 0);
}

TEST(VhVector, InPlaceArithmetic)
{
    VhVector a = Ramp(HeapSize);
    VhVector sharer = a;
    // The calls return the vector itself and can be chained. Element 8 runs through 9 + 9 = 18,
    // 13.5, 27, 28, 27.5 and finally 6.875, while sharer keeps its 9.
    a.Add(Ramp(HeapSize))
        .Subtract(Ramp(HeapSize, 0.5))
        .Scale(2)
        .AddScalar(1)
        .SubtractScalar(0.5)
        .Divide(4);
    EXPECT_DOUBLE_EQ(a.GetValue(8), ((18 - 4.5) * 2 + 0.5) / 4);
    EXPECT_EQ(sharer.GetValue(8), 9);
    EXPECT_EQ(VhErrorCodeOf([&] { a.Add(Ramp(8)); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { a.Subtract(Ramp(10)); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { a.Divide(0); }), VhDivZero);

    // The identities do not even unshare.
    VhVector b = Ramp(HeapSize);
    VhVector bSharer = b;
    b.AddScalar(0).SubtractScalar(0).Scale(1).Divide(1);
    EXPECT_EQ(b.GetData(), bSharer.GetData());
}

TEST(VhVector, Reductions)
{
    struct Row
    {
        const char* name;
        std::vector<double> values;
        std::function<double(const VhVector&)> reduce;
        double expected;
    };
    // Ties go to the first index. The largest and smallest absolute values come back with their
    // sign, so (2, -5, 5) gives -5. A p-norm with p = 0 is the largest absolute value, and with p
    // = 3 it is the cube root of 27 + 8 = 35.
    const Row rows[] = {
        {"sum", {1, 2, 3}, [](const VhVector& v) { return v.Sum(); }, 6},
        {"sum reversed range", {1, 2, 3}, [](const VhVector& v) { return v.Sum(2, 1); }, 0},
        {"sum tail", {1, 2, 3}, [](const VhVector& v) { return v.Sum(1, -1); }, 5},
        {"sum of squares", {1, -2, 3}, [](const VhVector& v) { return v.SumOfSquares(0, 1); }, 5},
        {"sum of abs", {1, -2, 3}, [](const VhVector& v) { return v.SumOfAbs(); }, 6},
        {"norm", {3, 4}, [](const VhVector& v) { return v.Norm(); }, 5},
        {"norm single", {3, -4}, [](const VhVector& v) { return v.Norm(1, 1); }, 4},
        {"min", {4, -1, 7}, [](const VhVector& v) { return v.Min(); }, -1},
        {"max of head", {4, -1, 7}, [](const VhVector& v) { return v.Max(0, 1); }, 4},
        {"max index first of ties", {1, 3, 3}, [](const VhVector& v) { return v.MaxIndex(); }, 1},
        {"min index first of ties", {2, 1, 1}, [](const VhVector& v) { return v.MinIndex(); }, 1},
        {"max abs keeps sign", {2, -5, 5}, [](const VhVector& v) { return v.MaxAbsValue(); }, -5},
        {"min abs keeps sign", {2, -1, 1}, [](const VhVector& v) { return v.MinAbsValue(); }, -1},
        {"mean", {1, 2, 6}, [](const VhVector& v) { return v.Mean(); }, 3},
        {"mean of tail", {1, 2, 6}, [](const VhVector& v) { return v.Mean(1, 2); }, 4},
        {"p-norm 0", {-3, 2}, [](const VhVector& v) { return v.PNorm(0); }, 3},
        {"p-norm 1", {-3, 2}, [](const VhVector& v) { return v.PNorm(1); }, 5},
        {"p-norm 2", {-3, 2}, [](const VhVector& v) { return v.PNorm(2); }, 3.605551275463989},
        {"p-norm 3", {-3, 2}, [](const VhVector& v) { return v.PNorm(3); }, std::cbrt(35.0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector v(static_cast<int32_t>(row.values.size()), 0, row.values.data());
        EXPECT_DOUBLE_EQ(row.reduce(v), row.expected);
    }
    EXPECT_EQ(VhErrorCodeOf([] { VhVector(2, 0, 1.0, 2.0).PNorm(-1); }), VhArgErr);
}

TEST(VhVector, MeasuresBetweenVectors)
{
    const VhVector a(3, 0, 1.0, 2.0, 3.0);
    const VhVector b(3, 0, 4.0, 6.0, 3.0);
    // The dot product is 4 + 12 + 9 = 25. The differences are 3, 4 and 0, so the squared distance
    // is also 25, the distance 5 and the largest difference 4.
    EXPECT_EQ(VhDotProduct(a, b), 25);
    EXPECT_EQ(a.SquaredDistance(b), 25);
    EXPECT_EQ(a.Distance(b), 5);
    EXPECT_EQ(a.MaxAbsDifference(b), 4);
    EXPECT_EQ(VhVector().MaxAbsDifference(VhVector()), 0);
    const VhVector shorter(2, 0, 1.0, 2.0);
    EXPECT_EQ(VhErrorCodeOf([&] { VhDotProduct(a, shorter); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { a.Distance(shorter); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { a.MaxAbsDifference(shorter); }), VhDimMismatch);
}

TEST(VhVector, EqualityComparesBytesNotTypes)
{
    const VhVector zero(1, 0, 0.0, 0.0);
    const VhVector negativeZero(1, 0, -0.0, 0.0);
    // The two zeros are equal as numbers but differ in the sign bit, so a comparison by bytes
    // tells them apart.
    EXPECT_FALSE(VhVectorsEqual(zero, negativeZero));
    EXPECT_TRUE(VhVectorsDiffer(zero, negativeZero));

    VhVector typed = Ramp(3);
    VhVector untyped = Ramp(3);
    untyped.SetType(0);
    EXPECT_TRUE(VhVectorsEqual(typed, untyped));
    // Vectors of different length are simply unequal; comparing them is not an error.
    EXPECT_FALSE(VhVectorsEqual(Ramp(3), Ramp(4)));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VhVector a(1, 0, &nan);
    const VhVector b(1, 0, &nan);
    // A NaN is not equal to itself as a number, but the same bit pattern on both sides counts as
    // equal here.
    EXPECT_TRUE(VhVectorsEqual(a, b));
    const VhVector big = Ramp(10);
    EXPECT_TRUE(VhVectorsEqual(big, VhVector(big)));
}

TEST(VhVector, OperationsReturningNewVectors)
{
    VhVector a = Ramp(HeapSize);
    a.SetType(VectorTypeXYZ);
    VhVector b = Ramp(HeapSize, 2.0);
    b.SetType(VectorTypeCMYK);
    const VhVector sum = VhAddVectors(a, b);
    EXPECT_EQ(sum.GetValue(8), 27);
    // The result takes its type from the left operand, as the subtraction with b on the left
    // shows.
    EXPECT_EQ(sum.GetType(), VectorTypeXYZ);
    EXPECT_EQ(VhSubtractVectors(b, a).GetType(), VectorTypeCMYK);
    EXPECT_EQ(VhSubtractVectors(b, a).GetValue(8), 9);
    EXPECT_EQ(VhScaleVector(3, a).GetValue(8), 27);
    EXPECT_EQ(VhScaleVector(a, 3).GetValue(8), 27);
    // Scaling or dividing by 1 returns a vector on the same buffer and avoids a copy.
    EXPECT_EQ(VhScaleVector(1, a).GetData(), a.GetData());
    EXPECT_EQ(VhDivideVector(a, 1).GetData(), a.GetData());
    EXPECT_DOUBLE_EQ(VhDivideVector(a, 4).GetValue(8), 9 * 0.25);
    EXPECT_EQ(VhMultiplyElements(a, b).GetValue(2), 18);
    EXPECT_EQ(VhDivideElements(b, a).GetValue(2), 2);
    EXPECT_EQ(a.GetValue(8), 9);
    EXPECT_EQ(b.GetValue(8), 18);

    const VhVector numerators(3, 0, 1.0, 2.0, 3.0);
    const VhVector withZero(3, 0, 2.0, 0.0, 4.0);
    // With false as the last argument, a zero divisor leaves the numerator as it is, so 2 / 0
    // gives 2. By default it is a division error. Sizes that differ are refused in both modes.
    EXPECT_EQ(VectorValues(VhDivideElements(numerators, withZero, false)),
              (std::vector<double>{0.5, 2, 0.75}));
    EXPECT_EQ(VhErrorCodeOf([&] { VhDivideElements(numerators, withZero); }), VhDivZero);
    EXPECT_EQ(VhErrorCodeOf([&] { VhDivideVector(a, 0); }), VhDivZero);
    EXPECT_EQ(VhErrorCodeOf([&] { VhAddVectors(a, numerators); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSubtractVectors(a, numerators); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMultiplyElements(a, numerators); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhDivideElements(a, numerators, false); }), VhDimMismatch);
}

TEST(VhVector, Powers)
{
    struct Row
    {
        const char* name;
        double exponent;
        std::vector<double> values;
        std::vector<double> expected;
    };
    // An exponent of 0 gives 0 for a zero element and 1 otherwise, unlike std::pow, which returns
    // 1 for both. The values have exact results in binary, such as 1.5 cubed = 3.375, because the
    // comparison allows no tolerance.
    const Row rows[] = {
        {"zero exponent", 0, {0, 2, -3}, {0, 1, 1}},     {"square root", 0.5, {4, 9, 0}, {2, 3, 0}},
        {"square", 2, {-3, 1.5, 0}, {9, 2.25, 0}},       {"cube", 3, {-2, 1.5, 0}, {-8, 3.375, 0}},
        {"reciprocal", -1, {4, -0.5, 1}, {0.25, -2, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector v(static_cast<int32_t>(row.values.size()), VectorTypeLab, row.values.data());
        const VhVector p = v.Pow(row.exponent);
        EXPECT_EQ(VectorValues(p), row.expected);
        EXPECT_EQ(p.GetType(), VectorTypeLab);
    }
    const VhVector big = Ramp(HeapSize);
    EXPECT_EQ(big.Pow(1).GetData(), big.GetData());
}

TEST(VhVector, SubVectorsAndResampling)
{
    const VhVector v = Ramp(10);
    EXPECT_EQ(VectorValues(v.GetSubVector(7)), (std::vector<double>{8, 9, 10}));
    // The second argument is a count, not an end index: two elements from index 2 are 3 and 4. A
    // start equal to the size is valid and gives an empty vector.
    EXPECT_EQ(VectorValues(v.GetSubVector(2, 2)), (std::vector<double>{3, 4}));
    EXPECT_EQ(v.GetSubVector(2, 2).GetType(), VectorTypeLab);
    EXPECT_EQ(v.GetSubVector(10).GetSize(), 0);

    const VhVector heap = Ramp(HeapSize);
    EXPECT_EQ(heap.Resample(HeapSize).GetData(), heap.GetData());
    const VhVector curve(3, 0, 0.0, 10.0, 40.0);
    // The first and last samples are kept and the new ones are spread evenly between them. The
    // fourth of five lies halfway between 10 and 40, giving 25. Since both ends have to fit, fewer
    // than two samples are refused.
    EXPECT_EQ(VectorValues(curve.Resample(5)), (std::vector<double>{0, 5, 10, 25, 40}));
    EXPECT_EQ(VectorValues(curve.Resample(2)), (std::vector<double>{0, 40}));
    EXPECT_EQ(VhErrorCodeOf([&] { curve.Resample(1); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { curve.Resample(-4); }), VhDimMismatch);
}

TEST(VhVector, InterpolationAndInverse)
{
    struct Row
    {
        const char* name;
        std::vector<double> curve;
        bool inverse;
        double argument;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Arguments run from 0 to 1 over the whole curve, so 0.75 on (0, 10, 30) lies halfway along
    // the second segment and gives 20. Arguments outside are held at the ends. The inverse also
    // handles falling curves: 20 on (30, 10, 0) is half of the first of two segments, so 0.25. For
    // a single sample both directions return that sample. The nearly flat segment checks that a
    // rise of 1e-9 is still resolved and not treated as level.
    const Row rows[] = {
        {"quarter", {0, 10}, false, 0.25, 2.5},
        {"below range", {0, 10}, false, -1, 0},
        {"above range", {0, 10}, false, 2, 10},
        {"single sample", {7}, false, 0.6, 7},
        {"inner segment", {0, 10, 30}, false, 0.75, 20},
        {"just below one", {0, 1, 2, 3}, false, std::nextafter(1.0, 0.0), 3},
        {"inverse rising", {0, 10}, true, 2.5, 0.25},
        {"inverse falling", {10, 0}, true, 2.5, 0.75},
        {"inverse flat at level", {5, 5}, true, 5, 0},
        {"inverse flat below", {5, 5}, true, 4, 1},
        {"inverse below start", {0, 10, 30}, true, -3, 0},
        {"inverse above end", {0, 10, 30}, true, 31, 1},
        {"inverse inner segment", {0, 10, 30}, true, 20, 0.75},
        {"inverse falling inner", {30, 10, 0}, true, 20, 0.25},
        {"inverse nearly flat segment", {0, 1, 1 + 1e-9, 2}, true, 1 + 0.5e-9, 0.5},
        {"inverse single sample", {4}, true, 9, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector v(static_cast<int32_t>(row.curve.size()), 0, row.curve.data());
        const double got =
            row.inverse ? v.InverseInterpolate(row.argument) : v.Interpolate(row.argument);
        EXPECT_NEAR(got, row.expected, 1e-12);
    }
    // A NaN argument has to come out as NaN and must not be clamped to an end of the curve.
    EXPECT_TRUE(std::isnan(VhVector(2, 0, 0.0, 1.0).Interpolate(nan)));
    EXPECT_TRUE(std::isnan(VhVector(3, 0, 0.0, 1.0, 2.0).InverseInterpolate(nan)));
}

TEST(VhVector, Sign)
{
    EXPECT_EQ(VhSign(0.0), 0);
    EXPECT_EQ(VhSign(-0.0), 0);
    EXPECT_EQ(VhSign(2.5), 1);
    EXPECT_EQ(VhSign(-1e-300), -1);
    // A NaN is neither zero nor positive and ends up as -1, so callers cannot detect it by its
    // sign.
    EXPECT_EQ(VhSign(std::numeric_limits<double>::quiet_NaN()), -1);
}

TEST(VhVector, SharedBuffersSurviveCopiesOnManyThreads)
{
    VhVector original = Ramp(HeapSize);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 5000; ++i)
                {
                    // The threads share original and just read it, copying through a const
                    // reference. What they put under strain is the owner count of the one heap
                    // buffer they have in common.
                    VhVector copy = static_cast<const VhVector&>(original);
                    VhVector second = copy;
                    // In odd rounds the write must move second onto a buffer of its own, as copy
                    // and original still use the shared one. The last check for unchanged values
                    // would reveal a -1 written there.
                    if (i % 2) second.GetValueRef(0) = -1;
                }
            });
    // The threads refer to original by reference and must have ended before it is written below or
    // destroyed. Destroying a thread that was not joined would also end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(VectorValues(original), VectorValues(Ramp(HeapSize)));
    // The count is back to a single owner, so writing keeps the buffer.
    const double* before = original.GetData();
    original.GetValueRef(0) = 5;
    EXPECT_EQ(original.GetData(), before);
}
