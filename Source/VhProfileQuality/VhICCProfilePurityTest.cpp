// The device-link purity test: white, black, gray, primaries, secondaries, duplex and triplex
// colours and 400% ink that a link should keep pure, and the ink it produces.
#include "VhICCProfileTest.h"

#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>

namespace
{
// The colour-exception bits that excuse a violated check. Gray is excused by either gray field
// (LinearizeGray or IgnoreGray).
constexpr uint32_t kPurityPureGray = VhColorException::LinearizeGray | VhColorException::IgnoreGray;
// This slack serves the cut solids, the result text and the total ink limit. The sample loop's
// other tests compare exactly with 0, 100 or 400.
constexpr double kPurityTolerance = 0.01;
const char* const kPurityErrorName = "Device Link Purity ";

// The recorded sample and its deviation of one check.
struct PurityCheckState
{
    // -1 means that no sample violated the check; the recorders then write "YES".
    int32_t index = -1;
    double deviation = 0.0;

    // The comparison is strict and starts from 0, so a zero, negative or NaN value never sets an
    // index, and the first of equal samples stays. Values 2, 5 and 5 at samples 3, 8 and 9 leave
    // index 8 with deviation 5.
    void KeepLarger(int32_t n, double value)
    {
        if (value > deviation)
        {
            index = n;
            deviation = value;
        }
    }
};

// Counts by exact comparison, so 0.001 is already an inked channel, and the negated test counts
// NaN too. A colour with fewer channels than count is read to its own end.
int32_t PurityChannelsNotZero(const VhVector& color, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count && i < color.GetSize(); ++i)
        if (!(color[i] == 0.0)) ++n;
    return n;
}

bool PurityIsCMYK(VhColorType type)
{
    return type == VhColorTypeCMYK;
}

// How far the output moved a solid (a channel at 100) of the input; 0 without one.
double PuritySolidCut(const VhVector& output, const VhVector& input)
{
    // Movement in either direction counts, but channels below 100 are ignored: input 100 0 0 50
    // with output 97 0 0 40 gives 3, not 10.
    double largest = 0.0;
    for (int32_t i = 0; i < input.GetSize() && i < output.GetSize(); ++i)
        if (input[i] >= 100.0) largest = std::max(largest, std::fabs(output[i] - input[i]));
    return largest;
}

// A check recorded by the output sample it produced: rows 100% black, white and 400% ink.
VhDataBase* MakePurityOutputBlock(const char* name, const char* resultKey, int32_t index,
                                  const VhMatrix& outputs)
{
    // The caller takes over this block; recordOutputCheck hands it on to the results.
    auto* block = new VhDataBase;
    block->SetString("TagName", "Preservation");
    block->SetString("Name", name);
    // A negative index has to leave here, before it could be used as a column number.
    if (index < 0)
    {
        block->SetString(VhString("Values/") + resultKey, "YES");
        return block;
    }
    // The colour comes from the outputs, so the block names the link's output space.
    // VhPreservationResult::ToDataBase reports the input sample instead.
    const VhVector color = outputs.GetColumn(index);
    block->SetString("ColorValues/Result/Name", resultKey);
    block->SetString("ColorValues/Result/Value", "NO");
    block->SetString("ColorValues/Vector", VhFormatColor(color, nullptr, 0));
    block->SetString("ColorValues/ColorSpace", VhColorTypeName(color.GetType()));
    return block;
}
} // namespace

// Builds a new block that the caller takes over. A kept check gets a single "YES" value; a
// violated one gets the deviation and the input colour that caused it.
VhDataBase* VhPreservationResult::ToDataBase() const
{
    auto* block = new VhDataBase;
    block->SetString("TagName", tagName);
    block->SetString("Name", name);
    // Just -1 stands for a kept check. Any other value is used as a column of inputSamples and
    // must be in range.
    if (sampleIndex == -1)
    {
        block->SetString(VhString("Values/") + resultKey, "YES");
        return block;
    }
    const VhVector color = inputSamples.GetColumn(sampleIndex);
    block->SetString("ColorValues/Result/Name", resultKey);
    block->SetString("ColorValues/Result/Value", "NO");
    block->SetDouble("ColorValues/MaximumDeviation", deviation, "%.2f");
    block->SetString("ColorValues/Vector", VhFormatColor(color, nullptr, 0));
    block->SetString("ColorValues/ColorSpace", VhColorTypeName(color.GetType()));
    return block;
}

