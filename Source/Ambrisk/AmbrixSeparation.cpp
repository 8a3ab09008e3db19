/*
 * Works out how much ink a printer may take, picks the separation that turns colours into ink
 * values, and builds a colour-separation link profile from the result. Settings and results travel
 * through the profiler's options: reading a profile rewrites the separation options, and the limit
 * calculation leaves its black point and totals there. The order matters: settings found in a
 * profile must be stored before black start, black width and the limits are read, and the limits
 * must be known before an automatic black generation is chosen. The link is a chain of transforms
 * run from source colour to the printer's own channel order, and it replaces the current profile
 * as the last step.
 */
#include "AmbrixProfiler.h"

#include "VhAdjustMaxInkForProfile.h"
#include "VhAutoSeparation.h"
#include "VhBuildColorModel.h"
#include "VhChannelAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFilterICCProfile.h"
#include "VhICCProfileAuto.h"
#include "VhICCProfileInfo.h"
#include "VhInkLimitSeparation.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhSeparationByName.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
constexpr const char* kFullInk = "100 100 100 100";

// Decides how a table entry becomes an object: GCR and Smooth are constructed directly from the
// strength, while Named is passed on to CreateSeparationByName.
enum class Style
{
    GCR,
    Smooth,
    Named,
};

struct BlackGeneration
{
    // Handed on through data() as a C string, so it must view a null-terminated literal and not a
    // slice of a longer text.
    std::string_view name;
    Style style;
    // Passed to the GCR and Smooth constructors; entries of style Named carry 1.0, which
    // CreateBlackGeneration does not read.
    double strength;
};

// The black-generation names, matched without regard to case; the named ones go to the
// separation by name in this spelling.
constexpr BlackGeneration kBlackGenerations[] = {
    {"", Style::GCR, 2.0},
    {"Auto", Style::Smooth, 2.0},
    {"UCR", Style::GCR, 3.0},
    {"GCR", Style::GCR, 2.0},
    {"GCR2", Style::GCR, 1.5},
    {"GCRMax", Style::GCR, 1.0},
    {"UCRSmooth", Style::Smooth, 3.0},
    {"GCRSmooth", Style::Smooth, 2.0},
    {"GCR2Smooth", Style::Smooth, 1.5},
    {"GCRMaxSmooth", Style::Smooth, 1.0},
    {"MinK", Style::Named, 1.0},
    {"MaxK", Style::Named, 1.0},
    {"MuchK", Style::Named, 1.0},
    {"LinK", Style::Named, 1.0},
};

// The candidates an outside profile's black is compared with, in the order that wins ties.
constexpr const char* kAnalysedGenerations[] = {
    "UCRSmooth", "GCRSmooth", "GCR2Smooth", "GCRMaxSmooth", "MinK", "MaxK", "LinK",
};

// The position is the flag bit used by ReadSeparationFromProfile: flag 1 stands for
// BlackGeneration, 2 for BlackStart, 4 for BlackWidth, 8 for InkMax and 16 for InkTotal.
// AnalyseSeparation tests the same values by hand, so a reordering here must be repeated there.
constexpr const char* kSeparationKeys[] = {
    "BlackGeneration", "BlackStart", "BlackWidth", "InkMax", "InkTotal",
};

// Limits for every channel of a device of more than three inks: missing ones start full for the
// four process inks and empty for any further ink, extra ones are dropped.
void CompleteInkLimits(VhVector& limits, VhColorType deviceType)
{
    const int32_t channels = VhColorTypeChannels(deviceType);
    if (limits.GetSize() == channels) return;
    VhVector full = VhColorMaxVector(deviceType);
    // The maximum vector may share its values with other copies, so it gets its own before the
    // loop writes into it.
    full.Unshare();
    const int32_t given = limits.GetSize();
    // With four channels, the list "90 80" keeps 90 and 80 and takes the device maximum for the
    // other two. With six channels, the last two become 0.
    for (int32_t i = 0; i < channels; ++i)
        full[i] = i < given ? limits.GetValue(i) : (i >= 4 ? 0.0 : full[i]);
    limits = full;
}

