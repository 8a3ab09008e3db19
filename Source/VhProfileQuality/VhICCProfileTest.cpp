/*
 * Runs quality tests on one ICC profile and gathers their figures, verdicts and error texts in one
 * result database. A table indexed by test type supplies names, keys and limit options; RunTest
 * looks up the row, reads the limits and calls the method for that type. The standard type chooses
 * further types to suit the profile's class and colour spaces and sends them back through RunTest.
 * Intent, options and compare profile are shared state that the tests read, so they have to be set
 * before a run.
 */
#include "VhICCProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhICCProfileInfo.h"
#include "VhICCTools.h"
#include "VhPredefinedColorCharts.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTestChartGenerators.h"

#include <cmath>

namespace
{
// The name goes into titles, the key into tag names and entry keys, and the description becomes
// the name of the results after a passed test.
struct ProfileTestTypeRow
{
    const char* name;
    const char* key;
    const char* description;
    // Option keys of the two limits, null for tests without limits.
    const char* averageLimit;
    // Both limit keys are looked up in the options, so they must match the keys given to
    // SetOption.
    const char* maximumLimit;
};

// The test type is the index, so the rows must stand in the order of the type constants. The two
// profile comparisons share one pair of limits.
constexpr ProfileTestTypeRow kProfileTestTypes[] = {
    {"Standard", "Standard", "Some automatically selected tests.", nullptr, nullptr},
    {"Integrity (PCS)", "IntegrityPCS",
     "In-Gamut Roundtrip test in Lab for the given rendering intent.", "PCSIntegrityAverageLimit",
     "PCSIntegrityMaxLimit"},
    {"Integrity (DCS)", "IntegrityDCS",
     "Roundtrip test in device color space for the given rendering intent, without amiguities "
     "in the 4+ channels case.",
     "DCSIntegrityAverageLimit", "DCSIntegrityMaxLimit"},
    {"Hue-Consitency", "HueConsitency", "Hue Consistency for the given rendering intent", nullptr,
     nullptr},
    {"Precision (DCS-to-PCS)", "PrecisionDCS2PCS",
     "DCS to PCS with embedded measurement data (absolute colorimetric)", "DCS2PCSAverageLimit",
     "DCS2PCSMaxLimit"},
    {"Precision (PCS-to-DCS)", "PrecisionPCS2DCS",
     "PCS to DCS with embedded measurement data (absolute colorimetric)",
     "PCS2DCSPrecisionAverageLimit", "PCS2DCSPrecisionMaxLimit"},
    {"DeviceLink-Integrity (DCS)", "DeviceLinkIntegrityDCS",
     "Compares Device Link trafo with original source and destination profile for the given "
     "rendering intent. Makes sense only simple concatenations only.",
     "DLOutputDCSIntegrityAverageLimit", "DLOutputDCSIntegrityMaxLimit"},
    {"DeviceLink-Integrity (PCS)", "DeviceLinkIntegrityPCS",
     "Compares Device Link trafo with original source and destination profile for the given "
     "rendering intent. The comparision is done in destination PCS.",
     "DLOutputPCSIntegrityAverageLimit", "DLOutputPCSIntegrityMaxLimit"},
    {"Compare-Profiles (DCS-to-PCS)", "CompareProfilesDCS2PCS",
     "DCS to PCS trafo comparision of 2 profiles for the given rendering intent",
     "CompareProfilesAverageLimit", "CompareProfilesMaxLimit"},
    {"Compare-Profiles (PCS-to-DCS)", "CompareProfilesPCS2DCS",
     "PCS to DCS trafo comparision of 2 profiles for the given rendering intent",
     "CompareProfilesAverageLimit", "CompareProfilesMaxLimit"},
    {"BlackPoint (PCS-to-DCS)", "BlackPointPCS2DCS",
     "Lab-Black -> DCS for the given rendering intent", nullptr, nullptr},
    {"BlackPoint (PCS-to-PCS)", "BlackPointPCS2PCS",
     "Lab-Black -> DCS -> Lab for the given rendering intent", nullptr, nullptr},
    {"WhitePoint (PCS-to-DCS)", "WhitePointPCS2DCS",
     "Lab-White -> DCS for the given rendering intent", nullptr, nullptr},
    {"WhitePoint (DCS-to-PCS)", "WhitePointDCS2PCS",
     "DCS-White -> Lab for the given rendering intent", nullptr, nullptr},
    {"Parvane", "Parvane", "Parvane", nullptr, nullptr},
    {"Device Link Purity", "DeviceLinkPurity", "", nullptr, nullptr},
    {"Slope (DCS-to-PCS)", "SlopeDCS2PCS)",
     "Slope (DCS-to-PCS) calculates the slope when converting from DCS to PCS for the given "
     "rendering intent",
     nullptr, nullptr},
    {"Slope (PCS-to-DCS)", "SlopePCS2DCS)",
     "Slope (PCS-to-DCS) calculates the slope when converting from PCS to DCS for the given "
     "rendering intent",
     nullptr, nullptr},
    {"ICC Conformance", "ICCConformance", "Conformance to ICC profile format spec", nullptr,
     nullptr},
    {"ColorantsA2B", "ColorantsA2B", "", nullptr, nullptr},
    {"Gray Balance", "GrayBalance", "Gray Balance", nullptr, nullptr},
    {"Gamut Volume", "GamutVolume", "Gamut Volume", nullptr, nullptr},
    {"Merge Device Link", "MergeDeviceLink", "", nullptr, nullptr},
};
// This catches a type added without a row, or the reverse, but not two rows in the wrong order,
// which would compile and mislabel both tests.
static_assert(sizeof(kProfileTestTypes) / sizeof(kProfileTestTypes[0]) == VhProfileTestLast + 1,
              "one row per test type");

// Returns null for a type outside the table. The name functions turn that into an empty string,
// RunTest into an exception.
const ProfileTestTypeRow* ProfileTestTypeOf(int32_t type)
{
    if (type < 0 || type > VhProfileTestLast) return nullptr;
    return &kProfileTestTypes[type];
}

// Key suffix, "RI" value and title suffix of the intents 0 to 3.
struct ProfileTestIntentWording
{
    // Appended to the test key, so that runs of one test with different intents get separate
    // entries.
    const char* keySuffix;
    // Used twice: as the "RI" value of an entry and as the ending of its title.
    const char* riValue;
};

// The index is the ICC rendering intent number, so the order is fixed by the profile format.
constexpr ProfileTestIntentWording kProfileTestIntents[] = {
    {"Perceptual", "perceptual"},
    {"RelativeColorimetric", "relative colorimetric"},
    {"Saturation", "saturation"},
    {"AbsoluteColorimetric", "absolute colorimetric"},
};

// Null is an expected answer: RunStandardTests uses -1 for a test that takes no intent, and
// callers then fall back to the bare number or to nothing.
const ProfileTestIntentWording* ProfileTestIntentOf(int32_t intent)
{
    return intent >= 0 && intent <= 3 ? &kProfileTestIntents[intent] : nullptr;
}

// Stands in for a limit that was not set. It is so high that a test without options reports its
// figures but hardly ever fails on them.
constexpr double kProfileTestDefaultLimit = 1000000.0;
} // namespace

