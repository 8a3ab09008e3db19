/*
 * Pins down the behaviour of VhDataBase, an ordered list of entries that each have a key, a value
 * and possibly a nested block, mostly by calling it and comparing keys, values, counts and
 * pointers. The setters and getters take paths split at slashes, while reading a text and merging
 * in append mode add entries as they come, so duplicate keys reach a level that way. Two
 * randomised tests run the same steps on a data base and on ListModel, a plain list searched from
 * the front, and ExpectSameAsModel compares both. Blocks are reference counted, so a test that
 * creates one with new either releases it or hands its reference over with the drop flag.
 */
#include "VhDataBase.h"
#include "VhError.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Lists one level in entry order without entering blocks, so a single comparison checks order,
// count and duplicates together.
std::vector<std::string> Keys(const VhDataBase& dataBase)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < dataBase.GetCount(); ++i)
        keys.push_back(VhTestStr(dataBase.GetKeyAt(i)));
    return keys;
}

// Restores the process locale when a test leaves, also on failure.
class LocaleGuard
{
public:
    // With a null argument setlocale only reports the current locale. The name is copied into a
    // string because a later setlocale call may overwrite the buffer it returned.
    LocaleGuard() : m_Saved(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() { std::setlocale(LC_ALL, m_Saved.c_str()); }

private:
    std::string m_Saved;
};
} // namespace

TEST(VhDataBase, ClassQueryAnswersItsNameAndBases)
{
    VhDataBase dataBase;
    EXPECT_STREQ(dataBase.ClassName(), "VhDataBase");
    EXPECT_EQ(dataBase.CastTo("VhDataBase"), &dataBase);
    EXPECT_NE(dataBase.CastTo("VhObject"), nullptr);
    EXPECT_EQ(dataBase.CastTo("VhString"), nullptr);
}

TEST(VhDataBase, SetStringCreatesTheWholePath)
{
    VhDataBase dataBase;
    dataBase.SetString(VhString("a/b/c"), VhString("x"));
    // The path a/b/c adds a single entry at this level. "b" lies in the block of "a" and "c" in
    // the block of "b", and an entry created only as a step of the path gets an empty value.
    ASSERT_EQ(dataBase.GetCount(), 1);
    EXPECT_EQ(VhTestStr(dataBase.GetKeyAt(0)), "a");
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(0)), "");
    VhDataBase* a = dataBase.GetSubDataBaseAt(0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetCount(), 1);
    EXPECT_EQ(VhTestStr(a->GetKeyAt(0)), "b");
    VhDataBase* b = a->GetSubDataBaseAt(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VhTestStr(b->GetKeyAt(0)), "c");
    // The last part of a path gets the value but no block, which is why a/b/c/d is not found
    // further down.
    EXPECT_EQ(b->GetSubDataBaseAt(0), nullptr);

    // One slash at the start and one at the end are ignored, so "/a/b/c/" reaches the same entry
    // as "a/b/c".
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("/a/b/c/"), VhString("-"))), "x");
    EXPECT_TRUE(dataBase.HasKey(VhString("a/b")));
    EXPECT_FALSE(dataBase.HasKey(VhString("a/c")));
    // c has no block, so nothing lies below it.
    EXPECT_FALSE(dataBase.HasKey(VhString("a/b/c/d")));
    // Compared by address: the getter hands out the held block itself, so changes made through the
    // pointer reach the data base.
    EXPECT_EQ(dataBase.GetSubDataBase(VhString("a/b")), b);
    EXPECT_EQ(dataBase.GetSubDataBase(VhString("a/b/c")), nullptr);

    // A second setter reuses the path and adds only the missing part at the end of its level.
    dataBase.SetLong(VhString("a/b/e"), 5);
    EXPECT_EQ(Keys(*b), (std::vector<std::string>{"c", "e"}));
    // An intermediate entry without block gets one.
    dataBase.SetString(VhString("a/b/c/d"), VhString("y"));
    // Index 0 of b is the entry "c", which now has a block. Its own value stays "x", because an
    // entry can have a value and a block at once.
    ASSERT_NE(b->GetSubDataBaseAt(0), nullptr);
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("a/b/c/d"), VhString())), "y");
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("a/b/c"), VhString())), "x");
}

TEST(VhDataBase, EmptyPathPartsMatchEmptyKeys)
{
    VhDataBase dataBase;
    // An empty path is one empty key, not the data base itself, and "/" below reaches the same
    // entry. Inside a path an empty part counts too: "a//b" nests "a", then "", then "b".
    dataBase.SetString(VhString(""), VhString("root"));
    dataBase.SetString(VhString("a//b"), VhString("deep"));
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("/"), VhString())), "root");
    EXPECT_EQ(VhTestStr(dataBase.GetSubDataBase(VhString("a"))->GetKeyAt(0)), "");
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("a//b"), VhString())), "deep");
}

