#pragma once

#include "VhRefArray.h"
#include "VhString.h"
#include "VhwxABXBatchObj.h"
#include "VhwxColorMatchObj.h"
#include "VhwxFrame.h"
#include "VhwxProfileMgrObj.h"

#include <wx/colour.h>
#include <wx/timer.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

class VhwxBannerBottomPane;
class VhwxBook;
class VhwxPelto3SlidePanel;
class wxActivateEvent;
class wxChildFocusEvent;
class wxFileDialog;
class wxHyperlinkEvent;
class wxListEvent;
class wxSizer;
class wxSplitterEvent;

// The line colours of the tasks that no page layout draws, read from the language tables when the
// main window is made; the layouts keep the other four (LayoutLineColors.h).
extern wxColour gELLineColor;
extern wxColour gCMLineColor;
extern wxColour gPMLineColor;
extern wxColour gBatchLineColor;
extern wxColour gOtherLineColor;

// The program's main window: every task of the application as a page of one book, the Back and
// Next buttons, an information line and the banners. It is an endpoint of its own: the engine's
// task models bind themselves to their page groups by opening them, and from then on their
// messages reach the group of the page shown.
//
// Pages: 0 home, 1-3 device link, 4-5 link editing, 6-9 printer profile, 10-12 ink saving,
// 13-15 re-profiling, 16 colour match, 17 batch, 18 profile manager.
class VhwxPelto3Dlg : public VhwxFrame
{
public:
    enum Edition
    {
        kStandardEdition,
        kPartnerEdition
    };
    // The page groups that an engine model runs, in the order of their handles.
    enum Group
    {
        kDeviceLinkGroup,
        kLinkCreatorGroup,
        kPrinterGroup,
        kInkSaveGroup,
        kReprofilerGroup,
        kGroupCount
    };
    static constexpr int kLastPage = 18;
    static constexpr int kHistoryLength = 20;
    // The page buttons and the help command.
    static constexpr int kBackButton = 10206;
    static constexpr int kNextButton = 10207;
    static constexpr int kHelpCommand = 5009;
    // The Tools item of the profile tuner, whose window this program lacks.
    static constexpr int kOptimizeOutputProfile = 4200;
    // A display at least this high shows the banners.
    static constexpr int kBannerDisplayHeight = 850;
    // Room for the title bar, the menu bar and a desktop's panels, and the least a page keeps.
    static constexpr int kFrameAllowance = 110;
    static constexpr int kLeastPage = 300;

    // The application passes no parent and handle 0: the main window serves no single model.
    VhwxPelto3Dlg(wxWindow* parent, int32_t engineHandle, const VhString& title);
    // Never calls the engine.
    ~VhwxPelto3Dlg() override;

    // Its own messages, those of the bound models and those of the page objects.
    bool Accepts(const VhCommMessage& message) override;
    // Frame-wide actions first (Messages.cpp), then the handler of the page group shown.
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Where every command event of the window arrives: buttons, check boxes, choices, menus and
    // the like. The frame's own commands first, then the task of the page shown before the event.
    virtual void OnCommand(wxCommandEvent& event);
    // The topic's language text between those of "HelpPrefix" and "HelpPostfix", opened with the
    // system's shell; nothing for a topic without a text.
    void ShowHelp(const VhString& topic) override;
    // The help topic of the page shown, and of its sub-page on pages 2 and 7.
    VhString GetHelpTopic() const;

    // The group of a task page 1 to 15; -1 for any other page.
    static int PageGroup(int page);
    // -1 without a page book.
    int GetCurrentPage() const;
    // Shows the page with its buttons, banner picture and line colour, creates the page group's
    // model on its entry page and asks the model to refresh the page. 0 without a page book.
    virtual int ShowPage(int page);
    // Records a page left: not for a Back step, a page outside the book or an immediate repeat;
    // the oldest entries go beyond 20.
    virtual void PushPageHistory(int page);
    // The newest page left, removed; the first page when the history is empty.
    virtual int PopPageHistory();