const char* VhProfileTestName(int32_t type)
{
    const ProfileTestTypeRow* row = ProfileTestTypeOf(type);
    return row ? row->name : "";
}

const char* VhProfileTestKey(int32_t type)
{
    const ProfileTestTypeRow* row = ProfileTestTypeOf(type);
    return row ? row->key : "";
}

// RunTest passes -1 here after a failed test, so the empty string for an unknown type is a result
// it depends on.
const char* VhProfileTestDescription(int32_t type)
{
    const ProfileTestTypeRow* row = ProfileTestTypeOf(type);
    return row ? row->description : "";
}

// For the name "Integrity (PCS)", intent 1 gives "Integrity (PCS) relative colorimetric", intent 7
// gives "Integrity (PCS) 7", and -1 leaves the name as it is.
VhString VhProfileTestTitle(int32_t type, int32_t intent)
{
    VhString title = VhProfileTestName(type);
    if (const ProfileTestIntentWording* wording = ProfileTestIntentOf(intent))
        title += VhString(" ") + wording->riValue;
    else if (intent >= 0)
        title += VhString::Format(" %d", intent);
    return title;
}

// With adopt the object takes over the caller's reference, otherwise it adds one of its own.
// Either way it holds exactly one, which the destructor gives back.
VhICCProfileTest::VhICCProfileTest(VhICCProfile* profile, bool adopt) : m_Profile(profile)
{
    // Null is refused here, before the first use, because the other methods and the destructor use
    // the pointer without a test.
    if (!m_Profile) VH_THROW_MSG(VhPtrInvalid, "the profile test needs a profile");
    if (!adopt) m_Profile->Retain();
    try
    {
        // The settings are read once and kept; the tests consult this copy for exceptions, ink
        // limit and link type.
        VhGetProfileInfo(m_ProfilerInfo, *m_Profile, nullptr);
    }
    catch (const VhError&)
    {
        // A profile without readable settings is tested as one without settings.
        m_ProfilerInfo.RemoveAll();
    }
}

