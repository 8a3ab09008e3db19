// The ink-saving test of a device link whose source and destination are one profile: saving in
// total and per channel, samples whose ink grows, the colour error through the reference profile
// and, on request, what repeated application still changes.
#include "VhICCProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"
#include "VhTrafo.h"

namespace
{
const char* const kParvaneErrorName = "Parvane ";
// In ink percent, applied to summed channels; it keeps rounding in the transform from being
// counted as growth.
constexpr double kParvaneGrowthTolerance = 0.01;
// Number of passes in RecordParvaneIterations, the first application of the link included.
constexpr int32_t kParvaneIterations = 5;

// Creates the detail block of one result. The name is the same text under which the result's
// verdict or result text is recorded, so the two have to be changed together. TagName may be
// shared by several blocks: both growth maxima use "ParvaneFailure".
VhDataBase* MakeParvaneBlock(const char* tagName, const char* name)
{
    auto* block = new VhDataBase;
    block->SetString("TagName", tagName);
    block->SetString("Name", name);
    return block;
}

// The sample holding a maximum, as the detail block and the failure texts show it.
void SetParvaneMaximumSample(VhDataBase& block, const char* resultName, double value,
                             const VhVector& sample)
{
    block.SetString("ColorValues/Result/Name", resultName);
    block.SetDouble("ColorValues/Result/Value", value, "%.2f");
    block.SetString("ColorValues/Vector", VhFormatColor(sample, nullptr, 0));
    block.SetString("ColorValues/ColorSpace", VhColorTypeName(sample.GetType()));
}

// Rows are channels and columns are samples, so the row means give the average ink of each
// channel. The colour type is carried over from the matrix to the mean.
VhVector ParvaneColumnMean(const VhMatrix& m)
{
    VhVector mean = VhMatrixRowMeans(m);
    mean.SetType(m.GetType());
    return mean;
}

// Column sums over the first count rows (all rows when count is negative).
double ParvaneColumnSum(const VhMatrix& m, int32_t col, int32_t count)
{
    // Limits the count to the rows there are, so asking for three channels of a matrix with fewer
    // reads nothing outside it.
    const int32_t rows = count < 0 ? m.GetRows() : std::min(count, m.GetRows());
    double sum = 0.0;
    for (int32_t row = 0; row < rows; ++row)
        sum += m(row, col);
    return sum;
}
} // namespace

// Averages each channel over the samples and takes the drop from input to output as the saving.
// With input means 60 50 40 50 (200 in all) and output means 50 40 35 45 (170), 30 are saved,
// recorded as 15.0%. A link that adds ink gives a negative value.
void VhICCProfileTest::RecordParvaneAmount(const VhMatrix& samples, const VhMatrix& outputs)
{
    const VhVector inputMean = ParvaneColumnMean(samples);
    // A copy, because Subtract changes the vector in place and the unchanged input mean is still
    // needed for the total.
    VhVector saving = inputMean;
    saving.Subtract(ParvaneColumnMean(outputs));
    const double inputTotal = inputMean.Sum();
    const double savingTotal = saving.Sum();

    VhDataBase* amount = MakeParvaneBlock("ParvaneAmount", "Parvane amount");
    amount->SetDouble("Values/Total", 100.0 * savingTotal / inputTotal, "%.2f%%");
    amount->SetString("ResultText", VhString::Format("%.1f%%", 100.0 * savingTotal / inputTotal));
    m_Results.SetTestData("ParvaneAmount", amount, true);

    VhDataBase* perChannel =
        MakeParvaneBlock("ParvaneAmountPerChannel", "Parvane amount per channel");
    VhString text;
    for (int32_t i = 0; i < saving.GetSize(); ++i)
    {
        const VhString channel = VhColorChannelName(samples.GetType(), i, 1);
        // Divided by the total input and not by the channel's own, so the shares add up to the
        // total saving: 10 10 5 5 out of 200 gives 5.0, 5.0, 2.5 and 2.5, together 15 percent.
        const double share = 100.0 * saving[i] / inputTotal;
        perChannel->SetDouble(VhString("PerChannelInfo/PerChannel/") + channel, share, "%.2f%%");
        text += channel + VhString::Format(": %.1f%% ", share);
    }
    m_Results.SetTestData("ParvaneAmountPerChannel", perChannel, true);
    m_Results.SetResultText("Parvane amount per channel", text);
    // The limit is in ink percent, against the summed saving.
    m_Results.SetSuccess("Parvane amount",
                         m_Options.GetDouble("ParvaneMininalAmount", 0.0) <= savingTotal);
}

