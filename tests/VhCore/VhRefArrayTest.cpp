/*
 * Tests a reference-counted array that shares its buffer between copies and gives a writer its own
 * buffer first. Share count and capacity are checked next to the contents, because they show when
 * a buffer was shared, copied, kept or freed. Growth and shrinking follow a fixed rule that many
 * tests lean on: they pick counts that force a reallocation or avoid one. Elements are plain
 * numbers, strings and object pointers, so that zeroing, moving and reference counting of slots
 * are each covered, and the last tests turn to reading without retaining and copying from several
 * threads.
 */
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Adds to a counter owned by the test when destroyed, so the counter must outlive every element.
class TrackedElement : public VhObject
{
public:
    explicit TrackedElement(int* destroyed) : m_Destroyed(destroyed) {}
    ~TrackedElement() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

using TrackedElementPtr = VhObjectPtr<TrackedElement>;

// Appends one by one, so the capacity follows the growth rule and is not the count: three values
// end with capacity 4.
VhRefArray<int32_t> Numbers(std::initializer_list<int32_t> values)
{
    VhRefArray<int32_t> array;
    for (int32_t v : values)
        array.Append(v);
    return array;
}

std::vector<int32_t> Contents(const VhRefArray<int32_t>& array)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < array.GetCount(); ++i)
        values.push_back(array.GetAt(i));
    return values;
}
} // namespace

TEST(VhRefArray, DefaultIsEmpty)
{
    VhRefArray<int32_t> array;
    EXPECT_EQ(array.GetCount(), 0);
    // No buffer is allocated until the first element arrives.
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetGrowthStep(), 10000);
    EXPECT_EQ(array.GetMinGrowth(), 0);
    EXPECT_EQ(array.IndexOf(0), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { array.GetAt(0); }), VhIndexError);
}

