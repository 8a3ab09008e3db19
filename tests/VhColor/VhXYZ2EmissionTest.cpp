/*
 * Fits 36-sample emission spectra to XYZ targets and checks them by integrating the result back to
 * XYZ with the same observer. The free function VhXYZToEmission takes the observer with the call,
 * while a VhXYZ2Emission object keeps an observer and a reference spectrum that its fit matrix
 * follows. The last test calls the free function from four threads and compares the spectra with
 * ones computed beforehand on one thread.
 */
#include "VhXYZ2Emission.h"

#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
struct TargetRow
{
    const char* name;
    VhVector xyz;
};

// Bright D50 is D50 times 1.5 (96.42 * 1.5 = 144.63), so it asks for a luminance above 100, and
// the dim row asks for one below 10.
std::vector<TargetRow> Targets()
{
    return {
        {"D50", VhTestXYZ(96.42, 100, 82.49)},
        {"D65", VhTestXYZ(95.04, 100, 108.89)},
        {"illuminant A", VhTestXYZ(109.85, 100, 35.58)},
        {"bluish paper", VhTestXYZ(95.0, 98.0, 90.0)},
        {"yellowish paper", VhTestXYZ(96.0, 100.0, 70.0)},
        {"equal energy", VhTestXYZ(100, 100, 100)},
        {"bright D50", VhTestXYZ(144.63, 150, 123.735)},
        {"dim", VhTestXYZ(9.0, 9.5, 8.0)},
        {"daylight 9000 K", VhDaylightXYZ(9000)},
    };
}
} // namespace

TEST(VhXYZ2EmissionTest, D50GivesThe5000KelvinDaylight)
{
    VhVector e;
    VhXYZToEmission(e, VhD50XYZ(), VhXYZWeightMatrix());
    ASSERT_EQ(e.GetSize(), 36);
    EXPECT_EQ(e.GetType(), VhColorTypeEmis);
    const VhVector& daylight = VhDaylight5000Spectrum();
    // The tolerance scales with the daylight's peak, so it doesn't depend on the unit of the
    // spectrum.
    for (int32_t i = 0; i < 36; ++i)
        EXPECT_NEAR(e[i], daylight[i], 1e-9 * daylight.Max()) << i;
}

TEST(VhXYZ2EmissionTest, FitsReachTheirTarget)
{
    struct ObserverRow
    {
        const char* name;
        const VhMatrix& observer;
    };
    const ObserverRow observers[] = {
        {"2 degree", VhXYZWeightMatrix()},
        {"10 degree", VhXYZWeightMatrix10()},
        {"CIE 1931 bands", VhCIE1931BandMatrix()},
    };
    for (const ObserverRow& observer : observers)
    {
        SCOPED_TRACE(observer.name);
        for (const TargetRow& row : Targets())
        {
            SCOPED_TRACE(row.name);
            VhVector e;
            VhXYZToEmission(e, row.xyz, observer.observer);
            ASSERT_EQ(e.GetSize(), 36);
            EXPECT_GE(e.Min(), 0.0);
            VhVector back;
            // Must use the observer of the fit: the same spectrum has other XYZ values under
            // another one.
            VhSpectrumToXYZ(back, e, observer.observer);
            // The fit stops once the squared residual is below 1e-6.
            EXPECT_LT(back.Distance(row.xyz), 1e-3);
        }
    }
}

TEST(VhXYZ2EmissionTest, FitFromAStartSpectrum)
{
    VhXYZ2Emission fitter;
    const VhVector target = VhTestXYZ(95.04, 100, 108.89);
    VhVector e;
    fitter.FitEmission(e, target, VhEqualEnergySpectrum());
    VhVector back;
    VhSpectrumToXYZ(back, e, fitter.GetObserver());
    EXPECT_LT(back.Distance(target), 1e-3);
    EXPECT_GE(e.Min(), 0.0);

    // A start without 36 samples starts from the reference.
    VhVector fromReference;
    VhVector fromEmpty;
    fitter.FitEmission(fromReference, target, fitter.GetReferenceSpectrum());
    // Five samples are a wrong length, not an empty vector, in spite of the variable's name.
    fitter.FitEmission(fromEmpty, target, VhVector(5));
    EXPECT_TRUE(VhVectorsEqual(fromReference, fromEmpty));
}

