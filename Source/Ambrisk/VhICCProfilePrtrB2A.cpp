/*
 * Fills the PCS-to-device tables of a printer profile from a forward device model, either by
 * fitting a lookup table to sampled pairs of PCS colour and device value or by running each grid
 * node through a chain that inverts the model. BuildB2ATag asks MakeB2ATable for a table, which
 * tries the builders in a fixed order, and adds the result to the profile. The sampling way runs
 * in two stages: SampleB2ATable gathers everything that depends on the model, then FitB2ATable
 * works from those samples alone. While samples are being kept, tables for other intents reuse the
 * device-gamut samples, the inverse's sample and the gamut hull. In the builders that compress
 * device values, the grid holds the compressed ones, and output curves with the matching expansion
 * must go with it.
 */
#include "VhICCProfilePrtr.h"

#include "VhAddRGBTrafo.h"
#include "VhChainTools.h"
#include "VhClipBlackTrafo.h"
#include "VhColorCompressionTrafo.h"
#include "VhColorLinearization.h"
#include "VhColorLutTrafo.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhEvaluateTrafo.h"
#include "VhExtrapolationTrafo.h"
#include "VhGamutMapping.h"
#include "VhICC4BlackPointTrafo.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhInkLimitTrafo.h"
#include "VhInverseBuilders.h"
#include "VhLink.h"
#include "VhModelForWorker.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhRealColorTrafo.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTrafoList.h"
#include "VhTrafoLutTrafo.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Share of the device range the colorimetric table keeps free on each side.
constexpr double B2A1Compression = 8.0 / 255.0;

// Converts into a new matrix and leaves the input as it was, so a caller can still use the samples
// in their old type.
VhMatrix ToType(VhColorType type, const VhMatrix& in)
{
    VhMatrix out;
    VhConvertColorMatrix(out, type, in);
    return out;
}

// A negative amount expands. The map v -> x + (1 - 2x)v is undone by the same map with the amount
// -x / (1 - 2x), which is how the builders derive their expansions: 8/255 is undone by -8/239,
// about -0.0335.
VhObjectPtr<VhColorCompressionTrafo> Compression(VhColorType type, double amount,
                                                 int32_t mode = VhColorCompressionTrafo::ModeScale)
{
    VhObjectPtr<VhColorCompressionTrafo> trafo(new VhColorCompressionTrafo(type, type), true);
    trafo->SetCompression(amount, mode);
    return trafo;
}

// Keeps the model's results defined for the compressed values beyond the device range.
VhObjectPtr<VhExtrapolationTrafo> Extrapolation(VhTrafo* trafo, int32_t mode)
{
    VhObjectPtr<VhExtrapolationTrafo> extrapolation(new VhExtrapolationTrafo(), true);
    extrapolation->SetTrafo(trafo, false);
    extrapolation->SetMode(mode);
    return extrapolation;
}

// Throws instead of returning null, so callers can put the result straight into a chain. A sample
// passed in is handed on to the inverse's creation, which lets several inverses of one model work
// from the same one.
VhObjectPtr<VhTrafo> Inverse(VhTrafoList* model, int32_t method, VhTrafo* separation,
                             VhTrafo* generation, VhInverseSample* sample = nullptr)
{
    VhObjectPtr<VhTrafo> inverse(
        VhCreateInverseTrafo(model, method, separation, generation, sample), true);
    if (!inverse.Get()) VH_THROW_MSG(VhPtrInvalid, "no inverse of the device model");
    return inverse;
}
} // namespace

