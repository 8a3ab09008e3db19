/*
 * Drives the window that converts an image file from one colour profile to another, either through
 * a source and a destination profile or through a single device link. Messages from the window
 * arrive in HandleMessage, change the model's fields and are answered by UpdateUI, which sends the
 * resulting state back. A new source image rebuilds the source list for its colour type, then
 * picks its embedded profile, then a destination; each of these steps uses what the one before it
 * stored. ConvertImage turns the two selected list indexes into a profile chain, links it into one
 * transform and writes the destination strip by strip or whole. Preview, progress and cancel state
 * live in the model and are shared by these paths.
 */
#include "VhAppColorMatch.h"

#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhICCConcatenation.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhLinkGenericTrafo.h"
#include "VhMessageCollector.h"
#include "VhPixMap.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTools.h"
#include "VhProfileList.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace
{
constexpr int32_t kColorMatchOpen = 12300;
constexpr int32_t kColorMatchSourceList = 12304;
constexpr int32_t kColorMatchDestinationList = 12305;
constexpr int32_t kColorMatchStatus = 1000;
constexpr int32_t kColorMatchPreviewSize = 256;
// The file kinds PSD, JPEG and TIFF double as bit positions in m_OutputKinds. All three together
// give 1 << 3 | 1 << 6 | 1 << 7 = 8 + 64 + 128 = 200.
constexpr int32_t kColorMatchKindPSD = 3;
constexpr int32_t kColorMatchKindJPEG = 6;
constexpr int32_t kColorMatchKindTIFF = 7;
constexpr int32_t kColorMatchKindJPEG2000 = 20;
constexpr int32_t kColorMatchMultichannel = 7;
constexpr int32_t kColorMatchLinkGrid = -2;

VhString ColorMatchTranslate(const char* key, const char* text)
{
    return VhLanguage::GetInstance()->Translate(VhString(key), VhString(text));
}

// The English text serves as its own key here, so changing the wording at a call also changes the
// key that is looked up.
VhString ColorMatchTranslate(const char* text)
{
    return ColorMatchTranslate(text, text);
}

// No pointer to the model is kept here. The window reaches it by the handle that Open sends, and
// VhCloseWindow later hands it to VhCloseWindowModel.
void OpenColorMatchFromDispatcher(const VhCommMessage&)
{
    VhAppColorMatch* model = new VhAppColorMatch();
    model->Open();
}

VhCommandRegistration g_ColorMatchCommand(kColorMatchOpen, &OpenColorMatchFromDispatcher);

// -1 when no entry has that path (compared exactly).
int32_t ColorMatchFindPath(const VhProfileList& list, const VhString& path)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.PeekAt(i).GetPath() == path) return i;
    return -1;
}

// An empty list has no valid index, not even 0, so this test comes before a PeekAt on a stored
// selection.
bool ColorMatchInside(const VhProfileList& list, int32_t index)
{
    return index >= 0 && index < list.GetCount();
}

VhString ColorMatchEntryName(const VhProfileList& list, int32_t index)
{
    return VhProfileListLabel(list, index);
}

// A separator hands the choice on in the direction it moved; without a profile that way or the
// other, past the separator as before.
int32_t ColorMatchLanding(const VhProfileList& list, int32_t index, int32_t previous)
{
    const int32_t landed = VhProfileListLanding(list, index, previous);
    // The fallback can equal the list's count when the separator is the last entry, for example 5
    // for a separator at 4 of 5 entries. Callers therefore have to check the range again.
    return landed >= 0 ? landed : index + 1;
}

// The installed profile's header; false when it is not installed.
bool ColorMatchHeader(const VhFileSpec& spec, VhICCHeader& header)
{
    // The header is written only on success, so a caller tests the result before it reads a field.
    VhProfileListMgr* manager = VhProfileListMgr::Instance();
    const int32_t index = manager->FindProfile(spec);
    if (index < 0) return false;
    header = manager->GetHeader(index);
    return true;
}

// The caption is added before the profiles are known, so a group without profiles still leaves its
// separator behind. ColorMatchAllSeparators lets the caller clear a list in which every group
// stayed empty. An empty caption continues the group before it.
void ColorMatchAddGroup(VhProfileList& list, const VhString& caption, uint32_t deviceClass,
                        uint32_t colorSpace, uint32_t pcs)
{
    if (!caption.IsEmpty()) VhAddProfileListSeparator(list, caption);
    VhProfileList profiles;
    VhProfileListMgr::Instance()->GetProfiles(&profiles, deviceClass, colorSpace, pcs, 0, 0, 0, 0,
                                              -1);
    for (int32_t i = 0; i < profiles.GetCount(); ++i)
        VhAddProfileListFile(list, profiles.PeekAt(i), false);
}

// True for an empty list as well, since no entry contradicts it.
bool ColorMatchAllSeparators(const VhProfileList& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (!list.IsSeparator(i)) return false;
    return true;
}

// Sum of the channel means of an image's samples on the default grid.
double ColorMatchInkSum(const VhMatrix& samples)
{
    return VhMatrixRowMeans(samples).Sum();
}