TEST(VhDataBase, DuplicateKeysAreKeptAndTheFirstIsFound)
{
    VhDataBase dataBase;
    // Reading appends an entry per line without looking for an earlier one, so both "k" entries
    // stay. Keys are case sensitive, so "K" is a key of its own.
    dataBase.ReadFromText(VhString("k = 1\r\nk = 2\r\nK = 3\r\n"));
    ASSERT_EQ(dataBase.GetCount(), 3);
    EXPECT_EQ(dataBase.GetLong(VhString("k"), 0), 1);
    EXPECT_EQ(dataBase.GetLong(VhString("K"), 0), 3);
    EXPECT_EQ(dataBase.FindKey(VhString("k")), 0);
    // Only the first "k" changes, leaving the values 7, 2, 3. Remove then takes out just that
    // entry, so the next lookup of "k" finds 2, and removing an unknown key does nothing.
    dataBase.SetLong(VhString("k"), 7);
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(0)), "7");
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(1)), "2");
    dataBase.Remove(VhString("k"));
    EXPECT_EQ(dataBase.GetLong(VhString("k"), 0), 2);
    dataBase.Remove(VhString("missing"));
    EXPECT_EQ(dataBase.GetCount(), 2);
}

TEST(VhDataBase, MissingKeysGiveTheDefaults)
{
    // The object is const, so these lookups cannot create the keys they ask for. Lookups that give
    // an index report -1 when nothing is found.
    const VhDataBase dataBase;
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("x/y"), VhString("d"))), "d");
    EXPECT_EQ(dataBase.GetLong(VhString("x"), -3), -3);
    EXPECT_EQ(dataBase.GetDouble(VhString("x"), 2.5), 2.5);
    EXPECT_TRUE(dataBase.GetBool(VhString("x"), true));
    EXPECT_EQ(dataBase.GetSubDataBase(VhString("x")), nullptr);
    EXPECT_EQ(dataBase.FindKey(VhString("x")), -1);
    EXPECT_EQ(dataBase.FindBySubDBValue(VhString("x"), VhString("")), -1);
    EXPECT_EQ(VhTestStr(dataBase.GetInfo(VhString("x"), VhString("none"))), "none");
}

TEST(VhDataBase, GetBoolReadsTrueInAnyCaseAndOne)
{
    struct Row
    {
        const char* name;
        const char* value;
        bool expected;
    };
    const Row rows[] = {
        {"lower", "true", true},    {"upper", "TRUE", true},   {"mixed", "TrUe", true},
        {"one", "1", true},         {"yes", "yes", false},     {"two", "2", false},
        {"one blank", "1 ", false}, {"false", "false", false}, {"empty", "", false},
        {"truer", "truer", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase dataBase;
        dataBase.SetString(VhString("b"), VhString(row.value));
        // The default passed is the opposite of the expected result, so a row cannot pass by
        // falling back to it. For "yes" the default is true and the result false: a present value
        // that does not read as true is false.
        EXPECT_EQ(dataBase.GetBool(VhString("b"), !row.expected), row.expected);
    }
    VhDataBase dataBase;
    dataBase.SetBool(VhString("on"), true);
    dataBase.SetBool(VhString("off"), false);
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(0)), "true");
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(1)), "false");
}

