/*
 * Runs the window that sets up a device link between a source and a destination profile. Choosing
 * an end reads its colour type, the two types decide which presets are visible, and the selected
 * preset fills the settings. HandleMessage changes one setting per message and ends in the commit
 * step, while UpdateControls works out the whole visible state from the members and sends it to
 * the window. Changes that may come in quick succession are stamped by Debounce and committed
 * later from HandleIdle. The automatic exception analysis is cached once for the process, so
 * windows share its last result.
 */
#include "VhAppDeviceLinkWindow2.h"

#include "VhAppICCProfilerWindow2.h"
#include "VhAppProfilingTaskMgr.h"
#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhColorException.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDeviceLinkCheck.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"
#include "VhRenderingIntent.h"
#include "VhSeparationByName.h"
#include "VhSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{
constexpr int32_t DeviceLinkOpenCommand = 4230;
constexpr int32_t DeviceLinkSecondIntent = 4242;
constexpr int32_t DeviceLinkFirstPrintingDot = 4262;
constexpr int32_t DeviceLinkPageShown = 12196;
// The job kind of a device link in the batch queue.
constexpr int32_t DeviceLinkJobKind = 1;
// Debounced changes wait this long after the last one before the idle tick commits them.
constexpr uint32_t DeviceLinkCommitDelay = 2000;

// The last automatic exception analysis of any device-link window.
struct DeviceLinkAutoExceptionCache
{
    // False until a first analysis is stored. The two strings, the link type and the intent form
    // the key, and the bits are the result that belongs to it.
    bool valid = false;
    VhString source;
    VhString destination;
    int32_t linkType = 0;
    int32_t intent = 0;
    VhAutoExceptionBits bits;
};

// A function-local static, so it is built on first use and shared by the windows. It holds one
// entry: a different pair, link type or intent overwrites it.
DeviceLinkAutoExceptionCache& AutoExceptionCache()
{
    static DeviceLinkAutoExceptionCache cache;
    return cache;
}

// Replaceable through VhSetAutoExceptionAnalysis. It may be empty, which is why
// UpdateAutoExceptions tests it before the call.
VhAutoExceptionAnalysis& AutoExceptionAnalysis()
{
    static VhAutoExceptionAnalysis analysis;
    return analysis;
}

VhPresetWindowTraits DeviceLinkTraits()
{
    VhPresetWindowTraits traits;
    traits.category = "ProfilingPresets";
    traits.progressCommand = VhDeviceLinkProgress;
    traits.paneIds[0] = VhDeviceLinkExceptionSamples;
    traits.openCommand = DeviceLinkOpenCommand;
    traits.listCommand = VhDeviceLinkPreset;
    traits.presetFileExtension = ".dlcfg";
    traits.exportReloadsPreset = false;
    traits.updateAfterExport = true;
    traits.loadBeforeImportNotice = true;
    traits.settingsProfileClass = VhFourCC("link");
    traits.notifySettingsRead = false;
    traits.clock = &VhPresetWindowClock<VhAppDeviceLinkWindow2>;
    // The placeholders are filled by SetLinkEnd and UpdateControls. With source A, destination B
    // and preset Default the pattern reads A_B_Default.
    traits.saveNamePattern = "$[SRC_NAME]_$[DST_NAME]_$[PRESET_NAME]";
    traits.saveCommands = VhLinkPageSaveCommands;
    traits.save = {.what = "device link",
                   .jobKind = DeviceLinkJobKind,
                   .previewJobKind = DeviceLinkJobKind,
                   .previewIsProfileFile = true};
    return traits;
}

// A namespace-scope object, like the next one: the constructors make the registrations during
// static initialisation, before a message can ask for the window.
VhCommandRegistration
    g_DeviceLinkCommand(DeviceLinkOpenCommand,
                        &VhOpenPresetWindowFromDispatcher<VhAppDeviceLinkWindow2>);
VhTaskWindowRegistration g_DeviceLinkTaskWindow(DeviceLinkOpenCommand, &VhOpenDeviceLinkWindow2);

// The installed profiles of one query, in the list's order.
void AppendInstalledProfiles(VhProfileList& list, uint32_t deviceClass, uint32_t colorSpace,
                             uint32_t pcs)
{
    // Queried into a list of its own and then appended, so entries and separators already in the
    // target stay, whatever the query does to its output list.
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, deviceClass, colorSpace, pcs, 0, 0, 0, 0, -1);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        list.Append(found.PeekAt(i));
}

VhRefArray<VhFileSpec> DeviceLinkSpecs(const VhProfileList& list)
{
    VhRefArray<VhFileSpec> specs;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        specs.Append(list.PeekAt(i));
    return specs;
}

// Where a list opens while nothing of it is chosen: the first profile that makes a link of the
// default kind, an RGB or CMYK source, a CMYK output profile as destination; else its first
// profile; entry 0 when it holds none.
int32_t DeviceLinkStartEntry(const VhRefArray<VhFileSpec>& list, bool source)
{
    // The first entry that is not a separator, kept as the fallback. For the list separator, grey,
    // separator, RGB the source search returns 3. The destination search finds no CMYK output
    // profile there and falls back to 1.
    int32_t first = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhFileSpec& entry = list.PeekAt(i);
        if (VhIsProfileListSeparator(entry)) continue;
        if (first < 0) first = i;
        try
        {
            VhICCProfile profile;
            // The header is enough to judge colour space and class, which keeps the walk over a
            // long list cheap.
            profile.ReadFile(entry, VhICCReadHeader);
            const auto& header = static_cast<const VhICCProfile&>(profile).GetHeader();
            const auto space = static_cast<VhColorType>(header.colorSpace);
            if (source ? space == VhColorTypeRGB || space == VhColorTypeCMYK
                       : space == VhColorTypeCMYK && header.deviceClass == VhFourCC("prtr"))
                return i;
        }
        catch (const VhError& error)
        {
            // An unreadable profile is logged and the search goes on. It has already been noted as
            // the first entry if none came before it, so it can still be the fallback.
            VhDebugPrintf(3, "Device link list %s: %s\n", entry.GetPath().CStr(), error.GetText());
        }
    }
    // Also 0 for an empty list, so a caller must check the count before it uses the result as an
    // index; ListedLinkEnd does.
    return first < 0 ? 0 : first;
}

