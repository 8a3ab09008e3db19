/*
 * Computes the tables of a printer profile, either from a device model that is already set or from
 * one made of the measurements. Both routes need a separation and the rendering settings before
 * the builder runs. If a channel order is given, all the work is done in the reordered channels
 * and the finished profile is turned back at the very end. The steps between the build and that
 * reordering set the colour space, store the measurement data and filter the greys.
 * AmbrixMixProfiler has a shorter variant that builds from a merged ink model alone.
 */
#include "AmbrixProfiler.h"

#include "VhCIETrafo.h"
#include "VhChannelAnalysis.h"
#include "VhColorDifference.h"
#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFilterICCProfile.h"
#include "VhFilterLabGrayToPureBlack.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTagNumeric.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhTrafoList.h"

namespace
{
// The one compression method for which the reference gamut is loaded.
constexpr int32_t kRefGamutCompression = 13;
// Bits of "Exceptions" that ask for neutral greys in pure black or along a linearized grey.
constexpr int32_t kPureBlackExceptions = 0x1 | 0x4;

// Zero-initialized holder that carries the sizes from CalcGridSizes to Build under their table
// names, as seven integers in a row are easily swapped.
struct GridSizes
{
    int32_t a2b0 = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
};

GridSizes GridsFor(AmbrixProfiler& profiler, VhColorType type)
{
    GridSizes g;
    profiler.CalcGridSizes(type, g.a2b0, g.a2b1, g.a2b2, g.b2a0, g.b2a1, g.b2a2, g.gamut);
    return g;
}

// Returns null when the mode is zero or negative, and the callers then leave the builder's
// generation unset. Otherwise the caller owns the new object.
VhMultvEradeGeneration* NewGeneration(AmbrixProfiler& profiler)
{
    const int32_t mode = profiler.GetOption("MultvEradeGeneration", "0").ToLong();
    const double start = profiler.GetOption("MultvEradeStart", "0").ToDouble();
    const double weight = profiler.GetOption("PreservePrimaries", "-1").ToDouble();
    return mode > 0 ? new VhMultvEradeGeneration(mode, start, weight) : nullptr;
}

int32_t MetricOption(AmbrixProfiler& profiler, const char* key)
{
    return VhColorDifference::TypeFromName(profiler.GetOption(key, "-1").CStr());
}

// Compression methods and chroma factors of the perceptual and saturation tables, the reference
// gamut and the out-of-gamut metrics.
void HandRenderingSettings(AmbrixProfiler& profiler, VhICCProfilePrtr& builder)
{
    const int32_t perceptual = profiler.GetOption("PerceptualCompression", "0").ToLong();
    const int32_t perceptual2 = profiler.GetOption("PerceptualCompression2", "0").ToLong();
    const int32_t perceptualChroma =
        profiler.GetOption("PerceptualChromaCompression", "0").ToLong();
    const int32_t saturation = profiler.GetOption("SaturationCompression", "0").ToLong();
    const int32_t saturation2 = profiler.GetOption("SaturationCompression2", "0").ToLong();
    const int32_t saturationChroma =
        profiler.GetOption("SaturationChromaCompression", "0").ToLong();
    const int32_t oog0 = MetricOption(profiler, "OOGMethod");
    const int32_t oog1 = MetricOption(profiler, "OOGMethod1");
    const int32_t oog2 = MetricOption(profiler, "OOGMethod2");
    // The option is a percentage and the builder gets a fraction: 25 becomes 0.25.
    const double perceptualMerge =
        profiler.GetOption("PerceptualCompressionMergeFactor", "0").ToDouble() * 0.01;
    const double saturationMerge =
        profiler.GetOption("SaturationCompressionMergeFactor", "0").ToDouble() * 0.01;
    VhTrafo* refGamut = nullptr;
    // Only the two perceptual methods are looked at, so a saturation method of 13 does not load
    // the gamut. In that case the builder is given null.
    if (perceptual == kRefGamutCompression || perceptual2 == kRefGamutCompression)
        refGamut = profiler.GetOptionTrafo("RefGamutProfile", 1, VhICCOwnTables);
    builder.SetRefGamutTrafo(refGamut, true);
    builder.SetPerceptualRendering(perceptual, AmbrixChromaFactor(perceptualChroma), perceptual2,
                                   perceptualMerge);
    builder.SetSaturationRendering(saturation, AmbrixChromaFactor(saturationChroma), saturation2,
                                   saturationMerge);
    builder.SetOutOfGamutMethods(oog0, oog1, oog2);
}
} // namespace

