#include "VhwxPelto3CustomExceptionsDlg.h"

#include "CustomExceptionsDialogLayout.h"
#include "VhLanguage.h"
#include "VhOpenHelpTopic.h"
#include "VhwxUtils.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
enum
{
    kBanner = 10376,
    kList = 10377,
    kNew = 10378,
    kDelete = 10379,
    kNameCaption = 10380,
    kName = 10381,
    kValueCaption = 10382,
    kValue = 10383,
    kEnabled = 10384,
};

std::vector<std::string> Tokens(const std::string& text, const char* separators)
{
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return tokens;
}

// Four numbers read as floating point and written truncated toward zero.
wxString NormalisedValue(const wxString& text)
{
    float numbers[4] = {0, 0, 0, 0};
    std::sscanf(text.utf8_str().data(), "%f%f%f%f", &numbers[0], &numbers[1], &numbers[2],
                &numbers[3]);
    int whole[4];
    for (int i = 0; i < 4; ++i)
        whole[i] = std::isfinite(numbers[i]) && std::fabs(numbers[i]) < 2147483520.0f
                       ? int(numbers[i])
                       : 0;
    return wxString::Format("%d %d %d %d", whole[0], whole[1], whole[2], whole[3]);
}

wxString Column(wxListCtrl* list, long row, int column)
{
    return row >= 0 && row < list->GetItemCount() ? list->GetItemText(row, column) : wxString();
}
} // namespace

VhwxPelto3ToolsTopPane::VhwxPelto3ToolsTopPane(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(-1, 20), 0, "panel")
{
    if (wxFileName::FileExists("Rainbow.png"))
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        if (image.LoadFile("Rainbow.png", wxBITMAP_TYPE_PNG)) m_Picture = wxBitmap(image);
    }
    Bind(wxEVT_PAINT, &VhwxPelto3ToolsTopPane::OnPaint, this);
    Bind(wxEVT_SIZE, &VhwxPelto3ToolsTopPane::OnSize, this);
}

void VhwxPelto3ToolsTopPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxColour colour = VhColourFromLanguage("BannerColor1", "0 43 71");
    const wxSize client = GetClientSize();
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_Picture.IsOk() && m_Picture.GetWidth() > 0 && client.x > 20)
    {
        const wxImage scaled =
            m_Picture.ConvertToImage().Scale(client.x - 20, m_Picture.GetHeight());
        dc.DrawBitmap(wxBitmap(scaled), 10, (client.y - m_Picture.GetHeight()) / 2, false);
    }
}

void VhwxPelto3ToolsTopPane::OnSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

VhwxPelto3CustomExceptionsDlg::VhwxPelto3CustomExceptionsDlg(wxWindow* parent, VhString& text,
                                                             bool showHelp)
    : wxDialog(
          parent, wxID_ANY, VhToWxString(VhTranslateText("Custom Exceptions", "Custom Exceptions")),
          wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      m_Text(text)
{
    new VhwxPelto3ToolsTopPane(this, kBanner);
    CustomExceptionsDialogLayout(this, true, true);
    FindWindow(wxID_HELP)->Show(showHelp);
    m_List = dynamic_cast<wxListCtrl*>(FindWindow(kList));
    if (m_List)
    {
        m_List->InsertColumn(0, VhToWxString(VhTranslateText("State", "State")), wxLIST_FORMAT_LEFT,
                             80);
        m_List->InsertColumn(1, VhToWxString(VhTranslateText("Name", "Name")), wxLIST_FORMAT_LEFT,
                             160);
        m_List->InsertColumn(2, VhToWxString(VhTranslateText("Value", "Value")), wxLIST_FORMAT_LEFT,
                             260);
    }
    const struct
    {
        int id;
        const char* key;
    } labels[] = {{kNew, "New"},
                  {kDelete, "Delete"},
                  {kNameCaption, "dCENameCaption"},
                  {kValueCaption, "dCEValueCaption"},
                  {kEnabled, "dCEStateChkBx"},
                  {wxID_CANCEL, "Cancel"},
                  {wxID_OK, "OK"}};
    for (const auto& label : labels)
    {
        wxWindow* window = FindWindow(label.id);
        window->SetLabel(VhToWxString(VhLanguage::GetInstance()->Translate(
            label.key, VhFromWxString(window->GetLabel()), true)));
    }
    Bind(wxEVT_MENU, &VhwxPelto3CustomExceptionsDlg::OnHelp, this, wxID_HELP);
    Bind(wxEVT_BUTTON, &VhwxPelto3CustomExceptionsDlg::OnCommand, this);
    Bind(wxEVT_TEXT, &VhwxPelto3CustomExceptionsDlg::OnCommand, this);
    Bind(wxEVT_CHECKBOX, &VhwxPelto3CustomExceptionsDlg::OnCommand, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &VhwxPelto3CustomExceptionsDlg::OnRowSelected, this, kList);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    ReadText();
    if (m_List && m_List->GetItemCount() > 0) SelectRow(0);
    SetSize(400, 400);
}

void VhwxPelto3CustomExceptionsDlg::ReadText()
{
    if (!m_List) return;
    m_List->DeleteAllItems();
    const std::string text(m_Text.CStr(), size_t(m_Text.Length()));
    long row = 0;
    for (const std::string& line : Tokens(text, "\r\n"))
    {
        const std::vector<std::string> fields = Tokens(line, "\t");
        const auto field = [&](size_t i)
        { return i < fields.size() ? wxString::FromUTF8(fields[i]) : wxString(); };
        const bool enabled = fields.size() > 2 && std::strtol(fields[2].c_str(), nullptr, 10) != 0;
        m_List->InsertItem(row, enabled ? "x" : "-");
        m_List->SetItem(row, 1, field(0));
        m_List->SetItem(row, 2, field(1));
        ++row;
    }
}

void VhwxPelto3CustomExceptionsDlg::WriteText()
{
    if (!m_List) return;
    std::string text;
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        if (row > 0) text += "\r";
        text += Column(m_List, row, 1).utf8_string() + "\t" + Column(m_List, row, 2).utf8_string() +
                "\t" + (Column(m_List, row, 0).Contains("x") ? "1" : "0");
    }
    m_Text = VhString(text.data(), int32_t(text.size()));
}

