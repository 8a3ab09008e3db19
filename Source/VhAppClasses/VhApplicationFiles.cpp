#include "VhApplication.h"

#include "VhASCII85Filter.h"
#include "VhAppLogFile.h"
#include "VhBackup.h"
#include "VhBuffer.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhGZIPStream.h"
#include "VhGlobalData.h"
#include "VhSafeSave.h"
#include "VhSystem.h"

namespace
{

bool StartsWith(const VhString& text, const char* prefix)
{
    const VhString start(prefix);
    return text.Left(start.Length()) == start;
}

// The maker's folder of an application family; empty for names of no known family.
VhString VendorFolderWord(const VhString& name)
{
    if (StartsWith(name, "Vh") || StartsWith(name, "Tarrow") || StartsWith(name, "Pelto") ||
        StartsWith(name, "Sorlund") || name.Find("Murek") >= 0 || name.Find("Drummlin") >= 0)
        return VhString("Varnholt");
    if (StartsWith(name, "quorsy")) return VhString("Haskeby");
    if (StartsWith(name, "Kelvanor")) return VhString("Kelvanor");
    if (StartsWith(name, "FENNOLT")) return VhString("FENNOLT");
    return VhString();
}

// The file's bytes under "HexFile:" and its name, or its error text under the bare name. A file
// with NUL bytes (a backed-up profile) cannot pass through the data-base text whole, so it goes
// in hexadecimal.
void AddFileEntry(VhDataBase& dataBase, const VhFileSpec& spec)
{
    const VhString name = spec.GetFileName();
    try
    {
        VhFile file(spec, VhFileModeRead);
        const VhString bytes = file.ReadToString();
        dataBase.SetString(VhString("HexFile:") + name, bytes.IsByteMode() ? bytes.ToHex() : bytes);
    }
    catch (const VhError& error)
    {
        dataBase.SetString(name, error.GetMessage());
    }
}

void CopyWhenNew(const VhFileSpec& from, const VhFileSpec& to)
{
    if (from == to) return;
    if (VhSystem::FileExists(from) && !VhSystem::FileExists(to)) VhSystem::CopyFile(from, to);
}

} // namespace

void VhApplication::LoadPreferences()
{
    try
    {
        if (!m_Preferences) m_Preferences = new VhDataBase();
        if (m_PreferencesSource != VhPreferencesFromFile) return;
        m_Preferences->RemoveAll();
        const VhFileSpec spec(m_PrefsName + ".prefs", VhFolderKindAppData);
        if (VhSystem::FileExists(spec)) m_Preferences->ReadFile(spec);
    }
    catch (...)
    {
        // A missing or broken file leaves the preferences empty or partly read.
    }
}

void VhApplication::SavePreferences()
{
    if (!m_Preferences) return;
    if (m_PreferencesSource == VhPreferencesFromFile)
        m_Preferences->WriteFile(VhFileSpec(m_PrefsName + ".prefs", VhFolderKindAppData));
    else if (m_PreferencesSource == VhPreferencesFromUI)
        SendToUI(VhCommMessage(VhSetAppPreferences, 0, 0, m_Preferences->ToText(), 0));
}

void VhApplication::LoadApplicationData()
{
    m_ApplicationData.SetString("ApplicationName", m_ApplicationName);
    const VhFileSpec spec(VhString("ApplicationData.txt"), VhFolderKindProgram);
    if (!VhSystem::FileExists(spec)) return;
    const VhDataBase before(m_ApplicationData);
    try
    {
        m_ApplicationData.ReadFile(spec);
    }
    catch (const VhError&)
    {
        // The entries read before a format error stay; the error record is in the log.
    }
    // Values set by the program win over the file.
    m_ApplicationData.Merge(&before, false, false);
}

