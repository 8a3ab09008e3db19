// The profile tests that push one colour set through two routes and judge the distances.
#include "VhICCProfileTest.h"

#include "VhBuildColorModel.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTag.h"
#include "VhICCTools.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhProfileTargetData.h"
#include "VhTrafo.h"

namespace
{
using DistanceTestTrafo = VhObjectPtr<VhTrafo>;

// Creates the transform from device values to connection colours. For a device link the same call
// yields the link itself, device to device, and the link tests below use it that way. The result
// is a raw pointer, so each caller wraps it in a DistanceTestTrafo at once.
VhTrafo* DistanceTestToPCS(VhICCProfile& profile, int32_t intent)
{
    return profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr);
}

// The source or destination profile file of a link and whether it was found.
struct DistanceTestLinkEnds
{
    // Both strings are meaningful only when found is set; JudgeLinkDistances tests that flag
    // before it opens either file.
    VhString source;
    VhString destination;
    bool found = false;
};

// Looks up the two ends with the same call, whose bool argument picks the end: false for the
// source, true for the destination. One missing end is enough to leave found false, because a link
// can't be checked against half of its route.
DistanceTestLinkEnds FindDistanceTestLinkEnds(VhICCProfile& link)
{
    DistanceTestLinkEnds ends;
    bool sourceFound = false, destinationFound = false;
    VhFindLinkProfile(ends.source, link, false, &sourceFound);
    VhFindLinkProfile(ends.destination, link, true, &destinationFound);
    ends.found = sourceFound && destinationFound;
    return ends;
}
} // namespace

// Shared frame of the two integrity tests. It makes the entry first and then gives JudgeDistances
// a callback that builds both transforms and runs the route. An error while building them
// therefore arises inside JudgeDistances, when the entry for it already exists. The transforms die
// when the callback returns, so a route has to return finished matrices and must not keep
// references to them.
bool VhICCProfileTest::JudgeRoundTrip(int32_t type, int32_t intent, double averageLimit,
                                      double maximumLimit, const RoundTripRoute& route)
{
    const VhString key = AddTestEntry(type, intent);
    ClearSamples();
    return JudgeDistances(key, averageLimit, maximumLimit,
                          [&]
                          {
                              // Not const, because the route receives the samples by reference and
                              // may replace them with its own reference values, as
                              // TestDCSIntegrity does.
                              VhMatrix samples = MakeTestSamples();
                              DistanceTestTrafo toPCS(DistanceTestToPCS(*m_Profile, intent), true);
                              DistanceTestTrafo toDevice(m_Profile->CreatePCSToDeviceTrafo(intent),
                                                         true);
                              return route(*toPCS, *toDevice, samples);
                          });
}

// Sends device values to the connection space and back and compares device values with device
// values, so the limits are in device units here, unlike the Lab limits of TestPCSIntegrity.
bool VhICCProfileTest::TestDCSIntegrity(int32_t intent, double averageLimit, double maximumLimit)
{
    return JudgeRoundTrip(VhProfileTestDCSIntegrity, intent, averageLimit, maximumLimit,
                          [](VhTrafo& toPCS, VhTrafo& toDevice, VhMatrix& samples)
                          {
                              // With four and more channels several device values give one colour;
                              // the reference is what the profile itself reproduces.
                              if (samples.GetRows() > 3)
                                  samples = toDevice.ApplyMatrix(toPCS.ApplyMatrix(samples));
                              // For a CMYK chart S, the samples have by now become S1, the result
                              // of a first round trip, and this line computes the second trip from
                              // S1; only the drift between the two trips counts. For an RGB chart
                              // the samples are still S, and the first trip itself is judged.
                              const VhMatrix result =
                                  toDevice.ApplyMatrix(toPCS.ApplyMatrix(samples));
                              return DistanceSamples{samples, result};
                          });
}

