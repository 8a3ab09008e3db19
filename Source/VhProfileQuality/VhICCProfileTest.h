#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhString.h"
#include "VhTestResult.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

// Test types of VhICCProfileTest::RunTest.
constexpr int32_t VhProfileTestStandard = 0;
constexpr int32_t VhProfileTestPCSIntegrity = 1;
constexpr int32_t VhProfileTestDCSIntegrity = 2;
constexpr int32_t VhProfileTestHueConsistency = 3;
constexpr int32_t VhProfileTestPrecisionDCS2PCS = 4;
constexpr int32_t VhProfileTestPrecisionPCS2DCS = 5;
constexpr int32_t VhProfileTestDeviceLinkIntegrityDCS = 6;
constexpr int32_t VhProfileTestDeviceLinkIntegrityPCS = 7;
constexpr int32_t VhProfileTestCompareProfilesDCS2PCS = 8;
constexpr int32_t VhProfileTestCompareProfilesPCS2DCS = 9;
constexpr int32_t VhProfileTestBlackPointPCS2DCS = 10;
constexpr int32_t VhProfileTestBlackPointPCS2PCS = 11;
constexpr int32_t VhProfileTestWhitePointPCS2DCS = 12;
constexpr int32_t VhProfileTestWhitePointDCS2PCS = 13;
constexpr int32_t VhProfileTestParvane = 14;
constexpr int32_t VhProfileTestDeviceLinkPurity = 15;
constexpr int32_t VhProfileTestSlopeDCS2PCS = 16;
constexpr int32_t VhProfileTestSlopePCS2DCS = 17;
constexpr int32_t VhProfileTestConformance = 18;
constexpr int32_t VhProfileTestColorantsA2B = 19;
constexpr int32_t VhProfileTestGrayBalance = 20;
constexpr int32_t VhProfileTestGamutVolume = 21;
constexpr int32_t VhProfileTestMergeDeviceLink = 22;
constexpr int32_t VhProfileTestLast = VhProfileTestMergeDeviceLink;

// The three text columns of the test table; "" for an unknown type. The keys of the slope tests
// end in ")" and type 3 is spelled "Consitency": stored profiles carry them so.
const char* VhProfileTestName(int32_t type);
const char* VhProfileTestKey(int32_t type);
const char* VhProfileTestDescription(int32_t type);
// The name followed by the intent's wording (" perceptual" ... , " %d" for other intents >= 0).
VhString VhProfileTestTitle(int32_t type, int32_t intent);

// One deviation-measuring check of the device-link purity test.
struct VhPreservationResult
{
    VhString name;
    VhString tagName = "Preservation";
    VhString resultKey;
    int32_t sampleIndex = -1;
    double deviation = 0.0;
    VhMatrix inputSamples;

    // The check's detail block; one reference for the caller.
    VhDataBase* ToDataBase() const;
};

// Runs named quality tests on one profile or device link and records what each found. Limits
// and switches come from the options (a missing limit is 1000000, a missing switch its default);
// a test catches VhError itself and records "Success" false with the error's message.
class VhICCProfileTest : public VhObject
{
public:
    // Retains the profile unless adopt; reads its 'Info' settings, ignoring errors.
    VhICCProfileTest(VhICCProfile* profile, bool adopt);
    VhICCProfileTest(const VhICCProfileTest&) = delete;
    VhICCProfileTest& operator=(const VhICCProfileTest&) = delete;
    ~VhICCProfileTest() override;

    // RunTest, then true whatever the test gave.
    virtual bool Run(int32_t type);
    virtual VhDataBase& GetResults(VhDataBase& target);
    virtual bool LastTestPassed();

    virtual bool TestDCSIntegrity(int32_t intent, double averageLimit, double maximumLimit);
    virtual bool TestPCSIntegrity(int32_t intent, double averageLimit, double maximumLimit);
    // Measures nothing.
    virtual bool TestHueConsistency(VhColorType type, int32_t intent);
    virtual bool TestPrecisionDCS2PCS(double averageLimit, double maximumLimit);
    virtual bool CompareDeviceToPCS(const VhMatrix& device, const VhMatrix& measured,
                                    int32_t intent, double averageLimit, double maximumLimit);
    // Lets its errors escape.
    virtual bool TestPrecisionPCS2DCS(double averageLimit, double maximumLimit);
    // The black-point, slope and white-point tests return true after a recorded failure too.
    virtual bool TestBlackPointPCS2DCS(int32_t intent);
    virtual bool TestBlackPointPCS2PCS(int32_t intent);
    virtual bool TestWhitePointPCS2DCS(int32_t intent);
    virtual bool TestWhitePointDCS2PCS(int32_t intent);
    virtual bool TestGamutVolume(int32_t intent);
    virtual bool TestMergeDeviceLink();
    virtual bool TestDeviceLinkIntegrityDCS(int32_t intent, double averageLimit,
                                            double maximumLimit);
    virtual bool TestDeviceLinkIntegrityPCS(double averageLimit, double maximumLimit);
    // Ink saving and purity keep their outcome in the results and always return false.
    virtual bool TestParvane(int32_t intent);
    virtual bool TestDeviceLinkPurity(int32_t intent);
    virtual bool TestSlope(int32_t intent, bool deviceToPCS);
    virtual bool TestConformance();
    virtual bool TestPrimariesA2B();
    virtual bool CompareProfiles(int32_t type, int32_t intent, double averageLimit,
                                 double maximumLimit);
    // The colorimetric tables are compared with the absolute colorimetric intent.
    virtual bool CompareProfileTables(double maximumLimit);