TEST(VhXYZ2EmissionTest, FitMatrixFollowsObserverAndReference)
{
    VhXYZ2Emission fitter;
    // A copy, so the later setters can't change what the matrices are compared with.
    const VhMatrix first = fitter.GetFitMatrix();
    EXPECT_EQ(first.GetRows(), 36);
    EXPECT_EQ(first.GetCols(), 3);
    // A separate object with equal values: the fit matrix must depend on the observer's content,
    // not on its address.
    fitter.SetObserver(VhMatrix(VhXYZWeightMatrix()));
    EXPECT_TRUE(VhMatricesEqual(fitter.GetFitMatrix(), first));
    fitter.SetObserver(VhXYZWeightMatrix10());
    EXPECT_FALSE(VhMatricesEqual(fitter.GetFitMatrix(), first));
    EXPECT_TRUE(VhMatricesEqual(fitter.GetObserver(), VhXYZWeightMatrix10()));
    fitter.SetObserver(VhXYZWeightMatrix());
    EXPECT_TRUE(VhMatricesEqual(fitter.GetFitMatrix(), first));
    fitter.SetReferenceSpectrum(VhDaylight6500Spectrum());
    EXPECT_FALSE(VhMatricesEqual(fitter.GetFitMatrix(), first));
}

TEST(VhXYZ2EmissionTest, DeletedThroughItsBase)
{
    // The unique_ptr deletes through VhXYZ2EmissionBase, which is well defined only with a virtual
    // destructor there.
    std::unique_ptr<VhXYZ2EmissionBase> fitter = std::make_unique<VhXYZ2Emission>();
    VhVector e;
    fitter->FitEmission(e, VhD50XYZ(), VhVector());
    EXPECT_EQ(e.GetSize(), 36);
}

TEST(VhXYZ2EmissionTest, ThreadsFitWithTheirOwnObserver)
{
    const VhMatrix* observers[] = {&VhXYZWeightMatrix(), &VhXYZWeightMatrix10(),
                                   &VhCIE1931BandMatrix(), &VhXYZWeightMatrix10()};
    const std::vector<TargetRow> targets = Targets();
    std::vector<std::vector<VhVector>> expected(4);
    // Filled before a thread starts, so the threads only read it.
    for (size_t k = 0; k < 4; ++k)
        for (const TargetRow& row : targets)
        {
            VhVector e;
            VhXYZToEmission(e, row.xyz, *observers[k]);
            expected[k].push_back(e);
        }
    // Thread k counts in element k alone, so no lock is needed.
    std::vector<int32_t> mismatches(4, 0);
    std::vector<std::thread> threads;
    // k is captured by value because the loop changes it while the threads run.
    for (size_t k = 0; k < 4; ++k)
        threads.emplace_back(
            [&, k]
            {
                // Thread 1 uses observers 1, 2, 3, 0 and so on; 20 rounds bring it to each index
                // five times.
                for (int32_t round = 0; round < 20; ++round)
                    for (size_t t = 0; t < targets.size(); ++t)
                    {
                        // Alternate observers so a shared fitter would be switched under us.
                        const size_t o = (k + static_cast<size_t>(round)) % 4;
                        VhVector e;
                        VhXYZToEmission(e, targets[t].xyz, *observers[o]);
                        if (!VhVectorsEqual(e, expected[o][t])) ++mismatches[k];
                    }
            });
    // The threads hold references to locals, and their counts may be read only after the join.
    for (std::thread& t : threads)
        t.join();
    for (int32_t m : mismatches)
        EXPECT_EQ(m, 0);
}
