#pragma once

#include <wx/arrstr.h>
#include <wx/bookctrl.h>

// A page container that shows one page at a time and has no tabs or other selector of its own:
// the program switches its pages. Page texts are kept for the callers. Page changes send the
// notebook's changing and changed events, which a handler may veto.
class VhwxBook : public wxBookCtrlBase
{
public:
    VhwxBook() = default;
    VhwxBook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0,
             const wxString& name = wxEmptyString)
    {
        Create(parent, id, pos, size, style, name);
    }

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxEmptyString);

    bool SetPageText(size_t n, const wxString& text) override;
    wxString GetPageText(size_t n) const override;
    int GetPageImage(size_t) const override { return -1; }
    bool SetPageImage(size_t, int) override { return true; }
    wxSize CalcSizeFromPage(const wxSize& sizePage) const override { return sizePage; }
    bool InsertPage(size_t n, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    bool DeleteAllPages() override;
    int SetSelection(size_t n) override;
    int ChangeSelection(size_t n) override;

    virtual void SetSendPageEvents(bool send) { m_SendPageEvents = send; }

protected:
    wxWindow* DoRemovePage(size_t n) override;
    // The page sits 5 pixels down and keeps the full client height.
    wxRect GetPageRect() const override;

private:
    void OnSize(wxSizeEvent& event);
    void ShowPage(size_t n);

    wxArrayString m_Titles;
    bool m_SendPageEvents = true;

    wxDECLARE_DYNAMIC_CLASS(VhwxBook);
    wxDECLARE_EVENT_TABLE();
};