VhICCProfileTest::~VhICCProfileTest()
{
    m_Profile->Release();
}

// Returns true whenever RunTest comes back, whatever the verdict, which has to be asked from
// LastTestPassed. An exception from RunTest passes through to the caller.
bool VhICCProfileTest::Run(int32_t type)
{
    RunTest(type);
    return true;
}

// Overwrites the caller's database and returns that same object, so the call can be used within an
// expression.
VhDataBase& VhICCProfileTest::GetResults(VhDataBase& target)
{
    target = m_Results;
    return target;
}

// m_LastTest holds the type of the last passed test or -1. The comparison includes 0 because the
// first row of the table is a valid type.
bool VhICCProfileTest::LastTestPassed()
{
    return m_LastTest >= 0;
}

void VhICCProfileTest::SetOption(const VhString& key, double value)
{
    m_Options.SetDouble(key, value);
}

// The value is not checked. Numbers outside 0 to 3 are allowed and appear as plain numbers in keys
// and titles.
void VhICCProfileTest::SetIntent(int32_t intent)
{
    m_Intent = intent;
}

void VhICCProfileTest::SetCompareProfile(const VhFileSpec& spec)
{
    // The name is kept even if the file does not exist, since RunTest writes it into the
    // description of a comparison.
    m_CompareProfileSpec = spec;
    // For a missing file the profile is reset to an empty one, so a later test cannot go on using
    // the one loaded before.
    if (VhSystem::FileExists(spec))
        m_CompareProfile.ReadFile(spec, VhICCReadAll);
    else
        m_CompareProfile = VhICCProfile();
}

VhMatrix VhICCProfileTest::GetResultSamples()
{
    return m_ResultSamples;
}

VhMatrix VhICCProfileTest::GetReferenceSamples()
{
    return m_ReferenceSamples;
}

// Replaces both matrices together, so that the reference and result returned to a caller belong to
// the same test.
void VhICCProfileTest::SetSamples(const VhMatrix& reference, const VhMatrix& result)
{
    m_ReferenceSamples = reference;
    m_ResultSamples = result;
}

void VhICCProfileTest::ClearSamples()
{
    m_ReferenceSamples = VhMatrix();
    m_ResultSamples = VhMatrix();
}

