/*
 * Loads, edits and saves the geometry of a named chart. Load and Save both start from
 * ReadMergedFiles, which lays the user file over the default file, and both address the chart
 * through the key prefix from ChartDefinitionBlock. ComputePageCount and SetSizeFromCorners derive
 * members from other members, so their inputs must be filled in first.
 */
#include "VhChartDefinition.h"

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhSystem.h"

#include <cmath>
#include <cstdlib>

namespace
{
VhString ChartDefinitionBlock(const VhString& chartName)
{
    // An unnamed chart shares the "Default" block, giving keys such as "Default/ChartWidth".
    return (chartName.IsEmpty() ? VhString("Default") : chartName) + "/";
}
} // namespace

VhChartDefinition& VhChartDefinition::GetInstance()
{
    static VhChartDefinition definition;
    return definition;
}

void VhChartDefinition::Reset()
{
    // Both file names are copied first, because assigning a fresh object would put them back to
    // the built-in name.
    VhString user = userFileName;
    VhString defaults = defaultFileName;
    *this = VhChartDefinition();
    userFileName = user.IsEmpty() ? defaults : user;
    defaultFileName = defaults;
}

VhFileSpec VhChartDefinition::GetUserFileSpec() const
{
    // The per-user folder a configuration file takes, but never with the application's own
    // sub-folder: the files are shared by every edition.
    VhString folder = VhSystem::GetPlatformFolder(VhPlatformFolder::ConfigHome);
    const VhString kindFolder = VhFileSpec::GetKindSubFolder(VhFolderKindAppData);
    if (!kindFolder.IsEmpty()) folder = folder + "/" + kindFolder;
    VhFileSpec spec;
    spec.SetDirAndName(folder, userFileName);
    return spec;
}

VhFileSpec VhChartDefinition::GetDefaultFileSpec() const
{
    return VhFileSpec(defaultFileName, VhFolderKindProgram);
}

void VhChartDefinition::ReadMergedFiles(VhDataBase& merged) const
{
    const VhFileSpec userSpec = GetUserFileSpec();
    const VhFileSpec defaultSpec = GetDefaultFileSpec();
    // The default file is read first so that the user's values can be merged over it.
    if (VhSystem::FileExists(defaultSpec)) merged.ReadFile(defaultSpec);
    if (!VhSystem::FileExists(userSpec)) return;
    VhDataBase user;
    user.ReadFile(userSpec);
    merged.Merge(&user, false, false);
}

void VhChartDefinition::Load(const VhString& name)
{
    VhDataBase merged;
    // Reading comes before Reset, so a read error leaves the present definition as it was.
    ReadMergedFiles(merged);
    Reset();
    chartName = name.IsEmpty() ? VhString("Default") : name;
    const VhString block = ChartDefinitionBlock(chartName);
    useMarkerPositioning = merged.GetBool(block + "UseMarkerPositioning", false);
    chartWidth = merged.GetDouble(block + "ChartWidth", 0.0);
    chartHeight = merged.GetDouble(block + "ChartHeight", 0.0);
    patchesPerPageX = merged.GetLong(block + "PatchesPerPageX", -1);
    patchesPerPageY = merged.GetLong(block + "PatchesPerPageY", -1);
    patchGapX = merged.GetDouble(block + "PatchGapX", 0.0);
    patchGapY = merged.GetDouble(block + "PatchGapY", 0.0);
    numberOfPatches = merged.GetLong(block + "NumberOfPatches", -1);
    targetCorners = merged.GetString(block + "TargetCornerStr", "");
    // Needs the patch counts read above. The stored page count is a fallback for when none can be
    // computed, for example when the patches per page are missing.
    if (ComputePageCount() <= 0) numberOfPages = merged.GetLong(block + "NumberOfPages", 0);
}

void VhChartDefinition::Save()
{
    VhDataBase merged;
    // Starting from the merged files keeps the blocks of other charts, since the whole set is
    // written back to the user file.
    ReadMergedFiles(merged);
    const VhString block = ChartDefinitionBlock(chartName);
    merged.SetBool(block + "UseMarkerPositioning", useMarkerPositioning);
    merged.SetDouble(block + "ChartWidth", chartWidth);
    merged.SetDouble(block + "ChartHeight", chartHeight);
    merged.SetLong(block + "PatchesPerPageX", patchesPerPageX);
    merged.SetLong(block + "PatchesPerPageY", patchesPerPageY);
    merged.SetDouble(block + "PatchGapX", patchGapX);
    merged.SetDouble(block + "PatchGapY", patchGapY);
    merged.SetLong(block + "NumberOfPages", numberOfPages);
    merged.SetLong(block + "NumberOfPatches", numberOfPatches);
    merged.SetString(block + "TargetCornerStr", targetCorners);
    const VhFileSpec userSpec = GetUserFileSpec();
    VhFileSpec folder;
    folder.SetPath(userSpec.GetDirectory());
    if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
    merged.WriteFile(userSpec);
}

int32_t VhChartDefinition::ComputePageCount()
{
    if (patchesPerPageX <= 0 || patchesPerPageY <= 0)
    {
        numberOfPages = -1;
        return numberOfPages;
    }
    // Dividing as double keeps the part page that ceil rounds up: 250 patches at 10 by 12 give
    // 2.08, hence 3 pages.
    const double pages = static_cast<double>(numberOfPatches) / patchesPerPageX / patchesPerPageY;
    numberOfPages = static_cast<int32_t>(std::ceil(pages));
    return numberOfPages;
}

void VhChartDefinition::SetSizeFromCorners(double xScale, double yScale)
{
    int32_t corner[8];
    for (int32_t i = 0; i < 8; ++i)
        corner[i] = std::atoi(targetCorners.GetToken(i).CStr());
    // Averages two opposite edges, with the 1 rounding a half up. For x0 = 1000, x1 = 200, x2 =
    // 202 and x3 = 1001 the edges are 800 and 799, so width is 1600 / 2 = 800; at a scale of 10
    // chartWidth becomes 80.5.
    const int32_t width = (corner[6] - corner[4] + corner[0] - corner[2] + 1) / 2;
    const int32_t height = (corner[7] - corner[3] + corner[5] - corner[1] + 1) / 2;
    if (xScale > 0.0) chartWidth = width / xScale + 0.5;
    if (yScale > 0.0) chartHeight = height / yScale + 0.5;
}
