/*
 * Builds and runs the main window in one of two editions, chosen by a flag in the database. The
 * constructor reads the line colours, builds the content, adds absent pages, and then prepares
 * controls, menus, texts and sizes before it binds events and shows a page. Controls are found by
 * numeric id, and a lookup that fails skips its step in much of the code, since the editions hold
 * different controls. Messages are offered to the batch list and the profile manager before the
 * window checks its own model handles.
 */
#include "VhwxPelto3Dlg.h"

#include "BatchPageLayout.h"
#include "GorviMainFrameLayout.h"
#include "LayoutLineColors.h"
#include "MainFrameLayout.h"
#include "ProfileMgrPageLayout.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhwxApp.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxCustomButton.h"
#include "VhwxGraphPane.h"
#include "VhwxHomePanel.h"
#include "VhwxLayout.h"
#include "VhwxPelto3Icon.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPictures.h"
#include "VhwxProgramFiles.h"
#include "VhwxScrolledPage.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/ctrlsub.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>
#include <utility>

// These colours are unset until the constructor reads them through kLineColours.
wxColour gELLineColor;
wxColour gCMLineColor;
wxColour gPMLineColor;
wxColour gBatchLineColor;
wxColour gOtherLineColor;

namespace
{
const int32_t kOpenProfileManager = 5300;
const int32_t kOpenColorMatch = 12300;

struct LineColour
{
    const char* key;
    wxColour* colour;
};

// Keys and variables do not always match by name: RPLineColor fills gReprofilerLineColor, and
// PVLineColor fills gInkSavingLineColor.
const LineColour kLineColours[] = {
    {"DLLineColor", &gDLLineColor},           {"ELLineColor", &gELLineColor},
    {"PrinterLineColor", &gPrinterLineColor}, {"RPLineColor", &gReprofilerLineColor},
    {"PVLineColor", &gInkSavingLineColor},    {"CMLineColor", &gCMLineColor},
    {"PMLineColor", &gPMLineColor},           {"BatchLineColor", &gBatchLineColor},
    {"OtherLineColor", &gOtherLineColor},
};

struct TaskButton
{
    int id;
    const char* picture;
    const char* pressed;
};

// Used in the partner edition only. A button needs an entry here to get its normal and pressed
// pictures.
const TaskButton kTaskButtons[] = {
    {10517, "DeviceLinkBtn.png", "DeviceLinkBtnOn.png"},
    {10521, "ParvaneBtn.png", "ParvaneBtnOn.png"},
    {10519, "EditLinkBtn.png", "EditLinkBtnOn.png"},
    {10514, "MultvEradeBtn.png", "MultvEradeBtnOn.png"},
    {10524, "ColorMatchBtn.png", "ColorMatchBtnOn.png"},
    {10526, "ProfileInspectorBtn.png", "ProfileInspectorBtnOn.png"},
    {10528, "BatchListBtn.png", "BatchListBtnOn.png"},
};

// Control ids and pictures of the batch page, applied in the partner edition only.
const std::pair<int, const char*> kBatchButtons[] = {
    {10132, "BatchStartBtn.png"},
    {10133, "BatchStopBtn.png"},
    {10135, "BatchDeleteBtn.png"},
    {10136, "BatchCreatePDFReportBtn.png"},
    {10137, "BatchCreateXMLReportBtn.png"},
    {10138, "BatchOpenReportBtn.png"},
    {10140, "BatchCreatePreviewProfileBtn.png"},
    {10142, "BatchShowProfileBtn.png"},
    {10143, "BatchRevealProfileBtn.png"},
};

// Grids that are given the window's partner value. 10546 is the patch comparison pane of the
// re-optimisation start page.
const int kComparisonGrids[] = {10235, 10276, 10546};

// The frame, the home panel and the page controls all take their background from here, so that
// they match.
wxColour MainBackColour()
{
    return VhColourFromLanguage("MainBackColor", "242 242 242");
}

int DisplayHeight(const wxWindow* window)
{
    // A frame on no display is measured on the first one.
    const int display = VhDisplayOfWindow(window);
    // A display index of -1, for example, becomes 0.
    return VhMonitorGeometry(display < 0 ? 0 : display).GetHeight();
}
} // namespace

