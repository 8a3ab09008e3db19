/* The printer-profile window driven through the engine library's exports, as the program drives
   it: shipped presets "A" and "B" beside the program, FOGRA29 data loaded, an edited preset,
   a profile computed and saved into the colour-profile folder and read back with LittleCMS, the
   overwrite question refused, a stop inside the computation, the same profile computed again as
   a batch job, the edited preset back after a restart, and the saved profile dropped on the
   window to take its settings. */
#include "VhHostProfileCompare.h"
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <lcms2.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum
{
    kOpen = 4120,
    kLoadRef = 4121,
    kRefPane = 4122,
    kLoadMeas = 4123,
    kMeasPane = 4124,
    kGCR = 4125,
    kKStart = 4126,
    kProgress = 4135,
    kStop = 4136,
    kSave = 4137,
    kPreset = 4142,
    kSize = 4143,
    kFileName = 4148,
    kAlert = 1001,
    kSupports = 3,
    kQuit = 12,
    kPageShown = 12196,
    kGlobalValue = 1018,
    kDrop = 6,
    kShowError = 1002,
    kPerceptual = 4145,
    kInkTotal = 4152,
    kPatches = 1485,
    kBatchOpen = 6100,
    kBatchJob = 6101,
    kBatchJobInfo = 6102,
    kBatchStop = 6103,
    kBatchStart = 6104,
    kBatchRemove = 6105,
    kBatchOptions = 6108,
    kLinkOpen = 4230,
    kLinkSrc = 4231,
    kLinkDst = 4233,
    kLinkGrid = 4235,
    kLinkSave = 4238,
    kLinkFileName = 4254,
    kLinkClose = 1101
};

static const char* const kPresets =
    "ProfilingPresets =\n{\n"
    "\tA =\n\t{\n\t\tName = A\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = Lab\n"
    "\t\tInkMax = 80 70 70 80 Lock\n\t\tInkTotal = 300\n\t\tBlackTAC = 300\n"
    "\t\tBlackGeneration = GCRSmooth\n\t}\n"
    "\tB =\n\t{\n\t\tName = B\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = XYZ\n"
    "\t\tInkMax = 90 80 80 90 Lock\n\t\tInkTotal = 340\n\t\tBlackTAC = 340\n\t}\n"
    "\tR =\n\t{\n\t\tName = RGB only\n\t\tReadOnly = 1\n\t\tSrcType = RGB\n\t\tDstType = RGB\n\t}\n"
    "}\n";

static int gHandle;

static int32_t ToWindow(int32_t command, int32_t value1, int32_t value2, const char* text)
{
    return VhHostSend(command, gHandle, value1, value2, text);
}

/* The last enable state sent for a control: 1, 0, or -1 when none. */
static int EnableState(int32_t control)
{
    for (int i = VhHostCount() - 1; i >= 0; --i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command == kSupports && m->value1 == control && m->value2 == 0)
            return strcmp(m->text, "1") == 0;
    }
    return -1;
}

/* Position of a listed preset of that name in the last preset list, or -1. */
static int ListedPosition(const char* name)
{
    int position = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command != kPreset) continue;
        if (m->value2 == -2) position = -1; /* the list starts again */
        if (m->value2 == -1 && m->value1 >= 0 && strcmp(m->text, name) == 0) position = m->value1;
    }
    return position;
}