TEST(VhDataBase, NumbersReadAsTheSortReadsKeys)
{
    struct Row
    {
        const char* name;
        const char* value;
        int32_t expectedLong;
        double expectedDouble;
    };
    // The integer reading stops at the first character that does not fit, so "1e3" gives 1 while
    // the double reading takes the exponent and gives 1000. Comma and point both work as the
    // decimal sign.
    const Row rows[] = {
        {"plain", "42", 42, 42.0},      {"blanks and sign", "  -17xyz", -17, -17.0},
        {"letters", "abc", 0, 0.0},     {"comma point", "1,25", 1, 1.25},
        {"point", "2.75", 2, 2.75},     {"empty", "", 0, 0.0},
        {"exponent", "1e3", 1, 1000.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase dataBase;
        dataBase.SetString(VhString("n"), VhString(row.value));
        // No row expects 99. Getting 0 for "abc" and for empty text therefore shows that the
        // default serves only missing keys, not unreadable values.
        EXPECT_EQ(dataBase.GetLong(VhString("n"), 99), row.expectedLong);
        EXPECT_DOUBLE_EQ(dataBase.GetDouble(VhString("n"), 99.0), row.expectedDouble);
    }
}

TEST(VhDataBase, SetDoubleKeepsATextOfTheSameNumber)
{
    struct Row
    {
        const char* name;
        const char* stored; // null: the key is missing
        double value;
        const char* format;
        const char* expected;
    };
    // Without a format the number is written with six decimals and its trailing zeros are cut: one
    // third becomes "0.333333", 2.0 becomes "2" and 1e-9 becomes "0". A stored text that already
    // reads as the same number is left alone, so "0.50" survives even the format "%.4f".
    const Row rows[] = {
        {"tenth", nullptr, 0.1, nullptr, "0.1"},
        {"integer", nullptr, 2.0, nullptr, "2"},
        {"third", nullptr, 1.0 / 3.0, nullptr, "0.333333"},
        {"one and a half", nullptr, 1.5, nullptr, "1.5"},
        {"negative", nullptr, -0.25, nullptr, "-0.25"},
        {"zero", nullptr, 0.0, nullptr, "0"},
        {"tiny rounds to zero", nullptr, 1e-9, nullptr, "0"},
        {"format", nullptr, 0.5, "%.3f", "0.500"},
        {"same number stays", "2.000", 2.0, nullptr, "2.000"},
        {"same with comma stays", "0,50", 0.5, nullptr, "0,50"},
        {"same number ignores format", "0.50", 0.5, "%.4f", "0.50"},
        {"other number replaced", "2.000", 2.5, nullptr, "2.5"},
        {"text replaced", "abc", 1.0, nullptr, "1"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase dataBase;
        // Rows with a null text skip this step, so SetDouble has to create the key instead of
        // comparing with a stored number.
        if (row.stored) dataBase.SetString(VhString("d"), VhString(row.stored));
        dataBase.SetDouble(VhString("d"), row.value, row.format);
        EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("d"), VhString())), row.expected);
    }
}

TEST(VhDataBase, NumbersUseTheCLocaleUnderAGermanLocale)
{
    // The guard must exist before the locale changes, because GTEST_SKIP and a failed ASSERT leave
    // the test by returning and later tests would otherwise run under the German locale.
    LocaleGuard guard;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not generated on this system";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
    // Proves that printf now writes a decimal comma. Without this check the test could pass under
    // a locale that changes nothing.
    ASSERT_STREQ(buffer, "0,5") << "the German locale is not active";

    VhDataBase dataBase;
    dataBase.SetDouble(VhString("a"), 0.5);
    dataBase.SetDouble(VhString("b"), 1234.25, "%.2f");
    dataBase.SetString(VhString("c"), VhString("2.5"));
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(0)), "0.5");
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(1)), "1234.25");
    EXPECT_DOUBLE_EQ(dataBase.GetDouble(VhString("c"), 0.0), 2.5);
    // The key is missing, so the default is returned and also stored. The stored text must have a
    // point too, as the next line checks.
    EXPECT_DOUBLE_EQ(dataBase.GetOrAddDouble(VhString("e"), 0.75, true), 0.75);
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("e"), VhString())), "0.75");

    VhDataBase copy;
    // Writes and reads while the German locale is still active, so both directions have to be
    // independent of it.
    copy.ReadFromText(dataBase.ToText());
    EXPECT_DOUBLE_EQ(copy.GetDouble(VhString("b"), 0.0), 1234.25);
}

TEST(VhDataBase, GetOrAddStoresOnlyWithTheFlag)
{
    VhDataBase dataBase;
    // With the flag false the default comes back and nothing is stored, so the count stays 0.
    EXPECT_EQ(VhTestStr(dataBase.GetOrAddString(VhString("s"), VhString("x"), false)), "x");
    EXPECT_EQ(dataBase.GetOrAddLong(VhString("l"), 4, false), 4);
    EXPECT_EQ(dataBase.GetCount(), 0);

    EXPECT_EQ(VhTestStr(dataBase.GetOrAddString(VhString("g/s"), VhString("x"), true)), "x");
    EXPECT_EQ(dataBase.GetOrAddLong(VhString("l"), 4, true), 4);
    EXPECT_DOUBLE_EQ(dataBase.GetOrAddDouble(VhString("d"), 0.15, true), 0.15);
    EXPECT_FALSE(dataBase.GetOrAddBool(VhString("b"), false, true));
    // The path "g/s" shows here only as "g". The other keys follow in the order of the calls, as
    // new entries go to the end of their level.
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"g", "l", "d", "b"}));
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("d"), VhString())), "0.15");
    EXPECT_EQ(VhTestStr(dataBase.GetString(VhString("b"), VhString())), "false");

    // A present key wins over the default.
    EXPECT_EQ(dataBase.GetOrAddLong(VhString("l"), 9, true), 4);
    EXPECT_EQ(VhTestStr(dataBase.GetOrAddString(VhString("g/s"), VhString("y"), true)), "x");
}

