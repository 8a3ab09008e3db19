/*
 * Fills profiles with computed colour data: a link or abstract profile sampled from one transform
 * or from up to three separate parts, and a named colour profile from two colour matrices and a
 * list of names. Both link builders settle the source and destination types first, fill the table
 * of a temporary profile, and only then write the header and take over the finished A2B0 tag. An
 * error during sampling therefore leaves the target profile untouched.
 */
#include "VhICCProfileAuto.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileLink.h"
#include "VhICCTag.h"
#include "VhICCTagNamedColor.h"
#include "VhICCTagText.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <initializer_list>

void VhICCProfileAuto::BuildFromTrafo(VhTrafo* trafo, int32_t quality, int32_t inputEntries,
                                      int32_t outputEntries, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to build a profile from");
    const VhColorType src = trafo->GetSrcType();
    const VhColorType dst = trafo->GetDstType(src);
    const int32_t inputs = VhColorTypeChannels(src);
    // Both ends need a known channel count, since the source sets the number of grid dimensions
    // and the destination the number of values at each grid point.
    if (inputs <= 0 || VhColorTypeChannels(dst) <= 0)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a profile between colour types %s and %s",
                                      VhColorTypeName(src).CStr(), VhColorTypeName(dst).CStr())
                         .CStr());
    const int32_t grid = VhLinkGridSize(inputs, quality);
    VhTrafoList input, middle, output;
    VhSplitTrafoForLink(trafo, input, middle, output, quality);
    // The profile changes only once the table is complete: a refused size leaves it as it was.
    VhICCProfileAuto table;
    VhFillLinkTable(table, src, dst, &input, &middle, &output, inputEntries, outputEntries, grid,
                    false, progress);
    // Nothing before this call touches the profile; moving it above the table fill would leave a
    // changed header behind when the fill throws.
    SetLinkHeader(src, dst);
    AddTag(table.FindTag(VhICCSigA2B0), false);
}

void VhICCProfileAuto::BuildFromParts(VhTrafo* grid, VhTrafo* inputCurves, VhTrafo* outputCurves,
                                      int32_t gridPoints, int32_t inputEntries,
                                      int32_t outputEntries, VhProgress* progress)
{
    VhColorType src = 0, dst = 0;
    // The zero test makes the first type found win. Without a grid, RGB input curves and CMYK
    // output curves give an RGB source here and a CMYK destination in the next loop, which asks
    // the output curves before the input curves.
    for (VhTrafo* part : {grid, inputCurves, outputCurves})
        if (part && !src) src = part->GetSrcType();
    for (VhTrafo* part : {grid, outputCurves, inputCurves})
        if (part && !dst) dst = part->GetDstType(part->GetSrcType());
    if (!src || !dst)
        VH_THROW_MSG(VhArgErr, "a link from parts needs a source and a destination colour type");

    // Missing parts pass through; each given part alone fills its piece of the table.
    auto part = [](VhTrafo* given, VhColorType from, VhColorType to)
    {
        VhObjectPtr<VhTrafoList> list(new VhTrafoList(), true);
        if (given)
            list->Append(given, false);
        else
            list->Append(new VhDefaultColorTrafo(from, to), true);
        return list;
    };
    // Only the grid may change the colour type: input curves stay in the source type and output
    // curves in the destination type.
    VhObjectPtr<VhTrafoList> middle = part(grid, src, dst);
    VhObjectPtr<VhTrafoList> input = part(inputCurves, src, src);
    VhObjectPtr<VhTrafoList> output = part(outputCurves, dst, dst);
    VhICCProfileAuto table;
    VhFillLinkTable(table, src, dst, input.Get(), middle.Get(), output.Get(),
                    std::max(inputEntries, 2), std::max(outputEntries, 2), std::max(gridPoints, 2),
                    true, progress);
    SetLinkHeader(src, dst);
    AddTag(table.FindTag(VhICCSigA2B0), false);
}

void VhICCProfileAuto::SetLinkHeader(VhColorType src, VhColorType dst)
{
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    // XYZ to Lab becomes an abstract profile, while RGB to CMYK becomes a link. A rebuild finds an
    // earlier sequence tag and keeps it.
    const bool abstract = VhIsCIEColorType(src) && VhIsCIEColorType(dst);
    m_Header.deviceClass = abstract ? VhICCClassAbstract : VhICCClassLink;
    if (!abstract && !FindTag(VhICCSigProfileSequenceDesc, false))
        AddTag(new VhICCSequenceDescTag(VhICCSigProfileSequenceDesc), true);
}

void VhICCProfileBasic::BuildNamedColorProfile(const VhMatrix& device, const VhMatrix& pcs,
                                               const VhRefArray<VhString>& names)
{
    // An unknown device type is labelled CMYK, with the device values passed on unconverted. PCS
    // values, by contrast, are converted to Lab unless they are already XYZ or Lab.
    const VhColorType space =
        VhIsKnownColorType(device.GetType()) ? device.GetType() : VhColorTypeCMYK;
    const bool pcsKept = pcs.GetType() == VhColorTypeXYZ || pcs.GetType() == VhColorTypeLab;
    const VhColorType pcsType = pcsKept ? pcs.GetType() : VhColorTypeLab;
    VhObjectPtr<VhNamedColor2TypeTag> tag(new VhNamedColor2TypeTag(VhFourCC("ncl2")), true);
    tag->SetColorSpaces(space, pcsType);
    tag->SetColors(device, pcsKept ? pcs : VhConvertColorMatrix(pcsType, pcs), names);
    m_Header.deviceClass = VhICCClassNamedColor;
    m_Header.colorSpace = uint32_t(space);
    m_Header.pcs = uint32_t(pcsType);
    AddTag(tag.Get(), false);
}