    // The information line: the text as it stands and the icon of the kind (1000 message,
    // 1001 alert, 1002 error), shown only with a text.
    virtual void ShowInfo(const VhString& text, int32_t kind);
    // Asks the model of the page shown for new profile lists; nothing while a message is being
    // delivered.
    virtual void RefreshProfileLists();
    // The batch status in the bottom banner with its placeholders translated.
    virtual void ShowBatchStatus(const VhString& text);
    // Gives the page book the least size the frame's display leaves room for; pages scroll.
    void FitPagesToDisplay();
    // Shows both banners on a display of at least kBannerDisplayHeight pixels, hides them on a
    // lower one.
    virtual void ShowBanners(int displayHeight);
    // Sets the view-option check boxes from the preferences and runs their commands.
    virtual void ApplyViewOptions();
    // Records in the task slide panel whether it is wanted and shows or hides it accordingly;
    // nothing without a slide panel.
    virtual void ShowSlidePanel(bool show);
    // The standard edition's task slide panel; null in the partner edition or when it could not
    // be made.
    VhwxPelto3SlidePanel* GetSlidePanel() const { return m_SlidePanel; }

    // The menu bar of the edition, then its accelerators.
    void BuildMenuBar();
    void BuildPartnerMenuBar();
    // The edition's keyboard shortcuts replace any earlier table.
    void SetupAccelerators();
    // Greys the menu items whose windows this program does not have.
    void DisableWindowlessItems();
    // Every caption, tool tip and option list of the task pages from the language tables; missing
    // keys are recorded with the text that stood in their place.
    void TranslateControls();
    // The number rules of the task pages' entry fields; an id the window lacks is skipped.
    void SetValidators();
    // The online update check of the standard edition, with the slide panel out of the way.
    virtual void CheckForUpdate(bool manual);
    // A PNG file as the normal picture of a bitmap button; nothing for a missing file or a window
    // that is no bitmap button.
    void SetButtonImage(int id, const VhString& fileName);

