#pragma once

#include "VhString.h"
#include "VhwxDialog.h"
#include "VhwxPrefs.h"

// A modal dialog of preferences kept below a root path in the engine's preferences.
class VhwxPrefsBaseDlg : public VhwxModalDialog
{
public:
    VhwxPrefsBaseDlg(int32_t engineHandle, wxWindow* parent, const VhString& root);

    // Builds, translates and loads the content, then lays it out and centres the dialog.
    virtual void Init();
    // A root that does not end with "/" gets one.
    virtual void SetPrefsRoot(const VhString& root);
    virtual VhString GetPrefsRoot() const { return m_Root; }
    // The root and the section, ending with "/" unless the section is empty.
    virtual VhString GetSectionPath(const VhString& section) const;
    virtual void Save() { SaveValues(); }
    virtual void Load() { LoadValues(); }
    // Nothing for an empty key.
    virtual void SetValue(const VhString& key, const VhString& value);
    // Empty for an empty key; the default when the engine answers with an empty text.
    virtual VhString GetValue(const VhString& key, const VhString& defaultValue);
    virtual void SaveValues() = 0;
    virtual void LoadValues() = 0;
    virtual void BuildContent() = 0;
    virtual void Localize() = 0;

    // The close box closes without asking the engine.
    void RequestClose(wxCloseEvent& event) override;

protected:
    VhwxPrefs& GetPrefs() { return m_Prefs; }

private:
    VhString m_Root;
    VhwxPrefs m_Prefs;
};

// The program's preferences: start page, pop-ups, overwriting and the reports' folder and format.
// The partner edition shows no pop-up switch, no help and no report format.
class VhwxPelto3PrefsDlg : public VhwxPrefsBaseDlg
{
public:
    explicit VhwxPelto3PrefsDlg(wxWindow* parent);

    void SaveValues() override;
    void LoadValues() override;
    void BuildContent() override;
    void Localize() override;
    void ShowHelp(const VhString& topic) override;

private:
    void OnCommand(wxCommandEvent& event);
    void ChooseFolder();
    // The reports' default folder of the running edition, in the documents folder.
    VhString DefaultReportFolder() const;

    bool m_Partner;
};
