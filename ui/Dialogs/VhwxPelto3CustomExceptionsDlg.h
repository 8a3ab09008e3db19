#pragma once

#include "VhString.h"

#include <wx/dialog.h>
#include <wx/window.h>

class wxListCtrl;
class wxListEvent;

// The thin banner at the top of the tools' dialogs: the picture "Rainbow.png" of the working
// folder on the banner colour.
class VhwxPelto3ToolsTopPane : public wxWindow
{
public:
    VhwxPelto3ToolsTopPane(wxWindow* parent, wxWindowID id);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxBitmap m_Picture;
};

// Edits the custom colour exceptions of ink-saving links: lines of name, value of four integers
// and enabled flag, separated by tabs, lines by CR. The caller's text changes only on OK.
class VhwxPelto3CustomExceptionsDlg : public wxDialog
{
public:
    VhwxPelto3CustomExceptionsDlg(wxWindow* parent, VhString& text, bool showHelp);

    // Opens the dialog's help page; the topic is not used.
    virtual void ShowDialogHelp(const VhString& topic);

    void ReadText();
    void WriteText();
    void SelectRow(long row);
    long GetSelectedRow() const { return m_Row; }

private:
    void ShowSelectedRow();
    void StoreFields();
    void OnCommand(wxCommandEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnHelp(wxCommandEvent& event);

    VhString& m_Text;
    wxListCtrl* m_List = nullptr;
    long m_Row = -1;
    bool m_Suppress = false;
};