    // Handlers of the frame's events.
    void OnActivate(wxActivateEvent& event);
    // Asks the engine to quit and keeps the window: the engine's answer ends the program.
    void OnCloseWindow(wxCloseEvent& event);
    void RequestClose(wxCloseEvent& event) override { OnCloseWindow(event); }
    // Moves store no geometry.
    void OnMove(wxMoveEvent& event) override;
    void OnSize(wxSizeEvent& event) override;
    // The frame timer's tick, 200 ms after the last size or sash change.
    void OnTimer(wxTimerEvent& event);
    void OnListEvent(wxListEvent& event);
    // A left click in the bottom banner's middle area opens the batch page.
    void OnMouse(wxMouseEvent& event);
    void OnHyperlink(wxHyperlinkEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnSplitterSash(wxSplitterEvent& event);
    void OnInternalIdle() override;
    // Folders and files of the program's folder opened with the system shell; nothing happens
    // when they are missing.
    void OnOpenEditTargetsFolder(wxCommandEvent& event);
    void OnOpenTestchartsFolder(wxCommandEvent& event);
    void OnOpenReadme(wxCommandEvent& event);
    void OnCheckForUpdate(wxCommandEvent& event);

    // The control has entries; a comparison grid only when both colour sets are loaded.
    bool HasEntries(int id) const;
    // The control's text is not empty and is no placeholder ("--[").
    bool HasChosenItem(int id) const;
    void EnableMenuItem(int id, bool enable);
    // For choices the engine fills item by item, by value2: -2 empties the choice, -1 appends the
    // text (a "--[" placeholder translated) with item data value1, 0 selects the first item whose
    // data is value1 (else item 0). Returns the item count, or for a selection the item selected;
    // any other value2 changes nothing and comes back.
    int FillChoiceFromMessage(int id, const VhCommMessage& message);
    // The page that Edit on the measurement page opens: 7 for CMYK printers, 8 for RGB printers.
    int GetPrinterModePage() const { return m_PrinterModePage; }

    Edition GetEdition() const { return m_Edition; }
    int GetFirstPage() const { return m_FirstPage; }
    int32_t GetModelHandle(Group group) const { return m_ModelHandles[group]; }
    std::vector<int> GetPageHistory() const;
    const VhString& GetInfoText() const { return m_InfoText; }
    int32_t GetInfoKind() const { return m_InfoKind; }
    // The ink-saving links' custom exceptions, empty until the model or the dialog sets them.
    const VhString& GetCustomExceptions() const { return m_CustomExceptions; }
    VhwxBook* GetPageBook() const { return m_PageBook; }
    VhwxColorMatchObj& GetColorMatchObj() { return m_ColorMatch; }
    VhwxABXBatchObj& GetBatchObj() { return m_Batch; }
    VhwxProfileMgrObj& GetProfileMgrObj() { return m_ProfileMgr; }
    // The profile manager's delays run on it, one shot at a time.
    const wxTimer& GetFrameTimer() const { return m_Timer; }

    // The five values of a black-point group as one K-point text: "%d %d %d %d" of cyan,
    // magenta, yellow and black with " Auto" (mode 0) or " BalanceCMY" (mode 1). The black ink
    // limit is clamped to 100..400 and the maximum black to 0..100 first.
    static VhString AutoKPointText(int mode, int blackInkLimit, int maxBlack);
    // The black-generation amount 0..100 as the text of -2.0..-1.0 that the models read.
    static VhString GcrAmountText(int amount);
    // The amount 0..100 of a black-generation text of the models: "GCR"/"GCRSmooth",
    // "GCR2"/"GCR2Smooth", "GCRMax"/"GCRMaxSmooth" (any case) or a number whose size is the
    // strength 1..2 (2 outside it); 200 - 100 * strength, rounded.
    static int GcrAmountFromText(const VhString& text);
    // A K-point text of the models: four numbers followed by a keyword.
    struct KPointReading
    {
        // The first of the keywords found, in their order; -1 when none is.
        int keyword;
        // The four numbers (missing ones 0, each clamped to 0..100) as "%3.0f " each.
        VhString numbers;
        int black;
    };
    // The text is cut before the keyword found when that stands after its start.
    static KPointReading ReadKPointText(const VhString& text,
                                        std::initializer_list<const char*> keywords);

protected:
    // The page groups' handlers: each gets the messages of its model while one of its pages is
    // shown.
    virtual void HandleDeviceLinkMessage(const VhCommMessage& message);
    virtual void HandleLinkCreatorMessage(const VhCommMessage& message);
    virtual void HandlePrinterProfileMessage(const VhCommMessage& message);
    virtual void HandleInkSaveMessage(const VhCommMessage& message);
    virtual void HandleReprofilerMessage(const VhCommMessage& message);

    // The task pages' command handlers, each called for the events of its pages; an id a handler
    // does not know is ignored.
    virtual void OnDeviceLinkCommand(wxCommandEvent& event);
    virtual void OnLinkCreatorCommand(wxCommandEvent& event);
    virtual void OnPrinterProfileCommand(wxCommandEvent& event);
    virtual void OnInkSaveCommand(wxCommandEvent& event);
    virtual void OnReprofilerCommand(wxCommandEvent& event);
    // Pages 16, 17 and 18 have objects of their own that take their events.
    virtual void PassToPageObject(int page, wxCommandEvent& event);

    // What the task handlers share. Messages go to the target given, the task's model.
    //
    // Selecting, renaming and deleting a saved configuration of the choice; item data is the
    // configuration's number, negative for separators.
    void SelectConfiguration(int choice, int32_t command, int32_t target);
    void RenameConfiguration(int choice, int32_t command, int32_t target);
    void DeleteConfiguration(int choice, int32_t command, int32_t target);

    // The Save button's options of a task; 0 for an option the task lacks.
    struct SaveOptions
    {
        int preview;
        int report;
        // An option counts as offered when it is shown, and in some tasks only when also enabled.
        bool offeredWhenEnabled;
        int cmykOnly;
    };
    // Bit 0/2 preview offered/checked, bit 1/3 report offered/checked, bit 4 CMYK only.
    int32_t GetSaveFlags(const SaveOptions& options) const;
    // The partner edition's creator and copyright first, to the frame's own engine handle, then
    // the save command with the name field's text and the flags.
    void SaveProfile(int32_t command, int32_t target, int nameField, int32_t flags);

    // The control's text as the message's text.
    void SendControlText(int control, int32_t command, int32_t target);
    // "ICC v2", "ICC v4": value1 0 or 4.
    void SendProfileFormat(int choice, int32_t command, int32_t target);
    // "Auto", "Small", "Medium", "Large", "Very Large": value1 0, -1, 0, -2, -3.
    void SendProfileSize(int choice, int32_t command, int32_t target);
    // The embedded-profiles option: 4146 with value1 3 and value2 3 (checked) or 0.
    void SendEmbedProfiles(int checkBox, int32_t target);
    // The changed control's value goes out in value1; the other control of the pair follows.
    void FollowPair(int changed, int slider, int spin, int32_t command, int32_t target);

    // The controls and commands of a black-point group.
    struct BlackPointGroup
    {
        int mode;
        int inkLimit, inkLimitSpin;
        int blackLimit, blackLimitSpin;
        int maxBlack, maxBlackSpin;
        int custom;
        int32_t kPointCommand, inkLimitCommand, blackLimitCommand;
        // The device-link group: mode 3 takes the destination profile's black point, and the
        // maximum-black spin is enabled with its slider.
        bool deviceLink;
    };
    void OnBlackPointMode(const BlackPointGroup& group, int32_t target);
    void OnBlackPointValue(const BlackPointGroup& group, int changed, int32_t target);

    // The path of a file dialog that ended with OK; empty otherwise.
    static VhString ChosenPath(wxFileDialog& dialog);

    // The model's profile size (0 and 2 Medium, -1 Small, -2 Large, -3 Very Large) and format
    // (0 and 2 ICC v2, 4 ICC v4) as list positions; other values change nothing.
    void SelectProfileSize(int choice, int32_t value);
    void SelectProfileFormat(int choice, int32_t value);
    // Item index of a profile list, the proxy's commands below 0 included; an index beyond the
    // item after the last is refused, as the lists grow one item at a time.
    void SetProfileItem(int list, int32_t index, const VhString& text);

    // What a model's message gives a comparison grid.
    enum GridData
    {
        kGridColours,
        kGridReference,
        kGridMarks
    };
    // The grid draws fitted to its width when the fit box is ticked; reference colours show when
    // value1 is not 0 and the reference box (0 for none) is ticked. False without the grid.
    bool UpdateComparisonGrid(int grid, int fitBox, int referenceBox, GridData data,
                              const VhCommMessage& message);

    // A view-option check box of a comparison grid; false for any other id.
    bool OnViewOption(int checkBox);

private:
    // The printer pages' steps.
    friend class VhwxPelto3DlgPrinterPages;

    void BuildContent();
    void BuildPartnerTaskButtons();
    // The task slide panel's start: anchored to the home button, content built, as high as the
    // page book, pop-ups from the preferences.
    void PrepareSlidePanel();
    // Open on the home page, closed on a task page.
    void SlideForPage(int page);
    void AddStandInPages();
    // The batch page object gets the page's list and buttons; the partner edition shows its own
    // button pictures and no XML report.
    void BindBatchPage(wxWindow* page);
    void PrepareControls();
    void SetBackgrounds();
    void SetGraphBackgrounds();
    void SetIcon16();

    // Frame-wide actions of a message; false when the message ends there.
    bool HandleFrameMessage(const VhCommMessage& message);
    void BindModel(Group group, int32_t handle);
    void AskColorSpecification(const VhCommMessage& message);
    void DispatchToPageGroup(const VhCommMessage& message);

    void BindEvents();
    void OnMenu(wxCommandEvent& event);
    // Number fields that others follow take a typed number when they lose the focus or take
    // Enter; their keystrokes are held back until then.
    static bool IsTypedNumberField(int id);
    void BindTypedNumberFields();
    // True for a keystroke's change of such a field: it waits for the commit.
    bool HoldTypedNumber(const wxCommandEvent& event);
    void CommitTypedNumber(int id);

    // The frame's own commands; false when the event ends there.
    bool RunFrameCommand(wxCommandEvent& event, int page);
    void DispatchCommand(wxCommandEvent& event, int page);
    void GoBack(int page);
    void SaveSupportData();
    void ShowPreferences();
    // False on a page without saved configurations.
    bool SendConfigurationCommand(int id, int page);
    void DecryptProfile();
    void SkipSeparator(wxCommandEvent& event);

    // The device-link pages' steps.
    void EnableDeviceLinkCommand(const VhCommMessage& message);
    void ShowGcr(const VhString& text);
    void ShowDeviceLinkKPoint(const VhString& text);
    void ShowBlackGenerationGraph(const VhString& text);
    void DeviceLinkNext();
    void ChooseDeviceLinkType();
    void SendDeviceLinkExceptions(int id);

    // The link-editing, ink-saving and re-profiling pages' steps.
    void EnableLinkCreatorCommand(const VhCommMessage& message);
    void EnableInkSaveCommand(const VhCommMessage& message);
    void ShowInkLimit(const VhString& text);
    void ShowInkSaveOptions(int32_t options);
    void SendInkLimit(int changed);
    void EditCustomExceptions();
    void ShowReprofilerInfo(const VhCommMessage& message);
    void SaveReprofiled();
    void LoadReprofilerMeasurement();
    // To the re-profiler model; nothing before it is bound.
    void SendToReprofiler(int32_t command, int32_t value1 = 0, const VhString& text = VhString());

    void SetBackAndNext(int page);
    void SetMenuStates(int page);
    void SetPageLook(int page);
    void SetTaskButtons(int page);

    VhwxBook* m_PageBook = nullptr;
    VhwxBannerBottomPane* m_BottomBanner = nullptr;
    VhwxPelto3SlidePanel* m_SlidePanel = nullptr;
    wxSizer* m_Content = nullptr;
    Edition m_Edition = kStandardEdition;
    VhString m_InfoText;
    int32_t m_InfoKind = 0;
    bool m_NotBack = true;
    // The item each choice showed after its last selection, by id: a separator line chosen
    // hands the choice on the way it moved from there.
    std::map<int, int> m_ShownChoice;
    VhRefArray<int32_t> m_PageHistory;
    int32_t m_ModelHandles[kGroupCount] = {};
    VhwxColorMatchObj m_ColorMatch;
    VhwxABXBatchObj m_Batch;
    VhwxProfileMgrObj m_ProfileMgr;
    int m_FirstPage = 0;
    int m_PrinterModePage = 7;
    wxTimer m_Timer;
    // The black-generation type of the device link, as chosen here or reported by its model.
    int32_t m_DeviceLinkType = 0;
    // Above 0 while the device-link handler itself sets controls: their events are its own.
    int m_DeviceLinkUpdates = 0;
    // The ink-saving model's custom exceptions, as it last sent them or the dialog left them.
    VhString m_CustomExceptions;
    // The ink-saving total of the mode "Custom", as last typed, moved or sent by the model; 0
    // before there is one. Choosing "Custom" again brings it back.
    int32_t m_InkCustomTotal = 0;
    // The end of the batch status line last shown on the information line.
    VhString m_BatchOutcome;
    // The number fields typed into since their last commit.
    std::set<int> m_TypedNumbers;
    bool m_CommittingNumber = false;
};