TEST(VhDataBase, GetOrCreateSubDataBase)
{
    VhDataBase dataBase;
    // Without the flag not even the first part "a" is created, as the count below shows. With it
    // the whole path is made, and asking again returns the same block instead of a new one.
    EXPECT_EQ(dataBase.GetOrCreateSubDataBase(VhString("a/b"), false), nullptr);
    EXPECT_EQ(dataBase.GetCount(), 0);
    VhDataBase* created = dataBase.GetOrCreateSubDataBase(VhString("a/b"), true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetCount(), 0);
    EXPECT_EQ(dataBase.GetOrCreateSubDataBase(VhString("a/b"), true), created);
    EXPECT_EQ(dataBase.GetSubDataBase(VhString("a/b")), created);
}

TEST(VhDataBase, SubDataBasesAreSharedByReference)
{
    // A new object starts with one reference, which belongs to this test. Each holder that is
    // given the block adds its own, so the count goes from 1 to 2 and then to 3.
    VhDataBase* shared = new VhDataBase();
    shared->SetString(VhString("x"), VhString("1"));
    {
        // Both holders end with this inner scope and give their references back, which lets the
        // count be checked afterwards while the test's own reference keeps the block alive.
        VhDataBase first;
        VhDataBase second;
        first.SetSubDataBase(VhString("p"), shared);
        EXPECT_EQ(shared->GetRefCount(), 2);
        second.SetString(VhString("q"), VhString());
        second.SetSubDataBaseAt(0, shared);
        EXPECT_EQ(shared->GetRefCount(), 3);
        // A change through one holder shows through the other.
        first.SetString(VhString("p/y"), VhString("2"));
        EXPECT_EQ(VhTestStr(second.GetString(VhString("q/y"), VhString())), "2");

        // Replacing with the same one keeps the count; null releases.
        second.SetSubDataBaseAt(0, shared);
        EXPECT_EQ(shared->GetRefCount(), 3);
        second.SetSubDataBaseAt(0, nullptr);
        EXPECT_EQ(shared->GetRefCount(), 2);

        // With the drop flag the holder takes over the caller's reference.
        VhDataBase* adopted = new VhDataBase();
        // The count stays at 1 because the reference from new passes to the holder. The test must
        // not release this block; it goes when the holder does.
        second.SetSubDataBaseAt(0, adopted, true);
        EXPECT_EQ(adopted->GetRefCount(), 1);
    }
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}

TEST(VhDataBase, IndexOutsideTheEntriesThrowsIndexError)
{
    VhDataBase dataBase;
    dataBase.SetString(VhString("a"), VhString("1"));
    // With one entry the only valid index is 0. The value 1 equals the count and is the nearest
    // index past the end.
    const int32_t bad[] = {-1, 1, 1000};
    for (int32_t index : bad)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.GetKeyAt(index); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.GetValueAt(index); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.GetSubDataBaseAt(index); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.SetSubDataBaseAt(index, nullptr); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.RemoveAt(index); }), VhIndexError);
        // The first index is valid, so the error must come from checking the second one.
        EXPECT_EQ(VhErrorCodeOf([&] { dataBase.SwapEntries(0, index); }), VhIndexError);
    }
    EXPECT_EQ(dataBase.GetCount(), 1);
}

TEST(VhDataBase, RemoveAllKeepsHeaderAndLineEnd)
{
    VhDataBase dataBase;
    // The leading _DBInfo block becomes the header and not an entry, so index 0 is "a" and
    // removing it leaves "b". The text uses a bare line feed, which differs from the CR LF a text
    // without line ends gives, so the last check would notice a reset.
    dataBase.ReadFromText(VhString("_DBInfo =\n{\n\tv = 1\n}\na = 1\nb = 2\n"));
    dataBase.RemoveAt(0);
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"b"}));
    dataBase.RemoveAll();
    EXPECT_EQ(dataBase.GetCount(), 0);
    EXPECT_EQ(VhTestStr(dataBase.GetInfo(VhString("v"), VhString())), "1");
    EXPECT_EQ(VhTestStr(dataBase.GetLineEnd()), "\n");
}

TEST(VhDataBase, SwapEntriesExchangesKeyValueAndBlock)
{
    VhDataBase dataBase;
    dataBase.SetString(VhString("a/x"), VhString("1"));
    dataBase.SetString(VhString("b"), VhString("2"));
    // The address is kept to show that the swap moves the block itself: it turns up at index 1
    // with its reference count still 1.
    VhDataBase* sub = dataBase.GetSubDataBaseAt(0);
    dataBase.SwapEntries(0, 1);
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(VhTestStr(dataBase.GetValueAt(0)), "2");
    EXPECT_EQ(dataBase.GetSubDataBaseAt(0), nullptr);
    EXPECT_EQ(dataBase.GetSubDataBaseAt(1), sub);
    EXPECT_EQ(sub->GetRefCount(), 1);
}