// Turns a signed percentage into a factor: 0 gives 1, 25 gives 100 / 125 = 0.8 and -25 gives 125 /
// 100 = 1.25. Equal amounts of opposite sign cancel out, as 0.8 * 1.25 = 1, and the divisor never
// falls below 100.
double AmbrixChromaFactor(int32_t percent)
{
    return percent >= 0 ? 100.0 / (100.0 + percent) : (100.0 - percent) / 100.0;
}

void AmbrixProfiler::BuildPrinterTables(VhICCProfilePrtr& builder, VhProgress* progress)
{
    VhObjectPtr<VhTrafo> model(m_DeviceModel);
    // Without a model both matrices must have columns; one of them alone is not enough to learn
    // from.
    if (!model.Get() && (m_DeviceValues.GetCols() == 0 || m_MeasuredValues.GetCols() == 0))
        VH_THROW_MSG(VhArgErr, "a printer profile needs measurement data or a device model");
    const int32_t exceptions = GetOption("Exceptions", "").ToLong();
    VhObjectPtr<VhMultvEradeGeneration> generation(NewGeneration(*this), true);
    double total = 400.0;
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    VhMatrix adaptation;
    VhVector limits;
    VhSubProgress sub(progress, 0.0, 1.0);

    VhObjectPtr<VhColorOrderTrafo> order(GetChannelOrder(), true);
    if (order.Get())
    {
        // Data and model have to change order together, since the separation and the tables are
        // made for the reordered channels. The members keep their own order.
        device = AmbrixGatherChannels(*order, device);
        if (model.Get())
            model = VhObjectPtr<VhTrafo>(AmbrixChainWithOrder(model.Get(), order.Get()), true);
    }

    VhObjectPtr<VhColorSeparationBase> separation;
    if (model.Get())
    {
        separation = VhObjectPtr<VhColorSeparationBase>(
            CreateSeparation(limits, total, 0, order.Get()), true);
        if (generation.Get()) builder.SetNColorGeneration(generation.Get(), false);
        HandRenderingSettings(*this, builder);
        const GridSizes g = GridsFor(*this, model->GetSrcType());
        // No samples are passed on this route, as the colours come from the model alone; the grid
        // sizes follow the model's source type.
        builder.Build(model.Get(), separation.Get(), g.a2b0, g.a2b1, g.a2b2, g.b2a0, g.b2a1, g.b2a2,
                      g.gamut, VhMatrix(), &sub);
    }
    else
    {
        // Preparation takes the first tenth of the progress. The rest is divided again, between
        // making the model and building the tables.
        sub.ContinueTo(0.1);
        PrepareMeasurementData(device, measured, adaptation, &sub);
        VhMatrix lab;
        VhConvertCIEColorMatrix(lab, VhColorTypeLab, measured);
        measured = lab;
        sub.ContinueTo(1.0);
        VhSubProgress tables(&sub, 0.0, 1.0);
        tables.ContinueTo(VhICCProfilePrtr::MeasurementModelShare);
        // The separation's ink limits come from a model of their own: the two models learn from
        // the same data alone, each in short steps whose ends leave workers idle that the other
        // fills. The profile's model tells progress, from the calling thread only; the
        // separation's error comes first, as when it was made before the model.
        VhMatrix samples = device;
        VhRunSideBySide(
            [&](bool onCaller)
            {
                // Only this task writes model and only the other writes separation, limits and
                // total, so their results need no lock. Run on another thread, it gets no progress
                // object.
                model = VhICCProfilePrtr::MakeMeasurementModel(samples, measured,
                                                               onCaller ? &tables : nullptr);
            },
            [&](bool)
            {
                separation = VhObjectPtr<VhColorSeparationBase>(
                    CreateSeparation(limits, total, 0, order.Get()), true);
            });
        if (generation.Get()) builder.SetNColorGeneration(generation.Get(), false);
        HandRenderingSettings(*this, builder);
        // A 3 by 3 matrix means that the preparation supplied an adaptation; with any other size
        // no tag is written.
        if (adaptation.GetRows() == 3 && adaptation.GetCols() == 3)
        {
            VhObjectPtr<VhChromaticAdaptationTag> chad(
                new VhChromaticAdaptationTag(VhFourCC("chad")), true);
            chad->SetMatrix(adaptation);
            builder.AddTag(chad.Get(), false);
        }
        if (model.Get())
        {
            const GridSizes g = GridsFor(*this, device.GetType());
            tables.ContinueTo(1.0);
            builder.Build(model.Get(), separation.Get(), g.a2b0, g.a2b1, g.a2b2, g.b2a0, g.b2a1,
                          g.b2a2, g.gamut, samples, &tables);
        }
    }

    VhICCHeader& header = builder.GetHeader();
    // Without a separation, four channels are labelled as general colorants instead of CMYK,
    // unless "DCSDataType" names CMYK itself.
    if (!separation.Get() && header.colorSpace == VhFourCC("CMYK") &&
        !(GetOption("DCSDataType", "") == "CMYK"))
        header.colorSpace = VhFourCC("4CLR");

    const int32_t stored = GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits;
    if (stored != 0)
    {
        // Without a device model the type is 0, which matches neither chart and leads to the
        // branch for measured data.
        const VhColorType modelType = m_DeviceModel ? m_DeviceModel->GetSrcType() : 0;
        if (modelType == VhColorTypeRGB || modelType == VhColorTypeCMYK)
        {
            // A model's data are its colours on the regular chart of its type.
            VhMatrix chart;
            VhMakePredefinedChart(chart,
                                  modelType == VhColorTypeRGB ? VhChartRGB756 : VhChartIT874);
            // m_DeviceModel is used and not model, because model may have the channel order
            // chained to it while the chart is in the plain order of its type.
            StoreMeasurementData(builder, chart, m_DeviceModel->ApplyMatrix(chart), stored);
        }
        else
        {
            // The stored data go with the finished profile, whose channels are in the data's
            // order.
            VhMatrix storedDevice = device;
            if (order.Get())
            {
                // The order is still in its forward direction here and undoes
                // AmbrixGatherChannels. This has to happen before ToggleInverse below.
                storedDevice = order->ApplyMatrix(device);
                storedDevice.SetType(device.GetType());
            }
            StoreMeasurementData(builder, storedDevice, measured, stored);
        }
    }

    // Either bit starts the filter, which then receives the whole option value: 1, 4 and 5 start
    // it, 2 alone does not.
    if (exceptions & kPureBlackExceptions)
    {
        VhFilterLabGrayToPureBlack filter;
        filter.SetProfile(&builder, false);
        filter.Run(exceptions, nullptr);
    }

    if (order.Get())
    {
        // Comes last, because the steps above rely on the working channel order in the tables and
        // on the forward direction of the order object.
        order->ToggleInverse();
        VhApplyChannelOrder(&builder, order.Get());
    }
}

// Uses neither measurements nor m_DeviceModel for the tables: the model is set up from m_MixTrafo,
// and m_DeviceValues only supplies the type for the grid sizes. The rendering settings of the
// builder are left as they are.
void AmbrixMixProfiler::BuildPrinterTables(VhICCProfilePrtr& builder, VhProgress* progress)
{
    VhObjectPtr<VhMergeInk2ColorTrafo> model(new VhMergeInk2ColorTrafo, true);
    VhObjectPtr<VhMultvEradeGeneration> generation(NewGeneration(*this), true);
    SetupMergeModel(*model, m_MixTrafo);
    VhVector limits;
    double total = 0.0;
    VhObjectPtr<VhColorSeparationBase> separation(CreateSeparation(limits, total, 0, nullptr),
                                                  true);
    const GridSizes g = GridsFor(*this, m_DeviceValues.GetType());
    if (generation.Get()) builder.SetNColorGeneration(generation.Get(), false);
    builder.Build(model.Get(), separation.Get(), g.a2b0, g.a2b1, g.a2b2, g.b2a0, g.b2a1, g.b2a2,
                  g.gamut, VhMatrix(), progress);
}
