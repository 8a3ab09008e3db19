/* The guided profiling through the engine library's exports with the engine's own "Profile
   Device": its profile set in the settings, the device chosen in the guide's device menu, a
   two-patch chart imported and measured through the measuring window the engine opens, then
   saved to a chosen file and taken on to the next page. The readings are the profile's absolute
   Lab, checked against LittleCMS on the same profile in both the chosen file and the guide's
   own measurement file; the measuring window and its device are gone once the guide goes on. */
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <dirent.h>
#include <lcms2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum
{
    kGuideOpen = 11000,
    kGuideNext = 4700,
    kGuideJump = 4702,
    kGuideSettingsPanel = 11050,
    kGuideRefSelection = 11012,
    kGuideDoMeasurement = 11015,
    kGuideSaveMeasurement = 11019,
    kGuideImport = 11021,
    kGuideNotice = 1000,
    kGuideAlert = 1001,
    kGuideSaveDialog = 1007,
    kGuideGlobalSetting = 1018,
    kGuideDeviceEntry = 7001,
    kGuideSelectDevice = 7002,
    kGuideColorSelection = 3013,
    kGuideToggleContinuous = 2,
    kGuideMeasComplete = 4607,
    kGuideDeviceFound = 34,
    kGuideDeviceDisconnected = 403,
    kGuideDiagnostic = 33,
    kGuideDiagnosticRegistry = 8,
    kGuideIdle = 0,
    kGuideQuit = 12,
    kGuidePatches = 2
};

static const char* const kGuideHostChart =
    "CGATS.17\nLGOROWLENGTH \"2\"\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\n"
    "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n"
    "1 0 0 0 0\n2 100 0 0 0\nEND_DATA\n";
