#include "AmbrixProfiler.h"

#include "VhColorDifference.h"
#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhConvertRGBExToCMYExTrafo.h"
#include "VhDeviceLinkTrafo.h"
#include "VhError.h"
#include "VhICCProfileLink.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafoList.h"

namespace
{
// The RGB-led data as the CMY-led values the mixed-ink model is built on.
VhMatrix MergeCMYLedValues(const VhMatrix& device)
{
    VhMatrix out(device.GetRows(), device.GetCols(), device.GetType());
    VhConvertRGBExToCMYExTrafo complement(device.GetType());
    for (int32_t j = 0; j < device.GetCols(); ++j)
        out.SetColumn(j, complement.Apply(device.GetColumn(j)));
    return out;
}
} // namespace

void AmbrixProfiler::CalcMergeDeviceLink(VhProgress* progress)
{
    VhObjectPtr<VhICCDeviceProfileLink> link(new VhICCDeviceProfileLink, true);
    const int32_t intent = GetRenderingIntent();
    const AmbrixLinkEnds ends = AmbrixGetLinkEnds(*this, intent);
    const VhObjectPtr<VhICCProfile>& source = ends.source;
    const VhObjectPtr<VhICCProfile>& destination = ends.destination;
    const VhObjectPtr<VhICCProfile>& abstract = ends.abstract;
    const VhObjectPtr<VhTrafo>& sourceTrafo = ends.sourceTrafo;
    const VhObjectPtr<VhTrafo>& destinationTrafo = ends.destinationTrafo;
    const VhObjectPtr<VhTrafo>& abstractTrafo = ends.abstractTrafo;
    const VhColorType srcType = ends.srcType;
    const int32_t multicolour = GetOption("MultvEradeGeneration", "0").ToLong();
    const int32_t metric = VhColorDifference::TypeFromName(GetOption("OOGMethod", "dE00").CStr());
    VhSubProgress sub(progress, 0.0, 1.0);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);

    int32_t grid = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(srcType, grid, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    const int32_t quality = AmbrixLinkQuality(GetOption("DLQuality", "0").ToLong(), grid);

    VhVector limits;
    double total = 0.0;
    CalcInkLimits(limits, total, 0, nullptr);
    VhObjectPtr<VhColorSeparationBase> separation(CreateSeparation(limits, total, 0, nullptr),
                                                  true);

    ApplyHeaderOptions(*link);
    link->AddSequenceDescTag();
    const VhString typeText = GetOption("DLType", "");
    const int32_t linkType = typeText.IsEmpty() ? 1 : typeText.ToLong();

    VhObjectPtr<VhDeviceLinkTrafo> trafo(new VhDeviceLinkTrafo, true);
    uint32_t flags = 0, optimizeFlags = 0;
    int32_t blackPreference = 0;
    const bool samePress = IsSameProfile("SrcProfile", "DstProfile");
    if (samePress)
    {
        blackPreference = 2;
        if (GetOption("AbstProfile", "").IsEmpty())
        {
            flags = 0x10f0;
            if ((linkType == 1 || linkType == 2 || linkType == 14) && srcType != VhColorTypeRGB)
            {
                flags = 0xb1f0;
                optimizeFlags = 0x82200;
            }
        }
    }
    trafo->SetLinkType(linkType);
    // A press merged with its own extra inks keeps its separation where those inks are absent:
    // the source's black stays and no ink is traded for black.
    trafo->SetKeepSourceBlack(samePress);
    trafo->SetRenderingIntents(intent, 0, 0.0);
    trafo->SetSource(source.Get(), sourceTrafo.Get(), false);
    trafo->SetDestination(destination.Get(), destinationTrafo.Get(), false);
    trafo->SetAbstract(abstract.Get(), abstractTrafo.Get(), false);
    trafo->SetInkLimits(limits, total, 1);
    trafo->SetSeparation(separation.Get(), false);
    trafo->SetInkRangeOptimization(0.0, 1.0);
    trafo->SetQuality(quality, multicolour, blackPreference);
    trafo->SetExceptions(flags, optimizeFlags, 0.1, 100.0, VhString());
    trafo->SetMetric(metric, -1.0);

    // The mixed inks sit on the destination's own colours when the link brings no ink model of
    // its own: a model without a base would take its paper from nowhere.
    VhObjectPtr<VhTrafoList> base(new VhTrafoList, true);
    if (srcType == VhColorTypeRGB)
        base->Append(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeRGB), true);
    if (trafo->GetInkModel())
        base->Append(trafo->GetInkModel(), false);
    else if (destination.Get())
        base->Append(destination->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
    else if (destinationTrafo.Get())
        base->Append(destinationTrafo.Get(), false);
    // The ink model reads the data the way the link feeds it: an RGB source's values are
    // complemented first, or its solids would be looked up among the wrong patches.
    if (srcType == VhColorTypeRGB)
    {
        const VhMatrix given = m_DeviceValues;
        m_DeviceValues = MergeCMYLedValues(given);
        try
        {
            trafo->SetInkModel(CreateMixInkModel(base.Get()), true);
        }
        catch (...)
        {
            m_DeviceValues = given;
            throw;
        }
        m_DeviceValues = given;
    }
    else
        trafo->SetInkModel(CreateMixInkModel(base.Get()), true);

    if (srcType == VhColorTypeRGB)
        chain->Append(new VhConvertRGBExToCMYExTrafo(m_DeviceValues.GetType()), true);
    sub.ContinueTo(0.8);
    ComputeDeviceLink(*trafo, &sub);
    chain->Append(trafo.Get(), false);
    sub.ContinueTo(1.0);
    link->BuildFromTrafo(chain.Get(), 256, 256, grid, false, &sub);
    m_Profile = *link;
}