TEST(VhRefArray, CapacitySequence)
{
    struct Step
    {
        int32_t count;
        int32_t capacity;
    };
    struct Row
    {
        const char* name;
        int32_t growthStep;
        int32_t minGrowth;
        std::vector<Step> steps;
    };
    // A first allocation is exact. Later growth doubles the new count below the growth step and
    // adds the step from there on: 6 gives 12, 20000 gives 30000. Shrinking keeps the buffer while
    // the count is at least capacity / 3 in whole numbers, so 10000 stays in 30001 but 9999 gets a
    // buffer of its own size.
    const Row rows[] = {
        {"first allocation exact, then doubling, then linear",
         10000,
         0,
         {{5, 5}, {6, 12}, {20000, 30000}}},
        {"growth within capacity keeps the buffer",
         10000,
         0,
         {{5, 5}, {6, 12}, {12, 12}, {13, 26}}},
        {"shrink in place down to a third", 10000, 0, {{5, 5}, {6, 12}, {4, 12}, {3, 3}}},
        {"linear growth from the step on", 10000, 0, {{12, 12}, {10000, 20000}}},
        {"doubling just below the step", 10000, 0, {{12, 12}, {9999, 19998}}},
        {"large shrink", 10000, 0, {{20000, 20000}, {20001, 30001}, {10000, 30001}, {9999, 9999}}},
        {"minimum growth", 10000, 100, {{5, 100}, {6, 100}, {101, 202}}},
        {"step 0 reallocates exactly", 0, 0, {{5, 5}, {6, 6}, {4, 4}, {9, 9}}},
        {"negative step reallocates exactly", -1, 0, {{5, 5}, {6, 6}}},
        {"count 0 frees", 10000, 0, {{5, 5}, {0, 0}, {3, 3}}},
        {"negative count frees", 10000, 0, {{5, 5}, {-3, 0}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> array;
        array.SetGrowthStep(row.growthStep);
        array.SetMinGrowth(row.minGrowth);
        for (const Step& step : row.steps)
        {
            SCOPED_TRACE(step.count);
            array.SetCount(step.count);
            // A negative count is treated as 0, which frees the buffer and leaves a share count of
            // 0.
            EXPECT_EQ(array.GetCount(), std::max(step.count, 0));
            EXPECT_EQ(array.GetCapacity(), step.capacity);
            EXPECT_EQ(array.GetShareCount(), step.capacity > 0 ? 1 : 0);
        }
    }
}

TEST(VhRefArray, MinimumGrowthRaisedLater)
{
    VhRefArray<int32_t> array;
    array.SetCount(5);
    array.SetMinGrowth(100);
    array.SetCount(6);
    // The minimum is added to the 5 already there and wins over doubling, which would give 12.
    EXPECT_EQ(array.GetCapacity(), 105);
}

TEST(VhRefArray, GrowthKeepsValuesAndZeroesNewPlainSlots)
{
    VhRefArray<int32_t> array = Numbers({1, 2, 3});
    // Leaves a capacity of 80, twice the new count; the in-place shrink below depends on it, as 30
    // is not under 80 / 3.
    array.SetCount(40);
    EXPECT_EQ(array.GetAt(0), 1);
    EXPECT_EQ(array.GetAt(2), 3);
    for (int32_t i = 3; i < 40; ++i)
        EXPECT_EQ(array.GetAt(i), 0) << i;
    // Shrinking in place clears the dropped slots, so growing again shows zeros.
    array[35] = 5;
    array.SetCount(30);
    ASSERT_EQ(array.GetCapacity(), 80);
    array.SetCount(40);
    EXPECT_EQ(array.GetAt(35), 0);
}

TEST(VhRefArray, CopyShareAndIsolateOnWrite)
{
    VhRefArray<int32_t> first;
    first.SetCount(10);
    // 4 is not below 10 / 3, so the buffer keeps its 10 slots and the array has spare room when it
    // is copied.
    first.SetCount(4);
    for (int32_t i = 0; i < 4; ++i)
        first[i] = i + 1;
    ASSERT_EQ(first.GetCapacity(), 10);

    VhRefArray<int32_t> copy(first);
    // A copy claims just the filled part of the shared buffer as its capacity. The spare slots
    // stay with first, so the copy cannot grow into them.
    EXPECT_EQ(copy.GetCapacity(), 4);
    EXPECT_EQ(first.GetShareCount(), 2);
    // Equal addresses prove that no element was copied yet.
    EXPECT_EQ(&first.GetAt(0), &copy.GetAt(0));

    // Reading never unshares.
    EXPECT_EQ(copy.GetFirst(), 1);
    EXPECT_EQ(copy.GetLast(), 4);
    EXPECT_EQ(copy.IndexOf(3), 2);
    EXPECT_EQ(copy.GetShareCount(), 2);

    // Asking for a writable reference is what unshares, before the value is assigned. Both arrays
    // are then sole owners of their buffers.
    copy.At(0) = 99;
    EXPECT_EQ(copy.GetCapacity(), 4);
    EXPECT_EQ(copy.GetShareCount(), 1);
    EXPECT_EQ(first.GetShareCount(), 1);
    EXPECT_EQ(Contents(first), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Contents(copy), (std::vector<int32_t>{99, 2, 3, 4}));
}

TEST(VhRefArray, EveryWriteUnshares)
{
    struct Row
    {
        const char* name;
        std::function<void(VhRefArray<int32_t>&)> write;
        std::vector<int32_t> result;
    };
    const Row rows[] = {
        {"operator[]", [](VhRefArray<int32_t>& a) { a[1] = 7; }, {1, 7, 3}},
        {"First", [](VhRefArray<int32_t>& a) { a.First() = 7; }, {7, 2, 3}},
        {"Last", [](VhRefArray<int32_t>& a) { a.Last() = 7; }, {1, 2, 7}},
        {"Insert", [](VhRefArray<int32_t>& a) { a.Insert(1, 7); }, {1, 7, 2, 3}},
        {"Append", [](VhRefArray<int32_t>& a) { a.Append(7); }, {1, 2, 3, 7}},
        {"RemoveAt", [](VhRefArray<int32_t>& a) { a.RemoveAt(0); }, {2, 3}},
        {"RemoveLast", [](VhRefArray<int32_t>& a) { a.RemoveLast(); }, {1, 2}},
        {"SetCount", [](VhRefArray<int32_t>& a) { a.SetCount(2); }, {1, 2}},
        {"RemoveAll", [](VhRefArray<int32_t>& a) { a.RemoveAll(); }, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> original = Numbers({1, 2, 3});
        VhRefArray<int32_t> copy;
        copy = original;
        // Confirms the buffer is shared before the write; otherwise the row would pass without
        // testing anything.
        EXPECT_EQ(original.GetShareCount(), 2);
        row.write(copy);
        EXPECT_EQ(Contents(copy), row.result);
        EXPECT_EQ(Contents(original), (std::vector<int32_t>{1, 2, 3}));
        // The writer must also give up its share of the old buffer, or that buffer would never be
        // freed.
        EXPECT_EQ(original.GetShareCount(), 1);
    }
}

TEST(VhRefArray, AssignmentSharesAndTakesCapacity)
{
    VhRefArray<int32_t> a = Numbers({1, 2, 3});
    a.SetGrowthStep(50);
    a.SetMinGrowth(7);
    VhRefArray<int32_t> b = Numbers({9});
    b = a;
    // Unlike copy construction, assignment takes the full capacity, here 4 for 3 elements, along
    // with both growth settings.
    EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
    EXPECT_EQ(b.GetGrowthStep(), 50);
    EXPECT_EQ(b.GetMinGrowth(), 7);
    EXPECT_EQ(a.GetShareCount(), 2);
    // Self-assignment must neither release the buffer before taking it again nor count it twice.
    b = b;
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_EQ(Contents(b), (std::vector<int32_t>{1, 2, 3}));
}

TEST(VhRefArray, IndexErrorsLeaveArrayUnchanged)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> start;
        std::function<void(VhRefArray<int32_t>&)> action;
    };
    // Insert accepts one position more than the others, the count itself, so 3 would be valid here
    // and 4 is the first to fail. In an empty array that leaves position 0 alone.
    const Row rows[] = {
        {"At -1", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.At(-1); }},
        {"At count", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.At(3); }},
        {"operator[] count", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a[3] = 0; }},
        {"GetAt count", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.GetAt(3); }},
        {"GetAt min", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.GetAt(INT32_MIN); }},
        {"Insert -1", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.Insert(-1, 0); }},
        {"Insert count + 1", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.Insert(4, 0); }},
        {"RemoveAt count", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.RemoveAt(3); }},
        {"RemoveAt -1", {1, 2, 3}, [](VhRefArray<int32_t>& a) { a.RemoveAt(-1); }},
        {"empty At 0", {}, [](VhRefArray<int32_t>& a) { a.At(0); }},
        {"empty First", {}, [](VhRefArray<int32_t>& a) { a.First(); }},
        {"empty Last", {}, [](VhRefArray<int32_t>& a) { a.Last(); }},
        {"empty GetFirst", {}, [](VhRefArray<int32_t>& a) { a.GetFirst(); }},
        {"empty GetLast", {}, [](VhRefArray<int32_t>& a) { a.GetLast(); }},
        {"empty RemoveLast", {}, [](VhRefArray<int32_t>& a) { a.RemoveLast(); }},
        {"empty RemoveAt 0", {}, [](VhRefArray<int32_t>& a) { a.RemoveAt(0); }},
        {"empty Insert 1", {}, [](VhRefArray<int32_t>& a) { a.Insert(1, 0); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> array;
        for (int32_t v : row.start)
            array.Append(v);
        // The second holder reveals a write that unshares before it checks the index: the share
        // count would then be 1 at the end.
        VhRefArray<int32_t> copy(array);
        EXPECT_EQ(VhErrorCodeOf([&] { row.action(array); }), VhIndexError);
        EXPECT_EQ(Contents(array), row.start);
        // An empty array has no buffer to share, hence 0 and not 2.
        EXPECT_EQ(array.GetShareCount(), row.start.empty() ? 0 : 2);
    }
}

