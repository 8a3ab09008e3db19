#pragma once

#include "VhString.h"

#include <cstddef>

// Replaces a file without ever leaving it half written: the data goes into a new file beside the
// target, claimed exclusively and given the target's permissions, reaches the disk, and is renamed
// into place. The temporary file is removed again unless it was renamed; one that a killed process
// left behind goes with the next save of the same file.
//
// The Try... calls return 0 or an errno value, for callers with error texts of their own; the
// others throw VhError with "FileNotOpen (for writing, errno=N): path" (a target that may not be
// replaced), "FileNotOpen (in folder, errno=N): path" (a folder that takes no new file) or
// "FileWriteFailed (<step>, errno=N): path", naming the path the caller shows.
class VhSafeSave
{
public:
    VhSafeSave() = default;
    ~VhSafeSave();

    VhSafeSave(const VhSafeSave&) = delete;
    VhSafeSave& operator=(const VhSafeSave&) = delete;

    // The file a save through a link replaces: the link stays and its target gets the data.
    static VhString ResolveTarget(const VhString& path);
    // 0, or the errno that says why an existing target may not be replaced; with refuseLocked a
    // file without the owner's write bit counts as locked (EACCES) even where access() allows it.
    static int CheckWritable(const VhString& target, bool refuseLocked);

    // The bytes as the whole new content of the file at path, written beside it and renamed into
    // place (a link's target gets them). No path: VhFileInvalidDesc "no file name to write <what>
    // to"; a target that may not be replaced: VhFileNotOpen with its errno.
    static void SaveBytes(const VhString& path, const void* data, size_t size, const char* what);

    int TryOpen(const VhString& target);
    void Open(const VhString& target, const VhString& shownPath);

    int GetFd() const { return m_Fd; }
    // Where the data goes until the commit; a VhFile may open it for writing.
    const VhString& GetTempPath() const { return m_Path; }

    int TryWrite(const void* data, size_t size);
    void Write(const void* data, size_t size, const VhString& shownPath);

    // Syncs, closes and renames over the target; on failure *step names what failed ("sync",
    // "close", "rename") and the destructor removes the temporary file.
    int TryCommit(const char** step = nullptr);
    void Commit(const VhString& shownPath);
    // Like TryCommit, but links instead of renaming, so an existing target makes it fail (EEXIST).
    int TryCommitNoReplace(const char** step = nullptr);

private:
    int Finish(const char** step);

    int m_Fd = -1;
    VhString m_Path;
    VhString m_Target;
    bool m_Renamed = false;
};
