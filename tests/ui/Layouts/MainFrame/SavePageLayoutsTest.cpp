/*
 * Checks four save pages from one table: each against its stored tree, and each against the
 * device-link page's tree after the row's differences have been applied to it. Rows() feeds all
 * the tests, so a change to a page is described there once. Control ids count up from a page's
 * first id: the text field is at +1, the two choices at +3 and +5, and the check boxes start at
 * +6. Sizers that a builder stores are read through the address of their global, since a new build
 * replaces them.
 */
#include "SavePageLayouts.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <sstream>
#include <vector>

namespace
{
// A line of the device-link page's tree and what it is on another page.
struct Difference
{
    // Must be the complete dump line without its indentation. A part of a line does not match.
    const char* from;
    // Replaces the whole text after the indentation, which is kept.
    const char* to;
};

// One save page with its builder, its stored tree and all that sets it apart from the device-link
// page.
struct SavePageRow
{
    const char* name;
    VhLayoutBuilder build;
    const char* expected;
    // The first of six consecutive ids that correspond to 10285 to 10290 on the device-link page.
    // The ids of the check boxes go on directly after them.
    int firstId;
    // Labels in the order of their ids, so the position in this list matters. "Embed profiles" is
    // third on the device-link page and gets 10285 + 6 + 2 = 10293, but second on the ink-saving
    // page, where it gets 10368 + 6 + 1 = 10375.
    std::vector<const char*> checks;
    // Spelled as the dump prints them, because the text goes unchanged into the generated item
    // lines.
    const char* checkFlags;
    // Applied after the ids have been moved, so an id in a "from" text is already this page's own,
    // such as 10369 and not 10286. An entry changes every line equal to it, and the first entry
    // that fits a line wins.
    std::vector<Difference> differences;
    // The address of the global and not its value, because this table is filled once while each
    // build stores a new sizer. It is null for a page that stores no grid; the same holds for the
    // group below.
    wxFlexGridSizer** grid;
    wxStaticBoxSizer** group;
};

// The table is made on the first call and lives until the program ends, so the reference stays
// valid. The order of the rows counts: the screenshot names and the checks on rows 2 and 3 go by
// index.
const std::vector<SavePageRow>& Rows()
{
    static const std::vector<SavePageRow> rows = {
        {"device link",
         DeviceLinkSavePageLayout,
         "DeviceLinkSavePageLayout.txt",
         10285,
         {"Create Profile Report", "Save Preview-Profile", "Embed profiles"},
         "ALIGN_CENTER_VERTICAL,ALL",
         {},
         &gDeviceLinkSaveGridSizer,
         &gDeviceLinkSaveFollowUpBoxSizer},
        {"device-link editing",
         DeviceLinkEditSavePageLayout,
         "DeviceLinkEditSavePageLayout.txt",
         10294,
         {"Create Profile Report", "Save Preview-Profile", "Embed profiles"},
         "ALIGN_CENTER_VERTICAL,ALL",
         {{"item proportion=5 flags=ALIGN_CENTER border=5",
           "item proportion=5 flags=ALIGN_CENTER border=0"},
          {"sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[3] growcols=[1]",
           "sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[] growcols=[1]"},
          {"item proportion=0 flags=ALIGN_CENTER_VERTICAL,ALIGN_RIGHT border=5",
           "item proportion=0 flags=ALIGN_CENTER,ALL border=5"},
          {"spacer 10x10", "spacer 20x20"}},
         &gDeviceLinkEditSaveGridSizer,
         &gDeviceLinkEditSaveFollowUpBoxSizer},
        {"ink saving",
         InkSavingSavePageLayout,
         "InkSavingSavePageLayout.txt",
         10368,
         {"Create Profile Report", "Embed profiles"},
         "ALIGN_CENTER_VERTICAL,ALL",
         {{"item proportion=5 flags=ALIGN_CENTER border=5",
           "item proportion=5 flags=ALIGN_CENTER,ALL border=0"},
          {"sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[3] growcols=[1]",
           "sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[] growcols=[1]"},
          {"window wxTextCtrl id=10369 name=\"text\" value=\"\" style=0x0 min=300x-1",
           "window wxTextCtrl id=10369 name=\"text\" value=\"\" style=0x0 min=-1x-1"},
          {"item proportion=0 flags=ALIGN_CENTER_VERTICAL,ALIGN_RIGHT border=5",
           "item proportion=0 flags=ALIGN_CENTER_VERTICAL,ALIGN_RIGHT,ALL border=5"},
          {"spacer 10x10", "spacer 20x20"},
          {"item proportion=1 flags=ALL border=5",
           "item proportion=1 flags=EXPAND,ALIGN_CENTER_VERTICAL,ALL border=5"}},
         nullptr,
         &gInkSavingSaveFollowUpBoxSizer},
        {"re-optimisation",
         ReprofilerSavePageLayout,
         "ReprofilerSavePageLayout.txt",
         10574,
         {"Create Profile Report", "Create Devicelink"},
         "EXPAND,ALIGN_CENTER_VERTICAL,ALL",
         {{"item proportion=5 flags=ALIGN_CENTER border=5",
           "item proportion=5 flags=ALIGN_CENTER,ALL border=0"},
          {"sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[3] growcols=[1]",
           "sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[] growcols=[1]"},
          {"window wxTextCtrl id=10575 name=\"text\" value=\"\" style=0x0 min=300x-1",
           "window wxTextCtrl id=10575 name=\"text\" value=\"\" style=0x0 min=-1x-1"},
          {"spacer 10x10", "spacer 20x20"},
          {"item proportion=1 flags=ALL border=5",
           "item proportion=1 flags=EXPAND,ALIGN_CENTER_VERTICAL,ALL border=5"}},
         nullptr,
         nullptr},
    };
    return rows;
}

// The device-link page's tree turned into another page's as the table of differences says: the
// first ids moved, the page's own check boxes in place of the three, then the placements, with
// the flags as the table gives them.
std::string ApplyDifferences(const std::string& deviceLink, const SavePageRow& row)
{
    std::istringstream in(deviceLink);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        // Moves the six ids by their offset, so for ink saving 10285 becomes 10368 and 10290
        // becomes 10373. The space at the end of the search text makes it match a whole number
        // only. None of the other pages' first six ids lies within 10285 to 10290, so an id that
        // has been moved is not moved again.
        for (int i = 0; i < 6; ++i)
        {
            const std::string from = "id=" + std::to_string(10285 + i) + " ";
            const size_t at = line.find(from);
            if (at != std::string::npos)
                line.replace(at, from.size(), "id=" + std::to_string(row.firstId + i) + " ");
        }
        lines.push_back(line);
    }
    std::vector<std::string> out;
    std::string indent;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // In the dump a sizer item's line comes directly before the line of its window. Looking
        // one line ahead therefore finds the item of a check box in time to drop both lines.
        if (i + 1 < lines.size() && lines[i + 1].find("window wxCheckBox") != std::string::npos)
        {
            // The page's full set of check boxes is written where the first old one stood, and the
            // later old ones are merely dropped. A filled indent marks that this has happened,
            // which works because item lines are indented.
            if (indent.empty())
            {
                indent = lines[i].substr(0, lines[i].find_first_not_of(' '));
                int id = row.firstId + 6;
                for (const char* check : row.checks)
                {
                    out.push_back(indent + "item proportion=0 flags=" + row.checkFlags +
                                  " border=5");
                    out.push_back(indent + "  window wxCheckBox id=" + std::to_string(id++) +
                                  " name=\"check\" label=\"" + check +
                                  "\" check=0 style=0x4000 min=-1x-1");
                }
            }
            // Steps onto the check box's window line, and the loop's own increment then goes past
            // it.
            ++i;
            continue;
        }
        out.push_back(lines[i]);
    }
    std::string text;
    for (std::string& line : out)
    {
        // The indentation is left out of the comparison, so one entry fits a line at any depth:
        // with at = 4, "    spacer 10x10" is compared from "spacer" on and becomes "    spacer
        // 20x20".
        const size_t at = line.find_first_not_of(' ');
        for (const Difference& difference : row.differences)
            if (line.compare(at, std::string::npos, difference.from) == 0)
            {
                line = line.substr(0, at) + difference.to;
                // Stops at the first match, so a replaced line is not compared with the entries
                // after it.
                break;
            }
        text += line + "\n";
    }
    return text;
}

class SavePageLayoutsTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(SavePageLayoutsTest, EachLayoutEqualsItsTable)
{
    for (const SavePageRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        ExpectTree(BuildPage(row.build, "page"), row.expected);
        ExpectNothingInstalledWithoutSetSizer(row.build);
    }
}

TEST_F(SavePageLayoutsTest, PagesDifferExactlyAsTheTableOfDifferencesSays)
{
    // The device-link page serves as the source for all rows, its own included. That row has no
    // differences, so it shows that moving the ids and generating the check boxes reproduce the
    // real dump.
    const std::string deviceLink = VhwxDumpWindow(BuildPage(DeviceLinkSavePageLayout, "page"));
    for (const SavePageRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        const std::string page = VhwxDumpWindow(BuildPage(row.build, "page"));
        EXPECT_EQ(VhwxNormaliseDump(ApplyDifferences(deviceLink, row)), page);
    }
}

TEST_F(SavePageLayoutsTest, StoredSizersAreThoseOfTheLatestBuild)
{
    for (const SavePageRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        // The second round starts with a sizer stored by the same builder, so it shows that a
        // repeated build replaces the pointer and does not keep the first one.
        for (int build = 0; build < 2; ++build)
        {
            // Read before BuildPage, which overwrites the globals.
            wxFlexGridSizer* gridBefore = row.grid ? *row.grid : nullptr;
            wxStaticBoxSizer* groupBefore = row.group ? *row.group : nullptr;
            wxPanel* page = BuildPage(row.build, "page");
            wxSizer* top = page->GetSizer();
            if (row.grid)
            {
                EXPECT_NE(*row.grid, gridBefore);
                // The grid has to be the second item of the page's top sizer, not just some sizer
                // on the page.
                EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), *row.grid);
            }
            if (row.group)
            {
                EXPECT_NE(*row.group, groupBefore);
                EXPECT_EQ((*row.group)->GetStaticBox()->GetLabel(), "Further processing");
                // GetItem looks only at direct children here, so the first check box must sit in
                // the group itself and not in a sizer nested inside it.
                EXPECT_NE((*row.group)->GetItem(page->FindWindow(row.firstId + 6)), nullptr);
            }
        }
    }
    // Two pages store no grid, and the re-optimisation page stores no group either.
    EXPECT_EQ(Rows()[2].grid, nullptr);
    EXPECT_EQ(Rows()[3].group, nullptr);
}

