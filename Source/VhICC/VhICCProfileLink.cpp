#include "VhICCProfileLink.h"

#include "VhBuildColorModel.h"
#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTag.h"
#include "VhICCLutTrafo.h"
#include "VhICCTagLut.h"
#include "VhICCTagText.h"
#include "VhLinearizationCurveTools.h"
#include "VhLinearizeGridPoints.h"
#include "VhLinkGenericTrafo.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhStatistics.h"
#include "VhTrafoList.h"

#include <cmath>
#include <initializer_list>

VhICCProfileLink::VhICCProfileLink()
{
    m_Header.deviceClass = VhICCClassLink;
}

void VhICCProfileLink::AddSequenceDescTag()
{
    AddTag(new VhICCSequenceDescTag(VhICCSigProfileSequenceDesc), true);
}

int32_t VhICCProfileLink::SetSequenceIdTag(VhICCProfileBasic* first, VhICCProfileBasic* second,
                                           VhICCProfileBasic* third)
{
    if (!first && !second && !third) return 0;
    auto* tag = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    try
    {
        tag->Clear();
        for (VhICCProfileBasic* profile : {first, second, third})
            if (profile) tag->AddProfile(*profile);
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    const int32_t count = tag->GetCount();
    AddTag(tag, true);
    return count;
}

void VhICCProfileLink::SetSequenceIdTagFromFiles(const VhString& first, const VhString& second,
                                                 const VhString& third)
{
    auto* tag = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
    try
    {
        tag->Clear();
        for (const VhString* path : {&first, &second, &third})
        {
            const VhFileSpec spec(*path);
            if (spec.HasFileName()) tag->AddEntry(spec.GetFileName());
        }
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    if (tag->GetCount() == 0)
    {
        tag->Release();
        return;
    }
    AddTag(tag, true);
}

namespace
{
// The limits of an 'mft2' tag: one byte of grid points, at most 4096 curve entries.
constexpr int32_t kLinkMaxGrid = 255;
constexpr int32_t kLinkMaxEntries = 4096;
// Curve entries of a table sampled from a transform.
constexpr int32_t kLinkTableEntries = 256;
// Beyond this many grid nodes a table is no longer a profile anyone can load.
constexpr double kLinkMaxNodes = 1e8;
// Pairs whose device values differ by less than this are one sample.
constexpr double kLinkDuplicateTolerance = 0.1;
// Data are curves only when the curves miss no pair by this fraction of the type's scale.
constexpr double kLinkCurvesOnlyTolerance = 0.005;
// The slope range the linearization moved out of the grid keeps, relative to its mean step.
constexpr double kLinkMinSlope = 0.1;
constexpr double kLinkMaxSlope = 10.0;

// A list that is there and has members, normalised; null otherwise.
VhTrafoList* NormalizedLinkPart(VhTrafoList* list)
{
    if (!list || list->GetCount() == 0) return nullptr;
    VhNormalizeTrafoList(*list);
    return list;
}

// The sizes an 'mft2' table can take, checked before any sampling: a transform over more
// channels than a grid can span is refused at once, not after its curves were fitted.
void CheckLinkTableSizes(VhColorType src, VhColorType dst, int32_t inputEntries,
                         int32_t outputEntries, int32_t gridPoints)
{
    const int32_t inputs = VhColorTypeChannels(src);
    const int32_t outputs = VhColorTypeChannels(dst);
    if (inputs <= 0 || outputs <= 0)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a profile between colour types %s and %s",
                                      VhColorTypeName(src).CStr(), VhColorTypeName(dst).CStr())
                         .CStr());
    if (gridPoints < 2 || gridPoints > kLinkMaxGrid ||
        std::pow(double(gridPoints), inputs) > kLinkMaxNodes)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("a grid of %d points for %d channels", gridPoints, inputs).CStr());
    if (inputEntries < 2 || inputEntries > kLinkMaxEntries || outputEntries < 2 ||
        outputEntries > kLinkMaxEntries)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("curves of %d and %d entries", inputEntries, outputEntries).CStr());
}

// The sum of the squared differences between two matrices of one size.
double LinkSquaredMisses(const VhMatrix& a, const VhMatrix& b)
{
    double sum = 0.0;
    for (int32_t j = 0; j < a.GetCols(); ++j)
        for (int32_t i = 0; i < a.GetRows(); ++i)
            sum += (a(i, j) - b(i, j)) * (a(i, j) - b(i, j));
    return sum;
}

// A new linearization of the curves, inverted.
VhColorLinearization* InvertedLinkCurves(const VhColorLinearization& curves)
{
    auto* inverse = new VhColorLinearization(curves);
    inverse->Invert();
    return inverse;
}
} // namespace