// The order of the steps matters. The colours must be loaded before the layouts use them, the
// edition must be known before BuildContent chooses a layout, and the page book must exist before
// pages are added to it. Controls are prepared and translated only after the added pages exist, so
// that those pages are included.
VhwxPelto3Dlg::VhwxPelto3Dlg(wxWindow* parent, int32_t engineHandle, const VhString& title)
    : VhwxFrame(engineHandle, parent, wxID_ANY, VhToWxString(title), wxDefaultPosition,
                wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_ColorMatch(this, engineHandle)
{
    m_PageHistory.SetGrowthStep(10000);
    m_Timer.SetOwner(this, NewControlId());
    for (const LineColour& line : kLineColours)
        *line.colour = VhColourFromLanguage(line.key, "0 0 0");
    const bool partner = VhwxApp::GetInstance()->GetDataBase()->GetBool("KelvanorOEM", false);
    if (partner)
    {
        // Set before BuildContent, BindBatchPage and SetBackgrounds, which all branch on it. The
        // first page set here is the value handed to the preference lookup further down.
        m_Edition = kPartnerEdition;
        m_FirstPage = 1;
    }
    BuildContent();
    AddStandInPages();
    PrepareControls();
    if (partner)
        BuildPartnerMenuBar();
    else
        BuildMenuBar();
    TranslateControls();
    SetValidators();
    // Banners are shown or hidden before the pages are fitted, because a hidden window takes no
    // room in a sizer and so changes what is left for the pages. SetSizeHints comes after both, as
    // it derives the frame's smallest size from the content.
    ShowBanners(DisplayHeight(this));
    FitPagesToDisplay();
    SetSizer(m_Content, true);
    m_Content->SetSizeHints(this);

    SetName(partner ? "GorviDlg" : "Pelto3Dlg");
    RestoreGeometry(VhString());
    SetBackgrounds();
    if (m_PageBook && m_PageBook->GetPageCount() > 0)
        m_PageBook->GetPage(0)->SetWindowStyleFlag(m_PageBook->GetPage(0)->GetWindowStyleFlag() |
                                                   wxTRANSPARENT_WINDOW);
    Refresh();
    Update();
    SetIcon16();
    SetGraphBackgrounds();

    // Bound after the controls are built and filled, so that the handlers bound here do not run on
    // a half-built window.
    BindEvents();

    SendToApp(VhCommMessage(kOpenColorMatch, 0, 0));
    PrepareSlidePanel();
    // The stored start page wins over m_FirstPage. It is shown after the events are bound and the
    // slide panel is prepared.
    ShowPage(VhwxPrefs().GetInt("PrefsViewOptions/DoShowStartpage", m_FirstPage));
    if (partner) RefreshProfileLists();
    ApplyViewOptions();
}

// Deleting a child window also takes it off its parent's list, so the frame does not destroy the
// panel a second time.
VhwxPelto3Dlg::~VhwxPelto3Dlg()
{
    // Gone before the frame, so that it never outlives the window it stands beside.
    delete m_SlidePanel;
    m_SlidePanel = nullptr;
}

// Creates the banners, the main layout and the home panel. The page book has a different id in
// each edition, 10595 or 10202, and m_PageBook is null if that control is absent or of another
// class; later steps check for this.
void VhwxPelto3Dlg::BuildContent()
{
    if (m_Edition == kPartnerEdition)
    {
        // The pointer is not kept: the frame owns the banner as its parent, and ShowBanners finds
        // it by the id 10200.
        new VhwxGorviBannerTopPane(this, 10200);
        m_BottomBanner = new VhwxBannerBottomPane(this, 10208);
        m_Content = GorviMainFrameLayout(this, false, false);
        m_PageBook = dynamic_cast<VhwxBook*>(FindWindow(10595));
        BuildPartnerTaskButtons();
        SetTitle(VhToWxString(VhTranslateText("AppNameFull", "Kelvanor Gorvi") + " " +
                              VhTranslateText("AppVersion", "4")));
    }
    else
    {
        new VhwxBannerTopPane(this, 10200);
        m_BottomBanner = new VhwxBannerBottomPane(this, 10208);
        m_Content = MainFrameLayout(this, false, false);
        m_PageBook = dynamic_cast<VhwxBook*>(FindWindow(10202));
        // The slide panel is created in this edition only and is tied to control 10201.
        m_SlidePanel = new VhwxPelto3SlidePanel(this, wxID_ANY);
        m_SlidePanel->SetOwner(FindWindow(10201));
    }

    wxWindow* homeBook = FindWindow(10531);
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(homeBook))
    {
        auto* home = new VhwxHomePanel(book, wxID_ANY);
        home->SetBackgroundColour(MainBackColour());
        const wxBitmap picture = VhReadPngBitmap("BackgroundImg.png");
        // Without a readable picture the panel shows its plain background colour.
        if (picture.IsOk()) home->SetBackgroundPicture(picture);
        book->AddPage(home, "HomePanel", true);
        book->SetWindowStyleFlag(book->GetWindowStyleFlag() | wxBORDER_NONE);
    }
}

