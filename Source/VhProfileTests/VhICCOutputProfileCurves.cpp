#include "VhICCOutputProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhSpline.h"
#include "VhTrafo.h"

#include <algorithm>

namespace
{
// The strip is cut into this many slices of a hundredth each; the end colour is never painted.
constexpr int32_t kGradientStripSlices = 99;
} // namespace

void VhICCOutputProfileTest::DrawCurve(const VhVector& x, const VhVector& y, int32_t samples)
{
    const int32_t n = x.GetSize();
    const int32_t m = samples < 1 ? n : samples;
    const double xLow = x.Min();
    const double xHigh = x.Max();
    const double yLow = y.Min();
    const double yHigh = y.Max();
    VhMatrix points(2, n);
    points.SetRow(0, x);
    points.SetRow(1, y);
    const VhSmoothSpline spline(points);
    VhVector p;
    for (int32_t k = 0; k < m; ++k)
    {
        spline.Evaluate(p, m > 1 ? double(k) / double(m - 1) : 0.0);
        // The spline may swing past the points; the curve stays within the data.
        const double px = std::clamp(p.GetValue(0), xLow, xHigh);
        const double py = std::clamp(p.GetValue(1), yLow, yHigh);
        if (k == 0)
            m_Writer->Move(px, py);
        else
            m_Writer->Line(px, py);
    }
}

void VhICCOutputProfileTest::DrawGradientStrip(int32_t width, int32_t height, VhTrafo* trafo,
                                               const VhVector& start, const VhVector& end)
{
    m_Writer->SaveState();
    SetColorSpaceOption(trafo->GetDstType(start.GetType()));
    const double slice = width / 100.0;
    for (int32_t i = 0; i < kGradientStripSlices; ++i)
    {
        VhVector c = end.Unshared();
        c.Subtract(start);
        c.Scale(i / 100.0);
        c.Add(start);
        c.SetType(start.GetType());
        c = trafo->Apply(c);
        if (VhIsCIEColorType(c.GetType()))
            c = VhConvertColor(VhColorTypeLab, c);
        else if (VhIsNColorType(c.GetType()))
        {
            VhObjectPtr<VhColor2NormTrafo> norm(new VhColor2NormTrafo(c.GetType()), true);
            c = norm->Apply(c);
        }
        VhString text;
        m_Writer->SetOption("Color", c.Format(text));
        // Each slice reaches one point into the next, so no gap shows between them.
        m_Writer->FillRect(slice * i, 0, slice + 1, height);
    }
    m_Writer->RestoreState();
}
