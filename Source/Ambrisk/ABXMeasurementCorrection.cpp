/*
 * Interprets keyword commands on a collection of measurement sets. A command first records its
 * value as an option, then MakeTool picks the tool for the keyword and hands it the options
 * gathered so far, and the tool's result replaces the sets. Parameters therefore have to be given
 * before the command that uses them: "SmoothAmount" with "30" only stores a value, and a later
 * "Smooth" reads it. Colour space conversion is the one command that works without a tool.
 */
#include "ABXMeasurementCorrection.h"

#include "MeasCoTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"

#include <array>
#include <memory>

namespace
{
// Every keyword the interpreter knows, options and commands alike.
constexpr std::array<const char*, 32> kCorrectionKeywords = {
    "",
    "AddData",
    "AddFile",
    "SaveFile",
    "Averaging",
    "AveragingMode",
    "Merge",
    "Redundancy",
    "RedundancyMode",
    "RedundancyRemove",
    "Correct",
    "CorrectErrors",
    "CorrectOverprint",
    "Smooth",
    "SmoothAmount",
    "SmoothProtectLights",
    "Rescale",
    "RescaleData",
    "RescaleFile",
    "RescaleProfile",
    "Brightener",
    "BrightenerAmount",
    "ToneValue",
    "ToneValueMode",
    "ToneValueProfile",
    "White",
    "WhiteColor",
    "BlackOverprint",
    "BlackOverprintMode",
    "ColorSpace",
    "ColorSpacePCS",
    "Format"};

// "Auto", "Arithmetic", "Median", "Weighted" as the averaging numbers of the tools.
VhString CorrectionAveragingNumber(const VhString& mode)
{
    // The position in this array is the number handed to the tool, so the order is part of the
    // contract: "Median" at index 2 gives "2". A new name belongs at the end, or the existing
    // numbers shift.
    static constexpr std::array<const char*, 4> names = {"Auto", "Arithmetic", "Median",
                                                         "Weighted"};
    for (size_t i = 0; i < names.size(); ++i)
        if (mode == names[i]) return VhString::Format("%d", static_cast<int32_t>(i));
    // A bad mode is noticed late. "AveragingMode" is stored unchecked because it makes no tool;
    // only "Averaging" arrives here, and it keeps failing until the option is replaced or removed.
    VH_THROW_MSG(VhArgErr, ("AmbriskCorrection: unknown averaging mode " + mode).CStr());
}
} // namespace

ABXMeasurementCorrection::ABXMeasurementCorrection() = default;

ABXMeasurementCorrection::~ABXMeasurementCorrection() = default;

VhString ABXMeasurementCorrection::Option(const char* name, const char* defaultValue) const
{
    return m_Options.GetString(name, defaultValue);
}

