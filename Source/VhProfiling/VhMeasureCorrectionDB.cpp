/*
 * Keeps a data base of measurement corrections and turns an entry into a chain of transforms.
 * GetInstance loads the file on first use, and CreateCorrectionTrafo passes an entry's block, with
 * the data base's file spec for relative paths, to VhCreateMeasureCorrectionTrafo. That function
 * gathers the optional stages: observer, conversion to XYZ, a matrix fitted from measurements to
 * references, a fixed matrix, linearization curves and an XYZ profile. The lists it and
 * VhCreateCorrectionLinearization return belong to the caller.
 */
#include "VhMeasureCorrectionDB.h"

#include "VhCIETrafo.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhIterateDir.h"
#include "VhLinearization.h"
#include "VhMinSqrTrafo.h"
#include "VhResourceMgr.h"
#include "VhSpectral.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Made by the first GetInstance and destroyed by DeleteInstance, after which references handed out
// earlier are invalid.
std::unique_ptr<VhMeasureCorrectionDB> g_MeasureCorrectionDB;

constexpr const char* kMeasureCorrectionFile = "MeasureCorrections.txt";
// Shorter observer texts are names, longer ones matrix texts.
constexpr int32_t kObserverMatrixTextLength = 101;
constexpr int32_t kCorrectionProfileIntent = 1;
constexpr int32_t kCorrectionFitSamples = 256;
constexpr double kCorrectionRangeEpsilon = 1e-8;

// dmin + (x - smin) / (smax - smin) (dmax - dmin); the middle of the destination range when the
// source range is empty.
double ScaleCorrectionValue(double srcMin, double dstMin, double srcMax, double dstMax, double x)
{
    // With a source of 20 to 120 and a destination of 0 to 1, 45 gives 0.25. Nothing is clamped,
    // so 145 gives 1.25. The test for an empty range prevents a division by zero.
    if (std::fabs(srcMax - srcMin) <= kCorrectionRangeEpsilon) return 0.5 * (dstMin + dstMax);
    return dstMin + (x - srcMin) / (srcMax - srcMin) * (dstMax - dstMin);
}