TEST(VhDataBase, SortByKeyOrdersIntegerValuesFirst)
{
    VhDataBase dataBase;
    const char* keys[] = {"b", "10", "9", "-5", "a", "2x", "2", " 3", "+1"};
    // Each key is also stored as its own value, so the loop after the sort can tell whether the
    // values moved along with their keys.
    for (const char* key : keys)
        dataBase.SetString(VhString(key), VhString(key));
    dataBase.SortByKey();
    // Letters read as 0; equal integer values go by their bytes.
    EXPECT_EQ(Keys(dataBase),
              (std::vector<std::string>{"-5", "a", "b", "+1", "2", "2x", " 3", "9", "10"}));
    for (int32_t i = 0; i < dataBase.GetCount(); ++i)
        EXPECT_EQ(VhTestStr(dataBase.GetKeyAt(i)), VhTestStr(dataBase.GetValueAt(i)));
}

TEST(VhDataBase, SortBySubDBKeyOrdersByNestedValues)
{
    VhDataBase dataBase;
    // Four cases for the sort: p has Name = Coated, q has no block, r has Name = Alpha and s has a
    // block without Name. The sorted order is therefore q, s, r, p.
    dataBase.ReadFromText(VhString("p = \n{\n\tName = Coated\n}\n"
                                   "q = plain\n"
                                   "r = \n{\n\tName = Alpha\n}\n"
                                   "s = \n{\n\tOther = 1\n}\n"));
    dataBase.SortBySubDBKey(VhString("Name"));
    // No block first, then a missing value (empty text), then by value.
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"q", "s", "r", "p"}));
    // The result is the index after sorting, so "Coated" is found at 3. The whole value must
    // match: "Coat" finds nothing although it begins the same way.
    EXPECT_EQ(dataBase.FindBySubDBValue(VhString("Name"), VhString("Coated")), 3);
    EXPECT_EQ(dataBase.FindBySubDBValue(VhString("Name"), VhString("Coat")), -1);
    EXPECT_EQ(dataBase.FindBySubDBValue(VhString("Other"), VhString("1")), 1);
}

TEST(VhDataBase, MergeAppendingAddsEveryEntryAndCopiesBlocks)
{
    VhDataBase target;
    target.SetString(VhString("a"), VhString("old"));
    VhDataBase source;
    source.ReadFromText(
        VhString("_DBInfo =\n{\n\tType = T\n}\na = new\nb/c = 1\nb = \n{\n\tc = 2\n}\n"));
    // The second argument chooses appending, the third decides whether the header comes along. It
    // is false here, so the target still has no header afterwards.
    target.Merge(&source, true, false);
    // Keys are not split and duplicates arise freely.
    EXPECT_EQ(Keys(target), (std::vector<std::string>{"a", "a", "b/c", "b"}));
    EXPECT_EQ(VhTestStr(target.GetValueAt(1)), "new");
    VhDataBase* copied = target.GetSubDataBaseAt(3);
    ASSERT_NE(copied, nullptr);
    // The block is copied and not shared, so a later change in the source does not reach the
    // target.
    EXPECT_NE(copied, source.GetSubDataBaseAt(2));
    EXPECT_EQ(copied->GetLong(VhString("c"), 0), 2);
    EXPECT_EQ(target.GetDBInfo(), nullptr);

    target.Merge(&source, true, true);
    ASSERT_NE(target.GetDBInfo(), nullptr);
    EXPECT_NE(target.GetDBInfo(), source.GetDBInfo());
    EXPECT_EQ(VhTestStr(target.GetInfo(VhString("Type"), VhString())), "T");
    target.Merge(nullptr, true, true);
    // The target had one entry and each append merge added the three of the source, which makes 7.
    // The header is not counted, and merging null adds nothing.
    EXPECT_EQ(target.GetCount(), 7);
}

