#pragma once

#include "VhApplication.h"

// The application object of this system, made by AppInit. It knows the editions of the product
// by the application name ("Pelto3", earlier "Pelto" versions, the partner editions "Gorvi4" and
// "LumentaPrint"), sets up their folders, language tables, global settings, built-in image classes
// and plug-ins, and dispatches the user interface's window requests (VhCommandDispatcher.h);
// every other message goes to the application object.
class VhProfiler : public VhApplication
{
public:
    VhProfiler() = default;
    // Frees the temporary interned names, the language tables, the installed-profile list, the
    // module manager (which unloads
    // the plug-ins) and the resource lists before the application object goes. Never throws.
    ~VhProfiler() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    // The application object's start, then the log file, the shipped test charts, the built-in
    // image classes and plug-ins (a failure is shown as "VhShowError" and the start goes on), the
    // edition's language tables, colour-engine plug-in and global settings, and the resources of
    // the preferences.
    void Init(const VhString& applicationName) override;
    // The edition's folders: the files of earlier layouts carried over, the data folder made and
    // put first among the resource folders, then the program's "Resources".
    void SetupFolders() override;
    // Command 12401: asks the user interface for a printer profile and an output file and writes
    // the profile's gray version there, described by the output file's name. A dialog without an
    // answer ends it without a file.
    virtual void ConvertToGrayProfile(const VhCommMessage& message);
    // Tools > Decrypt ICC-Profile: the settings the profile carries in its private tag, shown to
    // the user; a file that is no profile, or one without such settings, is answered why.
    virtual void ShowDecryptedProfile(const VhString& path);
};

// The size above which the log file is shortened at start.
constexpr int32_t VhProfilerLogMaxLength = 10000000;

// Copies the text files of the program's "Testcharts" folder, less those whose name holds
// "Sorlund", to "Zomta/Testcharts" in the user's documents; a file already there stays as it is.
void VhCopyTestCharts();
// Registers the built-in image classes, then loads the plug-ins of the program's "PlugIns" folder;
// throws VhLibraryNLoadErr naming the libraries that failed, after loading the others.
void VhRegisterBuiltinModules();