VhObjectPtr<VhTrafo> MakeCorrectionToXYZ()
{
    return VhObjectPtr<VhTrafo>(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
}

VhMatrix ChartTextData(const VhString& text)
{
    VhColorChart chart;
    chart.ReadText(text, 0);
    return chart.GetData(0);
}

// The file spec of a reference; relative paths resolve in the data base's folder.
VhFileSpec CorrectionReferenceSpec(const std::string& path, const VhFileSpec& dataBaseFile)
{
    VhFileSpec spec;
    if (dataBaseFile.HasFileName() && !VhFileSpec::IsAbsolutePath(VhString(path.c_str())))
        spec.SetDirAndName(dataBaseFile.GetDirectory(), VhString(path.c_str()));
    else
        spec.SetPath(VhString(path.c_str()));
    return spec;
}

// The files the ';'-separated "file:" and "folder:" items name, in order; a folder's files sorted
// by path so that the result does not depend on the file system.
std::vector<VhFileSpec> CorrectionReferenceFiles(const VhString& value,
                                                 const VhFileSpec& dataBaseFile)
{
    std::vector<VhFileSpec> files;
    const std::string text = value.CStr();
    size_t start = 0;
    // For "file:a.txt;folder:refs" the first item ends at 10 and the next starts at 11. The last
    // item sets start past the end of the text, which stops the loop. Items are not trimmed, and
    // one without a known prefix is skipped.
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.rfind("file:", 0) == 0)
            files.push_back(CorrectionReferenceSpec(item.substr(5), dataBaseFile));
        else if (item.rfind("folder:", 0) == 0)
        {
            VhIterateDirGetFiles walk;
            walk.Iterate(CorrectionReferenceSpec(item.substr(7), dataBaseFile), 1, false);
            std::vector<VhFileSpec> found;
            for (int32_t i = 0; i < walk.GetFileCount(); ++i)
                found.push_back(walk.GetFile(i));
            std::sort(found.begin(), found.end(),
                      [](const VhFileSpec& a, const VhFileSpec& b)
                      { return std::string(a.GetPath().CStr()) < b.GetPath().CStr(); });
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    return files;
}

int32_t CorrectionAveragingMethod(const VhDataBase& block)
{
    const VhString method = block.GetString("AveragingMethod", VhString());
    if (method == "Median") return VhAveraging::Median;
    if (method == "ClippedAverage") return VhAveraging::ClippedAverage;
    // An absent or unknown method name falls back to the plain average.
    return VhAveraging::Average;
}

// The colour-matching functions the "Observer" value names, as stored; empty for none.
VhMatrix CorrectionObserverMatrix(const VhString& value)
{
    // This test must come before the one on length, because a chart text can also be long enough
    // to pass for a bare matrix.
    if (value.Find("BEGIN_DATA") >= 0) return ChartTextData(value);
    if (value.Length() >= kObserverMatrixTextLength)
    {
        VhMatrix matrix;
        matrix.Parse(value);
        return matrix;
    }
    if (value.IsEmpty()) return VhMatrix();
    if (value == "2 degrees") return VhXYZWeightMatrix();
    if (value == "10 degrees") return VhXYZWeightMatrix10();
    if (value == "Stockman 2 degrees") return VhStockman2DegMatrix();
    if (value == "Stockman 10 degrees") return VhStockman10DegMatrix();
    // Any other short text is the name of an "Observer" resource, whose content is read as a
    // chart.
    return ChartTextData(VhResourceMgr::GetInstance()->GetResourceContent("Observer", value));
}

VhObjectPtr<VhTrafo> CorrectionObserverTrafo(const VhString& value)
{
    VhMatrix observer = CorrectionObserverMatrix(value);
    // The observer needs one row for each of its three functions, so a 36 by 3 matrix is turned
    // into 3 by 36. An empty matrix, or one that still lacks three rows, gives no transform, and
    // the chain goes without this stage.
    if (observer.GetCols() == 3) observer = VhTransposeMatrix(observer);
    if (observer.GetRows() != 3) return VhObjectPtr<VhTrafo>();
    VhObjectPtr<VhCIETrafo> trafo(new VhCIETrafo(VhColorTypeEmis, VhColorTypeXYZ), true);
    trafo->SetObserver(observer);
    return VhObjectPtr<VhTrafo>(trafo.Get());
}

VhObjectPtr<VhTrafo> CorrectionProfileTrafo(const VhString& path)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(path), VhICCReadAll);
    const VhICCHeader& header = profile.GetHeader();
    // The profile runs at the end of a chain that works in XYZ, so both of its sides have to be
    // XYZ.
    if (header.colorSpace != VhColorTypeXYZ || header.pcs != VhColorTypeXYZ)
        VH_THROW_MSG(VhWrongDataType,
                     (VhString("ProfileXYZ is not an XYZ to XYZ profile: ") + path).CStr());
    return VhObjectPtr<VhTrafo>(
        profile.CreateDeviceToPCSTrafo(kCorrectionProfileIntent, VhICCOwnTables, nullptr), true);
}
} // namespace

VhScaleTrafo::VhScaleTrafo(const VhVector& srcMin, const VhVector& dstMin, const VhVector& srcMax,
                           const VhVector& dstMax)
    : m_SrcMin(srcMin), m_DstMin(dstMin), m_SrcMax(srcMax), m_DstMax(dstMax)
{
}

int32_t VhScaleTrafo::GetSrcDim() const
{
    return m_SrcMin.GetSize();
}

int32_t VhScaleTrafo::GetDstDim(int32_t) const
{
    return m_DstMin.GetSize();
}

VhColorType VhScaleTrafo::GetSrcType() const
{
    return m_SrcMin.GetType();
}

VhColorType VhScaleTrafo::GetDstType(VhColorType) const
{
    return m_DstMin.GetType();
}

