/*
 * Checks the texts, list items, fonts, input rules and edition-dependent controls that the main
 * window shows, under different language set-ups. Most tests choose the language first, build a
 * window with Make and compare tables of rows, each naming a page and a control id, with what Read
 * or Items finds there. The language must be chosen before the window is built, because the window
 * takes its texts during construction. The last test goes further and picks each item of the task
 * lists, then compares the message sent to the engine with the item's text.
 */
#include "VhwxPelto3DlgFixture.h"

#include "ColorMatchPageLayout.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxRegExValidator.h"

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// What a row reads from its control.
enum Part
{
    // Read through the control proxy, so for an entry field it is the content and not a caption.
    kLabel,
    kToolTip,
    // Item, page title or radio-box item number `index`.
    kItem
};

// Where one text is to be found and what it should say. The index matters only for kItem; the
// other rows carry 0.
struct TextRow
{
    int page;
    int id;
    Part part;
    int index;
    const char* expected;
};

class VhwxPelto3DlgLocalisationTest : public VhwxPelto3DlgTest
{
protected:
    // The page number is the zero-based position in the page book. Searching from the page and not
    // from the frame keeps an id from being found on some other page.
    static wxWindow* Page(VhwxPelto3Dlg* frame, int page)
    {
        return frame->GetPageBook()->GetPage(size_t(page));
    }

    static std::string Read(VhwxPelto3Dlg* frame, const TextRow& row)
    {
        wxWindow* window = Page(frame, row.page)->FindWindow(row.id);
        // An unknown id becomes a readable mismatch in the row's comparison, and the remaining
        // rows still run.
        if (!window) return "<missing>";
        switch (row.part)
        {
        case kLabel:
            return VhwxControlProxy(window).GetText().CStr();
        case kToolTip:
            return VhwxUtf8(window->GetToolTipText());
        case kItem:
            // A book control keeps its titles as page texts, which the item call of the proxy is
            // not used for. Any other control is asked through the proxy.
            if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
                return VhwxUtf8(book->GetPageText(size_t(row.index)));
            return VhwxControlProxy(window).GetItemText(row.index).CStr();
        }
        return "";
    }

    static std::vector<std::string> Items(VhwxPelto3Dlg* frame, int page, int id)
    {
        std::vector<std::string> items;
        // The cast gives null both for an absent window and for one that holds no items, so both
        // read as "<missing>".
        auto* list = dynamic_cast<wxItemContainerImmutable*>(Page(frame, page)->FindWindow(id));
        if (!list) return {"<missing>"};
        for (unsigned i = 0; i < list->GetCount(); ++i)
            items.push_back(VhwxUtf8(list->GetString(i)));
        return items;
    }

    // The group boxes are reached through the sizers the layout keeps in global variables, so a
    // window must have been built before this is called.
    static std::string GroupLabel(wxStaticBoxSizer* sizer)
    {
        return sizer ? VhwxUtf8(sizer->GetStaticBox()->GetLabel()) : "<missing>";
    }
};

// The separator line of the choice lists. It is an ordinary item to the toolkit: it takes up a
// position, counts towards the length and can be selected.
const char* const kLocalisationRule = "-----------------";
} // namespace

