/*
 * Produces a report on an ICC profile and saves it as a document. ReportCommand turns a window
 * request into a profile, an output file and a file kind, with the default location depending on
 * the running application's name and on preferences. WriteProfileReport then loads the report
 * settings, creates a document writer for that kind, runs the profile test on it and saves the
 * result. The output's file kind must be set before the writer is created, because it selects the
 * writer.
 */
#include "VhAppProfileMgr.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDocWriter.h"
#include "VhError.h"
#include "VhICCOutputProfileTest.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhSystem.h"
#include "VhXMLWriter.h"

namespace
{
constexpr const char* kReportSettingsFull = "ProfileReportSettingsFull.txt";
constexpr const char* kReportSettings = "ProfileReportSettings.txt";
constexpr const char* kReportFolderName = "Tarrow-ProfileManager";
constexpr const char* kReportSchema = "ProfileManagerReport.xsd";
constexpr int32_t kReportKindPDF = 12;

VhString ReportApplicationName()
{
    const VhApplication* application = VhGetApplication();
    return application ? application->GetApplicationName() : VhString();
}
} // namespace

// Falls back to defaultValue when there is no application object or it has no preferences, so
// callers need no checks of their own.
VhString VhAppProfileMgrWindow::Preference(const VhString& path, const VhString& defaultValue)
{
    VhApplication* application = VhGetApplication();
    VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
    return preferences ? preferences->GetString(path, defaultValue) : defaultValue;
}

bool VhAppProfileMgrWindow::PreferenceFlag(const VhString& path, bool defaultValue)
{
    VhApplication* application = VhGetApplication();
    VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
    return preferences ? preferences->GetBool(path, defaultValue) : defaultValue;
}

// Returns silently when profileSpec has no file name. An outputSpec with a file name must already
// carry its file kind; one without gets a default PDF path under the documents folder.
void VhAppProfileMgrWindow::WriteProfileReport(const VhFileSpec& profileSpec,
                                               const VhFileSpec& referenceSpec,
                                               const VhFileSpec& outputSpec, bool open)
{
    if (!profileSpec.HasFileName()) return;
    const VhFileSpec fullSettings(kReportSettingsFull, VhFolderKindProgram);
    // The full settings file wins if it is installed; otherwise the plain one is used.
    const VhFileSpec settingsFile = VhSystem::FileExists(fullSettings)
                                        ? fullSettings
                                        : VhFileSpec(kReportSettings, VhFolderKindProgram);
    const VhFileSpec profile = VhProfileListMgr::Instance()->ResolveProfile(profileSpec);

    VhFileSpec output = outputSpec;
    if (output.HasFileName())
    {
        const VhFileSpec folder(output.GetDirectory());
        if (!DirExists(folder)) VhSystem::CreateDirectory(folder);
    }
    else
    {
        // The spec first stands for the report folder itself, so that it can be tested and
        // created. Setting the file name afterwards therefore has to repeat the folder name: a
        // profile "Coated" ends up as Report_Coated inside that folder.
        output = VhFileSpec(kReportFolderName, VhFolderKindDocuments);
        if (!DirExists(output)) VhSystem::CreateDirectory(output);
        output.SetFileName(VhString(kReportFolderName) + "/Report_" + profileSpec.GetBaseName());
        output.SetFileKind(kReportKindPDF);
        output.ApplyTypeExtension();
    }

    VhDataBase settings;
    settings.ReadFile(settingsFile);
    VhString imagesPath = settingsFile.GetDirectory();
    // Adds the separator when it is missing: "/app" and "Images" give "/app/Images", while "/app/"
    // is left alone. An empty directory stays empty, so a relative images path doesn't turn into
    // one from the root.
    if (!imagesPath.IsEmpty() && imagesPath.ReverseFind("/") != imagesPath.Length() - 1)
        imagesPath += "/";
    settings.SetString("ImagesPath", imagesPath + settings.GetString("ImagesPath", ""));
    settings.SetString("DocWriterOptions/Creator", "ProfileManager");

    VhObjectPtr<VhDocWriter> writer(CreateDocWriter(output.GetFileKind()), true);
    if (writer.Get())
    {
        // Settings must be complete here, since the test receives them on construction. It also
        // works on the raw writer pointer, so it is declared after the writer and leaves scope
        // first.
        VhObjectPtr<VhICCOutputProfileTest> report(
            new VhICCOutputProfileTest(writer.Get(), settings), true);
        report->Run(profile, referenceSpec);
        VhInstallReportSupportFile(writer.Get(), kReportSchema, output);
        writer->Save(output);
    }
    if (open) VhSystem::ShellOpen(output);
}

// A negative row means text names the profile and is resolved through the profile list; otherwise
// the row supplies the file and text is just the name used for the report.
void VhAppProfileMgrWindow::ReportCommand(int32_t row, int32_t kind, const VhString& text)
{
    VhFileSpec profile;
    VhString name;
    if (row < 0)
    {
        profile = VhProfileListMgr::Instance()->ResolveProfile(VhFileSpec(text));
        name = profile.GetBaseName();
    }
    else
    {
        profile = RowFile(row);
        name = text;
    }
    const VhString application = ReportApplicationName();
    VhFileSpec output(application, VhFolderKindDocuments);
    output.SetFileName(application.IsEmpty() ? name : application + "/" + name);
    // Matches part of the application name. An empty preference keeps the documents path built
    // above.
    if (application.Find("Pelto") >= 0)
    {
        const VhString folder = Preference("PrefsReportOptions/DefaultReportSavePath", "");
        if (!folder.IsEmpty()) output.SetDirAndName(folder, name);
    }
    else if (application.Find("Bramwick") >= 0)
    {
        // The placeholder is replaced after translation, so translated patterns must keep it.
        // "Coated" gives "ProfileReport_Coated" with the default text.
        const VhString proposed =
            VhTranslateText("ProfileReportOutputFile", "ProfileReport_%PROFILE_NAME%")
                .Replace("%PROFILE_NAME%", name);
        const VhString start =
            Preference("PrefsReportOptions/DefaultReportSavePath", output.GetDirectory());
        // One string carries four tab-separated fields in fixed order: title, proposed name, file
        // filter and start folder.
        const VhString request =
            VhTranslateText("Select a file", "Select a file") + "\t" + proposed + "\t" +
            VhTranslateText("PDF Files (*.pdf)|*.pdf", "PDF Files (*.pdf)|*.pdf") + "\t" + start;
        output = VhFileSpec(Ask(VhSelectSaveFile, request).GetText());
        // The chosen folder becomes the start folder next time. An answer without a file name
        // leaves the preference alone and ends in the exception below.
        if (output.HasFileName())
        {
            VhApplication* app = VhGetApplication();
            if (VhDataBase* preferences = app ? app->GetPreferences() : nullptr)
                preferences->SetString("PrefsReportOptions/DefaultReportSavePath",
                                       output.GetDirectory());
        }
    }
    if (output.HasFileName())
    {
        // The kind has to be set first, as the extension is derived from it.
        output.SetFileKind(kind);
        output.ApplyTypeExtension();
    }
    if (name.IsEmpty() || !output.HasFileName())
    {
        const VhString message =
            VhTranslateText("Invalid file descriptor:", "Invalid file descriptor:") + " " +
            output.GetNativePath();
        VH_THROW_MSG(VhFileInvalidDesc, message.CStr());
    }
    const bool open = PreferenceFlag("PrefsReportOptions/DoOpenReports", true);
    WriteProfileReport(profile, m_ReferenceSpec, output, open);
}
