#include "VhwxBook.h"

#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"
#include "VhwxWidgetDump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace
{
struct Notice
{
    wxEventType type;
    int selection, old;
    bool operator==(const Notice&) const = default;
};

class VhwxBookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "book", wxPoint(50, 50), wxSize(400, 300));
        m_Book = new VhwxBook(m_Frame, 10300, wxDefaultPosition, wxSize(300, 200));
        m_Book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING,
                     [this](wxBookCtrlEvent& event)
                     {
                         m_Notices.push_back(
                             {event.GetEventType(), event.GetSelection(), event.GetOldSelection()});
                         EXPECT_EQ(event.GetEventObject(), m_Book);
                         EXPECT_EQ(event.GetId(), 10300);
                         if (m_Veto) event.Veto();
                     });
        m_Book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                     [this](wxBookCtrlEvent& event) {
                         m_Notices.push_back(
                             {event.GetEventType(), event.GetSelection(), event.GetOldSelection()});
                     });
    }
    void TearDown() override { m_Frame->Destroy(); }

    wxPanel* AddPanel(const wxString& text, bool select = false)
    {
        auto* page = new wxPanel(m_Book);
        m_Book->AddPage(page, text, select);
        return page;
    }

    static Notice Changing(int selection, int old)
    {
        return {wxEVT_NOTEBOOK_PAGE_CHANGING, selection, old};
    }
    static Notice Changed(int selection, int old)
    {
        return {wxEVT_NOTEBOOK_PAGE_CHANGED, selection, old};
    }

    // Which pages are shown, in page order.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (size_t i = 0; i < m_Book->GetPageCount(); ++i)
            shown.push_back(m_Book->GetPage(i)->IsShown());
        return shown;
    }

    wxFrame* m_Frame = nullptr;
    VhwxBook* m_Book = nullptr;
    std::vector<Notice> m_Notices;
    bool m_Veto = false;
};
} // namespace