// Picks a fixed chart for the four common device spaces. Any other space, such as one with six
// inks, gets 10000 random colours of that space.
VhMatrix VhICCProfileTest::MakeTestSamples()
{
    VhMatrix samples;
    const VhColorType space = DataSpace();
    if (space == VhColorTypeCMY)
        VhMakePredefinedChart(samples, VhChartCMYLarge);
    else if (space == VhColorTypeCMYK)
        VhMakePredefinedChart(samples, VhChartIT874);
    else if (space == VhColorTypeGray)
        VhMakePredefinedChart(samples, VhChartECIGray);
    else if (space == VhColorTypeRGB)
        VhMakePredefinedChart(samples, VhChartRGBLarge);
    else
        VhMakeRandomChart(samples, space, 10000, 0, 0);
    return samples;
}

// Turns the column distances of two matrices into average and maximum, judges them against the
// limits and writes them into the entry stored under key. AddTestEntry has to create that entry
// first; without it the verdict is still returned, but no figures are stored.
bool VhICCProfileTest::RecordStatistic(const VhMatrix& reference, const VhMatrix& result,
                                       double averageLimit, double maximumLimit,
                                       const VhString& key)
{
    VhDataBase* entry = m_Results.GetTestData(key);
    const VhRunningStatistics statistics = VhColumnDistanceStatistics(reference, result);
    // The statistics are read just when something was counted; otherwise both figures are 0.
    const double mean = statistics.count > 0 ? statistics.GetMean() : 0.0;
    const double maximum = statistics.count > 0 ? statistics.GetMax() : 0.0;
    // Written as comparisons that fail for NaN.
    const bool verdict = mean <= averageLimit && maximum <= maximumLimit;
    // Both limits must hold, and a value equal to its limit passes. With limits 2 and 5, an
    // average of 1.5 and a maximum of 6 fail.
    if (entry)
    {
        const VhString spaceName = VhColorTypeName(reference.GetType());
        entry->SetDouble("Values/Average", mean, "%.2f");
        entry->SetDouble("Values/Maximum", maximum, "%.2f");
        entry->SetString("Values/ColorSpace", spaceName);
        entry->SetString("ResultText", VhString::Format("%.1f/%.1f (Avg/Max %s)", mean, maximum,
                                                        spaceName.CStr()));
        entry->SetBool("Success", verdict);
        // The entry came from m_Results itself, hence false here, while newly created blocks are
        // passed with true.
        m_Results.SetTestData(key, entry, false);
    }
    return verdict;
}

// Common frame for tests that compare two sets of colours: the route produces reference and
// result, and this method does the statistics, the storing and the error handling.
bool VhICCProfileTest::JudgeDistances(const VhString& key, double averageLimit, double maximumLimit,
                                      const std::function<DistanceSamples()>& route)
{
    try
    {
        // The route runs inside the try block, so a VhError raised while it prepares its colours
        // becomes an error entry and a false verdict instead of ending a whole series of tests.
        const DistanceSamples samples = route();
        const bool verdict =
            RecordStatistic(samples.reference, samples.result, averageLimit, maximumLimit, key);
        // The samples are stored last. If the route or the statistics throw, the matrices of the
        // previous test stay in place.
        SetSamples(samples.reference, samples.result);
        return verdict;
    }
    catch (const VhError& error)
    {
        RecordError(key, error);
        return false;
    }
}

// Creates the entry for one test and intent and returns its key, which RecordStatistic needs to
// find the entry again.
VhString VhICCProfileTest::AddTestEntry(int32_t type, int32_t intent)
{
    VhString key = VhProfileTestKey(type);
    auto* entry = new VhDataBase;
    // The tag name is taken before the suffix is added. For "IntegrityPCS" and intent 1 the tag
    // stays "IntegrityPCS", while the entry key becomes "IntegrityPCSRelativeColorimetric".
    entry->SetString("TagName", key);
    if (const ProfileTestIntentWording* wording = ProfileTestIntentOf(intent))
    {
        entry->SetString("RI", wording->riValue);
        key += wording->keySuffix;
    }
    else
    {
        // An intent without wording is written as its number, so -1 gives the "RI" value "-1" and
        // a key ending in "-1".
        const VhString number = VhString::Format("%d", intent);
        entry->SetString("RI", number);
        key += number;
    }
    entry->SetString("Name", VhProfileTestTitle(type, intent));
    m_Results.SetTestData(key, entry, true);
    return key;
}

