/*
 * Finds the tag that holds a profile's chart text, cuts the text out of it and reads the best
 * matching block into a matrix. The text is parsed at least twice when it has a usable block: once
 * to list the colour types it contains, then once per block tried. The first block that yields
 * columns ends the search, and its reflectances are finally brought to fractions.
 */
#include "VhProfileTargetData.h"

#include "VhColors.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhIT8Reader.h"
#include "VhString.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reflectance with a middle sample above this is taken to be in percent.
constexpr double PercentThreshold = 5.0;

// The measurements flag matters only for the last choice, since the two chart tags come first for
// either kind of data.
VhICCTag* ChooseTag(VhICCProfileBasic& profile, int32_t flags)
{
    // The private tags have no registered type, so every tag is taken as stored.
    if (flags & VhTargetDataPreferTrg2)
        if (VhICCTag* tag = profile.FindTag(VhICCSigCharTarget2, false)) return tag;
    if (VhICCTag* tag = profile.FindTag(VhICCSigCharTarget, false)) return tag;
    return profile.FindTag(flags & VhTargetDataMeasurements ? VhICCSigCIEData : VhICCSigDeviceData,
                           false);
}

// The tag's bytes up to the first zero byte (a 'text' element ends with one).
VhString TagText(VhICCTag& tag)
{
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    if (!data || size <= 0) return VhString();
    const void* end = std::memchr(data, 0, static_cast<size_t>(size));
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data)
                              : static_cast<size_t>(size);
    return VhString(reinterpret_cast<const char*>(data), static_cast<int32_t>(length));
}

// Reads into a matrix of its own, so out keeps its content when the block has no columns and the
// caller can try the next type.
bool ReadBlock(VhMatrix& out, const VhString& text, VhColorType type, VhDataBase* keywords)
{
    VhMatrix block;
    IT8Format2MatrixReader reader(block, type, keywords, false);
    reader.ReadString(text);
    if (block.GetCols() == 0) return false;
    out = block;
    return true;
}

void ScalePercentSpectra(VhMatrix& m)
{
    if (m.GetType() != VhColorTypeRefl || m.GetRows() == 0) return;
    const int32_t middle = m.GetRows() / 2;
    double largest = 0.0;
    for (int32_t c = 0; c < m.GetCols(); ++c)
        largest = std::max(largest, m.Get(middle, c));
    if (largest > PercentThreshold) m.Scale(0.01);
}
} // namespace

VhMatrix& VhReadProfileTargetData(VhMatrix& out, VhICCProfileBasic& profile, int32_t flags,
                                  VhDataBase* keywords)
{
    out = VhMatrix();
    VhICCTag* tag = ChooseTag(profile, flags);
    if (!tag) return out;
    const VhString text = TagText(*tag);
    if (text.IsEmpty()) return out;
    const VhICCHeader& header = profile.GetHeader();
    const VhColorType wanted = (flags & VhTargetDataMeasurements) ? VhColorType(header.pcs)
                                                                  : VhColorType(header.colorSpace);

    IT8FormatInfoReader info(nullptr);
    // Names the tag as the source of the text, which has no file name of its own.
    info.SetSourceName(
        VhString::Format("the '%s' tag", VhString().SetFourCC(tag->GetSignature()).CStr()));
    info.ReadString(text);
    const VhRefArray<int32_t> found = info.GetFoundTypes();

    // Three passes from the best to the loosest match, each skipped once a block was read: a CIE
    // block when the wanted type is CIE, then the exact type, then a compatible one. Within a pass
    // the order of the found types decides.
    bool done = false;
    if (VhIsCIEColorType(wanted))
        for (int32_t i = 0; !done && i < found.GetCount(); ++i)
            if (VhIsCIEColorType(VhColorType(found.GetAt(i))))
                done = ReadBlock(out, text, VhColorClassCIE, keywords);
    for (int32_t i = 0; !done && i < found.GetCount(); ++i)
        if (VhColorType(found.GetAt(i)) == wanted) done = ReadBlock(out, text, wanted, keywords);
    for (int32_t i = 0; !done && i < found.GetCount(); ++i)
        if (VhColorTypesCompatible(VhColorType(found.GetAt(i)), wanted))
            done = ReadBlock(out, text, VhColorType(found.GetAt(i)), keywords);
    ScalePercentSpectra(out);
    return out;
}
