#pragma once

#include "VhChartMgr.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

// Everything one run of the guided printer profiling knows; the pages read and change it, and
// part of it is kept in "GuideSettings" between runs.
struct VhProfilingJob
{
    VhProfilingJob();

    // 0 new profile, 1 optimise an existing one.
    int32_t task = 0;
    // 0 CMYK printer, 1 RGB printer.
    int32_t profileType = 0;
    VhFileSpec profileSelection;
    int32_t profileSize = 0;
    int32_t perceptualMode = 14;
    int32_t chromaCompression = 0;
    double brightenerCorrection = 0.0;
    VhString separationSelection = "Auto";
    int32_t blackStart = 0;
    int32_t blackWidth = 100;
    int32_t blackGenerationId = 0;
    VhString blackGeneration = "Auto";
    VhString blackPoint = "Auto";
    VhString creatorText;
    VhString copyrightText;
    bool doMeasurement = false;
    bool hasMeasurementData = false;
    VhString instrumentFamily;
    VhString outputProfileName;
    VhFileSpec outputProfile;
    VhDataBase referenceSelections;
    VhDataBase sampleSelections;
    VhRefArray<VhFileSpec> moreProfiles;
    VhMatrix deviceValues;
    VhMatrix measuredValues;
    bool measurementSaved = false;
    VhString temporaryMeasurementName;
    int32_t referenceRowLength = 0;
    int32_t sampleRowLength = 0;
    int32_t colorSpace = 0;
    bool profileSaved = false;
    VhChartMgr referenceCharts;
    VhChartMgr sampleFiles;
    VhString lastDataFileName;

    // "%d-%d" of task and colour space: each combination keeps its own last choice.
    VhString SelectionKey() const;
    // The sub-data base of the profile type's own keys.
    const char* TypeKey() const { return profileType == 1 ? "RGB" : "CMYK"; }
    void LoadSettings(const VhDataBase& settings);
    void SaveSettings(VhDataBase& settings) const;
    // Both chart lists from their resource folders.
    void LoadCharts();
};

constexpr const char* VhReferenceFilesFolder = "Reference Files";
constexpr const char* VhMeasurementDataFolder = "Measurement Data";

// The application's folder in the shared documents, where imported charts and measurements go;
// the resource manager learns it on first use so the chart lists see what is stored there.
VhString VhProfilingDataFolder();
// Writes the file into the folder's category sub-folder (made when missing) without ever leaving
// it half written, and returns its resource name (the base name).
VhString VhStoreProfilingFile(const VhString& category, const VhString& fileName,
                              const VhString& data);