static int OpenWindow(void)
{
    VhHostClear();
    CHECK(VhHostSend(kOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* open = VhHostLast(kOpen, VhHostAny);
    CHECK(open != NULL);
    return open ? open->value1 : 0;
}

static char* ReadWhole(const char* path, long* size)
{
    FILE* in = fopen(path, "rb");
    if (!in) return NULL;
    fseek(in, 0, SEEK_END);
    *size = ftell(in);
    fseek(in, 0, SEEK_SET);
    char* bytes = malloc((size_t)*size + 1);
    if (bytes && fread(bytes, 1, (size_t)*size, in) != (size_t)*size) *size = -1;
    if (bytes) bytes[*size > 0 ? *size : 0] = 0;
    fclose(in);
    return bytes;
}

/* The value of "key = value" in the settings text, or NULL. */
static const char* SettingOf(const char* text, const char* key, char* out, size_t size)
{
    size_t length = strlen(key);
    for (const char* line = text; line && *line;
         line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL)
    {
        while (*line == ' ' || *line == '\t')
            ++line;
        if (strncmp(line, key, length) != 0) continue;
        const char* rest = line + length;
        while (*rest == ' ')
            ++rest;
        if (*rest != '=') continue;
        ++rest;
        while (*rest == ' ')
            ++rest;
        /* Values with blanks or quotes are written quoted, with backslash escapes. */
        size_t n = 0;
        if (*rest == '"')
        {
            for (++rest; *rest && *rest != '"' && *rest != '\n' && n + 1 < size; ++rest)
            {
                if (*rest == '\\' && rest[1]) ++rest;
                out[n++] = *rest;
            }
        }
        else
        {
            n = strcspn(rest, "\r\n");
            if (n >= size) n = size - 1;
            memcpy(out, rest, n);
        }
        out[n] = 0;
        return out;
    }
    return NULL;
}

/* The profile as LittleCMS reads it: the window's settings in 'Info', and no ink sum of the
   PCS-to-device tables above the total ink limit on a 33^3 Lab grid. */
static void CheckProfile(const char* path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
    CHECK(profile != NULL);
    if (!profile) return;
    CHECK(cmsGetColorSpace(profile) == cmsSigCmykData);
    const cmsTagSignature info = (cmsTagSignature)0x496E666FU; /* 'Info' */
    const cmsUInt32Number size = cmsReadRawTag(profile, info, NULL, 0);
    CHECK(size > 8);
    char* raw = calloc(size + 1, 1);
    if (size > 0) cmsReadRawTag(profile, info, raw, size);
    const char* settings = size > 8 ? raw + 8 : "";
    char value[256];
    CHECK(SettingOf(settings, "Preset", value, sizeof value) && strcmp(value, "A (edited)") == 0);
    CHECK(SettingOf(settings, "SrcType", value, sizeof value) && strcmp(value, "CMYK") == 0);
    CHECK(SettingOf(settings, "DstType", value, sizeof value) && strcmp(value, "Lab") == 0);
    CHECK(SettingOf(settings, "BlackGeneration", value, sizeof value) &&
          strcmp(value, "MaxK") == 0);
    CHECK(SettingOf(settings, "ProfileType", value, sizeof value) && strcmp(value, "Printer") == 0);
    CHECK(SettingOf(settings, "InkMax", value, sizeof value) != NULL);
    double inkTotal = 0.0;
    CHECK(SettingOf(settings, "InkTotal", value, sizeof value) && (inkTotal = atof(value)) > 0.0);
    if (!(inkTotal > 0.0)) fprintf(stderr, "settings of the profile:\n%s\n", settings);
    free(raw);

    cmsHPROFILE lab = cmsCreateLab4Profile(NULL);
    const cmsUInt32Number intents[] = {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC,
                                       INTENT_SATURATION};
    for (size_t k = 0; k < sizeof intents / sizeof intents[0]; ++k)
    {
        cmsHTRANSFORM toDevice =
            cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, intents[k],
                               cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        CHECK(toDevice != NULL);
        if (!toDevice) continue;
        double worst = 0.0;
        for (int l = 0; l < 33; ++l)
            for (int a = 0; a < 33; ++a)
                for (int b = 0; b < 33; ++b)
                {
                    const cmsCIELab in = {100.0 * l / 32, -128.0 + 255.0 * a / 32,
                                          -128.0 + 255.0 * b / 32};
                    double out[4];
                    cmsDoTransform(toDevice, &in, out, 1);
                    const double sum = out[0] + out[1] + out[2] + out[3];
                    if (sum > worst) worst = sum;
                }
        if (worst > inkTotal + 0.5)
            fprintf(stderr, "intent %u: ink sum %.2f above %.2f\n", intents[k], worst, inkTotal);
        CHECK(worst <= inkTotal + 0.5);
        cmsDeleteTransform(toDevice);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}

/* A setting of the profile's 'Info' text as LittleCMS reads it; NULL when there is none. */
static const char* InfoSetting(const char* path, const char* key, char* out, size_t size)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
    if (!profile) return NULL;
    const cmsTagSignature info = (cmsTagSignature)0x496E666FU; /* 'Info' */
    const cmsUInt32Number length = cmsReadRawTag(profile, info, NULL, 0);
    const char* found = NULL;
    if (length > 8)
    {
        char* raw = calloc(length + 1, 1);
        cmsReadRawTag(profile, info, raw, length);
        found = SettingOf(raw + 8, key, out, size);
        free(raw);
    }
    cmsCloseProfile(profile);
    return found;
}

/* The text of the last control message of that command, "" when none. */
static const char* ControlText(int32_t command)
{
    const VhHostMessage* m = VhHostLast(command, VhHostAny);
    return m ? m->text : "";
}

/* The saved profile dropped on the window with the chart loaded: its settings become the current
   preset "<name> (imported)"; a second drop asks before replacing it. */
static void CheckSettingsImport(const char* chart, const char* profile)
{
    const VhHostMessage* m = NULL;
    CHECK(ToWindow(kLoadRef, 0, 0, chart) == 0);
    /* Another preset first, so that the controls change with the import. */
    CHECK(ToWindow(kPreset, ListedPosition("B"), 0, "") == 0);
    for (int round = 0; round < 2; ++round)
    {
        VhHostClear();
        CHECK(ToWindow(kDrop, 0, 0, profile) == 0);
        CHECK(VhHostCountOf(kShowError, VhHostAny) == 0);
        CHECK(VhHostCountOf(1003, VhHostAny) == round);
        const int imported = ListedPosition("FOGRA29L_A (edited) (imported)");
        CHECK(imported >= 0);
        m = VhHostLast(kPreset, imported);
        CHECK(m && m->value2 == 0);
        int named = 0;
        for (int i = 0; i < VhHostCount(); ++i)
        {
            const VhHostMessage* item = VhHostAt(i);
            if (item->command == kPreset && item->value2 == -1 && item->value1 >= 0 &&
                strcmp(item->text, "FOGRA29L_A (edited) (imported)") == 0)
                ++named;
        }
        CHECK(named == 1);
        char value[256];
        CHECK(InfoSetting(profile, "BlackGeneration", value, sizeof value) &&
              strcmp(ControlText(kGCR), value) == 0);
        CHECK(InfoSetting(profile, "InkTotal", value, sizeof value) &&
              atof(ControlText(kInkTotal)) == atof(value));
        m = VhHostLast(kPerceptual, VhHostAny);
        CHECK(InfoSetting(profile, "PerceptualCompression", value, sizeof value) && m &&
              m->value1 == atoi(value));
        m = VhHostLast(kKStart, VhHostAny);
        CHECK(InfoSetting(profile, "BlackStart", value, sizeof value) && m &&
              m->value1 == atoi(value));
    }
}

/* Files in the folder other than the one named. */
static int OtherFiles(const char* folder, const char* keep)
{
    DIR* dir = opendir(folder);
    if (!dir) return 0;
    int count = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL)
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0 ||
            strcmp(entry->d_name, keep) == 0)
            continue;
        fprintf(stderr, "left in the profile folder: %s\n", entry->d_name);
        ++count;
    }
    closedir(dir);
    return count;
}

