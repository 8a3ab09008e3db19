#include "VhwxPelto3DlgFixture.h"

#include "VhwxBook.h"

namespace
{
class VhwxPelto3DlgTypedNumbersTest : public VhwxPelto3DlgTest
{
};

// How the user ends typing into a field.
enum TypingEnd
{
    kFocusLeaves,
    kEnterPressed
};

struct TypedNumberRow
{
    const char* name;
    int page;
    int field;
    const char* typed;
    TypingEnd end;
    // The messages the whole number sends, and the controls that follow it.
    std::vector<std::string> sent;
    std::vector<ControlState> after;
};
} // namespace

// A user types a number key by key: nothing follows the digits typed so far, and once the field
// loses the focus or takes Enter, the number goes out once and every control linked to it shows
// it.
TEST_F(VhwxPelto3DlgTypedNumbersTest, ATypedNumberCountsOnceTheTypingEnds)
{
    const int P = kPrinterModel;
    const int I = kInkSaveModel;
    const TypedNumberRow rows[] = {
        {"Max-Ink 320, the focus leaves",
         7,
         10501,
         "320",
         kFocusLeaves,
         {Describe(VhICCProfilerKPoint, P, 0, 0, "74 74 72 100 Auto"),
          Describe(VhICCProfilerTAC, P, 0, 0, "320"),
          Describe(VhICCProfilerBlackTAC, P, 0, 0, "320")},
         {{10500, kStateValue, 320},
          {10501, kStateText, 0, "320"},
          {10503, kStateValue, 320},
          {10504, kStateText, 0, "320"}}},
        {"Max-Ink 320, Enter",
         7,
         10501,
         "320",
         kEnterPressed,
         {Describe(VhICCProfilerKPoint, P, 0, 0, "74 74 72 100 Auto"),
          Describe(VhICCProfilerTAC, P, 0, 0, "320"),
          Describe(VhICCProfilerBlackTAC, P, 0, 0, "320")},
         {{10500, kStateValue, 320}, {10503, kStateValue, 320}, {10504, kStateText, 0, "320"}}},
        {"Max-Black 85",
         7,
         10507,
         "85",
         kFocusLeaves,
         {Describe(VhICCProfilerKPoint, P, 0, 0, "105 105 105 85 Auto"),
          Describe(VhICCProfilerTAC, P, 0, 0, "400"),
          Describe(VhICCProfilerBlackTAC, P, 0, 0, "400")},
         {{10506, kStateValue, 85}, {10507, kStateText, 0, "85"}}},
        {"black start 35",
         7,
         10491,
         "35",
         kEnterPressed,
         {Describe(VhICCProfilerKStart, P, 35, 0, "")},
         {{10490, kStateValue, 35}}},
        // Typed under "Auto", the total is the user's own.
        {"ink-saving ink limit 280",
         11,
         10346,
         "280",
         kFocusLeaves,
         {Describe(VhDeviceLinkTAC, I, 0, 0, "280 BalanceCMY")},
         {{10345, kStateValue, 280}, {10346, kStateText, 0, "280"}, {10343, kStateValue, 1}}},
    };
    RecordingPelto3Dlg* frame = Make();
    for (const int entry : {6, 10})
        frame->ShowPage(entry);
    for (const TypedNumberRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        frame->ShowPage(row.page);
        wxWindow* page = frame->GetPageBook()->GetPage(size_t(row.page));
        // Limits at their largest, black at its darkest, the automatic black point.
        for (const auto& [id, value] : {std::pair{10498, 0},
                                        {10500, 400},
                                        {10501, 400},
                                        {10503, 400},
                                        {10504, 400},
                                        {10506, 100},
                                        {10507, 100},
                                        {10343, 0},
                                        {10345, 400},
                                        {10346, 400}})
            VhwxControlProxy(frame, id).ChangeValue(value);
        auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow(row.field));
        ASSERT_NE(field, nullptr);
        const size_t mark = Sent().size();
        field->ChangeValue("");
        const std::string typed = row.typed;
        for (size_t keys = 1; keys <= typed.size(); ++keys)
        {
            // Each keystroke's change, as the toolkit reports it.
            field->SetValue(wxString::FromUTF8(typed.substr(0, keys)));
            EXPECT_EQ(SentSince(mark), std::vector<std::string>{}) << keys << " keys";
        }
        // Nothing linked followed the digits.
        for (const int linked : {10503, 10504, 10345})
            EXPECT_EQ(VhwxControlProxy(frame, linked).GetValue(), 400) << linked;
        if (row.end == kFocusLeaves)
        {
            wxFocusEvent leave(wxEVT_KILL_FOCUS, row.field);
            leave.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(leave);
        }
        else
        {
            wxCommandEvent enter(wxEVT_TEXT_ENTER, row.field);
            enter.SetEventObject(field);
            field->GetEventHandler()->ProcessEvent(enter);
        }
        EXPECT_EQ(SentSince(mark), row.sent);
        ExpectStates(page, row.after);
        // The number went out once: a second focus loss sends nothing more.
        const size_t committed = Sent().size();
        wxFocusEvent again(wxEVT_KILL_FOCUS, row.field);
        again.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(again);
        EXPECT_EQ(SentSince(committed), std::vector<std::string>{});
    }
}
