#include "VhProfilerwxApp.h"

#include "VhAppCopyrightText.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhLibrary.h"
#include "VhSystem.h"
#include "VhwxEngine.h"
#include "VhwxOptDeviceLinkDlg.h"
#include "VhwxPelto3Dlg.h"
#include "VhwxPeltoSplashDlg.h"
#include "VhwxProgramFiles.h"
#ifdef VH_SCRIPT_DRIVER
#include "VhwxScriptDriver.h"
#endif
#include "VhwxUtils.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

namespace
{
const int32_t kOpenOptDeviceLinkWindow = 4270;
// The engine's profile tuner, whose window this program does not have.
const int32_t kOpenProfileTuner = 4200;

VhFileSpec FindLanguageFile(const char* primary, const char* fallback)
{
    for (const char* name : {primary, fallback})
    {
        const VhFileSpec spec = VhFindProgramFile(name);
        if (!spec.GetPath().IsEmpty()) return spec;
    }
    return VhFileSpec();
}
} // namespace

bool VhProfilerwxApp::OnInit()
{
    VhUseCNumericLocale();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    LoadLanguageFiles();
    SetUTF8Strings();
    const VhString applicationName =
        VhLanguage::GetInstance()->Translate("Application", "Pelto3", false);
    const VhString libraryName = SettleEdition(applicationName);

    VhFileSpec library;
    try
    {
        library = VhEngineLibrarySpec(libraryName);
    }
    catch (const VhError& error)
    {
        // An empty specification loads nothing, so the user hears that the library is missing.
        VhDebugPrintf(0, "No engine library: %s\n", error.GetMessage());
    }
    if (!BindEngine(library)) return false;
    CallAppInit(applicationName.CStr());
    SendToApp(VhCommMessage(VhShowSplash, 0, 0, VhString(), 0));

    auto* frame = new VhwxPelto3Dlg(nullptr, 0, applicationName);
    // The splash window came first, but the main window is the program's.
    SetTopWindow(frame);
    VhCentreOnMonitor(frame, 0);
    frame->Show();
    frame->CheckForUpdate(false);
#ifdef VH_SCRIPT_DRIVER
    // Test builds play the user's actions from a script that the environment names.
    if (!VhStartScriptDriver()) return false;
#endif
    return VhwxApp::OnInit();
}

int32_t VhProfilerwxApp::HandleMessage(const VhCommMessage& message)
{
    if (message.GetCommand() == kOpenOptDeviceLinkWindow && message.GetTarget() == 0)
    {
        // Each optimiser model gets a dialog of its own.
        (new VhwxOptDeviceLinkDlg(nullptr, message.GetValue1()))->Show();
        return 0;
    }
    if (message.GetCommand() == kOpenProfileTuner && message.GetTarget() == 0)
    {
        // No window takes the model, which would wait for one until the program ends. It is
        // closed once its opening is over, not inside it.
        const int32_t model = message.GetValue1();
        CallAfter([this, model] { SendToApp(VhCommMessage(VhCloseWindow, model, 0)); });
        return 0;
    }
    if (message.GetCommand() != VhShowSplash) return VhwxApp::HandleMessage(message);
    if (GetDataBase()->GetBool("KelvanorOEM", false)) return 0;
    VhwxShowSplash(message.GetValue1())->Show();
    // The splash paints before the main window is built.
    VhSafeYield();
    return 0;
}

int VhProfilerwxApp::OnExit()
{
#ifdef VH_SCRIPT_DRIVER
    VhStopScriptDriver();
#endif
    // From here on the engine's messages are answered with 0 and go nowhere.
    SetUIEntry(nullptr);
    CallAppDeInit();
    VhLanguage::DeleteInstance();
    ReleaseEngineLibrary(m_Library);
    m_Library = nullptr;
    return VhwxApp::OnExit();
}

bool VhProfilerwxApp::BindEngine(const VhFileSpec& library)
{
    m_Library = LoadEngineLibrary(library.GetPath());
    if (!m_Library)
    {
        VhShowMessageBoxAt(nullptr,
                           VhLanguage::GetInstance()->Translate(
                               "Application library not found - terminating program.",
                               "Application library not found - terminating program.", true),
                           VhTranslateText("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    SetUIEntry(UIMessageEntry);
    return true;
}

void VhProfilerwxApp::LoadLanguageFiles()
{
    static const char* const kFiles[][2] = {
        {"VhStrings-UTF8.txt", "Strings-UTF8.txt"},
        {"ProfileMgr-UTF8.txt", "Inspector-UTF8.txt"},
        {"Pelto3Strings-UTF8.txt", "CustomStrings-UTF8.txt"},
    };
    try
    {
        VhLanguage* language = VhLanguage::GetInstance();
        for (const auto& pair : kFiles)
        {
            const VhFileSpec spec = FindLanguageFile(pair[0], pair[1]);
            if (!spec.GetPath().IsEmpty()) language->LoadStringDB(spec.GetPath(), true);
        }
        language->SetLanguageFromSettings();
    }
    catch (...)
    {
        VhShowMessageBoxAt(nullptr, "Language support not loaded", "Error", wxOK | wxICON_ERROR);
    }
}

VhString VhProfilerwxApp::SettleEdition(const VhString& applicationName)
{
    VhDataBase* settings = GetDataBase();
    settings->SetBool("KelvanorOEM", VhIsPartnerEdition(applicationName));
    if (settings->GetBool("KelvanorOEM", false))
    {
        const VhString copyright =
            VhTranslateText("AppNameFull") + " v" + VhTranslateText("AppVersion") + " build " +
            VhProgramBuild() + " - " + VhTranslateText("AppCopyright") + ". All rights reserved.";
        settings->SetString("ProfileCopyright", copyright);
        settings->SetString("ProfileCreator", "tULV");
    }
    return VhEngineLibraryName(applicationName);
}