// These modes take their limits from LimitsFromProfile. ModeLock is not among them, though
// CalcInkLimits groups it with two of them when it asks for the device model.
bool IsProfileMode(int32_t mode)
{
    return mode == VhAutoSeparation::ModeProfile || mode == VhAutoSeparation::ModeAdobeBPC ||
           mode == VhAutoSeparation::ModeAutoProfile;
}

// Brings the sum of the limits down to total; no channel goes below 0, so a black alone above
// the total is scaled down with the rest.
void LimitInkSum(VhVector& limits, double total)
{
    if (limits.Sum() <= total) return;
    // The adjustment may not reach the total by itself, so a plain scaling follows. If 0 0 0 100
    // is left for a total of 80, the factor 0.8 brings black to 80. A negative total counts as 0
    // and empties every channel.
    limits = VhAdjustInkSum(limits, total);
    limits.Clip(0.0, 100.0);
    const double sum = limits.Sum();
    if (sum > total && sum > 0.0) limits.Scale(std::max(total, 0.0) / sum);
}

// The format is applied to one value at a time and must bring its own separator: "%.2f " turns 100
// and 50 into "100.00 50.00 " with a trailing blank.
VhString FormatValues(const VhVector& values, const char* format)
{
    VhString text;
    for (int32_t i = 0; i < values.GetSize(); ++i)
        text += VhString::Format(format, values.GetValue(i));
    return text;
}

// The ink each channel cannot go below once the output values are clipped to their minimum dot
// takes that much of the total away.
double MinimumDotBudget(const VhVector& limits, double total, VhColorType modelType,
                        const VhVector& minimums)
{
    // For a total of 300, limits 100 100 95 0 and a single minimum of 0.05, only the fourth
    // channel lies below 5 percent, so 295 is left for the limits. Channels already above their
    // minimum cost nothing extra, since their ink is part of the sum.
    double budget = total;
    double minimum = 0.0;
    const int32_t channels = VhColorTypeChannels(modelType);
    for (int32_t i = 0; i < channels; ++i)
    {
        // Minimums are fractions and limits are percentages, hence the factor 100. When the list
        // is shorter than the channels, the last minimum read carries on for the rest.
        if (i < minimums.GetSize()) minimum = minimums.GetValue(i) * 100.0;
        // A channel the model has but the limits lack would print its whole minimum dot, so all of
        // it is taken off.
        if (i >= limits.GetSize())
            budget -= minimum;
        else if (limits.GetValue(i) < minimum)
            budget -= minimum - limits.GetValue(i);
    }
    return budget;
}

// Returns a pointer into the static table, which the caller must not free, or null when no name
// matches.
const BlackGeneration* FindBlackGeneration(const VhString& text)
{
    for (const BlackGeneration& entry : kBlackGenerations)
        if (text.CompareNoCase(entry.name.data()) == 0) return &entry;
    return nullptr;
}

// The separation a black-generation text names; a text that is neither a name nor a non-zero
// strength is refused.
VhColorSeparationBase* CreateBlackGeneration(const VhString& text, const VhVector& limits,
                                             double blackStart, double blackWidth, double total)
{
    Style style = Style::GCR;
    double strength = 0.0;
    if (const BlackGeneration* entry = FindBlackGeneration(text))
    {
        // The table's spelling is passed on instead of the user's, because the match above ignores
        // case.
        if (entry->style == Style::Named)
            return CreateSeparationByName(VhString(entry->name.data()), limits, blackStart,
                                          blackWidth, total);
        style = entry->style;
        strength = entry->strength;
    }
    else
    {
        // The sign selects the style and the size gives the strength: "1.5" builds the same
        // separation as GCR2, and "-1.5" the same as GCR2Smooth. Infinite and not-a-number results
        // are refused together with 0.
        const double number = text.ToDouble();
        if (!std::isfinite(number) || number == 0.0)
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("unknown black generation \"%s\"", text.CStr()).CStr());
        style = number < 0.0 ? Style::Smooth : Style::GCR;
        strength = std::fabs(number);
    }
    // The object is newly allocated and belongs to the caller.
    if (style == Style::Smooth)
        return new VhSmoothSeparation(limits, strength, blackStart, blackWidth, total);
    return new VhGCRSeparation(limits, strength, blackStart, blackWidth, total);
}

