/*
 * Exercises the regular expression validators through the events a field receives: key presses,
 * text changes, pastes and focus changes. Field puts a text control with a validator on the
 * fixture's frame, and Type, Paste and Focus send it synthetic events. SetValidator stores a
 * clone, so a test must ask the field for the live validator and not look at the object it
 * configured. Order matters too: a key press or a gained focus records the text that a later
 * refusal restores.
 */
#include "VhwxRegExValidator.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using MakeValidator = std::function<std::unique_ptr<VhwxRegExValidator>()>;

// These are factories and not shared objects, so a row starts with a new validator that carries no
// remembered text or invalid flag from an earlier row.
const MakeValidator kInteger = [] { return std::make_unique<VhwxIntegerValidator>(false); };
const MakeValidator kSignedInteger = [] { return std::make_unique<VhwxIntegerValidator>(true); };
const MakeValidator kLab = [] { return std::make_unique<VhwxFormatLabValidator>(); };
const MakeValidator kCMYK = [] { return std::make_unique<VhwxFormatCMYKValidator>(); };

class VhwxRegExValidatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "fields");
    }
    // Destroying the frame also deletes the fields created on it, so the tests do not delete them.
    void TearDown() override { m_Frame->Destroy(); }

    // A field holding the text, with a copy of the validator; the validators stay silent.
    wxTextCtrl* Field(const MakeValidator& make, const wxString& text, int style = -1)
    {
        auto* field = new wxTextCtrl(m_Frame, wxID_ANY, text);
        std::unique_ptr<VhwxRegExValidator> validator = make();
        // The style has to be set before SetValidator clones the validator; a later change to this
        // object would not reach the field. A negative style keeps the validator's own default.
        if (style >= 0) validator->SetStyle(style);
        field->SetValidator(*validator);
        return field;
    }

    // True when the key reaches the control.
    static bool Type(wxWindow* field, int key, wxChar character)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = key;
        event.m_uniChar = character;
        event.SetEventObject(field);
        // ProcessEvent returns true when a handler took the event without skipping it, which here
        // means the key was refused, hence the negation.
        return !field->GetEventHandler()->ProcessEvent(event);
    }

    static bool Paste(wxWindow* field)
    {
        wxClipboardTextEvent event(wxEVT_TEXT_PASTE, field->GetId());
        event.SetEventObject(field);
        return !field->GetEventHandler()->ProcessEvent(event);
    }

    static void Focus(wxWindow* field, wxEventType type)
    {
        // Sending the focus events by hand keeps the tests independent of which window the desktop
        // really gives the focus to.
        wxFocusEvent event(type, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }

    static VhwxRegExValidator* ValidatorOf(wxWindow* field)
    {
        // The unchecked cast relies on the field having been given one of these validators, as
        // Field does.
        return static_cast<VhwxRegExValidator*>(field->GetValidator());
    }

    wxFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(VhwxRegExValidatorTest, TypedCharacters)
{
    struct Row
    {
        const char* name;
        MakeValidator make;
        int key;
        wxChar character;
        bool passes;
    };
    // Integer fields judge the single character, while Lab and CMYK fields let 'x' through, since
    // one character says little about a text of several numbers; their check comes with the change
    // of the whole text. Editing and movement keys carry the character 0 and must pass although
    // they are no digits.
    const Row rows[] = {
        {"digit", kInteger, '7', '7', true},
        {"minus without negatives", kInteger, '-', '-', false},
        {"minus with negatives", kSignedInteger, '-', '-', true},
        {"letter", kInteger, 'a', 'a', false},
        {"blank", kInteger, ' ', ' ', false},
        {"delete", kInteger, WXK_DELETE, 0, true},
        {"home", kInteger, WXK_HOME, 0, true},
        {"end", kInteger, WXK_END, 0, true},
        {"left", kInteger, WXK_LEFT, 0, true},
        {"right", kInteger, WXK_RIGHT, 0, true},
        {"back space", kInteger, WXK_BACK, 0, true},
        {"Lab fields take any key", kLab, 'x', 'x', true},
        {"CMYK fields take any key", kCMYK, 'x', 'x', true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxTextCtrl* field = Field(row.make, "12");
        EXPECT_EQ(Type(field, row.key, row.character), row.passes);
        // The field is new in this row, so the flag reflects this one key and nothing typed
        // before.
        EXPECT_EQ(ValidatorOf(field)->IsInvalid(), !row.passes);
    }
}

TEST_F(VhwxRegExValidatorTest, ChangesOfTheWholeText)
{
    struct Row
    {
        const char* name;
        MakeValidator make;
        const char* before;
        const char* after;
        const char* kept;
    };
    // The undone rows follow from the patterns. An empty Lab field is stuck because "5" is not
    // three numbers, so the empty text comes back. In CMYK the blanks between numbers are
    // optional, so "1000 100 50 0" is read as 100, 0, 100 and 50; the four groups are then used up
    // and the last 0 is left over.
    const Row rows[] = {
        {"Lab: three numbers", kLab, "50 10 20", "50.5 -3,25 10", "50.5 -3,25 10"},
        {"Lab: tab between", kLab, "50 10 20", "50\t10 20", "50\t10 20"},
        {"Lab: two numbers are undone", kLab, "50 10 20", "50 10", "50 10 20"},
        {"Lab: an empty field cannot be typed into", kLab, "", "5", ""},
        {"Lab: a negative L", kLab, "50 10 20", "-50 10 20", "50 10 20"},
        {"Lab: three decimals", kLab, "50 10 20", "50.125 10 20", "50 10 20"},
        {"CMYK: four numbers", kCMYK, "", "0 100 50 0", "0 100 50 0"},
        {"CMYK: empty", kCMYK, "0 100 50 0", "", ""},
        {"CMYK: four digits are undone", kCMYK, "0 100 50 0", "1000 100 50 0", "0 100 50 0"},
        {"CMYK: five numbers are undone", kCMYK, "0 1 2 3", "0 1 2 3 4", "0 1 2 3"},
        {"integer: digits", kInteger, "1", "12", "12"},
        {"integer: letters are undone", kInteger, "12", "12a", "12"},
        {"signed integer: minus", kSignedInteger, "12", "-12", "-12"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxTextCtrl* field = Field(row.make, row.before);
        // A key press remembers the text it changes.
        Type(field, WXK_DELETE, 0);
        // SetValue sends wxEVT_TEXT, which sets off the check of the whole text. ChangeValue would
        // send none and the refused text would stay.
        field->SetValue(row.after);
        EXPECT_EQ(VhwxUtf8(field->GetValue()), row.kept);
    }
}

TEST_F(VhwxRegExValidatorTest, PastesCarryNoTextSoLabRefusesThem)
{
    struct Row
    {
        const char* name;
        MakeValidator make;
        bool passes;
    };
    // The results agree with matching an empty text: the integer and CMYK patterns accept one,
    // while the Lab pattern demands three numbers.
    const Row rows[] = {
        {"integer", kInteger, true},
        {"CMYK", kCMYK, true},
        {"Lab", kLab, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxTextCtrl* field = Field(row.make, "1");
        EXPECT_EQ(Paste(field), row.passes);
    }
}

TEST_F(VhwxRegExValidatorTest, LeavingTheFieldWithARefusedText)
{
    struct Row
    {
        const char* name;
        int style;
        const char* focused;
        const char* left;
        const char* kept;
    };
    // The rows add bits to the base style 7. Bit 8 refuses an empty text; bit 16 refuses zero and
    // also an empty text, so 7 | 16 covers both while 7 | 8 lets "0" stay.
    const Row rows[] = {
        {"zero refused", 7 | 16, "12", "0", "12"},
        {"zero with a decimal comma refused", 7 | 16, "12", "0,0", "12"},
        {"empty counts as zero", 7 | 16, "12", "", "12"},
        {"a number stays", 7 | 16, "12", "7", "7"},
        {"empty refused", 7 | 8, "12", "", "12"},
        {"zero allowed without bit 16", 7 | 8, "12", "0", "0"},
        {"empty allowed without bit 8", 7, "12", "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxTextCtrl* field = Field(kInteger, row.focused, row.style);
        int changes = 0;
        field->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
        // Gaining the focus stores the text to go back to, so this event must come before the text
        // is changed.
        Focus(field, wxEVT_SET_FOCUS);
        // ChangeValue sends no wxEVT_TEXT, so the text is not checked until the focus leaves. It
        // also keeps the counter at 0, so a count above 0 could come just from the restoring step.
        field->ChangeValue(row.left);
        Focus(field, wxEVT_KILL_FOCUS);
        EXPECT_EQ(VhwxUtf8(field->GetValue()), row.kept);
        EXPECT_EQ(changes, 0) << "restored without a change event";
    }
}

TEST_F(VhwxRegExValidatorTest, ValidateExplainsARefusal)
{
    struct Row
    {
        const char* name;
        bool mustMatch;
        const char* pattern;
        const char* text;
        bool valid;
        const char* message;
    };
    // The message is null for valid texts; the loop moves on before it would be read.
    const Row rows[] = {
        {"matches", true, "^[0-9]+$", "42", true, nullptr},
        {"does not match", true, "^[0-9]+$", "4x", false,
         "'4x' does not match the given regular expression."},
        {"must not match", false, "^[0-9]+$", "42", false,
         "'42' does match the given regular expression."},
        {"must not match and does not", false, "^[0-9]+$", "4x", true, nullptr},
        {"a pattern that does not compile is dropped and the empty one matches", true, "([0-9]",
         "42", true, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxRegExValidator validator(row.mustMatch, nullptr);
        validator.SetRegEx(row.pattern);
        auto* field = new wxTextCtrl(m_Frame, wxID_ANY, row.text);
        field->SetValidator(validator);
        VhwxDialogScript script;
        // A refusal opens a message box, which would wait for a user. The answer is queued before
        // Validate runs, and just for the rows that are refused.
        if (!row.valid) script.ThenReturn(wxID_OK);
        EXPECT_EQ(field->GetValidator()->Validate(m_Frame), row.valid);
        if (row.valid) continue;
        ASSERT_EQ(script.GetShown().size(), 1u);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), row.message);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].caption), "Validation conflict");
    }
    // A disabled field counts as valid whatever it holds; "abc" would not match the integer
    // pattern.
    auto* disabled = Field(kInteger, "abc");
    disabled->Disable();
    EXPECT_TRUE(disabled->GetValidator()->Validate(m_Frame));
    // On a static text Validate must return false. No dialog answer is queued at this point, so
    // the refusal has to come without a message box.
    auto* label = new wxStaticText(m_Frame, wxID_ANY, "abc");
    label->SetValidator(VhwxIntegerValidator(false));
    EXPECT_FALSE(label->GetValidator()->Validate(m_Frame));
}

TEST_F(VhwxRegExValidatorTest, PatternsAreStoredExactly)
{
    EXPECT_EQ(VhwxUtf8(VhwxIntegerValidator(false).GetRegEx()), "^[0-9]*$");
    EXPECT_EQ(VhwxUtf8(VhwxIntegerValidator(true).GetRegEx()), "^\\-?[0-9]*$");
    EXPECT_EQ(VhwxUtf8(VhwxFormatLabValidator().GetRegEx()),
              "^[0-9]{1,3}[.,]?[0-9]{0,2}[ \\t]+\\-?[0-9]{1,3}[.,]?[0-9]{0,2}[ \\t]+\\-?"
              "[0-9]{1,3}[.,]?[0-9]{0,2}$");
    EXPECT_EQ(VhwxUtf8(VhwxFormatCMYKValidator().GetRegEx()),
              "^[ \\t]*[0-9]{0,3}[ \\t]*[0-9]{0,3}[ \\t]*[0-9]{0,3}[ \\t]*[0-9]{0,3}[ \\t]*$");
    // The default 7 of the integer validator is also the base to which the focus rows add 8 or 16.
    EXPECT_EQ(VhwxFormatLabValidator().GetStyle(), 6);
    EXPECT_EQ(VhwxIntegerValidator(true).GetStyle(), 7);
    VhwxRegExValidator broken;
    // A pattern that does not compile is replaced by the empty one, which matches whatever text it
    // is given, so a typing error in a pattern turns the check off instead of blocking the field.
    broken.SetRegEx("([");
    EXPECT_EQ(broken.GetRegEx(), "");
    EXPECT_TRUE(broken.Matches("anything"));
    EXPECT_TRUE(VhwxFormatLabValidator().Matches("50 -3 10"));
    // The minus must touch its digits: blanks may stand before it, but "- 3" has one after it.
    EXPECT_FALSE(VhwxFormatLabValidator().Matches("50 - 3 10"));
}

TEST_F(VhwxRegExValidatorTest, ClonesAndTransfers)
{
    // The validator keeps the address of this string, and so do its clones: the spin control's
    // copy writes 23 back here. The string must therefore outlive them all.
    wxString value = "17";
    VhwxRegExValidator original(false, &value);
    original.SetRegEx("^x$");
    original.SetStyle(16);
    // Clone returns a new object that belongs to the caller, so the pointer goes straight into a
    // unique_ptr.
    std::unique_ptr<VhwxRegExValidator> copy(static_cast<VhwxRegExValidator*>(original.Clone()));
    EXPECT_EQ(copy->GetRegEx(), "^x$");
    EXPECT_EQ(copy->GetStyle(), 16);
    EXPECT_EQ(copy->GetMode(), VhwxRegExValidator::kMustNotMatch);
    // Creation by name works just for a class that is registered with the wxWidgets runtime type
    // information and has a default constructor.
    const std::unique_ptr<wxObject> byName(wxCreateDynamicObject("VhwxRegExValidator"));
    EXPECT_NE(dynamic_cast<VhwxRegExValidator*>(byName.get()), nullptr);

    // A spin control holds a number, so the transfer converts both ways: the text "17" becomes 17,
    // and 23 comes back as "23".
    auto* spin = new wxSpinCtrl(m_Frame, wxID_ANY, "3");
    spin->SetValidator(original);
    EXPECT_TRUE(spin->GetValidator()->TransferToWindow());
    EXPECT_EQ(spin->GetValue(), 17);
    spin->SetValue(23);
    EXPECT_TRUE(spin->GetValidator()->TransferFromWindow());
    EXPECT_EQ(value, "23");
    // A static text is not a control the validator can transfer to or from, so both directions
    // must report failure.
    auto* label = new wxStaticText(m_Frame, wxID_ANY, "x");
    label->SetValidator(original);
    EXPECT_FALSE(label->GetValidator()->TransferToWindow());
    EXPECT_FALSE(label->GetValidator()->TransferFromWindow());
}
