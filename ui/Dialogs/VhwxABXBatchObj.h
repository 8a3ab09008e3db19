#pragma once

#include "VhwxWinBase.h"

#include <wx/listctrl.h>

#include <cstdint>
#include <memory>

class wxMenu;
class wxWindow;

// Runs the batch page of the main window for the engine's batch model, whose handle becomes the
// partner when the model opens. It turns the model's job messages into rows of the job list and
// button states, and clicks, menu choices and selection changes into commands for the model. The
// rows and their item data, the model's job ids, are its only job state.
class VhwxABXBatchObj : public VhwxCommObject
{
public:
    // The action controls in the order their ids are matched.
    enum Action
    {
        kStart,
        kStop,
        kDelete,
        kPdfReport,
        kXmlReport,
        kPreviewProfile,
        kOpenReport,
        kShowInProfileManager,
        kShowInFileManager,
        kActionCount
    };

    VhwxABXBatchObj();
    ~VhwxABXBatchObj() override;

    void SetList(wxListCtrl* list) { m_List = list; }
    wxListCtrl* GetList() const { return m_List; }
    void SetJobControls(wxWindow* start, wxWindow* stop, wxWindow* remove);
    // One of the report and profile controls (kPdfReport and after).
    void SetActionControl(Action action, wxWindow* control);

    // Columns and icons of the list, labels and tool tips of the controls, all actions disabled.
    // With popups a right click on the list shows the model's menu.
    virtual void Init(wxWindow* page, bool popups);
    // A control's or menu entry's command; returns 1 when it sent one.
    virtual int OnCommand(wxCommandEvent& event);
    // Right clicks wait for the idle step; selection changes tell the model the selected jobs.
    virtual void OnListEvent(wxListEvent& event);
    // Called at idle time: shows the menu for a waiting right click.
    virtual void ShowPendingPopup();
    // Column 2 of the job list takes the width the other columns leave, at least 50 pixels;
    // nothing without the list.
    virtual void FitColumns();
    virtual void DisableActions();
    // The menu of the actions the model allows for the first selected job.
    virtual void BuildPopupMenu(const VhString& state, uint32_t flags);
    int32_t HandleMessage(const VhCommMessage& message) override;

    // The window of the list that shows the rows and gets the mouse: over a row its tool tip is
    // the row's name and state in full, which the columns may cut.
    wxWindow* GetRowArea() const;
    void ShowRowTip(const wxPoint& point);

    bool HasPendingRightClick() const { return m_PendingRightClick != nullptr; }
    wxMenu* GetPopupMenu() const { return m_PopupMenu.get(); }

private:
    void Send(int32_t command, int32_t value1, int32_t value2, const VhString& text = VhString());
    long FindJobRow(int32_t job) const;
    void AddJob(int32_t job, int32_t icon, const VhString& text);
    void ShowProgress(int32_t job, int32_t progress, const VhString& key);
    void EnableByFlags(uint32_t flags);

    wxListCtrl* m_List = nullptr;
    wxWindow* m_Controls[kActionCount] = {};
    std::unique_ptr<wxMenu> m_PopupMenu;
    std::unique_ptr<wxListEvent> m_PendingRightClick;
    bool m_Popups = false;
    bool m_TipBound = false;
};