// Accepts at most one inked channel, or two if one of them is channel 3. So 100 0 0 40 is duplex,
// 100 40 0 0 is not, and a blank colour is. The size test keeps color[3] from being read in a
// colour of three channels.
bool VhICCProfileTest::IsDuplexSample(const VhVector& color)
{
    const int32_t n = PurityChannelsNotZero(color, color.GetSize());
    return n <= 1 || (n == 2 && color.GetSize() > 3 && color[3] > 0);
}

// Allows one more colour channel than IsDuplexSample, so every duplex colour is also triplex. 100
// 40 0 20 passes, while 100 40 20 0 fails for want of channel 3.
bool VhICCProfileTest::IsTriplexSample(const VhVector& color)
{
    const int32_t n = PurityChannelsNotZero(color, color.GetSize());
    return n <= 2 || (n == 3 && color.GetSize() > 3 && color[3] > 0);
}

// Looks just at channels that are exactly 0 in the input and returns the highest amount the output
// puts there. Input 100 0 0 0 with output 98 3 1 0 gives 3; the loss of 2 in the first channel is
// left to PuritySolidCut.
double VhICCProfileTest::MaxContamination(const VhVector& output, const VhVector& input)
{
    double largest = 0.0;
    for (int32_t i = 0; i < input.GetSize() && i < output.GetSize(); ++i)
        if (input[i] == 0.0 && output[i] > largest) largest = output[i];
    return largest;
}

VhString VhICCProfileTest::PreservationResultText(double deviation, int32_t sampleIndex,
                                                  const VhMatrix& samples)
{
    // The index is tested before GetColumn, which needs a real column. A deviation of 4.26 is
    // written as 4.3, followed by the input sample in whole numbers.
    if (sampleIndex < 0 || deviation < kPurityTolerance) return "YES";
    VhString values;
    samples.GetColumn(sampleIndex).Format(values, "%.0f", " ");
    return VhString::Format("NO (maximum deviation: %.1f at %s)", deviation, values.CStr());
}