    virtual void SetOption(const VhString& key, double value);
    virtual void SetIntent(int32_t intent);
    // A file that cannot be opened leaves an empty compare profile; a read error propagates.
    virtual void SetCompareProfile(const VhFileSpec& spec);
    virtual VhMatrix GetResultSamples();
    virtual VhMatrix GetReferenceSamples();
    virtual VhMatrix MakeTestSamples();
    virtual void SetSamples(const VhMatrix& reference, const VhMatrix& result);
    virtual void ClearSamples();
    // Mean and maximum Euclidean column distance against the limits (equal passes, NaN fails),
    // written into the entry under key when there is one.
    virtual bool RecordStatistic(const VhMatrix& reference, const VhMatrix& result,
                                 double averageLimit, double maximumLimit, const VhString& key);
    // VhIndexError above type 22.
    virtual bool RunTest(int32_t type);
    virtual bool RunStandardTests();

    // A fresh entry for the type and intent; returns its key in the results.
    VhString AddTestEntry(int32_t type, int32_t intent);
    // The key from the profile's 'Info' settings, read afresh; "" and a debug line when missing.
    static VhString GetProfilerInfo(const VhString& key, VhICCProfile& profile);

    // Purity helpers: channels differ from 0 when not equal to 0 (NaN included).
    static bool IsDuplexSample(const VhVector& color);
    static bool IsTriplexSample(const VhVector& color);
    // The largest output value over the channels where the input is exactly 0; 0 when none.
    static double MaxContamination(const VhVector& output, const VhVector& input);
    static VhString PreservationResultText(double deviation, int32_t sampleIndex,
                                           const VhMatrix& samples);

    int32_t GetIntent() const { return m_Intent; }
    int32_t GetLastTest() const { return m_LastTest; }
    const VhDataBase& GetProfilerInfoData() const { return m_ProfilerInfo; }

private:
    double Limit(const char* key) const;
    bool Switch(const char* key, bool defaultValue) const;
    // Records a caught error under the name: "Success" false and the message.
    void RecordError(const VhString& name, const VhError& error);
    // The reference and the result a distance test compares.
    struct DistanceSamples
    {
        VhMatrix reference;
        VhMatrix result;
    };
    // The distances of the samples the route gives, judged and recorded under key with the
    // samples; an error the route throws is recorded as the test's failure.
    bool JudgeDistances(const VhString& key, double averageLimit, double maximumLimit,
                        const std::function<DistanceSamples()>& route);
    // The test samples through the profile's two directions of the intent.
    using RoundTripRoute =
        std::function<DistanceSamples(VhTrafo& toPCS, VhTrafo& toDevice, VhMatrix& samples)>;
    bool JudgeRoundTrip(int32_t type, int32_t intent, double averageLimit, double maximumLimit,
                        const RoundTripRoute& route);
    // The samples through the link and through its two end profiles, read whole; whether one
    // profile stands at both ends.
    using LinkDistanceRoute = std::function<DistanceSamples(
        VhICCProfile& source, VhICCProfile& destination, const VhMatrix& samples, bool sameFile)>;
    // A link test: false without both end profiles or when the rendering is neither 1 nor 3 and
    // the ends differ; else the route's distances judged under a fresh entry.
    bool JudgeLinkDistances(int32_t type, int32_t rendering, int32_t entryIntent,
                            double averageLimit, double maximumLimit,
                            const LinkDistanceRoute& route);
    bool IsLink() const;
    // The installed profile that both ends of the link come from; no file name when the ends
    // differ or either is not installed.
    VhFileSpec OneProfileAtBothEnds() const;
    VhColorType DataSpace() const;
    VhColorType ConnectionSpace() const;
    // The parts of the ink-saving test.
    void RecordParvaneAmount(const VhMatrix& samples, const VhMatrix& outputs);
    void RecordParvaneGrowth(const VhMatrix& samples, const VhMatrix& outputs, VhMatrix& codes);
    void RecordParvaneReference(const VhMatrix& samples, const VhMatrix& outputs);
    void RecordParvaneIterations(VhTrafo& link, const VhMatrix& samples);

    VhICCProfile* m_Profile;
    VhICCProfile m_CompareProfile;
    VhFileSpec m_CompareProfileSpec;
    VhDataBase m_Options;
    VhTestResult m_Results;
    int32_t m_Intent = 1;
    VhMatrix m_ReferenceSamples;
    VhMatrix m_ResultSamples;
    VhDataBase m_ProfilerInfo;
    int32_t m_LastTest = -1;
};
