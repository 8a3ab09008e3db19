#pragma once

#include "VhColors.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhString.h"
#include "VhSystem.h"

#include <cstdint>
#include <vector>

// The certification institute's proof tool "Zomta". Where it lies and the rule of the key it
// checks are global settings, not built in: "CertificationToolPath" (the program; empty: not
// installed) and "CertificationToolKeyRule" (a formula of year, month and day).
constexpr const char* VhCertificationToolPathKey = "CertificationToolPath";
constexpr const char* VhCertificationToolKeyRuleKey = "CertificationToolKeyRule";
constexpr const char* VhCertificationToolDefaultKeyRule = "year*10000+month*100+day";

// The program when its file exists, else an empty spec.
VhFileSpec VhFindCertificationTool();
// The key of the date by the rule setting: a positive 31-bit number. A rule that gives anything
// else throws VhArgErr naming the setting.
int32_t VhCertificationToolKey(const VhDateTime& date);
// The tool's output file in the folder: the output name's base name and "_" ("__tmp_" without a
// name), the date and time in file-name form, ".txt"; made a valid file name.
VhFileSpec VhCertificationOutputSpec(const VhString& folder, const VhString& outputName,
                                     const VhDateTime& now);
// The reference file beside the output file: its base name with "-Reference".
VhFileSpec VhCertificationReferenceSpec(const VhFileSpec& output);
// The argument vector: tool, [-w reference], -Wo or -o, output, [-M<number> for number >= 1],
// -k<key>, then the extra arguments split at blanks (quotes honoured).
std::vector<VhString> VhCertificationArguments(const VhFileSpec& tool, const VhFileSpec& reference,
                                               const VhFileSpec& output, bool optionFlag,
                                               int32_t number, int32_t key, const VhString& extra);
// Runs the tool in its folder and waits without limit; the reference file is deleted afterwards.
// A non-zero exit code throws VhSystemError.
void VhRunCertificationProcess(const std::vector<VhString>& arguments, const VhFileSpec& tool,
                               const VhFileSpec& reference);
// Where the measurement is stored, in the output file's folder: the output name; else the wedge
// name, "_" and the creation stamp (now when empty); else the date and time; text kind.
VhFileSpec VhCertificationResultSpec(const VhFileSpec& output, const VhString& outputName,
                                     const VhString& wedge, const VhString& descriptor,
                                     const VhString& created, const VhDateTime& now);

// Runs the tool over a chart and returns the file of its measurement (also in result). Chart is
// the measurement chart class: FindDataType, GetKeyword, SetKeyword, GetFileSpec, ReadFile and
// WriteFile. With device values the chart goes to the tool as its reference. A missing tool is
// VhNotFound, a failing one VhSystemError, and a tool that ends without a measurement
// VhNoMeasurementData: that is a failure, not a cancel of the user.
template <class Chart>
VhFileSpec VhRunCertificationTool(VhFileSpec& result, const VhString& folder,
                                  const VhString& outputName, Chart& chart, bool optionFlag,
                                  int32_t number, const VhString& extra)
{
    const VhFileSpec tool = VhFindCertificationTool();
    if (tool.GetPath().IsEmpty() || !VhSystem::FileExists(tool))
        throw VhError(VhNotFound, tool.GetPath().CStr(), __FILE__, __LINE__);
    const VhDateTime now = VhDateTime::Now();
    const VhFileSpec output = VhCertificationOutputSpec(folder, outputName, now);
    VhFileSpec reference;
    if (chart.FindDataType(VhColorClassDevice) != 0)
    {
        const VhString descriptor = chart.GetKeyword("FILE_DESCRIPTOR", "");
        if (descriptor.IsEmpty() || descriptor.CompareNoCase("Unknown") == 0)
            chart.SetKeyword("FILE_DESCRIPTOR", chart.GetFileSpec().GetBaseName());
        reference = VhCertificationReferenceSpec(output);
        chart.WriteFile(reference);
    }
    VhRunCertificationProcess(VhCertificationArguments(tool, reference, output, optionFlag, number,
                                                       VhCertificationToolKey(now), extra),
                              tool, reference);

    if (VhSystem::FileExists(output))
    {
        // A file the chart reader rejects stays for inspection; its error passes on.
        Chart measured;
        measured.ReadFile(output);
        if (measured.FindDataType(VhColorClassDevice) != 0 &&
            measured.FindDataType(VhColorClassCIE) != 0)
        {
            const VhString wedge = measured.GetKeyword("USED_WEDGE", "").Trim(" ");
            VhString descriptor = measured.GetKeyword("FILE_DESCRIPTOR", "").Trim(" ");
            if (descriptor.IsEmpty()) descriptor = measured.GetKeyword("DESCRIPTOR", "").Trim(" ");
            const VhString created = measured.GetKeyword("CREATED", "");
            result = VhCertificationResultSpec(output, outputName, wedge, descriptor, created, now);
            measured.SetKeyword("DESCRIPTOR", result.GetBaseName());
            measured.WriteFile(result);
            if (!(result == output)) VhSystem::DeleteFile(output);
            return result;
        }
        VhSystem::DeleteFile(output);
    }
    throw VhError(VhNoMeasurementData, "The certification tool ended without a measurement",
                  __FILE__, __LINE__);
}
