/*
 * Moves a measured set onto the patches of a target chart chosen by the options. CheckData tells
 * whether a set qualifies; Process reads its device values and measurements and asks FindTarget
 * for the target patches and row length. When set and target match within a limit, the
 * measurements are picked from the set, otherwise a colour model predicts them. A spectral set
 * whose new measurements are no longer spectral gets spectra back, built from copies taken before
 * the matrices were replaced.
 */
#include "MeasCoTools.h"

#include "VhBuildColorModel.h"
#include "VhColorTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhProfileList.h"
#include "VhProgress.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTrafo.h"

namespace
{
constexpr double kRescaleMatchLimit = 0.2;
constexpr int32_t kRescaleRowLengthKeywordId = 1;
constexpr int32_t kRescaleSampleIdKind = 0;
constexpr int32_t kRescaleSpectralModel = 1 | 0x400;
constexpr int32_t kRescaleAbsoluteIntent = 3;

// The predefined chart of a name in any letter case; -1 for none.
int32_t RescalePredefinedChart(const VhString& name)
{
    // The upper bound is inclusive because VhLastPredefinedChart is itself a valid id.
    for (int32_t id = 0; id <= VhLastPredefinedChart; ++id)
        if (name.CompareNoCase(VhPredefinedChartName(id)) == 0) return id;
    return -1;
}

// The chart of a file, empty when it cannot be read.
VhColorChart RescaleReadChart(const VhFileSpec& spec)
{
    // A read error becomes an empty chart, so FindTarget yields no patches and Process returns the
    // set unchanged instead of failing.
    try
    {
        return VhColorChart(spec);
    }
    catch (const VhError&)
    {
        return VhColorChart();
    }
}

// A file in a sub-folder of a special folder.
VhFileSpec RescaleFolderFile(int32_t kind, const VhString& subFolder, const VhString& name)
{
    // The name "x" is a placeholder, as only the directory of this spec is used. The sub-folder
    // must bring its own trailing slash because the name is appended directly.
    VhFileSpec folder(VhString("x"), kind);
    VhFileSpec spec;
    spec.SetPath(folder.GetDirectory() + "/" + subFolder + name);
    return spec;
}

// The predefined chart "Auto" picks for a set's device values; -1 for none.
int32_t RescaleAutoChart(const VhMatrix& device)
{
    const int32_t n = device.GetCols();
    if (VhColorTypesCompatible(device.GetType(), VhColorTypeCMYK))
    {
        // The exact test for 1485 has to precede the one for more than 1000, which would otherwise
        // catch it: 1485 patches give VhChartECI2002, 1486 give VhChartIT874 and 2001 give
        // VhChartCMYKLarge.
        if (n > 2000) return VhChartCMYKLarge;
        if (n == 1485) return VhChartECI2002;
        if (n > 1000) return VhChartIT874;
        return -1;
    }
    if (device.GetType() == VhColorTypeRGB)
    {
        if (n > 1000) return VhChartRGBLarge;
        if (n > 100) return VhChartRGB756;
    }
    return -1;
}
} // namespace

void MeasCoRescale::SetOption(const VhString& name, const VhString& value)
{
    if (name == "RescaleData")
        m_RescaleData = value;
    else if (name == "RescaleFile")
        m_RescaleFile = value;
    else if (name == "RescaleProfile")
        m_RescaleProfile = value;
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoRescale: unknown option " + name).CStr());
}

void MeasCoRescale::SetParameters(const VhCommMessage&)
{
    VH_THROW_MSG(VhArgErr, "MeasCoRescale takes no message parameters");
}

bool MeasCoRescale::CheckData(const VhColorChart& chart)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    if (device.GetCols() == 0 || chart.GetData(VhColorClassCIE).GetCols() == 0) return false;
    // Only "Auto" depends on the size of the set. The bounds repeat the lowest ones in
    // RescaleAutoChart and must change with them: 1001 CMYK or 101 RGB patches pass, 1000 or 100
    // do not.
    if (m_RescaleFile != "Auto") return true;
    const VhMatrix cmyk = chart.GetData(VhColorTypeCMYK);
    const VhMatrix rgb = chart.GetData(VhColorTypeRGB);
    return cmyk.GetCols() > 1000 || rgb.GetCols() > 100;
}

void MeasCoRescale::FindTarget(const VhMatrix& device, VhMatrix& target, int32_t& rowLength)
{
    target = VhMatrix();
    rowLength = 0;
    // "Auto" is tested first and so wins over chart text in m_RescaleData. It leaves rowLength at
    // 0, which makes Process guess the length.
    if (m_RescaleFile == "Auto")
    {
        const int32_t id = RescaleAutoChart(device);
        if (id >= 0) VhMakePredefinedChart(target, id, nullptr);
        return;
    }
    VhColorChart chart;
    if (!m_RescaleData.IsEmpty())
        chart.ReadText(m_RescaleData, 0);
    else if (!m_RescaleFile.IsEmpty())
    {
        // A predefined name takes precedence over a file of the same name and supplies its own row
        // length.
        const int32_t id = RescalePredefinedChart(m_RescaleFile);
        if (id >= 0)
        {
            VhMakePredefinedChart(target, id, &rowLength);
            return;
        }
        const int32_t custom = m_RescaleFile.Find(" - (Custom)");
        VhFileSpec spec;
        // The text before the suffix is the file name: "Strip - (Custom)" is found at 5 and leaves
        // "Strip". A suffix at position 0 leaves no name, so it is treated as an ordinary file.
        if (custom > 0)
            spec = RescaleFolderFile(VhFolderKindDocuments, "Drummlin/Wedges/",
                                     m_RescaleFile.Left(custom));
        else
        {
            // The program's own test charts are tried first; only when none has this name is the
            // option read as a path.
            spec = RescaleFolderFile(VhFolderKindProgram, "Testcharts/", m_RescaleFile);
            if (!VhSystem::FileExists(spec)) spec = VhFileSpec(m_RescaleFile);
        }
        chart = RescaleReadChart(spec);
    }
    else
        return;
    // A target without device values is taken as it is, so that a wrong kind of chart is named.
    target = chart.GetData(VhColorClassDevice);
    if (target.GetCols() == 0) target = chart.GetData(0);
    rowLength = chart.GetRowLength(false);
}