double ColorMatchInkSum(VhPixMap& pixmap)
{
    VhMatrix samples;
    VhSamplePixMap(samples, pixmap, 0, nullptr, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    return ColorMatchInkSum(samples);
}

VhString ColorMatchInkText(double source, double destination)
{
    // The change in ink is turned into a saving by the sign: a source sum of 200 and a destination
    // sum of 150 give 150 / 200 - 1 = -25 %, shown as 25%. More ink than before shows as negative,
    // 200 to 220 as -10%. A source sum of 0 is kept out of the division.
    const double saving = source > 0 ? (destination / source - 1) * 100 : destination;
    return VhString::Format("InkSave = %.0f%%", -saving);
}

bool ColorMatchIsCMYKPrinter(const VhFileSpec& profile)
{
    VhICCHeader header;
    return ColorMatchHeader(profile, header) && header.deviceClass == VhICCClassPrinter &&
           VhColorType(header.colorSpace) == VhColorTypeCMYK;
}

bool ColorMatchIsCMYK(const VhFileSpec& profile)
{
    VhICCHeader header;
    return ColorMatchHeader(profile, header) && VhColorType(header.colorSpace) == VhColorTypeCMYK;
}

// Opens the image far enough for its header: its colour type and embedded profile. The caller
// closes a reader that streams.
void ColorMatchOpenHeader(VhPixMap& image, const VhFileSpec& spec)
{
    // Both branches leave the colour type and profile readable, but only the streaming one leaves
    // the reader open. Whoever calls this has to test CanStream again to know whether CloseRead is
    // due.
    if (image.CanStream())
        image.OpenRead(spec);
    else
        image.Read(spec, nullptr);
}

// Opens the source for reading strip by strip when it is converted and both images can be
// streamed, so that neither is ever held whole, and says so; otherwise reads it whole.
bool ColorMatchOpenSource(VhPixMap& source, const VhPixMap& destination, const VhFileSpec& spec,
                          bool converted)
{
    if (converted && source.CanStream() && destination.CanStream())
    {
        source.OpenRead(spec);
        if (source.GetInfo().GetBool("SupportsStreaming", false)) return true;
        // Being able to stream in general does not settle it for this file, which is known once it
        // is open. The reader is closed again before the same object reads the file whole.
        source.CloseRead();
    }
    source.Read(spec, nullptr);
    return false;
}
} // namespace

bool VhParseImageRequest(const VhString& text, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1,
                         uintptr_t& address, size_t& size)
{
    // The trailing %c catches anything after the sixth number: it would raise the count to 7 and
    // the request is refused, as is one with fewer numbers. On failure the outputs may be partly
    // filled. A request for a 256 by 192 preview ends in the size 256 * 192 * 3 = 147456.
    char rest = 0;
    return std::sscanf(text.CStr(),
                       "%" SCNd32 " %" SCNd32 " %" SCNd32 " %" SCNd32 " %" SCNuPTR " %zu %c", &x0,
                       &y0, &x1, &y1, &address, &size, &rest) == 6;
}

VhAppColorMatch::VhAppColorMatch() : VhCommObject(0, true), m_Progress(0, VhColorMatchProgress)
{
    SetPartner(GetHandle());
}

VhAppColorMatch::~VhAppColorMatch() = default;

void VhAppColorMatch::Open()
{
    if (!m_SettingsRead)
    {
        // Set before the read, so that a second Open keeps the current state rather than loading
        // the preferences over it.
        m_SettingsRead = true;
        ReadSettings();
    }
    SendToUI(VhCommMessage(kColorMatchOpen, 0, GetHandle(), VhString(""), 0));
}

// The order matters: the lists are built for m_SourceFile, and a stored profile path can be turned
// into an index only once its list exists. A VhError ends the reading quietly, and whatever was
// set by then stays, so the window still opens.
void VhAppColorMatch::ReadSettings()
{
    try
    {
        VhApplication* application = VhGetApplication();
        if (!application) return;
        const VhDataBase* prefs = application->GetPreferences();
        m_SourceFile =
            VhFileSpec(prefs->GetString("AppColorMatch/SrcFile", m_SourceFile.GetPath()));
        if (!VhSystem::FileExists(m_SourceFile)) m_SourceFile = VhFileSpec();
        BuildProfileLists();
        m_DestinationFile = MakeDestinationSpec(m_SourceFile);
        m_Intent = prefs->GetLong("AppColorMatch/Rendering", m_Intent);
        // A path that is no longer in the list gives -1, which SelectSourceProfile treats as index
        // 0.
        SelectSourceProfile(
            ColorMatchFindPath(m_SourceList, prefs->GetString("AppColorMatch/Profile1", "")));
        m_LastDestination = prefs->GetString("AppColorMatch/Profile2", "");
        // Index 0 never passes the test in SelectImageDestination, so the selection made while the
        // lists were built cannot win over the stored path.
        m_DestinationIndex = 0;
        SelectImageDestination();
        m_Options = prefs->GetLong("AppColorMatch/Options", m_Options);
    }
    catch (const VhError&)
    {
    }
}

// Runs when the window closes and after each successful conversion. A profile path is written only
// while its index lies inside the list; otherwise the stored preference keeps its former value. A
// VhError is swallowed so that it does not keep the window from closing.
void VhAppColorMatch::SaveSettings()
{
    try
    {
        VhApplication* application = VhGetApplication();
        if (!application) return;
        VhDataBase* prefs = application->GetPreferences();
        prefs->SetString("AppColorMatch/SrcFile", m_SourceFile.GetPath());
        prefs->SetString("AppColorMatch/DstFile", m_DestinationFile.GetPath());
        if (ColorMatchInside(m_SourceList, m_SourceIndex))
            prefs->SetString("AppColorMatch/Profile1",
                             m_SourceList.PeekAt(m_SourceIndex).GetPath());
        if (ColorMatchInside(m_DestinationList, m_DestinationIndex))
            prefs->SetString("AppColorMatch/Profile2",
                             m_DestinationList.PeekAt(m_DestinationIndex).GetPath());
        prefs->SetLong("AppColorMatch/Rendering", m_Intent);
        prefs->SetLong("AppColorMatch/Options", m_Options);
    }
    catch (const VhError&)
    {
    }
}

VhFileSpec VhAppColorMatch::MakeDestinationSpec(const VhFileSpec& source)
{
    VhFileSpec destination(source);
    // photo.tif becomes photo_converted.tif in the same folder. An empty spec is returned as it
    // came, which keeps the destination empty while there is no image.
    if (source.HasFileName()) destination.SetBaseName(source.GetBaseName() + "_converted");
    return destination;
}