// Limits and total of a printer given by its profile, or by the transform the option names.
void LimitsFromProfile(AmbrixProfiler& profiler, VhVector& limits, double& total, int32_t mode,
                       VhColorOrderTrafo* order)
{
    // A profile is preferred, and the transform is tried when there is none. With neither, limits
    // and total stay as passed in. Errors from the profile search go on to the caller, unlike
    // those from the transform search below.
    VhObjectPtr<VhICCProfile> profile(profiler.GetOptionProfile("DstProfile"), true);
    VhAutoSeparation automatic;
    if (profile.Get())
    {
        VhObjectPtr<VhICCProfile> source = profile;
        if (order)
        {
            // The channel order is applied to a copy, so that the profile obtained from the option
            // keeps its own order.
            source = VhObjectPtr<VhICCProfile>(new VhICCProfile(*profile), true);
            VhApplyChannelOrder(source.Get(), order);
        }
        VhAdjustMaxInkForProfile(automatic, *source, limits, total, mode, 0.0);
        return;
    }
    VhObjectPtr<VhTrafo> trafo(profiler.GetOptionTrafo("DstProfile", 3, VhICCOwnTables), true);
    if (!trafo.Get()) return;
    if (order) trafo = VhObjectPtr<VhTrafo>(AmbrixChainWithOrder(trafo.Get(), order), true);
    // The search works on separate values that are copied back after it succeeds. An error halfway
    // through therefore cannot leave the caller with changed limits and an old total.
    VhVector adjusted = limits;
    adjusted.Unshare();
    double adjustedTotal = total;
    try
    {
        automatic.AdjustMaxInkForTrafo(trafo.Get(), adjusted, adjustedTotal, mode, 0.0);
    }
    catch (const VhError&)
    {
        // Modes that read a profile's black find none in a plain transform; the parsed
        // limits stand.
        return;
    }
    limits = adjusted;
    total = adjustedTotal;
}
} // namespace

