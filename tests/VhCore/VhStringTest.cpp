/*
 * Pins down the behaviour of VhString: how it is built, shares and grows its buffer, and how it
 * compares, searches, cuts, formats and reads numbers. Copies share one buffer until a write,
 * which the tests see by comparing the pointers from CStr. Buffers also pass through a thread's
 * cache, so tests that check exact capacities clear that cache first. Text mode ends at the first
 * 0 byte while byte mode carries its own length, and many expected values turn on that difference.
 */
#include "VhError.h"
#include "VhMemoryCache.h"
#include "VhString.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace with VhString and not move into the unnamed one below. Passing the length prints byte
// strings past a 0 byte.
static void PrintTo(const VhString& text, std::ostream* out)
{
    *out << '"' << std::string(text.CStr(), static_cast<size_t>(text.Length())) << '"';
}

namespace
{
// CompareNoCase may return a larger difference, such as 'a' - 'c' = -2, so its tests reduce the
// result to -1, 0 or 1 first.
int32_t Sign(int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Switches the program's numeric locale to one with a decimal comma; the system's, or one made for
// this test process with localedef.
class CommaLocale
{
public:
    // Tries the installed locales first, then has localedef build one in the test's home folder.
    // m_Previous doubles as the success flag: the early returns leave the old name in it, and just
    // the path where nothing worked clears it. Until the destructor runs, the whole process uses
    // the decimal comma.
    CommaLocale()
    {
        // A null name just asks for the current locale. The answer is copied at once, since a
        // later setlocale call may overwrite the C string.
        m_Previous = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        {
            if (std::setlocale(LC_NUMERIC, name)) return;
        }
        const std::string folder = (VhTestHome() / "locale").string();
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        std::filesystem::create_directories(folder);
        if (std::system(command.c_str()) == 0)
        {
            setenv("LOCPATH", folder.c_str(), 1);
            if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
        }
        m_Previous.clear();
    }
    ~CommaLocale()
    {
        if (!m_Previous.empty()) std::setlocale(LC_NUMERIC, m_Previous.c_str());
    }
    bool Active() const { return !m_Previous.empty(); }

private:
    std::string m_Previous;
};
} // namespace

TEST(VhString, EmptyStringsAndBuffers)
{
    struct Row
    {
        const char* name;
        VhString value;
        bool hasBuffer;
        bool byteMode;
    };
    // Null text, a count of 0 and a size of 0 allocate nothing, while an empty literal and a Mid
    // past the end do have a buffer. A byte string built with count 0 stays in byte mode, but the
    // result of Mid past the end of one does not.
    const Row rows[] = {
        {"default", VhString(), false, false},
        {"null text", VhString(static_cast<const char*>(nullptr)), false, false},
        {"size 0", VhString(0, false), false, false},
        {"byte size 0", VhString(0, true), false, true},
        {"data count 0", VhString("abc", 0, true), false, true},
        {"empty text", VhString(""), true, false},
        {"mid past end", VhString("abc").Mid(5, 2), true, false},
        {"byte mid past end", VhString("abc", 3, true).Mid(3), true, false},
        {"utf-16 empty", VhString(u""), false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.value.IsEmpty());
        EXPECT_EQ(row.value.Length(), 0);
        EXPECT_STREQ(row.value.CStr(), "");
        VhString copy(row.value);
        EXPECT_EQ(copy.GetBuffer() != nullptr, row.hasBuffer);
        EXPECT_EQ(row.value.IsByteMode(), row.byteMode);
        EXPECT_TRUE(row.value == "");
        EXPECT_TRUE(row.value == nullptr);
    }
}

TEST(VhString, Construction)
{
    const VhString nul('\0');
    EXPECT_EQ(nul.Length(), 1);
    EXPECT_EQ(VhString('x'), "x");
    EXPECT_EQ(VhTestStr(VhString("a\0b", 3, true)), std::string("a\0b", 3));

    // In byte mode the size is the length and the bytes start as 0; in text mode, as with 16
    // below, it is just room and the string starts empty.
    VhString bytes(5, true);
    EXPECT_EQ(bytes.Length(), 5);
    EXPECT_EQ(VhTestStr(bytes), std::string(5, '\0'));

    VhString text(16, false);
    EXPECT_EQ(text.Length(), 0);
    int32_t length = -1;
    char* buffer = text.GetBuffer(&length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 0);
    std::strcpy(buffer, "abc");
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_EQ(text.Length(), 3);
    EXPECT_EQ(text, "abc");

    const char16_t units[] = {u'A', 0x20AC, 0, u'B'};
    // Without a count the text ends at the 0 unit, so A and the euro sign give 4 bytes. With a
    // count of 4 the 0 and the B belong to it and make 8.
    const VhString wide(units);
    EXPECT_TRUE(wide.IsByteMode());
    ASSERT_EQ(wide.Length(), 4);
    EXPECT_EQ(std::memcmp(wide.CStr(), units, 4), 0);
    EXPECT_EQ(VhString(units, 4).Length(), 8);

    EXPECT_EQ(VhErrorCodeOf([] { VhString(static_cast<const char*>(nullptr), 3); }), VhArgErr);
}

TEST(VhString, CopyOnWriteIsolation)
{
    struct Row
    {
        const char* name;
        void (*write)(VhString& copy);
        const char* written;
    };
    // Each entry reaches the buffer by a different way in, and each must give copy a buffer of its
    // own before it writes. Storing a 0 at index 2 shortens the text to he, since the length
    // follows from the content.
    const Row rows[] = {
        {"operator[]", [](VhString& s) { s[0] = 'J'; }, "Jello"},
        {"At", [](VhString& s) { s.At(4) = 'p'; }, "hellp"},
        {"GetBuffer", [](VhString& s) { s.GetBuffer()[1] = 'a'; }, "hallo"},
        {"cut through buffer", [](VhString& s) { s.GetBuffer()[2] = 0; }, "he"},
        {"append", [](VhString& s) { s += "!"; }, "hello!"},
        {"append byte", [](VhString& s) { s += '?'; }, "hello?"},
        {"assign bytes", [](VhString& s) { s.AssignBytes("xy", 2); }, "xy"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString first("hello");
        VhString copy(first);
        VhString third;
        third = first;
        EXPECT_EQ(copy.CStr(), first.CStr());
        row.write(copy);
        EXPECT_STREQ(first.CStr(), "hello");
        EXPECT_STREQ(third.CStr(), "hello");
        EXPECT_EQ(third.CStr(), first.CStr());
        EXPECT_NE(copy.CStr(), first.CStr());
        EXPECT_STREQ(copy.CStr(), row.written);
        EXPECT_EQ(copy.Length(), static_cast<int32_t>(std::strlen(row.written)));
    }
}

// A string's buffer comes from the heap or from the thread's cache; either way copies share it
// until one writes, growing keeps the text, and the buffer goes back to the cache whole.
TEST(VhString, BuffersFromHeapOrCache)
{
    const std::string text(20, 'a');
    const std::string tail(30, 'b');
    for (const bool cached : {false, true})
    {
        SCOPED_TRACE(cached ? "cached block" : "block from the heap");
        VhMemoryCache<char>& cache = VhStringBufferCache();
        cache.Clear();
        // Give hands the block over to the cache. The string needs 21 bytes, finds 24 and uses
        // them all, so its capacity is 23 once the NUL is taken off; from the heap it gets exactly
        // 21 and a capacity of 20.
        if (cached) cache.Give(new char[24], 24);
        {
            VhString first(text.c_str());
            EXPECT_EQ(first.Capacity(), cached ? 23 : 20);
            VhString copy(first);
            EXPECT_EQ(copy.CStr(), first.CStr());
            copy.At(0) = 'X';
            EXPECT_NE(copy.CStr(), first.CStr());
            EXPECT_EQ(VhTestStr(first), text);
            EXPECT_EQ(VhTestStr(copy), "X" + text.substr(1));
            VhString moved(std::move(copy));
            moved += tail.c_str();
            EXPECT_EQ(VhTestStr(moved), "X" + text.substr(1) + tail);
            const VhString shared = moved;
            moved += "!";
            EXPECT_EQ(VhTestStr(shared), "X" + text.substr(1) + tail);
            EXPECT_EQ(VhTestStr(moved), "X" + text.substr(1) + tail + "!");
        }
        // first's block came back as a text block of its capacity plus the NUL: it can be filled.
        const uint32_t size = cached ? 24 : 21;
        // The block is there because the strings of the inner scope are gone by now. Filling all
        // its bytes would expose a block entered with too large a size, at least under a memory
        // checker.
        char* back = cache.TakeCached(size);
        ASSERT_NE(back, nullptr);
        std::memset(back, 'c', size);
        cache.Give(back, size);
        cache.Clear();
    }
}

TEST(VhString, WritingKeepsByteLength)
{
    VhString bytes("a\0c", 3, true);
    const VhString copy(bytes);
    bytes[1] = 'b';
    EXPECT_EQ(bytes.Length(), 3);
    EXPECT_EQ(VhTestStr(bytes), "abc");
    EXPECT_EQ(VhTestStr(copy), std::string("a\0c", 3));
}

TEST(VhString, CopiesShareAcrossThreads)
{
    const VhString shared("shared across threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The threads make and drop references to one buffer, so the count of owners must hold up
        // under concurrent changes; a lost update could free the buffer too early or never. Every
        // hundredth round also writes, which splits other from the shared buffer.
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    VhString copy(shared);
                    VhString other;
                    other = copy;
                    if (i % 100 == 0) other += "!";
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared, "shared across threads");
}

TEST(VhString, PositionsUpToCapacity)
{
    VhString text("abc");
    const int32_t capacity = text.Capacity();
    ASSERT_GE(capacity, 3);
    EXPECT_EQ(text.GetAt(2), 'c');
    // Positions are checked against the capacity, not the length, so room behind the text can be
    // addressed. With a capacity of 3 the last good position is 2, and 3, where the NUL stands, is
    // already an error. Without a buffer even 0 fails.
    EXPECT_EQ(text.CharAt(capacity - 1), text.CStr()[capacity - 1]);
    EXPECT_NO_THROW(text.At(capacity - 1));
    struct Row
    {
        const char* name;
        int32_t pos;
    };
    const Row rows[] = {{"negative", -1}, {"capacity", capacity}, {"far", 1 << 30}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf([&] { text.GetAt(row.pos); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { text.At(row.pos); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { text[row.pos]; }), VhIndexError);
    }
    VhString none;
    EXPECT_EQ(VhErrorCodeOf([&] { none.GetAt(0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { none.At(0); }), VhIndexError);
    EXPECT_EQ(none.GetBuffer(), nullptr);
}

TEST(VhString, EqualityTextAndByteMode)
{
    struct Row
    {
        const char* name;
        VhString left;
        VhString right;
        bool equal;
    };
    // Two byte strings compare over their full length, so the 0 in the middle does not hide the
    // last byte. The same bytes as text are both just a. A byte string can equal a text, but the
    // lengths must agree: the three bytes a, b, 0 differ from the text ab.
    const Row rows[] = {
        {"bytes differ after NUL", VhString("a\0b", 3, true), VhString("a\0c", 3, true), false},
        {"texts end at NUL", VhString("a\0b", 3, false), VhString("a\0c", 3, false), true},
        {"byte against text", VhString("abc", 3, true), VhString("abc"), true},
        {"byte lengths differ", VhString("ab\0", 3, true), VhString("ab"), false},
        {"case matters", VhString("abc"), VhString("ABC"), false},
        {"no buffer and empty", VhString(), VhString(""), true},
        {"no buffers", VhString(), VhString(), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.left == row.right, row.equal);
        EXPECT_EQ(row.left != row.right, !row.equal);
        EXPECT_EQ(row.right == row.left, row.equal);
    }
    const VhString text("abc");
    EXPECT_TRUE(text == "abc");
    EXPECT_TRUE("abc" == text);
    EXPECT_TRUE(text != "abd");
    EXPECT_FALSE(text == nullptr);
}

TEST(VhString, AppendGrowthRule)
{
    struct Row
    {
        const char* name;
        int32_t length;
        int32_t append;
        uint32_t cachedBlock; // 0: the cache is empty
        int32_t capacity;
    };
    // Growing asks for half as much again, at least 10 bytes, or what the result needs if that is
    // more. From 20 that is 30 bytes, so a capacity of 29 with the NUL off; 20 + 40 needs 61 and
    // gives 60. Cached blocks of 40 and 44 bytes are taken whole, while those of 29 and 45 are
    // left and a new block of 30 is made.
    const Row rows[] = {
        {"grow by half of 20", 20, 1, 0, 29},
        {"cached block within maximum", 20, 1, 40, 39},
        {"cached block at maximum", 20, 1, 44, 43},
        {"cached block above maximum", 20, 1, 45, 29},
        {"cached block too small", 20, 1, 29, 29},
        {"large append", 20, 40, 0, 60},
        {"small string", 2, 10, 0, 12},
        {"at least 10", 1, 1, 0, 9},
    };
    VhMemoryCache<char>& cache = VhStringBufferCache();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        cache.Clear();
        const std::string start(static_cast<size_t>(row.length), 's');
        VhString text(start.c_str());
        // There must be no spare room, or the append would fit without growing and the row would
        // test nothing.
        ASSERT_EQ(text.Capacity(), row.length);
        // Given after the string is built, since the constructor could take the block itself.
        if (row.cachedBlock) cache.Give(new char[row.cachedBlock], row.cachedBlock);
        const std::string tail(static_cast<size_t>(row.append), 't');
        text += tail.c_str();
        EXPECT_EQ(text.Capacity(), row.capacity);
        EXPECT_EQ(VhTestStr(text), start + tail);
        cache.Clear();
    }
}

TEST(VhString, AppendAndConcatenation)
{
    VhString text("ab");
    // The source is the string's own buffer, which growing replaces, so the old bytes must last
    // until they are copied. The same holds for the pointer into the text passed to Append below,
    // where offset 1 of abab gives ba.
    text += text;
    EXPECT_EQ(text, "abab");
    text.Append(text.CStr() + 1, 2);
    EXPECT_EQ(text, "ababba");
    // A 0 byte added to a text vanishes because text ends there; in the byte string further down
    // it is kept and counts.
    text += '\0';
    EXPECT_EQ(text.Length(), 6);
    VhString grown;
    for (int i = 0; i < 1000; ++i)
        grown += "0123456789";
    EXPECT_EQ(grown.Length(), 10000);
    EXPECT_EQ(grown.Mid(9990), "0123456789");

    EXPECT_EQ(VhString("ab") + VhString("cd"), "abcd");
    EXPECT_EQ(VhString("ab") + "cd", "abcd");
    EXPECT_EQ('x' + VhString("yz"), "xyz");
    EXPECT_EQ(VhString("xy") + 'z', "xyz");
    EXPECT_EQ((VhString("xy") + '\0').Length(), 2);
    EXPECT_EQ(('\0' + VhString("yz")), "yz");

    VhString bytes("a\0", 2, true);
    bytes.Append("\0b", 2);
    EXPECT_EQ(VhTestStr(bytes), std::string("a\0\0b", 4));
    EXPECT_EQ(VhErrorCodeOf([&] { bytes += static_cast<const char*>(nullptr); }), VhArgErr);
}

TEST(VhString, AssignBytes)
{
    VhString text("hello world");
    const char* before = text.CStr();
    // Source and target overlap in one buffer: world moves down by six bytes. The unchanged
    // pointer shows that no new buffer was needed.
    text.AssignBytes(text.CStr() + 6, 5);
    EXPECT_EQ(text.CStr(), before);
    EXPECT_EQ(text, "world");
    text.AssignBytes("x\0y", 3, true);
    EXPECT_TRUE(text.IsByteMode());
    EXPECT_EQ(VhTestStr(text), std::string("x\0y", 3));
    const VhString shared(text);
    text.AssignBytes("a much longer text than before", 30);
    EXPECT_EQ(text, "a much longer text than before");
    EXPECT_EQ(VhTestStr(shared), std::string("x\0y", 3));
}

TEST(VhString, CompareOrders)
{
    struct Row
    {
        const char* name;
        const char* left;
        const char* right;
        int32_t compare;
        int32_t compareNoCase;
    };
    // Compare takes bytes as unsigned, so 0xE9 comes after a; the comparison without case puts the
    // same byte before a. A list sorted by one order must therefore not be searched by the other.
    // For a and B, case decides in the first order (97 > 66) and the letter in the second.
    const Row rows[] = {
        {"high byte against ASCII", "\xE9t\xE9", "abc", 1, -1},
        {"high byte against letter z", "\xC3\xA9", "z", 1, -1},
        {"lower against upper", "abc", "ABC", 1, 0},
        {"upper against lower", "Apple", "apple", -1, 0},
        {"prefix", "ab", "abc", -1, -1},
        {"equal", "same", "same", 0, 0},
        {"folded order", "b", "A", 1, 1},
        {"case against order", "a", "B", 1, -1},
        {"empty", "", "x", -1, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString left(row.left);
        EXPECT_EQ(left.Compare(row.right), row.compare);
        EXPECT_EQ(left.Compare(VhString(row.right)), row.compare);
        EXPECT_EQ(Sign(left.CompareNoCase(row.right)), row.compareNoCase);
        EXPECT_EQ(Sign(left.CompareNoCase(VhString(row.right))), row.compareNoCase);
        EXPECT_EQ(Sign(VhStrCmpNoCase(row.left, row.right)), row.compareNoCase);
        EXPECT_EQ(left < VhString(row.right), row.compare < 0);
    }
    EXPECT_EQ(VhString("a").CompareNoCase("c"), 'a' - 'c');
    EXPECT_EQ(VhStrNCmpNoCase("abcX", "ABCy", 3), 0);
    EXPECT_NE(VhStrNCmpNoCase("abcX", "ABCy", 4), 0);
    EXPECT_EQ(VhStrNCmpNoCase("ab", "ab", 10), 0);
    EXPECT_EQ(VhErrorCodeOf([] { VhString("x").Compare(static_cast<const char*>(nullptr)); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhString("x").CompareNoCase(static_cast<const char*>(nullptr)); }),
              VhArgErr);

    const std::set<VhString> ordered = {VhString("b"), VhString("\xE9"), VhString("a")};
    EXPECT_EQ(*ordered.begin(), "a");
    EXPECT_EQ(*ordered.rbegin(), "\xE9");
}

TEST(VhString, WildcardMatching)
{
    struct Row
    {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // A star takes any run, also an empty one, a question mark exactly one character, and the
    // pattern must cover the whole text. In abcbc the first bc fits right after the empty star but
    // leaves text over, so the star has to stretch over it. The last pattern ends in c and its
    // text in b: trying all ways to split the text between so many stars would take far too long,
    // so the matcher must not branch at each one.
    const Row rows[] = {
        {"profile.icc", "*.ic?", true},
        {"profile.icc", "*.icm", false},
        {"", "*", true},
        {"", "", true},
        {"", "?", false},
        {"", "**", true},
        {"abc", "a*c", true},
        {"abc", "A*c", false},
        {"abc", "*", true},
        {"abc", "***", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcbcx", "a*bc", false},
        {"abc", "abcd", false},
        {"abc", "ab", false},
        {"x.icc.bak", "*.icc", false},
        {"a*b", "a*b", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*x", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.text) + " ~ " + row.pattern);
        EXPECT_EQ(VhString(row.text).MatchesWildcard(row.pattern), row.matches);
    }
}

TEST(VhString, Search)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* sub;
        int32_t start;
        bool ignoreCase;
        int32_t found;
    };
    const Row rows[] = {
        {"empty from 3", "abcdef", "", 3, false, 3},
        {"ignoring case", "abcdef", "CD", 0, true, 2},
        {"case sensitive", "abcdef", "CD", 0, false, -1},
        {"at the end", "abcdef", "ef", 4, false, 4},
        {"after start", "abcdef", "ef", 5, false, -1},
        {"longer than text", "abc", "abcd", 0, false, -1},
        {"empty at end", "abc", "", 3, false, 3},
        {"no buffer", "", "x", 0, false, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhString(row.text).Find(row.sub, row.start, row.ignoreCase), row.found);
    }
    const VhString text("abcabc");
    EXPECT_EQ(text.ReverseFind("b"), 4);
    EXPECT_EQ(text.ReverseFind("B", true), 4);
    EXPECT_EQ(text.ReverseFind("B"), -1);
    EXPECT_EQ(text.ReverseFind(""), 6);
    EXPECT_EQ(text.ReverseFind("abcabcx"), -1);
    EXPECT_EQ(text.FindChar('c'), 2);
    EXPECT_EQ(text.FindChar('c', 3), 5);
    // The start may equal the length of 6, which finds nothing here; 7 is an index error, as
    // checked below.
    EXPECT_EQ(text.FindChar('c', 6), -1);
    EXPECT_EQ(text.ReverseFindChar('a'), 3);
    EXPECT_EQ(text.ReverseFindChar('z'), -1);
    EXPECT_EQ(text.FindFirstOf("xc"), 2);
    EXPECT_EQ(text.FindFirstOf(""), -1);
    EXPECT_EQ(VhString("a\0b", 3, true).FindFirstOf("b"), 2);
    EXPECT_EQ(VhString("a\0b", 3, true).FindChar('\0'), 1);
    EXPECT_EQ(VhErrorCodeOf([&] { text.Find("a", 7); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { text.Find("a", -1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { text.FindChar('a', 7); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { text.Find(static_cast<const char*>(nullptr)); }), VhArgErr);
}

TEST(VhString, SubStrings)
{
    struct Row
    {
        const char* name;
        int32_t start;
        int32_t count;
        const char* result;
    };
    // A negative start is moved to 0 and the count stays 2, so -3, 2 gives ab and not an empty
    // string. A count of -1 reaches to the end, and a larger count than there is text is cut back.
    const Row rows[] = {
        {"middle", 2, 2, "cd"},          {"negative start", -3, 2, "ab"}, {"rest", 4, -1, "ef"},
        {"beyond the end", 4, 10, "ef"}, {"at the end", 6, 1, ""},        {"count 0", 2, 0, ""},
        {"whole", 0, -1, "abcdef"},
    };
    const VhString text("abcdef");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text.Mid(row.start, row.count), row.result);
    }
    EXPECT_EQ(text.Left(3), "abc");
    EXPECT_EQ(text.Left(30), "abcdef");
    const VhString bytes("a\0bc", 4, true);
    EXPECT_TRUE(bytes.Mid(1, 2).IsByteMode());
    EXPECT_EQ(VhTestStr(bytes.Mid(1, 2)), std::string("\0b", 2));
}

TEST(VhString, NumbersFromText)
{
    struct Row
    {
        const char* text;
        int32_t asLong;
        double asDouble;
        bool asBool;
    };
    // Point and comma both work as the decimal sign, and reading stops at the first character that
    // does not fit, so 1,5,7 is 1.5. ToLong stops at the comma or point, which makes -2.5e3 a
    // plain -2. Values beyond 32 bits are held at the nearest limit. ToBool takes yes and true in
    // the spellings shown, or a number other than 0.
    const Row rows[] = {
        {"1,5", 1, 1.5, true},
        {"1,5,7", 1, 1.5, true},
        {"x", 0, 0.0, false},
        {"  -42abc", -42, -42.0, true},
        {" -2.5e3", -2, -2500.0, true},
        {"YES", 0, 0.0, true},
        {"True", 0, 0.0, true},
        {"no", 0, 0.0, false},
        {"2", 2, 2.0, true},
        {"0", 0, 0.0, false},
        {"", 0, 0.0, false},
        {"99999999999", INT32_MAX, 99999999999.0, true},
        {"-99999999999", INT32_MIN, -99999999999.0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        const VhString text(row.text);
        EXPECT_EQ(text.ToLong(), row.asLong);
        EXPECT_DOUBLE_EQ(text.ToDouble(), row.asDouble);
        EXPECT_EQ(text.ToBool(), row.asBool);
    }
    EXPECT_EQ(VhString("-9223372036854775808").ToInt64(), INT64_MIN);
    EXPECT_EQ(VhString("12345678901234").ToInt64(), 12345678901234);
    EXPECT_EQ(VhString("").ToInt64(), 0);
    // The first character fills the highest byte, R being 0x52. Missing ones are filled with
    // blanks, 0x20, and a fifth is ignored. A string without a buffer gives 0 instead of four
    // blanks.
    EXPECT_EQ(VhString("RGB").ToFourCC(), 0x52474220u);
    EXPECT_EQ(VhString("CMYKX").ToFourCC(), 0x434D594Bu);
    EXPECT_EQ(VhString("\xFF").ToFourCC(), 0xFF202020u);
    EXPECT_EQ(VhString().ToFourCC(), 0u);
}

TEST(VhString, NumbersToText)
{
    VhString text;
    EXPECT_EQ(text.SetLong(-5), "-5");
    EXPECT_EQ(text, "-5");
    EXPECT_EQ(text.SetULong(4294967295u), "4294967295");
    EXPECT_EQ(text.SetInt64(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(text.SetDouble(0.5), "0.500000");
    EXPECT_EQ(text.SetDouble(2.5, "%.2f"), "2.50");
    // A 0 byte in the code becomes a blank, so 0 gives four blanks and not an empty text.
    EXPECT_EQ(text.SetFourCC(0x4C616200), "Lab ");
    EXPECT_EQ(text.SetFourCC(0), "    ");
}

TEST(VhString, FormatConversions)
{
    struct Row
    {
        const char* name;
        VhString result;
        const char* expected;
    };
    // Results that look odd follow from C: 70000 cut to a short is 70000 - 65536 = 4464, and 300
    // cut to a byte is 44. 2.25 and 0.25 lie exactly between two results and go to the even digit,
    // while -0.005 is stored slightly beyond its decimal value and goes to -0.01. The lowest
    // 64-bit number is written as a subtraction because its digits alone do not fit a long long.
    const Row rows[] = {
        {"integers", VhString::Format("%d %i %ld %lld %u", -1, 2, -3L, 4LL, 5u), "-1 2 -3 4 5"},
        {"hexadecimal", VhString::Format("%x %02x %08X %#x", 255, 10, 0xABCu, 16),
         "ff 0a 00000ABC 0x10"},
        {"short and char widths", VhString::Format("%hd %hhu", 70000, 300), "4464 44"},
        {"floating", VhString::Format("%f %.1f %.2f %e %g", 1.5, 2.25, -0.005, 1234.5, 0.0001),
         "1.500000 2.2 -0.01 1.234500e+03 0.0001"},
        {"strings", VhString::Format("[%s|%5s|%-5s|%.2s]", "a", "bc", "de", "fgh"),
         "[a|   bc|de   |fg]"},
        {"star width and precision", VhString::Format("[%*d|%-*d|%.*f]", 4, 7, 3, 8, 1, 0.25),
         "[   7|8  |0.2]"},
        {"negative star width", VhString::Format("[%*s]", -3, "x"), "[x  ]"},
        {"character", VhString::Format("%c%c%3c", 'a', 'b', 'c'), "ab  c"},
        {"percent", VhString::Format("100%%"), "100%"},
        {"64-bit",
         VhString::Format("%lld %llu", -9223372036854775807LL - 1, 18446744073709551615ULL),
         "-9223372036854775808 18446744073709551615"},
        {"size", VhString::Format("%zu", static_cast<size_t>(12)), "12"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.result.CStr(), row.expected);
    }
}

TEST(VhString, FormatZeroPadsStrings)
{
    // Patch labels rely on zero-padded strings, as the Windows C run-time pads them:
    // "%02s" of "B" gives "0B".
    const char* label = "%02s/%02s";
    // The minus sign wins over the zero, so the padding is blanks on the right. Text longer than
    // the width, such as ABC below, is not cut.
    const char* leftAligned = "[%-03s]";
    EXPECT_EQ(VhString::Format(label, "B", "12"), "0B/12");
    EXPECT_EQ(VhString::Format(label, "ABC", ""), "ABC/00");
    EXPECT_EQ(VhString::Format(leftAligned, "x"), "[x  ]");
}

TEST(VhString, FormatCutsAt4094Bytes)
{
    struct Row
    {
        const char* name;
        VhString result;
        std::string expected;
    };
    const std::string longText(5000, 'x');
    // The limit applies to the whole result: ab leaves 4092 for the argument. In the wide field
    // the 1 would be character 5000, so the cut leaves nothing but blanks. The last two rows show
    // that a result of just the limit, or one below it, comes through whole.
    const Row rows[] = {
        {"long argument", VhString::Format("%s", longText.c_str()), std::string(4094, 'x')},
        {"literal and argument", VhString::Format("ab%s", longText.c_str()),
         "ab" + std::string(4092, 'x')},
        {"wide field", VhString::Format("%5000d", 1), std::string(4094, ' ')},
        {"exactly 4094", VhString::Format("%s", longText.substr(0, 4094).c_str()),
         std::string(4094, 'x')},
        {"4093", VhString::Format("%s", longText.substr(0, 4093).c_str()), std::string(4093, 'x')},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(row.result), row.expected);
    }
}

TEST(VhString, NumbersUseTheCLocale)
{
    const CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    // Proves that the C library itself now writes a comma; without that the checks below would say
    // nothing about the locale.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    EXPECT_EQ(VhString::Format("%.2f", 1.5), "1.50");
    VhString text;
    EXPECT_EQ(text.SetDouble(0.25), "0.250000");
    EXPECT_DOUBLE_EQ(VhString("2.75").ToDouble(), 2.75);
    EXPECT_DOUBLE_EQ(VhString("2,75").ToDouble(), 2.75);
}