void VhApplication::SetupFolders()
{
    const VhString word = VendorFolderWord(m_ApplicationName);
    if (word.IsEmpty()) return;
    const VhFileSpec oldPreferences(m_PrefsName + ".prefs", VhFolderKindAppData);
    const VhFileSpec oldPresets(VhGlobalDataGetString("VhPresetFileName", "VhPresets.txt", false),
                                VhFolderKindAppData);
    const VhFileSpec oldLog(m_ApplicationName + "Log.txt", VhFolderKindLogs);

    VhFileSpec::SetAppFolderName(word);
    // Each folder on its own: a shared folder the user may not write must not keep the others
    // from being made or the files from moving.
    for (const int32_t kind : {VhFolderKindAppData, VhFolderKindSharedDocuments, VhFolderKindLogs})
    {
        try
        {
            VhFileSpec folder(VhString(""), kind);
            if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
        }
        catch (const VhError&)
        {
        }
    }
    CopyWhenNew(oldPreferences, VhFileSpec(m_PrefsName + ".prefs", VhFolderKindAppData));
    CopyWhenNew(oldPresets, VhFileSpec(oldPresets.GetFileName(), VhFolderKindAppData));
    // The log of the old layout goes; never the current one.
    const VhFileSpec newLog(m_ApplicationName + "Log.txt", VhFolderKindLogs);
    if (!(oldLog == newLog) && VhSystem::FileExists(oldLog)) VhSystem::DeleteFile(oldLog);
}

void VhApplication::GetSupportData(VhDataBase& dataBase)
{
    dataBase.SetInfo("Type", "SupportData");
    dataBase.SetString("SupportDataVersion", "1");
    dataBase.SetString("Name", m_ApplicationName);
    dataBase.SetString("BuildVersion", VhBuildVersion);
    dataBase.SetString("System", VhSystem::GetOSName());
    const VhString logPath = VhDebugGetLogFile();
    dataBase.SetString("DebugFile", logPath);
    if (!logPath.IsEmpty()) AddFileEntry(dataBase, VhFileSpec(logPath));

    dataBase.SetString("PreferencesName", m_PrefsName);
    VhDataBase* preferences = new VhDataBase(*GetPreferences());
    dataBase.SetSubDataBase("Current Preferences", preferences, true);
    if (!m_PrefsName.IsEmpty())
        AddFileEntry(dataBase, VhFileSpec(m_PrefsName + ".prefs", VhFolderKindAppData));

    for (int32_t i = 0; i < m_ApplicationData.GetCount(); ++i)
        dataBase.SetString(VhString("ApplicationData.") + m_ApplicationData.GetKeyAt(i),
                           m_ApplicationData.GetValueAt(i));

    VhRefArray<VhFileInfo> backups;
    VhBackup::GetInstance()->GetBackups(VhFileSpec(), backups);
    for (int32_t i = 0; i < backups.GetCount(); ++i)
        AddFileEntry(dataBase, backups.GetAt(i));
}

void VhApplication::WriteSupportData(const VhString& fileName)
{
    VhFileSpec spec(fileName);
    if (!spec.HasFileName())
        spec = VhFileSpec(m_ApplicationName + "SupportData.txt", VhFolderKindSharedDocuments);
    const int32_t kind = spec.GetFileKind();
    if (kind != VhFileKindText && kind != VhFileKindGZIP) return;

    VhDataBase supportData;
    GetSupportData(supportData);
    const VhString text = supportData.ToText();
    const VhString path = spec.GetPath();
    // Written beside the target and renamed into place, so a failed write leaves no half file.
    VhSafeSave save;
    save.Open(path, path);
    const VhString temporary = save.GetTempPath();
    if (kind == VhFileKindText)
    {
        VhBuffer* buffer = new VhBuffer();
        ASCII85Encode encoder;
        encoder.Attach(buffer, true);
        uint32_t written = 0;
        encoder.Write(text.CStr(), uint32_t(text.Length()), &written);
        encoder.Flush();
        uint32_t size = 0;
        const uint8_t* bytes = buffer->GetData(&size);
        VhFile file(VhFileSpec(temporary), VhFileModeWrite);
        file.Write(bytes, size, &written);
        file.Close();
    }
    else
    {
        VhGZIPStream file(VhFileSpec(temporary), 2);
        uint32_t written = 0;
        file.Write(text.CStr(), uint32_t(text.Length()), &written);
        file.Close();
    }
    if (const int error = save.TryCommit()) VhThrowSystemError(error, path.CStr());
}
