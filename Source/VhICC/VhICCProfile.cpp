#include "VhICCProfile.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhStandardColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// How far a 'wtpt' may lie from D50 (times 100) and still be D50 written in s15Fixed16 numbers.
constexpr double kD50WhiteTolerance = 0.05;

template <class T> T* TagAs(VhICCTag* tag, const char* className)
{
    return tag ? static_cast<T*>(tag->CastTo(className)) : nullptr;
}

// The ICC class of an engine rendering-intent id (relative colorimetric, saturation, absolute
// colorimetric, otherwise perceptual).
uint32_t IccIntentOf(int32_t intent)
{
    switch (intent)
    {
    case 1:
    case 17:
    case 19:
    case 27:
        return 1;
    case 2:
        return 2;
    case 3:
    case 11:
    case 12:
    case 18:
    case 26:
        return 3;
    default:
        return 0;
    }
}

VhVector ScaledXYZ(VhICCXYZTag& tag, double factor)
{
    VhVector xyz = tag.GetXYZ();
    xyz.Scale(factor);
    return xyz;
}

// The tag once fill has filled it; a failure frees it, so that no half-made tag is added.
template <class Tag, class Fill> Tag* FilledTag(Tag* tag, const Fill& fill)
{
    try
    {
        fill(tag);
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    return tag;
}
} // namespace

void VhICCSwapHeader(VhICCHeader& header)
{
    if (VhGetHostByteOrder() == VhBigEndian) return;
    for (uint32_t* word :
         {&header.size, &header.cmm, &header.version, &header.deviceClass, &header.colorSpace,
          &header.pcs, &header.magic, &header.platform, &header.flags, &header.manufacturer,
          &header.model, &header.attributes[0], &header.attributes[1], &header.renderingIntent,
          &header.creator})
        *word = VhSwap32(*word);
    VhSwap16Array(header.date, 6);
    for (int32_t& value : header.illuminant)
        value = int32_t(VhSwap32(uint32_t(value)));
}

VhICCProfileBasic::VhICCProfileBasic()
{
    std::memset(&m_Header, 0, sizeof m_Header);
    m_Header.cmm = VhFourCC("MSFT");
    m_Header.version = VhICCVersion2;
    m_Header.deviceClass = VhICCClassMonitor;
    m_Header.colorSpace = VhFourCC("RGB ");
    m_Header.pcs = VhFourCC("XYZ ");
    const VhDateTime now = VhDateTime::Now();
    const int32_t parts[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    for (int i = 0; i < 6; ++i)
        m_Header.date[i] = uint16_t(parts[i]);
    m_Header.magic = VhICCMagic;
    m_Header.platform = VhFourCC("MSFT");
    m_Header.illuminant[0] = 0x0000F6D6;
    m_Header.illuminant[1] = 0x00010000;
    m_Header.illuminant[2] = 0x0000D32D;
    m_Header.creator = VhFourCC("VnHt");
}

VhICCProfileBasic::VhICCProfileBasic(const VhICCProfileBasic& other)
    : VhObject(other), m_Header(other.m_Header), m_SourceName(other.m_SourceName)
{
    ShareTags(other);
}

VhICCProfileBasic& VhICCProfileBasic::operator=(const VhICCProfileBasic& other)
{
    if (this == &other) return *this;
    m_Header = other.m_Header;
    m_SourceName = other.m_SourceName;
    RemoveAllTags();
    ShareTags(other);
    return *this;
}

VhICCProfileBasic::~VhICCProfileBasic()
{
    for (VhICCTag* tag : m_Tags)
        tag->Release();
}

void VhICCProfileBasic::ShareTags(const VhICCProfileBasic& other)
{
    m_Tags.reserve(other.m_Tags.size());
    for (VhICCTag* tag : other.m_Tags)
    {
        tag->Retain();
        m_Tags.push_back(tag);
    }
}

VhICCHeader& VhICCProfileBasic::GetHeader()
{
    return m_Header;
}

VhString& VhICCProfileBasic::GetDescription(VhString& out)
{
    return GetTagText(out, VhICCSigDesc);
}

void VhICCProfileBasic::AddTag(VhICCTag* tag, bool adopt)
{
    if (!tag) return;
    if (!adopt) tag->Retain();
    // The vector grows before the old tag goes, so a failed allocation leaves the directory as it
    // was and the caller's reference is not lost.
    try
    {
        m_Tags.reserve(m_Tags.size() + 1);
    }
    catch (...)
    {
        tag->Release();
        VH_THROW(VhMemFullErr);
    }
    RemoveTag(tag->GetSignature());
    m_Tags.push_back(tag);
}

VhICCTag* VhICCProfileBasic::FindTag(uint32_t signature, bool validOnly)
{
    for (VhICCTag* tag : m_Tags)
        if (tag->GetSignature() == signature) return !validOnly || tag->IsValid() ? tag : nullptr;
    return nullptr;
}

int32_t VhICCProfileBasic::GetTagCount() const
{
    return int32_t(m_Tags.size());
}

VhICCTag* VhICCProfileBasic::GetTagAt(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Tags.size())) VH_THROW(VhIndexError);
    return m_Tags[size_t(index)];
}

