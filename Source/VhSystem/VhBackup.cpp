/*
 * Holds the shared backup folder object and lists the files in that folder whose names mark them
 * as copies of a given file.
 */
#include "VhBackup.h"

#include "VhIterateDir.h"
#include "VhSystem.h"

namespace
{
VhBackup* g_Backup = nullptr;
}

VhBackup* VhBackup::GetInstance()
{
    if (!g_Backup) g_Backup = new VhBackup();
    return g_Backup;
}

VhBackup::VhBackup() : m_Folder(VhString("Backup"), VhFolderKindAppData) {}

VhBackup::~VhBackup()
{
    if (g_Backup == this) g_Backup = nullptr;
}

void VhBackup::GetBackups(const VhFileSpec& spec, VhRefArray<VhFileInfo>& list) const
{
    if (m_Folder.GetPath().IsEmpty() || !DirExists(m_Folder)) return;
    VhIterateDirGetFiles walker;
    walker.Iterate(m_Folder, 1, false);
    list = walker.GetFiles();
    const bool anyFile = !spec.HasFileName();
    const VhString name = spec.GetFileName();
    // Runs backwards, so RemoveAt does not shift entries still to be checked.
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
    {
        const VhString entry = list.GetAt(i).GetFileName();
        const int32_t mark = entry.Find("_BAK_");
        // "1_BAK_a.txt" has its mark at 1, so the name compared is "a.txt", from position 6.
        if (mark > 0 && (anyFile || entry.Mid(mark + 5) == name)) continue;
        list.RemoveAt(i);
    }
}
