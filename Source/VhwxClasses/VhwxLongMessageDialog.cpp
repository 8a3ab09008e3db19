/*
 * Measures a text in the default GUI font, decides from its height whether a scrolling box is
 * wanted, and lays that box out. The same measurement serves the check and the size of the field,
 * and both keep the same height free for the frame. The check is static, so a caller can ask
 * before it makes a dialog.
 */
#include "VhwxLongMessageDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
// Height the title bar, the buttons and the margins of a box take beside its text.
constexpr int kBoxFrameHeight = 200;
// Width of the icon column, the margins and a scroll bar beside the text.
constexpr int kBoxFrameWidth = 120;

// A screen context does the measuring because no window need exist yet when the check runs.
wxSize LongMessageExtent(const wxString& message)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetMultiLineTextExtent(message);
}

// The first matching bit decides, so an error outranks a warning; a style without these bits gets
// the information icon.
wxArtID LongMessageIcon(long style)
{
    if (style & wxICON_ERROR) return wxART_ERROR;
    if (style & wxICON_EXCLAMATION) return wxART_WARNING;
    if (style & wxICON_QUESTION) return wxART_QUESTION;
    return wxART_INFORMATION;
}
} // namespace

bool VhwxLongMessageDialog::IsNeeded(const wxString& message, const wxRect& screen)
{
    // On a screen area 1080 high, a text taller than 880 pixels needs the box.
    return LongMessageExtent(message).y > screen.GetHeight() - kBoxFrameHeight;
}

VhwxLongMessageDialog::VhwxLongMessageDialog(wxWindow* parent, const wxString& message,
                                             const wxString& caption, long style,
                                             const wxPoint& position, const wxRect& screen)
    : wxDialog(parent, wxID_ANY, caption, position, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY,
                                wxArtProvider::GetBitmap(LongMessageIcon(style),
                                                         wxART_MESSAGE_BOX)),
             0, wxALL, 10);
    // Without wrapping the lines keep the width that was measured; longer ones scroll sideways.
    auto* text = new wxTextCtrl(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    const wxSize extent = LongMessageExtent(message);
    // A text 3000 high on an area 1080 high gets a field 880 high; a short one gets its own height
    // plus 20.
    text->SetMinSize(wxSize(std::min(extent.x + 40, screen.GetWidth() - kBoxFrameWidth),
                            std::min(extent.y + 20, screen.GetHeight() - kBoxFrameHeight)));
    row->Add(text, 1, wxALL | wxEXPAND, 10);
    top->Add(row, 1, wxEXPAND);
    if (wxSizer* buttons =
            CreateStdDialogButtonSizer(style & (wxOK | wxCANCEL | wxYES_NO | wxNO_DEFAULT)))
        top->Add(buttons, 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    // Yes and No end the box with their own answer, as a message box does.
    Bind(wxEVT_BUTTON, &VhwxLongMessageDialog::OnButton, this);
    // With Yes and No but no Cancel, Escape answers No.
    if ((style & wxYES_NO) && !(style & wxCANCEL)) SetEscapeId(wxID_NO);
    // Centring needs the fitted size, so it follows SetSizerAndFit.
    if (position == wxDefaultPosition)
    {
        const wxSize size = GetSize();
        Move(screen.GetLeft() + (screen.GetWidth() - size.x) / 2,
             screen.GetTop() + (screen.GetHeight() - size.y) / 2);
    }
}

void VhwxLongMessageDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == wxID_YES || id == wxID_NO)
        EndModal(id);
    else
        event.Skip();
}