// The source list depends on the image and is rebuilt on each call, while the destination list is
// filled only when it is empty. A caller that wants fresh destinations has to clear that list
// first, as VhUpdateICCProfiles does. If the image cannot be read, the source list ends up empty
// and the destinations are still built.
void VhAppColorMatch::BuildProfileLists()
{
    m_EmbeddedProfile = "-";
    try
    {
        // The selected profile is remembered by file, because its index means nothing once the
        // list has been refilled for another colour type.
        VhFileSpec remembered;
        if (ColorMatchInside(m_SourceList, m_SourceIndex))
            remembered = m_SourceList.PeekAt(m_SourceIndex);
        m_SourceList.RemoveAll();
        // With the list empty this sets index 0 and clears m_Link, so no stale link flag survives
        // if the reader throws below.
        SelectSourceProfile(0);
        if (m_SourceFile.HasFileName())
        {
            VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(m_SourceFile), true);
            if (!image.Get()) VH_THROW_MSG(VhFormatErr, "No image reader for the source file");
            ColorMatchOpenHeader(*image, m_SourceFile);
            // Zero stands for an image without an embedded profile; SelectImageProfile tests it
            // before it uses the ID or the description.
            m_EmbeddedSpace = 0;
            if (VhICCProfile* embedded = image->GetProfile(true))
            {
                embedded->GetDescription(m_EmbeddedProfile);
                m_EmbeddedSpace = embedded->GetHeader().colorSpace;
                std::memcpy(m_EmbeddedID, embedded->GetHeader().profileID, 16);
            }
            const VhColorType type = image->GetColorType();
            m_ImageType = type;
            // The header is all that is needed here, so a streaming reader is closed before the
            // lists are filled. The type was copied out beforehand.
            if (image->CanStream()) image->CloseRead();
            if (VhIsDeviceColorType(type))
            {
                ColorMatchAddGroup(m_SourceList, ColorMatchTranslate("ImgDlSep", "DeviceLink"),
                                   VhICCClassLink, type, 0);
                ColorMatchAddGroup(m_SourceList, ColorMatchTranslate("ImgInpSep", "Input"),
                                   VhICCClassInput, type, 0);
                ColorMatchAddGroup(m_SourceList, ColorMatchTranslate("ImgMtrSep", "Monitor"),
                                   VhICCClassMonitor, type, 0);
                ColorMatchAddGroup(m_SourceList, ColorMatchTranslate("ImgPrnSep", "Printer"),
                                   VhICCClassPrinter, type, 0);
                // Captions alone offer nothing to choose. Emptying the list puts index 0 outside
                // it, and the selection then counts as none.
                if (ColorMatchAllSeparators(m_SourceList)) m_SourceList.RemoveAll();
            }
            else if (VhIsCIEColorType(type))
            {
                // A separator first, so that index 0 never names a profile here either.
                VhAddProfileListSeparator(m_SourceList,
                                          VhString(type == VhColorTypeLab ? "Lab" : "CIE"));
                ColorMatchAddGroup(m_SourceList, VhString(), VhICCClassAbstract, type, 0);
                ColorMatchAddGroup(m_SourceList, VhString(), VhICCClassColorSpace, type, 0);
                if (ColorMatchAllSeparators(m_SourceList)) m_SourceList.RemoveAll();
            }
        }
        // Without the remembered profile this takes the first real one. In a list without profiles
        // FindProfileIndex returns the count, which SelectSourceProfile brings back to 0.
        SelectSourceProfile(FindProfileIndex(m_SourceList, remembered));
    }
    catch (const VhError&)
    {
        m_SourceList.RemoveAll();
        SelectSourceProfile(0);
    }
    if (m_DestinationList.GetCount() == 0)
    {
        // One group per device colour space. The groups ask for a CIE connection space, since the
        // destination is joined to the source profile through it.
        for (const char* space : {"GRAY", "RGB", "CMYK", "4CLR", "5CLR", "6CLR", "7CLR"})
        {
            const VhColorType type = VhColorTypeFromName(VhString(space));
            ColorMatchAddGroup(m_DestinationList, VhString(space), 0, type, VhColorClassCIE);
        }
        if (ColorMatchAllSeparators(m_DestinationList)) m_DestinationList.RemoveAll();
    }
}

// Replaces the default left by BuildProfileLists with the profile the image itself names, and so
// has to run after it. The embedded profile's ID is tried first, then its description within the
// same colour space. An RGB image without a profile is taken as Adobe RGB (1998). If nothing is
// found, the selection stays as it is.
void VhAppColorMatch::SelectImageProfile()
{
    VhProfileListMgr* installed = VhProfileListMgr::Instance();
    int32_t found = -1;
    if (m_EmbeddedSpace != 0)
    {
        static const uint8_t kNoID[16] = {};
        if (std::memcmp(m_EmbeddedID, kNoID, 16) != 0)
            found = installed->FindProfileByName(VhString(), m_EmbeddedID, m_EmbeddedSpace, 0);
        if (found < 0 && m_EmbeddedProfile != "-")
            found = installed->FindProfileByName(m_EmbeddedProfile, nullptr, m_EmbeddedSpace, 0);
    }
    else if (m_ImageType == VhColorTypeRGB)
        found = installed->FindProfileByName(VhString("Adobe RGB (1998)"), nullptr,
                                             uint32_t(VhColorTypeRGB), 0);
    if (found < 0) return;
    // The manager's index and the list's index count different things, so the path translates one
    // into the other. An installed profile that the source list does not offer is ignored.
    const int32_t index = ColorMatchFindPath(m_SourceList, installed->GetFileSpec(found).GetPath());
    if (index >= 0) SelectSourceProfile(index);
}

int32_t VhAppColorMatch::FindProfileIndex(const VhProfileList& list, const VhFileSpec& file)
{
    if (file.HasFileName())
    {
        const int32_t found = ColorMatchFindPath(list, file.GetPath());
        if (found >= 0) return found;
    }
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (!list.IsSeparator(i)) return i;
    // The count is one past the last index and means that no profile exists; ColorMatchInside
    // rejects it.
    return list.GetCount();
}

// A device link already holds the whole way from input to output colours. A true result therefore
// switches off the destination profile and the rendering intent in the window and in ConvertImage.
bool VhAppColorMatch::IsInstalledLink(int32_t sourceIndex)
{
    if (!ColorMatchInside(m_SourceList, sourceIndex) || m_SourceList.IsSeparator(sourceIndex))
        return false;
    VhICCHeader header;
    return ColorMatchHeader(m_SourceList.PeekAt(sourceIndex), header) &&
           header.deviceClass == VhICCClassLink;
}

