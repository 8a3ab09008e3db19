/*
 * Fetches a product's version file, compares its version with the running one and shows the
 * outcome as an HTML page in a dialog. VhRunUpdateCheck builds the dialog, whose constructor loads
 * the stored settings and asks for the automatic check if that was never stored; CheckVersion then
 * runs the search, turns the reply into one result bit and has BuildResultTexts and ShowPage
 * compose the page. The settings live in member variables, which the destructor refreshes from the
 * controls and stores. Hook, clock and fetch settings are statics shared by all dialogs, without a
 * lock, so the code here belongs to the main thread.
 */
#include "VhUpdateCheck.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhSystem.h"
#include "VhwxPrefs.h"
#include "VhwxUtils.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifndef VH_UPDATE_BASE_URL
#define VH_UPDATE_BASE_URL ""
#endif

namespace
{
// FindWindow looks the settings controls up by these ids, since the dialog keeps no pointers to
// them, so each id must stay unique within the dialog.
enum
{
    kIdHtml = 10000,
    kIdIntervalText1 = 10001,
    kIdIntervalText2 = 10002,
    kIdInterval = 10003,
    kIdAutoCheck = 10004,
    kIdTopPanel = 10005,
    kIdAutoCheckText = 10006,
};

const char kEnabledKey[] = "UpdateCheck/UpdateIntervalEnabled";
const char kIntervalKey[] = "UpdateCheck/UpdateInterval";
const char kLastCheckKey[] = "UpdateCheck/LastUpdateCheck";
const char kBaseKey[] = "UpdateCheck/VersionInfoURL";
const char kCAFileKey[] = "UpdateCheck/CAFile";
const char kPagePrefix[] = "<p><center><b>";
const char kPageSuffix[] = "</b></center></p>";
const char kDefaultHeader[] = "<body bgcolor='#f2f2f2' text='#002b47'>";
const size_t kMaxDetail = 200;
// How often the waiting dialog looks whether the search has ended.
const unsigned long kSearchPollMs = 10;

// An empty function means no replacement. As a local static it exists from its first use, whatever
// the initialisation order of other globals.
VhUpdateCheckHook& Hook()
{
    static VhUpdateCheckHook hook;
    return hook;
}

std::function<VhDateTime()>& Clock()
{
    static std::function<VhDateTime()> clock;
    return clock;
}

VhFetchSettings& FetchSettings()
{
    static VhFetchSettings settings;
    return settings;
}

VhDateTime Now()
{
    return Clock() ? Clock()() : VhDateTime::Now();
}

VhString Text(const char* key, const char* defaultText)
{
    return VhLanguage::GetInstance()->Translate(key, defaultText, false);
}

// Fetched text goes into the page as text only, shortened.
VhString EscapedDetail(const VhString& text)
{
    std::string plain(text.CStr(), size_t(text.Length()));
    // Cutting comes before escaping, as a later cut could split an entity in two. The result can
    // therefore exceed the limit: 200 double quotes grow to 1200 characters.
    if (plain.size() > kMaxDetail) plain.resize(kMaxDetail);
    std::string out;
    for (const char c : plain)
    {
        switch (c)
        {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return VhString(out.c_str());
}

// Yields at least one field, even for empty text, and keeps empty ones, so later fields hold their
// positions: "1..2" split at "." gives "1", "" and "2".
std::vector<std::string> Split(const VhString& text, const char* separators)
{
    std::vector<std::string> fields(1);
    for (const char* p = text.CStr(); *p; ++p)
    {
        if (std::strchr(separators, *p))
            fields.emplace_back();
        else
            fields.back() += *p;
    }
    return fields;
}

// A missing field counts as 0, so "2.1" and "2.1.0" give the same numbers. strtol stops at the
// first character that is no digit: "3-45" gives 3.
long Field(const std::vector<std::string>& fields, size_t index)
{
    return index < fields.size() ? std::strtol(fields[index].c_str(), nullptr, 10) : 0;
}

// Major, minor, patch and build as integers, compared in that order.
std::vector<long> VersionKey(const VhString& version, const VhString& build)
{
    const std::vector<std::string> fields = Split(version, ".");
    std::vector<long> key = {Field(fields, 0), Field(fields, 1), Field(fields, 2)};
    // Without a separate build the fourth field of the version stands in, with the dash as a
    // further separator: "1.2.3-45" gives {1, 2, 3, 45}. Because the parts are integers, 2.9.0
    // ranks below 2.10.0, which text order would reverse.
    key.push_back(build.IsEmpty() ? Field(Split(version, ".-"), 3)
                                  : std::strtol(build.CStr(), nullptr, 10));
    return key;
}

// A CR LF pair gives one break, a lone CR or LF one each. Reading p[1] stays within the text,
// since the terminator follows the last character.
VhString WithLineBreaks(const VhString& text)
{
    std::string out;
    for (const char* p = text.CStr(); *p; ++p)
    {
        if (*p == '\r' || *p == '\n')
        {
            if (*p == '\r' && p[1] == '\n') ++p;
            out += "<br>";
        }
        else
            out += *p;
    }
    return VhString(out.c_str());
}

// Shows fetched HTML without loading anything it refers to.
class VhwxUpdatePage : public wxHtmlWindow
{
public:
    VhwxUpdatePage(wxWindow* parent)
        : wxHtmlWindow(parent, kIdHtml, wxDefaultPosition, wxSize(500, 300), wxHW_SCROLLBAR_AUTO,
                       "htmlWindow")
    {
    }
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override
    {
        return wxHTML_BLOCK;
    }
};
} // namespace

// Already escaped when stored, because BuildResultTexts puts it into the markup as it stands.
VhString gUpdateErrorDetail;

VhUpdateCheckHook VhSetUpdateCheckHook(VhUpdateCheckHook hook)
{
    // After the swap the parameter holds the previous hook. Passing an empty function brings the
    // normal check back.
    std::swap(Hook(), hook);
    return hook;
}

// A prefs object passed in stays the caller's and has to outlive the dialog, whose destructor
// still writes to it. m_Prefs may read m_OwnPrefs here because m_OwnPrefs is declared, and so
// initialised, before it.
VhwxUpdateCheckDialog::VhwxUpdateCheckDialog(wxWindow* parent, VhwxPrefs* prefs, int32_t flags,
                                             const wxPoint& position, const wxSize& size)
    : wxDialog(parent, wxID_ANY, VhToWxString(Text("UpdCheckDialogTitle", "Update check")),
               position, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      m_ResultFlags(flags), m_OwnPrefs(prefs ? nullptr : new VhwxPrefs),
      m_Prefs(prefs ? prefs : m_OwnPrefs.get()), m_ShowAutoCheck((flags & kShowAutoCheck) != 0),
      m_ShowInterval((flags & kShowInterval) != 0)
{
    // Loading precedes the question because AskAutoCheck saves all settings; with the members
    // still at their defaults it would overwrite the stored interval and last check.
    LoadSettings();
    if (AskAutoCheck()) m_ShowAutoCheck = m_ShowInterval = false;
    m_ContentPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                    "panel");
    m_ContentPanel->SetSizer(CreateContent(m_ContentPanel));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_ContentPanel, 1, wxEXPAND);
    sizer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    SetEscapeId(wxID_OK);
    SetSizerAndFit(sizer);
    Bind(wxEVT_SIZE, &VhwxUpdateCheckDialog::OnSize, this);
    // The check box needs its value before EnableIntervalControls looks at it. The destructor
    // reads the controls back even when they are hidden, so without this step it would store the
    // box's initial off state.
    WriteControls();
    m_ContentPanel->SetBackgroundColour(wxColour(0, 43, 71));
    EnableIntervalControls();
    BuildResultTexts();
    Layout();
}

// The child windows are destroyed by the base class after this body, so ReadControls still finds
// them. This runs for a dialog that was never shown, too, so a silent automatic check also saves
// its settings.
VhwxUpdateCheckDialog::~VhwxUpdateCheckDialog()
{
    ReadControls();
    SaveSettings();
    StopSearch();
}

wxSizer* VhwxUpdateCheckDialog::CreateContent(wxWindow* parent)
{
    const wxColour textColour(255, 255, 255);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxPanel(parent, kIdTopPanel, wxDefaultPosition, wxSize(-1, 20), wxTAB_TRAVERSAL,
                         "panel"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(top, 0, wxEXPAND | wxALL, 5);

    m_Html = new VhwxUpdatePage(parent);
    m_Html->SetScrollbars(10, 10, 20, 100);
    m_Html->Bind(wxEVT_HTML_LINK_CLICKED, &VhwxUpdateCheckDialog::OnLinkClicked, this);
    column->Add(m_Html, 1, wxEXPAND | wxALL, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* check = new wxCheckBox(parent, kIdAutoCheck, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "check");
    auto* checkText = new wxStaticText(
        parent, kIdAutoCheckText,
        VhToWxString(Text("UpdAutoCheckBoxText", "Enable automatic update check")));
    auto* text1 = new wxStaticText(
        parent, kIdIntervalText1,
        VhToWxString(Text("UpdAutoIntervalText1", "Check for updates every")));
    auto* spin = new wxSpinCtrl(parent, kIdInterval, wxEmptyString, wxDefaultPosition,
                                wxSize(60, -1), wxSP_ARROW_KEYS, 1, 365, m_Interval, "wxSpinCtrl");
    auto* text2 =
        new wxStaticText(parent, kIdIntervalText2, VhToWxString(Text("UpdAutoIntervalText2", "days.")));
    for (wxWindow* window : std::initializer_list<wxWindow*>{check, checkText, text1, spin, text2})
        window->SetForegroundColour(textColour);
    bottom->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom->Add(checkText, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(20, 20, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom->Add(text1, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom->Add(text2, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(bottom, 0, wxEXPAND | wxALL, 5);
    check->Bind(wxEVT_CHECKBOX, &VhwxUpdateCheckDialog::OnCheckBox, this);
    // The controls can already be found from the dialog, as their parent panel is its child.
    ShowAutoCheckRow();
    return column;
}

// The switch's row shows, enabled, exactly when asked for; so does the interval's.
void VhwxUpdateCheckDialog::ShowAutoCheckRow()
{
    for (const int id : {kIdAutoCheck, kIdAutoCheckText})
        if (wxWindow* window = FindWindow(id))
        {
            window->Show(m_ShowAutoCheck);
            window->Enable(m_ShowAutoCheck);
        }
    for (const int id : {kIdIntervalText1, kIdInterval, kIdIntervalText2})
        if (wxWindow* window = FindWindow(id))
        {
            window->Show(m_ShowInterval);
            window->Enable(m_ShowInterval);
        }
}

// ShowAutoCheckRow enables the interval controls whenever they are visible, so
// EnableIntervalControls has to follow to bring them back in line with the check box.
void VhwxUpdateCheckDialog::SetShowAutoCheck(bool show)
{
    m_ShowAutoCheck = show;
    ShowAutoCheckRow();
    EnableIntervalControls();
    Layout();
}

void VhwxUpdateCheckDialog::SetShowInterval(bool show)
{
    m_ShowInterval = show;
    ShowAutoCheckRow();
    EnableIntervalControls();
    Layout();
}

// The page takes the client area the button row leaves.
void VhwxUpdateCheckDialog::OnSize(wxSizeEvent& event)
{
    Layout();
    event.Skip();
}

void VhwxUpdateCheckDialog::LoadSettings()
{
    m_AutomaticCheck = m_Prefs->GetBool(kEnabledKey, true);
    m_Interval = m_Prefs->GetInt(kIntervalKey, m_Interval);
    m_LastCheck = m_Prefs->GetValue(kLastCheckKey, VhString());
}

void VhwxUpdateCheckDialog::SaveSettings()
{
    m_Prefs->SetInt(kEnabledKey, m_AutomaticCheck ? 1 : 0);
    m_Prefs->SetInt(kIntervalKey, m_Interval);
    m_Prefs->SetValue(kLastCheckKey, m_LastCheck);
    m_Prefs->Save();
}

// The setting is stored as 0 or 1, so the default of -1 tells a setting never stored from a stored
// "no". Saving the answer keeps the question from coming again. Returns whether it asked.
bool VhwxUpdateCheckDialog::AskAutoCheck()
{
    if (m_Prefs->GetInt(kEnabledKey, -1) >= 0) return false;
    wxWindow* parent = GetParent() ? GetParent() : this;
    m_AutomaticCheck =
        VhShowMessageBoxAt(parent,
                           Text("UpdAskAutoUpdateMessage",
                                "Enable automatic update checks at program start?"),
                           Text("UpdAskAutoUpdateCaption", "Update checks at program start?"),
                           wxYES_NO | wxICON_QUESTION) == wxID_YES;
    SaveSettings();
    return true;
}

void VhwxUpdateCheckDialog::ReadControls()
{
    if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(kIdAutoCheck)))
        m_AutomaticCheck = check->GetValue();
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(kIdInterval)))
        m_Interval = spin->GetValue();
}

void VhwxUpdateCheckDialog::WriteControls()
{
    if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(kIdAutoCheck)))
        check->SetValue(m_AutomaticCheck);
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(kIdInterval))) spin->SetValue(m_Interval);
}

