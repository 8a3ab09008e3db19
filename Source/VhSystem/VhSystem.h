#pragma once

#include "VhDateTime.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VhProgress;
class VhStream;

// The Linux folders that stand in for the special folders of the folder kinds.
enum class VhPlatformFolder
{
    DataHome,       // $XDG_DATA_HOME or ~/.local/share
    ConfigHome,     // $XDG_CONFIG_HOME or ~/.config
    SharedData,     // first of $XDG_DATA_DIRS, else <prefix>/share, else /usr/share
    Documents,      // $XDG_DOCUMENTS_DIR or ~/Documents
    Temporary,      // a per-user 0700 folder below $TMPDIR or /tmp; empty when it is not safe
    ColourProfiles, // $XDG_DATA_HOME/icc, created when missing
    Application,    // the folder of the running executable
    InstallPrefix,  // the parent of the executable's "bin" folder, else the executable's folder
};

// Key codes of VhSystem::IsKeyDown.
enum : int32_t
{
    VhKeyLeftShift = 3,
    VhKeyRightShift = 4,
    VhKeyAlt = 6,
    VhKeyControl = 9,
    VhKeyRightControl = 10,
};

// Operating-system services as static operations. Paths reach the system as UTF-8 bytes.
class VhSystem
{
public:
    // Dates and clocks.
    static VhDateTime GetFileTime(const VhFileSpec& spec);
    // Milliseconds since the process started; wraps after about 49 days.
    static uint32_t GetClock();
    static uint32_t ElapsedClock(uint32_t start, uint32_t now = 0);
    static void Sleep(int32_t milliseconds);
    static void Beep(int32_t kind);
    static void KeepAwake(bool on);
    static bool IsKeyDown(int32_t key, int32_t secondKey = 0);
    static VhString GetOSName();

    // Files and folders.
    static void CreateDirectory(const VhFileSpec& folder);
    static void CreateDirectoryTree(const VhFileSpec& folder);
    static void RemoveDirectory(const VhFileSpec& folder);
    static bool FileExists(const VhFileSpec& spec);
    // Both name one existing file, whatever links lead to it: the same device and inode.
    static bool IsSameFile(const VhFileSpec& a, const VhFileSpec& b);
    // Defined with the files: opens for writing and removes a file that the test created.
    static bool CanWriteFile(const VhFileSpec& spec);
    // A file without write permission for its owner counts as locked.
    static bool IsFileLocked(const VhFileSpec& spec);
    static void UnLockFile(const VhFileSpec& spec);
    static void DeleteFile(const VhFileSpec& spec);
    // Moves the file into the freedesktop.org trash of the user's data folder.
    static void TrashFile(const VhFileSpec& spec);
    // Overwrites the destination; the new file appears complete or not at all.
    static void CopyFile(const VhFileSpec& source, const VhFileSpec& destination);
    // Fails when the destination exists.
    static void MoveFile(const VhFileSpec& source, const VhFileSpec& destination);
    static VhFileSpec GetApplicationFile();
    // CSIDL numbers mapped to the platform folders; "" for folders this platform lacks.
    static VhString GetSpecialFolder(int32_t folderId);
    static VhString GetPlatformFolder(VhPlatformFolder folder);
    // Every shared data folder: each absolute entry of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), then the install prefix's share folder, each once.
    static std::vector<VhString> GetSharedDataFolders();
    static VhFileSpec FindInstalledApplication(const VhString& name,
                                               const VhString& vendor = VhString());
    static VhString ReadRegistryString(const VhString& keyPath, const VhString& valueName);
    // The file holding the registry values: "Registry.txt" in the maker's configuration folder.
    static VhFileSpec GetRegistryFile();
    // Copies the profile into the colour-profile folder; failures are only logged.
    static void InstallColorProfile(const VhFileSpec& spec);
    static void UninstallColorProfile(const VhFileSpec& spec);

    // Shell and clipboard.
    // Opens the file or folder with the desktop's application for it; a failure, also the
    // opener's finding no application, is a VhError whose text ends with " File: " and the path.
    static void ShellOpen(const VhFileSpec& spec);
    // Opens http, https, mailto and file URLs and existing files; anything else is refused.
    static void OpenDocument(const VhString& text);
    static void SetClipboardText(const VhString& text);
    static VhString GetClipboardText();
    static bool HasClipboardText();

    // Defined with the external processes: programs run from an argument vector, never a shell.
    static int32_t RunProcess(const std::vector<VhString>& arguments, const VhFileSpec& workFolder,
                              VhStream* output, int32_t timeoutSeconds, uint32_t flags,
                              VhProgress* progress);
    static void ShowInExplorer(const VhFileSpec& spec);

    // Replaceable services, so that tests stay fast and a program with a display can add what
    // the engine cannot do. Each setter returns the previous function; an empty one restores the
    // default.
    using SleepFunction = std::function<void(int32_t milliseconds)>;
    using KeepAwakeFunction = std::function<void(bool on)>;
    // Replaces the logged beep: kind 1 is 250 Hz for 250 ms, any other 2150 Hz for 50 ms.
    using BeepFunction = std::function<void(int32_t kind)>;
    using KeyStateFunction = std::function<bool(int32_t key)>;
    // Starts a program from an argument vector without waiting; returns 0 or an errno value. For
    // the desktop's opener of ShellOpen, minus its exit status tells that it could not open the
    // file (3: no application for it).
    using LaunchFunction = std::function<int(const std::vector<std::string>& arguments)>;
    static SleepFunction SetSleepFunction(SleepFunction function);
    static KeepAwakeFunction SetKeepAwakeFunction(KeepAwakeFunction function);
    static BeepFunction SetBeepFunction(BeepFunction function);
    static KeyStateFunction SetKeyStateFunction(KeyStateFunction function);
    static LaunchFunction SetLaunchFunction(LaunchFunction function);
};

// True when the folder exists; otherwise the optional text says why not.
bool DirExists(const VhFileSpec& folder, VhString* errorText = nullptr);
bool DirIsWritable(const VhFileSpec& folder, VhString* errorText = nullptr);

// 0x20000: none of the Windows families.
int32_t VhGetPlatformId();
// ((major x 256 + minor) x 256 + patch) x 256 of the kernel release.
int32_t VhGetSystemVersion();

// Keeps freed blocks of up to 32 MiB in the heap for the next allocation, and up to 256 MiB of
// free heap before any goes back to the system. A profile build allocates and frees tables of a
// few megabytes by the hundred; handed back, each came again as a fresh mapping whose pages the
// kernel faulted in and zeroed one by one. Called once at start-up, by the engine's AppInit and
// by tools that build without it.
void VhKeepFreedBlocksInHeap();