void VhFillLinkTable(VhICCProfileBasic& profile, VhColorType src, VhColorType dst,
                     VhTrafoList* input, VhTrafoList* middle, VhTrafoList* output,
                     int32_t inputEntries, int32_t outputEntries, int32_t gridPoints,
                     bool gridFirst, VhProgress* progress)
{
    CheckLinkTableSizes(src, dst, inputEntries, outputEntries, gridPoints);
    const int32_t inputs = VhColorTypeChannels(src);
    const int32_t outputs = VhColorTypeChannels(dst);

    VhTrafoList* in = NormalizedLinkPart(input);
    VhTrafoList* grid = NormalizedLinkPart(middle);
    VhTrafoList* out = NormalizedLinkPart(output);
    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(VhICCSigA2B0), true);
    tag->Allocate16(inputs, outputs, inputEntries, outputEntries, gridPoints);
    tag->ResetToDefault(src, dst);
    if (gridFirst && grid) tag->SetGridFrom(grid, progress);
    if (in) tag->SetInputCurves(in, src, dst);
    if (!gridFirst && grid) tag->SetGridFrom(grid, progress);
    if (out) tag->SetOutputCurves(out, src, dst);
    profile.AddTag(tag.Get(), false);
}

void VhICCProfile::SetA2B0FromTrafo(VhTrafo* trafo, int32_t gridPoints, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to build a table from");
    const VhColorType src = trafo->GetSrcType();
    const VhColorType dst = trafo->GetDstType(src);
    CheckLinkTableSizes(src, dst, kLinkTableEntries, kLinkTableEntries, gridPoints);
    VhTrafoList input, middle, output;
    VhSplitTrafoForLink(trafo, input, middle, output, gridPoints);
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    VhFillLinkTable(*this, src, dst, &input, &middle, &output, kLinkTableEntries, kLinkTableEntries,
                    gridPoints, false, progress);
}

void VhICCProfileLink::BuildFromTrafo(VhTrafo* trafo, int32_t inputEntries, int32_t outputEntries,
                                      int32_t gridPoints, bool split, VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to build a link from");
    VhSubProgress sub(progress, 0.0, 1.0);
    const VhColorType src = trafo->GetSrcType();
    const VhColorType dst = trafo->GetDstType(src);
    CheckLinkTableSizes(src, dst, inputEntries, outputEntries, gridPoints);
    VhTrafoList input, middle, output;
    VhSplitTrafoForLink(trafo, input, middle, output, gridPoints);
    if (split && src == dst && VhIsDeviceColorType(src))
    {
        VhColorLinearization curves(src);
        VhCalcTrafoInkLimitLinearization(curves, trafo, VhVector());
        VhRegularizeCurveSteps(curves, kLinkMinSlope, kLinkMaxSlope);
        middle.Append(new VhColorLinearization(curves), true);
        output.Prepend(InvertedLinkCurves(curves), true);
    }
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    VhFillLinkTable(*this, src, dst, &input, &middle, &output, inputEntries, outputEntries,
                    gridPoints, false, &sub);
}

void VhICCProfileLink::BuildFromTrafoInLayout(VhTrafo* trafo, VhICCLutTag& layout,
                                              int32_t inputEntries, int32_t outputEntries,
                                              VhProgress* progress)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "no transform to build a link from");
    const VhColorType src = trafo->GetSrcType();
    const VhColorType dst = trafo->GetDstType(src);
    const int32_t gridPoints = layout.GetGridPoints();
    CheckLinkTableSizes(src, dst, inputEntries, outputEntries, gridPoints);
    if (layout.GetInputChannels() != VhColorTypeChannels(src) ||
        layout.GetOutputChannels() != VhColorTypeChannels(dst))
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("a link from %s to %s in a table of %d and %d channels",
                                      VhColorTypeName(src).CStr(), VhColorTypeName(dst).CStr(),
                                      layout.GetInputChannels(), layout.GetOutputChannels())
                         .CStr());
    // Each curve transform is null where its curves change nothing; the inverses come from a
    // second copy of the same curves.
    VhObjectPtr<VhICCLutLinTrafo> inputCurves(layout.CreateInputTrafo(src), true);
    VhObjectPtr<VhICCLutLinTrafo> nodePlaces(layout.CreateInputTrafo(src), true);
    VhObjectPtr<VhICCLutLinTrafo> outputCurves(layout.CreateOutputTrafo(dst), true);
    VhObjectPtr<VhICCLutLinTrafo> nodeValues(layout.CreateOutputTrafo(dst), true);
    VhTrafoList input, middle, output;
    if (inputCurves.Get())
    {
        input.Append(inputCurves.Get(), false);
        nodePlaces->Invert();
        middle.Append(nodePlaces.Get(), false);
    }
    middle.Append(new VhNorm2ColorTrafo(src), true);
    middle.Append(trafo, false);
    middle.Append(new VhColor2NormTrafo(dst), true);
    if (outputCurves.Get())
    {
        nodeValues->Invert();
        middle.Append(nodeValues.Get(), false);
        output.Append(outputCurves.Get(), false);
    }
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    VhFillLinkTable(*this, src, dst, &input, &middle, &output, inputEntries, outputEntries,
                    gridPoints, false, progress);
}