TEST(VhRefArray, InsertPositions)
{
    VhRefArray<int32_t> array;
    // Position 0 of an empty array and position 1 of one element are both the end. The contents go
    // 5, then 5 7, then 1 5 7, then 1 5 6 7.
    array.Insert(0, 5);
    array.Insert(1, 7);
    array.Insert(0, 1);
    array.Insert(2, 6);
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{1, 5, 6, 7}));
    array.RemoveAt(1);
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{1, 6, 7}));
}

TEST(VhRefArray, SelfInsertSurvivesReallocation)
{
    // Full buffers, so the insert reallocates and frees the element it was handed.
    VhRefArray<int32_t> numbers(3);
    for (int32_t i = 0; i < 3; ++i)
        numbers[i] = 10 + i;
    // The argument refers to the slot holding 12 in the buffer about to be replaced, so the value
    // must be secured before that buffer goes and before elements shift.
    numbers.Insert(0, numbers.GetAt(2));
    EXPECT_EQ(Contents(numbers), (std::vector<int32_t>{12, 10, 11, 12}));
    // Step 0 reallocates on each change of count. Without it the spare room from the first insert
    // would take the fifth element and the old buffer would stay.
    numbers.SetGrowthStep(0);
    numbers.Insert(4, numbers[0]);
    EXPECT_EQ(Contents(numbers), (std::vector<int32_t>{12, 10, 11, 12, 12}));

    VhRefArray<VhString> texts(3);
    texts[0] = "a";
    texts[1] = "b";
    texts[2] = "c";
    // The same with a class type, where reading the old slot too late would touch a destroyed
    // string.
    texts.Insert(0, texts[2]);
    ASSERT_EQ(texts.GetCount(), 4);
    EXPECT_STREQ(texts.GetAt(0).CStr(), "c");
    EXPECT_STREQ(texts.GetAt(1).CStr(), "a");
    EXPECT_STREQ(texts.GetAt(3).CStr(), "c");
}

