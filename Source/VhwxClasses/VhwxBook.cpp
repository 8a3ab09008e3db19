/*
 * Shows one child page at a time and tells the program about page changes. SetSelection and
 * ChangeSelection hide the old page and call ShowPage, which records the new index, sizes the page
 * and shows it; OnSize then keeps the visible page fitted. The base's m_pages, m_Titles and
 * m_selection all go by page number, so insertion and removal have to keep the three in step.
 */
#include "VhwxBook.h"

#include <wx/notebook.h>

wxIMPLEMENT_DYNAMIC_CLASS(VhwxBook, wxBookCtrlBase);

wxBEGIN_EVENT_TABLE(VhwxBook, wxBookCtrlBase) EVT_SIZE(VhwxBook::OnSize) wxEND_EVENT_TABLE()

    bool VhwxBook::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name)
{
    if ((style & wxBK_ALIGN_MASK) == 0) style |= wxBK_TOP;
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, name)) return false;
    wxSizeEvent event(wxSize(0, 0), GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
    return true;
}

bool VhwxBook::SetPageText(size_t n, const wxString& text)
{
    m_Titles[n] = text;
    return true;
}

wxString VhwxBook::GetPageText(size_t n) const
{
    return m_Titles[n];
}

bool VhwxBook::InsertPage(size_t n, wxWindow* page, const wxString& text, bool select, int imageId)
{
    if (!wxBookCtrlBase::InsertPage(n, page, text, select, imageId)) return false;
    m_Titles.Insert(text, n);
    // A page put at or before the current one pushes that one up, so the index follows: with page
    // 2 current, inserting at 1 makes it 3. With no selection the index is -1 and stays so.
    if (int(n) <= m_selection) ++m_selection;
    // The first page is selected even when the caller did not ask for it, since nothing is
    // selected yet.
    const int toSelect = select ? int(n) : m_selection == wxNOT_FOUND ? 0 : wxNOT_FOUND;
    if (toSelect != m_selection) page->Hide();
    if (toSelect != wxNOT_FOUND) SetSelection(size_t(toSelect));
    InvalidateBestSize();
    return true;
}

wxWindow* VhwxBook::DoRemovePage(size_t n)
{
    const size_t count = GetPageCount();
    wxWindow* page = wxBookCtrlBase::DoRemovePage(n);
    m_Titles.RemoveAt(n);
    if (!page) return nullptr;
    // With three pages and page 2 current, removing page 2 clears the selection and then selects
    // page 1. Removing page 0 instead only lowers the index to 1, as the same page stays visible.
    // The index is adjusted before SetSelection, which would otherwise use the removed page's
    // number to hide a page.
    if (m_selection >= int(n))
    {
        const int show = count == 1                              ? wxNOT_FOUND
                         : (count == 2 || m_selection - 1 == -1) ? 0
                                                                 : m_selection - 1;
        m_selection = m_selection == int(n) ? wxNOT_FOUND : m_selection - 1;
        if (show != wxNOT_FOUND && show != m_selection) SetSelection(size_t(show));
    }
    return page;
}

bool VhwxBook::DeleteAllPages()
{
    m_Titles.Clear();
    return wxBookCtrlBase::DeleteAllPages();
}

int VhwxBook::SetSelection(size_t n)
{
    if (n >= GetPageCount()) return wxNOT_FOUND;
    const int previous = m_selection;
    if (int(n) == previous) return previous;
    if (previous != wxNOT_FOUND) m_pages[size_t(previous)]->Hide();
    if (!m_SendPageEvents)
    {
        ShowPage(n);
        return previous;
    }
    // m_selection still holds the old index while this event runs, so a veto only has to show the
    // old page again.
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, GetId(), int(n), previous);
    changing.SetEventObject(this);
    if (GetEventHandler()->ProcessEvent(changing) && !changing.IsAllowed())
    {
        if (previous != wxNOT_FOUND) m_pages[size_t(previous)]->Show();
        m_pages[n]->Hide();
        return previous;
    }
    ShowPage(n);
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), int(n), previous);
    changed.SetEventObject(this);
    GetEventHandler()->ProcessEvent(changed);
    return previous;
}

int VhwxBook::ChangeSelection(size_t n)
{
    if (n >= GetPageCount()) return wxNOT_FOUND;
    const int previous = m_selection;
    if (int(n) == previous) return previous;
    if (previous != wxNOT_FOUND) m_pages[size_t(previous)]->Hide();
    ShowPage(n);
    return previous;
}

void VhwxBook::ShowPage(size_t n)
{
    m_selection = int(n);
    // Sized before it is shown, because OnSize fits the selected page alone and a hidden page may
    // have missed a resize.
    m_pages[n]->SetSize(GetPageRect(), wxSIZE_AUTO);
    m_pages[n]->Show();
}

wxRect VhwxBook::GetPageRect() const
{
    const wxSize client = GetClientSize();
    return wxRect(0, 5, client.x, client.y);
}

void VhwxBook::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_selection != wxNOT_FOUND)
        m_pages[size_t(m_selection)]->SetSize(GetPageRect(), wxSIZE_AUTO);
}
