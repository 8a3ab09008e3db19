/*
 * Carries the steps that the page layout tests share: building a page, laying it out at a chosen
 * size, comparing its tree, sizes and colours, and saving a picture. SetUp starts the toolkit and
 * sets the four line colours before any builder runs. BuildPage then adds a page to the one book,
 * and most helpers work on the page it returns. Layout tests size the page directly, without
 * showing the frame; only Screenshot shows it and waits for the page to follow.
 */
#include "LayoutPageFixture.h"

#include "LayoutLineColors.h"
#include "VhTestDisplay.h"
#include "VhwxColorPane.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxBook.h"
#include "VhwxTestToolkit.h"
#include "VhwxWidgetDump.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <sstream>

namespace
{
// The dump without what lies inside the pages of books: each "page" line keeps the line of
// its page window only.
std::string WithoutPageContents(const std::string& dump)
{
    // Works on indentation alone. After a "page " line at indent 4, the line of its page window at
    // indent 6 stays, deeper lines are dropped, and the next line at indent 4 or less ends the
    // page. Books nested inside a page are dropped with it.
    std::istringstream in(dump);
    std::string out;
    size_t pageIndent = std::string::npos;
    for (std::string line; std::getline(in, line);)
    {
        const size_t indent = line.find_first_not_of(' ');
        if (pageIndent != std::string::npos && indent > pageIndent + 2) continue;
        // With no page open pageIndent is npos, the largest size_t, so this test holds too and
        // changes nothing.
        if (indent <= pageIndent) pageIndent = std::string::npos;
        if (line.compare(indent, 5, "page ") == 0) pageIndent = indent;
        out += line + "\n";
    }
    return out;
}
} // namespace

const wxColour LayoutPageFixture::kDLLine(200, 30, 40);
const wxColour LayoutPageFixture::kPrinterLine(20, 140, 60);
const wxColour LayoutPageFixture::kReprofilerLine(30, 60, 190);
const wxColour LayoutPageFixture::kInkSavingLine(210, 150, 20);
const wxSize LayoutPageFixture::kLarge(1200, 900);

void LayoutPageFixture::SetUp()
{
    VhwxStartToolkit([] { return new VhwxApp; });
    // Must precede the builders: a rule keeps the colour it was built with, as ExpectRule checks.
    gDLLineColor = kDLLine;
    gPrinterLineColor = kPrinterLine;
    gReprofilerLineColor = kReprofilerLine;
    gInkSavingLineColor = kInkSavingLine;
    m_Frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(20, 20), wxSize(400, 300));
    m_Book = new VhwxBook(m_Frame, 10202);
}

void LayoutPageFixture::TearDown()
{
    // The book and its pages are destroyed with the frame. Destroy only schedules the deletion of
    // a top-level window, hence the settling call after it.
    m_Frame->Destroy();
    VhwxSettle();
}

wxPanel* LayoutPageFixture::BuildPage(VhLayoutBuilder builder, const char* text)
{
    wxPanel* page = VhLayoutAddPage(m_Book, text, builder);
    // Selects the last page, so a test that builds twice ends with its second page shown.
    m_Book->SetSelection(m_Book->GetPageCount() - 1);
    return page;
}

void LayoutPageFixture::ExpectTree(wxWindow* window, const char* file)
{
    const std::string expected =
        VhwxNormaliseDump(VhReadTestFile(std::string(VH_TEST_DATA_DIR "/layouts/") + file));
    // Both sides pass through the same filter, so page contents typed in the table do not count
    // either.
    EXPECT_EQ(WithoutPageContents(VhwxDumpWindow(window)), WithoutPageContents(expected))
        << "typed from its table: " << file;
}

void LayoutPageFixture::LayOut(wxPanel* page, const wxSize& size)
{
    page->SetSize(size);
    // Runs the sizer at once, so callers can read the children's rectangles straight afterwards.
    page->Layout();
}

wxSize LayoutPageFixture::MinimumOf(wxPanel* page)
{
    // Asks the sizer, not the window, so the page must already have one.
    return page->GetSizer()->GetMinSize();
}

wxWindow* LayoutPageFixture::Find(wxWindow* page, int id)
{
    wxWindow* window = page->FindWindow(id);
    // Not fatal: the test goes on and the caller receives the null pointer.
    EXPECT_NE(window, nullptr) << "no window " << id;
    return window;
}

void LayoutPageFixture::Screenshot(wxPanel* page, const char* file)
{
    m_Book->SetSelection(size_t(m_Book->FindPage(page)));
    m_Frame->SetClientSize(kLarge);
    m_Frame->Move(0, 0);
    VhwxShowAndPaint(m_Frame);
    // Resizing the frame reaches the page through events, so wait for the size before painting.
    EXPECT_TRUE(VhwxSettleUntil([&] { return page->GetSize() == kLarge; }))
        << "page size " << page->GetSize().x << "x" << page->GetSize().y;
    page->Refresh();
    page->Update();
    VhwxSettle();
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + file));
}

bool LayoutPageFixture::Holds(wxSizer* sizer, wxWindow* page, int id)
{
    wxWindow* window = page->FindWindow(id);
    return sizer && window && sizer->GetItem(window, true);
}

void LayoutPageFixture::ExpectRule(wxPanel* page, const wxColour& line, wxColour& global)
{
    auto* rule = dynamic_cast<VhwxColorPane*>(Find(page, 10281));
    // ASSERT leaves this helper only; the calling test continues.
    ASSERT_NE(rule, nullptr);
    for (const wxSize& size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        // The height on the page is taken from the rule itself and so is not checked. Across, 5
        // pixels stay free on both sides: at kLarge the rule is 1190 wide.
        EXPECT_EQ(rule->GetRect(), wxRect(5, rule->GetPosition().y, size.x - 10, 1));
    }
    EXPECT_EQ(rule->GetFrameColour(), line);
    EXPECT_EQ(rule->GetFillColour(), wxColour(128, 128, 128));
    EXPECT_EQ(rule->GetBorderWidth(), 1);
    EXPECT_EQ(rule->shape, int(VhwxColorPane::Rectangle));
    // The caller passes the very global the builder read. Turning it white must not recolour the
    // finished rule; the last line restores it for later builds.
    global = *wxWHITE;
    EXPECT_EQ(rule->GetFrameColour(), line);
    global = line;
}

void LayoutPageFixture::ExpectFixedSize(wxPanel* page, int id, const wxSize& size)
{
    wxWindow* window = Find(page, id);
    for (const wxSize& pageSize : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(pageSize.x);
        LayOut(page, pageSize);
        EXPECT_EQ(window->GetSize(), size) << "window " << id;
    }
}

void LayoutPageFixture::ExpectNothingInstalledWithoutSetSizer(VhLayoutBuilder builder)
{
    auto* panel = new wxPanel(m_Frame);
    const wxSize before = panel->GetMinSize();
    wxSizer* top = builder(panel, true, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(panel->GetSizer(), nullptr);
    EXPECT_EQ(panel->GetMinSize(), before);
    // No window took the sizer over, so it still belongs to this function.
    delete top;
    panel->Destroy();
}
