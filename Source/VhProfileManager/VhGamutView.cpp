/*
 * Turns profiles, a shared colour transform and data colours into the scripts and messages that a
 * gamut window draws. SetProfile does the main work: it fills a slot of m_Profiles with a device
 * transform, the hull computed from it and a sampling chain. The slice and volume methods read the
 * hull, while the 3-D scene reads the chain. HandleMessage is the way in for commands: it first
 * changes the slots, lightness or data, and then the Update methods resend what depends on them.
 * Colours from a file or typed text stay in their own colour type in m_DataColors and are
 * converted anew at each redraw, since the profile that fits them may have changed.
 */
#include "VhGamutView.h"

#include "VhAddRGBTrafo.h"
#include "VhAppColorFrame.h"
#include "VhAppWindowTools.h"
#include "VhColorData.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhInkLimitSeparation.h"
#include "VhMessageCollector.h"
#include "VhObjectMgr.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhProfileList.h"
#include "VhRealColorTrafo.h"
#include "VhRenderingIntent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int32_t kGamutViewOpen = 11140;
constexpr int32_t kGamutViewScene = 11144;
constexpr int32_t kGamutViewListEnd = 2006;
// Grid points per face edge of the 3-D view.
constexpr int32_t kGamutViewFaceGrid = 9;
// Points per cube edge of the hull. The hull's default of 5 draws slices of sRGB more than 5 %
// inside the gamut near the blue corner; 9 matches the faces of the 3-D view.
constexpr int32_t kGamutViewHullGrid = 9;
// Images are sampled on at most this many points per side.
constexpr int32_t kGamutViewImageSamples = 64;
// The RGB of the engine's simulation profiles, the cube of a profile with more than four inks.
constexpr int32_t kGamutViewSimulationRGB = 5;
constexpr int32_t kGamutViewAdobeRGB = 2;
constexpr uint32_t kGamutViewNamedColorClass = VhMakeColorType('n', 'm', 'c', 'l');
constexpr uint32_t kGamutViewDisplayClass = VhMakeColorType('m', 'n', 't', 'r');
constexpr uint32_t kGamutViewOutputClass = VhMakeColorType('p', 'r', 't', 'r');

void OpenGamutViewFromDispatcher(const VhCommMessage&)
{
    VhOpenWindowModel(new VhGamutViewDlg(),
                      [](VhGamutViewDlg& view) { view.OpenGamutViewWindow(); });
}

// Ties the open command to the function above during static initialisation. OpenGamutViewWindow
// sends the same number out again, with the partner handle as value1.
VhCommandRegistration g_GamutViewCommand(kGamutViewOpen, &OpenGamutViewFromDispatcher);

// The numbers at the start of a text, up to the first word that is none.
VhVector GamutViewLeadingNumbers(const VhString& text)
{
    // "50 0 0 Lab" gives 50, 0 and 0: strtod skips the blank before "Lab", converts nothing and
    // leaves end at p, which ends the loop. An empty text gives a vector of size 0.
    VhVector numbers;
    const char* p = text.CStr();
    while (true)
    {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // The test is on the position and not on the value, because 0 is a valid number here.
        if (end == p) break;
        const int32_t n = numbers.GetSize();
        numbers.Resize(n + 1);
        numbers.GetValueRef(n) = value;
        p = end;
    }
    return numbers;
}

bool GamutViewPathsEqual(const VhFileSpec& a, const VhFileSpec& b)
{
    return a.GetPath().Compare(b.GetPath()) == 0;
}
} // namespace

VhGamutView::VhGamutView() : VhCommObject(0, true)
{
    // The object starts as its own partner. A caller that wants the messages elsewhere has to set
    // another partner before the first send.
    SetPartner(GetHandle());
}

// Defined here and not in the header, because the unique_ptr to VhAppColorFrame needs the complete
// class to delete it and the header only declares that class.
VhGamutView::~VhGamutView() = default;

void VhGamutView::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                               int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

