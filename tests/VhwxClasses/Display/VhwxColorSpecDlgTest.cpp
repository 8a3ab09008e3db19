/*
 * Builds the colour specification chooser from generated text and checks its radio labels, title,
 * selection result, events and layout. The fixture starts the toolkit and loads a small
 * translation table into the language singleton, which has to happen before a dialog is
 * constructed. Text() produces the nested key = value input, and Radios() reads the buttons back
 * so that index i belongs to specification i, with the "all" button last. The static box is
 * reached through the global gColorSpecBoxSizer, which a later layout build replaces, so it must
 * be read right after the build it belongs to.
 */
#include "VhwxColorSpecDlg.h"

#include "VhError.h"
#include "VhLanguage.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"
#include "VhwxWidgetDump.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include <fstream>
#include <vector>

namespace
{
struct Entry
{
    const char* key;
    const char* english;
};

// Each value differs from its key, so a label that skipped the lookup would fail. "M2" and
// "Density" have no entry, which lets the label test check that unknown texts pass through
// unchanged.
const Entry kTable[] = {
    {"Import %1", "Einlesen von %1"},
    {"Select Measurement Condition", "Messbedingung"},
    {"All available color specifications", "Alle"},
    {"D50", "Licht D50"},
    {"M1", "Bedingung M1"},
    {"Spectral", "Spektral"},
};

// A null pointer leaves the field out of the generated text altogether, which is not the same as
// an empty value.
struct Spec
{
    const char* name;
    const char* illu;
    const char* spec;
    const char* model;
};

class VhwxColorSpecDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        const std::filesystem::path path = VhTestHome() / "ChooserStrings-UTF8.txt";
        VhDataBase table;
        // The language is part of the stored key: "D50" is saved as "D50/eng" with the value
        // "Licht D50".
        for (const Entry& entry : kTable)
            table.SetString(VhString(entry.key) + VhString("/eng"), VhString(entry.english));
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before LoadStringDB reads it.
        std::ofstream(path, std::ios::binary) << table.ToText().CStr();
        // Dropping the instance first keeps strings loaded by an earlier test out of this one.
        VhLanguage::DeleteInstance();
        VhLanguage::GetInstance()->SetLanguage(0);
        VhLanguage::GetInstance()->LoadStringDB(path.c_str(), true);
    }
    void TearDown() override { VhLanguage::DeleteInstance(); }

    // The text the engine sends: the source's entry holding one key = value text per
    // specification.
    static VhString Text(const char* source, const std::vector<Spec>& specs)
    {
        VhDataBase offered;
        for (size_t i = 0; i < specs.size(); ++i)
        {
            VhDataBase fields;
            const char* keys[] = {"Name", "Illu", "Spec", "Model"};
            const char* values[] = {specs[i].name, specs[i].illu, specs[i].spec, specs[i].model};
            for (int k = 0; k < 4; ++k)
                if (values[k]) fields.SetString(VhString(keys[k]), VhString(values[k]));
            // The specifications are numbered "0", "1", "2" in input order; the selection test
            // looks its expected text up by such a number.
            offered.SetString(VhString::Format("%zu", i), fields.ToText());
        }
        VhDataBase text;
        // The source entry is created with an empty value first, so that index 0 exists when the
        // specifications are attached to it.
        text.SetString(VhString(source), VhString());
        text.SetSubDataBaseAt(0, new VhDataBase(offered), true);
        return text.ToText();
    }

    // Looks at direct children only, in child order. A radio button placed inside another window
    // would be missed.
    static std::vector<wxRadioButton*> Radios(wxWindow* dialog)
    {
        std::vector<wxRadioButton*> radios;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* radio = dynamic_cast<wxRadioButton*>(child)) radios.push_back(radio);
        return radios;
    }
};

struct LabelRow
{
    const char* name;
    Spec spec;
    const char* label;
};
} // namespace

TEST_F(VhwxColorSpecDlgTest, LabelsShowTheTranslatedConditionsOfEachSpecification)
{
    // The label is the name followed by the present fields in the order Illu, Spec, Model, joined
    // by "; " in brackets. With no field present the brackets go too, as in "Plain".
    const LabelRow rows[] = {
        {"name and illuminant", {"Coated", "D50", nullptr, nullptr}, "Coated (Licht D50)"},
        {"name alone", {"Plain", nullptr, nullptr, nullptr}, "Plain"},
        {"all three",
         {"Full", "D50", "M1", "Spectral"},
         "Full (Licht D50; Bedingung M1; Spektral)"},
        {"untranslated parts stay", {"Other", nullptr, "M2", "Density"}, "Other (M2; Density)"},
    };
    for (const LabelRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxColorSpecDlg dialog(nullptr, -1, Text("0", {row.spec}), false);
        const auto radios = Radios(&dialog);
        ASSERT_EQ(radios.size(), 1u);
        EXPECT_EQ(radios[0]->GetLabel(), wxString::FromUTF8(row.label));
        EXPECT_TRUE(radios[0]->GetValue());
    }
}

TEST_F(VhwxColorSpecDlgTest, TitleNamesTheSourceAndTheBoxIsRelabelled)
{
    struct Row
    {
        const char* source;
        const char* title;
    };
    // The source "0" is shown as "CxF" in place of %1, while another source appears under its own
    // text.
    for (const Row& row :
         {Row{"0", "Einlesen von CxF"}, Row{"sheet.cxf", "Einlesen von sheet.cxf"}})
    {
        SCOPED_TRACE(row.source);
        VhwxColorSpecDlg dialog(nullptr, -1, Text(row.source, {{"A", "D50", nullptr, nullptr}}),
                                false);
        EXPECT_EQ(dialog.GetTitle(), row.title);
        ASSERT_NE(gColorSpecBoxSizer, nullptr);
        EXPECT_EQ(gColorSpecBoxSizer->GetStaticBox()->GetLabel(), "Messbedingung");
        EXPECT_EQ(dialog.GetMinSize(), dialog.GetSizer()->GetMinSize());
        EXPECT_EQ(dialog.GetSize(), dialog.GetSizer()->GetMinSize());
    }
}