// Growing, inserting and removing move class values inside a buffer of the array's own: every
// value stays where its position says, and a copy taken before keeps what it saw.
TEST(VhRefArray, ClassValuesKeepTheirPlacesThroughMovesAndShares)
{
    VhRefArray<VhString> texts;
    std::vector<std::string> model;
    for (int32_t i = 0; i < 40; ++i)
    {
        const std::string text = "t" + std::to_string(i);
        // Every third value goes to the middle and the rest to the end, so shifting and growing
        // mix. For i = 3 the position is 1, which turns t0 t1 t2 into t0 t3 t1 t2.
        if (i % 3 == 0)
        {
            texts.Insert(i / 2, VhString(text.c_str()));
            model.insert(model.begin() + i / 2, text);
        }
        else
        {
            texts.Append(VhString(text.c_str()));
            model.push_back(text);
        }
    }
    // Shares the buffer, so the removal below may not move strings out of it: before still reads
    // them.
    const VhRefArray<VhString> before(texts);
    const std::vector<std::string> seen = model;
    texts.RemoveAt(5);
    model.erase(model.begin() + 5);
    texts.Append(VhString("last"));
    model.push_back("last");
    using Case = std::pair<const VhRefArray<VhString>*, const std::vector<std::string>*>;
    // Both arrays are compared with their own model: the changed one shows that values moved
    // correctly, the older copy that it did not change with it.
    for (const auto& [array, expected] : {Case{&texts, &model}, Case{&before, &seen}})
    {
        ASSERT_EQ(array->GetCount(), int32_t(expected->size()));
        for (int32_t i = 0; i < array->GetCount(); ++i)
            EXPECT_EQ(std::string(array->GetAt(i).CStr()), (*expected)[size_t(i)]) << i;
    }
}