TEST_F(VhwxBookTest, TheFirstPageIsSelectedWithoutTheSelectFlag)
{
    AddPanel("One");
    AddPanel("Two");
    EXPECT_EQ(m_Book->GetSelection(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_Notices, (std::vector<Notice>{Changing(0, -1), Changed(0, -1)}));
    EXPECT_EQ(m_Book->GetPageText(1), "Two");
    EXPECT_TRUE(m_Book->SetPageText(1, "Zwei"));
    EXPECT_EQ(m_Book->GetPageText(1), "Zwei");
    EXPECT_EQ(m_Book->GetPageImage(0), -1);
}

TEST_F(VhwxBookTest, InsertingBeforeTheSelectionMovesItSilently)
{
    AddPanel("A");
    AddPanel("B");
    AddPanel("C");
    m_Book->SetSelection(2);
    m_Notices.clear();
    m_Book->InsertPage(0, new wxPanel(m_Book), "Front");
    EXPECT_EQ(m_Book->GetSelection(), 3);
    EXPECT_TRUE(m_Notices.empty());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(m_Book->GetPageText(0), "Front");
    EXPECT_EQ(m_Book->GetPageText(3), "C");
}

TEST_F(VhwxBookTest, RemovingAPageKeepsPagesTitlesAndSelectionInStep)
{
    struct Row
    {
        const char* name;
        size_t pages;
        int selected;
        size_t removed;
        int selection;
        const char* firstText;
    };
    const Row rows[] = {
        {"selected of two shows the other", 2, 1, 1, 0, "P0"},
        {"first of two while it is selected", 2, 0, 0, 0, "P1"},
        {"only page", 1, 0, 0, -1, nullptr},
        {"before the selection", 3, 2, 0, 1, "P1"},
        {"after the selection", 3, 0, 2, 0, "P0"},
        {"selected last of three shows its neighbour", 3, 2, 2, 1, "P0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Book->DeleteAllPages();
        for (size_t i = 0; i < row.pages; ++i)
            AddPanel(wxString::Format("P%zu", i));
        m_Book->SetSelection(size_t(row.selected));
        wxWindow* removed = m_Book->GetPage(row.removed);
        ASSERT_TRUE(m_Book->RemovePage(row.removed));
        removed->Destroy();
        EXPECT_EQ(m_Book->GetSelection(), row.selection);
        ASSERT_EQ(m_Book->GetPageCount(), row.pages - 1);
        if (row.firstText)
        {
            EXPECT_EQ(m_Book->GetPageText(0), row.firstText);
        }
        if (row.selection >= 0)
        {
            EXPECT_TRUE(m_Book->GetPage(size_t(row.selection))->IsShown());
        }
    }
}

TEST_F(VhwxBookTest, SelectionNoticesVetoAndSilence)
{
    AddPanel("A");
    AddPanel("B");
    AddPanel("C");
    m_Notices.clear();
    EXPECT_EQ(m_Book->SetSelection(0), 0);
    EXPECT_TRUE(m_Notices.empty());
    EXPECT_EQ(m_Book->SetSelection(5), -1);

    m_Veto = true;
    EXPECT_EQ(m_Book->SetSelection(1), 0);
    EXPECT_EQ(m_Book->GetSelection(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m_Notices, (std::vector<Notice>{Changing(1, 0)}));

    m_Veto = false;
    m_Notices.clear();
    EXPECT_EQ(m_Book->SetSelection(2), 0);
    EXPECT_EQ(m_Notices, (std::vector<Notice>{Changing(2, 0), Changed(2, 0)}));
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));

    m_Notices.clear();
    m_Book->SetSendPageEvents(false);
    EXPECT_EQ(m_Book->SetSelection(1), 2);
    EXPECT_EQ(m_Book->ChangeSelection(0), 1);
    m_Book->SetSendPageEvents(true);
    EXPECT_EQ(m_Book->ChangeSelection(2), 0);
    EXPECT_TRUE(m_Notices.empty());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(VhwxBookTest, OnlyTheCurrentPageIsSizedToThePageArea)
{
    wxPanel* first = AddPanel("A");
    wxPanel* second = AddPanel("B");
    const wxSize hidden = second->GetSize();
    m_Book->SetSize(260, 170);
    const wxSize client = m_Book->GetClientSize();
    EXPECT_EQ(first->GetRect(), wxRect(0, 5, client.x, client.y));
    EXPECT_EQ(second->GetSize(), hidden);
    m_Book->SetSelection(1);
    EXPECT_EQ(second->GetRect(), wxRect(0, 5, client.x, client.y));
}

TEST_F(VhwxBookTest, CreatedByClassNameWithTheTopAlignment)
{
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("VhwxBook"));
    auto* book = dynamic_cast<VhwxBook*>(object.get());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->Create(m_Frame, 10301));
    object.release();
    EXPECT_EQ(book->GetWindowStyleFlag() & wxBK_ALIGN_MASK, wxBK_TOP);
    EXPECT_EQ(book->GetName(), "");
    EXPECT_EQ(book->GetSelection(), -1);
    auto* left = new VhwxBook(m_Frame, 10302, wxDefaultPosition, wxDefaultSize, wxBK_LEFT);
    EXPECT_EQ(left->GetWindowStyleFlag() & wxBK_ALIGN_MASK, wxBK_LEFT);
}

TEST_F(VhwxBookTest, ScreenshotOfTheSecondPage)
{
    for (const char* text : {"First page", "Second page"})
    {
        wxPanel* page = AddPanel(text);
        page->SetBackgroundColour(wxColour(200, 220, 255));
        new wxStaticText(page, wxID_ANY, text, wxPoint(10, 10));
    }
    m_Book->SetSelection(1);
    VhwxShowAndPaint(m_Frame);
    EXPECT_NE(VhwxDumpWindow(m_Book).find("page 1 text=\"Second page\""), std::string::npos);
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/book-second-page.png"));
}