// A prefix test on six characters that ignores case. FillProfileLists splits the installed output
// profiles with it, so a profile's list depends on its file name alone.
bool BeginsWithTolmar(const VhString& name)
{
    return name.Left(6).CompareNoCase("tolmar") == 0;
}

// The key of an analysed profile: its path, size and modification time, so that a profile
// recomputed under its old path is analysed again.
VhString DeviceLinkProfileKey(const VhFileSpec& spec)
{
    // A missing file has no size or time, so its key is the bare path. That differs from the key
    // it had while it existed, and the cached analysis no longer matches.
    if (!VhSystem::FileExists(spec)) return spec.GetPath();
    std::error_code error;
    // The overload with an error code does not throw; on failure the key takes 0 as size. A file
    // /p/a.icc of 1000 bytes with time 50 gets the key /p/a.icc|1000|50.
    const auto size = std::filesystem::file_size(spec.GetNativePath().CStr(), error);
    return VhString::Format("%s|%llu|%lld", spec.GetPath().CStr(),
                            static_cast<unsigned long long>(error ? 0 : size),
                            static_cast<long long>(VhSystem::GetFileTime(spec).ToTime()));
}
} // namespace

// Returns the analysis that was set before, so a caller can put it back. The cached result stays,
// because its key does not include the analysis; ClearAutoExceptionCache makes the next update ask
// the new one.
VhAutoExceptionAnalysis VhSetAutoExceptionAnalysis(VhAutoExceptionAnalysis analysis)
{
    return std::exchange(AutoExceptionAnalysis(), std::move(analysis));
}

VhCommObject* VhOpenDeviceLinkWindow2(int32_t owner)
{
    return VhOpenPresetTaskWindow<VhAppDeviceLinkWindow2>(owner);
}

// Swaps the clock that Now and the debounce read, and returns the old one for restoring.
std::function<uint32_t()> VhAppDeviceLinkWindow2::SetClock(std::function<uint32_t()> clock)
{
    return std::exchange(VhPresetWindowClock<VhAppDeviceLinkWindow2>(), std::move(clock));
}

void VhAppDeviceLinkWindow2::ClearAutoExceptionCache()
{
    AutoExceptionCache() = DeviceLinkAutoExceptionCache();
}

VhAppDeviceLinkWindow2::VhAppDeviceLinkWindow2() : VhAppPresetWindow(DeviceLinkTraits()) {}

VhAppDeviceLinkWindow2::~VhAppDeviceLinkWindow2() = default;

VhAppColorFrame* VhAppDeviceLinkWindow2::GetColorPane(int32_t index)
{
    return index == 0 ? &m_SamplePane : nullptr;
}

// True for mode 2 with a destination of more than three channels that is not CMYK, such as 6CLR.
// While it holds, the black settings keep their stored values, but UpdateControls shows fixed ones
// (start 0, width 100, additions 0) and HandleMessage ignores changes to them.
bool VhAppDeviceLinkWindow2::IsMcMaxK() const
{
    return m_McMode == 2 && m_DstType != VhColorTypeCMYK && VhColorTypeChannels(m_DstType) > 3;
}

// For changes that do not go through ChangeSetting. An edited preset stops being shared, and the
// flag is cleared both in the preset and in the window so that the two agree. Callers run it
// before they store the new value.
void VhAppDeviceLinkWindow2::MarkEdited()
{
    m_Presets.BeginEdit();
    m_Presets.SetValue("Shared", "0");
    m_Shared = false;
}

void VhAppDeviceLinkWindow2::InitControls()
{
    Supports(VhICCProfilerOption, 3, VhGlobalDataGetBool("KelvanorOEM", false, false));
    // The order matters: the lists must be filled before ListedLinkEnd can pick from them, the
    // colour types must be set before the presets are listed, and UpdateControls shows the result
    // last.
    FillProfileLists();
    // The pair the lists open on sets the colour types the preset list is chosen by.
    ListedLinkEnd(true);
    ListedLinkEnd(false);
    ReloadPresetList();
    UpdateControls();
}

void VhAppDeviceLinkWindow2::ShowPresetList()
{
    const int32_t count = m_Presets.GetVisibleCount();
    const int32_t current = m_Presets.GetCurrentVisible();
    // The name is taken before the list is sent, so the selection can be found again by name even
    // if its position has changed.
    const VhString name = current >= 0 ? m_Presets.GetValue("Name", "") : VhString();
    m_Presets.SendPresetList(GetPartner(), VhDeviceLinkPreset);
    if (count <= 0) return;
    // Without a valid selection the first visible preset is taken. A preset with an empty name
    // cannot be looked up, so its selection is left as it is.
    if (current < 0 || current >= count)
        m_Presets.SelectVisible(0);
    else if (!name.IsEmpty())
    {
        const int32_t position = m_Presets.FindByValue("Name", name, false);
        if (position >= 0) m_Presets.SelectVisible(position);
    }
    // Reached whenever a preset is visible, also when the selection did not move, so the settings
    // follow the stored preset. With no visible preset the settings keep their values.
    LoadSettingsFromPreset();
}