VhString VhGamutView::AskForFile(const char* question)
{
    // The dialog's answer goes to this temporary collector, whose handle travels as value1. The
    // count is read right after SendToUI, so the answer has to be there when that call returns. No
    // message, or a first message with value1 of 0 or less, counts as cancelled.
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    SendToUI(VhCommMessage(VhSelectLoadFile, 0, collector->GetHandle(), VhString(question), 0));
    if (collector->GetCount() > 0 && collector->GetMessage(0).GetValue1() > 0)
        return collector->GetMessage(0).GetText();
    return VhString();
}

void VhGamutView::OpenGamutViewWindow()
{
    SendToUI(VhCommMessage(kGamutViewOpen, 0, GetPartner(), VhString(""), 0));
    UpdateUI();
}

int32_t VhGamutView::SetProfile(int32_t slot, const VhFileSpec& spec, bool force)
{
    // The shared transform is recognised by its path text alone, so this must be settled before
    // the text is treated as a file.
    const bool lastFilter = spec.GetPath() == VhGamutViewLastFilter;
    if (slot < 0)
    {
        // Without an empty slot and without one holding the path, the new slot goes at the end.
        // Otherwise the first slot that meets either condition is taken.
        slot = m_Profiles.GetCount();
        for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
        {
            const VhFileSpec& held = m_Profiles.PeekAt(i).fileSpec;
            if (!held.HasFileName() || GamutViewPathsEqual(held, spec))
            {
                slot = i;
                break;
            }
        }
    }
    // Spares reading the profile and computing the hull again. The shared transform is excluded
    // because another transform may by now stand under the same name, and force is for
    // SetRenderingIntent, where the path is the same but the intent is not.
    if (!lastFilter && !force && slot < m_Profiles.GetCount() &&
        GamutViewPathsEqual(m_Profiles.PeekAt(slot).fileSpec, spec))
        return slot;
    if (slot >= m_Profiles.GetCount())
    {
        m_Profiles.SetCount(slot + 1);
        // A new slot takes over the intent of slot 0, so that gamuts compared side by side start
        // with the same one. Slots created in between keep the default of 1.
        if (slot > 0) m_Profiles[slot].renderingIntent = m_Profiles.PeekAt(0).renderingIntent;
    }
    const int32_t intent = m_Profiles.PeekAt(slot).renderingIntent;

    // These stay null for a spec without a file name and for a profile that cannot be drawn.
    // Storing the nulls below is what empties a slot.
    VhObjectPtr<VhTrafo> device;
    VhObjectPtr<VhTrafoList> sampling;
    VhVector blackDevice;
    if (lastFilter)
    {
        VhTrafo* shared = static_cast<VhTrafo*>(
            VhObjectMgr::Instance()->FindAs(VhGamutViewLastFilter, "VhTrafo"));
        // One source channel gives only a line of colours and no volume, and a destination that is
        // not a CIE type cannot be placed in the Lab views.
        if (shared && shared->GetSrcDim() > 1 &&
            VhIsCIEColorType(shared->GetDstType(shared->GetSrcType())))
            device = VhObjectPtr<VhTrafo>(shared);
    }
    else if (spec.HasFileName())
    {
        VhICCProfile profile;
        profile.ReadFile(spec, VhICCReadAll);
        const VhICCHeader& header = profile.GetHeader();
        const int32_t channels = VhColorTypeChannels(header.colorSpace);
        // Leaves out grey profiles (one channel), device links, whose PCS field names a device
        // space, and named colour profiles, which hold a list of colours and no continuous space.
        if (channels > 1 && VhIsCIEColorType(header.pcs) &&
            header.deviceClass != kGamutViewNamedColorClass)
        {
            device = VhObjectPtr<VhTrafo>(
                profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            profile.GetBlackDeviceValue(blackDevice, intent, nullptr);
            // With five or more inks there is no simple path from an RGB cube to ink values, so
            // the profile's own table does the separation: simulation RGB to Lab, Lab to inks,
            // inks back to PCS. The 3-D view thus shows the colours the profile reaches when asked
            // for those of the cube.
            if (channels > 4)
            {
                sampling = VhObjectPtr<VhTrafoList>(new VhTrafoList(), true);
                sampling->Append(
                    new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, kGamutViewSimulationRGB),
                    true);
                sampling->Append(profile.CreatePCSToDeviceTrafo(intent), true);
                // Passed with false, unlike the objects created for the list, because device is
                // also held by the slot as deviceTrafo.
                sampling->Append(device.Get(), false);
            }
        }
    }

    VhObjectPtr<VhGamut> gamut;
    if (device.Get())
    {
        gamut = VhObjectPtr<VhGamut>(new VhGamut(), true);
        // The hull comes straight from the device transform for every number of channels. Only the
        // 3-D faces go through the sampling chain.
        gamut->Calculate(device.Get(), kGamutViewHullGrid);
        if (!sampling.Get())
        {
            sampling = VhObjectPtr<VhTrafoList>(new VhTrafoList(), true);
            const VhColorType source = device->GetSrcType();
            // A transform that starts in a CIE type is sampled directly. All others are walked
            // over an RGB cube, which the chain first converts to device values.
            if (VhIsCIEColorType(source))
            {
                sampling->Append(device.Get(), false);
            }
            else
            {
                if (device->GetSrcDim() < 4)
                {
                    sampling->Append(new VhDefaultColorTrafo(VhColorTypeRGB, source), true);
                }
                else
                {
                    // Four or more channels need a black separation: the cube goes from RGB to
                    // CMY, the separation adds black using the profile's black point, and the
                    // result is converted to the source type. For the shared transform blackDevice
                    // is still empty at this point.
                    sampling->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMY), true);
                    sampling->Append(new VhGCRSeparation(blackDevice, 2.0, 0.0, 100.0, 400.0),
                                     true);
                    sampling->Append(new VhDefaultColorTrafo(0, source), true);
                }
                sampling->Append(device.Get(), false);
                sampling->Append(new VhRealColorTrafo(), true);
            }
        }
    }

    // Line colours live in an array of their own, so they survive the trimming of m_Profiles
    // below, and a colour chosen for a slot that is not loaded yet is picked up here. An entry
    // without a known type was never set and gets the default.
    if (m_LineColors.GetCount() <= slot) m_LineColors.SetCount(slot + 1);
    if (!VhIsKnownColorType(m_LineColors.PeekAt(slot).GetType()))
        m_LineColors[slot] = DefaultLineColor(slot);

    // The slot is written only after everything has been built, so an exception on the way leaves
    // its former profile in place. Intent and shown flag are not touched and carry over to the new
    // profile.
    VhGamutInfo& info = m_Profiles[slot];
    info.deviceTrafo = device;
    info.samplingTrafo = sampling;
    info.gamut = gamut;
    info.fileName = lastFilter ? spec.GetPath() : spec.GetFileName();
    info.lineColor = m_LineColors.GetAt(slot);
    info.fileSpec = spec;

    // Only empty slots at the end are dropped; those in the middle stay, so that the numbers of
    // the others remain valid. With slot 0 loaded, slot 1 empty and slot 2 just cleared, the count
    // falls to 1 and 0 is returned. With nothing left the result is -1, which Update3DView takes
    // as the first shown slot and so draws no gamut.
    int32_t last = m_Profiles.GetCount() - 1;
    while (last >= 0 && !m_Profiles.PeekAt(last).samplingTrafo.Get())
        --last;
    m_Profiles.SetCount(last + 1);
    return last;
}

