#pragma once

#include "VhDateTime.h"
#include "VhFetchURL.h"
#include "VhSearchVersionThread.h"
#include "VhStringDB.h"
#include "VhString.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxHtmlLinkEvent;
class wxHtmlWindow;
class VhwxPrefs;

// The online update check: fetches the version file of the product and compares it with the
// running version. A manual check always shows its dialog, an automatic one only a newer version
// or a connection error. Without a configured base address an automatic check does nothing.
void VhRunUpdateCheck(const VhString& product, const VhString& version, const VhString& build,
                      bool manual, wxWindow* parent);

// The arguments of one check, for a replacement of the whole check.
struct VhUpdateCheckCall
{
    VhString product;
    VhString version;
    VhString build;
    bool manual;
    wxWindow* parent;
};
// While a hook is set, each check calls it instead of running (the main window's tests); returns
// the hook it replaces.
using VhUpdateCheckHook = std::function<void(const VhUpdateCheckCall&)>;
VhUpdateCheckHook VhSetUpdateCheckHook(VhUpdateCheckHook hook);

// The detail line of the unexpected-error page: what the last check that failed had fetched, or
// the no-version-file text; empty until a check fails. Main thread only.
extern VhString gUpdateErrorDetail;

// The result page of a check with the automatic-check settings below it and an OK button; Esc
// closes it. The fetch runs in a search thread while the program stays responsive.
class VhwxUpdateCheckDialog : public wxDialog
{
public:
    enum : int32_t
    {
        kForced = 1,
        kNewerVersion = 2,
        kUpToDate = 4,
        kConnectionError = 8,
        kUnexpectedError = 16,
        kShowAutoCheck = 32,
        kShowInterval = 64,
    };

    // Without prefs the dialog makes its own. Asks once whether automatic checks are wanted.
    VhwxUpdateCheckDialog(wxWindow* parent, VhwxPrefs* prefs, int32_t flags,
                          const wxPoint& position = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize);
    // Stores the settings and asks the engine to write them.
    ~VhwxUpdateCheckDialog() override;

    // Shows or hides the row of the automatic check's switch, and that of its interval.
    void SetShowAutoCheck(bool show);
    void SetShowInterval(bool show);
    void SetProductName(const VhString& name) { m_ProductName = name; }
    const VhString& GetProductName() const { return m_ProductName; }
    // The configured base followed by the product name and ".vdb"; empty without a base.
    VhString GetVersionInfoURL(const VhString& product);
    bool IsCheckDue();
    // The result bit of the check, 0 when it was neither due nor forced.
    int32_t CheckVersion(const VhString& address, const VhString& version, const VhString& build);

    int32_t GetResultFlags() const { return m_ResultFlags; }
    bool GetAutomaticCheck() const { return m_AutomaticCheck; }
    const VhString& GetLastCheck() const { return m_LastCheck; }
    // The page last given to the HTML window.
    const VhString& GetPageSource() const { return m_PageSource; }
    // The search under way, null when none is.
    VhSearchVersionThread* GetSearchThread() const { return m_SearchThread; }

    // Replace the clock and the fetch limits (the tests); an empty clock restores the system's.
    static void SetClock(std::function<VhDateTime()> clock);
    static void SetFetchSettings(const VhFetchSettings& settings);

private:
    wxSizer* CreateContent(wxWindow* parent);
    void LoadSettings();
    void SaveSettings();
    bool AskAutoCheck();
    void ReadControls();
    void WriteControls();
    void EnableIntervalControls();
    void BuildResultTexts();
    void ShowPage();
    // The search of the address, with its window shown; the caller waits for its end.
    void StartSearch(const VhString& address, const VhFetchSettings& settings);
    // Events go on being handled, with only the search's window enabled, until the search ends.
    void WaitForSearch();
    // Asks a search under way to stop, waits for it and lets it go.
    void StopSearch();
    void ShowAutoCheckRow();
    void OnCheckBox(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLinkClicked(wxHtmlLinkEvent& event);

    int32_t m_ResultFlags;
    int32_t m_Interval = 1;
    VhString m_Header;
    VhString m_PageText;
    VhString m_Footer;
    VhString m_PageSource;
    std::unique_ptr<VhwxPrefs> m_OwnPrefs;
    VhwxPrefs* m_Prefs;
    VhStringDB m_VersionTable;
    VhString m_LastCheck;
    VhString m_ProductName;
    VhSearchVersionThread* m_SearchThread = nullptr;
    bool m_AutomaticCheck = true;
    bool m_ShowAutoCheck;
    bool m_ShowInterval;
    wxPanel* m_ContentPanel = nullptr;
    wxHtmlWindow* m_Html = nullptr;
};