void VhAppDeviceLinkWindow2::SendProfileList(int32_t command, const VhRefArray<VhFileSpec>& list)
{
    // Index -1 goes first, then one message per entry with its position. The window later answers
    // with these positions, so they must match the array the handlers index, separators included.
    SendToWindow(command, -1, "");
    for (int32_t i = 0; i < list.GetCount(); ++i)
        SendToWindow(command, i, VhProfileListLabel(list, i));
}

void VhAppDeviceLinkWindow2::FillProfileLists()
{
    VhProfileList sources;
    // In this mode both lists start from the same CMYK output profiles and are then split by file
    // name, so no profile appears on both sides.
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1)
    {
        VhProfileList destinations;
        const uint32_t printer = VhFourCC("prtr");
        AppendInstalledProfiles(sources, printer, VhColorTypeCMYK, 0);
        AppendInstalledProfiles(destinations, printer, VhColorTypeCMYK, 0);
        m_SrcProfileList = DeviceLinkSpecs(sources);
        m_DstProfileList = DeviceLinkSpecs(destinations);
        // The partner's own output profiles are destinations only.
        for (int32_t i = m_SrcProfileList.GetCount() - 1; i >= 0; --i)
            if (BeginsWithTolmar(m_SrcProfileList.PeekAt(i).GetFileName()))
                m_SrcProfileList.RemoveAt(i);
        for (int32_t i = m_DstProfileList.GetCount() - 1; i >= 0; --i)
            if (!BeginsWithTolmar(m_DstProfileList.PeekAt(i).GetFileName()))
                m_DstProfileList.RemoveAt(i);
    }
    else
    {
        // One block of the list per row: a separator with the caption, then the profiles of that
        // colour space. The row with space 0 adds just its separator. The codes need four
        // characters, hence the trailing space after RGB.
        const struct
        {
            const char* caption;
            uint32_t space;
        } groups[] = {{"GRAY", VhFourCC("GRAY")},
                      {"RGB", VhFourCC("RGB ")},
                      {"CMYK", VhFourCC("CMYK")},
                      {"4CLR", VhFourCC("4CLR")},
                      {"", 0},
                      {"5CLR", VhFourCC("5CLR")},
                      {"6CLR", VhFourCC("6CLR")},
                      {"7CLR", VhFourCC("7CLR")}};
        for (const auto& group : groups)
        {
            VhAddProfileListSeparator(sources, group.caption);
            if (group.space != 0)
                AppendInstalledProfiles(sources, 0, group.space, VhFourCC("CIE "));
        }
        m_SrcProfileList = DeviceLinkSpecs(sources);
        m_DstProfileList = m_SrcProfileList;
    }
    SendProfileList(VhDeviceLinkICCSrc, m_SrcProfileList);
    SendProfileList(VhDeviceLinkICCDst, m_DstProfileList);
    // Comes last and again whenever the destination changes, since part of that list depends on
    // the destination's colour type.
    FillCorrectionProfileList();
}

// Builds a list whose layout other methods rely on: entry 0 is None, entry 1 is a separator if
// anything follows, so the first real correction sits at 2. Two abstract profiles and one link
// give None 0, separator 1, abstracts 2 and 3, separator 4, link 5. UpdateControls and
// HandleCorrectionChoice therefore treat an index below 2 as no correction.
void VhAppDeviceLinkWindow2::FillCorrectionProfileList()
{
    VhProfileList corrections;
    VhAddProfileListFile(corrections, VhFileSpec("None"), true);
    VhProfileList abstracts;
    AppendInstalledProfiles(abstracts, VhFourCC("abst"), 0, 0);
    if (abstracts.GetCount() > 0)
    {
        VhAddProfileListSeparator(corrections, "Abstract");
        for (int32_t i = 0; i < abstracts.GetCount(); ++i)
            corrections.Append(abstracts.PeekAt(i));
    }
    VhProfileList links;
    // A link can correct the result only if it starts and ends in the destination's colour space,
    // so the type is passed for both sides. While that type is unknown the query is skipped.
    if (m_DstType != 0) AppendInstalledProfiles(links, VhFourCC("link"), m_DstType, m_DstType);
    if (links.GetCount() > 0)
    {
        VhAddProfileListSeparator(corrections, "Device Link");
        for (int32_t i = 0; i < links.GetCount(); ++i)
            corrections.Append(links.PeekAt(i));
    }
    m_CorrectionProfileList = DeviceLinkSpecs(corrections);
    SendProfileList(VhDeviceLinkICCCorrection, m_CorrectionProfileList);
}