// Both limits and total are pure results: whatever the caller passes in is overwritten. The mode
// passed in may be replaced by one named in the InkMax text.
void AmbrixProfiler::CalcInkLimits(VhVector& limits, double& total, int32_t mode,
                                   VhColorOrderTrafo* order)
{
    // One text can hold both the numbers and a mode name; AnalyseSeparation writes such a text,
    // with "Profile" after the values. "Auto" is replaced by full ink first, so the parser gets
    // four numbers.
    VhString inkMax = GetOption("InkMax", kFullInk);
    if (inkMax.CompareNoCase("Auto") == 0) inkMax = kFullInk;
    limits = VhVector();
    limits.Parse(inkMax);
    limits.Clip(0.0, 100.0);
    mode = VhAutoSeparationModeFromText(inkMax, mode);

    // ModeAutoProfile is left out here although IsProfileMode includes it, so it requests the same
    // model as the automatic modes.
    const bool plainModel = mode == VhAutoSeparation::ModeLock ||
                            mode == VhAutoSeparation::ModeProfile ||
                            mode == VhAutoSeparation::ModeAdobeBPC;
    VhColorType modelType = 0;
    VhObjectPtr<VhTrafo> model;
    try
    {
        model = VhObjectPtr<VhTrafo>(GetDeviceModelTrafo(plainModel ? 1 : 0x200, order, &modelType),
                                     true);
    }
    catch (const VhError&)
    {
        // Without a model the limits are worked out as for a plain CMYK printer.
    }
    // The type may already have been written before the call failed, so it is reset to make the
    // CMYK fallback below take effect.
    if (!model.Get()) modelType = 0;
    const VhColorType deviceType = modelType ? modelType : VhColorTypeCMYK;
    // A model of many inks may be built on their CMYK part only: what goes through the model is
    // typed with what the model takes.
    const VhColorType modelSource =
        model.Get() && model->GetSrcType() ? model->GetSrcType() : modelType;
    const int32_t deviceChannels = VhColorTypeChannels(deviceType);

    if (IsProfileMode(mode))
    {
        // A bare mode name starts from full ink, as the other modes do: an empty or short list
        // would leave the profile's search nothing to work on and the printer no separation.
        if (deviceChannels > 3) CompleteInkLimits(limits, deviceType);
        if (limits.GetSize() == deviceChannels) limits.SetType(deviceType);
        // ModeProfile and ModeAdobeBPC start from 0, meaning that no total is known yet. If the
        // profile gives none either, the ink section further down replaces the 0 by InkTotal, but
        // at least 200.
        total = mode == VhAutoSeparation::ModeAutoProfile ? GetOption("InkTotal", "400").ToDouble()
                                                          : 0.0;
        LimitsFromProfile(*this, limits, total, mode, order);
    }
    else if (deviceType == VhColorTypeRGB && limits.GetSize() == 3)
    {
        limits.SetType(VhColorTypeRGB);
        total = 300.0 - limits.Sum() / 255.0 * 100.0;
    }
    else if (deviceChannels > 3)
    {
        CompleteInkLimits(limits, deviceType);
        limits.SetType(deviceType);
        total = GetOption("InkTotal", "400").ToDouble();
        // Without a usable InkTotal the limits set the total, with a floor of 200: limits of 40 40
        // 40 60 add up to 180 and give 200, while four full inks give 400.
        if (total <= 0.0)
            total = std::max(200.0, limits.Sum());
        else
            LimitInkSum(limits, total);
        if (mode != VhAutoSeparation::ModeLock && model.Get() && limits.GetSize() > 3)
        {
            const double extra = GetOption("AdjustInkTotal", "0").ToDouble();
            const double minimum = GetOption("InkTotalMinimum", "300").ToDouble();
            try
            {
                // The model may take fewer channels than the device has, so the limits are
                // converted to its input type before the adjustment.
                VhVector adjusted = VhConvertColor(modelSource, limits);
                adjusted.Unshare();
                double adjustedTotal = total;
                VhAutoSeparation automatic(model.Get(), false,
                                           VhAutoSeparation::AutoWhiteAdaptation);
                // The floor for the search must not lie above the permitted total: with InkTotal
                // 260 and the default minimum of 300 it becomes 260.
                automatic.SetMinTotal(std::min(total, minimum));
                automatic.AdjustMaxInk(adjusted, adjustedTotal, mode, extra);
                limits = adjusted;
                total = adjustedTotal;
            }
            catch (const VhError&)
            {
                // The automatic adjustment is a refinement; the limits so far stay.
            }
        }
    }
    else
    {
        // Reached by devices of three or fewer channels, except RGB with exactly three limits. The
        // parsed list is dropped in favour of the device's default black.
        limits = VhDefaultColor(deviceType, VhBlackAllInks);
        total = limits.Sum();
    }

    double blackTotal = total;
    if (VhIsInkColorType(deviceType))
    {
        // InkTotal caps whatever the branches above found: 320 with an InkTotal of 300 becomes
        // 300. An InkTotal of 0 or less sets no cap.
        const double inkTotal = GetOption("InkTotal", "400").ToDouble();
        if (total <= 0.0)
            total = std::max(200.0, inkTotal);
        else if (inkTotal > 0.0)
            total = std::min(total, inkTotal);
        LimitInkSum(limits, total);
        // Taken before the minimum dots are deducted, so the stored black total still contains the
        // ink that the next step may remove from the limits.
        blackTotal = limits.Sum();
        // Bit 16 of ClipOutValuesMode switches this deduction off. The deduction lowers the limits
        // but leaves total unchanged.
        if (VhIsInkColorType(modelSource) &&
            (GetOption("ClipOutValuesMode", "0").ToLong() & 16) == 0)
        {
            VhVector minimums;
            minimums.Parse(GetOption("ClipMinOutValues", ""));
            if (minimums.GetSize() > 0 && minimums.Max() > 0.0)
                LimitInkSum(limits, MinimumDotBudget(limits, total, modelSource, minimums));
        }
    }

    VhVector blackLab(3, VhColorTypeLab);
    if (model.Get())
    {
        // The model needs exactly its own number of inputs, so a copy is resized and retyped while
        // limits keep their channels. If the model reports no input size, the channel count of its
        // type is used.
        VhVector device = limits;
        device.Unshare();
        device.Resize(model->GetSrcDim() > 0 ? model->GetSrcDim()
                                             : VhColorTypeChannels(modelSource));
        device.SetType(modelSource);
        blackLab = VhConvertColor(VhColorTypeLab, model->Apply(device));
    }
    SetOption(".LastBlackPoint", FormatValues(limits, "%.2f "));
    SetOption(".LastBlackPointLab", FormatValues(blackLab, "%.1f "));
    SetOption(".LastBlackTAC", VhString::Format("%.1f ", blackTotal));
    SetOption(".LastInkTotal", VhString::Format("%.1f ", total));
}