VhVector VhScaleTrafo::Apply(const VhVector& in)
{
    // Starting from a copy of the destination minimum gives the output its size and type. The
    // input must not have more components than the four range vectors, which are read at the same
    // index.
    VhVector out(m_DstMin);
    out.SetType(m_DstMin.GetType());
    for (int32_t i = 0; i < in.GetSize(); ++i)
        out.GetValueRef(i) =
            ScaleCorrectionValue(m_SrcMin.GetValue(i), m_DstMin.GetValue(i), m_SrcMax.GetValue(i),
                                 m_DstMax.GetValue(i), in.GetValue(i));
    return out;
}

VhMeasureCorrectionDB::VhMeasureCorrectionDB()
    : m_DataBase(new VhDataBase, true), m_EmptyBlock(new VhDataBase, true)
{
}

VhMeasureCorrectionDB& VhMeasureCorrectionDB::GetInstance()
{
    // Load handles a VhError from the reader itself, so an unreadable file leaves an empty data
    // base here and the program goes on.
    if (!g_MeasureCorrectionDB)
    {
        g_MeasureCorrectionDB.reset(new VhMeasureCorrectionDB);
        g_MeasureCorrectionDB->Load(
            VhFileSpec(VhString(kMeasureCorrectionFile), VhFolderKindAppData));
    }
    return *g_MeasureCorrectionDB;
}

void VhMeasureCorrectionDB::DeleteInstance()
{
    g_MeasureCorrectionDB.reset();
}

void VhMeasureCorrectionDB::Load(const VhFileSpec& spec)
{
    // Kept even when the file does not exist, because CreateCorrectionTrafo resolves relative
    // references against it.
    m_FileSpec = spec;
    m_DataBase->RemoveAll();
    if (!VhSystem::FileExists(spec)) return;
    try
    {
        m_DataBase->ReadFile(spec);
    }
    catch (const VhError& error)
    {
        // A half-read data base would offer corrections the user did not write whole.
        m_DataBase->RemoveAll();
        VhDebugPrintf(0, "VhMeasureCorrectionDB: %s not read: %s\n", spec.GetPath().CStr(),
                      error.GetMessage());
    }
}

const VhDataBase* VhMeasureCorrectionDB::GetBlock(int32_t index) const
{
    if (index < 0 || index >= m_DataBase->GetCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("correction %d outside 0..%d", index,
                                                    m_DataBase->GetCount() - 1)
                                       .CStr());
    const VhDataBase* block = m_DataBase->GetSubDataBaseAt(index);
    // The result is never null: an entry that has no block of its own yields the shared empty one,
    // which GetValue recognises by its address.
    return block ? block : m_EmptyBlock.Get();
}

VhString VhMeasureCorrectionDB::GetValue(int32_t index, const VhString& key,
                                         const VhString& defaultValue) const
{
    const VhDataBase* block = GetBlock(index);
    if (block == m_EmptyBlock.Get()) return VhString();
    VhString value = block->GetString(key, defaultValue);
    // An entry without a name of its own goes by its key in the data base.
    if (key == "Name" && value.IsEmpty()) value = m_DataBase->GetKeyAt(index);
    return value;
}

VhTrafoList* VhMeasureCorrectionDB::CreateCorrectionTrafo(int32_t index) const
{
    VhMatrix fitted;
    return VhCreateMeasureCorrectionTrafo(*GetBlock(index), fitted, m_FileSpec);
}