// Sets one end of the link as a unit: file, colour type, name for the save pattern and, for the
// destination, the black point. If the file is missing or cannot be read, the end is emptied and
// its type becomes 0, so no half-set end remains.
void VhAppDeviceLinkWindow2::SetLinkEnd(bool source, const VhFileSpec& spec)
{
    VhFileSpec& end = source ? m_SrcProfile : m_DstProfile;
    // A separator or a vanished file is no choice.
    bool chosen = VhSystem::FileExists(spec);
    try
    {
        if (chosen)
        {
            VhICCProfile profile;
            // The destination's black point is read with it.
            profile.ReadFile(spec, source ? VhICCReadHeader : VhICCReadAll);
            // Stored after the read succeeded. An error in a later step still clears it below.
            end = spec;
            const auto type = static_cast<VhColorType>(
                static_cast<const VhICCProfile&>(profile).GetHeader().colorSpace);
            source ? SetSourceType(type) : SetDestinationType(type);
            m_SaveSpec.SetValue(source ? "$[SRC_NAME]" : "$[DST_NAME]", end.GetBaseName());
            m_SaveSpec.SetPattern("");
            if (!source)
            {
                double total = 0.0;
                VhVector black;
                profile.GetBlackDeviceValue(black, 1, &total);
                // Normalised only when the profile yields a black. An empty vector is passed on as
                // it is, so the black point of the previous destination does not linger.
                if (black.GetSize() > 0) VhNormalizeInkMax(black, total, true);
                SetProfileBlackPoint(black, total);
            }
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Device link %s %s: %s\n", source ? "source" : "destination",
                      spec.GetPath().CStr(), error.GetText());
        // An error leads to the same reset as a missing file; the caller sees an empty end and no
        // exception.
        chosen = false;
    }
    if (chosen) return;
    end = VhFileSpec();
    source ? SetSourceType(0) : SetDestinationType(0);
}

void VhAppDeviceLinkWindow2::SetSourceProfile(const VhFileSpec& spec)
{
    SetLinkEnd(true, spec);
}

void VhAppDeviceLinkWindow2::SetDestinationProfile(const VhFileSpec& spec)
{
    SetLinkEnd(false, spec);
    // The links offered as corrections are chosen by the destination's type, which may just have
    // changed.
    FillCorrectionProfileList();
}

// Moves one end to a new colour type and keeps the preset manager's filter in step. An unchanged
// type returns at once, so swapping one CMYK profile for another keeps the selected preset.
void VhAppDeviceLinkWindow2::SetLinkEndType(bool source, VhColorType type)
{
    VhColorType& current = source ? m_SrcType : m_DstType;
    if (type == current) return;
    if (source)
        m_Presets.SetSrcType(type);
    else
        m_Presets.SetDstType(type);
    // The selection is dropped only when a known type is replaced, because that preset belonged to
    // the old pair. Coming from 0, as when the window opens, it stays.
    if (current != 0) m_Presets.SelectVisible(-1);
    current = type;
    // A pair without presets gets one named Default, marked with both type names. This waits until
    // both ends are known: with the source set and the destination still 0, nothing is created.
    if (m_SrcType != 0 && m_DstType != 0 && m_Presets.GetVisibleCount() == 0)
    {
        m_Presets.NewPreset();
        m_Presets.SetValue("Name", "Default");
        m_Presets.SetValue("Rendering", "0");
        m_Presets.SetValue("SrcType", VhColorTypeName(m_SrcType));
        m_Presets.SetValue("DstType", VhColorTypeName(m_DstType));
    }
}

void VhAppDeviceLinkWindow2::SetSourceType(VhColorType type)
{
    SetLinkEndType(true, type);
}

void VhAppDeviceLinkWindow2::SetDestinationType(VhColorType type)
{
    SetLinkEndType(false, type);
}

// Merges the automatic proposals into the exception flags and records in m_AutoExceptionMask which
// bits the analysis governs. Without both profiles the flags and the mask stay as they are; with
// neither automatic flag set, just the mask is cleared.
uint32_t VhAppDeviceLinkWindow2::UpdateAutoExceptions()
{
    if (!m_SrcProfile.HasFileName() || !m_DstProfile.HasFileName()) return m_Exceptions;
    const uint32_t autoOn = VhColorException::AutoOn;
    const uint32_t autoOff = VhColorException::AutoOff;
    if ((m_Exceptions & (autoOn | autoOff)) == 0)
    {
        m_AutoExceptionMask = 0;
        return m_Exceptions;
    }
    DeviceLinkAutoExceptionCache& cache = AutoExceptionCache();
    const VhString source = DeviceLinkProfileKey(m_SrcProfile);
    const VhString destination = DeviceLinkProfileKey(m_DstProfile);
    // Analysed again only when something in the key differs, since UpdateControls calls this on
    // each refresh.
    if (!cache.valid || cache.source != source || cache.destination != destination ||
        cache.linkType != m_DlType || cache.intent != m_Rendering)
    {
        // Shows the busy cursor for the length of this block; the guard's destructor ends it, also
        // when the analysis throws.
        const VhUIMessageGuard busy(VhCommMessage(VhCustomCmd, 0, 0, "BeginBusyCursor", 0),
                                    VhCommMessage(VhCustomCmd, 0, 0, "EndBusyCursor", 0));
        // Without an analysis function the default bits are stored as a valid result.
        VhAutoExceptionBits bits;
        if (const VhAutoExceptionAnalysis& analysis = AutoExceptionAnalysis())
            bits = analysis(m_SrcProfile, m_DstProfile, m_Rendering, m_DlType);
        cache.valid = true;
        cache.source = source;
        cache.destination = destination;
        cache.linkType = m_DlType;
        cache.intent = m_Rendering;
        cache.bits = bits;
    }
    const bool on = (m_Exceptions & autoOn) != 0;
    const bool off = (m_Exceptions & autoOff) != 0;
    // With proposed bits 0x6 and removed bits 0x8, AutoOn alone gives the mask 0x6, and both flags
    // together give 0xE. UpdateControls takes these bits out of the selectable ones.
    m_AutoExceptionMask = (on ? cache.bits.proposed : 0) | (off ? cache.bits.removed : 0);
    // The proposed bits are added; the removed ones are taken away once the single inks behind
    // the group flags are filled in.
    m_Exceptions = VhCombineExceptionFlags(m_Exceptions, cache.bits.proposed, cache.bits.removed);
    m_Exceptions =
        VhAdjustColorExceptionFlags(m_Exceptions, m_SrcType, m_DstType, m_Rendering, m_Exceptions);
    return m_Exceptions;
}

