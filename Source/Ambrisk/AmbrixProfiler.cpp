/*
 * Holds the settings of a profile computation as key and value texts and runs the computation they
 * describe. SetOption renames outdated keys and stores the text in m_Options whether it is valid
 * or not; GetOption reads it back and can itself write there. CalcProfileByType loads the
 * measurement data, starts an empty m_Profile, looks the type up in a table of member functions,
 * runs the match and post-processes the result. CalcGridSizes turns a size level and a colour type
 * into table resolutions.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

namespace
{
// The keys SetOption knows, in the order of the settings they belong to.
// clang-format off
constexpr std::string_view kKnownKeys[] = {
    "ProfileSize", "ProfileType", "ProfileInfo", "SaveProfilerInfo", "Copyright", "Creator",
    "Manufacturer", "Flags", "Model", "Attributes0", "Attributes1", "SaveProfilerData",
    "Rendering", "InkMax", "InkTotal", "AdjustInkTotal", "InkTotalMinimum", "InkLimitChannel",
    "LinearizationMinSlope", "LinearizationMaxSlope", "LinearizationSmoothing",
    "LinearizationReduceGrayLimit", "InkLimitRGB", "InkLimitMode", "LinearizationType",
    "LinearizationTVI", "LinearizationTVI25", "LinearizationTVI75", "LinearizationTVIChannel0",
    "LinearizationTVIChannel1", "LinearizationTVIChannel2", "LinearizationTVIChannel3",
    "LinearizationTVIChannel4", "LinearizationTVIChannel5", "LinearizationTVIChannel6",
    "LinearizationTVIChannel7", "BlackGeneration", "BlackStart", "BlackWidth",
    "BrightenerCorrection", "MeasurementCorrection", "WhiteXYZCorrection", "ClipMinInValues",
    "ClipMaxInValues", "ClipMinOutValues", "ClipMaxOutValues", "PerceptualCompression",
    "PerceptualCompression2", "PerceptualChromaCompression", "ChromaCompression",
    "PerceptualCompressionMergeFactor", "SaturationCompression", "SaturationCompression2",
    "SaturationChromaCompression", "SaturationCompressionMergeFactor", "OOGMethod", "OOGMethod1",
    "OOGMethod2", "GridA2B0", "GridA2B1", "GridA2B2", "GridB2A0", "GridB2A1", "GridB2A2",
    "GridGamut", "MixInkMode", "MixInkOpacity", "MixInkCurveType", "MixInkCurveCorrection",
    "AdaptationType", "ColorSpaceXYZMatrix", "SrcIllumination", "DstIllumination", "SrcProfile",
    "DstProfile", "Dst2DstProfile", "AbstProfile", "RefProfile", "Src2DstProfile",
    "RefGamutProfile", "DLQuality", "DLType", "DLOptimizationLimit", "DLOptimizationMode",
    "OptimizationLimit", "OptimizationMode", "DLExceptions", "Exceptions", "DLExceptionList",
    "DLOptimizeExceptions", "DLExceptionRange", "DLReplaceCMY", "DLAddBlack", "DLAddCMY",
    "DLMergeProfile", "DLApplyInkSave", "DLBypassBlack", "DLOptimizeInkRange",
    "DLOptimizeInkRangeClipping", "ProfileFormat", "DCSData", "PCSData", "DCSDataType",
    "InkSplitChannels", "InkSplitCurves", "MntrMode", "MntrCurve", "MntrWhite", "MntrLuminance",
    "MntrBrightness", "MntrBlackXYZ", "MntrID", "SaveProfiles", "Description", "ProfilerVersion",
    "SrcSpace", "MultvEradeStart", "PreservePrimaries", "CalcProfileStatistic", "ClipInValuesMode",
    "ClipOutValuesMode", "CalculateDCSMode", "ClipAbsTolerance", "ClipRelTolerance", "MaxChannels",
    "MultvEradeGeneration", "SmoothA2B0", "SmoothA2B1", "SmoothA2B2", "SmoothB2A0", "SmoothB2A1",
    "SmoothB2A2", "A2B0EditMode", "A2B1EditMode", "A2B2EditMode", "B2A0EditMode", "B2A1EditMode",
    "B2A2EditMode", "BPCCorrection", "ProfilerOptions", "PreferBlackTAC", "CorrectionOptions",
    "CorrectionTemperature", "CorrectionGreenPurple", "CorrectionRedHue", "CorrectionGreenHue",
    "CorrectionGreenChroma", "CorrectionBlueHue", "CorrectionBlueChroma", "MinPatchCount",
    "MaxPatchCount", "Order", "StripLength", "ChannelOrder",
};
// clang-format on

using CalcOperation = void (AmbrixProfiler::*)(VhProgress*);

// Pairs a type name with the member function that computes it. A new type needs an entry here both
// to pass SetOption and to be found by CalcProfileByType.
struct ProfileType
{
    // Must view a string literal: CalcProfileByType passes data() to a comparison of C strings,
    // which needs the terminating zero.
    std::string_view name;
    // A pointer to a virtual member still dispatches on the object, so an override in a derived
    // profiler is the one that runs.
    CalcOperation operation;
};

// The dispatch order; SetOption checks the names in the same list.
constexpr ProfileType kProfileTypes[] = {
    {"Printer", &AmbrixProfiler::CalcPrinter},
    {"LinearizePrinter", &AmbrixProfiler::CalcLinearizePrinter},
    {"MergePrinter", &AmbrixProfiler::CalcMergePrinter},
    {"Monitor", &AmbrixProfiler::CalcMonitor},
    {"Adaptation", &AmbrixProfiler::CalcAdaptation},
    {"ChromaCorrection", &AmbrixProfiler::CalcChromaCorrection},
    {"Correction", &AmbrixProfiler::CalcCorrection},
    {"DeviceLink", &AmbrixProfiler::CalcDeviceLink},
    {"DirectLink", &AmbrixProfiler::CalcDirectLink},
    {"OptimizeDeviceLink", &AmbrixProfiler::CalcOptimizeDeviceLink},
    {"OptimizeColors", &AmbrixProfiler::CalcOptimizeColors},
    {"NamedColors", &AmbrixProfiler::CalcNamedColors},
    {"TestchartColors", &AmbrixProfiler::CalcTestchartColors},
    {"MergeDeviceLink", &AmbrixProfiler::CalcMergeDeviceLink},
    {"InkLimitDeviceLink", &AmbrixProfiler::CalcInkLimitDeviceLink},
    {"InkSplitDeviceLink", &AmbrixProfiler::CalcInkSplitDeviceLink},
    {"LinearizationDeviceLink", &AmbrixProfiler::CalcLinearizationDeviceLink},
    {"PreviewProfile", &AmbrixProfiler::CalcPreviewProfile},
    {"ColorSeparation", &AmbrixProfiler::CalcColorSeparation},
    {"EditProfile", &AmbrixProfiler::CalcEditProfile},
};

// SetOption consults these names for "BlackGeneration" only when the text has no non-zero numeric
// value.
constexpr std::string_view kSeparationNames[] = {
    "",          "Auto",       "UCR",          "GCR",  "GCR2", "GCRMax", "UCRSmooth",
    "GCRSmooth", "GCR2Smooth", "GCRMaxSmooth", "MinK", "MaxK", "MuchK",
};

// One renamed key. SetOption compares the key as passed in, not the renamed one, so renames do not
// chain.
struct LegacyName
{
    std::string_view old;
    std::string_view current;
};

// "DLOptimizationMode" and "OptimizationMode" share the entry "OOGMethod", so the last one set
// wins.
constexpr LegacyName kLegacyKeys[] = {
    {"Adaption", "Adaptation"},        {"AdaptionType", "AdaptationType"},
    {"DLParvane", "DLReplaceCMY"},     {"DLOptimizationMode", "OOGMethod"},
    {"OptimizationMode", "OOGMethod"}, {"DLOptimizationLimit", "OptimizationLimit"},
};

// Views the text without copying it, so the result must not outlive the text or a change to it.
std::string_view View(const VhString& text)
{
    return std::string_view(text.CStr(), size_t(text.Length()));
}

// The match is exact, case included.
template <class Range> bool Contains(const Range& names, const VhString& text)
{
    const std::string_view wanted = View(text);
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view name) { return name == wanted; });
}

// The A2B grids shrink with the channel count so that a table keeps about the size of a
// three-channel one.
int32_t AdjustToChannels(int32_t grid, int32_t channels)
{
    // The formula below would give 14 for 33 points and 23 for 65; four channels get 17 and 21
    // instead.
    if (channels == 4 && grid == 33) return 17;
    if (channels == 4 && grid == 65) return 21;
    // The exponent keeps the node count roughly level: 17 points in three channels are 4913 nodes;
    // for four channels 17^0.75 = 8.37, plus 0.75 is 9.12, cut to 9, which makes 6561 nodes.
    const int32_t adjusted = int32_t(std::pow(double(grid), 3.0 / channels) + 0.75);
    // The upper bound matters for a single channel, where 17 points would otherwise become 17^3 =
    // 4913.
    return std::clamp(adjusted, 3, 33);
}
} // namespace

AmbrixProfiler::AmbrixProfiler() : m_Clock([] { return VhSystem::GetClock(); }) {}

// Gives back the references that SetDeviceModel, SetOptionProfile and CopyInputsFrom took.
AmbrixProfiler::~AmbrixProfiler()
{
    VhTrafo::ReleaseHeldQuietly(m_DeviceModel);
    for (VhICCProfile* profile : m_ProfileRefs)
        VhTrafo::ReleaseHeldQuietly(profile);
}

AmbrixMixProfiler::~AmbrixMixProfiler()
{
    VhTrafo::ReleaseHeldQuietly(m_MixTrafo);
}

AmbrixProfiler* AmbrixProfiler::Clone() const
{
    // The unique_ptr frees the partly filled copy if copying the inputs throws; release then hands
    // it to the caller.
    auto copy = std::make_unique<AmbrixProfiler>();
    copy->CopyInputsFrom(*this);
    return copy.release();
}

// Needs its own override: the base version would make a plain AmbrixProfiler and lose the mix
// transform. The transform itself is shared, with one more reference for the copy's destructor to
// give back.
AmbrixProfiler* AmbrixMixProfiler::Clone() const
{
    auto copy = std::make_unique<AmbrixMixProfiler>();
    copy->CopyInputsFrom(*this);
    if (m_MixTrafo) m_MixTrafo->Retain();
    copy->m_MixTrafo = m_MixTrafo;
    return copy.release();
}

void AmbrixProfiler::CopyInputsFrom(const AmbrixProfiler& other)
{
    m_Options = other.m_Options;
    // Own buffers: the clone may compute on another thread while the queued profiler is cloned
    // again for a later start.
    m_DeviceValues = other.m_DeviceValues;
    m_DeviceValues.Unshare();
    m_MeasuredValues = other.m_MeasuredValues;
    m_MeasuredValues.Unshare();
    SetDeviceModel(other.m_DeviceModel);
    for (int32_t index = 0; index < AmbrixProfileRefCount; ++index)
    {
        // Retained before the old one is released, so a profile held on both sides cannot lose its
        // last reference in between.
        if (other.m_ProfileRefs[index]) other.m_ProfileRefs[index]->Retain();
        VhTrafo::ReleaseHeld(std::exchange(m_ProfileRefs[index], other.m_ProfileRefs[index]));
    }
    m_Clock = other.m_Clock;
}

int32_t AmbrixProfiler::SetOption(const VhString& key, const VhString& value)
{
    VhString storedKey = key;
    for (const LegacyName& legacy : kLegacyKeys)
        if (View(key) == legacy.old) storedKey = VhString(legacy.current.data());
    // The old spelling is replaced as a value under every key, which lets "ProfileType" =
    // "Adaption" pass the name check below.
    const VhString storedValue = value == "Adaption" ? VhString("Adaptation") : value;
    int32_t result = Contains(kKnownKeys, storedKey) ? 0 : VhArgErr;
    if (storedKey == "ProfileType")
    {
        const std::string_view wanted = View(storedValue);
        // This check is case-sensitive while CalcProfileByType ignores case: "printer" returns
        // VhArgErr here, yet it is stored and runs the Printer computation.
        const bool known =
            std::any_of(std::begin(kProfileTypes), std::end(kProfileTypes),
                        [&](const ProfileType& type) { return type.name == wanted; });
        result = known ? 0 : VhArgErr;
    }
    // A text with a non-zero number is accepted without a range check; anything else must be one
    // of the names, so "0" gives VhArgErr.
    if (storedKey == "BlackGeneration" && storedValue.ToDouble() == 0.0)
        result = Contains(kSeparationNames, storedValue) ? 0 : VhArgErr;
    // Storing regardless of the result is what lets CalcProfileByType record "ProfilingTime", a
    // key outside the known list.
    m_Options.SetString(storedKey, storedValue);
    return result;
}

VhString AmbrixProfiler::GetOption(const VhString& key, const VhString& defaultValue)
{
    VhString value;
    if (key == "CalcBestMatch")
    {
        // The report is computed anew on each read, and the stored text is overwritten with it.
        value = CalcBestMatchReport();
        m_Options.SetString(key, value);
    }
    else
        value = m_Options.GetOrAddString(key, defaultValue, true);
    // SetOption files these keys under their current names, so a read under an old name has to
    // look there when its own entry is empty.
    if (value.IsEmpty() && (key == "DLOptimizationMode" || key == "OptimizationMode"))
        value = m_Options.GetOrAddString("OOGMethod", defaultValue, true);
    else if (value.IsEmpty() && key == "DLOptimizationLimit")
        value = m_Options.GetOrAddString("OptimizationLimit", defaultValue, true);
    return value.IsEmpty() ? defaultValue : value;
}

int32_t AmbrixProfiler::GetRenderingIntent()
{
    return GetOption("Rendering", "0").ToLong();
}

void AmbrixProfiler::CalcProfileByType(VhProgress* progress)
{
    LoadMeasurementData();
    const VhString type = GetOption("ProfileType", "Printer");
    const uint32_t start = m_Clock();
    // Emptied before the type is looked up, so an unknown type leaves an empty result and not that
    // of the previous run.
    m_Profile = VhICCProfile();
    if (GetOption("ProfileFormat", "2") == "4") m_Profile.SetVersion(VhICCWriteVersion4);
    CalcOperation operation = nullptr;
    for (const ProfileType& candidate : kProfileTypes)
        if (type.CompareNoCase(candidate.name.data()) == 0)
        {
            operation = candidate.operation;
            break;
        }
    if (!operation)
        VH_THROW_MSG(VhArgErr, VhString::Format("unknown profile type \"%s\"", type.CStr()).CStr());
    (this->*operation)(progress);
    PostProcessProfile();
    const uint32_t elapsed = VhSystem::ElapsedClock(start, m_Clock());
    // Set before StoreProfilerInfo so that the time is among the options when the settings are
    // stored; 2500 ms become "2.50".
    SetOption("ProfilingTime", VhString::Format("%.2f", elapsed * 0.001));
    StoreProfilerInfo(m_Profile);
}

// The steps build on each other: the level sets some grids, open ones inherit, the A2B grids
// shrink with the channels, and the "Grid" options have the last word. Four channels at level 2
// start with A2B grids of 25, 25 and 17 and get 11, 11 and 9, while the B2A grids stay 17, 33 and
// 17.
void AmbrixProfiler::CalcGridSizes(VhColorType deviceType, int32_t& a2b0, int32_t& a2b1,
                                   int32_t& a2b2, int32_t& b2a0, int32_t& b2a1, int32_t& b2a2,
                                   int32_t& gamut)
{
    const int32_t channels = VhColorTypeChannels(deviceType);
    // AdjustToChannels divides by the channel count, so zero must not get past this point.
    if (channels <= 0)
        VH_THROW_MSG(VhArgErr, VhString::Format("grid sizes of colour type %s without channels",
                                                VhColorTypeName(deviceType).CStr())
                                   .CStr());
    const int32_t size = GetOption("ProfileSize", "1").ToLong();
    // Zero marks a grid that the level leaves open.
    a2b0 = a2b1 = a2b2 = b2a0 = b2a1 = b2a2 = gamut = 0;
    switch (size)
    {
    case -4:
        a2b0 = 3;
        break;
    case -3:
        a2b0 = 3, a2b1 = 33;
        break;
    case -2:
        a2b0 = 3, a2b1 = 25;
        break;
    case -1:
        a2b0 = 3, a2b1 = 17;
        break;
    case 0:
        a2b0 = 11, b2a0 = 9;
        break;
    case 2:
        a2b0 = 25, b2a0 = 17, b2a1 = 33, a2b2 = 17;
        break;
    case 3:
        a2b0 = 33, b2a0 = 33, a2b1 = 65, b2a1 = 65;
        break;
    // Level 1, the default, and unlisted levels leave all grids open, which makes them 17 before
    // the channel adjustment.
    default:
        break;
    }
    // The first table of each direction is settled before the others inherit from it: at level 0
    // the A2B grids all become 11 and the B2A grids 9.
    if (!a2b0) a2b0 = 17;
    if (!b2a0) b2a0 = 17;
    if (!a2b1) a2b1 = a2b0;
    if (!a2b2) a2b2 = a2b0;
    if (!b2a1) b2a1 = b2a0;
    if (!b2a2) b2a2 = b2a0;
    // Only the A2B tables are indexed by device channels; the B2A tables take the three-component
    // PCS as input and keep their grids.
    if (channels != 3)
        for (int32_t* grid : {&a2b0, &a2b1, &a2b2})
            *grid = AdjustToChannels(*grid, channels);
    // Copied before the overrides, so "GridB2A1" alone does not change the gamut grid.
    gamut = b2a1;
    // Eight channels at level 2 give 25^(3/8) + 0.75 = 4.09, cut to 4 and raised to 5 here; a2b2
    // is not raised and keeps its 3.
    if (size >= 2)
    {
        a2b0 = std::max(a2b0, 5);
        a2b1 = std::max(a2b1, 5);
    }
    const struct
    {
        const char* key;
        int32_t* grid;
    } overrides[] = {{"GridA2B0", &a2b0},  {"GridA2B1", &a2b1}, {"GridA2B2", &a2b2},
                     {"GridB2A0", &b2a0},  {"GridB2A1", &b2a1}, {"GridB2A2", &b2a2},
                     {"GridGamut", &gamut}};
    for (const auto& entry : overrides)
    {
        const int32_t grid = GetOption(entry.key, "0").ToLong();
        // Values below 2 count as not set, since an axis needs two points to interpolate. Others
        // are taken as given, past the clamp and the minimum above.
        if (grid >= 2) *entry.grid = grid;
    }
}
