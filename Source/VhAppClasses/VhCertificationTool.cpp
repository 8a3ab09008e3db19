#include "VhCertificationTool.h"

#include "VhDebug.h"
#include "VhEvaluate.h"
#include "VhGlobalData.h"

#include <cmath>

namespace
{
VhFileSpec InFolder(const VhString& folder, const VhString& name)
{
    VhFileSpec spec;
    spec.SetDirAndName(folder, name);
    return spec;
}

// The command as the log shows it; arguments with blanks or quotes are quoted.
VhString DisplayText(const std::vector<VhString>& arguments)
{
    VhString text;
    for (const VhString& argument : arguments)
    {
        if (!text.IsEmpty()) text += " ";
        if (argument.IsEmpty() || argument.FindFirstOf(" \t\"\\") >= 0)
            text += argument.Quoted();
        else
            text += argument;
    }
    return text;
}
} // namespace

VhFileSpec VhFindCertificationTool()
{
    const VhString path = VhGlobalDataGetString(VhCertificationToolPathKey, "", true);
    if (path.IsEmpty()) return VhFileSpec();
    VhFileSpec spec;
    spec.SetPath(path);
    return VhSystem::FileExists(spec) ? spec : VhFileSpec();
}

int32_t VhCertificationToolKey(const VhDateTime& date)
{
    const VhString rule = VhGlobalDataGetString(VhCertificationToolKeyRuleKey,
                                                VhCertificationToolDefaultKeyRule, true);
    VhEvaluateDouble evaluator;
    evaluator.SetVariable("year", date.year);
    evaluator.SetVariable("month", date.month);
    evaluator.SetVariable("day", date.day);
    const double value = std::trunc(evaluator.EvaluateText(rule));
    if (!(value >= 1.0 && value <= 2147483647.0))
        throw VhError(VhArgErr, VhCertificationToolKeyRuleKey, __FILE__, __LINE__);
    return int32_t(value);
}

VhFileSpec VhCertificationOutputSpec(const VhString& folder, const VhString& outputName,
                                     const VhDateTime& now)
{
    VhString name;
    if (outputName.IsEmpty())
        name = "__tmp_";
    else
        name = VhFileSpec(outputName).GetBaseName() + "_";
    name += now.ToFileStringWithSeparator("_", true) + ".txt";
    VhFileSpec spec = InFolder(folder, VhMakeLegalFileName(name));
    spec.SetFileKind(1);
    return spec;
}

VhFileSpec VhCertificationReferenceSpec(const VhFileSpec& output)
{
    VhFileSpec spec = output;
    spec.SetBaseName(output.GetBaseName() + "-Reference");
    return spec;
}

std::vector<VhString> VhCertificationArguments(const VhFileSpec& tool, const VhFileSpec& reference,
                                               const VhFileSpec& output, bool optionFlag,
                                               int32_t number, int32_t key, const VhString& extra)
{
    std::vector<VhString> arguments{VhFileSpec::ToSlashes(tool.GetPath())};
    if (!reference.GetPath().IsEmpty())
    {
        arguments.emplace_back("-w");
        arguments.push_back(VhFileSpec::ToSlashes(reference.GetPath()));
    }
    arguments.emplace_back(optionFlag ? "-Wo" : "-o");
    arguments.push_back(VhFileSpec::ToSlashes(output.GetPath()));
    if (number >= 1) arguments.push_back(VhString::Format("-M%d", int(number)));
    arguments.push_back(VhString::Format("-k%d", int(key)));
    if (!extra.IsEmpty())
    {
        VhRefArray<VhString> parts;
        extra.Tokenize(parts);
        for (int32_t i = 0; i < parts.GetCount(); ++i)
            arguments.push_back(parts.GetAt(i));
    }
    return arguments;
}

void VhRunCertificationProcess(const std::vector<VhString>& arguments, const VhFileSpec& tool,
                               const VhFileSpec& reference)
{
    int32_t exitCode = 0;
    try
    {
        VhDebugPrintf(0, "EXECUTECOMMANDLINE: %s", DisplayText(arguments).CStr());
        VhFileSpec folder;
        folder.SetPath(tool.GetDirectory());
        exitCode = VhSystem::RunProcess(arguments, folder, nullptr, -1, 0, nullptr);
        VhDebugPrintf(0, "--> return value %d", int(exitCode));
    }
    catch (...)
    {
        if (VhSystem::FileExists(reference)) VhSystem::DeleteFile(reference);
        throw;
    }
    if (VhSystem::FileExists(reference)) VhSystem::DeleteFile(reference);
    if (exitCode != 0)
        throw VhError(
            VhSystemError,
            VhString::Format("The certification tool ended with code %d", int(exitCode)).CStr(),
            __FILE__, __LINE__);
}

VhFileSpec VhCertificationResultSpec(const VhFileSpec& output, const VhString& outputName,
                                     const VhString& wedge, const VhString& descriptor,
                                     const VhString& created, const VhDateTime& now)
{
    const VhString folder = output.GetDirectory();
    const VhString wedgeName = wedge.IsEmpty() ? descriptor : wedge;
    VhString name;
    if (!outputName.IsEmpty())
        name = VhFileSpec(outputName).GetFileName();
    else if (!wedgeName.IsEmpty())
        name = wedgeName + "_" + (created.IsEmpty() ? now.ToFileString(true) : created) + ".txt";
    else
        name = now.ToFileString(true) + ".txt";
    VhFileSpec spec = InFolder(folder, VhMakeLegalFileName(name));
    spec.SetFileKind(1);
    return spec;
}
