/*
 * Feeds tab-separated outline records to the outline function and compares the pane's whole script
 * text with the expected one. A record is a name, three colour fields, coordinate pairs up to
 * "end" and optionally a White point; rows that stop short or carry odd content pin down the
 * limits. No chart is drawn.
 */
#include "VhwxGamutOutline.h"

#include "VhwxApp.h"
#include "VhwxGraphPane.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <string>

namespace
{
struct GamutOutlineRow
{
    const char* name;
    const char* record;
    // The graph commands appended, each preceded by a blank as the pane joins them.
    const char* script;
};

// The colour and range commands every drawn outline starts with.
#define VH_OUTLINE_HEAD(r, g, b)                                                                   \
    " c " #r " " #g " " #b " r -128.000000 -128.000000 128.000000 128.000000"
} // namespace

TEST(VhwxGamutOutlineTest, RecordsBecomeExactlyTheseGraphCommands)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "outline");
    auto* pane = new VhwxGraphPane(frame, wxID_ANY, wxSize(200, 200), 0);
    // Fewer than three colour fields give no commands at all. From three points on, the outline is
    // closed by a last l to the first point. Without "end" the word White is read as the number 0:
    // 1 2 White 3 4 makes the points (1, 2) and (0, 3), and the lone 4 is dropped.
    const GamutOutlineRow rows[] = {
        {"empty record", "", ""},
        {"only tabs", "\t\t", ""},
        {"name and two colour fields", "sRGB\t255\t0", ""},
        {"no points", "sRGB\t255\t0\t0\tend", VH_OUTLINE_HEAD(255, 0, 0)},
        {"two points are not closed", "P\t1\t2\t3\t10.0\t20.0\t-30.5\t40.0\tend",
         VH_OUTLINE_HEAD(1, 2, 3) " m 10.000000 20.000000 l -30.500000 40.000000"},
        {"three points are closed", "P\t0\t0\t255\t  1.0\t  2.0\t  3.0\t  4.0\t  5.0\t  6.0\tend",
         VH_OUTLINE_HEAD(0, 0, 255) " m 1.000000 2.000000 l 3.000000 4.000000"
                                    " l 5.000000 6.000000 l 1.000000 2.000000"},
        {"a leading tab moves the fields up", "\t9\t8\t7\t6\t1.0\t2.0\tend",
         VH_OUTLINE_HEAD(8, 7, 6) " m 1.000000 2.000000"},
        {"runs of tabs separate like one", "P\t\t1\t\t2\t3\t5\t\t6\tend",
         VH_OUTLINE_HEAD(1, 2, 3) " m 5.000000 6.000000"},
        {"white point after end", "P\t4\t5\t6\t1\t2\t3\t4\tend\tWhite\t  0.5\t -1.5",
         VH_OUTLINE_HEAD(4, 5, 6) " m 1.000000 2.000000 l 3.000000 4.000000"
                                  " p 0.500000 -1.500000"},
        {"without end the points run on and no white point is read",
         "P\t4\t5\t6\t1\t2\tWhite\t3\t4",
         VH_OUTLINE_HEAD(4, 5, 6) " m 1.000000 2.000000 l 0.000000 3.000000"},
        {"an odd last number ends the outline", "P\t4\t5\t6\t1\t2\t3",
         VH_OUTLINE_HEAD(4, 5, 6) " m 1.000000 2.000000"},
        {"another marker than White after end", "P\t4\t5\t6\t1\t2\tend\tBlack\t1\t1",
         VH_OUTLINE_HEAD(4, 5, 6) " m 1.000000 2.000000"},
        {"text that is no number reads as 0", "P\tred\t5\t6\tx\ty\tend",
         VH_OUTLINE_HEAD(0, 5, 6) " m 0.000000 0.000000"},
    };
    for (const GamutOutlineRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The function appends to the script, so commands of the previous row would otherwise stay
        // in front.
        pane->Clear();
        VhwxDrawGamutOutline(pane, row.record);
        EXPECT_EQ(std::string(pane->GetScript().CStr()), row.script);
    }
    // A null pane must be tolerated; reaching the next line is the whole check.
    VhwxDrawGamutOutline(nullptr, "P\t1\t2\t3\tend");
    frame->Destroy();
}

#undef VH_OUTLINE_HEAD