TEST_F(SavePageLayoutsTest, FieldsStartEmptyAndTheFormStaysCentred)
{
    for (const SavePageRow& row : Rows())
    {
        SCOPED_TRACE(row.name);
        wxPanel* page = BuildPage(row.build, "page");
        EXPECT_TRUE(static_cast<wxTextCtrl*>(page->FindWindow(row.firstId + 1))->IsEmpty());
        const auto* format = static_cast<wxChoice*>(page->FindWindow(row.firstId + 3));
        // Ends the test on a wrong count, because the two strings below are read by index.
        ASSERT_EQ(format->GetCount(), 2u);
        EXPECT_EQ(format->GetString(0), "ICC v2");
        EXPECT_EQ(format->GetString(1), "ICC v4");
        // The formats are listed but none is chosen, so code that reads this choice must expect
        // wxNOT_FOUND until something selects one.
        EXPECT_EQ(format->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(static_cast<wxChoice*>(page->FindWindow(row.firstId + 5))->GetCount(), 0u);
        for (size_t i = 0; i < row.checks.size(); ++i)
            EXPECT_FALSE(
                static_cast<wxCheckBox*>(page->FindWindow(row.firstId + 6 + int(i)))->GetValue());
        // The id after the last check box must be unused. With two check boxes on the ink-saving
        // page that is 10368 + 6 + 2 = 10376.
        EXPECT_EQ(page->FindWindow(row.firstId + 6 + int(row.checks.size())), nullptr);
        // The proportions must hold at the smallest size the page allows as well as with plenty of
        // spare room.
        for (const wxSize size : {MinimumOf(page), kLarge})
        {
            LayOut(page, size);
            // The choices take a third of their line's spare width, the spacers two thirds.
            const wxRect formatRect = Find(page, row.firstId + 3)->GetRect();
            const wxRect nameRect = Find(page, row.firstId + 1)->GetRect();
            EXPECT_GE(formatRect.width, 120);
            EXPECT_LT(formatRect.width, nameRect.width);
            EXPECT_EQ(Find(page, row.firstId + 5)->GetRect().width, formatRect.width);
        }
    }
}

TEST_F(SavePageLayoutsTest, Screenshots)
{
    // In the order of Rows(), with one name for each row, because both are read with the same
    // index. A new row needs a name here too.
    const char* const files[] = {"page-save-device-link.png", "page-save-device-link-edit.png",
                                 "page-save-ink-saving.png", "page-save-reprofiler.png"};
    for (size_t i = 0; i < Rows().size(); ++i)
    {
        Screenshot(BuildPage(Rows()[i].build, "page"), files[i]);
    }
}