/* Progress values of the computation: rising, ending at 0. */
static void CheckProgress(void)
{
    int last = -1;
    int steps = 0;
    int falling = 0;
    int final = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command != kProgress) continue;
        final = m->value1;
        if (m->value1 == 0 && last > 0) continue; /* the reset at the end */
        if (m->value1 < last) ++falling;
        if (m->value1 > last) ++steps;
        last = m->value1;
    }
    CHECK(steps >= 3);
    CHECK(falling == 0);
    CHECK(final == 0);
}

/* Whether the last enable state sent for a batch button is "disabled". */
static int BatchButtonOff(int32_t button)
{
    for (int i = VhHostCount() - 1; i >= 0; --i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command == kSupports && m->value1 == button) return m->value2 == 0;
    }
    return 0;
}

/* The list index of a file name in the last fill of a device-link profile list, or -1. */
static int LinkListedPosition(int32_t command, const char* name)
{
    int index = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command != command) continue;
        if (m->value1 == -1 && m->text[0] == 0) index = -1;
        if (m->value1 >= 0 && strcmp(m->text, name) == 0) index = m->value1;
    }
    return index;
}

/* Queues, behind the printer job, a device link of the printer's profile to itself and a job
   whose target cannot be written; answers the id of the link's job, 0 when it was not queued. */