// Judges the way from connection space to device and back. The starting colours are made from
// device samples, so the device can reach them; colours picked freely in Lab could lie outside the
// gamut, and their clipping would count as a round-trip error.
bool VhICCProfileTest::TestPCSIntegrity(int32_t intent, double averageLimit, double maximumLimit)
{
    return JudgeRoundTrip(
        VhProfileTestPCSIntegrity, intent, averageLimit, maximumLimit,
        [](VhTrafo& toPCS, VhTrafo& toDevice, VhMatrix& samples)
        {
            const VhMatrix inGamut = toPCS.ApplyMatrix(samples);
            const VhMatrix roundTrip = toPCS.ApplyMatrix(toDevice.ApplyMatrix(inGamut));
            // Both sides are converted to Lab, so that the distances are colour differences even
            // if the connection space is XYZ.
            return DistanceSamples{VhConvertColorMatrix(VhColorTypeLab, inGamut),
                                   VhConvertColorMatrix(VhColorTypeLab, roundTrip)};
        });
}

// Compares the profile's forward tables with the measurements stored in it. Without data, or with
// unequal column counts, it returns true and makes no entry, whereas TestPrecisionPCS2DCS records
// a failure in that case. The data is read before JudgeDistances is entered, so an error from
// reading goes on to the caller.
bool VhICCProfileTest::TestPrecisionDCS2PCS(double averageLimit, double maximumLimit)
{
    VhMatrix device, measured;
    VhReadProfileTargetData(device, *m_Profile, 0, nullptr);
    VhReadProfileTargetData(measured, *m_Profile, VhTargetDataMeasurements, nullptr);
    if (device.GetCols() == 0 || measured.GetCols() != device.GetCols()) return true;
    // Intent 3 is absolute colorimetric, which keeps the paper white in the colours, as
    // measurements of printed patches do.
    return CompareDeviceToPCS(device, measured, 3, averageLimit, maximumLimit);
}

// Column n of device and column n of measured must belong to the same patch, since the distances
// are taken column by column. The caller has to ensure equal column counts; they are not checked
// again here.
bool VhICCProfileTest::CompareDeviceToPCS(const VhMatrix& device, const VhMatrix& measured,
                                          int32_t intent, double averageLimit, double maximumLimit)
{
    const VhString key = AddTestEntry(VhProfileTestPrecisionDCS2PCS, intent);
    ClearSamples();
    return JudgeDistances(key, averageLimit, maximumLimit,
                          [&]
                          {
                              DistanceTestTrafo toPCS(DistanceTestToPCS(*m_Profile, intent), true);
                              const VhMatrix reference =
                                  VhConvertColorMatrix(VhColorTypeLab, measured);
                              // The target type is read from the converted reference instead of
                              // being named again, so both matrices are in the same colour space
                              // when they are compared.
                              const VhMatrix result = VhConvertColorMatrix(
                                  reference.GetType(), toPCS->ApplyMatrix(device));
                              return DistanceSamples{reference, result};
                          });
}

// Checks the inverse tables without printing anything: each measured colour is turned into device
// values, and a colour model built from the same measurements predicts what those values would
// give. If Lab 50 0 0 leads to device values for which the model predicts 50.5 0 0, the patch is
// off by 0.5 in L. The result thus contains the model's own error as well as that of the profile.
bool VhICCProfileTest::TestPrecisionPCS2DCS(double averageLimit, double maximumLimit)
{
    const VhString key = AddTestEntry(VhProfileTestPrecisionPCS2DCS, 3);
    ClearSamples();
    VhMatrix device, measured;
    VhReadProfileTargetData(device, *m_Profile, 0, nullptr);
    VhReadProfileTargetData(measured, *m_Profile, VhTargetDataMeasurements, nullptr);
    if (device.GetCols() == 0 || measured.GetCols() != device.GetCols())
    {
        // The entry was made before the data was read, so the missing data shows up as a failed
        // test with a reason and not as a test left out.
        m_Results.SetSuccess(key, false);
        m_Results.SetErrorText(key, "No measurement data found.");
        return false;
    }
    // The Lab values serve three times below: as data for the model, as input of the inverse
    // transform and as the reference for the distances. Converting them once here keeps the three
    // consistent.
    measured = VhConvertColorMatrix(VhColorTypeLab, measured);
    DistanceTestTrafo toDevice(m_Profile->CreatePCSToDeviceTrafo(3), true);
    DistanceTestTrafo model(VhBuildColorModel(device, measured, 1, nullptr), true);
    const VhMatrix result =
        VhConvertColorMatrix(VhColorTypeLab, model->ApplyMatrix(toDevice->ApplyMatrix(measured)));
    // This test doesn't go through JudgeDistances, so it has to record the statistic and store the
    // samples itself.
    const bool verdict = RecordStatistic(measured, result, averageLimit, maximumLimit, key);
    SetSamples(measured, result);
    return verdict;
}

