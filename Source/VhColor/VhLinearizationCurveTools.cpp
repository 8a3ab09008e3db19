/*
 * Records how each channel of a transform responds to its own input, channel i becoming curve i of
 * the output object. Inputs are spread over the nominal range and results rescaled with the same
 * minimum and width, so a transform that changes nothing yields a straight line from 0 to 1.
 */
#include "VhLinearizationCurveTools.h"

#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhError.h"

void VhSampleChannelCurves(VhColorLinearization& out, VhTrafo* trafo)
{
    out.Reset();
    if (!trafo) return;
    const int32_t n = trafo->GetSrcDim();
    if (n <= 0) return;
    VhColorType type = trafo->GetSrcType();
    if (trafo->GetDstType(type) != type)
        VH_THROW_MSG(VhArgErr, "channel curves of a transform that changes the colour type");
    // Replaced only after the check above, which has to ask the transform about its own type.
    if (!VhIsKnownColorType(type)) type = VhNormColorType(n);
    const VhVector min = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector max = VhColorRangeMax(type, VhColorEncodingNominal);
    out.SetColorType(type);
    constexpr int32_t samples = 256;
    for (int32_t i = 0; i < n && i < out.GetCount(); ++i)
    {
        VhVector curve(samples);
        const double width = max.GetValue(i) - min.GetValue(i);
        for (int32_t j = 0; j < samples; ++j)
        {
            VhVector in(min);
            // Dividing by samples - 1 puts the last sample on the maximum: over a range of 0 to
            // 100, j = 51 gives 20 and j = 255 gives 100.
            in.GetValueRef(i) = min.GetValue(i) + width * j / (samples - 1);
            const VhVector result = trafo->Apply(in);
            curve[j] = (result.GetValue(i) - min.GetValue(i)) / width;
        }
        out.GetCurve(i).SetValues(curve);
    }
}
