/*
 * Adjusts the red, green and blue primaries of an additive RGB model until it reproduces measured
 * patches. Fit takes white, the starting primaries and, unless a zero black is asked for, black
 * from the model itself, then lets a pattern search move nine XYZ values. Each trial goes through
 * Error, which writes the values into the caller's model before rating it.
 */
#include "VhOptimizeColorants.h"

#include "VhAddRGBTrafo.h"
#include "VhError.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int32_t ParameterCount = 9;

VhVector RGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}
} // namespace

double VhOptimizeColorants::Fit(VhRGBXYZBaseTrafo* model, const VhMatrix& device,
                                const VhMatrix& measured, bool zeroBlack)
{
    if (!model) VH_THROW_MSG(VhUndefProc, "fitting primaries without an RGB model");
    if (device.GetRows() != 3 || device.GetCols() != measured.GetCols() || device.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("fitting primaries to %d x %d device and %d measured colours",
                                      device.GetRows(), device.GetCols(), measured.GetCols())
                         .CStr());
    m_Model = model;
    m_Device = device;
    m_Device.SetType(VhColorTypeRGB);
    m_Measured = measured;
    // White and black are read before the search starts to change the model.
    model->ConvertColor(m_White, VhColorTypeXYZ, RGB(255, 255, 255));
    if (zeroBlack)
        m_Black = VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    else
        model->ConvertColor(m_Black, VhColorTypeXYZ, RGB(0, 0, 0));

    VhVector point(ParameterCount);
    const VhVector primaries[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int32_t p = 0; p < 3; ++p)
    {
        VhVector xyz;
        model->ConvertColor(xyz, VhColorTypeXYZ, primaries[p]);
        // Entries 3p to 3p + 2 are one primary's X, Y and Z, so green's Y sits at index 4.
        for (int32_t i = 0; i < 3; ++i)
            point[3 * p + i] = xyz[i];
    }
    VhMinimizeHookePlus minimizer;
    minimizer.SetStartStep(1.0);
    minimizer.SetMinStep(0.01);
    minimizer.SetMaxIterations(1000);
    minimizer.SetStepFactor(0.7);
    minimizer.SetTargetError(0.01);
    const double error = minimizer.Minimize(this, point);
    // Error leaves the model at the last trial, which need not be the best point; this puts the
    // found one in.
    SetModelPrimaries(point);
    return error;
}

void VhOptimizeColorants::SetModelPrimaries(const VhVector& point)
{
    VhVector xyz[3];
    for (int32_t p = 0; p < 3; ++p)
        xyz[p] = VhVector(3, VhColorTypeXYZ, point[3 * p], point[3 * p + 1], point[3 * p + 2]);
    m_Model->SetPrimaries(xyz[0], xyz[1], xyz[2]);
    // Set again with each trial so that only the primaries differ from one trial to the next.
    m_Model->SetWhite(m_White);
    m_Model->SetBlack(m_Black);
}

double VhOptimizeColorants::Error(VhVector& residual, VhVector& point)
{
    if (!m_Model) VH_THROW_MSG(VhUndefProc, "primary error without an RGB model");
    if (point.GetSize() != ParameterCount)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%d primary values (9 needed)", point.GetSize()).CStr());
    SetModelPrimaries(point);
    VhCIETrafo lab;
    lab.SetWhite(m_White, false);
    const int32_t n = m_Device.GetCols();
    std::vector<double> e(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        VhVector measured;
        lab.ConvertColor(measured, VhColorTypeLab, m_Measured.GetColumn(i));
        VhVector modelled;
        m_Model->ConvertColor(modelled, VhColorTypeXYZ, m_Device.GetColumn(i));
        // Uses the same Lab conversion as the measured colour, so both are seen under the model's
        // white.
        lab.ConvertColor(modelled, VhColorTypeLab, modelled);
        e[static_cast<size_t>(i)] = measured.Distance(modelled);
    }
    // The test on the largest errors needs ascending order. Errors 1, 2, 3 and 9 have 9 above 3 +
    // 2, so it becomes 3: mean 2.25 plus twice 3 gives 8.25 instead of 21.75.
    std::sort(e.begin(), e.end());
    // One sample far off the others (a bad patch) must not pull all primaries towards it.
    if (n > 3 && e[n - 1] > e[n - 2] + e[n - 3]) e[n - 1] = e[n - 2];
    double sum = 0.0;
    for (double v : e)
        sum += v;
    const double error = sum / n + 2.0 * e[n - 1];
    residual = VhVector(1, 0, &error);
    return error;
}