// Index 0 means that no profile is chosen, and the lists put a separator there. An index outside
// the list falls back to 0, and a separator passes the choice on to a neighbour: coming from 4, a
// separator at 5 should lead to 6, coming from 6, to 4.
void VhAppColorMatch::SelectSourceProfile(int32_t index)
{
    if (!ColorMatchInside(m_SourceList, index)) index = 0;
    // The landing needs the previous index to know the direction, so m_SourceIndex is overwritten
    // only after it.
    if (ColorMatchInside(m_SourceList, index) && m_SourceList.IsSeparator(index))
        index = ColorMatchLanding(m_SourceList, index, m_SourceIndex);
    m_SourceIndex = index;
    if (index > 0 && ColorMatchInside(m_SourceList, index))
    {
        // The link flag has to be current before UpdateOutputKinds, which uses it to decide which
        // profile sets the output colours.
        m_Link = IsInstalledLink(index);
        UpdateOutputKinds();
    }
    else
        m_Link = false;
}

// A grey destination would drop the colour of a colour image, so the automatic choice passes over
// it. The user can still select one by hand, since SelectDestinationProfile does not ask here.
bool VhAppColorMatch::IsGreyFor(const VhFileSpec& profile, bool colourImage) const
{
    VhICCHeader header;
    return colourImage && ColorMatchHeader(profile, header) &&
           VhColorType(header.colorSpace) == VhColorTypeGray;
}

// Keeps the current destination if it fits, then tries the one used last, then the first CMYK
// printer profile, the first CMYK profile of another class and finally the first that fits at all.
// With no match index 0 is selected, which counts as none.
void VhAppColorMatch::SelectImageDestination()
{
    const VhProfileList& list = m_DestinationList;
    // Without an image the press is the destination as well.
    const bool colour = m_ImageType != VhColorTypeGray || !m_SourceFile.HasFileName();
    // Covers the -1 of a failed path search as well as index 0 and separators, so the searches
    // below can pass their results in unchecked.
    const auto fits = [&](int32_t i)
    {
        return i > 0 && ColorMatchInside(list, i) && !list.IsSeparator(i) &&
               !IsGreyFor(list.PeekAt(i), colour);
    };
    int32_t chosen = fits(m_DestinationIndex) ? m_DestinationIndex : -1;
    if (chosen < 0 && !m_LastDestination.IsEmpty())
    {
        const int32_t last = ColorMatchFindPath(list, m_LastDestination);
        if (fits(last)) chosen = last;
    }
    const std::function<bool(int32_t)> rules[] = {
        [&](int32_t i) { return fits(i) && ColorMatchIsCMYKPrinter(list.PeekAt(i)); },
        [&](int32_t i) { return fits(i) && ColorMatchIsCMYK(list.PeekAt(i)); },
        fits,
    };
    // The rules run from strict to loose, and chosen < 0 in the inner loop ends them all at the
    // first hit. With an RGB profile at 3 and a CMYK printer at 9 the first rule picks 9, although
    // 3 comes earlier and fits too.
    for (const auto& rule : rules)
        for (int32_t i = 0; chosen < 0 && i < list.GetCount(); ++i)
            if (rule(i)) chosen = i;
    SelectDestinationProfile(chosen < 0 ? 0 : chosen);
}

void VhAppColorMatch::SelectDestinationProfile(int32_t index)
{
    if (!ColorMatchInside(m_DestinationList, index)) index = 0;
    if (ColorMatchInside(m_DestinationList, index) && m_DestinationList.IsSeparator(index))
        index = ColorMatchLanding(m_DestinationList, index, m_DestinationIndex);
    m_DestinationIndex = index;
    // With a device link the output colours come from the link, so a change of destination must
    // not alter the allowed file kinds.
    if (!m_Link) UpdateOutputKinds();
}

// Works out which file types can hold the output colours, as a bit mask that ChooseDestination
// turns into the filters of its dialog. If the deciding profile is missing or not installed, the
// mask keeps its former value.
void VhAppColorMatch::UpdateOutputKinds()
{
    if (!ColorMatchInside(m_DestinationList, m_DestinationIndex) && !m_Link) return;
    const VhFileSpec deciding =
        m_Link ? m_SourceList.PeekAt(m_SourceIndex) : m_DestinationList.PeekAt(m_DestinationIndex);
    VhICCHeader header;
    if (!ColorMatchHeader(deciding, header)) return;
    // A link stores its output colour space in the header field where other profiles keep the
    // connection space, so the field to read depends on the class.
    const VhColorType type =
        VhColorType(header.deviceClass == VhICCClassLink ? header.pcs : header.colorSpace);
    // Photoshop is allowed for every output. RGB, CMYK and grey add TIFF and JPEG, which makes 8 +
    // 128 + 64 = 200.
    uint32_t kinds = 1u << kColorMatchKindPSD;
    if (VhIsNColorType(type))
    {
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(deciding, VhICCReadAll);
        const bool link = header.deviceClass == VhICCClassLink;
        // A link has a colorant table for each side, and the output one describes the file being
        // written. An ordinary device profile has a single table.
        const uint32_t tag = link ? VhICCSigColorantTableOut : VhICCSigColorantTable;
        if (profile->FindTag(tag, true))
        {
            VhString names;
            // The first four names are joined and compared as one string, so order counts. Six
            // colours that begin with Cyan, Magenta, Yellow and Black allow TIFF and give 8 + 128
            // = 136. A space with fewer than four channels cannot match and stays with Photoshop.
            for (int32_t i = 0; i < std::min(4, VhColorTypeChannels(type)); ++i)
            {
                VhString name;
                names += VhGetColorantName(name, *profile, i, link, 0);
            }
            if (names == VhString("CyanMagentaYellowBlack")) kinds |= 1u << kColorMatchKindTIFF;
        }
    }
    else
        kinds |= (1u << kColorMatchKindTIFF) | (1u << kColorMatchKindJPEG);
    m_OutputKinds = kinds;
}

// The command concerned travels as the message's value and its state as the text "1" or "0".
void VhAppColorMatch::SetCommandState(int32_t command, bool enabled)
{
    SendToUI(
        VhCommMessage(VhSupportsCommand, GetHandle(), command, VhString(enabled ? "1" : "0"), 0));
}

void VhAppColorMatch::SendStatus(const VhString& text)
{
    SendToUI(VhCommMessage(kColorMatchStatus, GetHandle(), 0, text, 0));
}