void VhGamutView::SetProfileShown(int32_t slot, bool shown, bool exclusive)
{
    if (!shown && slot >= m_Profiles.GetCount()) return;
    if (slot < m_Profiles.GetCount()) m_Profiles.At(slot).shown = shown;
    if (shown && exclusive)
        for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
            if (i != slot) m_Profiles[i].shown = false;
}

void VhGamutView::SetRenderingIntent(int32_t slot, int32_t intent)
{
    if (slot >= m_Profiles.GetCount())
    {
        m_Profiles.SetCount(slot + 1);
        if (slot > 0) m_Profiles[slot].renderingIntent = m_Profiles.PeekAt(0).renderingIntent;
    }
    // The count is read anew on each pass because SetProfile can shorten the array.
    for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
    {
        if (slot >= 0 && i != slot) continue;
        if (m_Profiles.PeekAt(i).renderingIntent == intent ||
            !m_Profiles.PeekAt(i).fileSpec.HasFileName())
            continue;
        // Has to come before SetProfile, which reads the intent from the slot when it creates the
        // transforms.
        m_Profiles[i].renderingIntent = intent;
        // A copy, because SetProfile assigns to the fileSpec of this same slot while it still uses
        // its argument.
        const VhFileSpec spec = m_Profiles.PeekAt(i).fileSpec;
        SetProfile(i, spec, true);
    }
}

