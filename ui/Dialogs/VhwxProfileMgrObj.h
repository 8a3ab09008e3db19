#pragma once

#include "VhwxWinBase.h"

#include <wx/colour.h>
#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <vector>

class VhwxGraphPane;
class wxChildFocusEvent;
class wxListCtrl;
class wxListEvent;
class wxWindow;

// Runs the profile-manager page of the main window for the engine's profile-manager model, whose
// handle becomes the partner when the model opens. The model knows the profiles; this object
// only turns its messages into control contents and the user's actions into messages, keeping
// view state: counters, which context-menu entries exist, candidate lists for pop-ups, the
// current profile's path and list events that wait for the next idle step.
class VhwxProfileMgrObj : public VhwxCommObject
{
public:
    VhwxProfileMgrObj();
    ~VhwxProfileMgrObj() override;

    // Once, with the page that holds every control; asks every endpoint for the list.
    virtual void Bind(wxWindow* page);
    wxWindow* GetPage() const { return m_Page; }
    // Ignored while no page is bound.
    int32_t HandleMessage(const VhCommMessage& message) override;
    // The page's control events and the menu picks, while its page is shown; ignored while no
    // page is bound or a message is being delivered, so contents set by the model's messages
    // never travel back to it.
    virtual void OnCommand(wxCommandEvent& event);
    // Item selected, deselected and right-click of the lists.
    virtual void OnListEvent(wxListEvent& event);
    // The main window's idle step: one selection notice for the events since the last step, and
    // the context menu of a waiting right click.
    virtual void OnIdle();
    // Every tick of the main window's timer.
    virtual void OnTimer() { UpdateLayout(); }
    virtual void OnChildFocus(wxChildFocusEvent& event);
    // The page is laid out at the next timer tick.
    virtual void RequestLayout() { m_LayoutPending = true; }
    // Asks the model for a new profile list, unless a message is being delivered: the request
    // must not re-enter the delivery.
    virtual void RefreshProfiles();
    // The splitter's sash and the lists' column widths in the engine's preferences.
    virtual void StoreLayout(bool save);
    // Every control of the page gets its text from the language tables.
    virtual void LocalizeControls();

    // " 0 3 5" for rows 0, 3 and 5 selected, and their count; empty without selection.
    VhString GetSelectedRows(int* count = nullptr) const;

    bool IsLayoutPending() const { return m_LayoutPending; }
    bool IsFilterTextPending() const { return m_FilterTextPending; }
    bool HasPendingSelection() const { return m_PendingSelection != nullptr; }
    bool HasPendingRightClick() const { return m_PendingRightClick != nullptr; }
    int GetFoundCount() const { return m_Found; }
    int GetListedCount() const { return m_Listed; }
    int GetSelectedCount() const { return m_Selected; }
    const VhString& GetProfilePath() const { return m_ProfilePath; }
    int GetPopupChoice() const { return m_PopupChoice; }
    // The placeholder of the filter value field.
    static VhString FilterPlaceholder();

protected:
    void Send(int32_t command, int32_t value1, const VhString& text = VhString(),
              int32_t value2 = 0);

private:
    // Commands without a name of their own.
    static constexpr int32_t kSmoothProfile = 12402;
    static constexpr int32_t kInspectorWindows = 4980;

    // Which context-menu entries the model offers.
    enum Availability
    {
        kProfileReport,
        kPreviewProfile,
        kGrayProfile,
        kSmoothing,
        kICCViewer,
        kReference,
        kAvailabilityCount
    };
    // Candidate lists filled by the model, for the pop-ups of the detail pages.
    enum CandidateList
    {
        kSourceProfiles,
        kDestinationProfiles,
        kPDFXImports,
        kClrtSources,
        kClotSources,
        kCandidateListCount
    };

    // A row a command acts on, with the path of the file it showed when the user chose it.
    struct RowRef
    {
        long row;
        VhString path;
    };

    // The list side.
    void AddProfileRow(const VhString& text);
    // The row with the path of the file it shows; no path for a row the model named none for.
    RowRef RowRefOf(long row) const;
    std::vector<RowRef> SelectedRowRefs() const;
    // The rows of a command: those of the right click while its menu's pick runs, each found
    // again by its file in the rows shown now (a file no longer shown is left out), else the
    // selected rows.
    std::vector<RowRef> CommandRows() const;
    // " 0 3" for rows without a known file, a line "row<tab>path" for each row with one.
    static VhString RowListText(const std::vector<RowRef>& rows);
    void SelectProfile(const VhCommMessage& message);
    void SetCount(int32_t which, int32_t count);
    void UpdateLayout();
    void UpdateButtons();
    void UpdateCounters();
    void NotifySelection();
    void ResetFilter();
    void ShowFilterState(const VhCommMessage& message);
    void ShowContextMenu(const wxPoint& position);
    void SetCaptionColour(int id, bool active);
    bool HoldsFilterValue() const;
    bool RunListCommand(int id);
    void SendForSelectedRows(int32_t command, int32_t value2);
    void SendForFirstSelectedRow(int32_t command, int32_t value2);
    // Delete or duplicate: more than one row asks first.
    void SendRowsAfterQuestion(int32_t command, const char* question);
    void SendProfileReports(int32_t kind);
    void SaveCopy();
    void SendOtherFilter();
    int FirstSelectedRow() const;

    // The detail side.
    bool HandleDetailMessage(const VhCommMessage& message);
    void ShowHeaderField(int32_t code, const VhString& text);
    void ShowColorantCount(int32_t count, int32_t tag);
    void ShowColorantColour(int32_t row, int32_t tag, const VhString& text);
    void EnableCommand(int32_t command, int32_t tag, bool available);
    void DrawGamutData(int32_t value1, const VhString& text);
    void ShowComparison(const VhString& text);
    bool RunDetailCommand(int id);
    bool RunColorantCommand(int id);
    // The candidates under the ids 21000 + i and "Other ..." under 21000 + n first; the pick
    // becomes the pop-up choice, -1 when the menu is dismissed.
    void PopUpCandidates(CandidateList list, const char* otherLabel);
    // The candidate pop-up of a profile or file choice button, then the message: a candidate
    // by index, another file by path; field, when not 0, shows the choice.
    void ChooseCandidate(CandidateList list, int32_t command, int32_t value2, int field,
                         const char* otherLabel, const char* title, const char* wildcard);
    void SendSampleData(int32_t value1, const VhString& text);
    void ChooseSampleFile();
    VhwxGraphPane* FindGraphPane(int id) const;

    wxWindow* m_Page = nullptr;
    wxListCtrl* m_List = nullptr;
    wxListCtrl* m_HeaderList = nullptr;
    wxWindow* m_Book = nullptr;
    std::unique_ptr<wxListEvent> m_PendingRightClick;
    std::unique_ptr<wxListEvent> m_PendingSelection;
    // The path of each row's file, where the model sent one.
    std::vector<VhString> m_RowPaths;
    // The rows of the last right click, and whether a pick of its menu is running.
    std::vector<RowRef> m_MenuRows;
    bool m_RunningMenuPick = false;
    std::vector<VhString> m_Candidates[kCandidateListCount];
    int m_PopupChoice = -1;
    bool m_Available[kAvailabilityCount] = {};
    bool m_LayoutPending = false;
    bool m_FilterTextPending = false;
    wxColour m_ActiveCaption;
    wxColour m_InactiveCaption;
    int m_Found = 0;
    int m_Listed = 0;
    int m_Selected = 0;
    VhString m_ProfilePath;
};
