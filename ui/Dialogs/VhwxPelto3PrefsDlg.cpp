#include "VhwxPelto3PrefsDlg.h"

#include "PreferencesDialogLayout.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhOpenHelpTopic.h"
#include "VhSystem.h"
#include "VhwxApp.h"
#include "VhwxUtils.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
enum
{
    kStartLabel = 10582,
    kStartPage = 10583,
    kHidePopups = 10584,
    kOverwritePreviews = 10585,
    kFolderLabel = 10586,
    kFolder = 10587,
    kChooseFolder = 10588,
    kFormatLabel = 10589,
    kPdf = 10590,
    kXml = 10591,
    kOpenReports = 10592,
    kOverwriteReports = 10593,
    kCloseCommand = 1101,
};

struct StartPage
{
    const char* key;
    int page;
};

const StartPage kStandardPages[] = {
    {"Homepage", 0},
    {"PrinterProfilingButtonCaption", 6},
    {"DLProfilingButtonCaption", 1},
    {"DLEditingButtonCaption", 4},
    {"SIProfilingButtonCaption", 10},
    {"Profile Manager", 18},
    {"ColorMatch", 16},
};
const StartPage kPartnerPages[] = {
    {"DLProfilingButtonCaption", 1},
    {"SIProfilingButtonCaption", 10},
    {"DLEditingButtonCaption", 4},
    {"PrinterProfilingButtonCaption", 6},
    {"ColorMatch", 16},
    {"Profile Manager", 18},
};

VhString BoolText(bool value)
{
    return VhString(value ? "true" : "false");
}

bool IsTrue(const VhString& text)
{
    return text.ToBool();
}

bool EndsWithSlash(const VhString& text)
{
    return !text.IsEmpty() && text.CStr()[text.Length() - 1] == '/';
}

void Relabel(wxSizer* group, const char* key, bool keyAsDefault)
{
    auto* box = dynamic_cast<wxStaticBoxSizer*>(group);
    if (!box) return;
    const VhString current = VhFromWxString(box->GetStaticBox()->GetLabel());
    box->GetStaticBox()->SetLabel(VhToWxString(VhTranslateText(key, keyAsDefault ? key : current)));
}

void DisableAndHide(wxWindow* window)
{
    if (!window) return;
    window->Disable();
    window->Hide();
    if (wxSizer* sizer = window->GetContainingSizer()) sizer->Layout();
}
} // namespace

