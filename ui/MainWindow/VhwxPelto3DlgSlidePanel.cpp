/*
 * Keeps the slide panel in step with the dialog, telling it its anchor, its height and whether
 * page 0 or a task page is up; without a panel each call does nothing.
 */
#include "VhwxPelto3Dlg.h"

#include "VhwxBook.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPrefs.h"

void VhwxPelto3Dlg::PrepareSlidePanel()
{
    if (!m_SlidePanel) return;
    m_SlidePanel->AnchorTo(FindWindow(10201));
    m_SlidePanel->Prepare();
    // The height follows the page book.
    if (m_PageBook) m_SlidePanel->SetPanelHeight(m_PageBook->GetSize().y);
    m_SlidePanel->SetPopups(VhwxPrefs().GetBool("PrefsViewOptions/DoShowPopups", true));
}

void VhwxPelto3Dlg::ShowSlidePanel(bool show)
{
    if (!m_SlidePanel) return;
    m_SlidePanel->SetWantedShown(show);
    m_SlidePanel->ShowWanted();
}

void VhwxPelto3Dlg::SlideForPage(int page)
{
    if (!m_SlidePanel) return;
    m_SlidePanel->Slide(page == 0);
    m_SlidePanel->SetTaskPageShown(page != 0);
    if (page == 0) m_SlidePanel->MarkOpen();
}
