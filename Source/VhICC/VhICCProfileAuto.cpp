#include "VhICCProfileAuto.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagText.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

#include <cmath>

namespace
{
// The limits of an 'mft2' tag: one byte of grid points, at most 4096 curve entries.
constexpr int32_t kMaxGrid = 255;
constexpr int32_t kMaxEntries = 4096;
// Beyond this many grid nodes a table is no longer a profile anyone can load.
constexpr double kMaxNodes = 1e8;
} // namespace

void VhICCProfileAuto::BuildFromTrafo(VhTrafo* trafo, int32_t grid, int32_t inputEntries,
                                      int32_t outputEntries, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to build a profile from");
    const VhColorType src = trafo->GetSrcType();
    const VhColorType dst = trafo->GetDstType(src);
    const int32_t inputs = VhColorTypeChannels(src);
    const int32_t outputs = VhColorTypeChannels(dst);
    if (inputs <= 0 || outputs <= 0)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a profile between colour types %s and %s",
                                      VhColorTypeName(src).CStr(), VhColorTypeName(dst).CStr())
                         .CStr());
    if (grid < 2 || grid > kMaxGrid || std::pow(double(grid), inputs) > kMaxNodes)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a grid of %d points for %d channels", grid, inputs).CStr());
    if (inputEntries < 2 || inputEntries > kMaxEntries || outputEntries < 2 ||
        outputEntries > kMaxEntries)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("curves of %d and %d entries", inputEntries, outputEntries).CStr());

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(trafo, false);
    VhNormalizeTrafoList(*chain);
    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(VhICCSigA2B0), true);
    tag->Allocate16(inputs, outputs, inputEntries, outputEntries, grid);
    tag->ResetToDefault(src, dst);
    tag->SetGridFrom(chain.Get(), progress);

    // The profile changes only once the table is complete.
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    const bool abstract = VhIsCIEColorType(src) && VhIsCIEColorType(dst);
    m_Header.deviceClass = abstract ? VhICCClassAbstract : VhICCClassLink;
    if (!abstract && !FindTag(VhICCSigProfileSequenceDesc, false))
        AddTag(new VhICCSequenceDescTag(VhICCSigProfileSequenceDesc), true);
    AddTag(tag.Get(), false);
}
