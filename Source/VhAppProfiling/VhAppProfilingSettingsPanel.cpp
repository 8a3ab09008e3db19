/*
 * Moves the separation and rendering settings between the job and its page, and turns the chosen
 * separation into profiler options. The page's messages are stored in m_Job as they arrive, and
 * Refresh sends the whole set back. The job keeps only the name of a preset; VhSeparationOptions
 * looks up its values in the Presets table when the options are needed. The same table supplies
 * the names the page lists, so each name listed can also be looked up.
 */
#include "VhAppProfilingSettingsPanel.h"

#include "VhAppProfilingGuide.h"
#include "VhCommandNames.h"
#include "VhError.h"

#include <cstdlib>

namespace
{
constexpr int32_t SettingsPanelId = 11050;
// As value1 of a VhSupportsCommand message, this makes HandleMessage send the controls again.
constexpr int32_t ResendControls = 4120;

// One named separation. The values are kept as text because VhSeparationOptions hands them on as
// option strings without converting them.
struct Preset
{
    const char* name;
    const char* blackGeneration;
    const char* blackStart;
    const char* blackWidth;
    const char* inkMax;
    const char* inkTotal;
};

// The order of the rows is the order of the page's list. The names are also the lookup keys, so a
// job holding a name that is no longer here makes VhSeparationOptions throw.
constexpr Preset Presets[] = {
    {"Auto", "Auto", "0", "100", "Auto", "Auto"},
    {"Offset coated TAC330", "-1.6", "10", "100", "79 79 77 95 BalanceCMY", "330"},
    {"Offset uncoated TAC280", "GCR2Smooth", "10", "100", "62 62 61 95 BalanceCMY", "280"},
    {"Gravure TAC360", "GCRSmooth", "20", "60", "90 90 90 90 BalanceCMY", "360"},
    {"Newspaper TAC240", "-1.3", "10", "100", "47 47 46 100 Auto", "240"},
    {"InkJet 400", "GCR2Smooth", "25", "100", "100 100 100 100 Auto", "400"},
    {"InkJet 300", "GCR2Smooth", "25", "100", "67 67 66 100 Auto", "300"},
    {"Laser 400", "GCR2Smooth", "0", "100", "100 100 100 100 Auto", "400"},
    {"Laser 300", "GCR2Smooth", "0", "100", "67 67 66 100 Auto", "300"},
};
} // namespace

const std::vector<const char*>& VhSeparationPresetNames()
{
    // Built on the first call and shared afterwards. The pointers refer to string literals, so
    // they stay valid as long as the program runs.
    static const std::vector<const char*> names = []
    {
        std::vector<const char*> out;
        for (const Preset& preset : Presets)
            out.push_back(preset.name);
        return out;
    }();
    return names;
}

VhProfilerOptions VhSeparationOptions(const VhProfilingJob& job, const VhString& selection)
{
    // Tested before the table, as neither name has a row in it. The job's numbers become text
    // here, for example a blackStart of 10 becomes "10", while InkTotal is fixed at 400 and does
    // not come from the job.
    if (selection.IsEmpty() || selection == "Custom")
        return {{"BlackGeneration", job.blackGeneration},
                {"BlackStart", VhString::Format("%d", job.blackStart)},
                {"BlackWidth", VhString::Format("%d", job.blackWidth)},
                {"InkMax", job.blackPoint},
                {"InkTotal", "400"}};
    for (const Preset& preset : Presets)
        if (selection == preset.name)
            return {{"BlackGeneration", preset.blackGeneration},
                    {"BlackStart", preset.blackStart},
                    {"BlackWidth", preset.blackWidth},
                    {"InkMax", preset.inkMax},
                    {"InkTotal", preset.inkTotal}};
    VH_THROW_MSG(VhUndefProc, (VhString("Unknown separation preset: ") + selection).CStr());
}

VhString VhDecimalText(double value)
{
    // "%f" gives six decimals: 0.5 becomes "0.500000" and then "0.5", and 2 becomes "2.000000",
    // then "2." and then "2". Values that round to zero at six decimals lose their digits, so
    // 0.0000001 gives "0".
    std::string text = VhString::Format("%f", value).CStr();
    // Without a point the zeros at the end belong to the whole number and must stay.
    if (text.find('.') != std::string::npos)
    {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return VhString(text.c_str());
}

VhAppProfilingSettingsPanel::VhAppProfilingSettingsPanel(VhAppProfilingGuide* guide,
                                                         VhProfilingJob* job)
    : VhAppProfilingPanel(guide, SettingsPanelId, job)
{
}

void VhAppProfilingSettingsPanel::Activate()
{
    SendText(VhProfilingSetProfileType, VhString(VhProfileTypeName(m_Job->profileType)),
             m_Job->profileType);
    VhAppProfilingPanel::Activate();
}

void VhAppProfilingSettingsPanel::Refresh()
{
    SendText(VhProfilingAddSeparation, VhString(""));
    for (const char* name : VhSeparationPresetNames())
        SendText(VhProfilingAddSeparation, VhString(name));
    // The number sent with the name is -1 below four rows of device values and 0 from four on, so
    // 3 rows give -1.
    SendText(VhProfilingSetSeparation, m_Job->separationSelection,
             m_Job->deviceValues.GetRows() < 4 ? -1 : 0);
    SendText(VhProfilingSetBlackGeneration, m_Job->blackGeneration, m_Job->blackGenerationId);
    SendText(VhProfilingSetBlackPoint, m_Job->blackPoint);
    SendValue(VhProfilingSetBlackStart, m_Job->blackStart);
    SendValue(VhProfilingSetBlackWidth, m_Job->blackWidth);
    SendValue(VhICCProfilerPerceptualCompression, m_Job->perceptualMode);
    SendValue(VhICCProfilerSize, m_Job->profileSize);
    SendValue(VhICCProfilerChromaCompression, m_Job->chromaCompression);
    SendText(VhICCProfilerBrightenerCorrection, VhDecimalText(m_Job->brightenerCorrection));
}

int32_t VhAppProfilingSettingsPanel::HandleMessage(const VhCommMessage& message)
{
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhICCProfilerGCR:
        m_Job->blackGeneration = text;
        m_Job->blackGenerationId = message.GetValue1();
        break;
    case VhICCProfilerKStart:
        m_Job->blackStart = message.GetValue1();
        break;
    case VhICCProfilerKWidth:
        m_Job->blackWidth = message.GetValue1();
        break;
    case VhICCProfilerKPoint:
        m_Job->blackPoint = text;
        break;
    case VhICCProfilerSize:
        m_Job->profileSize = message.GetValue1();
        break;
    case VhICCProfilerPerceptualCompression:
        m_Job->perceptualMode = message.GetValue1();
        break;
    case VhICCProfilerBrightenerCorrection:
        // Arrives as text, the form in which Refresh sends it through VhDecimalText.
        m_Job->brightenerCorrection = text.ToDouble();
        break;
    case VhICCProfilerChromaCompression:
        m_Job->chromaCompression = message.GetValue1();
        break;
    case VhProfilingSetSeparation:
        // Only the name is stored; the job's own black settings keep their values and count again
        // once "Custom" is chosen.
        m_Job->separationSelection = text;
        break;
    case VhSupportsCommand:
        if (message.GetValue1() == ResendControls) Refresh();
        break;
    default:
        break;
    }
    return 0;
}
