#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhTestWedge.h"

#include <filesystem>
#include <string>
#include <vector>

// A print run or proof series written for the analysis tests: the reference wedge of 24 nominal
// patches with LittleCMS's Lab from colprof's FOGRA29 profile, and measurement files made of
// that Lab plus the offsets of tests/data/pso/run.txt.
namespace VhPsoTestRun
{
// The 24 nominal CMYK patches (0..100), one per column.
VhMatrix WedgeDevice();
// Their relative colorimetric Lab through the FOGRA29 profile.
VhMatrix WedgeLab();
// The relative colorimetric Lab of any CMYK patches through the FOGRA29 profile.
VhMatrix FograLab(const VhMatrix& device);
// A catalogue with the wedge under the name, its settings holding the aim text as "TVI".
VhRefArray<VhTestWedge> Catalogue(const char* name, const char* tviAim);
// The same with a wedge of other patches and their reference Lab.
VhRefArray<VhTestWedge> Catalogue(const char* name, const char* tviAim, const VhMatrix& device,
                                  const VhMatrix& lab);

struct RunFile
{
    std::string name;
    VhMatrix offsets;
    std::string tviText;
};
std::vector<RunFile> GeneratedRun();

// A CGATS file of the wedge's device values with the Lab given (or spectra when spectral).
void WriteMeasurementFile(const std::filesystem::path& path, const VhMatrix& device,
                          const VhMatrix& lab, const char* reference);
struct RunFolders
{
    std::filesystem::path cdv;
    std::filesystem::path tvi;
};
// The generated run in root/CDV and root/TVI: measured Lab = the wedge's Lab + the offsets.
RunFolders WriteGeneratedRun(const std::filesystem::path& root, const char* reference);
} // namespace VhPsoTestRun