// The keyword must match exactly one branch; a pure option such as "SmoothAmount" matches none and
// gives null. The caller owns the returned tool.
MeasCoTool* ABXMeasurementCorrection::MakeTool(const VhString& keyword)
{
    // Held by a unique_ptr until the end, so that an exception from an option or an unknown
    // averaging mode frees the half-prepared tool.
    std::unique_ptr<MeasCoTool> tool;
    if (keyword == "AddData" || keyword == "AddFile")
    {
        tool = std::make_unique<MeasCoLoad>();
        // VhCorrectionSetData uses the same setting, so sets from files and from memory are loaded
        // alike.
        tool->SetOption("AutoReorder", "0");
    }
    else if (keyword == "SaveFile")
        tool = std::make_unique<MeasCoSave>();
    else if (keyword == "Averaging")
    {
        tool = std::make_unique<MeasCoAverage>();
        tool->SetOption("AveragingMode",
                        CorrectionAveragingNumber(Option("AveragingMode", "Auto")));
    }
    else if (keyword == "Merge")
    {
        // With fewer than two sets there is nothing to combine: no tool is made and the command
        // ends without an error.
        if (m_Data.GetCount() >= 2) tool = std::make_unique<MeasCoCombine>();
    }
    else if (keyword == "Redundancy")
    {
        tool = std::make_unique<MeasCoRemove>();
        tool->SetOption("RedundancyMode",
                        CorrectionAveragingNumber(Option("RedundancyMode", "Auto")));
        tool->SetOption("RedundancyRemove", Option("RedundancyRemove", "0"));
    }
    else if (keyword == "Correct")
    {
        tool = std::make_unique<MeasCoCorrect>();
        tool->SetOption("CorrectErrors", Option("CorrectErrors", "1"));
        tool->SetOption("CorrectOverprint", Option("CorrectOverprint", "0"));
    }
    else if (keyword == "Smooth")
    {
        tool = std::make_unique<MeasCoSmooth>();
        tool->SetOption("SmoothAmount", Option("SmoothAmount", "50"));
        tool->SetOption("SmoothProtectLights", Option("SmoothProtectLights", "0"));
    }
    else if (keyword == "Rescale")
    {
        tool = std::make_unique<MeasCoRescale>();
        tool->SetOption("RescaleData", Option("RescaleData", ""));
        tool->SetOption("RescaleFile", Option("RescaleFile", ""));
        tool->SetOption("RescaleProfile", Option("RescaleProfile", ""));
    }
    else if (keyword == "Brightener")
    {
        tool = std::make_unique<MeasCoBrightener>();
        tool->SetOption("BrightenerAmount", Option("BrightenerAmount", "50"));
    }
    else if (keyword == "ToneValue")
    {
        tool = std::make_unique<MeasCoToneValue>();
        tool->SetOption("ToneValueMode", Option("ToneValueMode", "0"));
        tool->SetOption("ToneValueProfile", Option("ToneValueProfile", ""));
    }
    else if (keyword == "White")
    {
        tool = std::make_unique<MeasCoWhite>();
        tool->SetOption("WhiteColor", Option("WhiteColor", "0"));
    }
    else if (keyword == "BlackOverprint")
    {
        // The class names cross over here: this keyword runs MeasCoMerge, while the keyword
        // "Merge" runs MeasCoCombine.
        tool = std::make_unique<MeasCoMerge>();
        tool->SetOption("BlackOverprintMode", Option("BlackOverprintMode", "0"));
    }
    return tool.release();
}

void ABXMeasurementCorrection::CorrectionCommand(const VhString& keyword, const VhString& value,
                                                 ProgressCallBack progress, void* userData)
{
    VhCallBackProgress callBack(progress, userData);
    bool known = false;
    for (const char* entry : kCorrectionKeywords)
        known = known || keyword == entry;
    // Checked before the options are touched, so a mistyped keyword leaves nothing behind.
    if (!known)
        VH_THROW_MSG(VhArgErr, ("AmbriskCorrection: unknown keyword " + keyword).CStr());
    // An empty value deletes the option, which brings back the default given in MakeTool. The
    // value of "AddData" is not kept as an option; it goes straight to the tool further down.
    if (value.IsEmpty())
        m_Options.Remove(keyword);
    else if (keyword != "AddData")
        m_Options.SetString(keyword, value);
    // An earlier command may have left a narrower selection, as "SaveFile" does, so each command
    // starts again from all sets.
    m_Data.Select(-1, true);
    if (keyword == "ColorSpace")
    {
        // The target space comes from the option "ColorSpacePCS", not from the value of this
        // command.
        ConvertColorSpace();
        return;
    }
    VhObjectPtr<MeasCoTool> tool(MakeTool(keyword), true);
    if (!tool.Get()) return;
    if (keyword == "AddData" || keyword == "AddFile") tool->SetOption(keyword, value);
    if (keyword == "SaveFile")
    {
        tool->SetOption("Name", value);
        // Narrows the selection to set 0, so only the first set is written.
        m_Data.Select(-1, false);
        m_Data.Select(0, true);
    }
    if (!tool->CanRunOnAny(m_Data))
        VH_THROW_MSG(VhArgErr, ("AmbriskCorrection: " + tool->GetDisplayName() +
                                " cannot run on these measurements")
                                   .CStr());
    // The sets are assigned only after Run has returned; if it throws, the old ones are still in
    // place.
    m_Data = tool->Run(m_Data, progress ? &callBack : nullptr);
}

// Converts the CIE values of set 0 in place and leaves the other sets as they are. The class check
// comes first, so a device space as target throws before any data changes.
void ABXMeasurementCorrection::ConvertColorSpace()
{
    const VhColorType type = VhColorTypeFromName(Option("ColorSpacePCS", "Lab"));
    if (VhColorTypeClass(type) != VhColorClassCIE)
        VH_THROW_MSG(VhColorErr, "AmbriskCorrection: the colour space is not a CIE space");
    m_Data.SetCIEData(0, VhConvertColorMatrix(type, m_Data.GetCIEData(0)));
}