void VhGamutView::LoadDataColors()
{
    // Kind 0 means that the path text is not a file but a typed colour, which is parsed at the end
    // of the method. For other kinds the image reader is tried first, and a file without one is
    // loaded as measurement data.
    const int32_t kind = m_DataSpec.GetFileKind();
    if (kind != 0)
    {
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(m_DataSpec), true);
        // Dropped before the new file is read. Otherwise an image without a profile would be
        // converted with that of the image before it.
        m_EmbeddedProfile = VhObjectPtr<VhICCProfile>();
        if (image.Get())
        {
            image->Read(m_DataSpec, nullptr);
            // A smaller side keeps its own size: an image of 3000 by 40 pixels is sampled on 64 by
            // 40 points.
            VhSamplePixMap(m_DataColors, *image, 0, nullptr,
                           std::min(image->GetWidth(), kGamutViewImageSamples),
                           std::min(image->GetHeight(), kGamutViewImageSamples), -1, -1, -1, -1, -1,
                           -1, -1, -1);
            // Copied because the image, and with it the profile it hands out, does not outlive
            // this block.
            if (VhICCProfile* embedded = image->GetProfile(true))
                m_EmbeddedProfile = VhObjectPtr<VhICCProfile>(new VhICCProfile(*embedded), true);
        }
        else
        {
            VhLoadColorData(m_DataColors, m_DataSpec, 0, nullptr, nullptr);
        }
        return;
    }
    const VhVector numbers = GamutViewLeadingNumbers(m_DataSpec.GetPath());
    // Exactly three numbers make a colour. With any other count the data is switched off, and
    // m_HasData then keeps the older contents of m_DataColors from being shown.
    if (numbers.GetSize() != 3)
    {
        m_HasData = 0;
        return;
    }
    m_DataColors = VhMatrix(3, 1, VhColorTypeLab);
    for (int32_t r = 0; r < 3; ++r)
        m_DataColors(r, 0) = numbers.GetValue(r);
    m_EmbeddedProfile = VhObjectPtr<VhICCProfile>();
}

void VhGamutView::SetData(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    switch (message.GetValue1())
    {
    case 0:
        m_HasData = 0;
        return;
    case 1:
        if (!text.IsEmpty())
        {
            m_DataSpec = VhFileSpec(text);
        }
        else if (m_DataSpec.HasFileName())
        {
            // An empty text switches the data back on as it was last loaded, without reading the
            // file again. The default colour is used only if there has been no data so far.
            m_HasData = 1;
            return;
        }
        else
        {
            m_DataSpec = VhFileSpec(VhString("50 0 0 Lab"));
        }
        m_HasData = 1;
        break;
    case 2:
    {
        const VhString path = AskForFile("Select File\t\tTIFF Files (*.tif)|*.tif|JPEG Files "
                                         "(*.jpg)|*.jpg|Measurement Files (*.txt)|*.txt|Other "
                                         "Files (*.*)|*.*");
        // Cancelling leaves both the former data and its on or off state as they were.
        if (!path.IsEmpty())
        {
            m_DataSpec = VhFileSpec(path);
            m_HasData = 1;
        }
        break;
    }
    default:
        break;
    }
    if (m_HasData && m_DataSpec.HasFileName()) LoadDataColors();
}

