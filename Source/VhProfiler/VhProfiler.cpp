/*
 * Brings the engine up and down for one edition of the product and answers the few commands that
 * belong to the application itself. The edition is read from the start of the application name,
 * both when settings and language tables are chosen and when the folders are laid out, so a change
 * to an edition often touches both places. Start-up first hands functions and objects to lower
 * layers, which call back through them, and loads the modules and the colour engine after that.
 */
#include "VhProfiler.h"

#include "AmbriskPlugin.h"
#include "PDFFilterFactory.h"
#include "PDFStandardSecurityHandler.h"
#include "PDFStreamHooks.h"
#include "VhAppLogFile.h"
#include "VhAutoExceptionAnalyser.h"
#include "VhBatchProfileServices.h"
#include "VhBuiltInProfilerEngine.h"
#include "VhColorChart.h"
#include "VhCommandDispatcher.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDerivedProfiles.h"
#include "VhDisplayTrafoSource.h"
#include "VhErrorText.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTagNamedColor.h"
#include "VhInstalledProfiles.h"
#include "VhIntern.h"
#include "VhIterateDir.h"
#include "VhLanguage.h"
#include "VhManagerMeasuringDevices.h"
#include "VhMeasDeviceMgr.h"
#include "VhMessageCollector.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMapJpeg.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTiff.h"
#include "VhPixMapTools.h"
#include "VhProfileList.h"
#include "VhPseudoMeasDevices.h"
#include "VhResourceMatrix.h"
#include "VhResourceMgr.h"
#include "VhSystem.h"

#include <cstdio>
#include <initializer_list>

namespace
{
// Tools > Decrypt ICC-Profile, with the chosen profile's path.
constexpr int32_t kDecryptProfileCommand = 12400;

// A longer prefix implies the shorter one: "Pelto3" also starts with "Pelto", so callers have to
// test for the version separately.
bool StartsWith(const VhString& text, const char* prefix)
{
    const VhString start(prefix);
    return text.Left(start.Length()) == start;
}

// A folder of that kind, with a relative path below it.
VhFileSpec InFolder(int32_t kind, const VhString& relative)
{
    VhFileSpec spec;
    // The folder kind is turned into a directory text here, at the call. A spec made before
    // SetKindSubFolder therefore still names the old place, which SetupFolders uses to find files
    // of an earlier layout.
    spec.SetPath(VhFileSpec(VhString(""), kind).GetDirectory() + "/" + relative);
    return spec;
}

void MakeFolder(const VhFileSpec& folder)
{
    if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
}

void CopyWhenNew(const VhFileSpec& from, const VhFileSpec& to)
{
    if (from == to) return;
    // An existing target is never replaced, so later starts keep what was saved there since the
    // first copy. A source that does not exist is passed over.
    if (VhSystem::FileExists(from) && !VhSystem::FileExists(to)) VhSystem::CopyFile(from, to);
}

// Tables that are not there are skipped: an edition runs in English without them.
void LoadStringTables(std::initializer_list<const char*> names)
{
    VhLanguage* language = VhLanguage::GetInstance();
    for (const char* name : names)
        language->LoadStringDB(VhString(name), false);
    language->SetLanguageFromSettings();
}

VhString TranslateKey(const char* key, const char* defaultText)
{
    return VhLanguage::GetInstance()->Translate(VhString(key), VhString(defaultText));
}

const char* const RightsReserved = ". All rights reserved.";

// The file the user interface chose in a file dialog; empty when it gave none.
VhString AskForFile(VhProfiler& application, int32_t command, const char* question)
{
    // The collector's handle goes out with the question as the address for the answer. Only what
    // has arrived by the time SendToUI returns is looked at, so the user interface has to answer
    // within that call.
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    application.SendToUI(VhCommMessage(command, 0, collector->GetHandle(), VhString(question), 0));
    if (collector->GetCount() == 0) return VhString();
    const VhCommMessage answer = collector->GetMessage(0);
    // The first answer counts. A first value of zero or less gives the empty string, the same as
    // no answer, and the callers stop on either.
    return answer.GetValue1() > 0 ? answer.GetText() : VhString();
}
} // namespace

void VhCopyTestCharts()
{
    const VhFileSpec target = InFolder(VhFolderKindDocuments, "Zomta/Testcharts");
    MakeFolder(target);
    VhIterateDirGetFiles walk(3);
    walk.Iterate(VhFileSpec("Testcharts", VhFolderKindTestCharts), 3, false);
    for (int32_t i = 0; i < walk.GetFileCount(); ++i)
    {
        const VhFileSpec chart = walk.GetFile(i);
        const VhString name = chart.GetFileName();
        if (chart.GetFileKind() != 1 || name.Find("Sorlund") >= 0) continue;
        VhFileSpec copy;
        // Only the file name is carried over, not a sub-folder. Of two charts with the same name
        // the first one met is copied, and the second finds its place taken.
        copy.SetDirAndName(target.GetPath(), name);
        if (!VhSystem::FileExists(copy)) VhSystem::CopyFile(chart, copy);
    }
}

