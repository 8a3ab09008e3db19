#include "VhwxPelto3Dlg.h"
#include "VhwxScrolledPage.h"

#include "LayoutBitmaps.h"
#include "LayoutLineColors.h"
#include "SavePageLayouts.h"
#include "VhCommandNames.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxColorPane.h"
#include "VhwxControlProxy.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/utils.h>

namespace
{
const int32_t kPageRefresh = 12196;

// When a task page's Next button is enabled.
enum NextTest
{
    kNoTest,
    kDeviceLinkProfilesChosen,
    kLinkEntries,
    kMeasurementEntries,
    kInkSaveProfileChosen,
    kReprofilerEntries
};

struct PageRow
{
    // The family id that creates the group's model on its entry page; 0 elsewhere.
    int32_t createModel;
    const char* nextKey;
    NextTest nextTest;
    const wxColour* line;
    const char* picture;
    // The configuration menu items keep the model's states.
    bool menuGroup;
};

const PageRow kPages[VhwxPelto3Dlg::kLastPage + 1] = {
    {0, nullptr, kNoTest, &gOtherLineColor, "", false},
    {4230, "NextButton", kDeviceLinkProfilesChosen, &gDLLineColor, "DeviceLink.png", true},
    {0, "NextButton", kDeviceLinkProfilesChosen, &gDLLineColor, "DeviceLink.png", true},
    {0, "DLSaveButton", kDeviceLinkProfilesChosen, &gDLLineColor, "DeviceLink.png", true},
    {4040, "NextButton", kLinkEntries, &gELLineColor, "EditLink.png", false},
    {0, "ELSaveButton", kLinkEntries, &gELLineColor, "EditLink.png", false},
    {4120, "NextButton", kMeasurementEntries, &gPrinterLineColor, "Printer.png", true},
    {0, "NextButton", kMeasurementEntries, &gPrinterLineColor, "Printer.png", true},
    {0, "NextButton", kMeasurementEntries, &gPrinterLineColor, "Printer.png", true},
    {0, "ICCSaveButton", kMeasurementEntries, &gPrinterLineColor, "Printer.png", true},
    {4280, "NextButton", kInkSaveProfileChosen, &gInkSavingLineColor, "Parvane.png", true},
    {0, "NextButton", kInkSaveProfileChosen, &gInkSavingLineColor, "Parvane.png", true},
    {0, "DLSaveButton", kInkSaveProfileChosen, &gInkSavingLineColor, "Parvane.png", true},
    {5450, "NextButton", kReprofilerEntries, &gOtherLineColor, "", true},
    {0, "NextButton", kReprofilerEntries, &gOtherLineColor, "", true},
    // The last page's button saves, and says so.
    {0, "ICCSaveButton", kReprofilerEntries, &gOtherLineColor, "", true},
    {0, "NextButton", kNoTest, &gCMLineColor, "ColorMatch.png", false},
    {0, "NextButton", kNoTest, &gBatchLineColor, "Batch.png", false},
    {0, "NextButton", kNoTest, &gPMLineColor, "ProfileMgr.png", false},
};

// The partner edition's task buttons and the pages that show them pressed.
struct TaskPages
{
    int button;
    int first, last;
};

const TaskPages kTaskPages[] = {
    {10517, 1, 3},   {10521, 10, 12}, {10519, 4, 5},   {10514, 6, 9},
    {10524, 16, 16}, {10526, 18, 18}, {10528, 17, 17},
};

// Freezes the window for the scope, so a page change paints once.
class FrozenWindow
{
public:
    explicit FrozenWindow(wxWindow* window) : m_Window(window) { m_Window->Freeze(); }
    ~FrozenWindow() { m_Window->Thaw(); }
    FrozenWindow(const FrozenWindow&) = delete;
    FrozenWindow& operator=(const FrozenWindow&) = delete;

private:
    wxWindow* m_Window;
};
} // namespace

int VhwxPelto3Dlg::PageGroup(int page)
{
    if (page >= 1 && page <= 3) return kDeviceLinkGroup;
    if (page >= 4 && page <= 5) return kLinkCreatorGroup;
    if (page >= 6 && page <= 9) return kPrinterGroup;
    if (page >= 10 && page <= 12) return kInkSaveGroup;
    if (page >= 13 && page <= 15) return kReprofilerGroup;
    return -1;
}