VhMatrix VhGamutView::GetDataColors(int32_t slot, VhString& name)
{
    name = m_DataSpec.GetFileName();
    if (!m_HasData) return VhMatrix();
    // CIE data needs no profile, so its name gets no suffix. For device data the order is: the
    // embedded profile, then the profile of the given slot if its source type matches, then
    // AdobeRGB for plain RGB. The suffix tells the user which one was used.
    if (VhIsCIEColorType(m_DataColors.GetType())) return m_DataColors;
    VhMatrix result;
    if (m_EmbeddedProfile.Get())
    {
        // The embedded profile has no intent setting of its own, so it follows slot 0, or uses 1
        // when there are no slots.
        const int32_t intent = m_Profiles.GetCount() > 0 ? m_Profiles.PeekAt(0).renderingIntent : 1;
        VhObjectPtr<VhTrafo> trafo(
            m_EmbeddedProfile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
        result = trafo->ApplyMatrix(m_DataColors, nullptr);
        VhString description;
        m_EmbeddedProfile->GetDescription(description);
        name += " (" + description + ")";
    }
    else if (slot >= 0 && slot < m_Profiles.GetCount() &&
             m_Profiles.PeekAt(slot).deviceTrafo.Get() &&
             m_Profiles.PeekAt(slot).deviceTrafo->GetSrcType() == m_DataColors.GetType())
    {
        result = m_Profiles.PeekAt(slot).deviceTrafo->ApplyMatrix(m_DataColors, nullptr);
        name += " (" + m_Profiles.PeekAt(slot).fileName + ")";
    }
    else if (m_DataColors.GetType() == VhColorTypeRGB)
    {
        VhStandardRGBTrafo adobe(VhColorTypeRGB, VhColorTypeLab, kGamutViewAdobeRGB);
        result = adobe.ApplyMatrix(m_DataColors, nullptr);
        name += " (AdobeRGB)";
    }
    // Device data that found no profile, such as CMYK values without a matching slot, leaves the
    // result without columns, and there is nothing to convert.
    if (result.GetCols() > 0) result = VhConvertColorMatrix(VhColorTypeLab, result);
    return result;
}

void VhGamutView::SendDataColors(int32_t slot)
{
    VhString name;
    const VhMatrix lab = GetDataColors(slot, name);
    // The pane is created with the first data sent and gets the partner handle of that moment, so
    // the partner must be set before.
    if (!m_ColorPane)
        m_ColorPane = std::make_unique<VhAppColorFrame>(GetPartner(), VhColorSetData, 0);
    m_ColorPane->SetData(lab, 0);
    SendToWindow(VhGamutViewData, m_HasData, name, 0);
}

bool VhGamutView::HasShownGamut(int32_t slot) const
{
    // The shown flag alone is not enough, since it is true by default in empty slots too.
    return slot >= 0 && slot < m_Profiles.GetCount() && m_Profiles.PeekAt(slot).shown &&
           m_Profiles.PeekAt(slot).gamut.Get();
}

int32_t VhGamutView::FirstShownSlot(int32_t after) const
{
    // The search starts behind the given slot, so -1 covers all slots. Only the flag is looked at,
    // so the slot found may still be without a gamut.
    for (int32_t i = after + 1; i < m_Profiles.GetCount(); ++i)
        if (m_Profiles.PeekAt(i).shown) return i;
    return m_Profiles.GetCount();
}

void VhGamutView::CompareProfiles(int32_t first, int32_t second)
{
    // With slots 0 and 2 shown, -1 and -1 become 0 and 2. With only slot 0 loaded the second
    // search ends at the slot count, other stays null and just the first volume is reported.
    if (first < 0) first = FirstShownSlot(-1);
    if (second < 0) second = FirstShownSlot(first);
    VhString text;
    if (first < m_Profiles.GetCount() && m_Profiles.PeekAt(first).gamut.Get())
    {
        const VhGamutInfo& one = m_Profiles.PeekAt(first);
        const VhGamut* other =
            second < m_Profiles.GetCount() ? m_Profiles.PeekAt(second).gamut.Get() : nullptr;
        double otherVolume = 0.0, intersection = 0.0, unionVolume = 0.0;
        const double volume =
            one.gamut->GetVolume(other, &otherVolume, &intersection, &unionVolume);
        // Names and values alternate, separated by tabs. The intent given is that of the first
        // profile. If the first slot has no gamut the text stays empty, but the message is still
        // sent.
        text = "Name1\t" + one.fileName + "\tName2\t" +
               (other ? m_Profiles.PeekAt(second).fileName : VhString()) + "\tRendering\t" +
               VhRenderingIntentName(uint32_t(one.renderingIntent)) +
               VhString::Format("\tVolume1\t%f", volume);
        if (other)
            text += VhString::Format("\tVolume2\t%f\tIntersection\t%f\tUnion\t%f", otherVolume,
                                     intersection, unionVolume);
    }
    SendToWindow(VhGamutViewCompareProfiles, first, text, second);
}

void VhGamutView::UpdateUI()
{
    SendToWindow(VhGamutViewLightness, m_Lightness, VhString(""));
    bool any = false;
    for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
    {
        if (HasShownGamut(i))
        {
            any = true;
            SendToWindow(VhGamutViewProfileSetRendering, i, VhString(""),
                         m_Profiles.PeekAt(i).renderingIntent);
            SendToWindow(VhGamutViewProfileSet, i, m_Profiles.PeekAt(i).fileSpec.GetPath());
        }
        else
        {
            // A hidden slot is reported like an empty one, with no path.
            SendToWindow(VhGamutViewProfileSet, i, VhString(""));
        }
    }
    // One shown gamut is enough to enable the command, because CompareProfiles can also report a
    // single volume.
    SendToWindow(VhSupportsCommand, VhGamutViewCompareProfiles, VhString(any ? "1" : "0"));
}

void VhGamutView::UpdateSlices(int32_t slot)
{
    // Negative numbers mark the messages that belong to no slot: -1 precedes the outlines, -3
    // carries the data points and -2 comes last. The slot numbers in between say whose outline it
    // is, so the order has to be kept.
    SendToWindow(VhGamutViewProfileData, -1, VhString(""));
    for (int32_t i = 0; i < m_Profiles.GetCount(); ++i)
    {
        if ((slot >= 0 && i != slot) || !HasShownGamut(i)) continue;
        const VhGamutInfo& info = m_Profiles.PeekAt(i);
        SendToWindow(VhGamutViewProfileData, i,
                     MakeSliceLine(info.gamut.Get(), info.fileName, info.lineColor, m_Lightness));
    }
    VhString name;
    SendToWindow(VhGamutViewProfileData, -3,
                 MakeDataPointsScript(GetDataColors(slot, name), m_Lightness));
    SendToWindow(VhGamutViewProfileData, -2, VhString(""));
}

void VhGamutView::Update3DView(int32_t slot)
{
    VhString script("z 20\nr -100 -100 0 100 100 100\n");
    if (slot == -1) slot = FirstShownSlot(-1);
    int32_t dataSlot = -1;
    if (slot >= 0 && slot < m_Profiles.GetCount())
    {
        VhTrafo* sampling = m_Profiles.PeekAt(slot).samplingTrafo.Get();
        // 39 is 32 + 4 + 2 + 1: inward, translucent, mesh and surface. The 5 of the second pass is
        // 4 + 1, the translucent surface alone.
        script += MakeGamutScript(sampling, kGamutViewFaceGrid, 39);
        script += MakeGamutScript(sampling, kGamutViewFaceGrid, 5);
        dataSlot = slot;
    }
    else if (slot == -2)
    {
        const auto shown = [this](int32_t i)
        { return i < m_Profiles.GetCount() && m_Profiles.PeekAt(i).shown; };
        // A slot can convert the data only if its device transform starts in the same colour type.
        const auto matches = [this](int32_t i)
        {
            const VhTrafo* device = m_Profiles.PeekAt(i).deviceTrafo.Get();
            return device && device->GetSrcType() == m_DataColors.GetType();
        };
        // Slot 1 comes before slot 0, and both must be shown. After that any slot with a matching
        // type will do, even a hidden one, since it serves only to convert the data.
        if (shown(1) && matches(1))
            dataSlot = 1;
        else if (shown(0) && matches(0))
            dataSlot = 0;
        else
            for (int32_t i = 0; i < m_Profiles.GetCount() && dataSlot < 0; ++i)
                if (matches(i)) dataSlot = i;
        if (shown(0))
        {
            VhTrafo* sampling = m_Profiles.PeekAt(0).samplingTrafo.Get();
            script += MakeGamutScript(sampling, kGamutViewFaceGrid, 39);
            // True when the data can be converted through a slot or through the AdobeRGB fallback.
            // Slot 0 is then drawn with 9 (8 + 1, faint surface) in place of 5 (4 + 1, translucent
            // surface).
            const bool dataInside =
                m_HasData && (dataSlot >= 0 || m_DataColors.GetType() == VhColorTypeRGB);
            script += MakeGamutScript(sampling, kGamutViewFaceGrid, dataInside ? 9 : 5);
        }
        if (shown(1))
            script +=
                MakeGamutScript(m_Profiles.PeekAt(1).samplingTrafo.Get(), kGamutViewFaceGrid, 27);
    }
    SendDataColors(dataSlot);
    // Sent even if no slot was drawn; the script then holds just its opening lines.
    SendToWindow(kGamutViewScene, 0, script);
}

void VhGamutView::SendProfileList(int32_t target)
{
    // Answers go to the sender's target and not to the partner, so the list can be asked for by
    // someone other than the window.
    const auto reply =
        [this, target](int32_t command, int32_t value1, const VhString& text, int32_t value2)
    { SendToUI(VhCommMessage(command, target, value1, text, value2)); };
    // An entry with no text opens the list and kGamutViewListEnd closes it.
    reply(VhICCProfileMgrList, 0, VhString(""), 0);
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    list->UpdateLocked(false);
    VhProfileList entries;
    VhAddProfileListSeparator(entries, "Display Class");
    list->GetProfiles(&entries, kGamutViewDisplayClass, 0, 0, 0, 0, 0, 0, -1);
    VhAddProfileListSeparator(entries, "Output Class");
    list->GetProfiles(&entries, kGamutViewOutputClass, 0, 0, 0, 0, 0, 0, -1);
    // Filled with separators included, so that an index means the same row in m_ProfileList and in
    // entries.
    m_ProfileList.RemoveAll();
    for (int32_t i = 0; i < entries.GetCount(); ++i)
        m_ProfileList.Append(entries.GetAt(i));
    for (int32_t i = 0; i < entries.GetCount(); ++i)
    {
        const VhFileSpec spec = m_ProfileList.GetAt(i);
        if (entries.IsSeparator(i))
        {
            reply(VhICCProfileMgrList, 0, spec.GetFileName(), 0);
            continue;
        }
        const int32_t index = list->FindProfile(spec);
        // An entry the manager cannot find has no header to report and is left out.
        if (index < 0) continue;
        const VhICCHeader header = list->GetHeader(index);
        reply(VhICCProfileMgrList, int32_t(header.deviceClass), spec.GetPath(),
              int32_t(header.colorSpace));
    }
    reply(kGamutViewListEnd, 0, VhString(""), 0);
}

int32_t VhGamutView::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhICCProfileMgrList:
        SendProfileList(message.GetTarget());
        break;
    case VhGamutViewLightness:
        // Lightness affects only the slices and the data points among them, so the 3-D scene is
        // not rebuilt.
        m_Lightness = value1;
        UpdateSlices(-1);
        UpdateUI();
        break;
    case VhGamutViewProfileSet:
    {
        // The result is the last filled slot, or the slot itself if the file was already there,
        // and that slot alone is drawn in 3-D.
        const int32_t shown = SetProfile(value1, VhFileSpec(text), false);
        UpdateSlices(-1);
        Update3DView(shown);
        UpdateUI();
        break;
    }
    case VhGamutViewProfileSelect:
        // value2 is the action: 0 hides the slot, 1 shows it, 2 draws it alone in 3-D without
        // changing any flag. Other values are ignored.
        if (value2 == 2)
        {
            Update3DView(value1);
            UpdateUI();
            break;
        }
        if (value2 != 0 && value2 != 1) break;
        if (!text.IsEmpty())
        {
            SetProfile(value1, VhFileSpec(text), false);
        }
        else if (value2 == 1 && (value1 < 0 || value1 >= m_Profiles.GetCount() ||
                                 m_Profiles.PeekAt(value1).fileName.IsEmpty()))
        {
            const VhString path = AskForFile("Select File\tUntitled.icc\tICC Files (*.icc)|*.icc");
            if (!path.IsEmpty()) SetProfile(value1, VhFileSpec(path), false);
        }
        SetProfileShown(value1, value2 != 0, false);
        UpdateSlices(-1);
        Update3DView(-2);
        UpdateUI();
        break;
    case VhGamutViewProfileSetRendering:
        SetRenderingIntent(value1, value2);
        UpdateSlices(-1);
        // value1 serves both calls: -1 changes every slot and draws the first shown one, while -2
        // changes every slot and draws the comparison of slots 0 and 1.
        Update3DView(value1);
        UpdateUI();
        break;
    case VhGamutViewProfileLineColor:
    {
        if (value1 < 0) VH_THROW_MSG(VhIndexError, "A line colour needs a slot of 0 or more");
        if (m_LineColors.GetCount() <= value1) m_LineColors.SetCount(value1 + 1);
        VhRefArray<VhString> split;
        text.Split(split, ' ');
        VhRefArray<VhString> tokens;
        // Repeated blanks yield empty parts, which are dropped so that "255  0 0" still counts as
        // three numbers. Any other count leaves the colour as it is.
        for (int32_t i = 0; i < split.GetCount(); ++i)
            if (!split.PeekAt(i).IsEmpty()) tokens.Append(split.GetAt(i));
        if (tokens.GetCount() == 3)
        {
            const VhVector color(3, VhColorTypeRGB, tokens.GetAt(0).ToDouble(),
                                 tokens.GetAt(1).ToDouble(), tokens.GetAt(2).ToDouble());
            m_LineColors[value1] = color;
            // For a slot not loaded yet the colour waits in m_LineColors until SetProfile takes it
            // over.
            if (value1 < m_Profiles.GetCount())
            {
                m_Profiles[value1].lineColor = color;
                UpdateSlices(-1);
            }
        }
        UpdateUI();
        break;
    }
    case VhGamutViewCompareProfiles:
        CompareProfiles(value1, value2);
        break;
    case VhGamutViewData:
        SetData(message);
        UpdateSlices(-1);
        // value1 is the data mode here, so the slot to draw travels in value2.
        Update3DView(value2);
        UpdateUI();
        break;
    default:
        break;
    }
    return 0;
}

int32_t VhGamutViewDlg::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        // Returns at once, because the object may no longer exist after this call.
        VhCloseWindowModel(this);
        return 0;
    case VhGraphPointSelected:
    {
        double x = 0.0, y = 0.0;
        // Both coordinates must be readable, else nothing is logged. "12.346 -7" is logged as
        // "12.35 -7.00".
        if (std::sscanf(message.GetText().CStr(), "%lf %lf", &x, &y) == 2)
            SendToUI(VhCommMessage(VhAddLog, 0, 0, VhString::Format("%.2f %.2f\n", x, y), 0));
        return 0;
    }
    default:
        return VhGamutView::HandleMessage(message);
    }
}