// Returns a new separation owned by the caller, or null when the limits fit none, and fills limits
// and total on the way. It can also change options, through the profile settings it reads and the
// results CalcInkLimits stores.
VhColorSeparationBase* AmbrixProfiler::CreateSeparation(VhVector& limits, double& total,
                                                        int32_t mode, VhColorOrderTrafo* order)
{
    LoadMeasurementData();
    VhString generation = GetOption("BlackGeneration", "GCR");
    if (generation.Find("Profile") >= 0)
    {
        // The bare word "Profile" refers to the DstProfile option; a longer text containing it is
        // itself used as the option to look up.
        VhObjectPtr<VhICCProfile> profile(
            GetOptionProfile(generation == "Profile" ? VhString("DstProfile") : generation), true);
        if (profile.Get())
        {
            // Flags 7 cover black generation, start and width, so InkMax and InkTotal keep the
            // user's values. The generation is read again because this call may have replaced it.
            ReadSeparationFromProfile(*profile, 7);
            generation = GetOption("BlackGeneration", "GCR");
        }
    }
    const double blackStart = GetOption("BlackStart", "0").ToDouble();
    const double blackWidth = GetOption("BlackWidth", "100").ToDouble();
    CalcInkLimits(limits, total, mode, order);

    VhObjectPtr<VhTrafo> model;
    // The choice depends on limits and total, so it has to follow CalcInkLimits. Without a model
    // the text stays "Auto", which the table maps to a smooth separation of strength 2.
    if (generation.CompareNoCase("Auto") == 0)
    {
        model = VhObjectPtr<VhTrafo>(GetDeviceModelTrafo(0x200, order, nullptr), true);
        if (model.Get())
        {
            VhAutoSeparation automatic(model.Get(), false, VhAutoSeparation::AutoWhiteAdaptation);
            generation =
                automatic.ChooseBlackGeneration(generation, limits, blackStart, blackWidth, total);
        }
    }

    if (limits.GetSize() >= 4)
    {
        // No ink in the fourth channel can mean that black sits elsewhere in the model. A CMYK
        // separation would then put black into the wrong ink, so none is created.
        if (limits.GetValue(3) <= 0.0)
        {
            if (!model.Get())
                model = VhObjectPtr<VhTrafo>(GetDeviceModelTrafo(1, order, nullptr), true);
            // Without a model the channels are taken to be in the usual order.
            int32_t black = 3;
            if (model.Get()) VhFindCMYKChannels(model.Get(), nullptr, nullptr, nullptr, &black);
            if (black != 3) return nullptr;
        }
        // The separation covers the first four inks. CalcColorSeparation fills further inks with a
        // later step of its chain.
        VhVector cmyk = limits.GetSubVector(0, 4);
        cmyk.SetType(VhColorTypeCMYK);
        VhLimitColor(cmyk, 0.0);
        return CreateBlackGeneration(generation, cmyk, blackStart, blackWidth, total);
    }
    // An RGB limit of 0 in one channel is enough to get no separation.
    if (limits.GetType() == VhColorTypeRGB && limits.GetSize() > 0 && limits.Min() > 0.0)
        return new VhRGBSeparation(limits);
    return nullptr;
}