static const double kGuideHostCMYK[kGuidePatches][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
static const double kGuideHostMaxDeltaE = 0.05;

/* The measuring windows alive in the engine, from its registry of message endpoints: every
   "VhAppMeas..." class but the device menu. */
static int GuideHostMeasWindows(void)
{
    VhHostClear();
    CHECK(VhHostSend(kGuideDiagnostic, 0, kGuideDiagnosticRegistry, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kGuideDiagnostic, kGuideDiagnosticRegistry);
    CHECK(m != NULL);
    if (!m) return -1;
    int windows = 0;
    for (const char* line = m->text; line && *line; line = strchr(line, '\n'))
    {
        if (*line == '\n') ++line;
        const char* name = strstr(line, "\tVhAppMeas");
        const char* end = strchr(line, '\n');
        if (!name || (end && name > end)) continue;
        if (strncmp(name, "\tVhAppMeasDevice", 16) == 0 && (name[16] == '\n' || name[16] == 0))
            continue;
        ++windows;
    }
    return windows;
}

/* The "Temp" file the guide stores on leaving the measuring page, in the "Measurement Data"
   folder of the application's folder among the user's data. */
static int GuideHostFindTempFile(char* path, size_t size)
{
    const char* data = getenv("XDG_DATA_HOME");
    DIR* top = data ? opendir(data) : NULL;
    if (!top) return 0;
    int found = 0;
    struct dirent* entry;
    while (!found && (entry = readdir(top)) != NULL)
    {
        if (entry->d_name[0] == '.') continue;
        char folder[4400];
        /* A path cut short would name another file. */
        const int length =
            snprintf(folder, sizeof folder, "%s/%s/Measurement Data", data, entry->d_name);
        if (length < 0 || (size_t)length >= sizeof folder) continue;
        DIR* inner = opendir(folder);
        if (!inner) continue;
        struct dirent* file;
        while (!found && (file = readdir(inner)) != NULL)
            if (strncmp(file->d_name, "Temp ", 5) == 0)
            {
                const int written = snprintf(path, size, "%s/%s", folder, file->d_name);
                found = written >= 0 && (size_t)written < size;
            }
        closedir(inner);
    }
    closedir(top);
    return found;
}

/* Each patch of a measurement file: its CMYK the chart's, its Lab within the limit of the
   profile's absolute Lab by LittleCMS. */
static void GuideHostCheckFile(const char* label, const char* path, cmsHTRANSFORM toLab)
{
    cmsHANDLE it8 = cmsIT8LoadFromFile(NULL, path);
    CHECK(it8 != NULL);
    if (!it8)
    {
        fprintf(stderr, "%s: LittleCMS cannot read %s\n", label, path);
        return;
    }
    CHECK(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS") == kGuidePatches);
    static const char* const cmykFields[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    static const char* const labFields[3] = {"LAB_L", "LAB_A", "LAB_B"};
    int cmykColumns[4], labColumns[3], missing = 0;
    for (int k = 0; k < 4; ++k)
        missing |= (cmykColumns[k] = cmsIT8FindDataFormat(it8, cmykFields[k])) < 0;
    for (int k = 0; k < 3; ++k)
        missing |= (labColumns[k] = cmsIT8FindDataFormat(it8, labFields[k])) < 0;
    CHECK(!missing);
    for (int patch = 0; patch < kGuidePatches && !missing; ++patch)
    {
        for (int k = 0; k < 4; ++k)
            CHECK(cmsIT8GetDataRowColDbl(it8, patch, cmykColumns[k]) == kGuideHostCMYK[patch][k]);
        cmsCIELab oracle;
        cmsDoTransform(toLab, kGuideHostCMYK[patch], &oracle, 1);
        cmsCIELab ours;
        ours.L = cmsIT8GetDataRowColDbl(it8, patch, labColumns[0]);
        ours.a = cmsIT8GetDataRowColDbl(it8, patch, labColumns[1]);
        ours.b = cmsIT8GetDataRowColDbl(it8, patch, labColumns[2]);
        const double difference = cmsCIE2000DeltaE(&ours, &oracle, 1, 1, 1);
        if (!(difference < kGuideHostMaxDeltaE))
            fprintf(stderr, "%s patch %d: %.3f %.3f %.3f, LittleCMS %.3f %.3f %.3f\n", label, patch,
                    ours.L, ours.a, ours.b, oracle.L, oracle.a, oracle.b);
        CHECK(difference < kGuideHostMaxDeltaE);
    }
    cmsIT8Free(it8);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s engine-library cmyk-profile\n", argv[0]);
        return 2;
    }
    const char* home = VhHostMakeHome();
    if (!home || VhHostLoad(argv[1]) != 0) return 1;
    char chartPath[4200], savedPath[4200], tempPath[4600], setting[4300];
    snprintf(chartPath, sizeof chartPath, "%s/strip.txt", home);
    snprintf(savedPath, sizeof savedPath, "%s/measured.txt", home);
    FILE* out = fopen(chartPath, "wb");
    CHECK(out != NULL);
    if (!out) return 1;
    CHECK(fputs(kGuideHostChart, out) >= 0);
    CHECK(fclose(out) == 0);

    CHECK(VhHostStart("Pelto3") == 0);
    snprintf(setting, sizeof setting, "PseudoDevices/ProfilePath = %s", argv[2]);
    CHECK(VhHostSend(kGuideGlobalSetting, 0, 1, 0, setting) == 0);
    VhHostClear();
    CHECK(VhHostSend(kGuideOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kGuideOpen, VhHostAny);
    CHECK(m != NULL && m->value1 > 0);
    const int32_t guide = m ? m->value1 : 0;

    /* The target page fills the device menu; the profile device is chosen from it. */
    VhHostClear();
    CHECK(VhHostSend(kGuideNext, guide, 0, 0, "") == 0);
    int32_t profileDevice = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        m = VhHostAt(i);
        if (m->command == kGuideDeviceEntry && strcmp(m->text, "Profile Device") == 0)
            profileDevice = m->value1;
    }
    CHECK(profileDevice >= 0);
    VhHostClear();
    CHECK(VhHostSend(kGuideSelectDevice, guide, profileDevice, 0, "") == 0);
    m = VhHostLast(kGuideSelectDevice, profileDevice);
    CHECK(m && strcmp(m->text, "Profile Device") == 0);

    CHECK(VhHostSend(kGuideImport, guide, 0, 0, chartPath) == 0);
    m = VhHostLast(kGuideImport, VhHostAny);
    CHECK(m && strncmp(m->text, "strip_", 6) == 0);
    char stored[256];
    snprintf(stored, sizeof stored, "%s", m ? m->text : "");
    CHECK(VhHostSend(kGuideDoMeasurement, guide, 1, 0, "") == 0);
    CHECK(VhHostSend(kGuideRefSelection, guide, 0, 0, stored) == 0);

    /* The measuring page opens the device's window, which measures continuously, a patch per
       idle message. */
    VhHostClear();
    CHECK(VhHostSend(kGuideNext, guide, 0, 0, "") == 0);
    m = VhHostLast(kGuideJump, VhHostAny);
    CHECK(m && m->value1 == 2);
    m = VhHostLast(kGuideNotice, kGuideDeviceFound);
    CHECK(m && m->target == guide);
    CHECK(GuideHostMeasWindows() == 1);
    VhHostClear();
    CHECK(VhHostSend(kGuideColorSelection, guide, 0, kGuideToggleContinuous, "") == 0);
    for (int tick = 0; tick < 2 * kGuidePatches && !VhHostLast(kGuideMeasComplete, 1); ++tick)
        CHECK(VhHostSend(kGuideIdle, 0, 0, 0, "") == 0);
    CHECK(VhHostLast(kGuideMeasComplete, 1) != NULL);

    VhHostSetFileAnswer(savedPath);
    VhHostClear();
    CHECK(VhHostSend(kGuideSaveMeasurement, guide, 0, 0, "") == 0);
    CHECK(VhHostLast(kGuideSaveDialog, VhHostAny) != NULL);

    /* Going on keeps the measurement and gives the window and its device back. */
    VhHostClear();
    CHECK(VhHostSend(kGuideNext, guide, 0, 0, "") == 0);
    CHECK(VhHostCountOf(kGuideAlert, VhHostAny) == 0);
    m = VhHostLast(kGuideJump, VhHostAny);
    CHECK(m && m->value1 == 3);
    CHECK(VhHostCountOf(kGuideSettingsPanel, VhHostAny) == 1);
    m = VhHostLast(kGuideNotice, kGuideDeviceDisconnected);
    CHECK(m != NULL);
    CHECK(GuideHostMeasWindows() == 0);
    CHECK(GuideHostFindTempFile(tempPath, sizeof tempPath));

    cmsHPROFILE profile = cmsOpenProfileFromFile(argv[2], "r");
    CHECK(profile != NULL);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(NULL);
    cmsHTRANSFORM toLab = profile
                              ? cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                                   INTENT_ABSOLUTE_COLORIMETRIC, 0)
                              : NULL;
    CHECK(toLab != NULL);
    if (toLab)
    {
        const struct GuideHostFileRow
        {
            const char* label;
            const char* path;
        } files[] = {{"chosen file", savedPath}, {"guide's file", tempPath}};
        for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i)
            GuideHostCheckFile(files[i].label, files[i].path, toLab);
        cmsDeleteTransform(toLab);
    }
    cmsCloseProfile(labProfile);
    if (profile) cmsCloseProfile(profile);

    CHECK(VhHostSend(kGuideQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);
    return gFailures ? 1 : 0;
}
