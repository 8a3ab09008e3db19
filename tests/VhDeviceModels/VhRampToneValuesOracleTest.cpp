/*
 * Compares the tone values that VhCalcRampToneValues finds for ramps of one ink with those of a
 * numpy script, which is written to a file and run once. A printer model in C++ and the same
 * formulas in the script give both sides the same colours, so a change to one must be made in the
 * other too. The script prints a line of 21 numbers for each channel and mode, and the test reads
 * the lines in that order.
 */
#include "VhChannelAnalysis.h"

#include "VhColors.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A printer of four inks with a dot gain of its own per ink (tone^0.75), giving Lab, XYZ or
// densities: the same formulas as the numpy oracle below.
class LinearityTestPrinter : public VhTrafo
{
public:
    explicit LinearityTestPrinter(VhColorType dst) : m_Dst(dst) {}
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return VhColorTypeChannels(m_Dst); }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return m_Dst; }
    VhVector Apply(const VhVector& in) override
    {
        double g[4];
        // Percent becomes a share before the power, as the script's tones run from 0 to 1: 50
        // gives 0.5^0.75, about 0.595.
        for (int32_t i = 0; i < 4; ++i)
            g[i] = std::pow(in.GetValue(i) / 100.0, 0.75);
        VhVector out(VhColorTypeChannels(m_Dst), m_Dst);
        if (m_Dst == VhColorTypeLab)
        {
            // With one ink the colour moves on a straight line from paper to solid, and its share
            // of the way is g. At tone 0.5 the colorimetric mode thus gives about 0.595 - 0.5 =
            // 0.095.
            out[0] = 95 - 40 * g[0] - 35 * g[1] - 10 * g[2] - 80 * g[3];
            out[1] = -35 * g[0] + 70 * g[1] - 5 * g[2];
            out[2] = -45 * g[0] - 5 * g[1] + 85 * g[2];
        }
        else if (m_Dst == VhColorTypeXYZ)
        {
            const double k = 1 - 0.9 * g[3];
            out[0] = 80 * (1 - 0.7 * g[0]) * (1 - 0.4 * g[1]) * (1 - 0.1 * g[2]) * k;
            out[1] = 83 * (1 - 0.3 * g[0]) * (1 - 0.75 * g[1]) * (1 - 0.1 * g[2]) * k;
            out[2] = 70 * (1 - 0.2 * g[0]) * (1 - 0.3 * g[1]) * (1 - 0.85 * g[2]) * k;
        }
        else
            for (int32_t i = 0; i < out.GetSize(); ++i)
                out[i] = 0.05 + 1.4 * g[i % 4] + 0.1 * g[(i + 1) % 4];
        return out;
    }

private:
    VhColorType m_Dst;
};

// numpy's values of the three modes, channel by channel, at the tone values j / 20.
const char* const kLinearityOracle = R"(
import numpy as np
def g(v): return np.power(v, 0.75)
def lab(c):
    c = g(c)
    return np.array([95-40*c[0]-35*c[1]-10*c[2]-80*c[3], -35*c[0]+70*c[1]-5*c[2], -45*c[0]-5*c[1]+85*c[2]])
def xyz(c):
    c = g(c); k = 1-0.9*c[3]
    return np.array([80*(1-0.7*c[0])*(1-0.4*c[1])*(1-0.1*c[2])*k, 83*(1-0.3*c[0])*(1-0.75*c[1])*(1-0.1*c[2])*k, 70*(1-0.2*c[0])*(1-0.3*c[1])*(1-0.85*c[2])*k])
def dens(c, n):
    c = g(c)
    return np.array([0.05+1.4*c[i%4]+0.1*c[(i+1)%4] for i in range(n)])
n = int(__import__('sys').argv[1])
t = np.arange(21)/20.0
for ch in range(4):
    solid = np.zeros(4); solid[ch] = 1
    P, S = lab(np.zeros(4)), lab(solid)
    X = [lab(tt*solid) for tt in t]
    e = lambda a, b: np.linalg.norm(a-b)
    print(' '.join('%.12g' % (e(x,P)/(e(x,P)+e(x,S))-tt) for x, tt in zip(X, t)))
    P, S = xyz(np.zeros(4)), xyz(solid)
    if ch == 0: w = np.array([1, 0, max(-0.55, -5*S[0]*S[2]/(P[0]*P[2]))])
    elif ch == 2: w = np.array([0, 0, 1])
    else: w = np.array([0, 1, 0])
    A, B = w@P, w@S
    out = []
    for tt in t:
        Y = w@xyz(tt*solid)
        out.append(0 if A == B else abs(A-Y)/(abs(A-Y)+abs(B-Y))-tt)
    print(' '.join('%.12g' % v for v in out))
    P, S = dens(np.zeros(4), n)[ch], dens(solid, n)[ch]
    out = []
    for tt in t:
        D = dens(tt*solid, n)[ch]
        out.append(-tt if P >= D else 1-tt if S <= D else (1-10**(P-D))/(1-10**(P-S))-tt)
    print(' '.join('%.12g' % v for v in out))
)";

// Pairs a mode with the colour type the printer must give for it, which has to match the formulas
// the script uses for that mode.
struct LinearityModeRow
{
    const char* name;
    int32_t mode;
    VhColorType pcs;
};

TEST(VhChannelAnalysisTest, RampToneValuesAgreeWithNumpy)
{
    // The script takes this count as its argument, so that its densities have as many entries as
    // the printer's; both wrap around after four inks.
    const int32_t densities = VhColorTypeChannels(VhColorTypeDENS);
    const std::filesystem::path script = VhTestFolder() / "linearity.py";
    VhWriteTestFile(script, kLinearityOracle);
    const VhCommandResult oracle =
        VhRunCommand("/usr/bin/python3 " + VhQuoted(script) + " " + std::to_string(densities));
    // A failed run ends the test here and shows the script's output, as there would be no numbers
    // to compare.
    ASSERT_EQ(oracle.status, 0) << oracle.output;
    std::istringstream lines(oracle.output);

    // The rows stand in the order in which the script prints the modes of a channel. In another
    // order, a mode would be compared with the numbers of a different one.
    const LinearityModeRow rows[] = {{"colorimetric", 0, VhColorTypeLab},
                                     {"dot gain from XYZ", 1, VhColorTypeXYZ},
                                     {"dot gain from density", 2, VhColorTypeDENS}};
    for (int32_t channel = 0; channel < 4; ++channel)
        for (const LinearityModeRow& row : rows)
        {
            SCOPED_TRACE(std::string(row.name) + " channel " + std::to_string(channel));
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            std::istringstream numbers(line);
            VhObjectPtr<LinearityTestPrinter> printer(new LinearityTestPrinter(row.pcs), true);
            // The 21 entries stand for the script's tones j / 20, from 0 to 1; no other argument
            // of the call gives their number.
            VhVector values(21);
            VhCalcRampToneValues(channel, printer.Get(), VhVector(), values, row.mode);
            for (int32_t j = 0; j < 21; ++j)
            {
                double expected = 0;
                numbers >> expected;
                // The script prints 12 significant digits, so its rounding stays far below this
                // tolerance.
                EXPECT_NEAR(values[j], expected, 1e-9) << j;
            }
        }
}
} // namespace