VhString& VhICCProfileBasic::GetTagText(VhString& out, uint32_t signature)
{
    out = VhString();
    VhICCTag* tag = FindTag(signature, true);
    if (!tag) return out;
    switch (tag->GetType())
    {
    case VhICCTypeText:
        if (auto* text = TagAs<VhICCTextTag>(tag, "VhICCTextTag")) out = text->GetText();
        break;
    case VhICCTypeDesc:
        if (auto* desc = TagAs<VhICCDescriptionTag>(tag, "VhICCDescriptionTag"))
            out = desc->GetText();
        break;
    case VhICCTypeMLUC:
        if (auto* mluc = TagAs<VhICCMLUCTag>(tag, "VhICCMLUCTag")) out = mluc->GetText();
        break;
    case VhICCTypeCSED:
        if (auto* csed = TagAs<VhCSEDTag>(tag, "VhCSEDTag")) out = csed->GetText();
        break;
    default:
        break;
    }
    return out;
}

void VhICCProfileBasic::SetTagText(uint32_t signature, const VhString& text)
{
    VhICCTag* tag = FindTag(signature, true);
    if (!tag) return;
    switch (tag->GetType())
    {
    case VhICCTypeText:
        tag->SetData(text.CStr(), text.Length() + 1, VhBigEndian);
        break;
    case VhICCTypeDesc:
        if (auto* desc = TagAs<VhICCDescriptionTag>(tag, "VhICCDescriptionTag"))
            desc->SetText(text);
        break;
    case VhICCTypeMLUC:
        if (auto* mluc = TagAs<VhICCMLUCTag>(tag, "VhICCMLUCTag")) mluc->SetText(text, 0);
        break;
    default:
        break;
    }
}

void VhICCProfileBasic::RemoveAllTags()
{
    std::vector<VhICCTag*> tags;
    tags.swap(m_Tags);
    for (VhICCTag* tag : tags)
        tag->Release();
}

void VhICCProfileBasic::RemoveTag(uint32_t signature)
{
    for (auto it = m_Tags.begin(); it != m_Tags.end(); ++it)
    {
        if ((*it)->GetSignature() != signature) continue;
        VhICCTag* tag = *it;
        m_Tags.erase(it);
        tag->Release();
        return;
    }
}

void VhICCProfileBasic::RemoveTags(const std::vector<uint32_t>& signatures, bool inList)
{
    for (size_t i = m_Tags.size(); i-- > 0;)
    {
        VhICCTag* tag = m_Tags[i];
        const bool listed = std::find(signatures.begin(), signatures.end(), tag->GetSignature()) !=
                            signatures.end();
        if (listed != inList) continue;
        m_Tags.erase(m_Tags.begin() + std::ptrdiff_t(i));
        tag->Release();
    }
}

void VhICCProfileBasic::SetVersion(int32_t versionFlags)
{
    if (versionFlags & VhICCWriteVersion2)
        m_Header.version = VhICCVersion2;
    else if (versionFlags & VhICCWriteVersion4)
        m_Header.version = VhICCVersion4;
    const bool version4 = IsVersion4();

    // The new tag takes the old one's place only once it holds the text.
    auto replace = [this](auto* tag, const auto& fill) { AddTag(FilledTag(tag, fill), true); };

    if (VhICCTag* desc = FindTag(VhICCSigDesc, true))
    {
        if (desc->GetType() == VhICCTypeDesc && version4)
        {
            if (auto* old = TagAs<VhICCDescriptionTag>(desc, "VhICCDescriptionTag"))
                replace(new VhICCMLUCTag(VhICCSigDesc),
                        [old](VhICCMLUCTag* tag) { tag->SetText(old->GetText(), 0); });
        }
        else if (desc->GetType() == VhICCTypeMLUC && !version4)
        {
            if (auto* old = TagAs<VhICCMLUCTag>(desc, "VhICCMLUCTag"))
                replace(new VhICCDescriptionTag(VhICCSigDesc),
                        [old](VhICCDescriptionTag* tag) { tag->SetText(old->GetText()); });
        }
    }

    if (VhICCTag* cprt = FindTag(VhICCSigCopyright, true))
    {
        if (cprt->GetType() == VhICCTypeText && version4)
        {
            if (auto* old = TagAs<VhICCTextTag>(cprt, "VhICCTextTag"))
                replace(new VhICCMLUCTag(VhICCSigCopyright),
                        [old](VhICCMLUCTag* tag) { tag->SetText(old->GetText(), 0); });
        }
        else if (cprt->GetType() == VhICCTypeMLUC && !version4)
        {
            if (auto* old = TagAs<VhICCMLUCTag>(cprt, "VhICCMLUCTag"))
                replace(new VhICCTextTag(VhICCSigCopyright),
                        [old](VhICCTextTag* tag)
                        {
                            const VhString text = old->GetText();
                            tag->SetData(text.CStr(), text.Length() + 1, VhBigEndian);
                        });
        }
    }
    for (VhICCTag* tag : m_Tags)
        SetColorantEncoding(tag);
}

