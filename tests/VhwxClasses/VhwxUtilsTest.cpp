/*
 * Checks the wx helper functions mostly by tables of inputs and expected results, with
 * SCOPED_TRACE naming the row that fails. The colour test swaps in its own language table for its
 * duration. The event and sizer tests first start the toolkit, once per process and without a
 * display, and from then on a wx assertion counts as a test failure. The sizer test replaces that
 * assertion handler for a while, because there the assertions are the measurement.
 */
#include "VhwxUtils.h"

#include "VhLanguage.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <wx/gbsizer.h>
#include <wx/init.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Two event types let the nested yield test tell which of its handlers has run.
wxDEFINE_EVENT(VH_TEST_FIRST, wxCommandEvent);
wxDEFINE_EVENT(VH_TEST_SECOND, wxCommandEvent);

namespace
{
// A wx assertion is a test failure, never a dialog.
void FailOnAssert(const wxString& file, int line, const wxString&, const wxString& condition,
                  const wxString& message)
{
    // A non-fatal failure, so the code that raised the assertion runs on as it would after a
    // dismissed dialog.
    ADD_FAILURE() << "wx assertion at " << file.utf8_str().data() << ":" << line << ": "
                  << condition.utf8_str().data() << " " << message.utf8_str().data();
}

// Set by RecordAssert and cleared before each trial in the sizer test; it is meaningful only while
// RecordAssert is the installed handler.
bool g_Asserted = false;

void RecordAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    g_Asserted = true;
}

// The toolkit without a display: a console application object, enough for the event queue.
void InitToolkit()
{
    // The static runs the start-up once, however many tests call this. The handler is installed
    // before the initializer is built, so assertions during start-up are caught too. The object is
    // never deleted, which keeps the toolkit up for later tests.
    static wxInitializer* initializer = []
    {
        wxSetAssertHandler(FailOnAssert);
        return new wxInitializer;
    }();
    ASSERT_TRUE(initializer->IsOk());
}

// Builds the expected text one code point at a time, so that it does not pass through the
// conversion under test.
wxString FromCodePoints(const std::vector<uint32_t>& codes)
{
    wxString text;
    for (uint32_t code : codes)
        text += wxUniChar(code);
    return text;
}

// Replaces the language singleton with one that holds only the given table, for the lifetime of
// the object. Two of these must not overlap, since each one deletes the shared instance when it
// starts and when it ends.
class ScopedLanguageTable
{
public:
    explicit ScopedLanguageTable(const std::string& text)
    {
        const std::filesystem::path path = VhTestHome() / "ColoursStrings-UTF8.txt";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before LoadStringDB reads it. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        // Deleting first drops strings loaded by an earlier test; the next GetInstance call then
        // starts afresh.
        VhLanguage::DeleteInstance();
        VhLanguage* language = VhLanguage::GetInstance();
        language->SetLanguage(0);
        language->LoadStringDB(path.c_str(), true);
    }
    ~ScopedLanguageTable() { VhLanguage::DeleteInstance(); }
    // A copy would delete the shared instance when it went out of scope, while the first object
    // still relied on it.
    ScopedLanguageTable(const ScopedLanguageTable&) = delete;
    ScopedLanguageTable& operator=(const ScopedLanguageTable&) = delete;
};
} // namespace

TEST(VhwxUtilsTest, ClampsIntoTheIntervalOfEitherBoundOrder)
{
    struct Row
    {
        int value;
        int low;
        int high;
        int expected;
    };
    const Row rows[] = {
        {5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
        {-1, 0, 10, 0}, {11, 0, 10, 10}, {7, 7, 7, 7}, {8, 7, 7, 7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.value) + " in " + std::to_string(row.low) + ".." +
                     std::to_string(row.high));
        // Each row runs with the bounds in both orders, and through the int and the double
        // function, with the same expected value.
        EXPECT_EQ(VhClampInt(row.value, row.high, row.low), row.expected);
        EXPECT_EQ(VhClampInt(row.value, row.low, row.high), row.expected);
        EXPECT_EQ(VhClampDouble(row.value, row.high, row.low), row.expected);
        EXPECT_EQ(VhClampDouble(row.value, row.low, row.high), row.expected);
    }
    EXPECT_EQ(VhClampDouble(1.5, 0.0, 1.0), 1.0);
    EXPECT_EQ(VhClampDouble(-0.25, 1.0, 0.0), 0.0);
    EXPECT_EQ(VhClampDouble(0.25, 1.0, 0.0), 0.25);
    // NaN compares false with both bounds and must come through unchanged, not turn into one of
    // them.
    EXPECT_TRUE(std::isnan(VhClampDouble(std::nan(""), 0.0, 1.0)));
}

