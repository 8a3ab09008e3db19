/*
 * Corrects a chart's measured colours for paper brightener, by an amount set beforehand, and
 * returns the result as a new chart under its own name.
 */
#include "MeasCoTools.h"

#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhWhiteXYZTrafo.h"

void MeasCoBrightener::SetOption(const VhString& name, const VhString& value)
{
    if (name != "BrightenerAmount") VH_THROW(VhArgErr);
    // The amount arrives in percent: "50" becomes 0.5.
    m_Amount = value.ToDouble() * 0.01;
}

void MeasCoBrightener::SetParameters(const VhCommMessage& message)
{
    m_Amount = message.GetValue1() * 0.01;
}

bool MeasCoBrightener::CheckData(const VhColorChart& chart)
{
    return chart.GetData(VhColorClassCIE).GetCols() > 0;
}

VhColorChart MeasCoBrightener::Process(const VhColorChart& chart, VhDataBase*, VhProgress* progress)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    const VhMatrix measured = chart.GetData(VhColorClassCIE);
    VhColorChart result(chart);
    // Without measured colours there is no paper to correct against, so the plain copy is returned
    // under its old name.
    if (VhColorTypeClass(measured.GetType()) != VhColorClassCIE) return result;
    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    VhBrightenerCorrectionTrafo trafo;
    trafo.SetPaper(paper, m_Amount);
    VhMatrix corrected = trafo.ApplyMatrix(measured, progress);
    // Spectral results stay spectral; other types end up as Lab.
    if (!VhIsSpectralColorType(corrected.GetType()))
        corrected = VhConvertColorMatrix(VhColorTypeLab, corrected);
    result.AddData(device, true);
    result.AddData(corrected, true);
    // "Strip.txt" gives "Strip-Brightener.txt".
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-Brightener.txt"));
    return result;
}