VhColorChart MeasCoRescale::Process(const VhColorChart& chart, VhDataBase*, VhProgress* progress)
{
    VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    // Both matrices may be reordered or replaced below, while the spectral step at the end needs
    // the pairs as they were measured.
    const VhMatrix device0 = device, measured0 = measured;
    VhSubProgress sub(progress, 0.0, 1.0);
    VhMatrix target;
    int32_t rowLength = 0;
    FindTarget(device, target, rowLength);
    VhColorChart result(chart);
    // Without a target the copy goes back early, keeping its file name and data.
    if (target.GetCols() == 0) return result;
    if (!VhColorTypesCompatible(target.GetType(), device.GetType()))
        VH_THROW_MSG(VhDimMismatch, ("Rescale Error: %FROM%=" + VhColorTypeName(device.GetType()) +
                                     " %TO%=" + VhColorTypeName(target.GetType()))
                                        .CStr());
    // Real measurements are preferred to predicted ones, so a model is built only when the patches
    // do not match, in whatever order they stand.
    if (VhMatricesMatchUnordered(device, target, kRescaleMatchLimit))
        VhMatchPatchesToList(device, measured, target, kRescaleMatchLimit);
    else
    {
        VhObjectPtr<VhTrafo> profileTrafo;
        if (!m_RescaleProfile.IsEmpty())
        {
            const VhFileSpec spec =
                VhProfileListMgr::Instance()->ResolveProfile(VhFileSpec(m_RescaleProfile));
            VhICCProfile profile;
            profile.ReadFile(spec, VhICCReadAll);
            profileTrafo = VhObjectPtr<VhTrafo>(
                profile.CreateDeviceToPCSTrafo(kRescaleAbsoluteIntent, VhICCOwnTables, nullptr),
                true);
        }
        sub.ContinueTo(0.5);
        VhObjectPtr<VhTrafo> model;
        // The profile can start the model only if its source type is exactly that of the set;
        // otherwise the set alone has to supply the model, as if no profile were given.
        if (profileTrafo.Get() && profileTrafo->GetSrcType() == device.GetType())
            model = VhObjectPtr<VhTrafo>(
                VhAdaptTrafoToMeasurements(profileTrafo.Get(), device, measured), true);
        else if (device.GetRows() > 4)
            model = VhObjectPtr<VhTrafo>(VhBuildColorModel(device, measured, 1, nullptr), true);
        else
            model = VhObjectPtr<VhTrafo>(VhBuildColorModel(device, measured, 0, &sub), true);
        sub.ContinueTo(0.95);
        if (!model.Get()) VH_THROW_MSG(VhPtrInvalid, "VhTemplates: no colour model");
        // From here on the device values are the target's, so that they pair with the predicted
        // measurements column by column.
        device = target;
        measured = model->ApplyMatrix(target, &sub);
    }
    if (rowLength == 0) rowLength = VhGuessRowLength(target.GetCols());
    sub.ContinueTo(1.0);
    // The colour model may answer in a non-spectral type. A second model, trained on the original
    // spectra, then gives a spectral shape for the new patches, and these shapes are fitted to the
    // predicted colours.
    if (VhIsSpectralColorType(measured0.GetType()) && !VhIsSpectralColorType(measured.GetType()))
    {
        VhObjectPtr<VhTrafo> spectral(
            VhBuildColorModel(device0, measured0, kRescaleSpectralModel, nullptr), true);
        const VhMatrix shapes = spectral->ApplyMatrix(device, nullptr);
        VhMatrix spectra;
        measured = VhColorsToSpectra(spectra, shapes, measured, &sub);
    }
    FinishProgress(sub, progress);
    result.AddData(device, true);
    result.AddData(measured, true);
    result.SetFileSpec(VhFileSpec(chart.GetFileSpec().GetBaseName() + "-Rescaled.txt"));
    if (rowLength != 0)
        result.SetKeywordById(kRescaleRowLengthKeywordId, VhString::Format("%d", rowLength));
    result.TrimSampleKeys();
    // Old sample names would no longer belong to their patches. If the first sample had one, all
    // are renumbered from 1 in the new order.
    if (!chart.GetSampleString(kRescaleSampleIdKind, 0, "").IsEmpty())
        for (int32_t i = 0; i < device.GetCols(); ++i)
            result.SetSampleString(kRescaleSampleIdKind, i, VhString::Format("%d", i + 1));
    return result;
}