// Sends the complete state each time, so a handler changes its field and calls this without
// working out which controls are affected. It also drops a source that has disappeared or is not
// TIFF, JPEG or Photoshop, together with its destination.
void VhAppColorMatch::UpdateUI()
{
    const int32_t kind = m_SourceFile.GetFileKind();
    if (!m_SourceFile.HasFileName() || !VhSystem::FileExists(m_SourceFile) ||
        (kind != kColorMatchKindTIFF && kind != kColorMatchKindJPEG && kind != kColorMatchKindPSD))
    {
        m_SourceFile = VhFileSpec();
        m_DestinationFile = VhFileSpec();
        // With the source cleared this releases the old preview and reports the size 0 by 0.
        UpdatePreview();
    }
    SendToUI(VhCommMessage(VhColorMatchSrcFile, GetHandle(), 0, m_SourceFile.GetPath(), 0));
    SendToUI(VhCommMessage(VhColorMatchDstFile, GetHandle(), 0, m_DestinationFile.GetPath(), 0));
    SendToUI(VhCommMessage(VhColorMatchEmbeddedProfile, GetHandle(), 0, m_EmbeddedProfile, 0));
    // Determined afresh, because the installed profiles may have changed since the selection was
    // made, and the command states below depend on it.
    m_Link = IsInstalledLink(m_SourceIndex);
    SendToUI(VhCommMessage(kColorMatchSourceList, GetHandle(), m_SourceIndex, VhString(""),
                           m_Link ? 1 : 0));
    SendToUI(VhCommMessage(kColorMatchDestinationList, GetHandle(), m_DestinationIndex,
                           VhString(""), 0));
    SendToUI(VhCommMessage(VhColorMatchRendering, GetHandle(), m_Intent, VhString(""), 0));
    SendToUI(VhCommMessage(VhColorMatchOptions, GetHandle(), m_Options, VhString(""), 0));
    const bool source = m_SourceFile.HasFileName();
    // The intent and the destination list matter only when two profiles are joined; with a link
    // both are disabled and the destination shows "-".
    const bool destinationUsed = source && m_SourceIndex > 0 && !m_Link;
    SetCommandState(kColorMatchSourceList, source);
    SetCommandState(VhColorMatchRendering, destinationUsed);
    SetCommandState(kColorMatchDestinationList, destinationUsed);
    SendToUI(
        VhCommMessage(kColorMatchDestinationList, GetHandle(), m_DestinationIndex,
                      destinationUsed && ColorMatchInside(m_DestinationList, m_DestinationIndex)
                          ? ColorMatchEntryName(m_DestinationList, m_DestinationIndex)
                          : VhString("-"),
                      0));
    // Starting takes an image, a file to write and a source profile, plus a destination profile
    // unless the source is a link. Stop is off because ConvertImage enables it for the length of
    // its own run.
    SetCommandState(VhColorMatchStart, source && m_DestinationFile.HasFileName() &&
                                           m_SourceIndex > 0 && (m_Link || m_DestinationIndex > 0));
    SetCommandState(VhColorMatchStop, false);
}

// Index -1 names no entry and announces each list before its entries follow. UpdateUI comes last
// because the selections it sends refer to entries the window must already have.
void VhAppColorMatch::SendProfileLists()
{
    SendToUI(VhCommMessage(kColorMatchSourceList, GetHandle(), -1, VhString(""), 0));
    SendToUI(VhCommMessage(kColorMatchDestinationList, GetHandle(), -1, VhString(""), 0));
    for (int32_t i = 0; i < m_SourceList.GetCount(); ++i)
        SendToUI(VhCommMessage(kColorMatchSourceList, GetHandle(), i,
                               ColorMatchEntryName(m_SourceList, i), 0));
    for (int32_t i = 0; i < m_DestinationList.GetCount(); ++i)
        SendToUI(VhCommMessage(kColorMatchDestinationList, GetHandle(), i,
                               ColorMatchEntryName(m_DestinationList, i), 0));
    UpdateUI();
}

void VhAppColorMatch::SetSourceFile(const VhFileSpec& image)
{
    // A file without a reader would show nothing: no preview, no profiles, no word why.
    VhObjectPtr<VhPixMap> reader(VhPixMap::CreateForFile(image), true);
    if (VhSystem::FileExists(image) && !reader.Get())
        VH_THROW_MSG(
            VhFormatErr,
            ("\"" + image.GetFileName() +
             "\" is no image this window converts: it reads TIFF, JPEG and Photoshop files")
                .CStr());
    if (VhSystem::FileExists(image))
    {
        // A file its reader refuses is not taken: the reader says why, and the image before it
        // stays the source.
        ColorMatchOpenHeader(*reader, image);
        if (reader->CanStream()) reader->CloseRead();
    }
    // Up to here no field has changed, so a throw above leaves the window with its former image.
    // From here the order is fixed: BuildProfileLists sets the embedded profile data and the image
    // type, and the two selections after it read them. A path that does not exist gets this far
    // and is cleared by UpdateUI.
    m_SourceFile = image;
    m_DestinationFile = MakeDestinationSpec(m_SourceFile);
    BuildProfileLists();
    SelectImageProfile();
    SelectImageDestination();
    SendProfileLists();
    UpdatePreview();
    SendStatus(VhString(""));
    ResetProgress();
}