VhwxPrefsBaseDlg::VhwxPrefsBaseDlg(int32_t engineHandle, wxWindow* parent, const VhString& root)
    : VhwxModalDialog(engineHandle, parent, wxID_ANY,
                      VhToWxString(VhTranslateText("Preferences", "Preferences", false)),
                      wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_Root(root)
{
}

void VhwxPrefsBaseDlg::Init()
{
    BuildContent();
    Localize();
    LoadValues();
    Layout();
    Centre(wxBOTH);
}

void VhwxPrefsBaseDlg::SetPrefsRoot(const VhString& root)
{
    m_Root = root;
    if (!EndsWithSlash(m_Root)) m_Root += "/";
}

VhString VhwxPrefsBaseDlg::GetSectionPath(const VhString& section) const
{
    VhString path = m_Root + section;
    if (!section.IsEmpty() && !EndsWithSlash(section)) path += "/";
    return path;
}

void VhwxPrefsBaseDlg::SetValue(const VhString& key, const VhString& value)
{
    if (key.IsEmpty()) return;
    m_Prefs.SetValue(m_Root + key, value);
}

VhString VhwxPrefsBaseDlg::GetValue(const VhString& key, const VhString& defaultValue)
{
    if (key.IsEmpty()) return VhString();
    return m_Prefs.GetValue(m_Root + key, defaultValue);
}

void VhwxPrefsBaseDlg::RequestClose(wxCloseEvent&)
{
    CloseWindow();
}

VhwxPelto3PrefsDlg::VhwxPelto3PrefsDlg(wxWindow* parent)
    : VhwxPrefsBaseDlg(-1, parent, VhString()),
      m_Partner(VhwxApp::GetInstance() &&
                VhwxApp::GetInstance()->GetDataBase()->GetBool("KelvanorOEM", false))
{
    Bind(wxEVT_BUTTON, &VhwxPelto3PrefsDlg::OnCommand, this);
    Bind(wxEVT_CHECKBOX, &VhwxPelto3PrefsDlg::OnCommand, this);
    Init();
}

void VhwxPelto3PrefsDlg::BuildContent()
{
    wxSizer* sizer = PreferencesDialogLayout(this, false, false);
    // The layout's 30 pixels are too narrow for the toolkit's button to show its "...".
    if (wxWindow* choose = FindWindow(kChooseFolder))
        choose->SetMinSize(wxSize(std::max(30, choose->GetBestSize().x), -1));
    DisableAndHide(FindWindow(kOverwriteReports));
    if (m_Partner)
    {
        DisableAndHide(FindWindow(kHidePopups));
        DisableAndHide(FindWindow(wxID_HELP));
        for (const int id : {kFormatLabel, kPdf, kXml})
            FindWindow(id)->Disable();
        gPrefsReportFormatSizer->ShowItems(false);
        Layout();
    }
    if (sizer)
    {
        SetSizer(sizer, true);
        sizer->SetSizeHints(this);
    }
}

void VhwxPelto3PrefsDlg::Localize()
{
    Relabel(gPrefsViewOptionsSizer, "PrefsViewOptionsSizer", false);
    Relabel(gPrefsProfileOptionsSizer, "PrefsProfileOptionsSizer", false);
    Relabel(gPrefsReportOptionsSizer, "PrefsReportOptionsSizer", true);
    const VhString startLabel = VhTranslateText("PrefsStartWithTaskLabel", VhString());
    if (!startLabel.IsEmpty()) FindWindow(kStartLabel)->SetLabel(VhToWxString(startLabel));
    auto* start = static_cast<wxChoice*>(FindWindow(kStartPage));
    start->Clear();
    const auto add = [&](const StartPage& entry)
    {
        const int index = start->Append(VhToWxString(VhTranslateText(entry.key, entry.key)));
        start->SetClientData(index, reinterpret_cast<void*>(intptr_t(entry.page)));
    };
    if (m_Partner)
        for (const StartPage& entry : kPartnerPages)
            add(entry);
    else
        for (const StartPage& entry : kStandardPages)
            add(entry);
    start->SetSelection(0);
    const struct
    {
        int id;
        const char* key;
        bool keyAsDefault;
    } labels[] = {
        {kHidePopups, "PrefsHideSliderPopupsCheck", false},
        {kOverwritePreviews, "PrefsOverwritePreviewsCheck", false},
        {kOpenReports, "PrefsOpenReportsCheck", true},
        {kOverwriteReports, "PrefsOverwriteReportsCheck", true},
        {kFolderLabel, "PrefsDefaultReportSavePathLabel", true},
        {kFormatLabel, "PrefsDefaultReportFormatLabel", true},
        {kPdf, "PrefsDefaultReportFormatPDFRadio", true},
        {kXml, "PrefsDefaultReportFormatXMLRadio", true},
        {wxID_OK, "OK", true},
        {wxID_CANCEL, "Cancel", true},
    };
    for (const auto& label : labels)
    {
        wxWindow* window = FindWindow(label.id);
        const VhString current = VhFromWxString(window->GetLabel());
        window->SetLabel(VhToWxString(
            VhTranslateText(label.key, label.keyAsDefault ? VhString(label.key) : current)));
    }
    Fit();
}

VhString VhwxPelto3PrefsDlg::DefaultReportFolder() const
{
    return VhFileSpec(m_Partner ? "Kelvanor Gorvi/Reports/" : "Pelto3/Reports/",
                      VhFolderKindDocuments)
        .GetNativePath();
}

void VhwxPelto3PrefsDlg::LoadValues()
{
    const VhString view = GetSectionPath("PrefsViewOptions");
    const VhString profile = GetSectionPath("PrefsProfileOptions");
    const VhString report = GetSectionPath("PrefsReportOptions");
    static_cast<wxCheckBox*>(FindWindow(kHidePopups))
        ->SetValue(!IsTrue(GetValue(view + "DoShowPopups", "true")));
    const int32_t page = GetValue(view + "DoShowStartpage", "0").ToLong();
    auto* start = static_cast<wxChoice*>(FindWindow(kStartPage));
    for (unsigned i = 0; i < start->GetCount(); ++i)
        if (intptr_t(start->GetClientData(i)) == page)
        {
            start->SetSelection(int(i));
            break;
        }
    static_cast<wxCheckBox*>(FindWindow(kOverwritePreviews))
        ->SetValue(IsTrue(GetValue(profile + "DoOverwritePreviews", "false")));
    static_cast<wxCheckBox*>(FindWindow(kOverwriteReports))
        ->SetValue(IsTrue(GetValue(report + "DoOverwriteReports", "false")));
    static_cast<wxCheckBox*>(FindWindow(kOpenReports))
        ->SetValue(IsTrue(GetValue(report + "DoOpenReports", "true")));
    const VhString folder = DefaultReportFolder();
    static_cast<wxTextCtrl*>(FindWindow(kFolder))
        ->ChangeValue(VhToWxString(GetValue(report + "DefaultReportSavePath", folder)));
    try
    {
        VhSystem::CreateDirectoryTree(VhFileSpec(folder));
    }
    catch (const VhError& error)
    {
        // The dialog still opens; the folder is made when a report is written.
        VhDebugPrintf(1, "Report folder %s not made: %s\n", folder.CStr(), error.GetMessage());
    }
    auto* xml = static_cast<wxRadioButton*>(FindWindow(kXml));
    const int32_t format =
        xml->IsEnabled() ? GetValue(report + "DefaultReportFormat", "0").ToLong() : 0;
    if (format == 1)
        xml->SetValue(true);
    else
        static_cast<wxRadioButton*>(FindWindow(kPdf))->SetValue(true);
}

void VhwxPelto3PrefsDlg::SaveValues()
{
    const VhString view = GetSectionPath("PrefsViewOptions");
    const VhString profile = GetSectionPath("PrefsProfileOptions");
    const VhString report = GetSectionPath("PrefsReportOptions");
    const auto checked = [this](int id)
    { return static_cast<wxCheckBox*>(FindWindow(id))->GetValue(); };
    SetValue(view + "DoShowPopups", BoolText(!checked(kHidePopups)));
    auto* start = static_cast<wxChoice*>(FindWindow(kStartPage));
    VhString page;
    page.SetLong(start->GetSelection() == wxNOT_FOUND
                     ? 0
                     : int32_t(intptr_t(start->GetClientData(unsigned(start->GetSelection())))));
    SetValue(view + "DoShowStartpage", page);
    SetValue(profile + "DoOverwritePreviews", BoolText(checked(kOverwritePreviews)));
    SetValue(report + "DoOverwriteReports", BoolText(checked(kOverwriteReports)));
    SetValue(report + "DoOpenReports", BoolText(checked(kOpenReports)));
    VhString folder = VhFromWxString(static_cast<wxTextCtrl*>(FindWindow(kFolder))->GetValue());
    if (folder.IsEmpty()) folder = DefaultReportFolder();
    SetValue(report + "DefaultReportSavePath", folder);
    auto* xml = static_cast<wxRadioButton*>(FindWindow(kXml));
    SetValue(report + "DefaultReportFormat", xml->IsEnabled() && xml->GetValue() ? "1" : "0");
    GetPrefs().Save();
}

void VhwxPelto3PrefsDlg::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case kCloseCommand:
    case wxID_CANCEL:
        CloseWindow();
        break;
    case wxID_OK:
        Save();
        CloseWindow();
        break;
    case wxID_HELP:
        ShowHelp("PreferencesHelp");
        break;
    case kChooseFolder:
        ChooseFolder();
        break;
    default:
        break;
    }
}

void VhwxPelto3PrefsDlg::ChooseFolder()
{
    auto* field = static_cast<wxTextCtrl*>(FindWindow(kFolder));
    wxDirDialog dialog(this,
                       VhToWxString(VhTranslateText("PrefsDefaultReportSavePathDlg",
                                                    "PrefsDefaultReportSavePathDlg")),
                       field->GetValue(), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                       wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() == wxID_OK)
        field->ChangeValue(VhToWxString(VhPathFromWxString(VhReadDirDialogPath(dialog))));
}

void VhwxPelto3PrefsDlg::ShowHelp(const VhString& topic)
{
    VhOpenHelpTopic(topic);
}