static int32_t QueueLinkJobs(const char* folder)
{
    CHECK(VhHostSend(kLinkOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* open = VhHostLast(kLinkOpen, VhHostAny);
    CHECK(open != NULL);
    const int32_t window = open ? open->value1 : 0;
    const int source = LinkListedPosition(kLinkSrc, "FOGRA29L_A (edited).icc");
    const int destination = LinkListedPosition(kLinkDst, "FOGRA29L_A (edited).icc");
    CHECK(source > 0 && destination > 0);
    CHECK(VhHostSend(kLinkSrc, window, source, 0, "") == 0);
    CHECK(VhHostSend(kLinkDst, window, destination, 0, "") == 0);
    CHECK(VhHostSend(kLinkGrid, window, 9, 0, "") == 0);
    CHECK(VhHostSend(kLinkFileName, window, 0, 0, "Link.icc") == 0);
    CHECK(VhHostSend(kLinkSave, window, 0, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kBatchJob, VhHostAny);
    CHECK(m && strcmp(m->text, "Link.icc") == 0 && m->value2 == 1);
    const int32_t link = m ? m->value1 : 0;
    const char* label = NULL;
    for (int i = 0; i < VhHostCount(); ++i)
        if (VhHostAt(i)->command == kBatchJobInfo && VhHostAt(i)->value1 == link &&
            VhHostAt(i)->value2 == 1)
            label = VhHostAt(i)->text;
    CHECK(label && strcmp(label, "CMYK-to-CMYK") == 0);
    /* A folder in the place of the third job's file: its write fails. */
    char failing[4300];
    snprintf(failing, sizeof failing, "%s/Failing.icc", folder);
    CHECK(VhHostSend(kLinkFileName, window, 0, 0, "Failing.icc") == 0);
    CHECK(VhHostSend(kLinkSave, window, 0, 0, "") == 0);
    CHECK(mkdir(failing, 0700) == 0);
    CHECK(VhHostSend(kLinkClose, window, 0, 0, "") == 0);
    return link;
}

/* The window's profile saved again with batch profiling, one worker thread, a device link and a
   failing job queued behind it: the batch window opens with its four buttons off, the rows are
   labelled, the printer job starts while the others wait, its progress rises to 1000 while the
   window computes nothing, the status line counts it done with its progress, the failed job
   says why, and the printer profile is the one the window computed. */
static void CheckBatchJob(const char* target, const char* folder)
{
    long size = 0;
    char* direct = ReadWhole(target, &size);
    CHECK(direct != NULL && size > 0);
    char copy[4500];
    snprintf(copy, sizeof copy, "%s.direct", target);
    FILE* out = fopen(copy, "wb");
    CHECK(out != NULL);
    if (out && direct) fwrite(direct, 1, (size_t)size, out);
    if (out) fclose(out);
    free(direct);

    CHECK(VhHostSend(kGlobalValue, 0, 1, 0, "BatchProfiling = 1") == 0);
    CHECK(VhHostSend(kGlobalValue, 0, 1, 0, "MaxProfilerThreads = 1") == 0);
    CHECK(ToWindow(kFileName, 0, 0, "FOGRA29L_A (edited).icc") == 0);
    VhHostClear();
    CHECK(ToWindow(kSave, 0, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kBatchOpen, VhHostAny);
    CHECK(m && m->target == 0 && m->value1 > 0);
    const int32_t batch = m ? m->value1 : 0;
    CHECK(BatchButtonOff(kBatchStart) && BatchButtonOff(kBatchStop));
    CHECK(BatchButtonOff(kBatchRemove) && BatchButtonOff(kBatchOptions));
    m = VhHostLast(kBatchJob, VhHostAny);
    CHECK(m && strcmp(m->text, "FOGRA29L_A (edited).icc") == 0 && m->value2 == 5);
    const int32_t job = m ? m->value1 : 0;
    const char* label = NULL;
    for (int i = 0; i < VhHostCount(); ++i)
        if (VhHostAt(i)->command == kBatchJobInfo && VhHostAt(i)->value2 == 1)
            label = VhHostAt(i)->text;
    CHECK(label && strcmp(label, "CMYK") == 0);
    CHECK(VhHostCountOf(kProgress, VhHostAny) == 0);
    CHECK(QueueLinkJobs(folder) == job + 1);
    /* The messages to the link window made passes too: the printer job started at the first. */
    int started = 0;
    int waiting[2] = {0, 0};
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* row = VhHostAt(i);
        if (row->command != 6106 || row->value2 != -2) continue;
        if (row->value1 == job && strcmp(row->text, "Starting...") == 0) started = 1;
        if (row->value1 > job && row->value1 <= job + 2 && strcmp(row->text, "Waiting...") == 0)
            waiting[row->value1 - job - 1] = 1;
    }
    CHECK(started);

    /* Passes as the program's idle messages make them, until the status line counts the jobs. */
    HostBatchRow rows[3];
    char status[256];
    int printerDone = 0;
    CHECK(HostBatchPasses(batch, job, 3, rows, status, sizeof status, "< {{PROFILE}} 1/3 - 100% >",
                          &printerDone));
    CHECK(printerDone);
    const char* failed = "< {{PROFILE}} 3/3 - 1 {{FAILED}} > [!] The profile could not be written";
    CHECK(strncmp(status, failed, strlen(failed)) == 0);
    CHECK(rows[0].falling == 0 && rows[0].last == 1000);
    CHECK((waiting[0] || rows[1].waited) && (waiting[1] || rows[2].waited));
    CHECK(rows[1].started && rows[1].falling == 0 && rows[1].last == 1000);
    CHECK(rows[2].started);
    const char* why = "[!] The profile could not be written to ";
    CHECK(strncmp(rows[2].text, why, strlen(why)) == 0);
    CHECK(VhHostCountOf(kProgress, VhHostAny) == 0);
    CheckSameProfile(target, copy);
    remove(copy);
    char failing[4300];
    snprintf(failing, sizeof failing, "%s/Failing.icc", folder);
    rmdir(failing);
    CHECK(VhHostSend(kGlobalValue, 0, 1, 0, "BatchProfiling = 0") == 0);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s engine-library chart.ti3\n", argv[0]);
        return 2;
    }
    const char* home = VhHostRunBeside(argv, "Pelto3 Presets.txt", kPresets);
    if (!home || VhHostLoad(argv[1]) != 0) return 1;
    const char* chart = argv[2];
    char folder[4200];
    snprintf(folder, sizeof folder, "%s/icc", getenv("XDG_DATA_HOME"));
    char target[4400];
    snprintf(target, sizeof target, "%s/FOGRA29L_A (edited).icc", folder);

    CHECK(VhHostStart("Pelto3") == 0);
    CHECK(VhHostSend(kGlobalValue, 0, 1, 0, "BatchProfiling = 0") == 0);
    gHandle = OpenWindow();
    CHECK(gHandle > 0);
    CHECK(ListedPosition("A") >= 0);
    CHECK(ListedPosition("B") >= 0);
    CHECK(ListedPosition("RGB only") < 0);

    /* Both data sets from the chart. */
    VhHostClear();
    CHECK(ToWindow(kLoadRef, 0, 0, chart) == 0);
    const VhHostMessage* m = VhHostLast(kLoadRef, VhHostAny);
    CHECK(m && strcmp(m->text, "FOGRA29L.ti3 (CMYK)") == 0);
    m = VhHostLast(kLoadMeas, VhHostAny);
    CHECK(m && strcmp(m->text, "FOGRA29L.ti3 (Lab)") == 0);
    m = VhHostLast(kRefPane, VhHostAny);
    CHECK(m && strlen(m->text) == (size_t)kPatches * 48);
    m = VhHostLast(kMeasPane, VhHostAny);
    CHECK(m && strlen(m->text) == (size_t)kPatches * 48);
    CHECK(EnableState(kSave) == 1);

    /* "A" chosen and edited: the change goes to "A (edited)". */
    const int a = ListedPosition("A");
    CHECK(a >= 0);
    CHECK(ToWindow(kPreset, a, 0, "") == 0);
    VhHostClear();
    CHECK(ToWindow(kGCR, 0, 0, "MaxK") == 0);
    CHECK(ListedPosition("A (edited)") >= 0);
    CHECK(ListedPosition("A") >= 0);
    CHECK(ToWindow(kSize, -1, 0, "") == 0);
    /* The program shows the page again: the controls follow the edited preset. */
    CHECK(ToWindow(kPageShown, 0, 0, "") == 0);
    m = VhHostLast(kFileName, VhHostAny);
    CHECK(m && strcmp(m->text, "FOGRA29L_A (edited).icc") == 0);

    /* The profile computed and written here. */
    VhHostClear();
    const int32_t saved = ToWindow(kSave, 0, 0, "");
    const VhHostMessage* alert = VhHostLast(kAlert, VhHostAny);
    CHECK(saved == 0);
    CHECK(alert == NULL);
    if (alert) fprintf(stderr, "alert: %s\n", alert->text);
    CheckProgress();
    CHECK(EnableState(kStop) == 0);
    CHECK(EnableState(kSave) == 1);
    CheckProfile(target);

    /* Cancel to the overwrite question: the file keeps its bytes, nothing is shown. */
    long before = 0, after = 0;
    char* old = ReadWhole(target, &before);
    VhHostSetQuestionAnswer(0);
    VhHostClear();
    CHECK(ToWindow(kSave, 0, 0, "") == 0);
    CHECK(VhHostCountOf(1004, VhHostAny) == 1);
    CHECK(VhHostLast(kAlert, VhHostAny) == NULL);
    char* now = ReadWhole(target, &after);
    CHECK(old && now && before == after && memcmp(old, now, (size_t)before) == 0);
    free(old);
    free(now);
    VhHostSetQuestionAnswer(1);

    /* A stop inside the third progress report under a new name: no file, nothing shown. */
    CHECK(ToWindow(kFileName, 0, 0, "Stopped.icc") == 0);
    VhHostClear();
    VhHostPostInside(kProgress, 3, kStop, gHandle, 0, 0, "");
    CHECK(ToWindow(kSave, 0, 0, "") == 0);
    CHECK(VhHostPosted());
    CHECK(VhHostLast(kAlert, VhHostAny) == NULL);
    CHECK(EnableState(kStop) == 0);
    CHECK(EnableState(kSave) == 1);
    CHECK(OtherFiles(folder, "FOGRA29L_A (edited).icc") == 0);
    CheckBatchJob(target, folder);

    /* Quit, stop, start again: the edited preset is listed, chosen and applied. */
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);
    CHECK(VhHostStart("Pelto3") == 0);
    gHandle = OpenWindow();
    const int edited = ListedPosition("A (edited)");
    CHECK(edited >= 0);
    CHECK(VhHostLast(kPreset, edited) != NULL && VhHostLast(kPreset, edited)->value2 == 0);
    m = VhHostLast(kGCR, VhHostAny);
    CHECK(m && strcmp(m->text, "MaxK") == 0);
    CheckSettingsImport(chart, target);
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);

    return gFailures ? 1 : 0;
}