// Builds a small RGB copy of the source, which the window fetches piece by piece through
// CopyPreview. The size is sent in every case, as "0 0" when there is no image to show.
void VhAppColorMatch::UpdatePreview()
{
    m_Preview = VhObjectPtr<VhPixMap>();
    int32_t width = 0;
    int32_t height = 0;
    if (m_SourceFile.HasFileName() && VhSystem::FileExists(m_SourceFile))
    {
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(m_SourceFile), true);
        if (image.Get())
        {
            image->Read(m_SourceFile, nullptr);
            width = image->GetWidth();
            height = image->GetHeight();
            const int32_t larger = std::max(width, height);
            if (larger > kColorMatchPreviewSize)
            {
                // Scales the longer side to 256 and keeps the proportions: 4000 by 3000 becomes
                // 256 by 3000 * 256 / 4000 = 192. The 64-bit product cannot overflow, and the
                // lower bound of 1 keeps a very narrow image, such as 5000 by 10, from rounding to
                // a height of 0.
                width = std::max(1, int32_t(int64_t(width) * kColorMatchPreviewSize / larger));
                height = std::max(1, int32_t(int64_t(height) * kColorMatchPreviewSize / larger));
                image->Resize(width, height, 0);
            }
            VhObjectPtr<VhDefaultColorTrafo> display(VhMakeDisplayTrafo(*image, VhColorTypeRGB),
                                                     true);
            // CopyPreview reads three bytes per pixel, so the preview has to be RGB whatever the
            // source is. An RGB image goes through without a transform.
            m_Preview = VhObjectPtr<VhPixMap>(new VhPixMap, true);
            VhConvertPixMap(*m_Preview, *image,
                            image->GetColorType() == VhColorTypeRGB ? nullptr : display.Get(),
                            nullptr);
        }
    }
    SendToUI(VhCommMessage(VhViewImageSetSize, GetHandle(), 0,
                           VhString::Format("%d %d", width, height), 0));
}

void VhAppColorMatch::ResetProgress()
{
    // A stop request leaves the cancel flag set; clearing it here keeps it from reaching the next
    // run.
    m_Progress.SetCancel(false);
    m_Progress.SetProgress(0);
}

// Fills the buffer with the rectangle from x0, y0 up to but not including x1, y1, three bytes per
// pixel. It returns false, with the buffer untouched, when the rectangle is empty or the size is
// not exactly width * height * 3.
bool VhCopyPreviewRegion(VhPixMap& preview, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         uint8_t* buffer, size_t size)
{
    // The differences are taken in 64 bits, since the coordinates come from a message and may lie
    // far apart.
    const int64_t width = int64_t(x1) - x0;
    const int64_t height = int64_t(y1) - y0;
    if (!buffer || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 3 != size)
        return false;
    // Pixels outside the preview stay black.
    std::memset(buffer, 0, size);
    const int32_t left = std::max(x0, 0);
    const int32_t right = std::min(x1, preview.GetWidth());
    // A rectangle beside the preview is a valid request and is answered in black.
    if (left >= right) return true;
    std::vector<uint8_t> row(size_t(right - left) * 3);
    for (int32_t y = std::max(y0, 0); y < std::min(y1, preview.GetHeight()); ++y)
    {
        preview.GetPixels8(left, y, right - left, 1, row.data());
        // The offset counts from the requested corner, not from the clipped one. For the request
        // -2, -1 to 4, 3 the width is 6, and preview row 0 starts at (1 * 6 + 2) * 3 = byte 24,
        // after one black row and two black pixels.
        std::memcpy(buffer + (size_t(int64_t(y) - y0) * size_t(width) + size_t(left - x0)) * 3,
                    row.data(), row.size());
    }
    return true;
}

// The text carries the address of a buffer that belongs to the sender, which has to keep it alive
// until the message has been handled. Without a preview, or with a malformed request, the buffer
// is left as it was.
void VhAppColorMatch::CopyPreview(const VhString& request)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uintptr_t address = 0;
    size_t size = 0;
    if (!m_Preview.Get() || !VhParseImageRequest(request, x0, y0, x1, y1, address, size)) return;
    VhCopyPreviewRegion(*m_Preview, x0, y0, x1, y1, reinterpret_cast<uint8_t*>(address), size);
}

// Compares the files rather than the spelling of their paths, so a second path to the image is
// caught too, and the message then names both. It is asked when a file is picked and again when
// the conversion starts, because the image may have changed in between.
void VhAppColorMatch::RefuseSourceAsDestination(const VhFileSpec& destination) const
{
    if (!VhSystem::IsSameFile(destination, m_SourceFile)) return;
    VhString text = ColorMatchTranslate("The destination file is the image being converted:") +
                    " " + destination.GetNativePath();
    if (destination.GetNativePath() != m_SourceFile.GetNativePath())
        text += " (" + ColorMatchTranslate("the same file as") + " " +
                m_SourceFile.GetNativePath() + ")";
    text += ". " + ColorMatchTranslate("Choose another file: the conversion would replace the image.");
    VH_THROW_MSG(VhFileAccessErr, text.CStr());
}