// Reads the settings afresh from the given profile, which may be another one than m_Profile, so
// m_ProfilerInfo is not used.
VhString VhICCProfileTest::GetProfilerInfo(const VhString& key, VhICCProfile& profile)
{
    VhDataBase info;
    VhGetProfileInfo(info, profile, nullptr);
    // A missing key is not an error: it is logged with the profile's description, and the caller
    // gets an empty string.
    if (!info.HasKey(key))
    {
        VhString description;
        profile.GetDescription(description);
        VhDebugPrintf(0,
                      "VhICCProfileTest::GetProfilerInfo() missing keyword %s in 'Info' Tag of %s",
                      key.CStr(), description.CStr());
        return "";
    }
    return info.GetString(key, "");
}

double VhICCProfileTest::Limit(const char* key) const
{
    return m_Options.GetDouble(key, kProfileTestDefaultLimit);
}

bool VhICCProfileTest::Switch(const char* key, bool defaultValue) const
{
    return m_Options.GetBool(key, defaultValue);
}

// Marks the named test as failed and keeps the message as its error text. JudgeDistances passes
// the entry key as name.
void VhICCProfileTest::RecordError(const VhString& name, const VhError& error)
{
    m_Results.SetSuccess(name, false);
    m_Results.SetErrorText(name, error.GetMessage());
}

// A link connects two device spaces directly, so RunStandardTests uses this to leave out tests
// that need a real PCS side.
bool VhICCProfileTest::IsLink() const
{
    return m_Profile->GetHeader().deviceClass == VhICCClassLink;
}

// Returns the source profile if the link names the same profile as source and destination,
// otherwise an empty file spec, which the caller detects with HasFileName.
VhFileSpec VhICCProfileTest::OneProfileAtBothEnds() const
{
    bool sourceFound = false, destinationFound = false;
    VhString source, destination;
    VhFindLinkProfile(source, *m_Profile, false, &sourceFound);
    VhFindLinkProfile(destination, *m_Profile, true, &destinationFound);
    // Just the file names are compared, so the same name in two different folders counts as one
    // profile.
    if (sourceFound && destinationFound &&
        VhFileSpec(source).GetFileName() == VhFileSpec(destination).GetFileName())
        return VhFileSpec(source);
    return VhFileSpec();
}

// The header value is cast without translation, so the VhColorType constants must equal the colour
// space signatures of the profile header.
VhColorType VhICCProfileTest::DataSpace() const
{
    return VhColorType(m_Profile->GetHeader().colorSpace);
}

// For a link this is the output device space, so it may be CMYK or RGB and not just a PCS.
VhColorType VhICCProfileTest::ConnectionSpace() const
{
    return VhColorType(m_Profile->GetHeader().pcs);
}