TEST(VhRefArray, ReserveMakesRoomWithoutChangingTheCount)
{
    VhRefArray<VhString> texts;
    texts.Append(VhString("a"));
    const VhRefArray<VhString> shared(texts);
    // Allocates exactly 50 slots with no growth added, and leaves the shared buffer, whose count
    // drops to 1.
    texts.Reserve(50);
    EXPECT_EQ(texts.GetCount(), 1);
    EXPECT_EQ(texts.GetCapacity(), 50);
    EXPECT_EQ(shared.GetShareCount(), 1);
    EXPECT_STREQ(shared.GetAt(0).CStr(), "a");
    // Fills the reserve to its last slot; the unchanged capacity below shows that none of these
    // appends reallocated.
    for (int32_t i = 1; i < 50; ++i)
        texts.Append(VhString("b"));
    EXPECT_EQ(texts.GetCapacity(), 50);
    EXPECT_STREQ(texts.GetAt(0).CStr(), "a");
    EXPECT_STREQ(texts.GetAt(49).CStr(), "b");
    // Reserve never shrinks: a request below the capacity has no effect.
    texts.Reserve(10);
    EXPECT_EQ(texts.GetCapacity(), 50);

    VhRefArray<int32_t> numbers = Numbers({3, 4});
    numbers.Reserve(8);
    EXPECT_EQ(Contents(numbers), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(numbers.GetCapacity(), 8);
    numbers.SetCount(5);
    // Plain slots made by the reserve are zero.
    EXPECT_EQ(Contents(numbers), (std::vector<int32_t>{3, 4, 0, 0, 0}));
}

TEST(VhRefArray, RemovingTheOnlyElementFreesStorage)
{
    VhRefArray<int32_t> array = Numbers({4});
    // Reaching count 0 gives up the buffer as well, so the array looks like a new one again.
    array.RemoveAt(0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetShareCount(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { array.GetFirst(); }), VhIndexError);
}

TEST(VhRefArray, ConstructWithCountAndValue)
{
    VhRefArray<double> values(3, 2.5);
    EXPECT_EQ(values.GetCount(), 3);
    EXPECT_EQ(values.GetCapacity(), 3);
    EXPECT_EQ(values.GetLast(), 2.5);
    // A negative count makes an empty array without a buffer, and the fill value is not used.
    VhRefArray<double> none(-2, 1.0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetShareCount(), 0);
}

TEST(VhRefArray, StringSlotsResetToEmpty)
{
    VhRefArray<VhString> texts;
    for (const char* t : {"one", "two", "three", "four", "five", "six"})
        texts.Append(t);
    // Appending goes through the capacities 1, 4 and 10: the second string doubles to 4 and the
    // fifth to 10. The shrink to 3 then stays in place because 10 / 3 is 3.
    ASSERT_EQ(texts.GetCapacity(), 10);
    texts.SetCount(3);
    ASSERT_EQ(texts.GetCapacity(), 10);
    // Slots 3 to 6 lie in the old buffer, where four, five and six had been; they must come back
    // empty.
    texts.SetCount(7);
    EXPECT_STREQ(texts.GetAt(2).CStr(), "three");
    for (int32_t i = 3; i < 7; ++i)
        EXPECT_TRUE(texts.GetAt(i).IsEmpty()) << i;
    EXPECT_EQ(texts.IndexOf(VhString("two")), 1);
    EXPECT_EQ(texts.IndexOf(VhString("six")), -1);
}

TEST(VhRefArray, StringCopyOnWrite)
{
    VhRefArray<VhString> a;
    a.Append("x");
    a.Append("y");
    VhRefArray<VhString> b(a);
    // The write unshares first, so a keeps x while b's untouched second string is carried over.
    b[0] = "changed";
    EXPECT_STREQ(a.GetAt(0).CStr(), "x");
    EXPECT_STREQ(b.GetAt(0).CStr(), "changed");
    EXPECT_STREQ(b.GetAt(1).CStr(), "y");
}

TEST(VhRefArray, ObjectPointersRetainAndRelease)
{
    int destroyed = 0;
    std::vector<TrackedElement*> objects;
    VhRefArray<TrackedElementPtr> array;
    for (int i = 0; i < 6; ++i)
    {
        objects.push_back(new TrackedElement(&destroyed));
        // Passing true hands the creation reference to the temporary pointer. Once that is gone
        // the array's slot is the one holder, so the count is 1.
        array.Append(TrackedElementPtr(objects.back(), true));
    }
    EXPECT_EQ(objects[0]->GetRefCount(), 1);

    // A copy shares the buffer; the first write copies the pointers and retains each.
    VhRefArray<TrackedElementPtr> copy(array);
    EXPECT_EQ(objects[0]->GetRefCount(), 1);
    // Writable access is enough to unshare, although nothing is assigned. The whole buffer is
    // copied, so object 5 gains a reference as well.
    copy.At(0);
    EXPECT_EQ(objects[0]->GetRefCount(), 2);
    EXPECT_EQ(objects[5]->GetRefCount(), 2);
    copy.RemoveAll();
    EXPECT_EQ(objects[0]->GetRefCount(), 1);

    // Shrinking in place releases the dropped objects at once.
    ASSERT_EQ(array.GetCapacity(), 10);
    // Objects 3, 4 and 5 lose their last reference here even though their slots stay allocated;
    // holding on until the buffer is freed would keep them alive unseen.
    array.SetCount(3);
    EXPECT_EQ(array.GetCapacity(), 10);
    EXPECT_EQ(destroyed, 3);
    // The slot comes back as a null pointer, not as the object that was dropped from it.
    array.SetCount(4);
    EXPECT_EQ(array.GetAt(3), nullptr);

    // Destroys object 0 and moves the rest down. Object 1 still has count 1 afterwards, so the
    // move left no second reference in its old slot.
    array.RemoveAt(0);
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(array.GetAt(0).Get(), objects[1]);
    EXPECT_EQ(objects[1]->GetRefCount(), 1);

    // Object 2 now sits at positions 0 and 2, one reference for each, and IndexOf answers the
    // first of them.
    array.Insert(0, array.GetAt(1));
    EXPECT_EQ(objects[2]->GetRefCount(), 2);
    EXPECT_EQ(array.IndexOf(TrackedElementPtr(objects[2])), 0);
    {
        // A copy that is only shared and dropped destroys nothing, as array still holds the
        // buffer.
        VhRefArray<TrackedElementPtr> last(array);
    }
    EXPECT_EQ(destroyed, 4);
    // The buffer goes with its last holder and takes objects 1 and 2 along, raising the count from
    // 4 to 6.
    array = VhRefArray<TrackedElementPtr>();
    EXPECT_EQ(destroyed, 6);
}

// Reading in place takes no reference, so threads may read one array of shared objects at once.
TEST(VhRefArray, PeekAtReadsWithoutTouchingCounts)
{
    int destroyed = 0;
    TrackedElement* object = new TrackedElement(&destroyed);
    VhRefArray<TrackedElementPtr> array;
    array.Append(TrackedElementPtr(object, true));
    const VhRefArray<TrackedElementPtr>& reader = array;
    // Bound as a reference into the array's own slot, so it stays usable only while the array
    // keeps that slot.
    const TrackedElementPtr& peeked = reader.PeekAt(0);
    EXPECT_EQ(peeked.Get(), object);
    EXPECT_EQ(object->GetRefCount(), 1);
    {
        // Copying the pointer adds a reference until the end of the block, which is the difference
        // from PeekAt.
        const TrackedElementPtr copied = reader.GetAt(0);
        EXPECT_EQ(object->GetRefCount(), 2);
    }
    EXPECT_EQ(VhErrorCodeOf([&] { reader.PeekAt(1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { reader.PeekAt(-1); }), VhIndexError);
    EXPECT_EQ(destroyed, 0);
}

TEST(VhRefArray, CopiesAcrossThreads)
{
    VhRefArray<int32_t> shared = Numbers({1, 2, 3});
    std::vector<std::thread> threads;
    // Each thread captures its own copy of the array, so the threads share nothing but the buffer
    // and its count, which they raise and lower at the same time.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [shared]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    VhRefArray<int32_t> copy(shared);
                    VhRefArray<int32_t> other;
                    other = copy;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // With every copy gone the count must be back at 1; a lost change would leave another number
    // or free the buffer too early.
    EXPECT_EQ(shared.GetShareCount(), 1);
}
