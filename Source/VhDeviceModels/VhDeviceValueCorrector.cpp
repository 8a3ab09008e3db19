#include "VhDeviceValueCorrector.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhParametricInvColorTrafo.h"
#include "VhProgress.h"

#include <chrono>

VhMatrix& VhDeviceValueCorrector::Correct(VhMatrix& out, VhTrafo* forward, const VhMatrix& device,
                                          const VhMatrix& measured, const VhMatrix& targets,
                                          VhMatrix* aims, VhProgress* progress) const
{
    if (!forward) VH_THROW_MSG(VhArgErr, "device values are corrected through a forward transform");
    const int32_t columns = device.GetCols();
    if (measured.GetCols() < columns || targets.GetCols() < columns)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%d device values, %d measured and %d target colours",
                                      columns, measured.GetCols(), targets.GetCols())
                         .CStr());
    VhMatrix result = device;
    result.Unshare();
    VhObjectPtr<VhInvColorTrafoKeepSeparation> inverse(new VhInvColorTrafoKeepSeparation(1), true);
    inverse->SetRefTrafo(forward, false);
    inverse->SetMetric(metric);
    if (aims) VhConvertColorMatrix(*aims, VhColorTypeLab, targets);
    const double limit = inverse->GetErrorLimit();
    VhColorDifference difference;
    auto reported = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < columns; ++i)
    {
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - reported > std::chrono::milliseconds(200))
        {
            progress->SetProgress(columns > 1 ? double(i) / (columns - 1) : 0.0);
            reported = now;
        }
        const VhVector t = targets.GetColumn(i), m = measured.GetColumn(i), d = device.GetColumn(i);
        const VhVector c = forward->Apply(d);
        const double measuredError = difference.Difference(t, m);
        if (measuredError <= limit || measuredError <= threshold) continue;
        const double modelError = difference.Difference(t, c);
        double q = measuredError / (modelError + measuredError);
        VhVector aim;
        inverse->SetReferenceValue(d);
        // The measured error in the colours' own type, so that the aim is a push of c.
        const VhVector push =
            VhSubtractVectors(VhConvertColor(c.GetType(), t), VhConvertColor(c.GetType(), m));
        while (true)
        {
            aim = VhAddVectors(c, VhScaleVector(q, push));
            aim.SetType(c.GetType());
            const VhVector f = inverse->Apply(aim);
            if (inverse->GetError() < 1.0)
            {
                for (int32_t r = 0; r < result.GetRows(); ++r)
                    result(r, i) = f.GetValue(r);
                break;
            }
            q *= 0.5;
            if (q <= 0.1) break;
        }
        if (aims)
        {
            const VhVector lab = VhConvertColor(VhColorTypeLab, aim);
            for (int32_t r = 0; r < 3; ++r)
                (*aims)(r, i) = lab.GetValue(r);
        }
    }
    if (progress) progress->SetProgress(1.0);
    out = result;
    return out;
}
