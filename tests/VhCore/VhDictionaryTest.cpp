/*
 * Tests a dictionary that keeps keys and values by position and behaves differently by key type.
 * String and integer keys stay in insertion order, while const char* keys are kept sorted by their
 * text but found by pointer. GetOrAdd returns a reference to the value, so assigning to it both
 * adds and changes entries; Get and Remove report a missing key as an index error, where FindKey
 * gives -1.
 */
#include "VhDictionary.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Stands in for the interned-name pool: one stable pointer per distinct text.
const char* Intern(const std::string& text)
{
    // A set never moves its nodes, and this one is never emptied, so the pointers stay valid while
    // the pool grows. Inserting a known text returns the element already there, hence the same
    // pointer.
    static std::set<std::string> pool;
    return pool.insert(text).first->c_str();
}
} // namespace

TEST(VhDictionary, EmptyDictionaryFindsNothing)
{
    VhDictionary<VhString, double> strings;
    EXPECT_EQ(strings.FindKey(VhString("x")), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { strings.Get(VhString("x")); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { strings.Remove(VhString("x")); }), VhIndexError);

    VhDictionary<const char*, int32_t> names;
    EXPECT_EQ(names.FindKey(Intern("Type")), -1);
}

TEST(VhDictionary, StringKeysKeepInsertionOrder)
{
    VhDictionary<VhString, double> d;
    d.GetOrAdd(VhString("b")) = 2.0;
    d.GetOrAdd(VhString("a")) = 1.0;
    ASSERT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.FindKey(VhString("a")), 1);
    EXPECT_EQ(d.FindKey(VhString("b")), 0);
    EXPECT_STREQ(d.GetKeyAt(0).CStr(), "b");
    EXPECT_EQ(d.Get(VhString("a")), 1.0);

    // Assigning through GetOrAdd again changes the value in place.
    d.GetOrAdd(VhString("b")) = 5.0;
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_EQ(d.GetValueAt(0), 5.0);
    // Keys are case-sensitive.
    EXPECT_EQ(d.FindKey(VhString("A")), -1);
}

TEST(VhDictionary, NewPlainValueStartsAtZero)
{
    VhDictionary<int32_t, double> d;
    // The value is read without being assigned, so it must be zeroed when added.
    EXPECT_EQ(d.GetOrAdd(7), 0.0);
    EXPECT_EQ(d.GetOrAdd(3), 0.0);
    EXPECT_EQ(d.FindKey(7), 0);
    EXPECT_EQ(d.FindKey(3), 1);
}

TEST(VhDictionary, InternedNamesKeepNameOrderAndMatchByPointer)
{
    VhDictionary<const char*, int32_t> d;
    d.GetOrAdd(Intern("Type")) = 1;
    d.GetOrAdd(Intern("Filter")) = 2;
    d.GetOrAdd(Intern("Length")) = 3;
    ASSERT_EQ(d.GetCount(), 3);
    // "Type" was added first but ends at position 2, as the later names sort before it.
    EXPECT_STREQ(d.GetKeyAt(0), "Filter");
    EXPECT_STREQ(d.GetKeyAt(1), "Length");
    EXPECT_STREQ(d.GetKeyAt(2), "Type");
    // The values must have moved along with their keys.
    EXPECT_EQ(d.Get(Intern("Type")), 1);
    EXPECT_EQ(d.Get(Intern("Filter")), 2);

    // Same text at another address: the order goes by text, but a match needs the interned pointer
    // itself.
    char copy[8];
    std::strcpy(copy, "Type");
    EXPECT_EQ(d.FindKey(copy), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { d.Get(copy); }), VhIndexError);
}

TEST(VhDictionary, NameOrderMatchesSortedTextsForManyNames)
{
    // The fixed seed gives the same names on every run.
    std::mt19937 random(5);
    std::vector<std::string> texts;
    VhDictionary<const char*, int32_t> d;
    for (int i = 0; i < 300; ++i)
    {
        std::string text;
        int length = 1 + static_cast<int>(random() % 6);
        // Draws from seven characters, among them a byte above 127. The underscore also ends the
        // hex escape; a "0" right behind \xe9 would be read as part of it.
        for (int k = 0; k < length; ++k)
            text.push_back(static_cast<char>("aAbZ\xe9_0"[random() % 7]));
        // Short names repeat. A repeated text keeps its first index, so GetOrAdd just stores the
        // same value again.
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
        d.GetOrAdd(Intern(text)) =
            static_cast<int32_t>(std::find(texts.begin(), texts.end(), text) - texts.begin());
    }
    // std::string compares as unsigned bytes, the order the dictionary keeps.
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(d.GetCount(), static_cast<int32_t>(sorted.size()));
    for (int32_t i = 0; i < d.GetCount(); ++i)
    {
        SCOPED_TRACE(sorted[i]);
        EXPECT_EQ(std::string(d.GetKeyAt(i)), sorted[i]);
        EXPECT_EQ(d.FindKey(Intern(sorted[i])), i);
        // The value is the text's index in order of first appearance, so this shows that values
        // followed their keys through all the insertions.
        EXPECT_EQ(texts[d.GetValueAt(i)], sorted[i]);
    }
}

TEST(VhDictionary, RemoveKeepsTheOthersInOrder)
{
    struct Row
    {
        const char* name;
        bool byName;
    };
    // Adding a, b, c gives the same positions in both orders, so both branches expect the same
    // result.
    for (const Row& row : {Row{"insertion order", false}, Row{"name order", true}})
    {
        SCOPED_TRACE(row.name);
        if (row.byName)
        {
            VhDictionary<const char*, double> d;
            d.GetOrAdd(Intern("a")) = 1;
            d.GetOrAdd(Intern("b")) = 2;
            d.GetOrAdd(Intern("c")) = 3;
            // Removing the middle entry moves "c" from position 2 to 1, and its value has to move
            // too.
            d.Remove(Intern("b"));
            ASSERT_EQ(d.GetCount(), 2);
            EXPECT_STREQ(d.GetKeyAt(1), "c");
            EXPECT_EQ(d.GetValueAt(0), 1);
            EXPECT_EQ(d.GetValueAt(1), 3);
        }
        else
        {
            VhDictionary<VhString, double> d;
            d.GetOrAdd(VhString("a")) = 1;
            d.GetOrAdd(VhString("b")) = 2;
            d.GetOrAdd(VhString("c")) = 3;
            d.Remove(VhString("b"));
            ASSERT_EQ(d.GetCount(), 2);
            EXPECT_STREQ(d.GetKeyAt(1).CStr(), "c");
            EXPECT_EQ(d.GetValueAt(0), 1);
            EXPECT_EQ(d.GetValueAt(1), 3);
            // The key is gone, so a second removal fails instead of taking a neighbor.
            EXPECT_EQ(VhErrorCodeOf([&] { d.Remove(VhString("b")); }), VhIndexError);
        }
    }
}

TEST(VhDictionary, RemoveAllEmptiesBothArrays)
{
    VhDictionary<VhString, VhString> d;
    d.GetOrAdd(VhString("k")) = VhString("v");
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_EQ(d.FindKey(VhString("k")), -1);
    // A class value starts default-constructed.
    EXPECT_TRUE(d.GetOrAdd(VhString("k")).IsEmpty());
}