void VhRegisterBuiltinModules()
{
    // The built-in classes are registered ahead of the plug-ins because LoadLibraries can throw:
    // Init then shows the error and goes on with the built-in ones in place.
    VhPixMapTiffRegister(&VhModuleMgrRegisterCallback);
    VhPixMapJpegRegister(&VhModuleMgrRegisterCallback);
    VhPixMapPSDRegister(&VhModuleMgrRegisterCallback);
    VhRegisterPseudoMeasDevices(&VhModuleMgrRegisterCallback);
    VhModuleMgr::GetInstance()->LoadLibraries(VhModuleMgr::GetPlugInFolder(), 1);
}

VhProfiler::~VhProfiler()
{
    // An exception that leaves a destructor ends the process, so all of them stop here. The steps
    // share one block: when one throws, those after it are not run.
    try
    {
        // The devices go while the plug-ins that made them and the preferences are still there.
        VhMeasDeviceMgr::DeleteInstance();
        VhFreeTemporaryNames();
        VhLanguage::DeleteInstance();
        VhProfileListMgr::DestroyInstance();
        // Plug-in code runs while its libraries are unloaded.
        VhModuleMgr::DeleteInstance();
        // The next start fills the lists afresh.
        VhResourceMgr::DeleteInstance();
    }
    catch (...)
    {
        VhDebugPrintf(3, "Engine stop: a plug-in failed while it was unloaded");
    }
}

// Tries the application's own commands first, then the window dispatcher, then the base class. The
// first that takes the message ends the search, so a command handled here does not reach the
// dispatcher.
int32_t VhProfiler::HandleMessage(const VhCommMessage& message)
{
    // The gray conversion is the application's own command, not a window's.
    if (message.GetCommand() == VhSupportsCommand && message.GetValue1() == VhConvertToGrayProfile)
    {
        SendToUI(VhCommMessage(VhSupportsCommand, 0, VhConvertToGrayProfile, VhString("1"), 0));
        return 0;
    }
    if (message.GetCommand() == VhConvertToGrayProfile)
    {
        ConvertToGrayProfile(message);
        return 0;
    }
    if (message.GetCommand() == kDecryptProfileCommand)
    {
        ShowDecryptedProfile(message.GetText());
        return 0;
    }
    if (VhDispatchCommand(*this, message)) return 0;
    return VhApplication::HandleMessage(message);
}

void VhProfiler::ConvertToGrayProfile(const VhCommMessage&)
{
    // The question packs three fields parted by tabs: title, suggested file name and filter.
    // Nothing is suggested for loading, hence two tabs in a row; the save dialog below offers
    // "Gray-Profile.icc".
    const VhString input =
        AskForFile(*this, VhSelectLoadFile, "Select ICC-Profile\t\tICC-Profiles (*.icc)|*.icc");
    if (input.IsEmpty()) return;
    const VhString output =
        AskForFile(*this, VhSelectSaveFile,
                   "Select ICC-Profile\tGray-Profile.icc\tICC-Profiles (*.icc)|*.icc");
    if (output.IsEmpty()) return;
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr, true);
    profile->ReadFile(VhFileSpec(input), VhICCReadAll);
    VhMakeGrayProfile(*profile);
    const VhFileSpec target(output);
    profile->SetDescriptionTag(target.GetFileName());
    profile->WriteFile(target, 0, true);
    // The new file may lie among the installed profiles, so their list is marked as out of date.
    // An error thrown while reading or writing skips this.
    VhProfileListMgr::Instance()->SetDirty(true);
}

void VhProfiler::ShowDecryptedProfile(const VhString& path)
{
    const VhFileSpec spec(path);
    VhICCProfile profile;
    try
    {
        profile.ReadFile(spec, VhICCReadAll);
    }
    catch (const VhError& error)
    {
        const VhString reason = "\"" + spec.GetFileName() +
                                "\" cannot be read as an ICC profile: " + VhErrorUserText(error);
        // A cancel code is exchanged for VhFormatErr, so callers do not take an unreadable file
        // for an action the user cancelled; other codes go on unchanged.
        VH_THROW_MSG(error.GetCode() == VhCancel ? VhFormatErr : error.GetCode(), reason.CStr());
    }
    VhDataBase settings;
    VhGetProfileInfo(settings, profile, nullptr);
    const VhString text =
        settings.GetCount() == 0
            ? "\"" + spec.GetFileName() + "\" carries no settings of this program to decrypt."
            : spec.GetFileName() + ":\n" + settings.ToText();
    SendToUI(VhCommMessage(VhInformationMessage, 0, 0, text, 0));
}

