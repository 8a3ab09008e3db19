#pragma once

// Reports of the output-profile test written into a recorder, and the calls they made.

#include "VhDataBase.h"
#include "VhDocWriterRecorder.h"
#include "VhICCOutputProfileTest.h"
#include "VhTestSupport.h"

#include "../VhProfileQuality/VhProfileTestTools.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace VhOutputReportTestTools
{
namespace fs = std::filesystem;
using VhProfileTestTools::InstalledProfiles;
using VhProfileTestTools::SpecOf;

using ReportCall = std::array<std::string, 7>;

inline std::vector<ReportCall> ReportCalls(const VhDocWriterRecorder& recorder)
{
    std::vector<ReportCall> calls;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        std::array<VhString, 7> c;
        recorder.GetRecord(i, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        ReportCall call;
        for (size_t k = 0; k < c.size(); ++k)
            call[k] = c[k].CStr();
        calls.push_back(call);
    }
    return calls;
}

// The texts the report wrote, in order.
inline std::vector<std::string> ReportTexts(const std::vector<ReportCall>& calls)
{
    std::vector<std::string> texts;
    for (const ReportCall& call : calls)
        if (call[0] == "Text" || call[0] == "ShortenPath") texts.push_back(call[1]);
    return texts;
}

// The index of the first text equal to text from the index on; -1 when there is none.
inline int32_t FindReportText(const std::vector<std::string>& texts, const std::string& text,
                              int32_t from = 0)
{
    for (size_t i = size_t(from); i < texts.size(); ++i)
        if (texts[i] == text) return int32_t(i);
    return -1;
}

// The report of a profile file into the recorder, with an empty folder as the installed
// profiles, so no default reference is found.
// reference: the file passed to the run, none when empty.
inline std::vector<ReportCall> RecordReport(const fs::path& profile, const VhDataBase& options,
                                            const fs::path& reference = fs::path())
{
    InstalledProfiles installed(VhTestFolder() / "installed");
    fs::create_directories(VhTestFolder() / "installed");
    VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    VhObjectPtr<VhICCOutputProfileTest> report(new VhICCOutputProfileTest(recorder.Get(), options),
                                               true);
    report->SetReportDate("2026-01-02");
    report->Run(SpecOf(profile), reference.empty() ? VhFileSpec() : SpecOf(reference));
    EXPECT_EQ(report->GetReferenceSpec().HasFileName(), !reference.empty());
    return ReportCalls(*recorder);
}

inline fs::path WriteReportTestProfile(VhICCProfile& profile, const char* name)
{
    const fs::path path = VhTestFolder() / name;
    profile.WriteFile(SpecOf(path), 0, true);
    return path;
}

// Options that switch off every section but the named ones.
inline VhDataBase OnlySections(std::initializer_list<const char*> on)
{
    VhDataBase options;
    for (const char* key :
         {"ReportColorants", "ReportInfo", "ReportStatistic", "ReportGamut", "ReportGamutVolume",
          "ReportGrayBalance", "ReportGradients", "ReportImages", "ReportLightness",
          "ReportRGBSamples", "ReportHueSamples", "ReportLinearity"})
        options.SetString(key, "0");
    for (const char* key : on)
        options.SetString(key, "1");
    return options;
}

// The calls between the first call with that tag and first argument and the next call with
// the end tag.
inline std::vector<ReportCall> CallsFrom(const std::vector<ReportCall>& calls, const char* tag,
                                         const char* argument, const char* endTag)
{
    std::vector<ReportCall> found;
    bool inside = false;
    for (const ReportCall& call : calls)
    {
        if (!inside && call[0] == tag && (!argument || call[1] == argument))
            inside = true;
        else if (inside && call[0] == endTag)
            break;
        if (inside) found.push_back(call);
    }
    return found;
}
} // namespace VhOutputReportTestTools