// Finds the chosen profile in its list, first by path and then by file name. This is more than a
// lookup: if the profile is not listed, the start entry replaces it through the setter, which also
// changes the colour type and may touch the presets. An empty list returns 0 and leaves the end
// alone, so callers check the count before sending.
int32_t VhAppDeviceLinkWindow2::ListedLinkEnd(bool source)
{
    const VhRefArray<VhFileSpec>& list = source ? m_SrcProfileList : m_DstProfileList;
    const VhFileSpec& end = source ? m_SrcProfile : m_DstProfile;
    int32_t index = VhFindPathInList(list, end.GetPath(), true);
    if (index < 0) index = VhFindFileNameInList(list, end.GetFileName());
    if (index >= 0 || list.GetCount() == 0) return std::max(index, 0);
    index = DeviceLinkStartEntry(list, source);
    if (source)
        SetSourceProfile(list.PeekAt(index));
    else
        SetDestinationProfile(list.PeekAt(index));
    return index;
}

void VhAppDeviceLinkWindow2::UpdateControls()
{
    const bool maxK = IsMcMaxK();
    // Runs before the exception controls are worked out below, because they need both the merged
    // flags and the mask of automatic bits.
    UpdateAutoExceptions();

    int32_t index = ListedLinkEnd(true);
    if (m_SrcProfileList.GetCount() > 0)
        SendToWindow(VhDeviceLinkICCSrc, index, "", static_cast<int32_t>(m_SrcType));

    index = ListedLinkEnd(false);
    if (m_DstProfileList.GetCount() > 0)
        SendToWindow(VhDeviceLinkICCDst, index, "", static_cast<int32_t>(m_DstType));

    Supports(VhDeviceLinkPreset, 0, m_SrcType != 0 && m_DstType != 0);

    index = VhFindPathInList(m_CorrectionProfileList, m_CorrectionProfile.GetPath(), true);
    if (index < 0)
        index = VhFindFileNameInList(m_CorrectionProfileList, m_CorrectionProfile.GetFileName());
    // Not found (-1), None (0) and the separator (1) all mean no correction, so a correction that
    // has left the list is dropped here.
    if (index < 2)
    {
        m_CorrectionProfile = VhFileSpec();
        index = 0;
    }
    SendToWindow(VhDeviceLinkICCCorrection, index, "");
    SendToWindow(VhDeviceLinkGridSize, m_GridSize, "");
    SendToWindow(VhDeviceLinkProfileFormat, m_ProfileFormat, "");
    Supports(VhDeviceLinkSave, 0, VhIsDeviceColorType(m_SrcType) && VhIsDeviceColorType(m_DstType));

    const bool readOnly = IsCurrentReadOnly();
    // A read-only preset turns items 1 to 4 off; item 5 stays available for any preset.
    for (int32_t item = 1; item <= 4; ++item)
        Supports(VhDeviceLinkPreset, item, !readOnly);
    Supports(VhDeviceLinkPreset, 5, true);
    SendToWindow(VhDeviceLinkPreset, m_Presets.GetCurrentVisible(), "");
    SendToWindow(VhDeviceLinkShared, m_Shared ? 1 : 0, "");
    // The shared switch is blocked while the current preset counts as edited. Without a current
    // preset it is enabled.
    Supports(VhDeviceLinkShared, 0,
             !(m_Presets.GetCurrentIndex() >= 0 && m_Presets.GetValue("IsEdited", "").ToBool()));

    // A failing black point is logged and skipped, so the controls after it are still updated.
    try
    {
        ShowBlackPoint();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Device link black point: %s\n", error.GetText());
    }

    Supports(DeviceLinkSecondIntent, 0,
             !VhIsBaseRenderingIntent(static_cast<uint32_t>(m_Rendering)));
    SendToWindow(VhDeviceLinkRendering, m_Rendering, "");
    SendToWindow(DeviceLinkSecondIntent, m_Rendering2,
                 VhString::Format("%ld", static_cast<long>(m_RenderingMergeFactor)));
    SendToWindow(VhDeviceLinkChromaCompression, m_ChromaCompression, "");

    const int32_t srcChannels = VhColorTypeChannels(m_SrcType);
    const int32_t dstChannels = VhColorTypeChannels(m_DstType);
    uint32_t selectable =
        VhSelectableColorExceptionFlags(m_Exceptions, m_SrcType, m_DstType, m_Rendering);
    // Preserving zero black stays selectable for these link types only. Type 1 also needs a
    // nonzero CompensateTAC, and the maximum black mode of IsMcMaxK rules it out for each of them.
    const bool zeroBlackType =
        m_DlType == 1 || m_DlType == 8 || m_DlType == 9 || m_DlType == 13 || m_DlType == 14;
    if (!zeroBlackType || (m_DlType == 1 && m_CompensateTAC == 0) || maxK)
        selectable &= ~VhColorException::PreserveZeroBlack;
    // The two automatic switches are always offered. The bits they govern are then taken out, so
    // the user cannot set by hand what the next refresh would override.
    selectable |= VhColorException::AutoOn | VhColorException::AutoOff;
    selectable &= ~m_AutoExceptionMask;
    SendToWindow(VhSupportsCommand, VhDeviceLinkException,
                 VhString::Format("%lu", static_cast<unsigned long>(selectable)), 0);
    Supports(VhDeviceLinkExceptionRange, 0, selectable != 0);
    Supports(VhDeviceLinkBypassK, 0, !maxK && srcChannels >= 4 && dstChannels >= 4);
    SendToWindow(VhDeviceLinkException, static_cast<int32_t>(m_Exceptions),
                 VhColorExceptionFlagHelp());
    SendToWindow(VhDeviceLinkExceptionRange, static_cast<int32_t>(m_ExceptionRange), "");
    SendToWindow(VhDeviceLinkBypassK, static_cast<int32_t>(m_BypassBlack), "");
    Supports(VhICCProfilerOption, 4, srcChannels < 5);
    Supports(VhDeviceLinkMCMode, 0, m_DstType != VhColorTypeCMYK && dstChannels >= 4);
    SendToWindow(VhDeviceLinkMCMode, m_McMode, "");

    // The item number depends on the source: 1 with four or more channels, else 0. A destination
    // with fewer than four channels turns the choice off.
    if (maxK || dstChannels < 4)
        Supports(VhDeviceLinkDLType, 0, false);
    else
        Supports(VhDeviceLinkDLType, srcChannels >= 4 ? 1 : 0, true);
    // Types 6, 13 and 14 are the ones that use the black curve, so generation, start and width are
    // enabled just for them.
    const bool blackType = m_DlType == 6 || m_DlType == 13 || m_DlType == 14;
    const bool blackControls = !maxK && dstChannels >= 4 && blackType;
    for (const int32_t command : {VhICCProfilerGCR, VhICCProfilerKStart, VhICCProfilerKWidth})
        Supports(command, 0, blackControls);
    const bool inks = !maxK && srcChannels >= 4 && dstChannels >= 4;
    Supports(VhDeviceLinkReplaceCMY, 0, inks && (m_DlType == 8 || m_DlType == 9 || m_DlType == 13));
    Supports(VhDeviceLinkCompensateTAC, 0, inks && m_DlType == 1);
    // From here on the maximum black mode replaces what is shown, not what is stored: the members
    // keep their values and appear again once the mode is left.
    SendToWindow(VhDeviceLinkDLType, maxK ? 2 : m_DlType, "");
    if (dstChannels >= 4 && blackType)
        SendToWindow(VhICCProfilerGCR, 0, maxK ? VhString("GCRSmooth") : m_BlackGeneration);
    SendToWindow(VhICCProfilerKStart, maxK ? 0 : m_BlackStart, "");
    SendToWindow(VhICCProfilerKWidth, maxK ? 100 : m_BlackWidth, "");
    SendToWindow(VhDeviceLinkReplaceCMY, maxK ? 0 : static_cast<int32_t>(m_ReplaceCMY), "");
    SendToWindow(VhDeviceLinkAddK, maxK ? 0 : static_cast<int32_t>(m_AddBlack), "");
    SendToWindow(VhDeviceLinkAddCMY, maxK ? 0 : static_cast<int32_t>(m_AddCMY), "");
    SendToWindow(VhDeviceLinkCompensateTAC, m_CompensateTAC, "");
    SendToWindow(DeviceLinkFirstPrintingDot, m_FirstPrintingDot, "");

    const bool blackPoint = dstChannels >= 4 && m_DlType != 0;
    Supports(VhDeviceLinkKPoint, 0, blackPoint);
    // The two total fields are disabled while the black point text contains the word Profile.
    const bool totals = blackPoint && m_InkMax.Find("Profile") < 0;
    Supports(VhDeviceLinkTAC, 0, totals);
    Supports(VhDeviceLinkBlackTAC, 0, totals);
    SendToWindow(VhDeviceLinkKPoint, 0, m_InkMax);
    SendToWindow(VhDeviceLinkTAC, 0, m_InkTotal);
    SendToWindow(VhDeviceLinkBlackTAC, 0, m_BlackTAC);

    SendNotice();
    DrawBlackGenerationGraph();
    DrawCompressionGraph();
    UpdateExceptionSamples();

    // Done after ListedLinkEnd, which may have changed an end and stored its plain base name. The
    // pattern appends the preset name itself, so the end names go through
    // VhNameWithoutPresetSuffix first.
    const VhString preset =
        m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetValue("Name", "") : VhString();
    if (m_SrcProfile.HasFileName())
        m_SaveSpec.SetValue("$[SRC_NAME]",
                            VhNameWithoutPresetSuffix(m_SrcProfile.GetBaseName(), preset));
    if (m_DstProfile.HasFileName())
        m_SaveSpec.SetValue("$[DST_NAME]",
                            VhNameWithoutPresetSuffix(m_DstProfile.GetBaseName(), preset));
    m_SaveSpec.SetValue("$[PRESET_NAME]", preset);
    SendToWindow(VhDeviceLinkProfileName, 0, m_SaveSpec.GetFileName());
}