// A button that is absent or of another class is skipped, and a picture that cannot be read leaves
// that state of the button as it was.
void VhwxPelto3Dlg::BuildPartnerTaskButtons()
{
    for (const TaskButton& task : kTaskButtons)
    {
        auto* button = dynamic_cast<VhwxBitmapButton*>(FindWindow(task.id));
        if (!button) continue;
        button->SetHighQualityScaling(true);
        const wxBitmap normal = VhReadPngBitmap(task.picture);
        if (normal.IsOk()) button->SetNormalBitmap(normal);
        const wxBitmap pressed = VhReadPngBitmap(task.pressed);
        if (pressed.IsOk()) button->SetPressedBitmap(pressed);
    }
}

// Adds the last pages according to the number already there, so the order of the two tests
// matters. A book with 17 pages gets the batch page, which brings it to 18, and then the profile
// manager as well. A book with 18 pages gets the profile manager alone, and any other count adds
// nothing. Changing the number of pages in a layout means changing these numbers too.
void VhwxPelto3Dlg::AddStandInPages()
{
    if (!m_PageBook) return;
    if (m_PageBook->GetPageCount() == 17)
    {
        auto* batch = new VhwxScrolledPage(m_PageBook);
        VhCreateBatchPage(batch, false, true);
        m_PageBook->AddPage(batch, "Batch", false);
        BindBatchPage(batch);
    }
    if (m_PageBook->GetPageCount() == 18)
    {
        auto* manager = new VhwxScrolledPage(m_PageBook);
        ProfileMgrPageLayout(manager, false, true);
        VhLayoutFitContainers(manager);
        m_PageBook->AddPage(manager, "ProfileMgr", false);
        // The page is bound when the model's answer names its handle, so that the drop targets
        // know it and the model's first choices and rows find the page; without an answer, now.
        SendToApp(VhCommMessage(kOpenProfileManager, 0, 0));
        // An answer handled during the call above has already bound the page; this test keeps it
        // from being bound twice.
        if (!m_ProfileMgr.GetPage()) m_ProfileMgr.Bind(manager);
    }
}

// Hands the controls of the page to m_Batch. They are looked up below the page, not the whole
// frame, so the page must be fully laid out first.
void VhwxPelto3Dlg::BindBatchPage(wxWindow* page)
{
    if (m_Edition == kPartnerEdition)
    {
        for (const auto& [id, picture] : kBatchButtons)
            SetButtonImage(id, picture);
        // The partner edition does not offer the XML report, so its button is hidden.
        if (wxWindow* xml = page->FindWindow(10137)) xml->Hide();
    }
    m_Batch.SetList(dynamic_cast<wxListCtrl*>(page->FindWindow(10144)));
    m_Batch.SetJobControls(page->FindWindow(10132), page->FindWindow(10133),
                           page->FindWindow(10135));
    const std::pair<VhwxABXBatchObj::Action, int> actions[] = {
        {VhwxABXBatchObj::kPdfReport, 10136},       {VhwxABXBatchObj::kXmlReport, 10137},
        {VhwxABXBatchObj::kPreviewProfile, 10140},  {VhwxABXBatchObj::kOpenReport, 10138},
        {VhwxABXBatchObj::kShowInProfileManager, 10142},
        {VhwxABXBatchObj::kShowInFileManager, 10143}};
    for (const auto& [action, id] : actions)
        m_Batch.SetActionControl(action, page->FindWindow(id));
    // Init runs last, when the list, the job controls and the action controls have all been handed
    // over.
    m_Batch.Init(page, true);
}