// Goes by the check box, not by m_AutomaticCheck, which OnCheckBox updates only after this call.
void VhwxUpdateCheckDialog::EnableIntervalControls()
{
    auto* check = dynamic_cast<wxCheckBox*>(FindWindow(kIdAutoCheck));
    const bool on = check && check->GetValue();
    for (const int id : {kIdIntervalText1, kIdInterval, kIdIntervalText2})
        if (wxWindow* window = FindWindow(id)) window->Enable(on);
}

void VhwxUpdateCheckDialog::OnCheckBox(wxCommandEvent&)
{
    EnableIntervalControls();
    ReadControls();
}

// The event is not skipped, so the HTML window does not follow the link itself. Addresses that
// begin with one of the two web schemes go to the system; other links do nothing.
void VhwxUpdateCheckDialog::OnLinkClicked(wxHtmlLinkEvent& event)
{
    const VhString address = VhFromWxString(event.GetLinkInfo().GetHref());
    if (address.Find("https://", 0, true) == 0 || address.Find("http://", 0, true) == 0)
        VhSystem::OpenDocument(address);
}

// The parts are joined without a separator, so the configured base has to end in its own slash.
VhString VhwxUpdateCheckDialog::GetVersionInfoURL(const VhString& product)
{
    const VhString base = m_Prefs->GetValue(kBaseKey, VhString(VH_UPDATE_BASE_URL));
    if (base.IsEmpty()) return VhString();
    return base + product + ".vdb";
}

