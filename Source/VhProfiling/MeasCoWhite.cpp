/*
 * Shifts the measured colours of a chart so that its own paper white lands on a chosen white.
 * SetOption stores the target white and the mode. Process then finds paper and black in the chart,
 * builds the one transform that the mode asks for, applies it to the measurements and returns a
 * copy of the chart holding the new data. Results that are not spectral become Lab, and spectral
 * input can be turned back into spectra from there.
 */
#include "MeasCoTools.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"
#include "VhXYZTrafoBase.h"

#include <memory>

namespace
{
constexpr int32_t kWhiteAdaptation = 0;
constexpr int32_t kWhitePaperZeroBlack = 1;
constexpr int32_t kWhitePaperMeasuredBlack = 2;
} // namespace

MeasCoWhite::MeasCoWhite() : m_WhiteColor(3)
{
    m_WhiteColor.SetType(VhColorTypeXYZ);
    m_WhiteColor[0] = 96.42;
    m_WhiteColor[1] = 100.0;
    m_WhiteColor[2] = 82.49;
}

// An unknown name throws at once, but a mode number is stored as it comes: one other than 0, 1 or
// 2 throws only when Process reaches its switch.
void MeasCoWhite::SetOption(const VhString& name, const VhString& value)
{
    if (name == "WhiteColor")
        m_WhiteColor = VhParseColor(VhColorTypeLab, value, true);
    else if (name == "WhiteMode")
        m_Mode = value.ToLong();
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoWhite: unknown option " + name).CStr());
}

void MeasCoWhite::SetParameters(const VhCommMessage&)
{
    VH_THROW_MSG(VhArgErr, "MeasCoWhite takes no message parameters");
}

bool MeasCoWhite::IsReady()
{
    return VhIsKnownColorType(m_WhiteColor.GetType());
}

bool MeasCoWhite::CheckData(const VhColorChart& chart)
{
    const VhMatrix measured = chart.GetData(VhColorClassCIE);
    return measured.GetCols() > 0 && measured.GetType() != VhColorTypeEmis;
}

VhColorChart MeasCoWhite::Process(const VhColorChart& chart, VhDataBase*, VhProgress* progress)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    // Keeps the measurements as they came in, because measured is overwritten below and the
    // spectra are rebuilt from both.
    const VhMatrix reference = measured;
    VhColorChart result(chart);
    VhSubProgress sub(progress, 0.0, 1.0);
    if (VhColorTypeClass(measured.GetType()) != VhColorClassCIE) return result;
    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    std::unique_ptr<VhTrafo> trafo;
    const VhVector zero = VhBlackXYZ();
    switch (m_Mode)
    {
    case kWhiteAdaptation:
    {
        auto adaptation = std::make_unique<VhWhiteXYZTrafo>(paper, m_WhiteColor, 0);
        adaptation->SetWhitePoints(paper, m_WhiteColor, 0);
        trafo = std::move(adaptation);
        break;
    }
    case kWhitePaperZeroBlack:
    case kWhitePaperMeasuredBlack:
    {
        auto paperTrafo = std::make_unique<VhPaperXYZTrafo>();
        // The same black serves as source and destination, so it stays put while paper moves to
        // the target white: mode 1 holds zero black, mode 2 the black found in the chart.
        const VhVector& keep = m_Mode == kWhitePaperZeroBlack ? zero : black;
        paperTrafo->SetPoints(keep, paper, keep, m_WhiteColor);
        trafo = std::move(paperTrafo);
        break;
    }
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("MeasCoWhite: unknown mode %d", m_Mode).CStr());
    }
    sub.ContinueTo(0.8);
    measured = trafo->ApplyMatrix(measured, &sub);
    if (!VhIsSpectralColorType(measured.GetType()))
        measured = VhConvertColorMatrix(VhColorTypeLab, measured);
    sub.ContinueTo(1.0);
    if (VhIsSpectralColorType(reference.GetType()) && !VhIsSpectralColorType(measured.GetType()) &&
        reference.GetCols() == measured.GetCols())
    {
        VhMatrix spectra;
        measured = VhColorsToSpectra(spectra, reference, measured, &sub);
    }
    FinishProgress(sub, progress);
    result.AddData(device, true);
    result.AddData(measured, true);
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-White.txt"));
    return result;
}
