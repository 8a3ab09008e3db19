/*
 * Builds the standard edition's main window content and supplies the banner lookup, page filling
 * and image buttons that the partner edition uses too. The layout first checks that both banners
 * exist, then places the home button, book, rule and status line between them. One table pairs
 * page names with their builders, and its order fixes the page indexes. Fitting starts once all
 * pages are in the book.
 */
#include "MainFrameLayout.h"

#include "ColorMatchPageLayout.h"
#include "DeviceLinkEditPageLayout.h"
#include "DeviceLinkModePageLayout.h"
#include "DeviceLinkProfilesPageLayout.h"
#include "HomePageLayout.h"
#include "InkSavingModePageLayout.h"
#include "InkSavingProfilesPageLayout.h"
#include "LayoutBitmaps.h"
#include "LayoutLineColors.h"
#include "ProfileCMYKModePageLayout.h"
#include "ProfileDataPageLayout.h"
#include "ProfileRGBModePageLayout.h"
#include "ProfileSavePageLayout.h"
#include "ReprofilerSettingsPageLayout.h"
#include "ReprofilerStartPageLayout.h"
#include "SavePageLayouts.h"
#include "VhError.h"
#include "VhString.h"
#include "VhwxBook.h"
#include "VhwxColorPane.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"
#include "VhwxPictures.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Set only by MainFrameLayout, so it stays null where just the partner layout is built.
wxSizer* gStatusRowSizer = nullptr;

namespace
{
// Pairs the text a page is added under with the function that builds its content.
struct Page
{
    const char* text;
    VhLayoutBuilder build;
};

// A page's index is its position here: "Home" is 0, "ICCData" 6 and "ColorMatch" 16. Inserting or
// moving an entry shifts the indexes after it in both editions.
const Page kPages[] = {
    {"Home", HomePageLayout},
    {"DLProfiles", DeviceLinkProfilesPageLayout},
    {"DLMode", DeviceLinkModePageLayout},
    {"DLSave", DeviceLinkSavePageLayout},
    {"DLEdit", DeviceLinkEditPageLayout},
    {"ELSave", DeviceLinkEditSavePageLayout},
    {"ICCData", ProfileDataPageLayout},
    {"ICCCMYKMode", ProfileCMYKModePageLayout},
    {"ICCRGBMode", ProfileRGBModePageLayout},
    {"ICCSave", ProfileSavePageLayout},
    {"PVProfiles", InkSavingProfilesPageLayout},
    {"PVMode", InkSavingModePageLayout},
    {"PVSave", InkSavingSavePageLayout},
    {"RPStart", ReprofilerStartPageLayout},
    {"RPSettings", ReprofilerSettingsPageLayout},
    {"RPSave", ReprofilerSavePageLayout},
    {"ColorMatch", ColorMatchPageLayout},
};
} // namespace

// Searches direct children only, unlike wxWindow::FindWindow, which also descends into them, so a
// control deeper inside a page is not taken for a banner. If two children share the id, the first
// in the list wins.
wxWindow* MainFrameBanner(wxWindow* parent, int id)
{
    for (wxWindow* child : parent->GetChildren())
        if (child->GetId() == id) return child;
    return nullptr;
}

// Uses the same lookup as MainFrameBanner but turns a null result into an exception, so a layout
// can hand the window to a sizer untested.
wxWindow* LayoutExistingWindow(wxWindow* parent, int id)
{
    wxWindow* window = MainFrameBanner(parent, id);
    if (!window)
        throw VhError(
            VhArgErr,
            VhString::Format("The layout places the window %d, which is missing", id).CStr(),
            __FILE__, __LINE__);
    return window;
}

// Tests 10200 before 10208, so when both are missing the message names 10200.
void MainFrameCheckBanners(wxWindow* parent)
{
    // A sizer item of a missing window would be a null window, which the toolkit cannot place.
    for (const int id : {10200, 10208})
        if (!MainFrameBanner(parent, id))
            throw VhError(
                VhArgErr,
                VhString::Format("The layout places the window %d, which is missing", id).CStr(),
                __FILE__, __LINE__);
}

void MainFrameAddPages(VhwxBook* book)
{
    // The pages scroll where the main window cannot give them their whole size.
    for (const Page& page : kPages)
        VhLayoutAddScrolledPage(book, page.text, page.build);
    // The pages' tables give value fields a width too narrow for their widest values in most
    // fonts; the value fields are fitted to them, the tables' width kept as the least.
    VhLayoutFitValueFields(book);
    // Comes after the value fields are fitted, so the containers are handled with the fields' new
    // widths in place.
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        VhLayoutFitContainers(book->GetPage(i));
}

VhwxBitmapButton* MainFrameImageButton(wxWindow* parent, int id, const wxSize& size,
                                       const wxString& file)
{
    return new VhwxBitmapButton(parent, id, size, VhReadPngBitmap(file));
}

wxSizer* MainFrameLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // Comes first because the steps below add controls to the parent and replace gStatusRowSizer;
    // a throw here leaves both as they were.
    MainFrameCheckBanners(parent);
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, MainFrameBanner(parent, 10200), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(middle, MainFrameImageButton(parent, 10201, wxSize(32, 32), "HomeButton.png"));
    auto* book = new VhwxBook(parent, 10202);
    MainFrameAddPages(book);
    VhLayoutAdd(middle, book, 1, wxEXPAND | wxLEFT);
    // The only proportion in the outer sizer, so the home button and book row takes the spare
    // height.
    VhLayoutAdd(top, middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(bottom, LayoutSeparatorRule(parent, 10203, wxSize(100, 1), gDLLineColor), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxTOP);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    // A borrowed pointer: the row belongs to the sizer tree it is added to below, and the next
    // build replaces the value.
    gStatusRowSizer = status;
    VhLayoutAdd(status, new wxStaticBitmap(parent, 10204, LayoutBitmaps(0)), 0,
                wxALIGN_CENTER | wxLEFT | wxRIGHT);
    // The text asks for a width of 500 and leaves its height to the control; proportion 1 lets it
    // grow with the row.
    VhLayoutAdd(status, new wxStaticText(parent, 10205, "", wxDefaultPosition, wxSize(500, -1)), 1);
    VhLayoutAdd(line, status, 1, wxALIGN_CENTER);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxRIGHT is left out, so the gap between neighbouring buttons comes from one border, not two.
    const int buttonFlags = wxALIGN_CENTER | wxLEFT | wxTOP | wxBOTTOM;
    VhLayoutAdd(buttons, new wxButton(parent, 10206, "Back"), 0, buttonFlags);
    VhLayoutAdd(buttons, new wxButton(parent, 10207, "Next"), 0, buttonFlags);
    // Carries the toolkit's stock id instead of a layout number, so its clicks arrive as
    // wxID_HELP.
    VhLayoutAdd(buttons, MainFrameImageButton(parent, wxID_HELP, wxSize(24, 24), "HelpBtn.png"));
    VhLayoutAdd(line, buttons, 0, wxALIGN_CENTER);
    VhLayoutAdd(bottom, line, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(top, bottom, 0, wxEXPAND);

    VhLayoutAdd(top, MainFrameBanner(parent, 10208), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