// Counts full days: 86399 seconds are 0 days, 90000 are 1, enough for an interval of 1. The sign
// is dropped, so a last check lying in the future, after the clock was set back, does not hold up
// checks until that time is reached.
bool VhwxUpdateCheckDialog::IsCheckDue()
{
    if (!m_AutomaticCheck) return false;
    if (m_LastCheck.IsEmpty()) m_LastCheck = "2013-01-01 00:00:00";
    VhDateTime last;
    last.Parse(m_LastCheck);
    const int64_t seconds = Now().SecondsSince(last);
    const int64_t days = (seconds < 0 ? -seconds : seconds) / 86400;
    return days >= m_Interval;
}

// Past the due test, each outcome sets one result bit, records the time and rebuilds the page. A
// failed check is recorded too, so the next automatic one waits for the interval.
int32_t VhwxUpdateCheckDialog::CheckVersion(const VhString& address, const VhString& version,
                                            const VhString& build)
{
    VhString detail = Text("UpdNoVersionFileErrText", "No version info file available!");
    int32_t result = 0;
    try
    {
        if (!IsCheckDue() && !(m_ResultFlags & kForced)) return 0;
        // A copy, so that the caFile of the preferences does not alter the shared settings.
        VhFetchSettings settings = FetchSettings();
        settings.caFile = m_Prefs->GetValue(kCAFileKey, VhString());
        VhString body;
        if (!address.IsEmpty())
        {
            StartSearch(address, settings);
            WaitForSearch();
            const VhError error = m_SearchThread->GetError();
            // A search error goes to the handler below and ends as kUnexpectedError;
            // kConnectionError stands for an empty address or an empty body.
            if (error.GetCode() != 0) throw error;
            body = m_SearchThread->GetBody();
        }
        if (body.IsEmpty())
        {
            result = kConnectionError;
        }
        else
        {
            detail = body;
            m_VersionTable = VhStringDB();
            m_VersionTable.SetLanguage(VhLanguage::GetInstance()->GetLanguage());
            m_VersionTable.LoadText(body, "\n");
            const VhString remote = m_VersionTable.Lookup("Version", VhString(), false);
            // A reply without a version cannot be compared. A missing remote build counts as 0, so
            // local 1.2.3 build 5 against remote 1.2.3 is up to date.
            if (remote.IsEmpty())
                result = kUnexpectedError;
            else
                result = VersionKey(version, build) <
                                 VersionKey(remote, m_VersionTable.Lookup("Build", "0", false))
                             ? kNewerVersion
                             : kUpToDate;
        }
    }
    catch (const VhError&)
    {
        gUpdateErrorDetail = EscapedDetail(detail);
        result = kUnexpectedError;
    }
    m_ResultFlags |= result;
    m_LastCheck = Now().ToDateTimeString();
    BuildResultTexts();
    StopSearch();
    return result;
}