// Overwrites the options selected by flags, where 0 selects all five. Settings stored in the
// profile are preferred to an analysis of its tables. Options set before an error occurs keep
// their new values.
void AmbrixProfiler::ReadSeparationFromProfile(VhICCProfile& profile, int32_t flags)
{
    if (flags == 0) flags = 0x1f;
    try
    {
        const VhICCHeader& header = static_cast<const VhICCProfile&>(profile).GetHeader();
        // Only printer profiles with more than three channels can tell anything about black; for
        // others the options stay untouched.
        if (header.deviceClass != VhFourCC("prtr") ||
            VhColorTypeChannels(VhColorType(header.colorSpace)) <= 3)
            return;
        VhDataBase stored;
        VhGetProfileInfo(stored, profile, nullptr);
        if (stored.HasKey("ProfilerVersion"))
        {
            // A selected key that the stored data lacks still overwrites its option, with the
            // default given here.
            for (int32_t bit = 0; bit < 5; ++bit)
                if (flags & (1 << bit))
                    SetOption(kSeparationKeys[bit], stored.GetString(kSeparationKeys[bit], ""));
            return;
        }
        AnalyseSeparation(profile, flags);
    }
    catch (const VhError&)
    {
        // Reading settings from a profile is a help, never a reason to stop.
    }
}

// Estimates the separation from the profile's behaviour: limits and total from its black point,
// black start from the grey axis, and the generation by trying candidates on two greys.
void AmbrixProfiler::AnalyseSeparation(VhICCProfile& profile, int32_t flags)
{
    // The width is not measured but assumed, and the candidates below are built with the same 100.
    if (flags & 4) SetOption("BlackWidth", "100");
    VhVector limits;
    double total = 400.0;
    profile.GetBlackDeviceValue(limits, 0, &total);
    // The added word makes CalcInkLimits find a mode name behind the numbers when it reads this
    // option later.
    if (flags & 8) SetOption("InkMax", FormatValues(limits, "%5.1f ") + " Profile");
    // Adding 0.5 before the cut rounds to the nearest whole number: 319.6 is stored as 320.
    if (flags & 16) SetOption("InkTotal", VhString::Format("%ld", long(total + 0.5)));

    VhObjectPtr<VhTrafo> toDevice(profile.CreatePCSToDeviceTrafo(0), true);
    const VhColorType pcs = VhColorType(static_cast<const VhICCProfile&>(profile).GetHeader().pcs);
    // The grey axis, g of the way from white to black.
    auto deviceOf = [&](double g)
    {
        // Lightness falls as g grows: 0.25 gives L 75 with a and b at 0. The value is converted
        // because the profile's connection space need not be Lab.
        const VhVector lab(3, VhColorTypeLab, 100.0 * (1.0 - g), 0.0, 0.0);
        return toDevice->Apply(VhConvertColor(pcs, lab));
    };
    double blackStart = 0.0;
    // Walks from L 100 down to L 1 and stops at the first grey whose black exceeds 1. The coloured
    // inks at that point give the black start, so 23.6 becomes 24. If black never appears, the
    // start stays 0.
    for (int32_t step = 0; step < 100; ++step)
    {
        const VhVector device = deviceOf(step * 0.01);
        if (device.GetSize() >= 4 && device.GetValue(3) > 1.0)
        {
            blackStart = std::trunc(device.Min(0, 2) + 0.5);
            break;
        }
    }
    if (flags & 2) SetOption("BlackStart", VhString::Format("%ld", long(blackStart)));

    VhVector tests[2];
    // Shares 0.7 and 0.3 sample a dark grey at L 30 and a light one at L 70, so that candidates
    // are judged on both sides of the middle.
    const double shares[2] = {0.7, 0.3};
    for (int32_t i = 0; i < 2; ++i)
    {
        VhVector device = VhConvertColor(VhColorTypeCMYK, deviceOf(shares[i]));
        device.Unshare();
        const double gray = device.Min(0, 2);
        // Equal coloured inks leave the amount of black against grey as what is compared, without
        // the profile's own grey balance.
        device[0] = device[1] = device[2] = gray;
        tests[i] = device;
    }
    const char* best = nullptr;
    double bestError = 0.0;
    for (const char* name : kAnalysedGenerations)
    {
        VhObjectPtr<VhColorSeparationBase> separation(
            CreateSeparationByName(VhString(name), limits, blackStart, 100.0, total), true);
        double error = 0.0;
        for (const VhVector& test : tests)
        {
            VhVector cmy, again;
            // The test colour is reduced to three inks and separated again by the same candidate.
            // The closer the result comes to the original four inks, the better the candidate
            // matches the profile's black.
            separation->ConvertColor(cmy, VhColorTypeCMY, test);
            separation->ConvertColor(again, VhColorTypeCMYK, cmy);
            error += test.Distance(again);
        }
        // The strict comparison keeps the earlier candidate when errors are equal, and the first
        // one is taken without a comparison.
        if (!best || error < bestError) best = name, bestError = error;
    }
    if (flags & 1) SetOption("BlackGeneration", best);
}