// Puts controls into their starting state. It runs after AddStandInPages, so the lookups cover the
// added pages too.
void VhwxPelto3Dlg::PrepareControls()
{
    if (m_PageBook)
        m_PageBook->SetWindowStyleFlag(m_PageBook->GetWindowStyleFlag() | wxBORDER_NONE);
    for (const int id : kComparisonGrids)
        if (auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(FindWindow(id)))
            grid->SetPartner(GetPartner());
    // Only this one of the three comparison grids is linked to a swatch control.
    if (auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(FindWindow(10235)))
        grid->SetSwatchId(10238);
    for (const int id : {10288, 10297, 10221, 10290, 10299, 10223})
        VhwxControlProxy(this, id).SetValue(0);
    VhwxControlProxy(this, 10206).Enable(false);
    VhwxControlProxy(this, 10207).Enable(false);
}

// Gives the frame and selected controls one background. The standard edition also makes four
// static texts transparent, while the partner edition colours the home book 10531 instead.
void VhwxPelto3Dlg::SetBackgrounds()
{
    const wxColour background = MainBackColour();
    SetBackgroundColour(background);
    for (const int id : {10235, 10276, 10546, 10282, 10391, 10557, 10469})
        VhwxControlProxy(this, id).SetBackgroundColour(background);
    if (m_Edition == kPartnerEdition)
        VhwxControlProxy(this, 10531).SetBackgroundColour(background);
    else
        for (const int id : {10518, 10520, 10515, 10522})
            VhwxControlProxy(this, id).MakeStaticTextTransparent();
}

// Puts pictures behind three graph panes, two of which share one picture.
void VhwxPelto3Dlg::SetGraphBackgrounds()
{
    struct Graph
    {
        const char* picture;
        int id;
    };
    static const Graph kGraphs[] = {{"GamutCompression.png", 10401},
                                    {"GamutCompressionPrtr.png", 10481},
                                    {"GamutCompressionPrtr.png", 10335}};
    for (const Graph& graph : kGraphs)
    {
        auto* pane = dynamic_cast<VhwxGraphPane*>(FindWindow(graph.id));
        const VhFileSpec picture = VhFindProgramFile(graph.picture);
        // Checked before the grid is switched off, so a pane whose picture is not found keeps its
        // grid.
        if (!pane || picture.GetPath().IsEmpty()) continue;
        pane->SetGrid(false);
        pane->SetBackgroundImage(VhToWxString(picture.GetPath()));
    }
}

void VhwxPelto3Dlg::SetIcon16()
{
    wxIcon icon;
    icon.CopyFromBitmap(VhPelto3Icon16());
    SetIcon(icon);
}

// Limits the smallest size of the page book so that the whole frame can fit on its display. Take
// pages 900 high, content at least 1000 high and a display of 768: the rest needs 100 plus
// kFrameAllowance, so the pages get 668 less kFrameAllowance, but not less than kLeastPage.
void VhwxPelto3Dlg::FitPagesToDisplay()
{
    if (!m_PageBook || !m_Content) return;
    const int display = VhDisplayOfWindow(this);
    const wxSize room = VhMonitorGeometry(display < 0 ? 0 : display).GetSize();
    // An earlier limit is dropped first; otherwise the content's minimum would still include it,
    // and the difference taken below would be wrong.
    m_PageBook->SetMinSize(wxDefaultSize);
    const wxSize whole = m_PageBook->GetBestSize();
    // What the frame needs besides the pages: banners, status row, title bar, menu bar and a
    // desktop's panels.
    const wxSize besides =
        m_Content->GetMinSize() - whole + wxSize(kFrameAllowance, kFrameAllowance);
    // The inner maximum keeps a usable page on a small display, and the outer minimum never asks
    // for more than the pages want. Pages that want less than kLeastPage therefore keep their own
    // size.
    m_PageBook->SetMinSize(wxSize(std::min(whole.x, std::max(kLeastPage, room.x - besides.x)),
                                  std::min(whole.y, std::max(kLeastPage, room.y - besides.y))));
}