void VhICCProfileBasic::SetColorantEncoding(VhICCTag* tag) const
{
    auto* table = TagAs<VhColorantTableTag>(tag, "VhColorantTableTag");
    if (!table) return;
    // A link's colourant values are Lab whatever its connection space.
    const VhColorType type =
        m_Header.deviceClass == VhICCClassLink ? VhColorTypeLab : VhColorType(m_Header.pcs);
    table->SetPCSEncoding(IsVersion4(), type);
}

VhString& VhICCProfileBasic::GetSourceName(VhString& out) const
{
    out = m_SourceName;
    return out;
}

void VhICCProfileBasic::SetSourceName(const VhString& name)
{
    m_SourceName = name;
}

void VhICCProfileBasic::GetProfileID(uint8_t id[16]) const
{
    std::memcpy(id, m_Header.profileID, sizeof m_Header.profileID);
}

void VhICCProfileBasic::SetProfileID(const uint8_t id[16])
{
    std::memcpy(m_Header.profileID, id, sizeof m_Header.profileID);
}

VhString VhICCProfileBasic::GetSummaryText()
{
    return VhString();
}

void VhICCProfileBasic::SetRenderingIntent(int32_t intent)
{
    m_Header.renderingIntent = IccIntentOf(intent);
}

VhDateTime VhICCProfileBasic::GetCreationDate() const
{
    const uint16_t* d = m_Header.date;
    return VhDateTime(d[0], d[1], d[2], d[3], d[4], d[5]);
}

void VhICCProfile::SetTagText(uint32_t signature, const VhString& text)
{
    if (FindTag(signature, true))
        VhICCProfileBasic::SetTagText(signature, text);
    else
        SetTextTag(signature, text);
}

void VhICCProfile::SetTextTag(uint32_t signature, const VhString& text)
{
    AddTag(FilledTag(new VhICCTextTag(signature), [&](VhICCTextTag* tag)
                     { tag->SetData(text.CStr(), text.Length() + 1, VhBigEndian); }),
           true);
}

void VhICCProfile::SetDescriptionTag(const VhString& text, uint32_t language)
{
    AddTag(FilledTag(new VhICCMLUCTag(VhICCSigDesc),
                     [&](VhICCMLUCTag* tag) { tag->SetText(text, language); }),
           true);
}

void VhICCProfile::SetCopyrightTag(const VhString& text, uint32_t language)
{
    AddTag(FilledTag(new VhICCMLUCTag(VhICCSigCopyright),
                     [&](VhICCMLUCTag* tag) { tag->SetText(text, language); }),
           true);
}

void VhICCProfile::SetXYZTag(uint32_t signature, const VhVector& color)
{
    // An untyped colour is taken as XYZ already, as the tag takes it.
    VhVector xyz = color.GetType() == VhColorTypeNone || color.GetType() == VhColorTypeXYZ
                       ? color
                       : VhConvertColor(VhColorTypeXYZ, color);
    xyz.Scale(0.01);
    AddTag(FilledTag(new VhICCXYZTag(signature), [&](VhICCXYZTag* tag) { tag->SetXYZ(xyz); }),
           true);
}

void VhICCProfile::SetCurveTag(uint32_t signature, const VhVector& values)
{
    AddTag(FilledTag(new VhICCCurveTag(signature),
                     [&](VhICCCurveTag* tag) { tag->SetCurve(values, 0.0, 1.0); }),
           true);
}

void VhICCProfile::SetDataTagFromFile(uint32_t signature, const VhFileSpec& spec)
{
    VhBuffer buffer;
    {
        VhFile file(spec, VhFileModeRead);
        file.Open(VhFileModeRead, false, true);
        VhCopyStream(file, buffer, 0, 1024);
        file.Close();
    }
    AddTag(FilledTag(new VhDataTag(signature), [&](VhDataTag* tag) { tag->SetFromBuffer(buffer); }),
           true);
}