void VhProfiler::Init(const VhString& applicationName)
{
    VhApplication::Init(applicationName);
    // Resources read as matrices are chart texts; the application core cannot see the chart.
    VhSetChartTextReader(&VhReadChartTextData);
    // The named-colour tag speaks chart text; profiles and charts sit side by side.
    VhSetNamedColorTextCodec(&VhNamedColorsToText, &VhNamedColorsFromText);
    VhInstallBuiltInProfilerEngine();
    VhInstallManagerMeasuringDevices();
    VhInstallInstalledProfileList();
    // The device-link windows propose and remove exceptions through the device-link check.
    VhInstallAutoExceptionAnalysis();
    // The batch jobs' reports and preview profiles are the profile manager's.
    VhInstallBatchProfileServices();
    // Colour panes show their colours through the monitor's display profile.
    static VhMonitorDisplayTrafoSource displayTrafos;
    // Only the address is handed over, so the source is static: a local object would be gone when
    // a colour pane uses it after Init.
    VhSetDisplayTrafoSource(&displayTrafos);
    VhSetupLogFile(applicationName, VhString(), VhProfilerLogMaxLength);
    PDFInstallFilterHooks();
    // Image streams of documents read their pixels through the image classes above the PDF.
    PDFStreamHooks hooks = PDFGetStreamHooks();
    hooks.pixMapStream = &VhPixMapStreamForFile;
    PDFSetStreamHooks(hooks);
    PDFInstallSecurityHooks();

    // "Pelto3" sets both flags and "Pelto2" only the first, so pelto alone means any version, and
    // pelto without pelto3 the earlier ones.
    const bool pelto = StartsWith(applicationName, "Pelto");
    const bool pelto3 = StartsWith(applicationName, "Pelto3");
    if (pelto && !pelto3)
    {
        const VhFileSpec manager = VhSystem::FindInstalledApplication("Tarrow-ProfileManager");
        if (manager.HasFileName())
            m_ApplicationData.SetString("ProfileManagerExe", manager.GetPath());
    }
    if (pelto)
    {
        try
        {
            VhCopyTestCharts();
        }
        catch (const VhError& error)
        {
            // Charts the documents folder cannot take are not worth a failed start.
            VhDebugPrintf(0, "Test charts not copied: %s\n", error.GetMessage());
        }
    }
    try
    {
        VhRegisterBuiltinModules();
    }
    catch (const VhError& error)
    {
        SendToUI(VhCommMessage(VhShowError, 0, 0, VhErrorUserText(error), 0));
    }

    // AppInit sets this flag before it makes the application, from "kelvanor" or "gorvi" anywhere
    // in the name. "Gorvi4" therefore passes here and again in its own branch below, where
    // TranslateKey can use the tables loaded now.
    if (VhGlobalDataGetBool("KelvanorOEM", false, false))
    {
        LoadStringTables({"Strings-UTF8.txt", "Inspector-UTF8.txt", "CustomStrings-UTF8.txt"});
        AmbriskLoadEnginePlugin("reDizodaze.dll", "reDizodaze.dll");
    }
    else
    {
        if (pelto3)
            LoadStringTables(
                {"VhStrings-UTF8.txt", "ProfileMgr-UTF8.txt", "Pelto3Strings-UTF8.txt"});
        // In the Zomta edition standard output is the pipe to the institute's tool, which
        // reads the measured strip there and nothing else.
        AmbriskLoadEnginePlugin("AmbriskProfiler.dll", "AmbriskProfiler",
                                applicationName.Compare("Zomta") != 0);
    }

    if (pelto)
    {
        // These names have to match the targets in SetupFolders, which carries older presets into
        // files of exactly these names.
        VhGlobalDataSetString("VhPresetFileName",
                              pelto3 ? "Pelto3 Presets.txt" : "Pelto Presets.txt");
        VhGlobalDataSetString("BatchProfiling", "1");
    }
    else if (StartsWith(applicationName, "Gorvi4"))
    {
        // With the default texts this reads "Kelvanor Gorvi v4 build ", the build version, then "
        // - Kelvanor. All rights reserved."
        VhGlobalDataSetString("ProfileCopyright", TranslateKey("AppNameFull", "Kelvanor Gorvi") +
                                                      " v" + TranslateKey("AppVersion", "4") +
                                                      " build " + VhBuildVersion + " - " +
                                                      TranslateKey("AppCopyright", "Kelvanor") +
                                                      RightsReserved);
        VhGlobalDataSetString("ProfileCreator", "tULV");
        VhGlobalDataSetString("VhPresetFileName", applicationName + "Presets.txt");
        VhGlobalDataSetString("BatchProfiling", "1");
    }
    else if (applicationName == VhString("LumentaPrint"))
        LoadStringTables(
            {"VhStrings-UTF8.txt", "VhStringsX-UTF8.txt", "LumentaPrint-Strings-UTF8.txt"});

    VhDataBase* resources = GetPreferences()->GetOrCreateSubDataBase("Resources", true);
    if (resources)
    {
        VhResourceMgr* manager = VhResourceMgr::GetInstance();
        manager->AddDataBase(resources);
        manager->SetStoreDataBase(resources);
    }
}