// Since the test language marks each looked-up key with dashes, a text without them was never
// looked up, and a wrong key shows by its name.
TEST_F(VhwxPelto3DlgLocalisationTest, EveryListedControlShowsItsKeysText)
{
    // The test language answers every key with the key between dashes.
    VhLanguage::GetInstance()->SetLanguageByName("test");
    RecordingPelto3Dlg* frame = Make();
    // The row for 10308 on page 16 expects a bare dash. The same dash stands there without a
    // language table, so it is the field's own text and not a key's answer.
    const TextRow rows[] = {
        {3, 10286, kLabel, 0, "-Untitled.icc-"},
        {15, 10575, kLabel, 0, "-Untitled.icc-"},
        {9, 10224, kLabel, 0, "-ProfileReportOption-"},
        {5, 10301, kToolTip, 0, "-SavePreviewProfileToolTip-"},
        {12, 10374, kLabel, 0, "-ProfileReportOption-"},
        {1, 10209, kLabel, 0, "-dDLSrcProfileCaption-"},
        {1, 10217, kToolTip, 0, "-DLEditModeButtonToolTip-"},
        {2, 10388, kLabel, 0, "-DLRenameModeButton-"},
        {2, 10391, kItem, 0, "-dDLRenderingBox-"},
        {2, 10391, kItem, 1, "-dExceptionsBox-"},
        {2, 10391, kItem, 2, "-dDLBlackGenerationBox-"},
        {2, 10394, kLabel, 0, "-DLRenderingMergeCaption-"},
        {2, 10404, kToolTip, 0, "-dDLBlackGenerationCaptionToolTip-"},
        {2, 10416, kLabel, 0, "-DLInkSavingItem-"},
        {2, 10415, kToolTip, 0, "-DLInkSavingCaptionToolTip-"},
        {2, 10420, kLabel, 0, "-Auto-"},
        {2, 10439, kLabel, 0, "-DLAutoExcRdBtn-"},
        {2, 10458, kLabel, 0, "-DLBlackOverprintCheckbox-"},
        {2, 10456, kToolTip, 0, "-DLPureCYCheckboxToolTip-"},
        {2, 10419, kToolTip, 0, "-DLCompensateTACToolTip-"},
        {3, 10289, kToolTip, 0, "-DLProfileSizeCaptionToolTip-"},
        {2, 10390, kLabel, 0, "-SharedCheck-"},
        {2, 10390, kToolTip, 0, "-SharedCheckTip-"},
        {4, 10243, kToolTip, 0, "-WarningTextCaptionToolTip-"},
        {4, 10258, kLabel, 0, "-ELExceptionRangeCaption-"},
        {4, 10232, kToolTip, 0, "-ELSrcColorSpaceToolTip-"},
        {4, 10228, kLabel, 0, "-FitWidthCheck-"},
        {5, 10298, kLabel, 0, "-ELProfileSizeCaption-"},
        {6, 10261, kToolTip, 0, "-ICCLoadButtonToolTip-"},
        {6, 10262, kLabel, 0, "-MeasureButton-"},
        {6, 10275, kToolTip, 0, "-ShowReferenceCheckTip-"},
        {7, 10475, kLabel, 0, "-ICCMeasurementCorrection-"},
        {7, 10282, kItem, 0, "-General-"},
        {7, 10282, kItem, 1, "-ICCBlackGenerationBox-"},
        {7, 10508, kLabel, 0, "-CustomBlackCaption-"},
        {7, 10495, kToolTip, 0, "-ICCPureBlackCheckboxToolTip-"},
        {8, 10322, kLabel, 0, "-ICCRGBRenameModeButton-"},
        {8, 10329, kToolTip, 0, "-ICCRGBPureGrayCheckboxToolTip-"},
        {9, 10225, kToolTip, 0, "-ICCCMYKOnlyOptionToolTip-"},
        {13, 10533, kLabel, 0, "-MeasureButton-"},
        {10, 10367, kToolTip, 0, "-PVEditModeButtonToolTip-"},
        {11, 10341, kLabel, 0, "-Method-"},
        {11, 10341, kItem, 3, "-Extreme-"},
        {11, 10344, kLabel, 0, "-PVTACCaption-"},
        {11, 10354, kToolTip, 0, "-PVBlackWidthCaptionToolTip-"},
        {11, 10361, kLabel, 0, "-PVCustomExceptionsEditBtn-"},
        {12, 10372, kLabel, 0, "-DLProfileSizeCaption-"},
        {16, 10303, kLabel, 0, "-dCMSrcFileInfo-"},
        {16, 10307, kLabel, 0, "-dCMEmbeddedProfileCaption-"},
        {16, 10308, kLabel, 0, "-"},
        {16, 10315, kLabel, 0, "-dCMEmbedProfile-"},
    };
    for (const TextRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        // A mismatch does not stop the loop, so one run lists all the wrong rows.
        EXPECT_EQ(Read(frame, row), row.expected);
    }
    // This title stays empty although the test language would answer a key for it, so the
    // emptiness must come from the window itself.
    EXPECT_EQ(GroupLabel(gColorMatchImageBoxSizer), "") << "the colour-match groups lose titles";
    // These boxes are looked for by their text, anywhere in the window, because the check has no
    // id for them.
    for (const char* label : {"-FollowupActionSizerText-", "-dDLRenderingSizer-",
                              "-dDLCorrProfileCaption-", "-dBlackControlRangeBox-",
                              "-ELExceptionsBox-", "-PVExceptionsBox-", "-ICCMeasurementBox-"})
    {
        SCOPED_TRACE(label);
        bool found = false;
        // Covers the pages 0 to 16. A page added behind them is not searched until this bound is
        // raised.
        for (int page = 0; page <= 16 && !found; ++page)
        {
            // A depth-first walk with its own stack: the last window is taken off, compared if it
            // is a static box, and its children are put on. The walk ends at the first match or
            // when the stack is empty.
            std::vector<wxWindow*> windows = {Page(frame, page)};
            while (!windows.empty() && !found)
            {
                wxWindow* window = windows.back();
                windows.pop_back();
                auto* box = dynamic_cast<wxStaticBox*>(window);
                found = box && VhwxUtf8(box->GetLabel()) == label;
                for (wxWindow* child : window->GetChildren())
                    windows.push_back(child);
            }
        }
        EXPECT_TRUE(found) << "the group box shows its key's text";
    }
}