// Shows both banners only from kBannerDisplayHeight upwards, which leaves low displays more room
// for the pages.
void VhwxPelto3Dlg::ShowBanners(int displayHeight)
{
    const bool show = displayHeight >= kBannerDisplayHeight;
    for (const int id : {10200, 10208})
        if (wxWindow* banner = FindWindow(id)) banner->Show(show);
    Layout();
}

// The window answers for its parts: a message counts as accepted if the batch list, the profile
// manager, one of the model handles or the base frame takes it.
bool VhwxPelto3Dlg::Accepts(const VhCommMessage& message)
{
    if (m_Batch.Accepts(message) || m_ProfileMgr.Accepts(message)) return true;
    for (const int32_t handle : m_ModelHandles)
        if (message.GetTarget() == handle) return true;
    return VhwxFrame::Accepts(message);
}

// Returns -1 without a page book, the same value wxWidgets uses for no selection.
int VhwxPelto3Dlg::GetCurrentPage() const
{
    return m_PageBook ? m_PageBook->GetSelection() : -1;
}

// Patch grids are counted directly and other controls through the proxy. A control that does not
// exist counts as empty. The cast is needed because the proxy takes a window that is not const;
// nothing is changed here.
bool VhwxPelto3Dlg::HasEntries(int id) const
{
    VhwxControlProxy control(const_cast<VhwxPelto3Dlg*>(this), id);
    if (auto* grid = dynamic_cast<VhwxColorPatchesPane*>(control.GetControl()))
        return grid->GetCount() > 0;
    return control.GetControl() && control.GetCount() > 0;
}

// An entry with "--[" in its text is a prompt, not a choice. FillChoiceFromMessage translates
// entries that begin with this mark, so a translation has to keep it, or the prompt would count as
// chosen here.
bool VhwxPelto3Dlg::HasChosenItem(int id) const
{
    const VhString text = VhwxControlProxy(const_cast<VhwxPelto3Dlg*>(this), id).GetText();
    return !text.IsEmpty() && text.Find("--[") < 0;
}

// Lets the model fill a choice by messages, with the second value as the command: -2 clears it, -1
// appends an entry and 0 selects one. The result is the new count after the first two, the chosen
// index after 0, and the second value itself for any other command.
int VhwxPelto3Dlg::FillChoiceFromMessage(int id, const VhCommMessage& message)
{
    VhwxControlProxy choice(this, id);
    auto* items = dynamic_cast<wxItemContainer*>(choice.GetControl());
    switch (message.GetValue2())
    {
    case -2:
        choice.Clear();
        return choice.GetCount();
    case -1:
    {
        if (!items) return 0;
        VhString text = message.GetText();
        // The text serves as its own key and as the fallback. Other entries, such as names, are
        // shown as they arrive.
        if (text.Find("--[") == 0) text = VhTranslateText(text.CStr(), text.CStr());
        // Appended directly: an empty text is an item too, not a selection.
        const int index = items->Append(VhToWxString(text));
        // The first value is stored with the entry, and the select command later searches for it.
        choice.SetItemData(index, message.GetValue1());
        return choice.GetCount();
    }
    case 0:
    {
        // Selects by stored value, not by position: with entries holding 7, 9 and 12, a message
        // with 12 selects index 2. The first match wins, and an unknown value such as 5 falls back
        // to index 0.
        int32_t selected = 0;
        for (int32_t i = 0; i < choice.GetCount(); ++i)
            if (choice.GetItemData(i) == message.GetValue1())
            {
                selected = i;
                break;
            }
        choice.SetValue(selected);
        return selected;
    }
    default:
        return message.GetValue2();
    }
}

// The item is looked up first because the menu bars of the editions may differ, and wxWidgets
// raises an assertion when an unknown id is enabled.
void VhwxPelto3Dlg::EnableMenuItem(int id, bool enable)
{
    wxMenuBar* bar = GetMenuBar();
    if (bar && bar->FindItem(id)) bar->Enable(id, enable);
}

// Returns a copy in stored order, so a caller can change it without touching the window's history.
std::vector<int> VhwxPelto3Dlg::GetPageHistory() const
{
    std::vector<int> pages;
    for (int32_t i = 0; i < m_PageHistory.GetCount(); ++i)
        pages.push_back(m_PageHistory.GetAt(i));
    return pages;
}
