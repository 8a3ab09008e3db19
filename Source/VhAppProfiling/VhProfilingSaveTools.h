#pragma once

#include "AmbriskEngineApi.h"
#include "VhFileSpec.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <utility>

class VhAppProgress;

// Written when the user gave no copyright text: the option always carries one.
extern const char* const VhDefaultProfileCopyright;

// Bits of value2 of the profiling windows' save commands.
constexpr int32_t VhSaveFlagJobBit14 = 1;
constexpr int32_t VhSaveFlagJobBits12And13 = 2;
constexpr int32_t VhSaveFlagPreview = 4;
constexpr int32_t VhSaveFlagReport = 8;

// One profiler of the engine interface, freed unless the batch queue took it.
class VhOwnedProfiler
{
public:
    VhOwnedProfiler();
    ~VhOwnedProfiler();
    VhOwnedProfiler(const VhOwnedProfiler&) = delete;
    VhOwnedProfiler& operator=(const VhOwnedProfiler&) = delete;

    void* Get() const { return m_Profiler; }
    void* HandOver() { return std::exchange(m_Profiler, nullptr); }

private:
    void* m_Profiler;
};

// The engine functions answer codes only; the text of the error behind a code is the last one
// the engine made with that code, else the step's own description.
VhString VhEngineStepMessage(int32_t code, const VhString& step);
// VhWriteProfile of a computed profile to the target; the engine's code.
int32_t VhWriteEngineProfile(void* profile, const VhFileSpec& target, int32_t format);
// VhSaveProfile of a profiler (computes and writes); the engine's code.
int32_t VhSaveEngineProfile(void* profiler, const VhFileSpec& target);
// The preview profiler's profile saved to previewSpec, where there is a preview profiler; the
// engine's code, with the user's message when the save failed.
int32_t VhSavePreviewProfile(void* previewProfiler, const VhFileSpec& previewSpec,
                             VhString& message);
// Asks 1004 whether the existing file may be overwritten; no answer at all counts as Cancel, so
// nothing is overwritten without consent. With the device class of what will be written, a file
// that holds a profile of another class is named as such in the question.
bool VhAskOverwriteFile(const VhFileSpec& target, uint32_t writtenClass = 0);
// A profile's base name as a part of a new name that ends with the preset's name: without that
// name once more at its end ("FOGRA39L_Default" with the preset "Default" gives "FOGRA39L"), so
// that the new name carries the preset once.
VhString VhNameWithoutPresetSuffix(const VhString& baseName, const VhString& presetName);
// The file a saving window writes: the partner edition's "Tolmar-" prefix, the place in the
// profile folders, and the question before an existing file is replaced. Answers 0, VhCancel, or
// the error's code with its text in message.
int32_t VhPrepareProfileSaveTarget(VhFileSpec& target, int32_t folderChoice, VhString& message);
// The computation of a saving window: the profiler's profile computed with progress and written
// to target in the format, then the preview profiler's profile saved to previewSpec. Answers the
// engine's code, with a message for the user naming the step that failed and the result ("The "
// + what + " computation failed"). A written result marks the installed-profile list for a
// rescan.
int32_t VhComputeAndWriteProfile(void* profiler, void* previewProfiler, const VhFileSpec& target,
                                 const VhFileSpec& previewSpec, int32_t format,
                                 VhAppProgress* progress, const VhString& what, VhString& message);
// Job option bits of the batch queue from the save flags, added to jobBits.
int32_t VhBatchJobOptionBits(int32_t flags, int32_t jobBits);
// The profiler's own option, without storing a default for a missing key; false when it is
// missing or empty. The engine's option query copies into a buffer of unknown size, so the
// windows read the option data base itself.
bool VhReadProfilerOptionText(void* profiler, const char* key, VhString& value);
// The Lab of the black point the profiler's separation settled; empty without one.
VhVector VhReadProfilerBlackPointLab(void* profiler);
// The summary of a black point the windows show (4128 with value1 1): its Lab, and with four and
// more inks the total ink as "/ ~<n>% TAC".
VhString VhBlackPointSummary(const VhVector& lab, const VhVector& blackPoint, double totalInk);
// The multicolour options of the windows' multicolour mode (0 to 3): the mode, its separation,
// and the start and preserved primaries left to the engine.
void VhSetMultvEradeOptions(void* profiler, int32_t mode);
// Numbers as the profiler's options, the presets and the window states store them.
VhString VhIntText(int32_t value);
VhString VhRealText(double value);
// The "InkMax" option of a black point: its inks as "%3.0f " each, then the mode's name.
VhString VhInkMaxText(const VhVector& blackPoint, const VhString& modeName);