TEST(VhDataBase, MergeSettingUsesKeysAsPaths)
{
    VhDataBase target;
    target.ReadFromText(VhString("a = old\nb = \n{\n\tc = 1\n\tkeep = k\n}\n"));
    VhDataBase source;
    source.ReadFromText(VhString("a = new\nb/c = 5\nb = \n{\n\td = 4\n}\nn = \n{\n\tm = 3\n}\n"));
    // In setting mode the key "b/c" is a path and changes c inside b from 1 to 5. The block of b
    // is then merged into the existing one: d is added and keep stays. The new entry n gets a copy
    // of its block.
    target.Merge(&source, false, false);
    EXPECT_EQ(Keys(target), (std::vector<std::string>{"a", "b", "n"}));
    EXPECT_EQ(VhTestStr(target.GetString(VhString("a"), VhString())), "new");
    EXPECT_EQ(target.GetLong(VhString("b/c"), 0), 5);
    EXPECT_EQ(VhTestStr(target.GetString(VhString("b/keep"), VhString())), "k");
    EXPECT_EQ(target.GetLong(VhString("b/d"), 0), 4);
    EXPECT_EQ(target.GetLong(VhString("n/m"), 0), 3);
    EXPECT_NE(target.GetSubDataBase(VhString("n")), source.GetSubDataBase(VhString("n")));
}