// Shared frame of the two link tests. The rendering decides whether the link can be judged at all,
// while entryIntent merely labels the entry; the PCS test passes -1 there.
bool VhICCProfileTest::JudgeLinkDistances(int32_t type, int32_t rendering, int32_t entryIntent,
                                          double averageLimit, double maximumLimit,
                                          const LinkDistanceRoute& route)
{
    const DistanceTestLinkEnds ends = FindDistanceTestLinkEnds(*m_Profile);
    // Compares the two names found, not the contents of the files, so copies of one profile under
    // different names count as two profiles.
    const bool sameFile = ends.source == ends.destination;
    // Colorimetric renderings (1 and 3) are accepted for any pair of ends, others just when both
    // ends are one file. A link with rendering 0 between two different profiles returns false here
    // and leaves no entry.
    if (!ends.found || !(rendering == 1 || rendering == 3 || sameFile)) return false;
    const VhString key = AddTestEntry(type, entryIntent);
    return JudgeDistances(key, averageLimit, maximumLimit,
                          [&]
                          {
                              // Both profiles live as long as this callback. The transforms a
                              // route creates from them are locals of the route and are gone
                              // before the profiles are.
                              VhICCProfile source, destination;
                              source.ReadFile(VhFileSpec(ends.source), VhICCReadAll);
                              destination.ReadFile(VhFileSpec(ends.destination), VhICCReadAll);
                              ClearSamples();
                              return route(source, destination, MakeTestSamples(), sameFile);
                          });
}

// Compares the link with the chain it stands for: source device to connection space, then on to
// the destination device, both with the same intent. The two results are device values of the
// destination, so no colour conversion comes between them and the limits.
bool VhICCProfileTest::TestDeviceLinkIntegrityDCS(int32_t intent, double averageLimit,
                                                  double maximumLimit)
{
    return JudgeLinkDistances(
        VhProfileTestDeviceLinkIntegrityDCS, intent, intent, averageLimit, maximumLimit,
        [&](VhICCProfile& source, VhICCProfile& destination, const VhMatrix& samples, bool)
        {
            DistanceTestTrafo sourceToPCS(DistanceTestToPCS(source, intent), true);
            DistanceTestTrafo destinationToDevice(destination.CreatePCSToDeviceTrafo(intent), true);
            DistanceTestTrafo link(DistanceTestToPCS(*m_Profile, intent), true);
            const VhMatrix result = link->ApplyMatrix(samples);
            const VhMatrix reference =
                destinationToDevice->ApplyMatrix(sourceToPCS->ApplyMatrix(samples));
            return DistanceSamples{reference, result};
        });
}

// Judges the link by the colour its output has in the destination profile. Intent and route come
// from what the profiler stored in the link, not from the caller.
bool VhICCProfileTest::TestDeviceLinkIntegrityPCS(double averageLimit, double maximumLimit)
{
    const int32_t rendering = GetProfilerInfo("Rendering", *m_Profile).ToLong();
    return JudgeLinkDistances(
        VhProfileTestDeviceLinkIntegrityPCS, rendering, -1, averageLimit, maximumLimit,
        [&](VhICCProfile& source, VhICCProfile& destination, const VhMatrix& samples, bool sameFile)
        {
            // One profile at both ends: only the absolute route compares like with like.
            const int32_t pcsIntent = sameFile ? 3 : 1;
            DistanceTestTrafo link(DistanceTestToPCS(*m_Profile, rendering), true);
            DistanceTestTrafo destinationToPCS(DistanceTestToPCS(destination, pcsIntent), true);
            const VhMatrix linked = destinationToPCS->ApplyMatrix(link->ApplyMatrix(samples));
            VhMatrix expected;
            // For type "0" the expected colour also passes through the destination's inverse
            // tables, so colours the destination can't reach are clipped in the reference as well
            // and don't count against the link. For other types the source colour itself is the
            // reference, and the link answers for the whole difference.
            if (GetProfilerInfo("DLType", *m_Profile) == "0")
            {
                DistanceTestTrafo sourceToPCS(DistanceTestToPCS(source, rendering), true);
                DistanceTestTrafo destinationToDevice(destination.CreatePCSToDeviceTrafo(rendering),
                                                      true);
                expected = destinationToPCS->ApplyMatrix(
                    destinationToDevice->ApplyMatrix(sourceToPCS->ApplyMatrix(samples)));
            }
            else
            {
                DistanceTestTrafo sourceToPCS(DistanceTestToPCS(source, pcsIntent), true);
                expected = sourceToPCS->ApplyMatrix(samples);
            }
            const VhMatrix reference = VhConvertColorMatrix(VhColorTypeLab, expected);
            const VhMatrix result = VhConvertColorMatrix(VhColorTypeLab, linked);
            return DistanceSamples{reference, result};
        });
}