void VhAppDeviceLinkWindow2::SendNotice()
{
    VhString text;
    if ((m_Exceptions & VhColorException::BlackOverprint) &&
        (m_DlType == 0 || m_DlType == 3 || m_DlType == 6))
        text = VhLanguage::GetInstance()->Translate(
            "Black Overprint is not recommended for this Black Generation.",
            "Black Overprint is not recommended for this Black Generation.");
    // Called with an empty text too, so that a notice that no longer applies is replaced.
    ShowNotice(text);
}

void VhAppDeviceLinkWindow2::HandleIdle()
{
    // The delay must be exceeded: a change at 10000 is still held at 12000 and committed at 12001.
    // Another change at 11500 moves the commit to 13501.
    if (m_ChangeTime == 0 || VhSystem::ElapsedClock(m_ChangeTime, Now()) <= DeviceLinkCommitDelay)
        return;
    // Cleared before the commit, so a commit that throws is not repeated on each following idle
    // tick.
    m_ChangeTime = 0;
    CommitPreset();
}

void VhAppDeviceLinkWindow2::Debounce()
{
    m_ChangeTime = Now();
    // 0 means that nothing waits.
    if (m_ChangeTime == 0) m_ChangeTime = 1;
}

// Takes a list position, or a file when the position is negative and a text comes with it. A file
// that is not in the list by name is ignored, and a position beyond the end throws.
void VhAppDeviceLinkWindow2::HandleProfileChoice(const VhCommMessage& message, bool source)
{
    const VhRefArray<VhFileSpec>& list = source ? m_SrcProfileList : m_DstProfileList;
    int32_t index = message.GetValue1();
    const VhString text = message.GetText();
    if (index < 0 && !text.IsEmpty())
    {
        VhFileSpec dropped(text);
        VhICCProfile profile;
        profile.ReadFile(dropped, VhICCReadAll);
        // A device link is not an end itself, so the profile it was made from for this side is
        // looked up and used in its place.
        if (static_cast<const VhICCProfile&>(profile).GetHeader().deviceClass == VhFourCC("link"))
        {
            VhString path;
            VhFindLinkProfile(path, profile, !source, nullptr);
            dropped = VhFileSpec(path);
        }
        index = VhFindFileNameInList(list, dropped.GetFileName());
    }
    if (index < 0) return;
    if (index >= list.GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("There is no profile at list position %d", index).CStr());
    const VhFileSpec& before = source ? m_SrcProfile : m_DstProfile;
    // The landing gets the previous position and may return another entry than the one asked for,
    // or a negative value for no change. That is why the index is sent back to the window below.
    index = VhProfileListLanding(list, index, VhFindPathInList(list, before.GetPath(), true));
    if (index < 0) return;
    SendToWindow(source ? VhDeviceLinkICCSrc : VhDeviceLinkICCDst, index, "");
    if (source)
        SetSourceProfile(list.PeekAt(index));
    else
        SetDestinationProfile(list.PeekAt(index));
    // The new end may have changed the colour type and with it the visible presets, so the preset
    // list is rebuilt before the controls show it.
    ReloadPresetList();
    UpdateControls();
}