// Device values come first and their colours are computed from them by the model, so the pairs
// need no search except above three channels. The colours stay as the model gives them, without
// any intent's rendering, which is why tables of different intents can share one result.
void VhSampleDeviceGamutColors(VhDeviceGamutSamples& out, int32_t grid, VhTrafoList* forward,
                               VhTrafo* separation, VhTrafo* generation, VhProgress* progress)
{
    if (!forward) VH_THROW_MSG(VhPtrInvalid, "no device model to sample");
    // Fewer steps than the table has: a grid of 33 gives 33 / 4 + 3 = 11 steps per channel, and
    // the cap of 17 is reached from a grid of 56 on.
    const int32_t steps = std::min(grid / 4 + 3, 17);
    const VhColorType type = forward->GetSrcType();
    const int32_t channels = VhColorTypeChannels(type);
    VhSubProgress sub(progress, 0.0, 1.0);
    // One sample serves this inverse and the workers' inverses further down, so it has to stay
    // alive until the round trips are done.
    VhInverseSample sample;
    sample.modelForWorker = [forward] { return VhModelForWorker(*forward); };
    VhObjectPtr<VhTrafo> inverse;
    // Up to three channels the device values come straight from a grid, so no inverse is made and
    // the pointer stays null; the branches that use it run with four or more channels only.
    if (channels > 3) inverse = Inverse(forward, 2, separation, generation, &sample);

    // Zero without a separation, otherwise the number of channels it delivers when CMY is assumed
    // for an unset target type.
    const int32_t separated =
        separation ? VhColorTypeChannels(separation->GetDstType(VhColorTypeCMY)) : 0;
    // Three ways to get device values follow. A CMY grid goes through the separation or the
    // generation if one fits the channel count; otherwise up to three channels take a plain grid,
    // and four or more take a round trip through model and inverse. A separation whose channel
    // count differs from that of a device with up to three channels is passed over.
    VhMatrix device;
    if ((channels <= 3 && separation && separated == channels) || (channels == 4 && separation) ||
        (channels >= 4 && generation))
    {
        VhMakeGridChart(device, VhColorTypeCMY, steps);
        // The separation answers without changing (the inverses share it too): every worker asks
        // the one.
        if (separation)
            device = VhApplyMatrixSplit(
                device,
                VhWorkerChains(device.GetCols(), [&] { return VhObjectPtr<VhTrafo>(separation); }),
                nullptr);
        // The generation runs only while channels are still lacking: plain CMY has 3 rows and is
        // lifted to the device's channels, but a separation that already gave 4 rows for a CMYK
        // device is left as it is.
        if (generation && device.GetRows() < channels) device = generation->ApplyMatrix(device);
        device = ToType(type, device);
    }
    else if (channels <= 3)
    {
        VhMakeGridChart(device, channels == 3 ? VhColorTypeCMY : type, steps);
        device = ToType(type, device);
    }
    else
    {
        // With neither a fitting separation nor a generation, a temporary generation spreads a
        // 9-step CMY grid over the device's inks. Model and inverse then replace those values by
        // the ones the inverse itself chooses for the same colours, so that the samples agree with
        // the inks the inverse gives elsewhere.
        VhObjectPtr<VhMultvEradeGeneration> temporary(new VhMultvEradeGeneration(2, 0, 0), true);
        temporary->SetupFromDevice(forward);
        VhMatrix cmy;
        VhMakeGridChart(cmy, VhColorTypeCMY, 9);
        device = inverse->ApplyMatrix(forward->ApplyMatrix(temporary->ApplyMatrix(cmy)));
        device = ToType(type, device);
    }
    // Only CMYK has the extra samples below, whose searches get most of the progress.
    sub.ContinueTo(type == VhColorTypeCMYK ? 0.2 : 1.0);
    // Computed before the extra device values are joined on, so this matrix covers the grid part
    // alone.
    VhMatrix colors = VhApplyModelSplit(*forward, device, &sub);
    VhMatrix extraColors;

    // Adds CMYK samples that mix a middle amount of black with at least one full chromatic ink.
    if (type == VhColorTypeCMYK)
    {
        VhMatrix cmyk;
        VhMakeGridChart(cmyk, VhColorTypeCMYK, 6);
        VhMatrix kept(4, 0, VhColorTypeCMYK);
        VhRefArray<VhVector> columns;
        for (int32_t c = 0; c < cmyk.GetCols(); ++c)
        {
            const double k = cmyk(3, c);
            const double top = std::max({cmyk(0, c), cmyk(1, c), cmyk(2, c)});
            // With six even steps the levels are 0, 20, 40, 60, 80 and 100. This keeps black at 20
            // to 80 where C, M or Y is at 100: 4 * (216 - 125) = 364 columns. The margins of 0.1
            // absorb rounding in the levels.
            if (k > 19.9 && k <= 80.1 && top >= 99.9) columns.Append(cmyk.GetColumn(c));
        }
        if (columns.GetCount() > 0)
        {
            kept = VhMatrix(4, columns.GetCount(), VhColorTypeCMYK);
            for (int32_t c = 0; c < columns.GetCount(); ++c)
                kept.SetColumn(c, columns.GetAt(c));
            sub.ContinueTo(1.0);
            // The link's searches run on every processor, each worker round-tripping through a
            // model and an inverse of its own; a model that cannot be copied keeps them on one.
            constexpr int32_t quality = 6;
            // Points per channel of the link, not of the table: within this block the name hides
            // the parameter.
            const int32_t grid = VhLinkGridSize(channels, quality);
            // The first chain uses the caller's model and inverse, and the loop adds one for each
            // copy of the model. Without copies the first one remains alone, so front() is valid
            // in either case. The node count, grid to the fourth power, is multiplied in 64 bits.
            std::vector<VhObjectPtr<VhTrafoList>> roundTrips{
                VhObjectPtr<VhTrafoList>(new VhTrafoList(forward, inverse.Get()), true)};
            for (const VhObjectPtr<VhTrafoList>& model :
                 VhModelCopiesForWorkers(*forward, int64_t(grid) * grid * grid * grid))
                roundTrips.emplace_back(
                    new VhTrafoList(model.Get(),
                                    Inverse(forward, 2, separation, generation, &sample).Get()),
                    true);
            VhLinkChainThroughInverse(roundTrips, quality, 2, &sub);
            // The device values are what the round trip returns for the kept ones, while the
            // colours below are the model's for the kept values themselves. Both have one column
            // per kept sample, in the same order.
            const VhMatrix extraDevice = ToType(type, roundTrips.front()->ApplyMatrix(kept));
            extraColors = VhApplyModelSplit(*forward, kept, nullptr);
            // Grid samples first, extra samples after them: RenderedDeviceGamut joins the colours
            // in this order, and column n of one must belong to column n of the other.
            device = VhJoinMatrixColumns(device, extraDevice);
        }
    }
    // The output is written only here, so an error during sampling or searching leaves it as the
    // caller passed it.
    out.device = device;
    out.gridColors = colors;
    out.extraColors = extraColors;
}

namespace
{
// The samples' PCS colours: each part through the rendering on its own, as they were made, each
// worker through a rendering of its own.
VhMatrix RenderedDeviceGamut(const VhDeviceGamutSamples& samples,
                             const std::function<VhObjectPtr<VhTrafo>()>& makeMediaToPCS)
{
    // The rendering goes from media to PCS and the result is turned into Lab, the type in which
    // the out-of-gamut samples are delivered too; the two sets are joined later.
    const auto rendered = [&](const VhMatrix& colors)
    {
        return ToType(
            VhColorTypeLab,
            VhApplyMatrixSplit(colors, VhWorkerChains(colors.GetCols(), makeMediaToPCS), nullptr));
    };
    VhMatrix pcs = rendered(samples.gridColors);
    // The order has to stay grid, then extra, to match the columns of the device matrix.
    if (samples.extraColors.GetCols() > 0)
        pcs = VhJoinMatrixColumns(pcs, rendered(samples.extraColors));
    return pcs;
}
} // namespace