void VhICCProfile::GetPrimaries(VhVector& red, VhVector& green, VhVector& blue)
{
    auto* r = TagAs<VhICCXYZTag>(FindTag(VhICCSigRedXYZ, true), "VhICCXYZTag");
    auto* g = TagAs<VhICCXYZTag>(FindTag(VhICCSigGreenXYZ, true), "VhICCXYZTag");
    auto* b = TagAs<VhICCXYZTag>(FindTag(VhICCSigBlueXYZ, true), "VhICCXYZTag");
    if (!r || !g || !b) throw VhError(VhMissingICCTag, "VhMissingICCTag", "VhICCProfile", __LINE__);
    red = ScaledXYZ(*r, 100.0);
    green = ScaledXYZ(*g, 100.0);
    blue = ScaledXYZ(*b, 100.0);
}

VhVector& VhICCProfile::GetMediaBlackPoint(VhVector& out, bool compute)
{
    if (auto* bkpt = TagAs<VhICCXYZTag>(FindTag(VhICCSigBlackPoint, true), "VhICCXYZTag"))
        out = ScaledXYZ(*bkpt, 100.0);
    else if (compute)
        ComputeBlackPoint(out, 0, 3);
    else
        out = VhBlackXYZ();
    return out;
}

VhVector& VhICCProfile::GetMediaWhitePoint(VhVector& out, bool monitor)
{
    out = VhD50XYZ();
    if (monitor && m_Header.deviceClass == VhICCClassMonitor) return out;
    if (auto* wtpt = TagAs<VhICCXYZTag>(FindTag(VhICCSigWhitePoint, true), "VhICCXYZTag"))
        out = ScaledXYZ(*wtpt, 100.0);
    return out;
}

VhVector& VhICCProfile::GetDisplayWhitePoint(VhVector& out)
{
    GetMediaWhitePoint(out, false);
    if (m_Header.deviceClass != VhICCClassMonitor || (m_Header.version >> 24) < 4) return out;
    // A 'wtpt' other than D50 breaks the rule; it is taken for the display's white as it stands.
    const VhVector& d50 = VhD50XYZ();
    for (int32_t c = 0; c < 3; ++c)
        if (std::fabs(out.GetValue(c) - d50.GetValue(c)) > kD50WhiteTolerance) return out;
    auto* chad =
        TagAs<VhChromaticAdaptationTag>(FindTag(VhICCSigChad, true), "VhChromaticAdaptationTag");
    if (!chad) return out;
    VhMatrix back;
    chad->GetMatrix().Invert(back, false);
    if (back.GetRows() != 3 || back.GetCols() != 3) return out;
    double adapted[3];
    for (int32_t r = 0; r < 3; ++r)
        adapted[r] = back(r, 0) * out.GetValue(0) + back(r, 1) * out.GetValue(1) +
                     back(r, 2) * out.GetValue(2);
    out = VhVector(3, VhColorTypeXYZ, adapted[0], adapted[1], adapted[2]);
    return out;
}

VhVector& VhICCProfile::GetLuminance(VhVector& out)
{
    auto* lumi = TagAs<VhICCXYZTag>(FindTag(VhICCSigLuminance, true), "VhICCXYZTag");
    if (!lumi) return GetDisplayWhitePoint(out);
    out = lumi->GetXYZ();
    if (out.GetValue(0) > 0.0 && out.GetValue(2) > 0.0) return out;
    const double y = out.GetValue(1);
    GetDisplayWhitePoint(out);
    // A white without luminance cannot be scaled; it stays the answer.
    if (out.GetValue(1) != 0.0) out.Scale(y / out.GetValue(1));
    return out;
}

VhICCProfileSpec::VhICCProfileSpec(const VhFileSpec& spec) : VhFileSpec(spec) {}

VhICCProfileSpec::VhICCProfileSpec(VhICCProfile* profile, bool adopt) : m_Profile(profile)
{
    if (m_Profile && !adopt) m_Profile->Retain();
}

VhICCProfileSpec::VhICCProfileSpec(const VhICCProfileSpec& other)
    : VhFileSpec(other), m_Profile(other.m_Profile)
{
    if (m_Profile) m_Profile->Retain();
}

VhICCProfileSpec& VhICCProfileSpec::operator=(const VhICCProfileSpec& other)
{
    if (this == &other) return *this;
    VhFileSpec::operator=(other);
    if (other.m_Profile) other.m_Profile->Retain();
    if (m_Profile) m_Profile->Release();
    m_Profile = other.m_Profile;
    return *this;
}

VhICCProfileSpec::~VhICCProfileSpec()
{
    if (m_Profile) m_Profile->Release();
}

VhICCProfile* VhICCProfileSpec::GetProfile() const
{
    if (m_Profile)
    {
        m_Profile->Retain();
        return m_Profile;
    }
    auto* profile = new VhICCProfile;
    try
    {
        profile->ReadFile(*this, VhICCReadAll);
    }
    catch (...)
    {
        profile->Release();
        throw;
    }
    return profile;
}