// Each outcome but a newer version replaces the fetched text with a fixed message. The errors are
// tested first and win if m_ResultFlags holds several bits; with no result bit, as after plain
// construction, the page shows just what the table or the default header gives.
void VhwxUpdateCheckDialog::BuildResultTexts()
{
    m_Header = m_VersionTable.Lookup("Header", kDefaultHeader, false);
    m_PageText = m_VersionTable.Lookup("Text", VhString(), false);
    m_Footer = m_VersionTable.Lookup("Footer", VhString(), false);
    VhString caption;
    if (m_ResultFlags & kUnexpectedError)
    {
        caption = Text("UpdUnexpectedErrCaption", "Warning");
        m_PageText = kPagePrefix + Text("UpdUnexpectedErrText", "An error has occurred.") + "\n" +
                     gUpdateErrorDetail + kPageSuffix;
    }
    else if (m_ResultFlags & kConnectionError)
    {
        caption = Text("UpdConnErrCaption", "Connection error");
        m_PageText = kPagePrefix +
                     Text("UpdConnErrText",
                          "Could not connect to version server. Please check your connection.") +
                     kPageSuffix;
    }
    else if (m_ResultFlags & kUpToDate)
    {
        caption = Text("UpdLatestVersionCaption", "Info");
        m_PageText =
            kPagePrefix + Text("UpdLatestVersionText", "Your version is up-to-date.") + kPageSuffix;
    }
    else if (m_ResultFlags & kNewerVersion)
    {
        caption = Text("UpdNewVersionCaption", "Update available! New version: ") +
                  m_VersionTable.Lookup("Version", VhString(), false);
        for (const char* key : {"Build", "Release"})
        {
            const VhString value = m_VersionTable.Lookup(key, VhString(), false);
            if (!value.IsEmpty()) caption += " " + value;
        }
    }
    SetTitle(VhToWxString(caption));
    ShowPage();
}

