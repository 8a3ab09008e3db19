/*
 * Drives the handlers behind the printer and device-link task pages and checks the messages they
 * send and the state they leave in the controls. Most tests build a frame with both models bound,
 * set controls through VhwxControlProxy, keep the length of Sent() as a mark, call a handler
 * directly and compare SentSince(mark) with texts built by Describe. The mark is taken after the
 * set-up, because opening pages and changing controls can send messages too. The handlers take
 * control ids, commands and model handles as arguments, so one table of rows can run against both
 * tasks.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"

#include <wx/checkbox.h>
#include <wx/choice.h>

namespace
{
// Adds the frame these tests start from and two ways to put items into a choice. Fill replaces the
// content and gives the items their numbers; EnsureItems just tops a choice up so that a given
// index can be selected.
class VhwxPelto3DlgTaskControlsTest : public VhwxPelto3DlgTest
{
protected:
    // The window on the printer pages, with the device-link model bound too.
    RecordingPelto3Dlg* MakeWithModels(bool partner = false)
    {
        // Opening on page 6 binds the printer model and the visit to page 1 binds the device-link
        // model. The return to page 6 puts a printer page in front again, as the tests expect.
        RecordingPelto3Dlg* frame = Make(partner, 6);
        frame->ShowPage(1);
        frame->ShowPage(6);
        // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
        // function that returns a pointer.
        EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kDeviceLinkGroup), kDeviceLinkModel);
        return frame;
    }

    struct Item
    {
        const char* text;
        // The number the handlers send for the item, independent of its row. Negative numbers mark
        // separator rows in the tables here.
        int32_t data;
    };

    // Rebuilds the choice with exactly these items. A failed ASSERT leaves only this function, so
    // the calling test runs on with the choice unfilled.
    static void Fill(wxWindow* frame, int id, const std::vector<Item>& items, int selected)
    {
        auto* choice = dynamic_cast<wxChoice*>(frame->FindWindow(id));
        ASSERT_NE(choice, nullptr) << id;
        choice->Clear();
        VhwxControlProxy proxy(frame, id);
        for (size_t i = 0; i < items.size(); ++i)
        {
            // The item has to exist before its number can be set, since SetItemData finds it by
            // its index.
            choice->Append(wxString::FromUTF8(items[i].text));
            proxy.SetItemData(int32_t(i), items[i].data);
        }
        // Done last, as Clear and the appends leave no usable selection behind.
        choice->SetSelection(selected);
    }

    // Stand-in items where localisation has not filled the choice.
    static void EnsureItems(wxWindow* frame, int id, int count)
    {
        VhwxControlProxy choice(frame, id);
        ASSERT_NE(choice.GetControl(), nullptr) << id;
        // Items already present keep their text. The loop ends because SetItem at the index one
        // past the last adds an item: with 2 present and a count of 5 it adds "Item 2", "Item 3"
        // and "Item 4".
        while (choice.GetCount() < count)
            choice.SetItem(choice.GetCount(), VhString::Format("Item %d", int(choice.GetCount())));
    }
};

// The configuration choices and their commands, one of each task tested here.
struct ConfigurationTask
{
    const char* name;
    // The id of the choice listing the configurations. The handlers read the selected item from it
    // and send the command below to the model handle.
    int choice;
    int32_t command;
    int32_t model;
};

// The configuration tests run the same steps and expectations over both entries, so the two tasks
// must differ in nothing but these three numbers.
const ConfigurationTask kConfigurationTasks[] = {
    {"printer, page 7", 10278, 4142, kPrinterModel},
    {"device link, page 2", 10387, 4249, kDeviceLinkModel},
};

// The printer task's black-point group, and the device link's.
const RecordingPelto3Dlg::BlackPointGroup kPrinterPoint = {
    10498, 10500, 10501, 10503, 10504, 10506, 10507, 10509, 4128, 4152, 4153, false};
// In order: the mode choice, then slider and field of the ink limit, of the black ink limit and of
// the maximum black, then the custom text field. The three commands carry the K-point text, the
// ink limit and the black ink limit. With the flag true, the mode rows below expect Auto to switch
// the maximum-black field on; for the printer, where it is false, that field stays off.
const RecordingPelto3Dlg::BlackPointGroup kDeviceLinkPoint = {
    10424, 10426, 10427, 10429, 10430, 10432, 10433, 10435, 4244, 4250, 4251, true};
} // namespace

TEST_F(VhwxPelto3DlgTaskControlsTest, SelectingAConfigurationSendsItsNumberAndSeparatorsNothing)
{
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const ConfigurationTask& task : kConfigurationTasks)
    {
        SCOPED_TRACE(task.name);
        // The item numbers differ from the rows on purpose: "Mine" is row 2 with number 4, and the
        // message must carry 4. Row 1 has number -1 and is selected first, which must send
        // nothing.
        const std::vector<Item> items = {{"Standard", 0}, {"-----------------", -1}, {"Mine", 4}};
        Fill(frame, task.choice, items, 1);
        const size_t mark = Sent().size();
        frame->SelectConfiguration(task.choice, task.command, task.model);
        EXPECT_TRUE(SentSince(mark).empty());
        VhwxControlProxy(frame, task.choice).SetValue(2);
        frame->SelectConfiguration(task.choice, task.command, task.model);
        // The mark is still the one from before the first call, so this also proves that neither
        // the separator nor the SetValue in between sent a message.
        EXPECT_EQ(SentSince(mark),
                  (std::vector<std::string>{Describe(task.command, task.model, 4, 0, "")}));
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, RenamingOffersTheBareNameAndACancelSendsNothing)
{
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const ConfigurationTask& task : kConfigurationTasks)
    {
        SCOPED_TRACE(task.name);
        // The suffixes are stacked to show that all of them are removed, also a repeated one:
        // "Mine (imported) (edited) (edited)" has to be offered as "Mine".
        Fill(frame, task.choice, {{"Other", 0}, {"Mine (imported) (edited) (edited)", 3}}, 1);
        VhwxDialogScript script;
        wxString offered;
        // The script answers dialogs in the order they open. The first receives "Neu" and leaves
        // the text it offered in the variable; the second is cancelled.
        script.ThenEnterText(offered, "Neu");
        script.ThenReturn(wxID_CANCEL);
        const size_t mark = Sent().size();
        frame->RenameConfiguration(task.choice, task.command, task.model);
        EXPECT_EQ(VhwxUtf8(offered), "Mine");
        frame->RenameConfiguration(task.choice, task.command, task.model);
        // One message for two calls, the one for the accepted name. A rename sends 0 as value1 and
        // the item's number, 3, as value2, while a selection sends the number as value1.
        EXPECT_EQ(SentSince(mark),
                  (std::vector<std::string>{Describe(task.command, task.model, 0, 3, "Neu")}));
        ASSERT_EQ(script.GetShown().size(), 2u);
        EXPECT_EQ(VhwxUtf8(script.GetShown()[0].caption), "Configuration Name");
    }
}

// A configuration of the user's is deleted after a Yes, then the nearest earlier one is selected;
// a No sends nothing. A predefined one is not asked about: its model refuses to delete it.
TEST_F(VhwxPelto3DlgTaskControlsTest,
       DeletingAsksThenSendsTheDeleteAndSelectsTheNearestEarlierConfiguration)
{
    struct Row
    {
        const char* name;
        std::vector<Item> items;
        // An index into items, not an item number.
        int selected;
        // The answer to the question; 0 when none is asked.
        int answer;
        // value1 and value2 of the messages, in order.
        std::vector<std::pair<int32_t, int32_t>> sent;
    };
    const char* const predefined = "--[ PREDEFINED ]----";
    // A value2 of 2 deletes and a value2 of 0 selects. In the second row "B" is deleted with {6,
    // 2}; the search then goes up, passes the separator with -1 and reaches "A", giving {5, 0}.
    // With nothing but separators above, no selection follows. A selected separator is not
    // deleted, but the configuration above it is still selected. The saved "Mine" and the
    // predefined "Std2" both have number 1, so the heading above an item decides about the
    // question, not its number.
    const std::vector<Row> rows = {
        {"the first configuration is selected again",
         {{"A", 5}, {"B", 6}},
         0,
         wxID_YES,
         {{5, 2}, {5, 0}}},
        {"the one above takes its place",
         {{"A", 5}, {"---", -1}, {"B", 6}},
         2,
         wxID_YES,
         {{6, 2}, {5, 0}}},
        {"only separators above", {{"---", -1}, {"---", -2}, {"B", 6}}, 2, wxID_YES, {{6, 2}}},
        {"answered No", {{"A", 5}, {"B", 6}}, 1, wxID_NO, {}},
        {"a saved one under the predefined",
         {{predefined, -1}, {"Std", 0}, {"--[ SAVED ]----", -1}, {"Mine", 1}},
         3,
         wxID_YES,
         {{1, 2}, {0, 0}}},
        {"a predefined one is not asked about",
         {{predefined, -1}, {"Std", 0}, {"Std2", 1}},
         2,
         0,
         {{1, 2}, {0, 0}}},
        {"a separator selected is not deleted", {{"A", 5}, {"---", -1}}, 1, 0, {{5, 0}}},
        {"a separator first", {{"---", -1}, {"A", 5}}, 0, 0, {}},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const ConfigurationTask& task : kConfigurationTasks)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(task.name) + ": " + row.name);
            Fill(frame, task.choice, row.items, row.selected);
            VhwxDialogScript script;
            // Without an answer the script stays empty, and the count of dialogs below then proves
            // that no question was asked.
            if (row.answer != 0) script.ThenReturn(row.answer);
            const size_t mark = Sent().size();
            frame->DeleteConfiguration(task.choice, task.command, task.model);
            std::vector<std::string> expected;
            for (const auto& [value1, value2] : row.sent)
                expected.push_back(Describe(task.command, task.model, value1, value2, ""));
            EXPECT_EQ(SentSince(mark), expected);
            // An ASSERT, because the first dialog is read right after it.
            ASSERT_EQ(script.GetShown().size(), row.answer != 0 ? 1u : 0u);
            if (row.answer == 0) continue;
            const VhwxDialogScript::Shown& asked = script.GetShown()[0];
            EXPECT_EQ(asked.type, "message");
            // The question quotes the text of the selected item, so the user sees which
            // configuration is about to go.
            EXPECT_EQ(VhwxUtf8(asked.message),
                      "Do you really want to delete this setting?\n\n\"" +
                          std::string(row.items[size_t(row.selected)].text) + "\"");
            EXPECT_TRUE(asked.style & wxNO_DEFAULT) << "No is the default of a deletion";
        }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, SaveFlagsCountTheOptionsOffered)
{
    struct Option
    {
        bool shown, enabled, checked;
    };
    struct Row
    {
        const char* name;
        // The preview, report and CMYK-only check boxes. The device-link task has just the first
        // two.
        Option preview, report, cmykOnly;
        int32_t printerFlags;
        int32_t deviceLinkFlags;
    };
    // The flags are a sum. Preview and report offered but unchecked give 3; a checked preview adds
    // 4 and a checked report adds 8, so the rows with one of them checked give 7 and 11. A checked
    // CMYK-only option adds 16: 3 + 4 + 8 + 16 = 31 for the printer, and 15 for the device link,
    // which has no such option. An unchecked CMYK-only option adds nothing. A hidden box counts
    // for nothing even when it is checked.
    const Row rows[] = {
        {"all hidden", {false, true, true}, {false, true, true}, {false, true, true}, 0, 0},
        {"offered, none checked",
         {true, true, false},
         {true, true, false},
         {true, true, false},
         3,
         3},
        {"all checked", {true, true, true}, {true, true, true}, {true, true, true}, 31, 15},
        {"preview checked only",
         {true, true, true},
         {true, true, false},
         {true, true, false},
         7,
         7},
        {"report checked only",
         {true, true, false},
         {true, true, true},
         {false, true, true},
         11,
         11},
        {"disabled options are not offered in the printer task",
         {true, false, true},
         {true, false, true},
         {true, false, true},
         0,
         15},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    // Sets all three states, since the boxes keep what the row before left in them.
    const auto set = [&](int id, const Option& option)
    {
        VhwxControlProxy control(frame, id);
        ASSERT_NE(control.GetControl(), nullptr) << id;
        control.Show(option.shown);
        control.Enable(option.enabled);
        control.SetBool(option.checked);
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        set(10226, row.preview);
        set(10224, row.report);
        set(10225, row.cmykOnly);
        // The printer task passes true and leaves disabled boxes out. The device-link call below
        // passes false and counts them, so the last row gives 0 here and 15 there. Its 0 stands
        // where the printer task has the CMYK-only box.
        EXPECT_EQ(frame->GetSaveFlags({10226, 10224, true, 10225}), row.printerFlags);
        set(10292, row.preview);
        set(10291, row.report);
        EXPECT_EQ(frame->GetSaveFlags({10292, 10291, false, 0}), row.deviceLinkFlags);
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, SavingSendsThePartnerOptionsFirstToTheFramesOwnHandle)
{
    for (const bool partner : {false, true})
    {
        SCOPED_TRACE(partner ? "partner edition" : "standard edition");
        RecordingPelto3Dlg* frame = MakeWithModels(partner);
        // Set for both editions, so the standard edition's single message shows that it ignores
        // the stored creator.
        VhwxApp::GetInstance()->GetDataBase()->SetString("ProfileCreator", "ABCD");
        VhwxControlProxy(frame, 10219).SetText("Druck A");
        const size_t mark = Sent().size();
        frame->SaveProfile(4137, kPrinterModel, 10219, 13);
        std::vector<std::string> expected;
        if (partner)
            expected = {Describe(4146, frame->GetPartner(), 1, 0, "ABCD"),
                        Describe(4146, frame->GetPartner(), 2, 0,
                                 "Copyright (c) Kelvanor. All rights reserved.")};
        // The name is read from control 10219, and the 13 given to SaveProfile arrives unchanged
        // as value2.
        expected.push_back(Describe(4137, kPrinterModel, 0, 13, "Druck A"));
        EXPECT_EQ(SentSince(mark), expected);
        // The data base belongs to the application and outlives the frame, so a creator left here
        // would reach later tests. The checks above are EXPECTs and let this line run after a
        // failure.
        VhwxApp::GetInstance()->GetDataBase()->Remove("ProfileCreator");
        frame->Destroy();
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, NameFormatSizeAndEmbeddingSendTheirValues)
{
    struct Row
    {
        const char* name;
        int control;
        int value;
        std::string expected;
    };
    // The value sent is not the index chosen. The sizes at 0 to 4 send 0, -1, 0, -2 and -3, so
    // Auto and Medium send the same, and the formats at 0 and 1 send 0 and 4. The embedding
    // message has 3 as value1 in both states and tells them apart by value2, 3 or 0.
    const Row rows[] = {
        {"format ICC v2", 10221, 0, Describe(4144, kPrinterModel, 0, 0, "")},
        {"format ICC v4", 10221, 1, Describe(4144, kPrinterModel, 4, 0, "")},
        {"size Auto", 10223, 0, Describe(4143, kPrinterModel, 0, 0, "")},
        {"size Small", 10223, 1, Describe(4143, kPrinterModel, -1, 0, "")},
        {"size Medium", 10223, 2, Describe(4143, kPrinterModel, 0, 0, "")},
        {"size Large", 10223, 3, Describe(4143, kPrinterModel, -2, 0, "")},
        {"size Very Large", 10223, 4, Describe(4143, kPrinterModel, -3, 0, "")},
        {"device-link size Large", 10290, 3, Describe(4235, kDeviceLinkModel, -2, 0, "")},
        {"device-link format ICC v4", 10288, 1, Describe(4252, kDeviceLinkModel, 4, 0, "")},
        {"embedded", 10293, 1, Describe(4146, kDeviceLinkModel, 3, 3, "")},
        {"not embedded", 10293, 0, Describe(4146, kDeviceLinkModel, 3, 0, "")},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhwxControlProxy control(frame, row.control);
        ASSERT_NE(control.GetControl(), nullptr);
        // The check box has no items. The choices need five, as the highest index in the table is
        // 4.
        if (row.control != 10293) EnsureItems(frame, row.control, 5);
        control.SetValue(row.value);
        const size_t mark = Sent().size();
        if (row.control == 10293)
            frame->SendEmbedProfiles(row.control, kDeviceLinkModel);
        else if (row.control == 10221)
            frame->SendProfileFormat(row.control, 4144, kPrinterModel);
        else if (row.control == 10288)
            frame->SendProfileFormat(row.control, 4252, kDeviceLinkModel);
        else if (row.control == 10223)
            frame->SendProfileSize(row.control, 4143, kPrinterModel);
        else
            frame->SendProfileSize(row.control, 4235, kDeviceLinkModel);
        // Exactly one message per call, which also shows that reading the control sent nothing
        // further.
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{row.expected});
    }
    VhwxControlProxy(frame, 10286).SetText("Link 1");
    const size_t mark = Sent().size();
    frame->SendControlText(10286, 4254, kDeviceLinkModel);
    EXPECT_EQ(SentSince(mark),
              std::vector<std::string>{Describe(4254, kDeviceLinkModel, 0, 0, "Link 1")});
}

TEST_F(VhwxPelto3DlgTaskControlsTest, AChangedPairMemberSendsItsValueAndTheOtherFollows)
{
    RecordingPelto3Dlg* frame = MakeWithModels();
    VhwxControlProxy slider(frame, 10490);
    VhwxControlProxy spin(frame, 10491);
    ASSERT_TRUE(slider.GetControl() && spin.GetControl());
    slider.SetValue(30);
    size_t mark = Sent().size();
    // The first id names the control that changed, the next two the slider and the field. The
    // handler sends the changed control's value and copies it to the other one.
    frame->FollowPair(10490, 10490, 10491, 4126, kPrinterModel);
    EXPECT_EQ(spin.GetValue(), 30);
    // Set without an event: the printer page would send it on its own.
    spin.ChangeValue(45);
    frame->FollowPair(10491, 10490, 10491, 4126, kPrinterModel);
    EXPECT_EQ(slider.GetValue(), 45);
    // Two calls, two messages: moving the follower must not send its value a second time.
    EXPECT_EQ(SentSince(mark),
              (std::vector<std::string>{Describe(4126, kPrinterModel, 30, 0, ""),
                                        Describe(4126, kPrinterModel, 45, 0, "")}));
}

TEST_F(VhwxPelto3DlgTaskControlsTest, TheAutomaticKPointTextSplitsTheBlackInkLimit)
{
    struct Row
    {
        int mode, blackInkLimit, maxBlack;
        const char* text;
    };
    // The limit is clamped to 100..400 and the maximum black to 0..100 before the split, so 500
    // and 120 give the text for 400 and 100. The rest goes to three inks, the first two rounded up
    // and the third taking what remains: 300 - 100 = 200 gives 67, 67 and 66, and 400 - 0 gives
    // 134, 134 and 132. The fourth number is the black; mode 0 ends the text with "Auto" and mode
    // 1 with "BalanceCMY".
    const Row rows[] = {
        {0, 300, 100, "67 67 66 100 Auto"},       {0, 400, 0, "134 134 132 0 Auto"},
        {1, 300, 100, "67 67 66 100 BalanceCMY"}, {0, 500, 120, "100 100 100 100 Auto"},
        {0, 50, -10, "34 34 32 0 Auto"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(
            std::string(
                VhwxPelto3Dlg::AutoKPointText(row.mode, row.blackInkLimit, row.maxBlack).CStr()),
            row.text);
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, TheBlackGenerationAmountBecomesAFractionBelowMinusOne)
{
    // The text is amount / 100 - 2 with six decimals: 85 becomes 0.85 - 2 = -1.150000.
    const std::pair<int, const char*> rows[] = {
        {0, "-2.000000"}, {50, "-1.500000"}, {85, "-1.150000"}, {100, "-1.000000"}};
    for (const auto& [amount, text] : rows)
        EXPECT_EQ(std::string(VhwxPelto3Dlg::GcrAmountText(amount).CStr()), text) << amount;
}

TEST_F(VhwxPelto3DlgTaskControlsTest, AModeChangeComposesTheKPointTextAndSetsTheControls)
{
    struct Row
    {
        const char* name;
        const RecordingPelto3Dlg::BlackPointGroup* group;
        int32_t model;
        int mode;
        // The messages expected, in order. Custom sends two, the black ink limit command with an
        // empty text and then the K-point text; the other modes send the K-point text alone.
        std::vector<std::string> sent;
        // The field's state before the change. It is given apart from the expected state because
        // the printer's Auto rows start with the field off and expect it to stay off.
        bool maxBlackSpinBefore;
        bool maxBlackEnabled, maxBlackSpinEnabled, customEnabled;
    };
    const Row rows[] = {
        {"printer Auto",
         &kPrinterPoint,
         kPrinterModel,
         0,
         {Describe(4128, kPrinterModel, 0, 0, "67 67 66 100 Auto")},
         false,
         true,
         false,
         false},
        {"printer Balance-CMY",
         &kPrinterPoint,
         kPrinterModel,
         1,
         {Describe(4128, kPrinterModel, 0, 0, "67 67 66 100 BalanceCMY")},
         false,
         true,
         false,
         false},
        {"printer Custom",
         &kPrinterPoint,
         kPrinterModel,
         2,
         {Describe(4153, kPrinterModel, 0, 0, ""),
          Describe(4128, kPrinterModel, 0, 0, "80 70 70 Lock")},
         true,
         false,
         false,
         true},
        {"device link Auto",
         &kDeviceLinkPoint,
         kDeviceLinkModel,
         0,
         {Describe(4244, kDeviceLinkModel, 0, 0, "67 67 66 100 Auto")},
         false,
         true,
         true,
         false},
        {"device link Custom",
         &kDeviceLinkPoint,
         kDeviceLinkModel,
         2,
         {Describe(4251, kDeviceLinkModel, 0, 0, ""),
          Describe(4244, kDeviceLinkModel, 0, 0, "80 70 70 Lock")},
         true,
         false,
         false,
         true},
        {"device link Destination Profile",
         &kDeviceLinkPoint,
         kDeviceLinkModel,
         3,
         {Describe(4244, kDeviceLinkModel, 0, 0, "100 100 100 100 Profile")},
         true,
         false,
         false,
         false},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto& group = *row.group;
        // Selecting index row.mode needs at least row.mode + 1 items.
        EnsureItems(frame, group.mode, row.mode + 1);
        VhwxControlProxy(frame, group.mode).SetValue(row.mode);
        // With 300 and 100 the automatic modes give "67 67 66 100". Custom and Destination Profile
        // must not use these values, and their rows expect other numbers.
        VhwxControlProxy(frame, group.blackLimit).SetValue(300);
        VhwxControlProxy(frame, group.maxBlack).SetValue(100);
        // Starts from the opposite of the expected state, here and for the custom field, so a
        // handler that leaves the control alone fails the row.
        VhwxControlProxy(frame, group.maxBlack).Enable(!row.maxBlackEnabled);
        VhwxControlProxy(frame, group.maxBlackSpin).Enable(row.maxBlackSpinBefore);
        VhwxControlProxy(frame, group.custom).Enable(!row.customEnabled);
        VhwxControlProxy(frame, group.custom).SetText("80 70 70");
        const size_t mark = Sent().size();
        frame->OnBlackPointMode(group, row.model);
        EXPECT_EQ(SentSince(mark), row.sent);
        EXPECT_EQ(VhwxControlProxy(frame, group.maxBlack).IsEnabled(), row.maxBlackEnabled);
        EXPECT_EQ(VhwxControlProxy(frame, group.maxBlackSpin).IsEnabled(), row.maxBlackSpinEnabled);
        EXPECT_EQ(VhwxControlProxy(frame, group.custom).IsEnabled(), row.customEnabled);
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, AValueChangeSendsKPointInkLimitAndBlackInkLimitInOrder)
{
    struct Row
    {
        const char* name;
        int mode;
        // The state before the change, written to slider and field alike.
        int inkLimit, blackLimit, maxBlack;
        // The control that changed and the value it takes.
        int changed;
        int value;
        std::vector<std::string> sent;
        // The state afterwards. Slider and field are listed apart because they can end up
        // different, as in the row that types 450.
        int inkLimitAfter, inkLimitSpinAfter, blackLimitAfter, blackLimitSpinAfter;
    };
    const int P = kPrinterModel;
    // Three messages in a fixed order: K-point text, ink limit, black ink limit. The black ink
    // limit may not exceed the ink limit, and the control just changed wins: an ink limit of 250
    // pulls 300 down to 250, while a black ink limit of 380 lifts 350 to 380. Typing 450 sends 450
    // and leaves it in both fields, but the text is worked out with 400 and the sliders stop
    // there. A change of the custom field sends "0" as the black ink limit without moving its
    // controls.
    const Row rows[] = {
        {"custom numbers take the maximum black",
         2,
         350,
         300,
         50,
         10506,
         95,
         {Describe(4128, P, 0, 0, "80 70 70 95 Lock"), Describe(4152, P, 0, 0, "350"),
          Describe(4153, P, 0, 0, "300")},
         350,
         350,
         300,
         300},
        {"a lower ink limit pulls the black ink limit down",
         0,
         350,
         300,
         100,
         10500,
         250,
         {Describe(4128, P, 0, 0, "50 50 50 100 Auto"), Describe(4152, P, 0, 0, "250"),
          Describe(4153, P, 0, 0, "250")},
         250,
         250,
         250,
         250},
        {"a higher black ink limit lifts the ink limit",
         0,
         250,
         200,
         100,
         10503,
         300,
         {Describe(4128, P, 0, 0, "67 67 66 100 Auto"), Describe(4152, P, 0, 0, "300"),
          Describe(4153, P, 0, 0, "300")},
         300,
         300,
         300,
         300},
        {"a typed black ink limit lifts the ink limit, and the sliders follow",
         0,
         350,
         300,
         100,
         10504,
         380,
         {Describe(4128, P, 0, 0, "94 94 92 100 Auto"), Describe(4152, P, 0, 0, "380"),
          Describe(4153, P, 0, 0, "380")},
         380,
         380,
         380,
         380},
        {"the field's value is clamped in the text only",
         0,
         400,
         350,
         100,
         10504,
         450,
         {Describe(4128, P, 0, 0, "100 100 100 100 Auto"), Describe(4152, P, 0, 0, "450"),
          Describe(4153, P, 0, 0, "450")},
         400,
         450,
         400,
         450},
        {"a typed ink limit moves its slider",
         0,
         400,
         300,
         100,
         10501,
         320,
         {Describe(4128, P, 0, 0, "67 67 66 100 Auto"), Describe(4152, P, 0, 0, "320"),
          Describe(4153, P, 0, 0, "300")},
         320,
         320,
         300,
         300},
        {"the custom field sends black ink limit 0",
         2,
         350,
         300,
         50,
         10509,
         0,
         {Describe(4128, P, 0, 0, "80 70 70 Lock"), Describe(4152, P, 0, 0, "350"),
          Describe(4153, P, 0, 0, "0")},
         350,
         350,
         300,
         300},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    const auto& group = kPrinterPoint;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows use the modes 0 and 2, so three items are enough.
        EnsureItems(frame, group.mode, 3);
        VhwxControlProxy(frame, group.mode).SetValue(row.mode);
        VhwxControlProxy(frame, group.inkLimit).SetValue(row.inkLimit);
        VhwxControlProxy(frame, group.inkLimitSpin).SetText(VhString::Format("%d", row.inkLimit));
        VhwxControlProxy(frame, group.blackLimit).SetValue(row.blackLimit);
        VhwxControlProxy(frame, group.blackLimitSpin)
            .SetText(VhString::Format("%d", row.blackLimit));
        VhwxControlProxy(frame, group.maxBlack).SetValue(row.maxBlack);
        VhwxControlProxy(frame, group.custom).SetText("80 70 70");
        // Without a change event: the fields' ink-total rule would refuse what the user cannot
        // type, and the handler's clamping is what the rows are about.
        if (row.changed != group.custom)
            VhwxControlProxy(frame, row.changed).ChangeValue(row.value);
        const size_t mark = Sent().size();
        // The handler is told which control changed, because that decides which limit gives way
        // and, for the custom field, that 0 is sent.
        frame->OnBlackPointValue(group, row.changed, kPrinterModel);
        EXPECT_EQ(SentSince(mark), row.sent);
        EXPECT_EQ(VhwxControlProxy(frame, group.inkLimit).GetValue(), row.inkLimitAfter);
        EXPECT_EQ(VhwxControlProxy(frame, group.inkLimitSpin).GetValue(), row.inkLimitSpinAfter);
        EXPECT_EQ(VhwxControlProxy(frame, group.blackLimit).GetValue(), row.blackLimitAfter);
        EXPECT_EQ(VhwxControlProxy(frame, group.blackLimitSpin).GetValue(),
                  row.blackLimitSpinAfter);
    }
}

TEST_F(VhwxPelto3DlgTaskControlsTest, ViewOptionsAreStoredAndRestored)
{
    struct Row
    {
        int checkBox;
        int grid;
        // Tells which state of the grid the box controls: the display mode when true, the
        // reference colours when false. Two boxes can share a grid, as 10274 and 10275 do.
        bool fitWidth;
        const char* preference;
    };
    const Row rows[] = {
        {10228, 10235, true, "PrefsViewOptions/ELFitWidthCheck"},
        {10274, 10276, true, "PrefsViewOptions/ICCFitWidthCheck"},
        {10275, 10276, false, "PrefsViewOptions/ICCShowReferenceCheck"},
        {10544, 10546, true, "PrefsViewOptions/RPFitWidthCheck"},
        {10545, 10546, false, "PrefsViewOptions/RPShowReferenceCheck"},
    };
    RecordingPelto3Dlg* frame = MakeWithModels();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.preference);
        auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(frame->FindWindow(row.grid));
        ASSERT_NE(grid, nullptr);
        // Both directions, so that a box which can only switch its option on would fail.
        for (const bool checked : {true, false})
        {
            VhwxControlProxy(frame, row.checkBox).SetBool(checked);
            EXPECT_TRUE(frame->OnViewOption(row.checkBox));
            // The default "none" tells a preference that was not written from one stored as
            // "false".
            EXPECT_STREQ(VhwxPrefs().GetValue(row.preference, "none").CStr(),
                         checked ? "true" : "false");
            if (row.fitWidth)
            {
                EXPECT_EQ(grid->GetDisplayMode(), checked ? 1 : 0);
            }
            else
            {
                EXPECT_EQ(grid->GetShowCmp(), checked);
            }
        }
    }
    // An id that is no view option is reported as not handled.
    EXPECT_FALSE(frame->OnViewOption(10207));

    // The first three come back when the window opens; the re-profiling ones keep the layout's
    // checked state and their grid is left alone.
    for (const Row& row : rows)
        VhwxPrefs().SetBool(row.preference, row.checkBox < 10500);
    RecordingPelto3Dlg* reopened = Make(false, 6);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.preference);
        const bool restored = row.checkBox < 10500;
        // Holds for all five: the first three through the stored true, the other two in spite of
        // the stored false.
        EXPECT_TRUE(VhwxControlProxy(reopened, row.checkBox).GetBool());
        auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(reopened->FindWindow(row.grid));
        ASSERT_NE(grid, nullptr);
        if (row.fitWidth)
        {
            // The re-profiling grid stays in mode 0 although its box is checked.
            EXPECT_EQ(grid->GetDisplayMode(), restored ? 1 : 0);
        }
    }
}