void VhwxPelto3Dlg::PushPageHistory(int page)
{
    if (!m_NotBack || page < m_FirstPage || page > kLastPage) return;
    const int32_t count = m_PageHistory.GetCount();
    if (count > 0 && m_PageHistory.GetAt(count - 1) == page) return;
    m_PageHistory.Append(page);
    if (m_PageHistory.GetCount() > kHistoryLength) m_PageHistory.RemoveAt(0);
}

int VhwxPelto3Dlg::PopPageHistory()
{
    const int32_t count = m_PageHistory.GetCount();
    if (count == 0) return m_FirstPage;
    const int page = m_PageHistory.GetAt(count - 1);
    m_PageHistory.RemoveLast();
    return page;
}

int VhwxPelto3Dlg::ShowPage(int page)
{
    if (!m_PageBook) return 0;
    if (m_Edition == kPartnerEdition && page == 0) page = m_FirstPage;
    // A page outside the book changes nothing.
    if (page < 0 || size_t(page) >= m_PageBook->GetPageCount() || page > kLastPage)
        return GetCurrentPage();
    const FrozenWindow frozen(this);
    PushPageHistory(GetCurrentPage());
    ShowInfo(VhString(), 0);
    m_PageBook->SetSelection(size_t(page));
    // Measured again once on screen, where the toolkit knows the sizes of its controls.
    if (auto* shown = dynamic_cast<VhwxScrolledPage*>(m_PageBook->GetPage(size_t(page))))
        CallAfter([shown] { shown->Refit(); });
    if (wxWindow* banner = FindWindow(10200))
    {
        banner->Refresh(false);
        banner->Update();
    }
    const bool buttons = page != 0 && page != 17 && page != 18;
    VhwxControlProxy(this, kBackButton).Show(buttons);
    VhwxControlProxy(this, kNextButton).Show(buttons);
    SlideForPage(page);

    const int group = PageGroup(page);
    const PageRow& row = kPages[page];
    if (group >= 0 && row.createModel != 0 && m_ModelHandles[group] == 0)
        SendToApp(VhCommMessage(row.createModel, 0, 0));
    if (page >= 1 && page <= 12)
    {
        SetBackAndNext(page);
        SendToApp(VhCommMessage(kPageRefresh, m_ModelHandles[group], 0));
        // Every task page lists profiles, and some may have been written since it was last shown.
        RefreshProfileLists();
    }
    else if (page >= 13 && page <= 15)
        SetBackAndNext(page);
    else if (page == 0)
        ShowInfo(VhString(), 0);
    else if (page >= 16)
    {
        ShowInfo(VhString(), 0);
        VhwxControlProxy back(this, kBackButton);
        back.SetLocalizedText(VhString(), "BackButton");
        back.Show(true);
        back.Enable(m_PageHistory.GetCount() > 0);
        VhwxControlProxy(this, kNextButton).SetLocalizedText(VhString(), "NextButton");
        if (page == 16) VhwxControlProxy(this, 10319).SetLocalizedText(VhString(), "dCMStart");
        if (page == 17) m_Batch.FitColumns();
        // Its list too may have missed files written or copied since it was last shown.
        if (page == 18) m_ProfileMgr.RefreshProfiles();
    }
    SetMenuStates(page);
    SetPageLook(page);
    if (page != 0) ShowInfo(m_InfoText, m_InfoKind);
    Layout();
    Refresh(true);
    return page;
}

void VhwxPelto3Dlg::SetBackAndNext(int page)
{
    const PageRow& row = kPages[page];
    VhwxControlProxy back(this, kBackButton);
    VhwxControlProxy next(this, kNextButton);
    back.SetLocalizedText(VhString(), "BackButton");
    next.SetLocalizedText(VhString(), row.nextKey);
    back.Enable(!(row.createModel != 0 && m_PageHistory.GetCount() == 0));
    bool nextEnabled = true;
    switch (row.nextTest)
    {
    case kDeviceLinkProfilesChosen:
        nextEnabled = HasChosenItem(10210) && HasChosenItem(10213);
        break;
    case kLinkEntries:
        nextEnabled = HasEntries(10235);
        break;
    case kMeasurementEntries:
        nextEnabled = HasEntries(10276);
        break;
    case kInkSaveProfileChosen:
        nextEnabled = HasChosenItem(10364);
        break;
    case kReprofilerEntries:
        nextEnabled = HasEntries(10546);
        break;
    case kNoTest:
        break;
    }
    next.Enable(nextEnabled);
    if (page != 4 && page != 5) return;
    for (const int id : {10232, 10234})
    {
        VhwxControlProxy list(this, id);
        list.Enable(list.GetCount() >= 1);
    }
    if (page != 5) return;
    VhwxControlProxy(this, 10300).Show(true);
    if (gDeviceLinkEditSaveFollowUpBoxSizer)
        VhwxControlProxy(gDeviceLinkEditSaveFollowUpBoxSizer).Show(true);
    const bool bothBeyondFirst = VhwxControlProxy(this, 10232).GetValue() >= 2 &&
                                 VhwxControlProxy(this, 10234).GetValue() >= 2;
    VhwxControlProxy(this, 10301).Show(bothBeyondFirst);
    VhLayoutAgain(gDeviceLinkEditSaveGridSizer);
}