void VhICCProfileLink::BuildFromData(const VhMatrix& input, const VhMatrix& output,
                                     VhTrafo* exception, int32_t inputEntries,
                                     int32_t outputEntries, int32_t gridPoints, bool split,
                                     VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    const VhColorType src = input.GetType();
    const VhColorType dst = output.GetType();
    if (input.GetCols() != output.GetCols() || input.GetCols() == 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("a link from %d input and %d output samples",
                                                input.GetCols(), output.GetCols())
                                   .CStr());
    CheckLinkTableSizes(src, dst, inputEntries, outputEntries, gridPoints);
    m_Header.colorSpace = uint32_t(src);
    m_Header.pcs = uint32_t(dst);
    VhMatrix in(input), out(output);
    VhAverageDuplicateSamples(in, out, kLinkDuplicateTolerance, VhAveraging(0));
    VhRemoveDuplicateColumns(in, out, kLinkDuplicateTolerance);

    bool curvesOnly = false;
    VhObjectPtr<VhColorLinearization> curves;
    // Device values to the grid's curved ones; the output curves are their inverse.
    VhObjectPtr<VhColorLinearization> toGrid;
    if (split && src == dst && VhIsDeviceColorType(src))
    {
        curves = VhObjectPtr<VhColorLinearization>(new VhColorLinearization(src), true);
        VhCalcLinearizationCurves(in, out).Compute(*curves);
        const VhMatrix predicted = curves->ApplyMatrix(in);
        // The element of largest magnitude comes with its sign. An exception needs the grid.
        curvesOnly = !exception && std::fabs(VhSubtractMatrices(out, predicted).MaxAbsValue()) <
                                       kLinkCurvesOnlyTolerance * VhColorTypeScale(src);
        // The curves come from the single-ink ramps and act on every colour of an ink: when
        // they miss the pairs more than no curves do (a few ramp patches edited), they would
        // move colours that no pair moved.
        if (!curvesOnly && LinkSquaredMisses(out, predicted) >= LinkSquaredMisses(out, in))
            curves = VhObjectPtr<VhColorLinearization>();
        if (curves.Get() && !curvesOnly)
        {
            toGrid = VhObjectPtr<VhColorLinearization>(new VhColorLinearization(src), true);
            VhCalcColorLinearization(in, out).Compute(*toGrid);
            VhRegularizeCurveSteps(*toGrid, kLinkMinSlope, kLinkMaxSlope);
            out = toGrid->ApplyMatrix(out);
            curves = VhObjectPtr<VhColorLinearization>(InvertedLinkCurves(*toGrid), true);
        }
    }

    VhTrafoList inputCurves, middle, outputCurves;
    if (!curvesOnly)
    {
        if (VhIsDeviceColorType(src))
        {
            VhLinearizeGridPoints placement;
            placement.SetFromSamples(gridPoints, in, 0);
            VhObjectPtr<VhColorLinearization> nodes(new VhColorLinearization(src), true);
            placement.SetFromLinearization(*nodes);
            middle.Append(InvertedLinkCurves(*nodes), true);
            inputCurves.Append(nodes.Get(), false);
        }
        if (exception) middle.Append(new VhSetRefVectorTrafo(exception, false), true);
        // Between device pairs the model interpolates the neighbouring pairs with convex weights:
        // it passes through every pair and stays within what its neighbours give, where a
        // fitted table rings between the pairs, against the direction of an edit.
        const bool devicePairs = VhIsDeviceColorType(src) && VhIsDeviceColorType(dst);
        middle.Append(VhBuildColorModel(in, out, devicePairs ? 1 : 0, nullptr), true);
        if (exception)
        {
            // The exception corrects device values, not the grid's curved ones.
            if (toGrid.Get()) middle.Append(curves.Get(), false);
            middle.Append(exception, false);
            if (toGrid.Get()) middle.Append(toGrid.Get(), false);
        }
    }
    if (curves.Get()) outputCurves.Append(curves.Get(), false);
    VhFillLinkTable(*this, src, dst, &inputCurves, &middle, &outputCurves, inputEntries,
                    outputEntries, gridPoints, false, &sub);
}