// Here the PCS colours come first and the device values are searched for. Each worker's chain
// renders a colour to the media, pulls it towards the gamut and inverts the model. What is
// returned is the colour before that rendering, so a table fitted to the pairs contains rendering
// and gamut mapping in one.
void VhSampleOutOfGamut(int32_t grid, VhMatrix& pcsSamples, VhMatrix& deviceSamples,
                        VhTrafoList* forward,
                        const std::function<VhObjectPtr<VhTrafo>()>& makePcsToMedia,
                        VhTrafo* separation, VhTrafo* generation, int32_t outOfGamutMethod,
                        VhProgress* progress, VhOutOfGamutShared* shared)
{
    if (!forward) VH_THROW_MSG(VhPtrInvalid, "no device model to sample");
    // For a grid of 33 this gives 11 steps per RGB channel, 17 per Lab channel and 65 greys. The
    // first two are capped at 17 to bound the number of searches; the greys have 65 as a minimum
    // and grow with larger grids.
    const int32_t rgbSteps = std::min(grid / 4 + 3, 17);
    const int32_t labSteps = std::min(grid, 17);
    const int32_t grayCount = std::max(grid, 65);
    const VhColorType type = forward->GetSrcType();
    VhSubProgress sub(progress, 0.0, 1.0);

    VhMatrix rgb;
    VhMakeGridChart(rgb, VhColorTypeRGB, rgbSteps);
    VhMatrix rgbLab = VhApplyMatrixSplit(
        rgb,
        VhWorkerChains(rgb.GetCols(),
                       [] {
                           return VhObjectPtr<VhTrafo>(
                               new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, 2), true);
                       }),
        nullptr);
    // Neutral patches are dropped from both charts, as the grey axis gets a finer ramp of its own
    // below. RGB and Lab values are filtered together so that their columns stay paired.
    VhPatchFilter(&rgb, &rgbLab).RemoveByClass(0, VhPatchNeutral, 1.0);
    VhMatrix lab;
    VhMakeGridChart(lab, VhColorTypeLab, labSteps);
    VhPatchFilter(&lab, &lab).RemoveByClass(0, VhPatchNeutral, 1.0);

    // The searches of the inverse take the time, so they run on every processor; an inverse keeps
    // its search state in itself, so each worker gets one of its own, all searching one sample of
    // the model.
    // The first one's sample of the model is made on every processor too; the copies of the model
    // are asked for only during the call.
    VhInverseSample own;
    VhInverseSample& sample = shared ? shared->sample : own;
    // The function holds a bare pointer to the model, and a shared sample outlives this call. It
    // is therefore cleared on both ways out, after the inverses are made and when making them
    // throws.
    sample.modelForWorker = [forward] { return VhModelForWorker(*forward); };
    std::vector<VhObjectPtr<VhTrafo>> inverses;
    try
    {
        // The number of workers follows the larger of the two colour sets, since the same chains
        // serve both.
        inverses = VhCreateInverseTrafos(
            forward, outOfGamutMethod, separation, generation,
            VhSplitApplyThreads(std::max(rgbLab.GetCols(), lab.GetCols())), &sample);
    }
    catch (...)
    {
        sample.modelForWorker = nullptr;
        throw;
    }
    sample.modelForWorker = nullptr;
    if (!inverses.front().Get()) VH_THROW_MSG(VhPtrInvalid, "no inverse of the device model");
    // Each worker renders its colours to the media with a rendering of its own and pulls those
    // near the gamut onto it before its inverse looks them up; the pull asks the one hull, which
    // answers without changing.
    VhObjectPtr<VhTrafo> nearGamut = shared ? shared->nearGamut : VhObjectPtr<VhTrafo>();
    // Without a kept hull one is made from the model, and it is stored for the next call if the
    // caller shares parts.
    if (!nearGamut.Get())
    {
        const auto modelForWorker = [forward]
        { return VhObjectPtr<VhTrafo>(VhModelForWorker(*forward).Get()); };
        nearGamut = VhObjectPtr<VhTrafo>(new VhMapNearGamutTrafo(forward, modelForWorker), true);
        if (shared) shared->nearGamut = nearGamut;
    }
    // The renderings are kept apart from the search chains because the grey axis uses them again,
    // without the pull onto the hull.
    std::vector<VhObjectPtr<VhTrafo>> searches, renderings;
    for (const VhObjectPtr<VhTrafo>& inverse : inverses)
    {
        VhObjectPtr<VhTrafo> rendering = makePcsToMedia();
        if (!rendering.Get()) VH_THROW_MSG(VhPtrInvalid, "no rendering to the media");
        renderings.push_back(rendering);
        // The vector owns the list from the next line on; the bare pointer is only for filling it.
        auto* search = new VhTrafoList();
        searches.emplace_back(search, true);
        search->Append(new VhRealColorTrafo(), true);
        search->Append(rendering.Get(), false);
        search->Append(nearGamut.Get(), false);
        search->Append(inverse.Get(), false);
    }

    // A search takes tens of microseconds to milliseconds and starts from its own colour alone:
    // shorter pieces leave less of a job's end to the last workers.
    constexpr int32_t searchPieceColumns = 8;
    sub.ContinueTo(0.3);
    const VhMatrix rgbDevice = VhApplyMatrixSplit(rgbLab, searches, &sub, searchPieceColumns);
    sub.ContinueTo(0.8);
    const VhMatrix labDevice = VhApplyMatrixSplit(lab, searches, &sub, searchPieceColumns);

    // Runs from white to black in order, as the chains are applied along it as a path. With 65
    // greys and both ends included, neighbours lie 100 / 64 = 1.5625 apart in L*.
    VhMatrix gray;
    VhMakeColorRamp(gray, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0),
                    VhVector(3, VhColorTypeLab, 0.0, 0.0, 0.0), grayCount, 0);
    // The grey axis goes along the workers' renderings and inverses; a multicolour printer's
    // needs an inverse with a generation of its own, on the calling thread.
    std::vector<VhObjectPtr<VhTrafo>> grayChains;
    // Above four channels there is a single chain, so the whole axis is walked by one inverse. Its
    // holders end with this block, and the chain has to keep the inverse alive for the call below.
    if (VhColorTypeChannels(type) > 4)
    {
        VhObjectPtr<VhMultvEradeGeneration> own(new VhMultvEradeGeneration(5, -1, -1), true);
        own->SetupFromDevice(forward);
        VhObjectPtr<VhTrafo> grayInverse =
            Inverse(forward, outOfGamutMethod, separation, own.Get());
        grayChains.emplace_back(new VhTrafoList(renderings.front().Get(), grayInverse.Get()), true);
    }
    else
        for (size_t w = 0; w < inverses.size(); ++w)
            grayChains.emplace_back(new VhTrafoList(renderings[w].Get(), inverses[w].Get()), true);
    sub.ContinueTo(1.0);
    const VhMatrix grayDevice = VhApplyAlongPath(grayChains, gray);

    // Both matrices are joined in the order RGB sweep, Lab grid, greys. Columns are paired by
    // position alone, so a change to one order needs the same change in the other.
    pcsSamples =
        VhJoinMatrixColumns(VhJoinMatrixColumns(ToType(VhColorTypeLab, rgbLab), lab), gray);
    deviceSamples =
        VhJoinMatrixColumns(VhJoinMatrixColumns(ToType(type, rgbDevice), ToType(type, labDevice)),
                            ToType(type, grayDevice));
}

