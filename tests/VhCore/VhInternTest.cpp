/*
 * Checks the three layers of name interning: the code computed for a key, the tree ordered by code
 * and then by text, and the table of names that hands out one pointer per distinct text. The tree
 * tests own their root and release it themselves. The table is shared by the whole process, so its
 * tests use names of their own, and a pointer to a temporary name is good only until
 * VhFreeTemporaryNames runs.
 */
#include "VhIntern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
struct CodeRow
{
    const char* name;
    const char* text;
    int32_t code;
};

// Codes from a Python transcription of the hash (h = h * 37 + byte, low 31 bits) followed by six
// MINSTD steps (48271 x mod 2^31 - 1).
TEST(VhInternTest, KeyCodeIsTheHashScrambledBySixGeneratorSteps)
{
    // The empty text hashes to 0, which multiplication cannot move; its code is the modulus
    // 2147483647, which is congruent to 0. In the last row the literal is split before "e", since
    // a hex escape would otherwise swallow that letter as a further digit.
    const CodeRow rows[] = {
        {"empty", "", 2147483647},
        {"Type", "Type", 126978655},
        {"FontFile2", "FontFile2", 338058950},
        {"UTF-8",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         857706084},
    };
    for (const CodeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhStringAndCode key{VhString(row.text)};
        EXPECT_EQ(key.code, row.code);
        EXPECT_STREQ(key.text.CStr(), row.text);
    }
}

TEST(VhInternTest, TreeFindsWhatItInserted)
{
    VhNameTree* root = nullptr;
    std::vector<VhNameTree*> nodes;
    // The first Insert receives a null root and has to set it, which the assertion after the loop
    // relies on.
    for (int i = 0; i < 200; ++i)
        nodes.push_back(VhNameTree::Insert(root, VhStringAndCode(VhString::Format("N%d", i))));
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < 200; ++i)
    {
        const VhStringAndCode key(VhString::Format("N%d", i));
        EXPECT_EQ(VhNameTree::Find(root, key), nodes[i]);
        // Inserting a key that is already there returns the existing node, so a caller need not
        // call Find first.
        EXPECT_EQ(VhNameTree::Insert(root, key), nodes[i]);
    }
    EXPECT_EQ(VhNameTree::Find(root, VhStringAndCode(VhString("N200"))), nullptr);
    EXPECT_EQ(VhNameTree::Find(nullptr, VhStringAndCode(VhString("N1"))), nullptr);
    root->Release();
}

TEST(VhInternTest, EqualCodesAreOrderedByText)
{
    VhNameTree* root = nullptr;
    VhStringAndCode b{VhString("b")};
    VhStringAndCode a{VhString("a")};
    VhStringAndCode c{VhString("c")};
    // The codes are overwritten after construction to force a collision. With b as the root, only
    // the text can then send a to the left and c to the right.
    a.code = b.code = c.code = 42;
    VhNameTree::Insert(root, b);
    VhNameTree::Insert(root, a);
    VhNameTree::Insert(root, c);
    ASSERT_NE(root->GetLeft(), nullptr);
    ASSERT_NE(root->GetRight(), nullptr);
    EXPECT_STREQ(root->GetLeft()->GetKey().text.CStr(), "a");
    EXPECT_STREQ(root->GetRight()->GetKey().text.CStr(), "c");
    root->Release();
}

// Names that share one code and arrive sorted make a list, not a tree; freeing it must not
// recurse once per node.
TEST(VhInternTest, DegenerateTreeIsFreedWithoutDeepRecursion)
{
    VhNameTree* root = nullptr;
    VhNameTree* last = nullptr;
    for (int i = 0; i < 200000; ++i)
    {
        // The zero padding makes text order equal to number order ("00000009" before "00000010"),
        // so each key belongs to the right of the one before.
        VhStringAndCode key{VhString::Format("%08d", i)};
        key.code = 7;
        // Starting at the last node keeps each insertion short. From the root, every insertion
        // would walk the whole list, about 20 billion steps for 200000 names.
        last = VhNameTree::Insert(last ? last : root, key);
        if (!root) root = last;
    }
    root->Release();
}

TEST(VhInternTest, SameNameGivesSamePointerWhateverTheFlag)
{
    const char* first = VhInternCString("InternSame", false);
    EXPECT_STREQ(first, "InternSame");
    EXPECT_EQ(VhInternCString("InternSame", true), first);
    EXPECT_EQ(VhIntern("InternSame", false), first);
    EXPECT_EQ(VhInternString(VhString("InternSame"), true), first);
    // The copy lives at another address than the literal, so equal pointers can come only from a
    // lookup by content.
    const std::string copy = "InternSame";
    EXPECT_EQ(VhInternCString(copy.c_str(), false), first);
    EXPECT_NE(VhInternCString("InternOther", false), first);
    // A null pointer is interned as the empty text, so the result can be used as a string without
    // a check.
    EXPECT_EQ(VhInternCString(nullptr, true), VhInternCString("", false));
    EXPECT_STREQ(VhInternCString(nullptr, true), "");
}

TEST(VhInternTest, PermanentNamesSurviveTheReleaseOfTemporaryOnes)
{
    const char* permanent = VhInternCString("InternKept", true);
    // This pointer is not kept, because the release on the next line ends its life.
    VhInternCString("InternTemporary", false);
    VhFreeTemporaryNames();
    EXPECT_EQ(VhInternCString("InternKept", false), permanent);
    EXPECT_STREQ(permanent, "InternKept");

    // Asked for as permanent while it is releasable: it stays releasable, so it is freed and
    // interned anew, this time for good.
    VhInternCString("InternMoved", false);
    VhInternCString("InternMoved", true);
    VhFreeTemporaryNames();
    const char* renewed = VhInternCString("InternMoved", true);
    VhFreeTemporaryNames();
    EXPECT_EQ(VhInternCString("InternMoved", false), renewed);
    EXPECT_STREQ(renewed, "InternMoved");
    VhFreeTemporaryNames();
}

TEST(VhInternTest, ThreadsShareOneCopyOfEachName)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 500;
    std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &seen]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // 7 shares no factor with 500, so each thread meets every name exactly once,
                    // but from its own starting point: thread 0 begins at 0, 20 for thread 1 comes
                    // second after 13. Threads thus race both to create names and to find them.
                    const int n = (i * 7 + t * 13) % kNames;
                    // Each thread writes only its own row, sized beforehand, so the results need
                    // no lock.
                    seen[t][n] = VhInternCString(VhString::Format("Threaded%d", n).CStr(), true);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        EXPECT_STREQ(seen[0][i], VhString::Format("Threaded%d", i).CStr());
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]);
    }
}
} // namespace