// The position of an item decides what its choice sends, so the order is checked along with the
// texts.
TEST_F(VhwxPelto3DlgLocalisationTest, TheOptionListsHoldTheirPositions)
{
    VhLanguage::GetInstance()->SetLanguageByName("test");
    RecordingPelto3Dlg* frame = Make();
    struct ListRow
    {
        int page;
        int id;
        std::vector<std::string> items;
    };
    // Shared by the four size lists below, which must stay alike.
    const std::vector<std::string> sizes = {"-Auto-", "-Small-", "-Medium-", "-Large-",
                                            "-Very Large-"};
    // Items without dashes, such as "D65", "Kelvin" and "Preserve Black", are fixed texts that no
    // key supplies. In list 10392 the separator holds position 4 and moves the compressions to 5
    // to 9, while 10393 has the same five at 0 to 4, so "Minimal Compression" is 9 in the one and
    // 4 in the other.
    const ListRow rows[] = {
        {2,
         10392,
         {"-Perceptual-", "-Relative Colorimetric-", "-Saturation-", "-Absolute Colorimetric-",
          kLocalisationRule, "-Default Compression-", "-Blackpoint Compensation-",
          "-Dynamic Compression-", "-Absolute Compression-", "-Minimal Compression-"}},
        {2,
         10393,
         {"-Default Compression-", "-Blackpoint Compensation-", "-Dynamic Compression-",
          "-Absolute Compression-", "-Minimal Compression-"}},
        {2, 10403, {"-Strong-", "-Smooth-", "-SparseInks-", "-OnlyCMYK-"}},
        {7, 10483, {"-Strong-", "-Smooth-", "-SparseInks-", "-OnlyCMYK-"}},
        {2,
         10405,
         {"-Destination Profile-", kLocalisationRule, "-UCR-", "-GCR-", "-MinK-", "-MaxK-",
          "Preserve Black", "Parvane"}},
        {2, 10424, {"-Auto-", "-Balance-CMY-", "-Custom-", "-Destination Profile-"}},
        {2,
         10466,
         {"-Default-", "-First Printed Tone (Production)-", "-First Printed Tone (Proof)-"}},
        {3, 10290, sizes},
        {5, 10299, sizes},
        {9, 10223, sizes},
        {12, 10373, sizes},
        {7,
         10470,
         {"-Default Compression-", "-Blackpoint Compensation-", "-Absolute Compression-",
          "-Minimal Compression-"}},
        {8,
         10324,
         {"-Default Compression-", "-Blackpoint Compensation-", "-Absolute Compression-",
          "-Minimal Compression-"}},
        {7, 10485, {"-Auto-", "-UCR-", "-GCR-", "-MinK-", "-MaxK-"}},
        {7, 10498, {"-Auto-", "-Balance-CMY-", "-Custom-"}},
        {7, 10477, {"-Default (D50)-", "D65", "A", kLocalisationRule, "Kelvin", "XYZ", "Emission"}},
        {8, 10333, {"-Default (D50)-", "D65", "A", kLocalisationRule, "Kelvin", "XYZ", "Emission"}},
        {7, 10479, {"-Default-", "-First Printed Tone-"}},
        {11, 10341, {"-Standard-", "-Advanced-", "-Maximum-", "-Extreme-"}},
        {11, 10343, {"-Auto-", "-Custom-", "-Profile-"}},
        {14, 10568, {"-Auto-", "-Man-", "-DigitalPrint-"}},
        {16,
         10312,
         {"-Perceptual-", "-Relative Colorimetric-", "-Saturation-", "-Absolute Colorimetric-",
          "-Blackpoint Compensation-"}},
    };
    for (const ListRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        // Comparing whole vectors catches a missing, extra or misplaced item as well as a wrong
        // text.
        EXPECT_EQ(Items(frame, row.page, row.id), row.items);
    }
    // Only the first entry is checked here. It keeps its plain text in the test language.
    EXPECT_EQ(Items(frame, 14, 10565).front(), "Test");
}