// True for the perceptual and saturation tables of a version 4 profile. NewB2ATable and
// AppendICC4BlackSteps both ask here, so the curves and the chain cannot disagree for one
// signature.
bool VhICCProfilePrtr::UsesICC4BlackScaling(uint32_t signature) const
{
    return signature != VhICCSigB2A1 && IsVersion4();
}

// Counterpart of the input curves set in NewB2ATable. Those rescale L* before the grid is looked
// up, so a chain evaluated at the nodes first undoes that scaling and then moves the perceptual
// black point to zero. A table made without black scaling must not get these steps.
void VhICCProfilePrtr::AppendICC4BlackSteps(VhTrafoList& chain, uint32_t signature) const
{
    if (!UsesICC4BlackScaling(signature)) return;
    chain.Append(new VhZeroToICC4LScalingTrafo(), true);
    chain.Append(new VhICC4ToZeroPerceptualBlackPointTrafo(), true);
}

// The legacy encoding stores L* = 100 as 65280 of 65535, which is 256/257; on 258 entries,
// numbered 0 to 257, that is entry 256 exactly, so white needs no interpolation in the input
// curve.
VhICCLutTag* VhICCProfilePrtr::NewB2ATable(uint32_t signature, int32_t grid, bool blackScaling)
{
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(signature), true);
    // 258 entries put the legacy 16-bit encoding of L* = 100 exactly on an entry.
    tag->Allocate16(3, VhColorTypeChannels(space), 258, 256, grid);
    tag->ResetToDefault(pcs, space);
    if (blackScaling && UsesICC4BlackScaling(signature))
    {
        // Curves work on normalised values, so L* is scaled between a conversion to Lab and one
        // back.
        VhObjectPtr<VhTrafoList> curves(
            new VhTrafoList(new VhNorm2ColorTrafo(VhColorTypeLab), new VhICC4ToZeroLScalingTrafo(),
                            new VhColor2NormTrafo(VhColorTypeLab), nullptr, nullptr, nullptr, true),
            true);
        tag->SetInputCurves(curves.Get(), pcs, space);
    }
    // The holder gives up its reference at the end of the method; the extra one is what the caller
    // receives and has to adopt. The builders below return their tables in the same way.
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}

// Call this after the grid is filled, or the filling overwrites the nodes. The colours must be in
// the form the grid stores, so compressed if the table's output curves expand. An even grid has no
// middle node on the a and b axes and is left alone.
void VhICCProfilePrtr::PinGridNodes(VhICCLutTag& tag, const VhVector& white,
                                    const VhVector& black) const
{
    const int32_t n = tag.GetGridPoints();
    if (GetHeader().pcs != VhFourCC("Lab ") || n % 2 == 0) return;
    // The first channel, L*, varies slowest. With n = 33 and half = 16, white is at L* index 32:
    // 16 + 33 * (33 * 32 + 16) = 35392 of 35937 nodes. Black is at L* index 0: 16 * 34 = 544.
    const int32_t half = n / 2;
    VhVector norm;
    tag.SetGridEntry(half + n * (n * (n - 1) + half), VhColorToNorm(norm, white));
    if (black.GetSize() > 0) tag.SetGridEntry(half * (n + 1), VhColorToNorm(norm, black));
}

void VhICCProfilePrtr::BuildB2ATag(VhTrafo* forward, uint32_t signature, int32_t outOfGamutMethod,
                                   VhTrafo* separation, int32_t grid, VhProgress* progress)
{
    VhObjectPtr<VhICCLutTag> tag(
        MakeB2ATable(forward, signature, outOfGamutMethod, separation, grid, progress), true);
    AddTag(tag.Get(), false);
}

// Each later builder runs only while there is no table yet. The sampling builder gives null only
// for the cases already refused in the first line, so with its option set it always decides the
// table or throws, and the inverting builders serve profiles with the option cleared.
VhICCLutTag* VhICCProfilePrtr::MakeB2ATable(VhTrafo* forward, uint32_t signature,
                                            int32_t outOfGamutMethod, VhTrafo* separation,
                                            int32_t grid, VhProgress* progress)
{
    if (!forward || grid < 2) return nullptr;
    VhObjectPtr<VhICCLutTag> tag;
    if (m_ProfilerOptions & OptionB2AFromSamples)
        tag = VhObjectPtr<VhICCLutTag>(
            BuildB2AFromSamples(forward, signature, outOfGamutMethod, separation, grid, progress),
            true);
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    // The two colorimetric builders with compressed values cover three channels without a
    // separation and CMYK with one. Everything else, such as perceptual tables, grey or CMYK
    // without a separation, goes to the plain inversion.
    if (!tag.Get() && signature == VhICCSigB2A1 && VhColorTypeChannels(space) == 3 && !separation)
        tag = VhObjectPtr<VhICCLutTag>(
            BuildB2A1ThreeChannel(forward, signature, outOfGamutMethod, grid, progress), true);
    if (!tag.Get() && signature == VhICCSigB2A1 && space == VhColorTypeCMYK && separation)
        tag = VhObjectPtr<VhICCLutTag>(BuildB2A1WithSeparation(forward, signature, outOfGamutMethod,
                                                               separation, grid, progress),
                                       true);
    if (!tag.Get())
        tag = VhObjectPtr<VhICCLutTag>(
            BuildB2AByInversion(forward, signature, outOfGamutMethod, separation, grid, progress),
            true);
    VhICCLutTag* result = tag.Get();
    if (result) result->Retain();
    return result;
}

