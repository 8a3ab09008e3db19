#pragma once

#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhRefArray.h"

// The engine's backup folder, "Backup" in the application's data folder, and the backup copies in
// it: a backup of the file N is any file there named P, "_BAK_", N with a non-empty P.
class VhBackup : public VhObject
{
public:
    // The process-wide instance, made on first use; releasing it lets the next call make a new one.
    static VhBackup* GetInstance();

    VH_CAST_CLASS(VhBackup, VhObject)

    VhFileSpec GetFolder() const { return m_Folder; }
    // The backups of the file spec's file (of every file for a file spec without file name)
    // become the list; a missing folder leaves the list as it is.
    void GetBackups(const VhFileSpec& spec, VhRefArray<VhFileInfo>& list) const;

protected:
    VhBackup();
    ~VhBackup() override;

private:
    VhFileSpec m_Folder;
};