// Shows what stands in for a text when no table supplies one: the text from the layout, the key
// itself for list items such as "UCR", or a single space for a tooltip.
TEST_F(VhwxPelto3DlgLocalisationTest, WithoutALanguageTableTheBuiltTextsAndTheFallbacksHold)
{
    // Drops the table loaded by SetUp. The window then works with a new language object that has
    // no strings.
    VhLanguage::DeleteInstance();
    RecordingPelto3Dlg* frame = Make();
    // List 10405 is the delicate one. Its separator at position 1 pushes "UCR" to 2, whereas list
    // 10485 on the printer page has no separator and keeps "UCR" at 1.
    const TextRow rows[] = {
        // The profile-name fields are built empty.
        {3, 10286, kLabel, 0, ""},
        {5, 10295, kLabel, 0, ""},
        {9, 10219, kLabel, 0, ""},
        {15, 10575, kLabel, 0, ""},
        {2, 10386, kLabel, 0, "Mode:"},
        {2, 10439, kLabel, 0, "Automatic"},
        {2, 10439, kToolTip, 0, " "},
        {2, 10418, kToolTip, 0, " "},
        {9, 10225, kToolTip, 0, " "},
        {7, 10495, kToolTip, 0, " "},
        {9, 10225, kLabel, 0, "Calculate CMYK-Profile"},
        {6, 10262, kLabel, 0, "Measure..."},
        {16, 10308, kLabel, 0, "-"},
        {14, 10568, kItem, 1, "Manual"},
        {2, 10392, kItem, 4, kLocalisationRule},
        {2, 10392, kItem, 9, "Minimal Compression"},
        {2, 10405, kItem, 1, kLocalisationRule},
        // The layout built the methods one position earlier; they read as their keys where the
        // localisation puts them, and the printer page's list of the same keys keeps its own.
        {2, 10405, kItem, 2, "UCR"},
        {2, 10405, kItem, 3, "GCR"},
        {2, 10405, kItem, 4, "MinK"},
        {2, 10405, kItem, 5, "MaxK"},
        {7, 10485, kItem, 0, "Auto"},
        {7, 10485, kItem, 1, "UCR"},
        {7, 10485, kItem, 2, "GCR"},
        {7, 10485, kItem, 3, "MinK"},
        {7, 10485, kItem, 4, "MaxK"},
        {2, 10405, kItem, 6, "Preserve Black"},
        {2, 10405, kItem, 7, "Parvane"},
        {7, 10477, kItem, 4, "Kelvin"},
        {14, 10565, kItem, 0, "Test"},
    };
    for (const TextRow& row : rows)
    {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Read(frame, row), row.expected);
    }
    EXPECT_EQ(GroupLabel(gColorMatchImageBoxSizer), "");
    EXPECT_EQ(GroupLabel(gColorMatchProfileBoxSizer), "");
    EXPECT_EQ(GroupLabel(gColorMatchSaveBoxSizer), "");
    // The counts match the lengths of the same lists in the test language, ten for 10392 and eight
    // for 10405. Filling in the fallbacks must replace items in place and neither add nor drop
    // one.
    for (const auto& [id, count] : {std::pair{10392, 10}, {10393, 5}, {10405, 8}, {10466, 3}})
        EXPECT_EQ(Items(frame, 2, id).size(), size_t(count)) << id;
    EXPECT_EQ(Items(frame, 16, 10312).size(), 5u);
    EXPECT_EQ(Items(frame, 9, 10223).size(), 5u);
}