VhICCLutTag* VhICCProfilePrtr::BuildB2AFromSamples(VhTrafo* forward, uint32_t signature,
                                                   int32_t outOfGamutMethod, VhTrafo* separation,
                                                   int32_t grid, VhProgress* progress)
{
    B2ASamples samples;
    // Sampling takes three quarters of the progress, the fit the rest.
    VhSubProgress sub(progress, 0.0, 0.75);
    if (!SampleB2ATable(forward, signature, outOfGamutMethod, separation, grid, &sub, samples))
        return nullptr;
    sub.ContinueTo(1.0);
    return FitB2ATable(samples, &sub);
}

// Collects two sets of pairs, the device gamut's own samples and those found by searching beyond
// it, together with the black point and compression the fit needs. The result holds no reference
// to the model, so it can be fitted later.
bool VhICCProfilePrtr::SampleB2ATable(VhTrafo* forward, uint32_t signature,
                                      int32_t outOfGamutMethod, VhTrafo* separation, int32_t grid,
                                      VhProgress* progress, B2ASamples& out)
{
    if (!forward || grid < 2) return false;
    VhObjectPtr<VhTrafoList> model = VhModelList(forward);
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const int32_t intent = VhIntentOfTableTag(signature);
    VhObjectPtr<VhTrafoList> r1(MakePCSRendering(intent, 1), true);
    VhSubProgress sub(progress, 0.0, 1.0);

    // The total is set only with a separation, and the fit reads it only then; without one, the
    // darkest value is a default colour of the device space.
    VhVector darkest;
    double total = 0.0;
    if (separation)
        DarkestDeviceValue(separation, darkest, total);
    else
        darkest = VhDefaultColor(space, 3);
    // The colorimetric table alone is compressed; for the others zero switches off the refinement
    // and the output curves in the fit.
    const double x = signature == VhICCSigB2A1 ? B2A1Compression : 0.0;

    VhMatrix s1, p1, s2, p2;
    const auto sampleGamut = [&](VhTrafoList* from, VhProgress* part)
    {
        // What is kept is the state before rendering, so only the first table of a given grid
        // samples the model. The rendering below depends on the intent and is done for every
        // table. This side touches the kept gamut samples and the other side the kept out-of-gamut
        // parts, so they can run at the same time.
        const VhDeviceGamutSamples samples =
            KeptFor(m_KeptDeviceGamut, grid,
                    [&]
                    {
                        KeptDeviceGamut made{grid, {}};
                        VhSampleDeviceGamutColors(made.samples, grid, from, separation,
                                                  m_NColorGeneration, part);
                        return made;
                    })
                .samples;
        s1 = samples.device;
        p1 = RenderedDeviceGamut(
            samples, [&] { return VhObjectPtr<VhTrafo>(MakePCSRendering(intent, 1), true); });
    };
    const auto sampleBeyond = [&](VhProgress* part)
    {
        // Direction 0, from the PCS to the media, because the search starts from PCS colours; the
        // gamut's samples above go the other way. The parts are shared only while samples are
        // kept, otherwise each call makes its own.
        const auto makeR0 = [&] { return VhObjectPtr<VhTrafo>(MakePCSRendering(intent, 0), true); };
        VhSampleOutOfGamut(grid, p2, s2, model.Get(), makeR0, separation, m_NColorGeneration,
                           outOfGamutMethod, part, m_KeepSamples ? &m_KeptOutOfGamut : nullptr);
    };
    // The gamut's own samples and the searches beyond it read the model and share the
    // separation, which answers without changing: beside the searches the gamut is sampled from a
    // copy of the model of its own, made before either starts, and each fills the workers that
    // the other's set-up leaves idle. Progress comes from the calling thread only. A model that
    // cannot be copied, a multicolour generation (each inverse sets it up) or a rendering that
    // compares gamuts as it is made samples one after the other.
    const bool beside = space != VhColorTypeGray && !m_NColorGeneration && !m_RefGamutTrafo;
    // Null if the conditions fail or the model cannot be copied; both lead to the sequential
    // branch below.
    const VhObjectPtr<VhTrafoList> own =
        beside ? VhModelForWorker(*model) : VhObjectPtr<VhTrafoList>();
    if (own.Get())
    {
        sub.ContinueTo(1.0);
        // Whichever part runs on the calling thread reports into its own range, the other one gets
        // no progress at all.
        VhSubProgress beyond(&sub, 0.0, 0.8), gamut(&sub, 0.8, 1.0);
        // The gamut's error comes first, as when it was sampled before the searches.
        VhRunSideBySide([&](bool onCaller) { sampleBeyond(onCaller ? &beyond : nullptr); },
                        [&](bool onCaller)
                        { sampleGamut(own.Get(), onCaller ? &gamut : nullptr); });
    }
    else
    {
        sub.ContinueTo(1.0 / 3.0);
        sampleGamut(model.Get(), &sub);
        // A grey device is fitted from its gamut samples alone; the out-of-gamut matrices then
        // stay empty.
        if (space != VhColorTypeGray)
        {
            sub.ContinueTo(1.0);
            sampleBeyond(&sub);
        }
    }
    out.signature = signature;
    out.grid = grid;
    // Colours and device values are joined in the same order, gamut first, to keep the pairs. The
    // gamut's own part is stored once more because the fit refines with it alone.
    out.source = VhJoinMatrixColumns(p1, p2);
    out.target = VhJoinMatrixColumns(s1, s2);
    out.inGamutSource = p1;
    out.inGamutTarget = s1;
    out.compression = x;
    // The colour of the darkest device value as this table's intent shows it in the PCS: the black
    // clip compares PCS colours, so the media colour alone would not fit.
    out.black = r1->Apply(model->Apply(darkest));
    out.darkest = darkest;
    out.total = total;
    out.separated = separation != nullptr;
    return true;
}