// Sends a chart through the link, collects the worst sample of every check in a single pass, and
// then records the checks that suit the two colour spaces. A VhError on the way is written to the
// results and does not reach the caller.
bool VhICCProfileTest::TestDeviceLinkPurity(int32_t intent)
{
    // This test stores no sample pair of its own, so the matrices of an earlier test would
    // otherwise still be returned by GetResultSamples and GetReferenceSamples.
    ClearSamples();
    try
    {
        const VhMatrix samples = MakeTestSamples();
        // In a link profile the connection space of the header is the output space, so the
        // device-to-PCS direction delivers the link's output colours.
        VhObjectPtr<VhTrafo> link(
            m_Profile->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
        const VhMatrix outputs = link->ApplyMatrix(samples);
        const VhColorType inputSpace = DataSpace();
        const VhColorType outputSpace = ConnectionSpace();
        const bool bothCMYK = PurityIsCMYK(inputSpace) && PurityIsCMYK(outputSpace);
        const uint32_t exceptions = uint32_t(m_ProfilerInfo.GetLong("DLExceptions", 0));

        // black100 and ink400 end up with the last violating sample, white keeps the first. They
        // hold no deviation because these checks report the output colour or compute the
        // difference later.
        int32_t black100 = -1, ink400 = -1, white = -1;
        PurityCheckState gray, primary, secondary, duplex, triplex;
        for (int32_t n = 0; n < samples.GetCols(); ++n)
        {
            const VhVector in = samples.GetColumn(n);
            const VhVector out = outputs.GetColumn(n);
            // Both sides are brought to CMYK so that the same channel tests serve every colour
            // space. The unconverted colours remain in use for the exact 100% black and 400%
            // tests.
            const VhVector y = VhConvertColor(VhColorTypeCMYK, in);
            const VhVector v = VhConvertColor(VhColorTypeCMYK, out);
            // bothCMYK comes first because index 3 needs a fourth channel. Input 0 0 0 100 is
            // recorded if it becomes 0 0 0 99 as well as if it becomes 1 0 0 100.
            if (bothCMYK && in.Max(0, 2) <= 0 && in[3] == 100 &&
                (out.Max(0, 2) > 0 || out[3] != 100))
                black100 = n;
            // Four channels of 100 make 400, and the output sum is compared without tolerance, so
            // 399.9 is recorded.
            if (bothCMYK && in.Sum() == 400 && out.Sum() != 400) ink400 = n;
            if (white < 0 && y.Max() <= 0 && v.Max() > 0) white = n;
            // Any sample without colour ink counts as gray, white and solid black included. The
            // deviation is the highest colour channel of the output: 0 0 0 50 becoming 2 3 1 48
            // gives 3, and the change in black is not counted.
            if (y.Max(0, 2) <= 0) gray.KeepLarger(n, v.Max(0, 2));
            // A duplex colour keeps its solids too: a link that cuts one adds no ink to an empty
            // channel and would pass as pure.
            if (bothCMYK && IsDuplexSample(y))
            {
                // This has to come before the jump for uncontaminated samples below. 100 0 0 50
                // becoming 97 0 0 50 has a cut of 3 but no ink in an empty channel, and would be
                // skipped there.
                const double cut = PuritySolidCut(v, y);
                if (cut > kPurityTolerance) duplex.KeepLarger(n, cut);
            }
            int32_t contaminated = 0;
            for (int32_t i = 0; i < 4; ++i)
                if (y[i] == 0.0 && v[i] > 0) ++contaminated;
            // The remaining checks are about ink added to empty channels, so a sample without any
            // is done.
            if (contaminated == 0) continue;
            // One amount serves all four checks. For 100 0 0 0 becoming 100 2 0 0 it is 2: primary
            // and duplex record it, while secondary and triplex do not, since the output has just
            // two inked channels and no black.
            const double c = MaxContamination(v, y);
            if (PurityChannelsNotZero(y, 4) <= 1 && y[3] == 0.0) primary.KeepLarger(n, c);
            if (PurityChannelsNotZero(y, 4) <= 2 && y[3] == 0.0 &&
                (PurityChannelsNotZero(v, 4) > 2 || v[3] != 0.0))
                secondary.KeepLarger(n, c);
            // The duplex state thus holds the larger of two kinds of deviation, a cut solid or
            // added ink.
            if (bothCMYK && IsDuplexSample(y) && !IsDuplexSample(v)) duplex.KeepLarger(n, c);
            if (bothCMYK && IsTriplexSample(y) && !IsTriplexSample(v)) triplex.KeepLarger(n, c);
        }

        auto passes = [exceptions](int32_t index, uint32_t flag)
        { return index < 0 || (exceptions & flag) == 0; };
        // The block is filed under key, while verdict and text go by name. The block carries the
        // same name, which ties the two together.
        auto recordOutputCheck = [&](const char* key, const char* name, const char* resultKey,
                                     int32_t index, uint32_t flag, const VhString& failure)
        {
            m_Results.SetTestData(key, MakePurityOutputBlock(name, resultKey, index, outputs),
                                  true);
            m_Results.SetSuccess(name, passes(index, flag));
            m_Results.SetResultText(name, index < 0 ? VhString("YES") : failure);
        };
        // Does the same for checks with a measured deviation. The input samples go along because
        // text and block name the colour that went into the link.
        auto recordDeviation = [&](const char* key, const char* name, const char* resultKey,
                                   const PurityCheckState& state, uint32_t flag)
        {
            VhPreservationResult check;
            check.name = name;
            check.resultKey = resultKey;
            check.sampleIndex = state.index;
            check.deviation = state.deviation;
            check.inputSamples = samples;
            m_Results.SetTestData(key, check.ToDataBase(), true);
            m_Results.SetSuccess(name, passes(state.index, flag));
            m_Results.SetResultText(name,
                                    PreservationResultText(state.deviation, state.index, samples));
        };
        // The prefix opens a bracket that is closed here, so a prefix without one would give
        // unbalanced text. A negative index yields an empty string without touching the matrix.
        auto outputText = [&outputs](const char* prefix, int32_t index)
        {
            return index < 0 ? VhString()
                             : VhString(prefix) +
                                   VhFormatColor(outputs.GetColumn(index), nullptr, 0) + ")";
        };

        if (PurityIsCMYK(inputSpace))
            recordOutputCheck("Preserves100PctBlack", "Preserves 100% black", "Black100Pct",
                              black100, VhColorException::PureBlack,
                              outputText("NO (100% black becomes ", black100));
        recordOutputCheck("PreservesWhite", "Preserves white", "White", white,
                          VhColorException::PureWhite, outputText("NO (white becomes ", white));
        // Keeping a colour pure channel by channel makes sense just between equal spaces. A link
        // from RGB to CMYK gets the white check and the ink figures, but none of the checks below.
        const bool sameSpace = outputSpace == inputSpace;
        if (sameSpace)
        {
            recordDeviation("PreservesGray", "Preserves gray", "Gray", gray, kPurityPureGray);
            if (PurityIsCMYK(inputSpace))
            {
                recordDeviation("PreservesDuplexColors", "Preserves duplex colors", "DuplexColors",
                                duplex, VhColorException::Duplex);
                recordDeviation("PreservesTriplexColors", "Preserves triplex colors",
                                "TriplexColors", triplex, VhColorException::Triplex);
            }
            recordDeviation("PreservesPrimaryColors", "Preserves primary colors", "PrimaryColors",
                            primary, VhColorException::PurePrimaries);
            recordDeviation("PreservesSecondaryColors", "Preserves secondary colors",
                            "SecondaryColors", secondary, VhColorException::PureSecondaries);
            if (PurityIsCMYK(inputSpace))
            {
                VhString failure;
                if (ink400 >= 0)
                {
                    // The absolute differences of the channels are added up: 100 100 100 100
                    // becoming 90 80 80 100 gives 50.0%.
                    VhVector difference = samples.GetColumn(ink400);
                    difference.Subtract(outputs.GetColumn(ink400));
                    failure = VhString::Format("NO (deviation: %.1f%%)", difference.SumOfAbs());
                }
                recordOutputCheck("Preserves400PctInk", "Preserves 400% ink", "Ink400Pct", ink400,
                                  VhColorException::FullBlack, failure);
            }
        }

        // The column count matters because column 0 supplies the starting values and the loop
        // begins at 1.
        if (VhIsInkColorType(outputSpace) && outputs.GetCols() > 0)
        {
            // The highest amounts may stem from different samples, so their sum can exceed the
            // total. Outputs 100 0 0 0 and 0 100 0 0 give 100 100 0 0 here, but a total of 100.
            VhVector highest = outputs.GetColumn(0);
            double total = highest.Sum();
            // Without an InkTotal setting the limit is 100 for each input channel, such as 300 for
            // RGB and 400 for CMYK.
            double limit =
                m_ProfilerInfo.GetDouble("InkTotal", 100.0 * VhColorTypeChannels(inputSpace));
            // This replaces an InkTotal setting as well, whether that was lower or higher.
            if (exceptions & VhColorException::FullBlack) limit = 400.0;
            for (int32_t n = 1; n < outputs.GetCols(); ++n)
            {
                const VhVector out = outputs.GetColumn(n);
                for (int32_t i = 0; i < highest.GetSize(); ++i)
                    highest[i] = std::max(highest[i], out[i]);
                total = std::max(total, out.Sum());
            }
            // With a limit of 300, a total of 300.005 passes and 300.02 fails. The block below
            // gets a result value just in the failing case.
            const bool inkOk = limit + kPurityTolerance >= total;
            auto* totalBlock = new VhDataBase;
            totalBlock->SetString("TagName", "TotalInk");
            totalBlock->SetString("Name", "Total ink");
            totalBlock->SetDouble("Values/Sum", total, "%.2f");
            if (limit + kPurityTolerance < total) totalBlock->SetString("Values/Result", "Failed");
            m_Results.SetTestData("TotalInk", totalBlock, true);
            m_Results.SetResultText("Total ink", VhString::Format("%.1f%%", total));
            m_Results.SetSuccess("Total ink", inkOk);
            // These figures are informative: they are compared with no limit and get no verdict.
            auto* channelBlock = new VhDataBase;
            channelBlock->SetString("TagName", "MaximumInkPerChannel");
            channelBlock->SetString("Name", "Maximum ink per channel");
            channelBlock->SetString("ColorValues/Vector", VhFormatColor(highest, nullptr, 0));
            channelBlock->SetString("ColorValues/ColorSpace", VhColorTypeName(highest.GetType()));
            m_Results.SetTestData("MaximumInkPerChannel", channelBlock, true);
            m_Results.SetResultText("Maximum ink per channel", VhFormatColor(highest, nullptr, 0));
        }
    }
    catch (const VhError& error)
    {
        RecordError(kPurityErrorName, error);
    }
    return false;
}
