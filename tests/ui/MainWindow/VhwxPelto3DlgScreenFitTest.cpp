#include "VhwxPelto3DlgFixture.h"

#include "../../VhSystem/VhMonitorTestTools.h"
#include "VhwxBook.h"

#include <wx/bookctrl.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <sstream>

namespace
{
class VhwxPelto3DlgScreenFitTest : public VhwxPelto3DlgTest
{
};

std::string Name(const wxWindow* window)
{
    std::ostringstream text;
    text << wxString(window->GetClassInfo()->GetClassName()).utf8_string() << " "
         << window->GetId() << " \""
         << window->GetLabel().utf8_string() << "\" at " << window->GetRect().x << ","
         << window->GetRect().y << " " << window->GetRect().width << "x"
         << window->GetRect().height;
    return text.str();
}

// Every shown control of the window lies inside its parent (a scrolled parent's whole area) and
// meets no shown sibling; a static box holds the controls of its group, so it is left out of
// the second test.
void CheckPlacement(const wxWindow* parent, std::vector<std::string>& faults)
{
    // A notebook places its pages in its own window; the task book keeps each page 5 pixels
    // down at its full height, as it was made to.
    const bool notebook = dynamic_cast<const wxNotebook*>(parent) != nullptr;
    wxSize area = parent->GetClientSize();
    if (const auto* scrolled = dynamic_cast<const wxScrolledWindow*>(parent))
        area.IncTo(scrolled->GetVirtualSize());
    if (dynamic_cast<const VhwxBook*>(parent)) area.y += 5;
    const wxRect inside = notebook ? parent->GetRect() : wxRect(wxPoint(0, 0), area);
    // Of a notebook's pages only the one shown counts.
    const auto* shelf = dynamic_cast<const wxBookCtrlBase*>(parent);
    std::vector<const wxWindow*> children;
    for (const wxWindow* child : parent->GetChildren())
        if (VhwxPlaced(child) && (!shelf || child == shelf->GetCurrentPage()))
            children.push_back(child);
    // Positions in a scrolled window are those of its visible part.
    wxPoint origin(0, 0);
    if (const auto* scrolled = dynamic_cast<const wxScrolledWindow*>(parent))
        origin = scrolled->CalcUnscrolledPosition(origin);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const wxWindow* child = children[i];
        wxRect placed = child->GetRect();
        placed.Offset(origin);
        if (!inside.Contains(placed))
            faults.push_back(Name(child) + " outside " + Name(parent));
        if (dynamic_cast<const wxStaticBox*>(child)) continue;
        for (size_t j = i + 1; j < children.size(); ++j)
            if (!dynamic_cast<const wxStaticBox*>(children[j]) &&
                child->GetRect().Intersects(children[j]->GetRect()))
                faults.push_back(Name(child) + " over " + Name(children[j]));
        CheckPlacement(child, faults);
    }
}

// Each tab of every notebook below the window in turn, with the check of the whole page.
void CheckEveryTab(wxWindow* page, wxWindow* window, std::vector<std::string>& faults)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel()) continue;
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(child); book && book->IsShown())
            for (size_t tab = 0; tab < book->GetPageCount(); ++tab)
            {
                book->SetSelection(tab);
                VhwxSettle();
                std::vector<std::string> found;
                CheckPlacement(page, found);
                // A tab's controls begin under its header, not below a band of empty space.
                const int first = VhwxFirstControlTop(book->GetPage(tab));
                if (first > kVhwxMostSpaceAboveATabsControls)
                    found.push_back(Name(book->GetPage(tab)) + " begins its controls at " +
                                    std::to_string(first));
                for (const std::string& fault : found)
                    faults.push_back("tab " + book->GetPageText(tab).utf8_string() + ": " + fault);
                CheckEveryTab(page, book->GetPage(tab), faults);
            }
        else
            CheckEveryTab(page, child, faults);
    }
}
} // namespace