VhMatrix VhReadCorrectionMeasurements(const VhDataBase& block, const VhString& key,
                                      const VhFileSpec& dataBaseFile)
{
    const VhString value = block.GetString(key, VhString());
    // An empty matrix means that the block asks for no such measurements. The caller then leaves
    // out the fit.
    if (value.IsEmpty()) return VhMatrix();
    const VhAveraging averaging(CorrectionAveragingMethod(block));
    if (block.GetBool("_OldEmission22XYZ", false))
        VH_THROW_MSG(VhUndefProc,
                     "_OldEmission22XYZ: the older 2-degree emission table is not available");
    VhObjectPtr<VhTrafo> toXYZ = MakeCorrectionToXYZ();
    // Inline data is returned in the type it was written in. The caller converts both sides to XYZ
    // before fitting, so it need not be done here.
    if (value.Find("BEGIN_DATA") >= 0) return ChartTextData(value);

    VhRefArray<VhMatrix> sets;
    for (const VhFileSpec& file : CorrectionReferenceFiles(value, dataBaseFile))
    {
        // A named text file that is gone fails in its reading: averaging the others instead would
        // give a different correction without a word.
        if (file.GetFileKind() != 1) continue;
        VhColorChart chart;
        chart.ReadFile(file);
        // Each set is brought to XYZ before averaging, so files measured in different CIE types
        // can be combined.
        sets.Append(toXYZ->ApplyMatrix(chart.GetData(VhColorClassCIE)));
    }
    // Files were asked for but none could be used. An empty matrix would look to the caller like a
    // block without measurements, and the fit would silently disappear.
    if (sets.GetCount() == 0) VH_THROW_MSG(VhNotFound, value.CStr());
    return toXYZ->ApplyMatrix(averaging.AverageMatrices(sets));
}

VhTrafoList* VhCreateMeasureCorrectionTrafo(const VhDataBase& block, VhMatrix& fitted,
                                            const VhFileSpec& dataBaseFile)
{
    // Emptied first, so that it stays empty when the block gives no fit.
    fitted = VhMatrix();
    const VhObjectPtr<VhTrafo> observer =
        CorrectionObserverTrafo(block.GetString("Observer", VhString()));

    VhObjectPtr<VhTrafo> toXYZ;
    VhObjectPtr<VhTrafo> fit;
    const VhMatrix reference = VhReadCorrectionMeasurements(block, "Reference", dataBaseFile);
    const VhMatrix data = VhReadCorrectionMeasurements(block, "Data", dataBaseFile);
    // A fit needs both sides, and column j of the data is matched with column j of the reference,
    // so both must list the patches in the same order.
    if (reference.GetCols() > 0 && data.GetCols() > 0)
    {
        toXYZ = MakeCorrectionToXYZ();
        VhObjectPtr<VhMinSqrTrafo> solver(new VhMinSqrTrafo, true);
        solver->SetParamTrafo(new VhLinearSrc2ParamTrafo, true);
        solver->Fit(toXYZ->ApplyMatrix(data), toXYZ->ApplyMatrix(reference), VhMatrix(), nullptr);
        fitted = solver->GetCoefficients();
        fitted.SetType(VhColorTypeXYZ);
        fit = VhObjectPtr<VhTrafo>(new VhMatrixTrafo(fitted), true);
    }

    VhObjectPtr<VhTrafo> matrixXYZ;
    const VhString matrixText = block.GetString("MatrixXYZ", VhString());
    if (!matrixText.IsEmpty())
    {
        VhMatrix matrix;
        matrix.Parse(matrixText);
        // A text that does not parse to 3 by 3 is passed over without an error, and the chain has
        // no such stage.
        if (matrix.GetRows() == 3 && matrix.GetCols() == 3)
        {
            matrix.SetType(VhColorTypeXYZ);
            // The conversion is shared with the fit. It is made here only when there was no fit,
            // so the chain holds it once, ahead of both matrices.
            if (!toXYZ.Get()) toXYZ = MakeCorrectionToXYZ();
            matrixXYZ = VhObjectPtr<VhTrafo>(new VhMatrixTrafo(matrix), true);
        }
    }

    VhObjectPtr<VhTrafo> linearization;
    if (const VhDataBase* curves = block.GetSubDataBase("Linearization"))
        linearization = VhObjectPtr<VhTrafo>(VhCreateCorrectionLinearization(*curves), true);

    VhObjectPtr<VhTrafo> profile;
    const VhString profilePath = block.GetString("ProfileXYZ", VhString());
    if (!profilePath.IsEmpty()) profile = CorrectionProfileTrafo(profilePath);

    // The list is created after the files and texts have been read, so an error there leaves no
    // list behind. The order of the members is the order in which the stages act. They are
    // appended without being handed over, since the local pointers release their own references on
    // return.
    auto* list = new VhTrafoList;
    for (VhTrafo* member : {observer.Get(), toXYZ.Get(), fit.Get(), matrixXYZ.Get(),
                            linearization.Get(), profile.Get()})
        list->Append(member, false);
    return list;
}