void VhProfiler::SetupFolders()
{
    const VhString name = m_ApplicationName;
    // A start after another edition's in the same process begins from the plain layout.
    VhFileSpec::SetKindSubFolder(VhFolderKindAppData, VhString());
    VhFileSpec::SetKindSubFolder(VhFolderKindLogs, VhString());
    VhFileSpec dataFolder;
    if (StartsWith(name, "Pelto"))
    {
        // Built ahead of the base call, while the kind still stands for the plain folder reset
        // above; afterwards the same kind can name another place.
        const VhFileSpec oldPresets("VhPresets.txt", VhFolderKindAppData);
        VhApplication::SetupFolders();
        const VhFileSpec presets("Pelto Presets.txt", VhFolderKindAppData);
        // Presets are carried on one step at a time: VhPresets.txt is copied to "Pelto
        // Presets.txt", and for Pelto3 that file is copied to "Pelto3 Presets.txt" in the
        // edition's own folder.
        CopyWhenNew(oldPresets, presets);
        if (name.Find("Pelto3") >= 0)
        {
            // The preferences of the maker's folder come along into the edition's own, where
            // they are read and saved from now on.
            const VhFileSpec preferences(m_PrefsName + ".prefs", VhFolderKindAppData);
            const VhString maker = VhFileSpec::GetAppFolderName();
            // With a maker folder M and the name "Pelto3", the application data moves to M/Pelto3
            // while the logs go to M itself.
            VhFileSpec::SetKindSubFolder(VhFolderKindAppData, maker + "/" + name);
            VhFileSpec::SetKindSubFolder(VhFolderKindLogs, maker);
            CopyWhenNew(preferences, VhFileSpec(m_PrefsName + ".prefs", VhFolderKindAppData));
            CopyWhenNew(presets, VhFileSpec("Pelto3 Presets.txt", VhFolderKindAppData));
        }
        dataFolder = InFolder(VhFolderKindDocuments, name);
    }
    else if (StartsWith(name, "Gorvi4"))
    {
        const VhFileSpec oldPresets = InFolder(VhFolderKindAppData, "Kelvanor/GorviPresets.txt");
        VhApplication::SetupFolders();
        VhFileSpec::SetKindSubFolder(VhFolderKindAppData, VhString("Kelvanor/") + name);
        VhFileSpec::SetKindSubFolder(VhFolderKindLogs, VhString("Kelvanor"));
        CopyWhenNew(oldPresets, VhFileSpec("Gorvi4Presets.txt", VhFolderKindAppData));
        // The folder name is a translated text: another entry for AppNameFull gives another data
        // folder, and without an entry it is "Kelvanor Gorvi".
        dataFolder = InFolder(VhFolderKindDocuments, TranslateKey("AppNameFull", "Kelvanor Gorvi"));
    }
    else if (name == VhString("LumentaPrint"))
    {
        LoadStringTables(
            {"VhStrings-UTF8.txt", "VhStringsX-UTF8.txt", "LumentaPrint-Strings-UTF8.txt"});
        dataFolder = InFolder(VhFolderKindSharedDocuments, "Measurement Data");
    }
    else
    {
        VhApplication::SetupFolders();
        dataFolder = InFolder(VhFolderKindDocuments, name);
    }
    MakeFolder(dataFolder);

    VhResourceMgr* resources = VhResourceMgr::GetInstance();
    resources->AddFolder(dataFolder.GetPath());
    // New resources are stored in the data folder made above; the program's own "Resources" folder
    // is added as a place to search, not to write to.
    resources->SetStoreFolder(dataFolder.GetPath());
    resources->AddFolder(VhSystem::GetApplicationFile().GetDirectory() + "/Resources");
}