TEST_F(VhwxPelto3DlgScreenFitTest, OnA1366By768ScreenEveryPageFitsWithoutControlsOverOthers)
{
    VhScopedFakeDisplay display;
    display->AddMonitor("HDMI-1", VhRect(0, 0, 1366, 768), true);
    display.Rebuild();
    RecordingPelto3Dlg* frame = Make();
    // The title bar and a desktop's panel take a little of the screen's height.
    const wxSize least = frame->GetMinSize();
    EXPECT_LE(least.x, 1366);
    EXPECT_LE(least.y, 768 - 60);
    frame->SetSize(least);
    frame->Show();
    VhwxSettle();
    for (int page = 0; page <= VhwxPelto3Dlg::kLastPage; ++page)
    {
        SCOPED_TRACE(page);
        frame->ShowPage(page);
        frame->Layout();
        EXPECT_EQ(frame->GetCurrentPage(), page);
        // The X server places the pages when it has answered, later on a loaded machine.
        std::vector<std::string> faults;
        VhwxSettleUntil(
            [&]
            {
                faults.clear();
                CheckPlacement(frame, faults);
                CheckEveryTab(frame->GetPageBook()->GetPage(size_t(page)),
                              frame->GetPageBook()->GetPage(size_t(page)), faults);
                // A page may scroll down, never sideways: a user reads it in its width.
                const wxWindow* shown = frame->GetPageBook()->GetPage(size_t(page));
                if (const auto* scrolled = dynamic_cast<const wxScrolledWindow*>(shown);
                    scrolled && scrolled->GetVirtualSize().x > scrolled->GetClientSize().x)
                    faults.push_back(Name(shown) + " scrolls sideways to " +
                                     std::to_string(scrolled->GetVirtualSize().x));
                return faults.empty();
            });
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
    }
}

// The settings a profile carries, decrypted, run longer than the screen: the box that shows them
// fits the screen with its button, and its text holds every line, scrolling.
TEST_F(VhwxPelto3DlgScreenFitTest, OnA1366By768ScreenTheDecryptedSettingsFitWithTheirButton)
{
    VhScopedFakeDisplay display;
    display->AddMonitor("HDMI-1", VhRect(0, 0, 1366, 768), true);
    display.Rebuild();
    RecordingPelto3Dlg* frame = Make();
    frame->SetSize(frame->GetMinSize());
    frame->Show();
    VhwxSettle();
    std::string settings = "FOGRA39L_MaxK.icc:\nProfileType = Printer\nBlackGeneration = MaxK";
    for (int line = 0; line < 60; ++line)
        settings += "\nSetting" + std::to_string(line) + " = " + std::to_string(line * 7);
    const int32_t kDecrypt = 12400;
    m_Engine->Answer(kDecrypt, VhInformationMessage, 0, 0, 0, settings.c_str());
    const VhFileDialogReader previous = VhSetFileDialogReader(
        [](wxFileDialog&)
        {
            VhFileDialogChoice choice;
            choice.paths.Add("/data/FOGRA39L_MaxK.icc");
            return choice;
        });
    wxRect box;
    wxString shown;
    bool button = false;
    VhwxDialogScript script;
    script.ThenReturn(wxID_OK);
    script.Then(
        [&](wxDialog& dialog)
        {
            box = dialog.GetRect();
            for (wxWindow* child : dialog.GetChildren())
            {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child)) shown = text->GetValue();
                if (child->GetId() == wxID_OK) button = dialog.GetClientRect().Contains(child->GetRect());
            }
            return wxID_OK;
        });
    wxCommandEvent menu(wxEVT_MENU, kDecrypt);
    menu.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(menu);
    VhSetFileDialogReader(previous);
    ASSERT_EQ(script.GetShown().size(), 2u);
    EXPECT_EQ(VhwxUtf8(shown), settings);
    EXPECT_TRUE(button);
    // The title bar and a desktop's panel take a little of the screen's height.
    EXPECT_TRUE(wxRect(0, 0, 1366, 768 - 60).Contains(box)) << box.x << "," << box.y << " "
                                                            << box.width << "x" << box.height;
    m_Engine->Reset();
}