TEST(VhwxUtilsTest, TextConvertsBothWaysOutsideTheBasicPlane)
{
    struct Row
    {
        const char* name;
        const char* utf8;
        std::vector<uint32_t> codes;
    };
    // The literal for "latin" is split before its last letter because e is a hex digit and would
    // be taken into the escape \x9F. Code points above 0xFFFF need a surrogate pair where wchar_t
    // has 16 bits, so they test more than the other rows do.
    const Row rows[] = {
        {"empty", "", {}},
        {"ascii", "Profile 1", {'P', 'r', 'o', 'f', 'i', 'l', 'e', ' ', '1'}},
        {"latin",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         {'G', 'r', 0xFC, 0xDF, 'e'}},
        {"cjk", "\xE8\x89\xB2", {0x8272}},
        {"astral", "\xF0\x9F\x8E\xA8 x \xF0\x9D\x84\x9E", {0x1F3A8, ' ', 'x', ' ', 0x1D11E}},
        {"last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxString converted = VhToWxString(VhString(row.utf8));
        EXPECT_EQ(converted, FromCodePoints(row.codes));
        const VhString back = VhFromWxString(converted);
        EXPECT_STREQ(back.CStr(), row.utf8);
        // The length counts UTF-8 bytes, not characters: the single character of the "cjk" row has
        // length 3.
        EXPECT_EQ(back.Length(), int32_t(std::string(row.utf8).size()));
    }
}

TEST(VhwxUtilsTest, MalformedUTF8KeepsItsReadableText)
{
    // \xFF can never occur in UTF-8, and \xE8\x89 is a three-byte sequence cut short at the end of
    // the text. Only the survival of the readable parts is fixed here, not what replaces the bad
    // bytes.
    const wxString converted = VhToWxString(VhString("abc\xFF"
                                                     "def\xE8\x89"));
    EXPECT_TRUE(converted.StartsWith("abc"));
    EXPECT_NE(converted.Find("def"), wxNOT_FOUND);
}

TEST(VhwxUtilsTest, PathsGetForwardSlashes)
{
    // Backslashes become slashes and doubled separators shrink to one, except for the pair at the
    // very start, which marks a network path and must stay.
    EXPECT_STREQ(VhPathFromWxString("D:\\Data\\\\x.icc").CStr(), "D:/Data/x.icc");
    EXPECT_STREQ(VhPathFromWxString("//server/share//x.icc").CStr(), "//server/share/x.icc");
    EXPECT_STREQ(VhPathFromWxString(FromCodePoints({'/', 't', '/', 0x1F3A8})).CStr(),
                 "/t/\xF0\x9F\x8E\xA8");
}

TEST(VhwxUtilsTest, FileDialogDescriptions)
{
    struct Row
    {
        const char* name;
        const char* description;
        const char* message;
        const char* fileName;
        const char* wildcard;
        const char* folder;
        // Counts the name and pattern pairs of the wildcard from 0, so "PDF files|*.pdf" after one
        // other pair is 1. The value is -1 when no pattern matched.
        int filterIndex;
    };
    // A description holds message, file name, wildcard and folder, separated by tabs. In the first
    // row "icc" is found in "*.icc;*.icm", so the index is 0 and the name loses its extension. The
    // folder gains a final slash if there is a file name and a wildcard with alternatives. "*.*"
    // does not count as a match: x.ICC stays whole with -1. The search is for a substring without
    // the dot, which is why a.c matches "*.icc".
    const Row rows[] = {
        {"extension selects the first filter",
         "Open\tprofile.icc\tICC profiles|*.icc;*.icm|All files|*.*\tD:/Profiles", "Open",
         "profile", "ICC profiles|*.icc;*.icm|All files|*.*", "D:/Profiles/", 0},
        {"extension selects a later filter",
         "Save\treport.pdf\tICC|*.icc|PDF files|*.pdf\t/home/u/", "Save", "report",
         "ICC|*.icc|PDF files|*.pdf", "/home/u/", 1},
        {"folder ending in a backslash stays", "Save\tx.icc\tICC|*.icc|All|*.*\tC:\\Data\\", "Save",
         "x", "ICC|*.icc|All|*.*", "C:\\Data\\", 0},
        {"wildcard without alternatives", "Open\tprofile.icc\t*.icc\tD:/Profiles", "Open",
         "profile.icc", "*.icc", "D:/Profiles", -1},
        {"no extension", "Open\tprofile\tICC|*.icc|All|*.*\t/p", "Open", "profile",
         "ICC|*.icc|All|*.*", "/p/", -1},
        {"extension in no pattern", "Open\tx.txt\tICC|*.icc|Lists|*.it8\t/p", "Open", "x.txt",
         "ICC|*.icc|Lists|*.it8", "/p/", -1},
        {"patterns compare case-sensitively", "Open\tx.ICC\tICC|*.icc|All|*.*\t", "Open", "x.ICC",
         "ICC|*.icc|All|*.*", "", -1},
        {"extension found inside a longer pattern", "Open\ta.c\tICC|*.icc|All|*.*\t", "Open", "a",
         "ICC|*.icc|All|*.*", "", 0},
        {"no file name", "Open\t\tICC|*.icc|All|*.*\t/p", "Open", "", "ICC|*.icc|All|*.*", "/p",
         -1},
        {"message only", "Choose a file", "Choose a file", "", "", "", -1},
        {"empty", "", "", "", "", "", -1},
        {"fields beyond the fourth are ignored", "M\tf.icc\tI|*.icc|A|*.*\t/d\textra\tmore", "M",
         "f", "I|*.icc|A|*.*", "/d/", 0},
        {"separators only", "\t\t|||\t", "", "", "|||", "", -1},
        {"non-ASCII texts",
         "\xC3\x96"
         "ffnen\t\xE8\x89\xB2.icc\tICC|*.icc|All|*.*\t/d\xC3\xA9",
         "\xC3\x96"
         "ffnen",
         "\xE8\x89\xB2", "ICC|*.icc|All|*.*", "/d\xC3\xA9/", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFileDialogDescription parsed = VhParseFileDialogDescription(row.description);
        EXPECT_EQ(parsed.message, wxString::FromUTF8(row.message));
        EXPECT_EQ(parsed.fileName, wxString::FromUTF8(row.fileName));
        EXPECT_EQ(parsed.wildcard, wxString::FromUTF8(row.wildcard));
        EXPECT_EQ(parsed.folder, wxString::FromUTF8(row.folder));
        EXPECT_EQ(parsed.filterIndex, row.filterIndex);
    }
}

TEST(VhwxUtilsTest, ColoursFromTheLanguageTable)
{
    // Each entry has a key, then a block with the text for "eng"; "Missing" is left out on purpose
    // for the rows that need an absent key.
    const ScopedLanguageTable table("Four =\n{\n\teng = 10 20 30 40\n}\n"
                                    "Three =\n{\n\teng = 1 2 3\n}\n"
                                    "Words =\n{\n\teng = no numbers\n}\n"
                                    "Two =\n{\n\teng = 7 8\n}\n"
                                    "Wide =\n{\n\teng = 300 -1 256 511\n}\n");
    struct Row
    {
        const char* name;
        const char* key;
        const char* defaultText;
        unsigned char red, green, blue, alpha;
    };
    // Four numbers are looked for in the entry and then in the default, and only after that three
    // numbers in the same order. So "1 2 3" loses to the default "9 9 9 9", but wins with alpha
    // 255 when the default is empty. If nothing parses, the result is white with alpha 0. Channels
    // keep the low 8 bits: 300 gives 300 - 256 = 44, -1 gives 255 and 256 gives 0.
    const Row rows[] = {
        {"missing key takes the default", "Missing", "0 43 71", 0, 43, 71, 255},
        {"four numbers", "Four", "0 43 71", 10, 20, 30, 40},
        {"three numbers are opaque", "Three", "9 9 9 9", 9, 9, 9, 9},
        {"three numbers without a four-number default", "Three", "", 1, 2, 3, 255},
        {"nothing parses", "Words", "", 255, 255, 255, 0},
        // "7 8" fails both scans; the default's three numbers are read last.
        {"two numbers fall back to the default", "Two", "0 43 71", 0, 43, 71, 255},
        {"numbers become 8-bit channels", "Wide", "", 44, 255, 0, 255},
        {"missing key with a bad default", "Missing", "red", 255, 255, 255, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxColour colour = VhColourFromLanguage(row.key, row.defaultText);
        EXPECT_EQ(colour.Red(), row.red);
        EXPECT_EQ(colour.Green(), row.green);
        EXPECT_EQ(colour.Blue(), row.blue);
        EXPECT_EQ(colour.Alpha(), row.alpha);
    }
    // The rows above asked for an absent key twice, so a lookup that recorded it would have moved
    // this index.
    EXPECT_EQ(VhLanguage::GetInstance()->GetMissingKeysIndex(), -1)
        << "colour lookups record no missing keys";
}

TEST(VhwxUtilsTest, OffScreenRectanglesAreRefused)
{
    // The monitors stand side by side and differ in height: the first covers x 0 to 1919, the
    // second x 1920 to 3199 but y only up to 1023.
    const std::vector<wxRect> twoMonitors = {wxRect(0, 0, 1920, 1080), wxRect(1920, 0, 1280, 1024)};
    struct Row
    {
        const char* name;
        int x, y, width, height;
        bool fits;
    };
    // The top left corner decides, together with a positive size. A window at x = -10 is refused
    // though most of it would be visible, while one at 1900, 1000 is accepted though most of it
    // lies beyond the first monitor. At 2000, 1050 the corner is under the second monitor, which
    // ends at y = 1023.
    const Row rows[] = {
        {"on the first monitor", 100, 100, 800, 600, true},
        {"on the second monitor", 2000, 50, 800, 600, true},
        {"first column of the second monitor", 1920, 0, 10, 10, true},
        {"corner on screen, rest beyond", 1900, 1000, 800, 600, true},
        {"right of both", 3200, 10, 800, 600, false},
        {"left of both", -10, 10, 800, 600, false},
        {"below the shorter monitor", 2000, 1050, 800, 600, false},
        {"below both", 10, 1080, 800, 600, false},
        {"height 0", 100, 100, 800, 0, false},
        {"negative width", 100, 100, -1, 600, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhWindowRectFits(row.x, row.y, row.width, row.height, twoMonitors), row.fits);
    }
    // Without a monitor there is nothing to fit into, so even a small rectangle at the origin is
    // refused.
    EXPECT_FALSE(VhWindowRectFits(0, 0, 10, 10, {}));
}

TEST(VhwxUtilsTest, CentringTruncatesTowardZero)
{
    // Left edge plus right edge minus width, halved: (0 + 1920 - 800) / 2 = 560, and vertically (0
    // + 1080 - 600) / 2 = 240.
    EXPECT_EQ(VhCentredPosition(wxRect(0, 0, 1920, 1080), wxSize(800, 600)), wxPoint(560, 240));
    // (-1280 + 0 - 301) / 2 = -790.5 and (0 + 1024 - 301) / 2 = 361.5
    EXPECT_EQ(VhCentredPosition(wxRect(-1280, 0, 1280, 1024), wxSize(301, 301)),
              wxPoint(-790, 361));
}

TEST(VhwxUtilsTest, NestedSafeYieldReturnsAtOnce)
{
    InitToolkit();
    wxEvtHandler handler;
    bool secondDone = false;
    // Starts as true, so the check below also fails if the first handler never ran;
    // yieldingInsideFirst starts as false for the same reason.
    bool secondDoneInsideFirst = true;
    bool yieldingInsideFirst = false;
    handler.Bind(VH_TEST_FIRST,
                 [&](wxEvent&)
                 {
                     yieldingInsideFirst = VhIsYielding();
                     VhSafeYield();
                     secondDoneInsideFirst = secondDone;
                 });
    handler.Bind(VH_TEST_SECOND, [&](wxEvent&) { secondDone = true; });
    // QueueEvent takes ownership of the events. Both are queued before the yield, so the second is
    // still waiting when the first handler yields again.
    handler.QueueEvent(new wxCommandEvent(VH_TEST_FIRST));
    handler.QueueEvent(new wxCommandEvent(VH_TEST_SECOND));

    EXPECT_FALSE(VhIsYielding());
    // The outer yield handles both events in order, and the nested one in the first handler must
    // return without touching the second.
    VhSafeYield();
    EXPECT_TRUE(yieldingInsideFirst);
    EXPECT_FALSE(secondDoneInsideFirst) << "the nested yield dispatched events";
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(VhIsYielding());
}

TEST(VhwxUtilsTest, SizerFlagsDropOnlyWhatTheToolkitRejects)
{
    InitToolkit();
    // Six flags give 64 combinations, and bit n of the mask below selects entry n of this array.
    const int bits[] = {wxALIGN_RIGHT,           wxALIGN_BOTTOM, wxALIGN_CENTER_HORIZONTAL,
                        wxALIGN_CENTER_VERTICAL, wxEXPAND,       wxSHAPED};
    // The toolkit itself is the oracle: its assertions say which combinations it rejects.
    const wxAssertHandler_t previous = wxSetAssertHandler(RecordAssert);
    struct Kind
    {
        const char* name;
        // A factory and not a sizer, because each trial needs a new, empty one.
        std::function<wxSizer*()> make;
    };
    const Kind kinds[] = {
        {"vertical box", [] { return new wxBoxSizer(wxVERTICAL); }},
        {"horizontal box", [] { return new wxBoxSizer(wxHORIZONTAL); }},
        {"flex grid", [] { return new wxFlexGridSizer(2); }},
        {"grid", [] { return new wxGridSizer(2); }},
        {"grid bag", [] { return new wxGridBagSizer; }},
    };
    // Tells whether the toolkit accepts the flags: it adds a spacer to a fresh sizer and reports
    // whether an assertion was recorded meanwhile. The border bits of wxALL are added each time
    // and must not matter.
    auto adds = [&](const Kind& kind, int flags)
    {
        std::unique_ptr<wxSizer> sizer(kind.make());
        g_Asserted = false;
        // A grid bag places its items by cell, so it needs the Add overload that takes a position.
        if (auto* bag = dynamic_cast<wxGridBagSizer*>(sizer.get()))
            bag->Add(10, 10, wxGBPosition(0, 0), wxDefaultSpan, flags | wxALL);
        else
            sizer->Add(10, 10, 0, flags | wxALL);
        return !g_Asserted;
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<wxSizer> probe(kind.make());
        for (int mask = 0; mask < 64; ++mask)
        {
            int flags = 0;
            for (int bit = 0; bit < 6; ++bit)
                if (mask & (1 << bit)) flags |= bits[bit];
            SCOPED_TRACE(flags);
            // Two demands on the result: the toolkit must accept it, and flags that were
            // acceptable to begin with must come back unchanged. The second one rules out a
            // function that simply drops everything.
            const int cleaned = VhSizerFlags(probe.get(), flags);
            EXPECT_TRUE(adds(kind, cleaned)) << "cleaned flags " << cleaned << " still rejected";
            if (adds(kind, flags))
            {
                EXPECT_EQ(cleaned, flags) << "accepted flags were changed";
            }
        }
    }
    // From here on an assertion is a test failure again; the sizer tests below and later tests
    // rely on that.
    wxSetAssertHandler(previous);

    wxBoxSizer column(wxVERTICAL);
    // In a vertical box the position along the column is not free, so the vertical centring goes
    // while wxEXPAND and the border bits stay.
    EXPECT_EQ(VhSizerFlags(&column, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL), wxEXPAND | wxALL);
    // wxALIGN_CENTER sets both centring bits and is kept whole, although the vertical bit was
    // dropped just above.
    EXPECT_EQ(VhSizerFlags(&column, wxALIGN_CENTER | wxALL), wxALIGN_CENTER | wxALL);
    // Without a sizer there is no rule to apply, so the flags pass through as they are.
    EXPECT_EQ(VhSizerFlags(nullptr, wxEXPAND | wxALIGN_RIGHT), wxEXPAND | wxALIGN_RIGHT);
}