VhTrafoList* VhCreateCorrectionLinearization(const VhDataBase& block)
{
    const VhColorType type = block.GetString("ColorType", VhString()).ToFourCC();
    // The colour type decides how many curves are read, under the keys "0", "1" and so on. A
    // channel without a key gets the straight line from 0 to 1.
    const int32_t n = VhColorTypeChannels(type);
    VhVector minimum(n, type);
    VhVector maximum(n, type);
    VhVector zeros(n);
    VhVector ones(n);
    VhObjectPtr<VhVectorLinearization> curves(new VhVectorLinearization, true);
    curves->SetCount(n);
    for (int32_t i = 0; i < n; ++i)
    {
        ones.GetValueRef(i) = 1.0;
        VhVector x;
        VhVector y;
        VhReadCurvePoints(block.GetString(VhString::Format("%d", i), VhString("0 0 1 1")), x, y);
        if (x.GetSize() < 2)
        {
            // Too few points for a range: the channel passes unchanged.
            maximum.GetValueRef(i) = 1.0;
            continue;
        }
        // The first and last x are taken as the channel's range, so the points must be given in
        // ascending order of x.
        const double low = x.GetValue(0);
        const double high = x.GetValue(x.GetSize() - 1);
        minimum.GetValueRef(i) = low;
        maximum.GetValueRef(i) = high;
        for (int32_t j = 0; j < x.GetSize(); ++j)
        {
            x.GetValueRef(j) = ScaleCorrectionValue(low, 0.0, high, 1.0, x.GetValue(j));
            // The outputs are scaled by the range of x, not their own, because the last stage
            // undoes it with that same range. For the points 0 0 50 60 100 100 the curve passes
            // through (0.5, 0.6), so an input of 50 becomes 0.5, then 0.6, and leaves as 60.
            y.GetValueRef(j) = ScaleCorrectionValue(low, 0.0, high, 1.0, y.GetValue(j));
        }
        curves->GetCurve(i).Fit(x, y, VhCurveLinearization::FitSmoothSpline, kCorrectionFitSamples);
    }
    // The curves work between 0 and 1, so they stand between a scaling onto that range and its
    // inverse.
    auto* list = new VhTrafoList;
    list->Append(new VhScaleTrafo(minimum, zeros, maximum, ones), true);
    list->Append(curves.Get(), false);
    list->Append(new VhScaleTrafo(zeros, minimum, ones, maximum), true);
    return list;
}

void VhReadCurvePoints(const VhString& text, VhVector& x, VhVector& y)
{
    std::vector<double> numbers;
    const std::string all = text.CStr();
    // Numbers may be separated by any run of blanks, tabs and line breaks. An empty or blank text
    // gives two vectors of size 0.
    size_t start = all.find_first_not_of(" \t\r\n");
    while (start != std::string::npos)
    {
        const size_t end = all.find_first_of(" \t\r\n", start);
        numbers.push_back(VhString(all.substr(start, end - start).c_str()).ToDouble());
        start = all.find_first_not_of(" \t\r\n", end);
    }
    // The numbers alternate between x and y, and an odd one at the end is dropped: "0 0 1" yields
    // a single pair, which VhCreateCorrectionLinearization treats as too few points.
    const int32_t pairs = static_cast<int32_t>(numbers.size() / 2);
    x = VhVector(pairs);
    y = VhVector(pairs);
    for (int32_t j = 0; j < pairs; ++j)
    {
        x.GetValueRef(j) = numbers[2 * j];
        y.GetValueRef(j) = numbers[2 * j + 1];
    }
}