TEST_F(VhwxColorSpecDlgTest, SelectionGivesTheChosenTextOrAll)
{
    const VhString text = Text("f.cxf", {{"A", "D50", nullptr, nullptr},
                                         {"B", nullptr, "M1", nullptr},
                                         {"C", nullptr, nullptr, "Spectral"}});
    VhwxColorSpecDlg dialog(nullptr, -1, text, true);
    auto radios = Radios(&dialog);
    // Three specifications plus the "all" button requested by the last constructor argument.
    ASSERT_EQ(radios.size(), 4u);
    EXPECT_EQ(radios[3]->GetLabel(), "Alle");
    EXPECT_FALSE(radios[3]->GetValue());
    // Setting a radio button from code sends no event, so GetSelection has to give the right
    // answer without a click.
    radios[1]->SetValue(true);
    VhDataBase read;
    read.ReadFromText(text);
    EXPECT_EQ(dialog.GetSelection(),
              read.GetSubDataBaseAt(0)->GetString(VhString("1"), VhString()));
    // "Name = B" is exactly eight characters, hence Left(8) once the surrounding blanks and line
    // ends are gone.
    EXPECT_EQ(VhString("Name = B"), dialog.GetSelection().Trim(" \r\n").Left(8));
    radios[3]->SetValue(true);
    EXPECT_EQ(dialog.GetSelection(), VhString("all"));
}

TEST_F(VhwxColorSpecDlgTest, WithoutSpecificationsOnlyTheBoxAndOkShow)
{
    VhDataBase text;
    // The entry holds a plain value and no nested specifications, so even the requested "all"
    // button is absent, yet the selection is still "all".
    text.SetString(VhString("0"), VhString("x"));
    VhwxColorSpecDlg dialog(nullptr, -1, text.ToText(), true);
    EXPECT_TRUE(Radios(&dialog).empty());
    EXPECT_EQ(dialog.GetSelection(), VhString("all"));
}

TEST_F(VhwxColorSpecDlgTest, AnEmptyTextThrowsAndLeavesNoWindow)
{
    // If the constructor throws after its wxDialog base is built, unwinding must take that base
    // off this list again.
    const size_t before = wxTopLevelWindows.GetCount();
    EXPECT_EQ(VhErrorCodeOf([] { VhwxColorSpecDlg(nullptr, -1, VhString(), true); }), VhIndexError);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), before);
}

TEST_F(VhwxColorSpecDlgTest, OkEndsWithOkAndRadioClicksAreConsumed)
{
    VhwxColorSpecDlg dialog(nullptr, -1, Text("0", {{"A", nullptr, nullptr, nullptr}}), false);
    // Both flags start opposite to the expected result, so the test fails if the queued function
    // never runs.
    bool radioHandled = false, otherHandled = true;
    // The clicks arrive once the dialog's own modal loop runs.
    dialog.CallAfter(
        [&]
        {
            wxCommandEvent radio(wxEVT_RADIOBUTTON, -1);
            radioHandled = dialog.GetEventHandler()->ProcessEvent(radio);
            wxCommandEvent other(wxEVT_BUTTON, 10999);
            otherHandled = dialog.GetEventHandler()->ProcessEvent(other);
            // The OK click goes last because it ends the modal loop that ShowModal is waiting in.
            wxWindow* ok = dialog.FindWindow(10000);
            wxCommandEvent click(wxEVT_BUTTON, 10000);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
        });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(radioHandled);
    EXPECT_FALSE(otherHandled);
}

TEST_F(VhwxColorSpecDlgTest, LayoutEqualsItsTable)
{
    auto* dialog = new wxDialog(nullptr, -1, "", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE, "dialog");
    // With true as the last argument the sizer is attached to the dialog, which then owns it. The
    // second build below passes false and gets a loose sizer back.
    wxSizer* top = ColorSpecDlgLayout(dialog, false, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    EXPECT_EQ(VhwxDumpWindow(dialog), VhwxNormaliseDump(VhReadTestFile(
                                          VH_TEST_DATA_DIR "/layouts/ColorSpecDlgLayout.txt")));
    // A second build stores its own box.
    wxStaticBoxSizer* first = gColorSpecBoxSizer;
    auto* other = new wxDialog(nullptr, -1, "");
    wxSizer* loose = ColorSpecDlgLayout(other, true, false);
    EXPECT_NE(gColorSpecBoxSizer, first);
    EXPECT_EQ(other->GetSizer(), nullptr);
    // Nothing owns the unattached sizer, so it is deleted by hand.
    delete loose;
    other->Destroy();
    dialog->Destroy();
}

TEST_F(VhwxColorSpecDlgTest, ScreenshotOfTheChooser)
{
    auto* dialog =
        new VhwxColorSpecDlg(nullptr, -1,
                             Text("sheet.cxf", {{"Coated", "D50", "M1", "Spectral"},
                                                {"Uncoated", "D50", nullptr, nullptr},
                                                {"Newsprint", nullptr, nullptr, nullptr}}),
                             true);
    dialog->Move(40, 40);
    VhwxShowAndPaint(dialog);
    // Only the saving is checked; the picture is not compared with a reference.
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/color-spec-chooser.png"));
    dialog->Destroy();
}
