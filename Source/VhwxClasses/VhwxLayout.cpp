#include "VhwxLayout.h"

#include "VhwxScrolledPage.h"
#include "VhwxUtils.h"

#include <wx/bookctrl.h>
#include <wx/control.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <vector>

wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border)
{
    return sizer->Add(window, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizerItem* VhLayoutAdd(wxSizer* sizer, wxSizer* child, int proportion, int flags, int border)
{
    return sizer->Add(child, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizerItem* VhLayoutAddSpacer(wxSizer* sizer, int width, int height, int proportion, int flags,
                               int border)
{
    return sizer->Add(width, height, proportion, VhSizerFlags(sizer, flags), border);
}

wxSizer* VhLayoutFinish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (!setSizer) return top;
    parent->SetSizer(top, true);
    if (callFit) top->SetSizeHints(parent);
    return top;
}

wxPanel* VhLayoutAddPage(wxBookCtrlBase* book, const wxString& text, VhLayoutBuilder builder)
{
    auto* page = new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    builder(page, false, true);
    book->AddPage(page, text, false);
    return page;
}

wxPanel* VhLayoutAddTallPage(wxBookCtrlBase* book, const wxString& text, VhLayoutBuilder builder)
{
    auto* page = new wxScrolledWindow(book, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL | wxBORDER_NONE | wxVSCROLL, "panel");
    // Scrolling only up and down: the toolkit then asks for the content's width and the least
    // height.
    page->SetScrollRate(0, 10);
    builder(page, false, true);
    book->AddPage(page, text, false);
    return page;
}

wxPanel* VhLayoutAddScrolledPage(wxBookCtrlBase* book, const wxString& text,
                                 VhLayoutBuilder builder)
{
    auto* page = new VhwxScrolledPage(book);
    builder(page, false, true);
    book->AddPage(page, text, false);
    return page;
}

void VhLayoutAgain(wxSizer* sizer)
{
    if (!sizer) return;
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(sizer->GetContainingWindow()))
        scrolled->Layout();
    else
        sizer->Layout();
}

namespace
{
// Widens the field's least size to its widest text; true when it grew.
bool FitToTexts(wxControl* field, const std::vector<wxString>& widest)
{
    wxSize least = field->GetMinSize();
    for (const wxString& text : widest)
        least.x = std::max(least.x, field->GetSizeFromText(text).x);
    if (least == field->GetMinSize()) return false;
    field->SetMinSize(least);
    return true;
}

void FitToRange(wxControl* field, int minimum, int maximum)
{
    VhLayoutFitNumberField(field,
                           {wxString::Format("%d", minimum), wxString::Format("%d", maximum)});
}

void FitSizerValueFields(wxSizer* sizer)
{
    const wxSlider* slider = nullptr;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (item->IsSizer())
        {
            FitSizerValueFields(item->GetSizer());
            slider = nullptr;
            continue;
        }
        wxWindow* window = item->GetWindow();
        if (auto* field = dynamic_cast<wxTextCtrl*>(window); field && slider)
            FitToRange(field, slider->GetMin(), slider->GetMax());
        slider = dynamic_cast<const wxSlider*>(window);
    }
}
} // namespace

void VhLayoutFitNumberField(wxControl* field, std::initializer_list<wxString> widest)
{
    const std::vector<wxString> texts(widest);
    FitToTexts(field, texts);
    // The toolkit knows a field's inner margins only once the field has its place on screen: it
    // is fitted again the first time it is idle there, and its window lays out again when that
    // widened it.
    auto fitted = std::make_shared<bool>(false);
    field->Bind(wxEVT_IDLE,
                [field, texts, fitted](wxIdleEvent& event)
                {
                    event.Skip();
                    if (*fitted || !field->IsShownOnScreen()) return;
                    *fitted = true;
                    if (!FitToTexts(field, texts)) return;
                    if (wxWindow* parent = field->GetParent()) parent->Layout();
                    // A scrolled page around it measures its content again.
                    for (wxWindow* up = field->GetParent(); up && !up->IsTopLevel();
                         up = up->GetParent())
                        if (auto* page = dynamic_cast<VhwxScrolledPage*>(up))
                        {
                            page->CallAfter([page] { page->Refit(); });
                            return;
                        }
                });
}

void VhLayoutFitContainers(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren())
        if (!child->IsTopLevel()) VhLayoutFitContainers(child);
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(root))
    {
        wxSize least = book->GetMinSize();
        least.IncTo(book->GetBestSize());
        // The toolkit knows the room its tabs take only once the book is on screen: from then
        // on it is what the book is larger than its page.
        const wxWindow* shown = book->GetCurrentPage();
        if (shown && book->IsShownOnScreen() && shown->GetSize().y > 0 &&
            shown->GetSize().x >= book->GetSize().x - 10)
        {
            wxSize pages;
            for (size_t i = 0; i < book->GetPageCount(); ++i)
                pages.IncTo(book->GetPage(i)->GetBestSize());
            least.IncTo(pages + book->GetSize() - shown->GetSize());
        }
        book->SetMinSize(least);
        // The windows around it measured it before.
        book->InvalidateBestSize();
    }
    else if (auto* splitter = dynamic_cast<wxSplitterWindow*>(root))
    {
        // The panes share the splitter's length, each down to the least pane size, so only the
        // other direction takes what the panes need; else the page around it scrolls sideways.
        const int shared = 2 * splitter->GetMinimumPaneSize() + splitter->GetSashSize();
        const wxSize best = splitter->GetBestSize();
        wxSize least = splitter->GetMinSize();
        if (splitter->GetSplitMode() == wxSPLIT_VERTICAL)
            least.IncTo(wxSize(shared, best.y));
        else
            least.IncTo(wxSize(best.x, shared));
        splitter->SetMinSize(least);
        splitter->InvalidateBestSize();
    }
}

void VhLayoutFitValueFields(wxWindow* root)
{
    if (wxSizer* sizer = root->GetSizer()) FitSizerValueFields(sizer);
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(root))
        FitToRange(spin, spin->GetMin(), spin->GetMax());
    for (wxWindow* child : root->GetChildren())
        if (!child->IsTopLevel()) VhLayoutFitValueFields(child);
}