void VhwxUpdateCheckDialog::ShowPage()
{
    VhString page = m_Header.Find("<body") < 0 ? VhString("<body>") : VhString();
    page += m_Header;
    // Only the middle part gets line breaks; header and footer pass unchanged. The text counts as
    // markup here, so whatever is to appear literally must be escaped earlier.
    page += WithLineBreaks(m_PageText);
    page += m_Footer;
    if (page.Find("</body>") < 0) page += "</body>";
    m_PageSource = page;
    if (m_Html) m_Html->SetPage(VhToWxString(page));
}

void VhwxUpdateCheckDialog::StartSearch(const VhString& address, const VhFetchSettings& settings)
{
    StopSearch();
    m_SearchThread = new VhSearchVersionThread(address, settings);
    m_SearchThread->Start();
}

// The disabler restores the other windows when it goes out of scope. Handlers run inside Yield,
// and none of them may call StopSearch, as the loop goes on using m_SearchThread. The sleep keeps
// the wait from occupying a processor.
void VhwxUpdateCheckDialog::WaitForSearch()
{
    if (!m_SearchThread) return;
    const wxWindowDisabler others(m_SearchThread->GetProgressDialog());
    while (m_SearchThread->IsRunning())
    {
        wxTheApp->Yield(true);
        wxMilliSleep(kSearchPollMs);
    }
}

// Does nothing without a search, so StartSearch, CheckVersion and the destructor can each call it.
// The pointer is cleared because the object may be gone once Release has given up the dialog's
// hold on it.
void VhwxUpdateCheckDialog::StopSearch()
{
    if (!m_SearchThread) return;
    m_SearchThread->RequestStop();
    m_SearchThread->Stop();
    m_SearchThread->Release();
    m_SearchThread = nullptr;
}

void VhwxUpdateCheckDialog::SetClock(std::function<VhDateTime()> clock)
{
    Clock() = std::move(clock);
}

void VhwxUpdateCheckDialog::SetFetchSettings(const VhFetchSettings& settings)
{
    FetchSettings() = settings;
}

void VhRunUpdateCheck(const VhString& product, const VhString& version, const VhString& build,
                      bool manual, wxWindow* parent)
{
    VhDebugPrintf(1, "Update check: %s %s %s %s\n", product.CStr(), version.CStr(), build.CStr(),
                  manual ? "manual" : "automatic");
    if (Hook())
    {
        Hook()({product, version, build, manual, parent});
        return;
    }
    // Declared before the dialog and so destroyed after it, as the dialog's destructor still saves
    // through it.
    VhwxPrefs prefs;
    // A manual check goes on without a base: its empty address leads to the connection error page,
    // so the user gets an answer.
    if (!manual && prefs.GetValue(kBaseKey, VhString(VH_UPDATE_BASE_URL)).IsEmpty()) return;
    const int32_t flags =
        VhwxUpdateCheckDialog::kShowAutoCheck | (manual ? VhwxUpdateCheckDialog::kForced : 0);
    VhwxUpdateCheckDialog dialog(parent, &prefs, flags);
    dialog.SetProductName(product);
    const int32_t result = dialog.CheckVersion(dialog.GetVersionInfoURL(product), version, build);
    // An automatic check stays silent about an up-to-date version, an unexpected error and a
    // result of 0.
    if (manual || (result & (VhwxUpdateCheckDialog::kNewerVersion |
                             VhwxUpdateCheckDialog::kConnectionError)))
    {
        dialog.CentreOnScreen();
        dialog.ShowModal();
    }
}