// Looks for samples in which the link adds ink, once over the first three channels and once over
// all of them. The two can differ: 50 40 30 20 turned into 55 45 30 0 raises the first three from
// 120 to 130, while the total falls from 140 to 130. For each check the largest increase and its
// sample are recorded.
void VhICCProfileTest::RecordParvaneGrowth(const VhMatrix& samples, const VhMatrix& outputs,
                                           VhMatrix& codes)
{
    double cmyMaximum = 0.0, tacMaximum = 0.0;
    // An index of -1 means that no sample grew by more than the tolerance; the blocks below then
    // record a plain zero instead of a sample.
    int32_t cmyIndex = -1, tacIndex = -1;
    for (int32_t n = 0; n < samples.GetCols(); ++n)
    {
        const double r = ParvaneColumnSum(samples, n, 3);
        const double q = ParvaneColumnSum(outputs, n, 3);
        if (r + kParvaneGrowthTolerance < q)
        {
            // The marks add up in row 0: 10 for growth in the first three channels, 20 for growth
            // in the total, 30 for both. The caller must pass the matrix filled with zeros.
            codes(0, n) += 10;
            // The comparison is strict, so among equal increases the first sample is kept. The
            // maximum starts at 0 and each increase that gets here exceeds the tolerance, so the
            // first one sets the index.
            if (q - r > cmyMaximum)
            {
                cmyMaximum = q - r;
                cmyIndex = n;
            }
        }
        const double v = ParvaneColumnSum(samples, n, -1);
        const double u = ParvaneColumnSum(outputs, n, -1);
        // The same test on the sum over all channels, independent of the one above; a sample may
        // be caught by either, by both or by none.
        if (u > v + kParvaneGrowthTolerance)
        {
            codes(0, n) += 20;
            if (u - v > tacMaximum)
            {
                tacMaximum = u - v;
                tacIndex = n;
            }
        }
    }

    VhDataBase* cmy = MakeParvaneBlock("ParvaneFailure", "Parvane Failure (CMY-Max)");
    VhString cmyText = "0.0";
    if (cmyIndex < 0)
        cmy->SetDouble("Values/CMYIncrease", 0.0, "%.2f");
    else
    {
        const VhVector sample = samples.GetColumn(cmyIndex);
        SetParvaneMaximumSample(*cmy, "CMYIncrease", cmyMaximum, sample);
        VhString values;
        sample.Format(values, "%.0f", " ");
        cmyText = VhString::Format("CMY increase (%.1f%%) at ", cmyMaximum) + values;
    }
    m_Results.SetTestData("ParvaneFailureCMYMax", cmy, true);
    m_Results.SetResultText("Parvane Failure (CMY-Max)", cmyText);

    VhDataBase* tac = MakeParvaneBlock("ParvaneFailure", "Parvane Failure (TAC-Max)");
    VhString tacText = "0.0";
    if (tacIndex < 0)
        tac->SetDouble("Values/TACIncrease", 0.0, "%.2f");
    else
    {
        const VhVector sample = samples.GetColumn(tacIndex);
        SetParvaneMaximumSample(*tac, "TACIncrease", tacMaximum, sample);
        tacText = VhString::Format("TAC increase (%.1f%%) at ", tacMaximum) +
                  VhFormatColor(sample, nullptr, 0);
    }
    m_Results.SetTestData("ParvaneFailureTACMax", tac, true);
    m_Results.SetResultText("Parvane Failure (TAC-Max)", tacText);
}