void VhAppColorMatch::ConvertImage()
{
    // Before anything is read or written: the image would be replaced by its own conversion.
    RefuseSourceAsDestination(m_DestinationFile);
    m_Progress.SetCancel(false);
    m_Progress.SetProgress(0);
    try
    {
        // A link gives a chain of one, a source and a destination profile a chain of two. With
        // nothing selected the count is 0, link stays null and the image is converted without a
        // profile transform.
        VhFileSpec chain[2];
        int32_t count = 0;
        if (m_SourceIndex >= 1 && ColorMatchInside(m_SourceList, m_SourceIndex))
            chain[count++] = m_SourceList.PeekAt(m_SourceIndex);
        if (!m_Link && m_DestinationIndex >= 1 &&
            ColorMatchInside(m_DestinationList, m_DestinationIndex))
            chain[count++] = m_DestinationList.PeekAt(m_DestinationIndex);
        const VhFileSpec* specs[2] = {&chain[0], &chain[1]};
        const int32_t intents[2] = {m_Intent, m_Intent};
        VhObjectPtr<VhLinkGenericTrafo> link;
        if (count > 0)
        {
            VhObjectPtr<VhTrafoList> list(new VhTrafoList, true);
            VhICCConcatenateFiles(list.Get(), count, specs, intents, 0);
            link = VhObjectPtr<VhLinkGenericTrafo>(new VhLinkGenericTrafo, true);
            // Joins the chain into a single transform, so the pixels pass through one step however
            // many profiles take part.
            link->LinkTrafo(list.Get(), kColorMatchLinkGrid, nullptr);
        }
        // Checked before the source is opened and before the buttons change, so this return has
        // nothing to undo.
        const int32_t kind = VhDetectFileKind(m_DestinationFile);
        if (kind != kColorMatchKindPSD && kind != kColorMatchKindJPEG &&
            kind != kColorMatchKindTIFF && kind != kColorMatchKindJPEG2000)
        {
            SendStatus(ColorMatchTranslate("This file type is not supported."));
            return;
        }
        VhObjectPtr<VhPixMap> source(VhPixMap::CreateForFile(m_SourceFile), true);
        VhObjectPtr<VhPixMap> destination(VhPixMap::CreateForFile(m_DestinationFile), true);
        if (!source.Get() || !destination.Get()) return;
        // True only when a transform exists, which is why the streaming branches below may
        // dereference link without a test.
        const bool strips =
            ColorMatchOpenSource(*source, *destination, m_SourceFile, link.Get() != nullptr);
        // From here both the normal end and the catch block set the two buttons back.
        SetCommandState(VhColorMatchStart, false);
        SetCommandState(VhColorMatchStop, true);
        // Streamed, the destination gets only its frame here and its pixels as it is written.
        if (strips)
            VhSizeConvertedPixMap(*destination, *source, *link);
        else
            VhConvertPixMap(*destination, *source, link.Get(), &m_Progress);
        // The last profile of the chain describes the output colours; it is used for embedding and
        // for the channel names.
        VhObjectPtr<VhICCProfile> last;
        if (count > 0)
        {
            last = VhObjectPtr<VhICCProfile>(new VhICCProfile, true);
            last->ReadFile(chain[count - 1], VhICCReadAll);
        }
        // Bit 0 of the options asks for the output profile to be embedded in the file.
        if ((m_Options & 1) && last.Get())
        {
            const VhICCHeader& header = last->GetHeader();
            const VhColorType space = VhColorType(header.colorSpace);
            if (header.deviceClass == VhICCClassLink)
            {
                bool found = false;
                VhString path;
                // A link does not describe the colours of an image, so it is not embedded itself.
                // The profile of its output side is looked up instead, and nothing is embedded if
                // that file cannot be found.
                VhFindLinkProfile(path, *last, true, &found);
                const VhFileSpec embedded(path);
                if (found && VhSystem::FileExists(embedded))
                {
                    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
                    profile->ReadFile(embedded, VhICCReadAll);
                    destination->SetProfile(profile.Get(), false);
                }
            }
            else if (VhIsDeviceColorType(space) && !VhIsNColorType(space) &&
                     space == destination->GetColorType())
                destination->SetProfile(last.Get(), false);
        }
        // Fixed steps for the whole-image path. When streaming, the pixels have not been converted
        // yet, and VhConvertPixMapStrips reports the progress itself.
        if (!strips) m_Progress.SetProgress(0.6);
        const VhColorType outType = destination->GetColorType();
        if (VhIsNColorType(outType) && last.Get())
        {
            // The multichannel mode applies to Photoshop files alone, while the channel details
            // are taken from the profile for every file type that gets here.
            if (auto* psd = static_cast<VhPixMapPSD*>(destination->CastTo("VhPixMapPSD")))
                psd->SetColorMode(kColorMatchMultichannel);
            VhSetChannelInfoFromProfile(*last, *destination, true);
        }
        if (!strips) m_Progress.SetProgress(0.8);
        VhString inkText;
        const bool inks = source->GetColorType() == VhColorTypeCMYK && outType == VhColorTypeCMYK;
        if (strips)
        {
            // The inks are sampled from the rows as they pass.
            std::optional<VhPixMapGridSamples> sourceInk, destinationInk;
            // Stays an empty function unless both sides are CMYK, so other conversions do no
            // sampling.
            VhConvertedRows seen;
            if (inks)
            {
                // Both samplers use the source's width and height, because the conversion keeps
                // the size and the two ink sums have to cover the same positions. They are
                // captured by reference and live until the sums are taken after the strips are
                // done.
                sourceInk.emplace(source->GetWidth(), source->GetHeight(), VhColorTypeCMYK,
                                  destination->GetFormat());
                destinationInk.emplace(source->GetWidth(), source->GetHeight(), VhColorTypeCMYK,
                                       destination->GetFormat());
                seen = [&](int32_t row, int32_t rows, const uint8_t* in, const uint8_t* out)
                {
                    sourceInk->TakeRows(in, row, rows);
                    destinationInk->TakeRows(out, row, rows);
                };
            }
            VhConvertPixMapStrips(*destination, m_DestinationFile, *source, *link, &m_Progress,
                                  seen);
            // Ends the reading that ColorMatchOpenSource left open; on the other path the source
            // was read whole and there is nothing to close.
            source->CloseRead();
            if (inks)
                inkText = ColorMatchInkText(ColorMatchInkSum(sourceInk->GetSamples()),
                                            ColorMatchInkSum(destinationInk->GetSamples()));
        }
        else
        {
            if (inks)
                inkText =
                    ColorMatchInkText(ColorMatchInkSum(*source), ColorMatchInkSum(*destination));
            // On this path the file is written only now, after the profile and channel details
            // have been attached to the finished image.
            destination->Write(m_DestinationFile, nullptr);
        }
        m_Progress.SetProgress(1);
        SetCommandState(VhColorMatchStop, false);
        SetCommandState(VhColorMatchStart, true);
        // The next image starts with this destination, in this run and the next.
        if (!m_Link && count > 0) m_LastDestination = chain[count - 1].GetPath();
        SaveSettings();
        // The file written is named with its folder, so that the user finds it.
        VhString status = ColorMatchTranslate("The image was converted successfully.") + " " +
                          ColorMatchTranslate("Saved:") + " " + m_DestinationFile.GetNativePath();
        if (!inkText.IsEmpty()) status += " " + inkText;
        SendStatus(status);
    }
    catch (...)
    {
        // Catches exceptions of every type, so that no failure leaves the window with Stop enabled
        // and Start disabled. The error is then passed on to the caller.
        m_Progress.SetCancel(false);
        m_Progress.SetProgress(0);
        SetCommandState(VhColorMatchStop, false);
        SetCommandState(VhColorMatchStart, true);
        throw;
    }
}