void VhAppDeviceLinkWindow2::HandleCorrectionChoice(const VhCommMessage& message)
{
    MarkEdited();
    int32_t index = message.GetValue1();
    const VhString text = message.GetText();
    // With a position of 0 or 1 a text can still name the correction. It is searched by file name,
    // and the position found is sent back so that the window shows it.
    if (index <= 1 && !text.IsEmpty())
    {
        const int32_t found =
            VhFindFileNameInList(m_CorrectionProfileList, VhFileSpec(text).GetFileName());
        if (found >= 0)
        {
            index = found;
            SendToWindow(VhDeviceLinkICCCorrection, index, "");
        }
    }
    if (index < 2)
        m_CorrectionProfile = VhFileSpec();
    else if (index < m_CorrectionProfileList.GetCount())
        m_CorrectionProfile = m_CorrectionProfileList.PeekAt(index);
    else
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("There is no correction at list position %d", index).CStr());
}

void VhAppDeviceLinkWindow2::HandleOption(const VhCommMessage& message)
{
    // Option 3 belongs to this window and does not mark the preset as edited; the other options go
    // to the base class.
    if (message.GetValue1() == 3)
        m_SaveProfiles = message.GetValue2();
    else
        VhAppPresetWindow::HandleOption(message);
}

void VhAppDeviceLinkWindow2::HandleSampleInfo(int32_t index)
{
    VhString text;
    // An index outside the samples sends an empty text instead of leaving the last colour
    // standing.
    if (index >= 0 && index < m_ExceptionSamples.GetCols())
        text = VhColorTypeName(m_ExceptionSamples.GetType()) + " = " +
               VhFormatColor(m_ExceptionSamples.GetColumn(index), "%.0f ", 0);
    SendToWindow(VhDeviceLinkExceptionSamples, 0, text, 2);
}

