/*
 * Builds and fits the mixed-ink models that predict the colour of overprinted inks. Paper comes
 * from a base transform applied to no ink, and solids come from measured patches or, failing
 * those, from that transform. CreateMixInkModel makes a new model for its caller, while
 * FitMixInkModel and SetupMergeModel work on a model passed in. Paper and solids are set before
 * samples are fitted or tone curves matched.
 */
#include "AmbrixProfiler.h"

#include "VhColorValues.h"
#include "VhError.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhSubstractiveInkTrafo.h"

namespace
{
// The nearest patch within this distance is the measured solid of a channel.
constexpr double kSolidPatchDistance = 0.1;

// One ink per device channel: its measured solid, else the solid the transform predicts.
void AddSolids(VhSubstractiveInkTrafo& model, const VhMatrix& device, const VhMatrix& measured,
               VhTrafo* trafo)
{
    for (int32_t channel = 0; channel < device.GetRows(); ++channel)
    {
        const VhVector solid = VhChannelColor(device.GetType(), channel);
        double distance = 0.0;
        const int32_t nearest = VhFindNearestColumn(device, solid, &distance);
        // The test is strict: a patch at distance 0.05 supplies its measured colour, one at
        // exactly 0.1 does not. A transform with four source channels can then stand in for
        // channels 0 to 3, so channel 4 has to be measured or the call throws.
        if (nearest >= 0 && distance < kSolidPatchDistance)
            model.AddInk(measured.GetColumn(nearest));
        else if (trafo && trafo->GetSrcDim() > channel)
            model.AddInk(trafo->Apply(solid));
        else
            VH_THROW_MSG(VhNotFound,
                         VhString::Format("the solid of channel %d is neither measured nor given "
                                          "by a model",
                                          channel)
                             .CStr());
    }
}

// The paper is what the transform makes of no ink.
void SetPaperFrom(VhSubstractiveInkTrafo& model, VhTrafo& trafo)
{
    // The white is expressed in the transform's own source type, so it can be fed to the transform
    // without a conversion.
    model.SetPaper(trafo.Apply(VhWhiteColor(trafo.GetSrcType())));
}
} // namespace

// Without a transform the model keeps the paper it already has, and every channel then needs a
// measured solid.
void AmbrixProfiler::FitMixInkModel(VhSubstractiveInkTrafo* model, VhTrafo* trafo)
{
    if (!model) VH_THROW_MSG(VhArgErr, "no ink model to fit");
    VhMatrix device, measured, adaptation;
    PrepareDataCopies(device, measured, adaptation);
    if (trafo) SetPaperFrom(*model, *trafo);
    AddSolids(*model, device, measured, trafo);
    model->SetSamples(device, measured);
    model->FitToSamples();
}

VhMergeInk2ColorTrafo* AmbrixProfiler::CreateMixInkModel(VhTrafo* base)
{
    VhObjectPtr<VhMergeInk2ColorTrafo> model(new VhMergeInk2ColorTrafo, true);
    const int32_t mode = GetOption("MixInkMode", "0").ToLong();
    const int32_t curveType = GetOption("MixInkCurveType", "0").ToLong();
    // The option is a percentage: 50 becomes a correction of 0.5. The opacity is scaled the same
    // way.
    const double curveCorrection = GetOption("MixInkCurveCorrection", "0").ToDouble() * 0.01;
    const double opacity = GetOption("MixInkOpacity", "0").ToDouble() * 0.01;
    VhMatrix device, measured, adaptation;
    PrepareDataCopies(device, measured, adaptation);
    if (base)
    {
        model->SetBaseTrafo(base, false);
        SetPaperFrom(*model, *base);
    }
    AddSolids(*model, device, measured, base);
    model->SetMixMode(-1, mode);
    model->SetOpacity(-1, opacity);
    // The tone curve is matched with a correction of 0; the wanted correction is set only
    // afterwards, so it comes on top of the match instead of being part of it.
    model->SetToneModel(-1, curveType, 0.0);
    // Only curve type 0 uses the reference profile and fits the samples; other types match their
    // tone curve without a reference.
    if (curveType != 0)
        model->MatchToneCurve(nullptr, -1, -1);
    else
    {
        VhObjectPtr<VhTrafo> reference(GetOptionTrafo("RefProfile", 3, VhICCOwnTables), true);
        model->MatchToneCurve(reference.Get(), -1, -1);
        model->SetSamples(device, measured);
        model->FitToSamples();
    }
    model->SetToneModel(-1, curveType, curveCorrection);
    // The local pointer gives up its reference on return, so one more is taken for the caller, who
    // must release it or hand it on.
    model->Retain();
    return model.Get();
}

// Here the model is fitted first and then given its mix mode, opacity and tone. A null base is
// allowed. Six inks over a four-channel base leave two whose tone is matched, while four over four
// skip the match.
void AmbrixProfiler::SetupMergeModel(VhMergeInk2ColorTrafo& model, VhTrafo* base)
{
    const int32_t mode = GetOption("MixInkMode", "0").ToLong();
    const int32_t curveType = GetOption("MixInkCurveType", "0").ToLong();
    const double curveCorrection = GetOption("MixInkCurveCorrection", "0").ToDouble() * 0.01;
    const double opacity = GetOption("MixInkOpacity", "0").ToDouble() * 0.01;
    model.SetBaseTrafo(base, false);
    FitMixInkModel(&model, base);
    model.SetMixMode(-1, mode);
    model.SetOpacity(-1, opacity);
    model.SetToneModel(-1, curveType, 0.0);
    // Only inks laid on top of the base have a tone of their own to match to the base's.
    if (model.GetSrcDim() > (base ? base->GetSrcDim() : 0)) model.MatchToneCurve(nullptr, -1, -1);
    model.SetToneModel(-1, curveType, curveCorrection);
}