// The fixture's table holds only a few keys, so building the window looks up many that it lacks.
// Each of those is recorded with the text the user sees instead.
TEST_F(VhwxPelto3DlgLocalisationTest, MissingKeysAreRecordedWithTheTextThatStoodInTheirPlace)
{
    RecordingPelto3Dlg* frame = Make();
    struct Row
    {
        const char* key;
        const char* recorded;
    };
    const Row rows[] = {
        {"dDLModeCaption", "Mode:"},
        {"DLAutoExcRdBtn", "Automatic"},
        {"DLAutoExcRdBtnToolTip", " "},
        {"FitWidthCheck", "Fit to width"},
        {"ShowReferenceCheckTip", "Switch between showing/hiding reference data"},
        {"FollowupActionSizerText", "Further processing"},
        {"ICCCMYKOnlyOption", "Calculate CMYK-Profile"},
        {"MeasureButton", "Measure..."},
        {"UCR", "UCR"},
        {"MaxK", "MaxK"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(MissingText(row.key), row.recorded);
    }
    // A key of the fixture's table is no missing key.
    EXPECT_EQ(MissingText("NextButton"), "?");
    // Ties the record to the screen: the control shows the same text that was recorded for its
    // key. Read ignores the row's expected text, so that field is left empty.
    EXPECT_EQ(Read(frame, {2, 10386, kLabel, 0, ""}), "Mode:");
}

// Builds one window for each edition and compares the same controls in both, so a control that
// ignores the flag fails in one of the two rounds.
TEST_F(VhwxPelto3DlgLocalisationTest, ThePartnerFlagDecidesTheEditionsControls)
{
    VhLanguage::GetInstance()->SetLanguageByName("test");
    for (const bool partner : {false, true})
    {
        SCOPED_TRACE(partner ? "partner" : "standard");
        RecordingPelto3Dlg* frame = Make(partner);
        // Controls that belong to the partner edition alone. The next loop holds the opposite
        // case, controls hidden from partners.
        for (const auto& [page, id] : {std::pair{3, 10293}, {5, 10302}, {12, 10375}})
            EXPECT_EQ(Page(frame, page)->FindWindow(id)->IsShown(), partner) << id;
        for (const auto& [page, id] : {std::pair{2, 10390}, {11, 10340}})
            EXPECT_EQ(Page(frame, page)->FindWindow(id)->IsShown(), !partner) << id;
        // In the partner edition the button is both hidden and disabled, and the two are set
        // separately, so each has its own check.
        wxWindow* measure = Page(frame, 6)->FindWindow(10262);
        EXPECT_EQ(measure->IsShown(), !partner);
        EXPECT_EQ(measure->IsEnabled(), !partner);
        // Disabled in both editions on a fresh window, so the flag must not enable it.
        EXPECT_FALSE(Page(frame, 6)->FindWindow(10266)->IsEnabled());

        if (partner)
        {
            // The partner layout's captions beside its task buttons.
            for (const auto& [id, key] :
                 {std::pair{10518, "-DLProfilingButtonCaption-"},
                  {10522, "-PVProfilingButtonCaption-"}, {10520, "-DLEditingButtonCaption-"},
                  {10515, "-PrinterProfilingButtonCaption-"}, {10525, "-ColorMatch-"},
                  {10527, "-Profile Manager-"}, {10529, "-Batch overview-"}})
                EXPECT_EQ(VhwxUtf8(Find(frame, id)->GetLabel()), key) << id;
        }
        else
        {
            // The standard home page's captions come with its panel; one stands in here.
            auto* caption = new wxStaticText(frame, 10518, "Built");
            // The test language would give a dashed text for a translated caption. That "Built"
            // survives shows that the standard edition leaves this id alone.
            frame->TranslateControls();
            EXPECT_EQ(VhwxUtf8(caption->GetLabel()), "Built");
        }
        // Destroy only schedules the frame, and the idle call deletes it, so the second round does
        // not run beside the first window. The fixture's weak reference then turns null and
        // TearDown skips it.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// Three styles are told apart: small grey hints, bold black headings, and tiny fixed-width values.
// Page 16 has both hints and headings, so the style goes by control and not by page.
TEST_F(VhwxPelto3DlgLocalisationTest, HintHeadingAndValueFontsApply)
{
    RecordingPelto3Dlg* frame = Make();
    // The controls are spread over several pages so that a page left out of the styling is
    // noticed.
    for (const auto& [page, id] : {std::pair{2, 10436}, {4, 10229}, {6, 10267}, {7, 10510},
                                   {11, 10347}, {16, 10307}, {16, 10308}})
    {
        SCOPED_TRACE(id);
        wxWindow* hint = Page(frame, page)->FindWindow(id);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->GetForegroundColour(), wxColour(64, 64, 64));
        EXPECT_EQ(hint->GetFont().GetPointSize(), 8);
    }
    for (const int id : {10303, 10309, 10316})
    {
        SCOPED_TRACE(id);
        wxWindow* heading = Page(frame, 16)->FindWindow(id);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->GetForegroundColour(), *wxBLACK);
        EXPECT_EQ(heading->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    }
    // A fixed-width font gives each digit the same room, so the figures in these fields line up.
    for (const int id : {10241, 10246, 10242, 10247, 10243, 10248})
    {
        SCOPED_TRACE(id);
        wxWindow* value = Page(frame, 4)->FindWindow(id);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetFont().GetPointSize(), 7);
        EXPECT_TRUE(value->GetFont().IsFixedWidth());
    }
}

// The rules are patterns on the text and not comparisons of numbers, so the rows sit on both sides
// of each limit and also try odd spellings.
TEST_F(VhwxPelto3DlgLocalisationTest, EntryFieldsAcceptOnlyTheirNumbers)
{
    RecordingPelto3Dlg* frame = Make();
    struct Row
    {
        int page;
        int id;
        const char* text;
        bool accepted;
    };
    // Field 10399 takes whole numbers from -20 to 20. Field 10501 shows that digits count too:
    // "007" passes, but "0400" fails although its value is 400 and "400" passes. Fields 10509 and
    // 10435 take several numbers separated by spaces.
    const Row rows[] = {
        {2, 10399, "-20", true},  {2, 10399, "-7", true},    {2, 10399, "0", true},
        {2, 10399, "20", true},   {2, 10399, "21", false},   {2, 10399, "-21", false},
        {2, 10399, "1.5", false}, {7, 10501, "400", true},   {7, 10501, "007", true},
        {7, 10501, "401", false}, {7, 10501, "0400", false}, {7, 10488, "100", true},   {7, 10488, "101", false},
        {7, 10478, "123", true},  {7, 10478, "-1", false},   {7, 10509, "0 10 20 100", true},
        {7, 10509, "a b", false}, {2, 10435, "1 2 3 4", true}, {2, 10465, "100", true},
        {11, 10346, "400", true}, {11, 10346, "401", false}, {4, 10260, "101", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.id) + " '" + row.text + "'");
        wxWindow* field = Page(frame, row.page)->FindWindow(row.id);
        ASSERT_NE(field, nullptr);
        // The window keeps its own copy of a validator, so the one asked here is the one that will
        // judge the user's typing. A field without the expected kind gives null and ends the test
        // below.
        auto* validator = dynamic_cast<VhwxRegExValidator*>(field->GetValidator());
        ASSERT_NE(validator, nullptr);
        // Asks the pattern directly, without typing into the field, so the result does not depend
        // on focus or on events.
        EXPECT_EQ(validator->Matches(row.text), row.accepted);
        // The three patterns of the window check changes and pastes, not single characters.
        if (row.id != 10478 && row.id != 10509 && row.id != 10435)
        {
            EXPECT_EQ(validator->GetStyle(),
                      VhwxRegExValidator::kCheckChanges | VhwxRegExValidator::kCheckPastes);
        }
    }
    // The Lab fields of the colour tables, where the window has them.
    int labFields = 0;
    // Two runs of eight ids each, 2101 to 2108 and 2301 to 2308. An id the window does not have is
    // passed over without a failure.
    for (const int first : {2101, 2301})
        for (int id = first; id < first + 8; ++id)
            if (wxWindow* field = frame->FindWindow(id))
            {
                ++labFields;
                auto* validator = dynamic_cast<VhwxRegExValidator*>(field->GetValidator());
                ASSERT_NE(validator, nullptr) << id;
                // Validators have no comparison of their own here, so the pattern texts are
                // compared with those of a newly made Lab validator.
                EXPECT_EQ(validator->GetRegEx(), VhwxFormatLabValidator().GetRegEx()) << id;
            }
    // If the loop above met no field it has proved nothing, so this branch supplies one and the
    // Lab rule is tested in either case.
    if (labFields == 0)
    {
        // Without the tables an id the window lacks is skipped; a window that has one takes the
        // Lab rule.
        auto* table = new wxTextCtrl(Page(frame, 4), 2104, "50 0 0");
        // Has to run again, because the new field did not exist when the window set its
        // validators. The id 2104 lies in the first run, which is how the field is recognised.
        frame->SetValidators();
        auto* lab = dynamic_cast<VhwxRegExValidator*>(table->GetValidator());
        ASSERT_NE(lab, nullptr);
        EXPECT_EQ(lab->GetRegEx(), VhwxFormatLabValidator().GetRegEx());
        // A Lab value is three numbers, with sign and fraction allowed. Two numbers are not
        // enough.
        EXPECT_TRUE(lab->Matches("50 -10.5 20"));
        EXPECT_FALSE(lab->Matches("50 0"));
    }
}