// Fits a lookup table from PCS colours to device values, then evaluates it at every node of the
// tag behind a chain that handles black, ink limit and compression. It takes the colour spaces and
// version from the profile's header, so these must be the same as when the samples were taken.
VhICCLutTag* VhICCProfilePrtr::FitB2ATable(const B2ASamples& samples, VhProgress* progress)
{
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    const uint32_t signature = samples.signature;
    const double x = samples.compression;
    const VhVector& black = samples.black;
    const VhVector& darkest = samples.darkest;
    VhSubProgress sub(progress, 0.0, x > 0.0 ? 0.6 : 0.8);
    VhObjectPtr<VhColorLutTrafo> lut(VhMakeColorLutTrafo(samples.source, samples.target, 0,
                                                         samples.grid, x > 0.0 ? 0x20001 : 0x10001,
                                                         &sub),
                                     true);
    if (!lut.Get()) VH_THROW_MSG(VhPtrInvalid, "no lookup table from the gamut samples");
    // Both stay null without compression, and the code below decides by that whether to compress
    // and to set output curves.
    VhObjectPtr<VhColorCompressionTrafo> expand, compress;
    if (x > 0.0)
    {
        sub.ContinueTo(0.8);
        // The in-gamut samples alone get the last word on the colorimetric table.
        VhRefineColorLut(lut.Get(), samples.inGamutSource, samples.inGamutTarget, 2, 0x20001, &sub);
        // With x = 8/255 the grid stores a device value of 0 as 3.14 and 100 as 96.86. The output
        // curves, with the amount -8/239, bring these back to 0 and 100. They work on normalised
        // values, hence the other colour type.
        expand = Compression(VhNormColorTypeOf(space), -x / (1.0 - 2.0 * x));
        compress = Compression(space, x);
    }

    // A table keeps the cell it interpolates in and the black clip each node's colour, so every
    // worker gets a chain of its own.
    const auto makeChain = [&]
    {
        // Built from the one fitted table, which all workers' copies read and none changes.
        VhObjectPtr<VhTrafo> table(new VhTrafoLutTrafo(*lut), true);
        VhObjectPtr<VhColorCompressionTrafo> ownCompress;
        if (compress.Get()) ownCompress = Compression(space, x);
        VhObjectPtr<VhClipBlackTrafo> clip(new VhClipBlackTrafo(black, darkest), true);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
        chain->Append(new VhDefaultColorTrafo(pcs, 0), true);
        AppendICC4BlackSteps(*chain, signature);
        if (space == VhColorTypeGray)
        {
            chain->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
            // Sets the second and third Lab channels to zero, so the value of a grey device
            // depends on lightness alone.
            chain->Append(new VhEvaluateTrafo("x1=0;x2=0;"), true);
            chain->Append(new VhDefaultColorTrafo(0, pcs), true);
        }
        else
            chain->Append(new VhRealColorTrafo(), true);
        // Hands the clip the PCS colour of the node before the table replaces it by a device
        // value. The clip stands behind the table but needs that colour, so this step has to stay
        // in front.
        chain->Append(new VhSetRefVectorTrafo(clip.Get(), false), true);
        // The table is fitted from Lab samples, so it is fed Lab.
        chain->Append(new VhDefaultColorTrafo(0, lut->GetSrcType()), true);
        chain->Append(table.Get(), false);
        // Clip and ink limit work with the plain darkest value and total, so both come before the
        // compression. Compressing first would measure the ink sum on shifted values.
        chain->Append(clip.Get(), false);
        // The plain limit: values let past the range would leave the total between the nodes.
        if (samples.separated) chain->Append(new VhInkLimitTrafo(samples.total, darkest), true);
        chain->Append(ownCompress.Get(), false);
        chain->Append(new VhDefaultColorTrafo(0, space), true);
        VhNormalizeTrafoList(*chain);
        return VhObjectPtr<VhTrafo>(chain.Get());
    };

    VhObjectPtr<VhICCLutTag> tag(NewB2ATable(signature, samples.grid), true);
    sub.ContinueTo(1.0);
    tag->SetGridFromSplit(VhWorkerChains(tag->GetNodeCount(), makeChain), &sub);
    // The pinned white has to be in the grid's own form: with compression, paper is stored as the
    // compressed white and the output curves turn it back.
    VhVector white = VhWhiteColor(space);
    if (compress.Get()) white = compress->Apply(white);
    // Only the other intents pin black. Their darkest value goes in uncompressed, which fits
    // because compression is used for the colorimetric table alone.
    PinGridNodes(*tag, white, signature == VhICCSigB2A1 ? VhVector() : darkest);
    if (expand.Get()) tag->SetOutputCurves(expand.Get(), pcs, space);
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}