// Measures what the saving costs in colour: input and output of the link both go through the
// absolute tables of the comparison profile and are compared in Lab. This is done twice, first for
// all samples and then for those within the profile's ink limit.
void VhICCProfileTest::RecordParvaneReference(const VhMatrix& samples, const VhMatrix& outputs)
{
    VhObjectPtr<VhTrafo> reference(
        m_CompareProfile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    VhMatrix a = VhConvertColorMatrix(VhColorTypeLab, reference->ApplyMatrix(samples));
    VhMatrix b = VhConvertColorMatrix(VhColorTypeLab, reference->ApplyMatrix(outputs));

    auto recordMaximum = [&](const char* key, const char* name, const char* resultName,
                             const VhRunningStatistics& statistics, const VhVector& sample)
    {
        VhDataBase* block = MakeParvaneBlock("ParvaneError", name);
        SetParvaneMaximumSample(*block, resultName, statistics.GetMax(), sample);
        m_Results.SetTestData(key, block, true);
        m_Results.SetResultText(name, VhString::Format("%.2f dE", statistics.GetMax()) + " (at " +
                                          VhFormatColor(sample, nullptr, 0) + ")");
    };

    // Must be taken before the loop below moves columns within a and b; until then a column number
    // in them is also the column number in samples.
    VhRunningStatistics all = VhColumnDistanceStatistics(a, b);
    VhDataBase* average = MakeParvaneBlock("ParvaneError", "Parvane average error to reference");
    average->SetDouble("Values/AverageToReference", all.count ? all.GetMean() : 0.0, "%.2f");
    m_Results.SetTestData("ParvaneAverageErrorToReference", average, true);
    m_Results.SetResultText("Parvane average error to reference",
                            VhString::Format("%.2f dE", all.count ? all.GetMean() : 0.0));
    // An index below 0 means there is no maximum to show, so the entry is left out instead of
    // reading a column that doesn't exist.
    if (all.maxIndex >= 0)
        recordMaximum("ParvaneMaximumErrorToReference", "Parvane maximum error to reference",
                      "MaximumToReference", all, samples.GetColumn(all.maxIndex));

    double inkLimit = 0.0;
    VhVector black;
    // Called for the ink limit; the black value it also delivers is not used here. The entries for
    // all samples are already stored at this point, so they remain if this call throws.
    m_CompareProfile.GetBlackDeviceValue(black, 0, &inkLimit);
    int32_t count = 0;
    VhRefArray<int32_t> keptIndices;
    for (int32_t n = 0; n < samples.GetCols(); ++n)
    {
        // The ink of the input decides, not that of the output. A sample exactly at the limit is
        // kept.
        if (ParvaneColumnSum(samples, n, -1) > inkLimit) continue;
        // Moves the kept columns to the front in place. As count can't exceed n, a column is
        // overwritten only after it has been read. If samples 0 and 2 are kept, they end up in
        // columns 0 and 1, and keptIndices holds 0 and 2.
        a.SetColumn(count, a.GetColumn(n));
        b.SetColumn(count, b.GetColumn(n));
        keptIndices.Append(n);
        ++count;
    }
    // Cuts off the leftover columns behind the kept ones; without this they would still enter the
    // statistics.
    a.Resize(a.GetRows(), count);
    b.Resize(b.GetRows(), count);
    const VhRunningStatistics inLimit = VhColumnDistanceStatistics(a, b);
    VhDataBase* averageInLimit =
        MakeParvaneBlock("ParvaneError", "Parvane average error to reference in TAC");
    averageInLimit->SetDouble("Values/AverageToReferenceInTAC",
                              inLimit.count ? inLimit.GetMean() : 0.0, "%.2f");
    m_Results.SetTestData("ParvaneAverageErrorToReferenceInTAC", averageInLimit, true);
    m_Results.SetResultText("Parvane average error to reference in TAC",
                            VhString::Format("%.2f dE", inLimit.count ? inLimit.GetMean() : 0.0));
    // The index refers to the compacted matrices and has to be mapped back: with 0 and 2 kept,
    // index 1 means column 2 of samples.
    if (inLimit.maxIndex >= 0)
        recordMaximum("ParvaneMaximumErrorToReferenceInTAC",
                      "Parvane maximum error to reference in TAC", "MaximumToReferenceInTAC",
                      inLimit, samples.GetColumn(keptIndices[inLimit.maxIndex]));
}

// Applies the link to its own output again and again and records how far each pass still moves the
// values. Pass 1 compares the samples with the first output, pass 2 the first output with the
// second, and so on. Feeding output back as input works because source and destination share one
// colour space.
void VhICCProfileTest::RecordParvaneIterations(VhTrafo& link, const VhMatrix& samples)
{
    VhMatrix previous = samples;
    for (int32_t k = 1; k <= kParvaneIterations; ++k)
    {
        const VhMatrix next = link.ApplyMatrix(previous);
        const VhRunningStatistics statistics = VhColumnDistanceStatistics(previous, next);
        const double mean = statistics.count ? statistics.GetMean() : 0.0;
        // The first pass has no number in its key and name; the later ones run from ParvaneChange2
        // to ParvaneChange5.
        const VhString key =
            k == 1 ? VhString("ParvaneChange") : VhString::Format("ParvaneChange%d", k);
        const VhString name =
            k == 1 ? VhString("Parvane Ink-Change") : VhString::Format("Parvane Ink-Change-%d", k);
        VhDataBase* block = MakeParvaneBlock("ParvaneChange", name.CStr());
        block->SetDouble("Values/Average", mean, "%.2f");
        block->SetDouble("Values/Maximum", statistics.GetMax(), "%.2f");
        block->SetDouble("Values/Sigma", statistics.GetStdDev(), "%.2f");
        block->SetLong("Iteration", k);
        m_Results.SetTestData(key, block, true);
        m_Results.SetResultText(name,
                                VhString::Format("%.1f%% / %.1f%% / %.1f%%, Avg/Max/Sigma", mean,
                                                 statistics.GetMax(), statistics.GetStdDev()));
        // Makes this output the input of the next pass, so each statistic shows the change of one
        // pass and not the sum since the original samples.
        previous = next;
    }
}

// Runs the link once over the test samples and gives input and output to the recording steps. The
// samples are stored at the very end, so a VhError on the way leaves the test with cleared samples
// and a recorded error.
bool VhICCProfileTest::TestParvane(int32_t intent)
{
    ClearSamples();
    try
    {
        const VhMatrix samples = MakeTestSamples();
        VhObjectPtr<VhTrafo> link(
            m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
        const VhMatrix outputs = link->ApplyMatrix(samples);
        VhMatrix codes(samples.GetRows(), samples.GetCols(), VhColorTypeGray);
        codes.Fill(0.0);

        RecordParvaneAmount(samples, outputs);
        RecordParvaneGrowth(samples, outputs, codes);

        // A comparison profile that is already set has precedence. Otherwise the profile at both
        // ends of the link is used, if there is one; the spec is tested again afterwards because
        // this search may find nothing.
        if (!m_CompareProfileSpec.HasFileName())
        {
            const VhFileSpec both = OneProfileAtBothEnds();
            if (both.HasFileName()) SetCompareProfile(both);
        }
        if (m_CompareProfileSpec.HasFileName())
        {
            try
            {
                RecordParvaneReference(samples, outputs);
            }
            catch (...)
            {
                // The reference comparison is optional: a reference that cannot be read or
                // transformed leaves its entries out.
            }
        }

        if (VhGlobalDataGetBool("ICCProfileTestParvaneIterate", false, true))
            RecordParvaneIterations(*link, samples);
        SetSamples(samples, codes);
    }
    catch (const VhError& error)
    {
        RecordError(kParvaneErrorName, error);
    }
    return false;
}