namespace
{
// A shown item and what choosing it sends: a command with value1, or with a text; a text
// starting with '*' is the end of the text sent. A separator gives way to the item after it.
struct ShownItem
{
    const char* text;
    int32_t command;
    // Compared only when no text is given, and skipped when it is kAnyValue.
    int32_t value1;
    // Null means that the message is judged by value1. Otherwise the text decides and value1 is
    // not looked at.
    const char* sent = nullptr;
};

// One choice list with all its items in order. The name only labels failures.
struct ShownList
{
    const char* name;
    int page;
    int id;
    std::vector<ShownItem> items;
    // The device-link model's offer of the extended separation types, before the list is read.
    bool extended = false;
};

// Marks an item that must send its command but whose value is not fixed by the test, as with
// "First Printed Tone".
const int32_t kAnyValue = -9999;
} // namespace

// A new user's run with the program's own string file: every choice list of the printer,
// ink-saving and colour-match pages, and the device-link method list whose layout shares keys
// with the printer's, shows the items it sends, item by item, and no other.
TEST_F(VhwxPelto3DlgLocalisationTest, EveryShownItemOfTheTaskListsSendsWhatItSays)
{
    // Finds the string file beside the test program itself, whatever the current folder is, which
    // matters because SetUp has changed it. The /proc link exists on Linux.
    const std::filesystem::path strings =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Pelto3Strings-UTF8.txt";
    // Removes the fixture's small table, so that its few changed captions cannot stand in for the
    // program's own strings.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(strings.c_str(), false);
    // The pages' own message handlers, for the device-link model's offer below.
    auto* frame = new VhwxPelto3Dlg(nullptr, 0, "Pelto3");
    // Made without Make, so it has to be registered by hand for TearDown to delete it.
    m_Windows.emplace_back(frame);
    // Shared by the CMYK and RGB printer pages. The values sent are not the positions: the first
    // item sends 14 and the second 10.
    const std::vector<ShownItem> compression = {
        {"Default Compression", VhICCProfilerPerceptualCompression, 14},
        {"Blackpoint Compensation", VhICCProfilerPerceptualCompression, 10},
        {"Absolute Compression", VhICCProfilerPerceptualCompression, 16},
        {"Minimal Compression", VhICCProfilerPerceptualCompression, 28}};
    // The separator at position 3 expects the same ending as "Kelvin" at 4, because choosing the
    // line moves on to the item below it.
    const std::vector<ShownItem> viewing = {
        {"Default (D50)", VhICCProfilerViewingCondition, 0, ""},
        {"D65", VhICCProfilerViewingCondition, 0, "D65"},
        {"A", VhICCProfilerViewingCondition, 0, "A"},
        {kLocalisationRule, VhICCProfilerViewingCondition, 0, "* Kelvin"},
        {"Kelvin", VhICCProfilerViewingCondition, 0, "* Kelvin"},
        {"XYZ", VhICCProfilerViewingCondition, 0, "* XYZ"},
        {"Emission", VhICCProfilerViewingCondition, 0, "* Emission"}};
    const auto formats = [](int32_t command) {
        return std::vector<ShownItem>{{"ICC v2", command, 0}, {"ICC v4", command, 4}};
    };
    // "Auto" and "Medium" both expect 0, so the value alone does not tell these two apart; the
    // other sizes have values of their own.
    const auto sizes = [](int32_t command)
    {
        return std::vector<ShownItem>{{"Auto", command, 0},
                                      {"Small", command, -1},
                                      {"Medium", command, 0},
                                      {"Large", command, -2},
                                      {"Very Large", command, -3}};
    };
    // The device-link list has eleven items here against eight in the earlier tests: the model's
    // offer adds "Preserve Separation" and two separators. The separator at position 6 expects
    // type 1, as "Preserve Separation" after it does, and the one at 9 expects 13, as "Parvane"
    // does.
    const ShownList lists[] = {
        {"device-link black generation",
         2,
         10405,
         {{"Destination Profile", VhDeviceLinkDLType, 0},
          {kLocalisationRule, VhDeviceLinkDLType, 6},
          {"UCR", VhICCProfilerGCR, 0, "UCRSmooth"},
          {"GCR", VhICCProfilerGCR, 0, "-2.000000"},
          {"MinK", VhDeviceLinkDLType, 3},
          {"MaxK", VhDeviceLinkDLType, 2},
          {kLocalisationRule, VhDeviceLinkDLType, 1},
          {"Preserve Separation", VhDeviceLinkDLType, 1},
          {"Preserve Black", VhDeviceLinkDLType, 10},
          {kLocalisationRule, VhDeviceLinkDLType, 13},
          {"Parvane", VhDeviceLinkDLType, 13}},
         true},
        {"printer compression", 7, 10470, compression},
        {"printer viewing condition", 7, 10477, viewing},
        {"printer highlights",
         7,
         10479,
         {{"Default", VhICCProfilerFirstPrintingDot, 0},
          {"First Printed Tone", VhICCProfilerFirstPrintingDot, kAnyValue}}},
        {"printer multicolour mode",
         7,
         10483,
         {{"Strong", VhICCProfilerMCMode, 0},
          {"Smooth", VhICCProfilerMCMode, 1},
          {"Sparse Inks", VhICCProfilerMCMode, 2},
          {"OnlyCMYK", VhICCProfilerMCMode, 3}}},
        {"printer black generation",
         7,
         10485,
         {{"Auto", VhICCProfilerGCR, 0, "Auto"},
          {"UCR", VhICCProfilerGCR, 0, "UCRSmooth"},
          {"GCR", VhICCProfilerGCR, 0, "-2.000000"},
          {"MinK", VhICCProfilerGCR, 0, "MinK"},
          {"MaxK", VhICCProfilerGCR, 0, "MaxK"}}},
        {"printer black point",
         7,
         10498,
         {{"Auto", VhICCProfilerKPoint, 0, "* Auto"},
          {"Balance-CMY", VhICCProfilerKPoint, 0, "* BalanceCMY"},
          {"Custom", VhICCProfilerKPoint, 0, "* Lock"}}},
        {"RGB printer compression", 8, 10324, compression},
        {"RGB printer viewing condition", 8, 10333, viewing},
        {"printer profile format", 9, 10221, formats(VhICCProfilerFormat)},
        {"printer profile size", 9, 10223, sizes(VhICCProfilerSize)},
        {"ink-saving method",
         11,
         10341,
         {{"Standard", VhInkSaveMethod, 0},
          {"Advanced", VhInkSaveMethod, 1},
          {"Maximum", VhInkSaveMethod, 2},
          {"Extreme", VhInkSaveMethod, 3}}},
        {"ink-saving ink limit",
         11,
         10343,
         {{"Auto", VhDeviceLinkTAC, 0, "* Auto"},
          {"Custom", VhDeviceLinkTAC, 0, "* BalanceCMY"},
          {"Profile", VhDeviceLinkTAC, 0, "* Profile"}}},
        {"ink-saving link format", 12, 10371, formats(VhDeviceLinkProfileFormat)},
        {"ink-saving link size", 12, 10373, sizes(VhDeviceLinkGridSize)},
        {"colour-match rendering",
         16,
         10312,
         {{"Perceptual", VhColorMatchRendering, 0},
          {"Relative Colorimetric", VhColorMatchRendering, 1},
          {"Saturation", VhColorMatchRendering, 2},
          {"Absolute Colorimetric", VhColorMatchRendering, 3},
          {"Blackpoint Compensation", VhColorMatchRendering, 10}}},
    };
    // Each task's entry page opens its model.
    for (const int page : {1, 6, 10, 16})
        frame->ShowPage(page);
    // Order matters: the entry pages have opened the models before this, so a choice has a model
    // to go to and the engine has a handle to address.
    for (const ShownList& list : lists)
    {
        SCOPED_TRACE(list.name);
        // The list's own page is brought up before anything is offered or chosen, as it would be
        // for a user.
        frame->ShowPage(list.page);
        if (list.extended)
            m_Engine->CallUI(VhSupportsCommand, kDeviceLinkModel, VhDeviceLinkDLType, "1", 1);
        std::vector<std::string> expected;
        for (const ShownItem& item : list.items)
            expected.push_back(item.text);
        // The texts are compared before any item is chosen, so the list is seen as the user first
        // meets it.
        EXPECT_EQ(Items(frame, list.page, list.id), expected);
        wxWindow* control = Page(frame, list.page)->FindWindow(list.id);
        ASSERT_NE(control, nullptr);
        auto* items = dynamic_cast<wxItemContainerImmutable*>(control);
        ASSERT_NE(items, nullptr);
        // Ends the test on a different length, since the loop below uses the expected positions to
        // select items and must not run past the end of the real list.
        ASSERT_EQ(items->GetCount(), list.items.size());
        for (int index = 0; index < int(list.items.size()); ++index)
        {
            const ShownItem& item = list.items[size_t(index)];
            SCOPED_TRACE(item.text);
            // A change to the selected item is none: another item first.
            items->SetSelection(index == 0 && items->GetCount() > 1 ? 1 : 0);
            // Taken after the preparing selection and just before the change, so that only
            // messages caused by this choice are searched.
            const size_t mark = Sent().size();
            // The search starts at the page, as in Items, so the list changed is the one whose
            // items were compared. Change raises the choice event itself and returns when the
            // handlers are done.
            Change(Page(frame, list.page), list.id, int32_t(index));
            // This copy must stay alive until the end of the round, because found points into it.
            const std::vector<VhStubMessage> sent = Sent();
            const VhStubMessage* found = nullptr;
            // The search does not stop at the first hit, so the last message with the wanted
            // command counts. Messages with other commands that the same choice sends are passed
            // over.
            for (size_t i = mark; i < sent.size(); ++i)
                if (sent[i].command == item.command) found = &sent[i];
            ASSERT_NE(found, nullptr) << "nothing sent with command " << item.command;
            if (item.sent)
            {
                const std::string text = item.sent;
                // True only when the star is the first character, since the search is allowed to
                // match at position 0 alone.
                if (text.rfind('*', 0) == 0)
                {
                    // The blank after the star is part of the ending. "* Kelvin" asks for "
                    // Kelvin", so "5000 Kelvin" passes and a bare "Kelvin" does not.
                    const std::string end = text.substr(1);
                    // The length is tested first, because the subtraction is unsigned and would
                    // wrap round for a text shorter than the ending. For "5000 Kelvin" the
                    // comparison starts at 11 - 7 = 4.
                    EXPECT_TRUE(found->text.size() >= end.size() &&
                                found->text.compare(found->text.size() - end.size(),
                                                    std::string::npos, end) == 0)
                        << found->text;
                }
                else
                {
                    EXPECT_EQ(found->text, text);
                }
            }
            else if (item.value1 != kAnyValue)
            {
                // Reached by items that are told apart by number alone, such as the ink-saving
                // methods with 0 to 3.
                EXPECT_EQ(found->value1, item.value1);
            }
        }
    }
}