// Needs no samples: every node's colour is rendered to the media, pulled near the gamut and
// searched in the model directly. Device values are stored as found, without compression, output
// curves or a separate ink limit.
VhICCLutTag* VhICCProfilePrtr::BuildB2AByInversion(VhTrafo* forward, uint32_t signature,
                                                   int32_t outOfGamutMethod, VhTrafo* separation,
                                                   int32_t grid, VhProgress* progress)
{
    if (!forward || grid < 2) return nullptr;
    VhObjectPtr<VhTrafoList> model = VhModelList(forward);
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    VhObjectPtr<VhTrafoList> r0(MakePCSRendering(VhIntentOfTableTag(signature), 0), true);

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(new VhDefaultColorTrafo(pcs, 0), true);
    AppendICC4BlackSteps(*chain, signature);
    chain->Append(new VhRealColorTrafo(), true);
    chain->Append(r0.Get(), false);
    // For a grey device the a and b channels are set to zero after the rendering, so only the
    // lightness is searched.
    if (space == VhColorTypeGray)
    {
        chain->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
        chain->Append(new VhEvaluateTrafo("x1=0;x2=0;"), true);
        chain->Append(new VhDefaultColorTrafo(0, pcs), true);
    }
    chain->Append(new VhMapNearGamutTrafo(model.Get()), true);
    // The holder of the inverse ends with this statement, so the chain has to keep a reference of
    // its own.
    chain->Append(Inverse(model.Get(), outOfGamutMethod, separation, m_NColorGeneration).Get(),
                  false);
    chain->Append(new VhDefaultColorTrafo(0, space), true);
    VhNormalizeTrafoList(*chain);

    VhObjectPtr<VhICCLutTag> tag(NewB2ATable(signature, grid), true);
    tag->SetGridFrom(chain.Get(), progress);
    // Stays empty for the colorimetric table or without a separation, and PinGridNodes then leaves
    // the black node as the chain filled it.
    VhVector darkest;
    if (signature != VhICCSigB2A1 && separation)
    {
        double total = 0.0;
        DarkestDeviceValue(separation, darkest, total);
    }
    PinGridNodes(*tag, VhWhiteColor(space), darkest);
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}

// The tail of the inverting builders: the colour reaches the inverse of the model side in the
// model side's compressed Lab, the black clip keeps the darkest colours on the model's black.
void VhICCProfilePrtr::AppendCompressedInversion(VhTrafoList& chain, VhTrafoList* modelSide,
                                                 VhTrafo* compressLab, VhClipBlackTrafo* clip,
                                                 int32_t outOfGamutMethod)
{
    // The chain must arrive here with colours on the media. The model side ends in the same Lab
    // compression, so a colour has to pass it before it is compared or inverted. The clip's
    // reference colour is taken after the compression because its black was computed through the
    // model side as well. No separation is given to the inverse: where there is one, it is already
    // part of the model side.
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    chain.Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    chain.Append(compressLab, false);
    chain.Append(new VhDefaultColorTrafo(VhColorTypeLab, pcs), true);
    chain.Append(new VhSetRefVectorTrafo(clip, false), true);
    chain.Append(new VhMapNearGamutTrafo(modelSide), true);
    chain.Append(Inverse(modelSide, outOfGamutMethod, nullptr, nullptr).Get(), false);
    chain.Append(clip, false);
}

// The expansion is placed in front of the model and the whole is inverted, so the search itself
// answers with compressed device values and the grid needs no further compression.
VhICCLutTag* VhICCProfilePrtr::BuildB2A1ThreeChannel(VhTrafo* forward, uint32_t signature,
                                                     int32_t outOfGamutMethod, int32_t grid,
                                                     VhProgress* progress)
{
    if (!forward || grid < 2) return nullptr;
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    const double expansion = -B2A1Compression / (1.0 - 2.0 * B2A1Compression);
    VhObjectPtr<VhTrafoList> r0(MakePCSRendering(VhIntentOfTableTag(signature), 0), true);
    VhObjectPtr<VhColorCompressionTrafo> expand = Compression(space, expansion);
    VhObjectPtr<VhColorCompressionTrafo> compressLab = Compression(VhColorTypeLab, B2A1Compression);

    // An input of 0 or 100 is expanded to about -3.35 or 103.35 before it reaches the model, which
    // is why the model is wrapped in an extrapolation.
    VhObjectPtr<VhTrafoList> modelSide(new VhTrafoList(), true);
    modelSide->Append(expand.Get(), false);
    modelSide->Append(Extrapolation(forward, VhExtrapolationTrafo::ModeLinearFromMiddle).Get(),
                      false);
    modelSide->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    modelSide->Append(compressLab.Get(), false);
    // An empty device value lets the clip use the full-ink colour of the type.
    VhObjectPtr<VhClipBlackTrafo> clip(
        new VhClipBlackTrafo(modelSide->Apply(VhDefaultColor(space, 0)), VhVector()), true);

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(new VhDefaultColorTrafo(pcs, VhColorTypeLab), true);
    chain->Append(new VhRealColorTrafo(), true);
    chain->Append(r0.Get(), false);
    AppendCompressedInversion(*chain, modelSide.Get(), compressLab.Get(), clip.Get(),
                              outOfGamutMethod);
    chain->Append(new VhDefaultColorTrafo(0, space), true);
    VhNormalizeTrafoList(*chain);

    // The chain has no black steps, so the table must be made without the matching input curves,
    // whatever the signature.
    VhObjectPtr<VhICCLutTag> tag(NewB2ATable(signature, grid, false), true);
    tag->SetGridFrom(chain.Get(), progress);
    PinGridNodes(*tag, Compression(space, B2A1Compression)->Apply(VhWhiteColor(space)), VhVector());
    // The same expansion as inside the model side, here on normalised values: what the inverse
    // compressed, the curves undo.
    tag->SetOutputCurves(Compression(VhNormColorTypeOf(space), expansion).Get(), pcs, space);
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}