// Runs one test with the current intent and keeps its outcome. RunStandardTests calls it again for
// each test it chooses, so this method is entered recursively for the standard type.
bool VhICCProfileTest::RunTest(int32_t type)
{
    const ProfileTestTypeRow* row = ProfileTestTypeOf(type);
    // An unknown type is refused before the results or m_LastTest are touched.
    if (!row)
        throw VhError(VhIndexError, VhString::Format("no profile test of type %d", type).CStr(),
                      __FILE__, __LINE__);
    VhString description;
    m_Profile->GetDescription(description);
    m_Results.SetDescription(VhString("Profile: ") + description);
    // Rows without limit keys give 0.0, which is harmless because the tests of those rows are
    // called without limits.
    const double average = row->averageLimit ? Limit(row->averageLimit) : 0.0;
    const double maximum = row->maximumLimit ? Limit(row->maximumLimit) : 0.0;
    bool verdict = false;
    switch (type)
    {
    case VhProfileTestStandard:
        verdict = RunStandardTests();
        break;
    case VhProfileTestPCSIntegrity:
        verdict = TestPCSIntegrity(m_Intent, average, maximum);
        break;
    case VhProfileTestDCSIntegrity:
        verdict = TestDCSIntegrity(m_Intent, average, maximum);
        break;
    case VhProfileTestHueConsistency:
        verdict = TestHueConsistency(VhColorTypeLCh, m_Intent);
        break;
    case VhProfileTestPrecisionDCS2PCS:
        verdict = TestPrecisionDCS2PCS(average, maximum);
        break;
    case VhProfileTestPrecisionPCS2DCS:
        verdict = TestPrecisionPCS2DCS(average, maximum);
        break;
    case VhProfileTestDeviceLinkIntegrityDCS:
        verdict = TestDeviceLinkIntegrityDCS(m_Intent, average, maximum);
        break;
    case VhProfileTestDeviceLinkIntegrityPCS:
        // This test takes no intent, which is why RunStandardTests selects -1 for it.
        verdict = TestDeviceLinkIntegrityPCS(average, maximum);
        break;
    case VhProfileTestCompareProfilesDCS2PCS:
    case VhProfileTestCompareProfilesPCS2DCS:
        verdict = CompareProfiles(type, m_Intent, average, maximum);
        // Replaces the description set above, since a comparison has to name both profiles.
        m_Results.SetDescription(VhString("Profiles: ") + description + ", " +
                                 m_CompareProfileSpec.GetFileName());
        break;
    case VhProfileTestBlackPointPCS2DCS:
        verdict = TestBlackPointPCS2DCS(m_Intent);
        break;
    case VhProfileTestBlackPointPCS2PCS:
        verdict = TestBlackPointPCS2PCS(m_Intent);
        break;
    case VhProfileTestWhitePointPCS2DCS:
        verdict = TestWhitePointPCS2DCS(m_Intent);
        break;
    case VhProfileTestWhitePointDCS2PCS:
        verdict = TestWhitePointDCS2PCS(m_Intent);
        break;
    case VhProfileTestParvane:
        verdict = TestParvane(m_Intent);
        break;
    case VhProfileTestDeviceLinkPurity:
        verdict = TestDeviceLinkPurity(m_Intent);
        break;
    case VhProfileTestSlopeDCS2PCS:
        verdict = TestSlope(m_Intent, true);
        break;
    case VhProfileTestSlopePCS2DCS:
        verdict = TestSlope(m_Intent, false);
        break;
    case VhProfileTestConformance:
        verdict = TestConformance();
        break;
    case VhProfileTestColorantsA2B:
        verdict = TestPrimariesA2B();
        break;
    case VhProfileTestGrayBalance:
        verdict = false;
        break;
    case VhProfileTestGamutVolume:
        verdict = TestGamutVolume(m_Intent);
        break;
    case VhProfileTestMergeDeviceLink:
        verdict = TestMergeDeviceLink();
        break;
    default:
        break;
    }
    // In a standard run the inner calls set this value and the results' name first, and the outer
    // call overwrites both at the end.
    m_LastTest = verdict ? type : -1;
    // After a failed test m_LastTest is -1 and the name becomes empty.
    m_Results.SetName(VhProfileTestDescription(m_LastTest));
    return verdict;
}