TEST(VhDataBase, MergeIntoItselfTerminates)
{
    VhDataBase dataBase;
    dataBase.ReadFromText(VhString("a = 1\nb = \n{\n\tc = 2\n}\n"));
    // The source grows while it is appended to itself, so the merge has to stop at the two entries
    // present at the start. Going by the live count would never end.
    dataBase.Merge(&dataBase, true, false);
    EXPECT_EQ(Keys(dataBase), (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(dataBase.GetSubDataBaseAt(3)->GetLong(VhString("c"), 0), 2);
    // Every key already exists, so setting the data base into itself adds no entry and the count
    // stays 4.
    dataBase.Merge(&dataBase, false, false);
    EXPECT_EQ(dataBase.GetCount(), 4);
}

TEST(VhDataBase, CopyDropsTheHeaderAndAssignmentTakesIt)
{
    VhDataBase source;
    source.ReadFromText(
        VhString("_DBInfo =\n{\n\tType = Presets\n}\na = 1\nb = \n{\n\tc = 2\n}\n"));

    // Construction from another data base copies entries and blocks but no header, and the new
    // object starts with its own reference count of 1.
    VhDataBase copy(source);
    EXPECT_EQ(copy.GetDBInfo(), nullptr);
    EXPECT_EQ(Keys(copy), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(copy.GetSubDataBaseAt(1), source.GetSubDataBaseAt(1));
    EXPECT_EQ(copy.GetRefCount(), 1);

    VhDataBase assigned;
    assigned.SetString(VhString("gone"), VhString());
    assigned.SetInfo(VhString("Own"), VhString("o"));
    // Assignment replaces instead of merging: the entry "gone" disappears, and the header is
    // exchanged as a whole, so "Own" is missing afterwards.
    assigned = source;
    EXPECT_EQ(Keys(assigned), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(VhTestStr(assigned.GetInfo(VhString("Type"), VhString())), "Presets");
    EXPECT_EQ(VhTestStr(assigned.GetInfo(VhString("Own"), VhString("-"))), "-");

    // An other without entries leaves the own header.
    VhDataBase headerOnly;
    headerOnly.SetInfo(VhString("Type"), VhString("Empty"));
    // The entries are cleared although the source has none to give, but its header is not taken:
    // Type stays "Presets" and does not become "Empty".
    assigned = headerOnly;
    EXPECT_EQ(assigned.GetCount(), 0);
    EXPECT_EQ(VhTestStr(assigned.GetInfo(VhString("Type"), VhString())), "Presets");

    // Assigning an object to itself must not lose its contents. It has no entries at this point,
    // so the header is what the check looks at.
    VhDataBase& self = assigned;
    assigned = self;
    EXPECT_EQ(VhTestStr(assigned.GetInfo(VhString("Type"), VhString())), "Presets");
}

TEST(VhDataBase, InfoLivesInTheHeader)
{
    VhDataBase dataBase;
    EXPECT_EQ(VhTestStr(dataBase.GetInfo(VhString("Type"), VhString("d"))), "d");
    // The first SetInfo creates the header. Header entries live in a data base of their own, so
    // the count of this level stays 0.
    dataBase.SetInfo(VhString("Type"), VhString("Presets"));
    ASSERT_NE(dataBase.GetDBInfo(), nullptr);
    EXPECT_EQ(dataBase.GetCount(), 0);
    EXPECT_EQ(VhTestStr(dataBase.GetInfo(VhString("Type"), VhString())), "Presets");
    VhDataBase* header = new VhDataBase();
    // The flag hands over the reference from new, so the count is 1. The old header is replaced as
    // a whole, and Type falls back to the default.
    dataBase.SetDBInfo(header, true);
    EXPECT_EQ(header->GetRefCount(), 1);
    EXPECT_EQ(VhTestStr(dataBase.GetInfo(VhString("Type"), VhString("none"))), "none");
    dataBase.SetDBInfo(nullptr);
    EXPECT_EQ(dataBase.GetDBInfo(), nullptr);
}

namespace
{
// The data base's rules over a plain list: the first entry with a key is the one found.
struct ListModel
{
    std::vector<std::pair<std::string, std::string>> entries;

    // Searches from the front and gives -1 when nothing matches, the same contract as FindKey.
    int32_t Find(const std::string& key) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key) return int32_t(i);
        return -1;
    }
};

// Compares the count, the keys by position and then the lookup of every key in the pool, including
// keys that are absent. GetString splits paths, so pool keys must contain no slash. A failed
// ASSERT leaves only this function, so callers have to test HasFatalFailure.
void ExpectSameAsModel(const VhDataBase& db, const ListModel& model,
                       const std::vector<std::string>& keys)
{
    ASSERT_EQ(db.GetCount(), int32_t(model.entries.size()));
    for (size_t i = 0; i < model.entries.size(); ++i)
        ASSERT_EQ(std::string(db.GetKeyAt(int32_t(i)).CStr()), model.entries[i].first) << i;
    for (const std::string& key : keys)
    {
        const int32_t index = model.Find(key);
        ASSERT_EQ(db.FindKey(VhString(key.c_str())), index) << key;
        if (index >= 0)
        {
            ASSERT_EQ(std::string(db.GetString(VhString(key.c_str()), "").CStr()),
                      model.entries[size_t(index)].second)
                << key;
        }
    }
}
} // namespace

// Large levels are looked up through an index: under random sets, appends of repeated keys,
// removals, swaps, sorts, texts read and copies, every lookup finds what a plain search of the
// ordered list finds, small levels and large ones alike.
TEST(VhDataBase, LookupsOfLargeLevelsFindTheFirstEntryThroughEveryChange)
{
    std::vector<std::string> keys;
    // Every seventh index gives a key with a letter, the others a number: 1 gives "37" and 3 gives
    // 111 % 101 = "10". No key repeats within the pool, so duplicates in a level come only from
    // the append step.
    for (int i = 0; i < 60; ++i)
        keys.push_back(i % 7 == 0 ? "k" + std::to_string(i) : std::to_string(i * 37 % 101));
    keys.push_back("");
    // The fixed seed gives the same sequence on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(11);
    VhDataBase db;
    ListModel model;
    for (int step = 0; step < 3000; ++step)
    {
        SCOPED_TRACE(step);
        const std::string& key = keys[random() % keys.size()];
        const std::string value = std::to_string(step);
        const size_t count = model.entries.size();
        switch (random() % 9)
        {
        case 0:
        case 1:
        case 2:
            // The setter changes the first entry with this key or appends a new one, and the model
            // does the same.
            db.SetString(VhString(key.c_str()), VhString(value.c_str()));
            if (model.Find(key) >= 0)
                model.entries[size_t(model.Find(key))].second = value;
            else
                model.entries.emplace_back(key, value);
            break;
        case 3:
        {
            // Appending another data base is how repeated keys arrive.
            VhDataBase other;
            other.SetString(VhString(key.c_str()), VhString(value.c_str()));
            db.Merge(&other, true, false);
            model.entries.emplace_back(key, value);
            break;
        }
        case 4:
            // An empty list has no index to remove, and the modulo below would divide by zero.
            if (count == 0) break;
            {
                const size_t at = random() % count;
                db.RemoveAt(int32_t(at));
                model.entries.erase(model.entries.begin() + long(at));
            }
            break;
        case 5:
            db.Remove(VhString(key.c_str()));
            if (model.Find(key) >= 0) model.entries.erase(model.entries.begin() + model.Find(key));
            break;
        case 6:
            // Both indices are drawn independently and may be equal; such a swap has to leave the
            // order as it is.
            if (count < 2) break;
            {
                const size_t i = random() % count;
                const size_t j = random() % count;
                db.SwapEntries(int32_t(i), int32_t(j));
                std::swap(model.entries[i], model.entries[j]);
            }
            break;
        case 7:
            // Sorting is kept rare, about one step in 180, so that long stretches of other changes
            // lie between two sorts.
            if (random() % 20 != 0) break;
            db.SortByKey();
            // The sort's order is its own; the model takes it over and the lookups must agree.
            model.entries.clear();
            for (int32_t i = 0; i < db.GetCount(); ++i)
                model.entries.emplace_back(db.GetKeyAt(i).CStr(), db.GetValueAt(i).CStr());
            break;
        case 8:
            if (random() % 10 != 0) break;
            if (random() % 2)
            {
                // The copy is taken before everything is removed, so assigning it back must
                // restore every entry, duplicates included. In the other half of the draws both
                // sides stay empty and the level grows again from nothing.
                VhDataBase copy(db);
                db.RemoveAll();
                model.entries.clear();
                if (random() % 2)
                {
                    db = copy;
                    for (int32_t i = 0; i < copy.GetCount(); ++i)
                        model.entries.emplace_back(copy.GetKeyAt(i).CStr(),
                                                   copy.GetValueAt(i).CStr());
                }
            }
            else
            {
                // The model is left unchanged here, so reading the text has to replace the old
                // entries and keep order and duplicates.
                const VhString text = db.ToText();
                db.ReadFromText(text);
            }
            break;
        }
        ExpectSameAsModel(db, model, keys);
        if (HasFatalFailure()) return;
    }
}

// A level filled key by key, with room made ahead or not, finds what a plain list finds; room
// made while a level is indexed or not yet indexed changes no lookup.
TEST(VhDataBase, KeyStringsAndReservedRoomAgreeWithAPlainList)
{
    // 251 is prime, so the first 251 indices give different keys and the last 49 repeat some: 251
    // gives "0" again, just as 0 does. Repeated keys are simply drawn more often.
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back(std::to_string(i * 7 % 251));
    std::mt19937 random(5);
    VhDataBase db;
    ListModel model;
    for (int step = 0; step < 1500; ++step)
    {
        SCOPED_TRACE(step);
        const std::string& key = keys[random() % keys.size()];
        const std::string value = std::to_string(step);
        switch (random() % 4)
        {
        case 0:
        case 1:
            // No pool key contains a slash, so SetKeyString and SetString must have the same
            // effect and share the model update after the switch.
            db.SetKeyString(VhString(key.c_str()), VhString(value.c_str()));
            break;
        case 2:
            db.SetString(VhString(key.c_str()), VhString(value.c_str()));
            break;
        case 3:
            // Asks for room for up to 39 more entries. The continue belongs to the loop and skips
            // the model update, since reserving must not change any entry.
            db.Reserve(db.GetCount() + int32_t(random() % 40));
            continue;
        }
        if (model.Find(key) >= 0)
            model.entries[size_t(model.Find(key))].second = value;
        else
            model.entries.emplace_back(key, value);
        // The full comparison looks up the whole pool, so it runs only at every fiftieth step, and
        // once more after the loop.
        if (step % 50 == 0) ExpectSameAsModel(db, model, keys);
        if (HasFatalFailure()) return;
    }
    ExpectSameAsModel(db, model, keys);
}

TEST(VhDataBase, SetKeyStringTakesTheKeyAsItStands)
{
    VhDataBase db;
    // The slash is part of the key here, so the second call finds the entry and changes it instead
    // of building a path.
    db.SetKeyString(VhString("a/b"), VhString("1"));
    db.SetKeyString(VhString("a/b"), VhString("2"));
    EXPECT_EQ(Keys(db), (std::vector<std::string>{"a/b"}));
    EXPECT_EQ(VhTestStr(db.GetValueAt(0)), "2");
    EXPECT_EQ(db.GetSubDataBase(VhString("a")), nullptr);
    // SetString splits the same text, so it does not find the entry "a/b". It adds "a" with "b" in
    // its block and leaves the first value at 2.
    db.SetString(VhString("a/b"), VhString("3"));
    EXPECT_EQ(Keys(db), (std::vector<std::string>{"a/b", "a"}));
    EXPECT_EQ(VhTestStr(db.GetValueAt(0)), "2");
}

// A text with 20 000 entries in one block, some keys repeated, reads and finds each entry.
TEST(VhDataBase, ReadsALargeBlockWithRepeatedKeys)
{
    std::string text = "SAMPLE_ID = \"\"\n{\n";
    // The modulo makes just the last key repeat: entry 19999 has the key "0" and the value v19999.
    // A lookup of "0" must still give index 0 and v0, and the key "19999" never occurs.
    for (int i = 0; i < 20000; ++i)
        text += "    " + std::to_string(i % 19999) + " = v" + std::to_string(i) + "\n";
    text += "}\n";
    VhDataBase db;
    db.ReadFromText(VhString(text.c_str()));
    const VhDataBase* level = db.GetSubDataBase(VhString("SAMPLE_ID"));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetCount(), 20000);
    EXPECT_EQ(level->FindKey(VhString("0")), 0);
    EXPECT_EQ(level->FindKey(VhString("19998")), 19998);
    EXPECT_STREQ(db.GetString(VhString("SAMPLE_ID/0"), "").CStr(), "v0");
    EXPECT_STREQ(db.GetString(VhString("SAMPLE_ID/12345"), "").CStr(), "v12345");
    EXPECT_EQ(level->FindKey(VhString("19999")), -1);
}