int32_t VhAppDeviceLinkWindow2::HandleMessage(const VhCommMessage& message)
{
    // Released last, after the commit step, so a window closed during a save goes only then.
    VhObjectPtr<VhObject> hold;
    const int32_t value1 = message.GetValue1();
    const VhString text = message.GetText();
    // Taken before the message is applied, so the tests below see the mode as it was when the user
    // made the change.
    const bool maxK = IsMcMaxK();
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        CloseWindow();
        // Returns without the commit step, because closing may have released the window and its
        // members must not be touched afterwards.
        return 0;
    case VhColorSelection:
        if (message.GetValue2() == 0) HandleSampleInfo(value1);
        break;
    case VhICCProfilerGCR:
        // ChangeSetting returning false ends the case, so a value that is merely echoed back
        // causes no redraw and starts no delay.
        if (maxK || !ChangeSetting(m_BlackGeneration, text)) break;
        DrawBlackGenerationGraph();
        Debounce();
        break;
    case VhICCProfilerKStart:
    case VhICCProfilerKWidth:
    {
        int32_t& member = message.GetCommand() == VhICCProfilerKStart ? m_BlackStart : m_BlackWidth;
        if (maxK || !ChangeSetting(member, value1)) break;
        DrawBlackGenerationGraph();
        Debounce();
        break;
    }
    case VhDeviceLinkICCSrc:
        HandleProfileChoice(message, true);
        break;
    case VhDeviceLinkICCDst:
        HandleProfileChoice(message, false);
        break;
    case VhDeviceLinkICCCorrection:
        HandleCorrectionChoice(message);
        break;
    case VhDeviceLinkGridSize:
        m_GridSize = value1;
        break;
    case VhDeviceLinkDLType:
        if (!ChangeSetting(m_DlType, value1)) break;
        NormalizeSettings();
        // Drops a waiting delay, so HandleIdle has nothing left to commit until the next Debounce.
        m_ChangeTime = 0;
        break;
    case VhDeviceLinkSave:
        HandleSave(message, m_SaveSpec.GetFileName(), hold);
        break;
    case VhDeviceLinkRendering:
        if (!ChangeSetting(m_Rendering, value1)) break;
        NormalizeSettings();
        break;
    case DeviceLinkSecondIntent:
        // One message carries two settings, the intent as value and the merge factor as text. It
        // is ignored only if both are unchanged.
        if (value1 == m_Rendering2 && text.ToLong() == m_RenderingMergeFactor) break;
        MarkEdited();
        m_Rendering2 = value1;
        m_RenderingMergeFactor = text.ToLong();
        DrawCompressionGraph();
        Debounce();
        break;
    case VhDeviceLinkException:
    {
        // The requested bits are adjusted to the colour types and intent before the comparison. A
        // request that the adjustment turns back into the current flags therefore counts as no
        // change.
        const uint32_t bits = VhAdjustColorExceptionFlags(
            m_Exceptions, m_SrcType, m_DstType, m_Rendering, static_cast<uint32_t>(value1));
        if (!ChangeSetting(m_Exceptions, bits)) break;
        NormalizeSettings();
        break;
    }
    case VhDeviceLinkKPoint:
        if (!ChangeSetting(m_InkMax, text)) break;
        // The text stays the setting that is stored and shown; the numbers are derived from it and
        // must be read again whenever it changes.
        m_BlackPoint = VhAppICCProfilerWindow2::ReadNumbers(m_InkMax);
        Debounce();
        break;
    case VhDeviceLinkReplaceCMY:
        if (maxK || value1 == static_cast<int32_t>(m_ReplaceCMY)) break;
        MarkEdited();
        m_ReplaceCMY = value1;
        DrawBlackGenerationGraph();
        Debounce();
        break;
    case VhDeviceLinkAddK:
    case VhDeviceLinkAddCMY:
    {
        double& member = message.GetCommand() == VhDeviceLinkAddK ? m_AddBlack : m_AddCMY;
        // Compared as whole numbers because UpdateControls sends them that way. A stored 12.6 is
        // shown as 12, and when 12 comes back the 12.6 is kept instead of being cut.
        if (maxK || value1 == static_cast<int32_t>(member)) break;
        MarkEdited();
        member = value1;
        break;
    }
    case VhDeviceLinkBypassK:
        if (value1 == static_cast<int32_t>(m_BypassBlack)) break;
        MarkEdited();
        m_BypassBlack = value1;
        Debounce();
        break;
    case VhDeviceLinkTAC:
    case VhDeviceLinkBlackTAC:
    {
        VhString& member = message.GetCommand() == VhDeviceLinkTAC ? m_InkTotal : m_BlackTAC;
        if (!ChangeSetting(member, text)) break;
        DrawBlackGenerationGraph();
        Debounce();
        break;
    }
    case VhDeviceLinkProfileFormat:
        m_ProfileFormat = value1;
        break;
    case VhDeviceLinkExceptionRange:
        if (value1 == static_cast<int32_t>(m_ExceptionRange)) break;
        MarkEdited();
        m_ExceptionRange = value1;
        UpdateExceptionSamples();
        Debounce();
        break;
    case VhDeviceLinkCompensateTAC:
        ChangeSetting(m_CompensateTAC, value1);
        break;
    case VhDeviceLinkChromaCompression:
        if (!ChangeSetting(m_ChromaCompression, value1)) break;
        DrawCompressionGraph();
        Debounce();
        break;
    case VhDeviceLinkMCMode:
        ChangeSetting(m_McMode, value1);
        break;
    case VhDeviceLinkShared:
        HandleSharedChoice(value1 != 0);
        break;
    case DeviceLinkFirstPrintingDot:
        ChangeSetting(m_FirstPrintingDot, value1);
        break;
    case DeviceLinkPageShown:
        try
        {
            // Replaces the remembered notice with a value SendNotice never produces, before
            // UpdateControls sends the current one to the page just shown.
            m_Notice = "%UPDATE%";
            UpdateControls();
        }
        catch (const VhError& error)
        {
            // An error while refreshing the page is logged here, and the commit step below still
            // runs.
            VhDebugPrintf(3, "Device link page: %s\n", error.GetText());
        }
        break;
    case VhUpdateICCProfiles:
        UpdateProfileLists("Device link profile lists");
        break;
    default:
        VhAppPresetWindow::HandleMessage(message);
        break;
    }
    // Reached by each case except the close, including those that changed nothing.
    CommitStep();
    return 0;
}