// Works through the tests in a fixed order, each guarded by an option switch and by what the
// profile can support. The single outcomes are in the results; the return value tells that the
// series came to its end.
bool VhICCProfileTest::RunStandardTests()
{
    const uint32_t profileClass = m_Profile->GetHeader().deviceClass;
    const bool link = IsLink();
    // Stays empty if the settings could not be read, and the profile then counts as an ordinary
    // one.
    const VhString profileType = m_ProfilerInfo.GetString("ProfileType", "");
    const bool mergeLink = profileType == "MergeDeviceLink";
    // A link is built for one intent, the one in its header, so the link tests use that instead of
    // a loop over several.
    const int32_t headerIntent = int32_t(m_Profile->GetHeader().renderingIntent);
    // The intent is stored in the object, so after the series m_Intent holds the last one used
    // here and not the caller's.
    auto runWithIntent = [this](int32_t intent, int32_t type)
    {
        SetIntent(intent);
        RunTest(type);
    };
    // Runs for the intents 0 to 2, and just for printer and monitor profiles with up to four
    // channels; a six-colour printer profile is left out.
    if (Switch("TestDCSIntegrity", true) &&
        (profileClass == VhICCClassPrinter || profileClass == VhICCClassMonitor) &&
        VhColorTypeChannels(DataSpace()) < 5)
        for (int32_t intent = 0; intent <= 2; ++intent)
            runWithIntent(intent, VhProfileTestDCSIntegrity);
    if (Switch("TestPCSIntegrity", true) && !link)
        for (int32_t intent = 0; intent <= 2; ++intent)
            runWithIntent(intent, VhProfileTestPCSIntegrity);
    if (Switch("TestDCS2PCS", true) && VhIsDeviceColorType(DataSpace()) &&
        VhIsCIEColorType(ConnectionSpace()))
    {
        // A VhError from the precision test is logged and the series goes on. The other calls have
        // no such guard, so an error they throw ends the series.
        try
        {
            runWithIntent(3, VhProfileTestPrecisionDCS2PCS);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(0, "Profile precision test dropped: %s", error.GetMessage());
        }
    }
    if (Switch("TestDLOutputPCSIntegrity", true) && link && !mergeLink)
        runWithIntent(-1, VhProfileTestDeviceLinkIntegrityPCS);
    // A missing DLType setting reads as 0, so a link without settings is tested here.
    if (Switch("TestDLOutputDCSIntegrity", true) && link &&
        m_ProfilerInfo.GetLong("DLType", 0) == 0 && !mergeLink)
        runWithIntent(headerIntent, VhProfileTestDeviceLinkIntegrityDCS);
    if (Switch("TestBlackPointPCS2DCS", true) && !link)
        for (int32_t intent = 0; intent <= 1; ++intent)
            runWithIntent(intent, VhProfileTestBlackPointPCS2DCS);
    if (Switch("TestBlackPointPCS2PCS", true) && !link)
        for (int32_t intent = 0; intent <= 1; ++intent)
            runWithIntent(intent, VhProfileTestBlackPointPCS2PCS);
    if (Switch("TestWhitePointPCS2DCS", true) && !link)
        for (int32_t intent = 0; intent <= 1; ++intent)
            runWithIntent(intent, VhProfileTestWhitePointPCS2DCS);
    if (Switch("TestWhitePointDCS2PCS", true))
    {
        // A link gets intent 0 alone; other profiles are also tested with 1 and 3.
        runWithIntent(0, VhProfileTestWhitePointDCS2PCS);
        if (!link)
        {
            runWithIntent(1, VhProfileTestWhitePointDCS2PCS);
            runWithIntent(3, VhProfileTestWhitePointDCS2PCS);
        }
    }
    // This needs equal spaces at both ends and also one and the same profile there, which
    // OneProfileAtBothEnds finds out.
    if (Switch("TestParvane", true) && link && DataSpace() == ConnectionSpace())
    {
        const VhFileSpec both = OneProfileAtBothEnds();
        if (both.HasFileName())
        {
            // Has to come before the run, and replaces any compare profile the caller has set.
            SetCompareProfile(both);
            runWithIntent(headerIntent, VhProfileTestParvane);
        }
    }
    if (Switch("TestDeviceLinkPurity", true) && link)
        runWithIntent(headerIntent, VhProfileTestDeviceLinkPurity);
    // Unlike the other switches this one is off by default, so the test has to be requested.
    if (Switch("TestMergeDeviceLink", false) && link)
        runWithIntent(headerIntent, VhProfileTestMergeDeviceLink);
    // Called directly because the conformance test takes no intent; m_Intent stays as the previous
    // test left it.
    if (Switch("TestConformance", true)) RunTest(VhProfileTestConformance);
    return true;
}