void VhwxPelto3CustomExceptionsDlg::SelectRow(long row)
{
    if (!m_List) return;
    if (row < 0 || row >= m_List->GetItemCount()) row = -1;
    if (m_Row >= 0 && m_Row < m_List->GetItemCount())
        m_List->SetItemState(m_Row, 0, wxLIST_STATE_SELECTED);
    m_Row = row;
    if (m_Row >= 0)
    {
        m_List->SetItemState(m_Row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        m_List->EnsureVisible(m_Row);
    }
}

void VhwxPelto3CustomExceptionsDlg::OnRowSelected(wxListEvent& event)
{
    m_Row = event.GetIndex();
    m_Suppress = true;
    ShowSelectedRow();
    m_Suppress = false;
}

void VhwxPelto3CustomExceptionsDlg::ShowSelectedRow()
{
    if (!m_List) return;
    static_cast<wxTextCtrl*>(FindWindow(kName))->ChangeValue(Column(m_List, m_Row, 1));
    static_cast<wxTextCtrl*>(FindWindow(kValue))->ChangeValue(Column(m_List, m_Row, 2));
    static_cast<wxCheckBox*>(FindWindow(kEnabled))
        ->SetValue(Column(m_List, m_Row, 0).Contains("x"));
}

void VhwxPelto3CustomExceptionsDlg::StoreFields()
{
    if (!m_List || m_Row < 0 || m_Row >= m_List->GetItemCount()) return;
    wxString name = static_cast<wxTextCtrl*>(FindWindow(kName))->GetValue();
    // A name with a tab or a line end would split its line when written.
    for (const wxChar c : {wxChar('\t'), wxChar('\r'), wxChar('\n')})
        name.Replace(wxString(c), " ");
    if (name.empty()) name = VhToWxString(VhTranslateText("Untitled", "Untitled"));
    const wxString value =
        NormalisedValue(static_cast<wxTextCtrl*>(FindWindow(kValue))->GetValue());
    const bool enabled = static_cast<wxCheckBox*>(FindWindow(kEnabled))->GetValue();
    m_List->SetItem(m_Row, 0, enabled ? "x" : "-");
    m_List->SetItem(m_Row, 1, name);
    m_List->SetItem(m_Row, 2, value);
}

void VhwxPelto3CustomExceptionsDlg::OnCommand(wxCommandEvent& event)
{
    if (m_Suppress) return;
    switch (event.GetId())
    {
    case kNew:
        if (m_List)
        {
            const long row = m_List->GetItemCount();
            m_List->InsertItem(row, "x");
            m_List->SetItem(row, 1, VhToWxString(VhTranslateText("Untitled", "Untitled")));
            m_List->SetItem(row, 2, "0 0 0 0");
            SelectRow(row);
        }
        break;
    case kDelete:
        if (m_List && m_Row >= 0 && m_Row < m_List->GetItemCount())
        {
            const long row = m_Row;
            m_List->DeleteItem(row);
            m_Row = -1;
            SelectRow(row < m_List->GetItemCount() ? row : m_List->GetItemCount() - 1);
        }
        break;
    case kName:
    case kValue:
    case kEnabled:
        StoreFields();
        break;
    case wxID_HELP:
        ShowDialogHelp(VhString());
        break;
    case wxID_OK:
        WriteText();
        event.Skip();
        break;
    case wxID_CANCEL:
        event.Skip();
        break;
    default:
        break;
    }
}

void VhwxPelto3CustomExceptionsDlg::OnHelp(wxCommandEvent&)
{
    ShowDialogHelp(VhString());
}

void VhwxPelto3CustomExceptionsDlg::ShowDialogHelp(const VhString&)
{
    VhOpenHelpTopic("dCEDialogHelp");
}