// An empty path opens the save dialog and, once a file is picked, starts the conversion at once. A
// path given in the message just becomes the destination.
void VhAppColorMatch::ChooseDestination(const VhString& path)
{
    VhString chosen = path;
    bool start = false;
    if (chosen.IsEmpty())
    {
        // The source's own file type comes first where the output allows it, so that a TIFF
        // stays a TIFF; then JPEG, TIFF and Photoshop.
        std::vector<int32_t> kinds;
        const int32_t source = m_SourceFile.GetFileKind();
        // The kind is compared with the three known ones before it is used as a shift count, so an
        // unknown source kind never reaches the shift. With the mask 136 a JPEG source yields
        // TIFF, then Photoshop; with 200 a TIFF source yields TIFF, JPEG, Photoshop, and its
        // second mention is skipped.
        for (const int32_t kind :
             {source, kColorMatchKindJPEG, kColorMatchKindTIFF, kColorMatchKindPSD})
            if ((kind == kColorMatchKindJPEG || kind == kColorMatchKindTIFF ||
                 kind == kColorMatchKindPSD) &&
                (m_OutputKinds & (1u << kind)) &&
                std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        if (!kinds.empty())
        {
            // The suggested name gets the extension of the first filter, so name and filter agree
            // when the dialog opens.
            m_DestinationFile.SetFileKind(kinds.front());
            m_DestinationFile.ApplyTypeExtension();
        }
        VhString filters;
        // Entries are joined with "|", which also separates label and pattern inside an entry; the
        // four parts of the whole request are separated by tabs.
        for (const int32_t kind : kinds)
        {
            if (!filters.IsEmpty()) filters += "|";
            filters +=
                ColorMatchTranslate(kind == kColorMatchKindJPEG   ? "JPEG Files (*.jpg)|*.jpg"
                                    : kind == kColorMatchKindTIFF ? "TIFF Files (*.tif)|*.tif"
                                                                  : "PSD Files (*.psd)|*.psd");
        }
        // The dialog opens in the destination's folder: beside the image, or where the file
        // chosen last went.
        const VhString text = ColorMatchTranslate("Select a destination file") + "\t" +
                              m_DestinationFile.GetFileName() + "\t" + filters + "\t" +
                              m_DestinationFile.GetDirectory();
        // The collector's handle is given as the address for the answer, which is read directly
        // after the send. No message, or a value below 1, counts as cancelled: chosen stays empty
        // and the destination is not replaced.
        VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
        SendToUI(VhCommMessage(VhSelectSaveFile, 0, collector->GetHandle(), text, 0));
        if (collector->GetCount() > 0 && collector->GetMessage(0).GetValue1() >= 1)
        {
            chosen = collector->GetMessage(0).GetText();
            start = true;
        }
    }
    if (!chosen.IsEmpty())
    {
        const VhFileSpec destination(chosen);
        // Said as soon as the file is picked; the destination before it stays.
        RefuseSourceAsDestination(destination);
        m_DestinationFile = destination;
    }
    if (start)
    {
        SendStatus(VhString(""));
        ConvertImage();
    }
    // Also reached after a cancelled dialog and after a conversion, and sends the destination name
    // as it now stands.
    UpdateUI();
}

int32_t VhAppColorMatch::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        // The settings are saved while the model is still whole; after VhCloseWindowModel no
        // member is used any more.
        SaveSettings();
        VhCloseWindowModel(this);
        break;
    case VhViewImageRequestData:
        CopyPreview(message.GetText());
        break;
    case VhUpdateICCProfiles:
        try
        {
            VhProfileListMgr::Instance()->SetDirty(true);
            // The destination chosen stays chosen where the new list holds it.
            const VhString chosen = ColorMatchInside(m_DestinationList, m_DestinationIndex)
                                        ? m_DestinationList.PeekAt(m_DestinationIndex).GetPath()
                                        : VhString();
            // BuildProfileLists refills the destinations only when the list is empty, so it is
            // cleared first, after the path of the selection has been copied.
            m_DestinationList.RemoveAll();
            BuildProfileLists();
            const int32_t again = ColorMatchFindPath(m_DestinationList, chosen);
            if (again > 0)
                SelectDestinationProfile(again);
            else
            {
                // The old index may point to an unrelated profile in the new list, so it is reset
                // before an automatic choice is made.
                m_DestinationIndex = 0;
                SelectImageDestination();
            }
            SendProfileLists();
            UpdatePreview();
        }
        catch (const VhError&)
        {
        }
        break;
    case VhColorMatchSrcFile:
        SetSourceFile(VhFileSpec(message.GetText()));
        break;
    case VhColorMatchDstFile:
        ChooseDestination(message.GetText());
        break;
    case kColorMatchSourceList:
        // A negative index selects nothing, and the index already held is ignored, so an echo of
        // what UpdateUI sent does not wipe the status or the progress.
        if (value1 < 0 || value1 == m_SourceIndex) break;
        SelectSourceProfile(value1);
        UpdateUI();
        SendStatus(VhString(""));
        ResetProgress();
        break;
    case kColorMatchDestinationList:
        if (value1 < 0 || value1 == m_DestinationIndex) break;
        SelectDestinationProfile(value1);
        UpdateUI();
        SendStatus(VhString(""));
        ResetProgress();
        break;
    case VhColorMatchRendering:
        if (value1 == m_Intent) break;
        m_Intent = value1;
        UpdateUI();
        SendStatus(VhString(""));
        ResetProgress();
        break;
    case VhColorMatchStart:
        SendStatus(VhString(""));
        ConvertImage();
        break;
    case VhColorMatchStop:
        // Only raises a flag in the progress object that ConvertImage hands to the conversion.
        // ConvertImage clears it when it starts, so a stop sent while nothing runs has no later
        // effect.
        m_Progress.SetCancel(true);
        break;
    case VhColorMatchInitUI:
    {
        // The guard lasts to the end of this block, so that the many messages of the three calls
        // fall between Freeze and Thaw.
        const VhUIMessageGuard freeze(
            VhCommMessage(VhCustomCmd, GetHandle(), 0, VhString("Freeze"), 0),
            VhCommMessage(VhCustomCmd, GetHandle(), 0, VhString("Thaw"), 0));
        BuildProfileLists();
        SendProfileLists();
        UpdatePreview();
        break;
    }
    case VhColorMatchOptions:
        ResetProgress();
        // The value is kept as a set of bits and replaced as a whole, so the window has to send
        // all its options together.
        m_Options = value1;
        UpdateUI();
        break;
    default:
        return VhCommObject::HandleMessage(message);
    }
    return 0;
}