// Inverts separation and model together as a function of three CMY values, then runs the answer
// through the separation to get device values. The search thus has three unknowns, and black
// generation follows the separation.
VhICCLutTag* VhICCProfilePrtr::BuildB2A1WithSeparation(VhTrafo* forward, uint32_t signature,
                                                       int32_t outOfGamutMethod,
                                                       VhTrafo* separation, int32_t grid,
                                                       VhProgress* progress)
{
    if (!separation)
        return BuildB2A1ThreeChannel(forward, signature, outOfGamutMethod, grid, progress);
    if (!forward || grid < 2) return nullptr;
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    // Twice the colorimetric margin: the separation's extrapolation needs room on both sides.
    const double x = 16.0 / 255.0;
    // Here -16/223, about -0.0717: a stored 6.27 becomes 0 again and 93.73 becomes 100.
    const double expansion = -x / (1.0 - 2.0 * x);
    VhObjectPtr<VhTrafoList> r0(MakePCSRendering(VhIntentOfTableTag(signature), 0), true);
    VhObjectPtr<VhColorCompressionTrafo> compress = Compression(space, x);
    VhObjectPtr<VhColorCompressionTrafo> compressLab = Compression(VhColorTypeLab, x);
    VhObjectPtr<VhColorCompressionTrafo> expandCMY =
        Compression(VhColorTypeCMY, expansion, VhColorCompressionTrafo::ModeExtreme);
    // The limit of 400 is a starting value only; both branches below replace it by the
    // separation's total.
    VhObjectPtr<VhInkLimitTrafo> inkLimit(new VhInkLimitTrafo(400.0, VhVector()), true);

    VhVector darkest;
    double total = 0.0;
    DarkestDeviceValue(separation, darkest, total);
    VhObjectPtr<VhExtrapolationTrafo> separationSide;
    if (space == VhColorTypeRGB)
    {
        separationSide = Extrapolation(separation, VhExtrapolationTrafo::ModePointMirror);
        inkLimit->SetTotalLimit(total);
        inkLimit->SetInkMax(darkest);
        inkLimit->SetChannelLimits(darkest);
    }
    else
    {
        separationSide = Extrapolation(separation, VhExtrapolationTrafo::ModeBlackOverflow);
        const int32_t balancedSoft = VhInkLimitTrafo::ModeBalance | VhInkLimitTrafo::ModeSoftWeight;
        // The plain total is needed first, to limit full ink in uncompressed values. The result is
        // then compressed and summed to give the final limit.
        inkLimit->SetTotalLimit(total);
        inkLimit->SetMode(balancedSoft);
        // The limit then applies to compressed values: the total shrinks with them.
        const VhVector full = VhDefaultColor(space, 0);
        inkLimit->SetColorType(full.GetType());
        VhVector limited;
        const VhVector compressedFull = compress->Apply(inkLimit->LimitInk(limited, full));
        // For a total of 300 on four channels, if full ink is limited to just that, the compressed
        // sum is 300 * 223/255 + 4 * 6.27, about 287.5. The constant share of each channel is why
        // the total cannot simply be scaled.
        double compressedTotal = 0.0;
        for (int32_t i = 0; i < compressedFull.GetSize(); ++i)
            compressedTotal += compressedFull[i];
        inkLimit->SetTotalLimit(compressedTotal);
        inkLimit->SetMode(balancedSoft);
        VhVector black;
        // The separation's answer for RGB black, compressed like the values the limit will see.
        VhConvertColor(black, space, separation->Apply(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0)));
        black = compress->Apply(black);
        inkLimit->SetInkMax(black);
        // Opens the first three channels to 100, which compressed values within the device range
        // do not reach (full ink is 93.73). The fourth channel keeps the separation's own black
        // amount as its limit.
        VhVector limits = black;
        for (int32_t i = 0; i < 3 && i < limits.GetSize(); ++i)
            limits[i] = 100.0;
        inkLimit->SetChannelLimits(limits);
        inkLimit->SetColorType(limits.GetType());
    }

    // Goes from compressed CMY through separation and model to compressed Lab. Both are wrapped in
    // extrapolations, since the expanded CMY values reach beyond 0 to 100.
    VhObjectPtr<VhTrafoList> modelSide(new VhTrafoList(), true);
    modelSide->Append(expandCMY.Get(), false);
    modelSide->Append(separationSide.Get(), false);
    modelSide->Append(Extrapolation(forward, VhExtrapolationTrafo::ModeLinearFromMiddle).Get(),
                      false);
    modelSide->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    modelSide->Append(compressLab.Get(), false);
    // Full CMY through the model side gives the black in compressed Lab, the form in which the
    // clip receives its reference colours.
    VhObjectPtr<VhClipBlackTrafo> clip(
        new VhClipBlackTrafo(modelSide->Apply(VhVector(3, VhColorTypeCMY, 100.0, 100.0, 100.0)),
                             VhVector()),
        true);

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(new VhDefaultColorTrafo(pcs, 0), true);
    AppendICC4BlackSteps(*chain, signature);
    chain->Append(new VhRealColorTrafo(), true);
    chain->Append(r0.Get(), false);
    AppendCompressedInversion(*chain, modelSide.Get(), compressLab.Get(), clip.Get(),
                              outOfGamutMethod);
    // The inverse answers in the model side's CMY, so the same expansion and separation are
    // applied again to reach device values. The ink limit follows the compression because its
    // total was computed for compressed values.
    chain->Append(expandCMY.Get(), false);
    chain->Append(separationSide.Get(), false);
    chain->Append(compress.Get(), false);
    chain->Append(inkLimit.Get(), false);
    chain->Append(new VhDefaultColorTrafo(0, space), true);
    VhNormalizeTrafoList(*chain);

    VhObjectPtr<VhICCLutTag> tag(NewB2ATable(signature, grid), true);
    tag->SetGridFrom(chain.Get(), progress);
    // White and black are compressed before pinning, as the grid holds compressed values for every
    // signature in this builder.
    PinGridNodes(*tag, compress->Apply(VhWhiteColor(space)),
                 signature == VhICCSigB2A1 ? VhVector() : compress->Apply(darkest));
    tag->SetOutputCurves(Compression(VhNormColorTypeOf(space), expansion).Get(), pcs, space);
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}