// The profile under test gives the result and the comparison profile the reference. Both
// transforms get the same matrix, so it doesn't matter that the Lab chart of the inverse direction
// is random.
bool VhICCProfileTest::CompareProfiles(int32_t type, int32_t intent, double averageLimit,
                                       double maximumLimit)
{
    const VhString key = AddTestEntry(type, intent);
    ClearSamples();
    return JudgeDistances(
        key, averageLimit, maximumLimit,
        [&]
        {
            DistanceTestTrafo own, other;
            VhMatrix samples;
            if (type == VhProfileTestCompareProfilesDCS2PCS)
            {
                own = DistanceTestTrafo(DistanceTestToPCS(*m_Profile, intent), true);
                other = DistanceTestTrafo(DistanceTestToPCS(m_CompareProfile, intent), true);
                samples = MakeTestSamples();
            }
            else
            {
                own = DistanceTestTrafo(m_Profile->CreatePCSToDeviceTrafo(intent), true);
                other = DistanceTestTrafo(m_CompareProfile.CreatePCSToDeviceTrafo(intent), true);
                VhMakePredefinedChart(samples, VhChartLabRandom);
            }
            VhMatrix result = own->ApplyMatrix(samples);
            VhMatrix reference = other->ApplyMatrix(samples);
            // Connection colours are compared in Lab, which also allows one profile to use XYZ and
            // the other Lab. Results of the inverse direction are device values and stay as they
            // are.
            if (VhColorTypeClass(result.GetType()) == VhColorTypeClass(VhColorTypeLab))
            {
                result = VhConvertColorMatrix(VhColorTypeLab, result);
                reference = VhConvertColorMatrix(VhColorTypeLab, reference);
            }
            return DistanceSamples{reference, result};
        });
}

bool VhICCProfileTest::CompareProfileTables(double maximumLimit)
{
    struct ComparedTable
    {
        // The signature decides whether a row is compared at all; the type and the intent are then
        // handed to CompareProfiles, where the type selects the direction.
        uint32_t signature;
        int32_t type;
        int32_t intent;
    };
    // The colorimetric tables go with the absolute intent, as the comparison always did.
    static constexpr ComparedTable kComparedTables[] = {
        {VhFourCC("A2B0"), VhProfileTestCompareProfilesDCS2PCS, 0},
        {VhFourCC("A2B1"), VhProfileTestCompareProfilesDCS2PCS, 3},
        {VhFourCC("A2B2"), VhProfileTestCompareProfilesDCS2PCS, 2},
        {VhFourCC("B2A0"), VhProfileTestCompareProfilesPCS2DCS, 0},
        {VhFourCC("B2A1"), VhProfileTestCompareProfilesPCS2DCS, 3},
        {VhFourCC("B2A2"), VhProfileTestCompareProfilesPCS2DCS, 2},
    };
    bool verdict = true;
    // CompareProfiles stands on the left of && so that it runs for each table present, even after
    // a failure; with verdict first, one failed table would skip all later ones. The average limit
    // of 1000000 is far beyond any real distance, so the maximum alone decides. If the profile has
    // none of these tables, the verdict stays true.
    for (const ComparedTable& table : kComparedTables)
        if (m_Profile->FindTag(table.signature, true))
            verdict = CompareProfiles(table.type, table.intent, 1000000.0, maximumLimit) && verdict;
    return verdict;
}