void VhwxPelto3Dlg::SetMenuStates(int page)
{
    if (!kPages[page].menuGroup)
    {
        EnableMenuItem(5051, false);
        EnableMenuItem(5052, false);
    }
    EnableMenuItem(25004, kPages[page].menuGroup);
}

void VhwxPelto3Dlg::SetPageLook(int page)
{
    if (m_Edition == kPartnerEdition)
    {
        SetTaskButtons(page);
        return;
    }
    if (auto* line = dynamic_cast<VhwxColorPane*>(FindWindow(10203)))
        line->SetFrameColour(*kPages[page].line, line->GetBorderWidth());
    if (auto* banner = dynamic_cast<VhwxBannerTopPane*>(FindWindow(10200)))
        banner->SetTaskIcon(kPages[page].picture);
}

void VhwxPelto3Dlg::SetTaskButtons(int page)
{
    for (const TaskPages& task : kTaskPages)
        VhwxControlProxy(this, task.button).SetValue(page >= task.first && page <= task.last);
}

void VhwxPelto3Dlg::ShowInfo(const VhString& text, int32_t kind)
{
    // The line keeps one row: a text of many lines, such as decrypted settings, has its own box
    // and would push the status row over the page.
    VhString line = text;
    if (const int32_t end = text.Find("\n"); end >= 0) line = text.Left(end) + " ...";
    // Files below the home folder are named from "~", so that a profile's and its report's
    // folders both fit the row.
    const VhString home = VhFromWxString(wxGetHomeDir());
    if (home.Length() > 1) line = line.Replace(home + "/", "~/");
    if (line != m_InfoText)
    {
        m_InfoText = line;
        VhwxControlProxy(this, 10205).SetText(line);
    }
    // The row may be too short for a text that names files with their folders, or cut it to its
    // first line: the whole text is its tool tip.
    if (wxWindow* info = FindWindow(10205))
    {
        if (text.IsEmpty())
            info->UnsetToolTip();
        else if (info->GetToolTipText() != VhToWxString(text))
            info->SetToolTip(VhToWxString(text));
    }
    auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(10204));
    if (icon)
    {
        if (kind != m_InfoKind)
        {
            m_InfoKind = kind;
            const int index = kind == 1000 ? 3 : kind == 1001 ? 4 : kind == 1002 ? 2 : -1;
            icon->SetBitmap(LayoutBitmaps(index));
        }
        icon->Show(!text.IsEmpty());
        icon->Refresh();
    }
    // The status row's own sizer, not the layout's stored one: that belongs to the last frame
    // built.
    if (wxWindow* status = FindWindow(10205); status && status->GetContainingSizer())
        status->GetContainingSizer()->Layout();
    VhwxControlProxy(this, 10205).Layout(0);
}

void VhwxPelto3Dlg::RefreshProfileLists()
{
    if (GetBroadcastDepth() != 0) return;
    const FrozenWindow frozen(this);
    const int page = GetCurrentPage();
    const int group = PageGroup(page);
    if (group >= 0 && group != kReprofilerGroup)
    {
        if (m_ModelHandles[group] > 0)
            SendToApp(VhCommMessage(VhUpdateICCProfiles, m_ModelHandles[group], 0));
    }
    else if (page == 16)
        SendToApp(VhCommMessage(VhUpdateICCProfiles, m_ColorMatch.GetEngineHandle(), 0));
    else if (page == 18)
        m_ProfileMgr.RefreshProfiles();
}