void AmbrixProfiler::CalcColorSeparation(VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    const VhColorType deviceType = m_DeviceValues.GetType();
    if (VhColorTypeChannels(deviceType) <= 0 || m_DeviceValues.GetCols() == 0)
        VH_THROW_MSG(VhNoMeasurementData,
                     "the \"ColorSeparation\" computation needs the printer's device values");
    // The preparation step receives these matrices and may change them, so copies with their own
    // values protect the measurements held by the profiler.
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    VhObjectPtr<VhColorOrderTrafo> order(GetChannelOrder(), true);
    if (order.Get()) device = AmbrixGatherChannels(*order, device);
    VhMatrix adaptation;
    sub.ContinueTo(0.1);
    PrepareMeasurementData(device, measured, adaptation, &sub);
    sub.ContinueTo(0.3);

    const VhString sourceName = GetOption("SrcSpace", "RGB");
    const VhColorType sourceType = VhColorTypeFromName(sourceName);
    if (VhColorTypeChannels(sourceType) <= 0)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("unknown source colour space \"%s\"", sourceName.CStr()).CStr());
    // Transforms act in the order they are appended, so the sequence below is the path of a colour
    // from source to printer.
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(new VhDefaultColorTrafo(sourceType, sourceType), true);
    double total = 0.0;
    // A source of four or more channels already carries its black, so no separation is added. The
    // total then stays 0, which also switches off the ink limiter below.
    if (device.GetRows() > 3 && VhColorTypeChannels(sourceType) < 4)
    {
        VhVector limits;
        chain->Append(CreateSeparation(limits, total, 0, order.Get()), true);
    }
    if (device.GetRows() > 4)
    {
        VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, measured, 0x200, nullptr), true);
        // The setup below needs a list, so a model that is not one is wrapped in a list of its
        // own.
        VhObjectPtr<VhTrafoList> list(static_cast<VhTrafoList*>(model->CastTo("VhTrafoList")));
        if (!list.Get()) list = VhObjectPtr<VhTrafoList>(new VhTrafoList(model.Get()), true);
        VhObjectPtr<VhMultvEradeGeneration> generation(
            new VhMultvEradeGeneration(int32_t(GetOption("MultvEradeGeneration", "2").ToLong()),
                                       GetOption("MultvEradeStart", "0").ToDouble(),
                                       GetOption("PreservePrimaries", "-1").ToDouble()),
            true);
        generation->SetupFromDevice(list.Get());
        chain->Append(generation.Get(), false);
        // Moving secondaries into the extra inks can add ink; the separation's total stays the
        // limit of what is printed.
        if (total > 0.0 && total < 400.0)
        {
            VhObjectPtr<VhInkLimitTrafo> limit(new VhInkLimitTrafo(total, VhVector()), true);
            limit->SetColorType(generation->GetDstType(VhColorTypeCMYK));
            chain->Append(limit.Get(), false);
        }
    }
    // The steps before work on channels in the gathered order, so the order transform has to come
    // after them, and the device type of the printer is set last.
    chain->Append(order.Get(), false);
    chain->Append(new VhDefaultColorTrafo(0, deviceType), true);

    int32_t a2b0 = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(sourceType, a2b0, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    VhICCProfileAuto link;
    // The version is taken from the old profile, which must happen before the link replaces it at
    // the end.
    link.GetHeader().version = m_Profile.GetHeader().version;
    sub.ContinueTo(1.0);
    link.BuildFromTrafo(chain.Get(), a2b0, 256, 256, &sub);
    // Bits 4 and 8 of the option survive the mask. What gets stored are the reordered and prepared
    // matrices, not the original measurements.
    const int32_t mask = GetOption("SaveProfilerData", "0").ToLong() & 12;
    if (mask) StoreMeasurementData(link, device, measured, mask);
    ApplyHeaderOptions(link);
    // Assigned after everything else has succeeded, so an error thrown earlier does not put a
    // half-built link in its place.
    m_Profile = link;
}
