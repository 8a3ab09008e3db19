/* The device-link window driven through the engine library's exports, as the program drives it:
   colprof's FOGRA29 and TR003 profiles installed, the pair chosen from the grouped lists, a link
   proposed by the engine's automatic exception analysis, computed at grid 9 and saved into the
   colour-profile folder, read back with LittleCMS, the
   overwrite question refused, a stop inside the computation, and the link queued again with the
   batch profiler beside a job that fails. */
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
    kLinkOpen = 4230,
    kLinkSrc = 4231,
    kLinkDst = 4233,
    kLinkGrid = 4235,
    kLinkType = 4236,
    kLinkProgress = 4237,
    kLinkSave = 4238,
    kLinkStop = 4239,
    kLinkException = 4243,
    kLinkBlackPoint = 4244,
    kLinkTotalInk = 4250,
    kLinkFileName = 4254,
    kLinkAlert = 1001,
    kLinkShowError = 1002,
    kLinkSupports = 3,
    kLinkQuit = 12,
    kLinkGlobalValue = 1018,
    kLinkAutoOn = 0x10000000,
    kLinkAutoOff = 0x20000000
};

static int gLinkWindow;

static int32_t ToLinkWindow(int32_t command, int32_t value1, int32_t value2, const char* text)
{
    return VhHostSend(command, gLinkWindow, value1, value2, text);
}

/* The last enable state sent for a control: 1, 0, or -1 when none. */
static int LinkEnableState(int32_t control)
{
    for (int i = VhHostCount() - 1; i >= 0; --i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command == kLinkSupports && m->value1 == control && m->value2 == 0)
            return strcmp(m->text, "1") == 0;
    }
    return -1;
}

/* The list index of a file name in the last fill of a profile list, or -1. */
static int LinkListed(int32_t command, const char* name)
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

static int CopyLinkFile(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    FILE* out = in ? fopen(to, "wb") : NULL;
    char buffer[65536];
    size_t n = 0;
    int ok = in && out;
    while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = fwrite(buffer, 1, n, out) == n;
    if (in) fclose(in);
    if (out) ok = fclose(out) == 0 && ok;
    return ok;
}

static char* ReadLinkBytes(const char* path, long* size)
{
    FILE* in = fopen(path, "rb");
    if (!in) return NULL;
    fseek(in, 0, SEEK_END);
    *size = ftell(in);
    fseek(in, 0, SEEK_SET);
    char* bytes = malloc((size_t)*size + 1);
    if (bytes && fread(bytes, 1, (size_t)*size, in) != (size_t)*size) *size = -1;
    fclose(in);
    return bytes;
}

/* Entries of the folder other than the installed ones and keep. */
static int LinkOtherFiles(const char* folder, const char* keep)
{
    DIR* dir = opendir(folder);
    if (!dir) return 0;
    int count = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL)
    {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strcmp(name, keep) == 0 ||
            strcmp(name, "FOGRA29L.icc") == 0 || strcmp(name, "TR003.icc") == 0)
            continue;
        fprintf(stderr, "left in the profile folder: %s\n", name);
        ++count;
    }
    closedir(dir);
    return count;
}

/* LittleCMS opens the link as CMYK to CMYK and keeps the total ink of 2000 inputs. */
static void CheckLink(const char* path)
{
    cmsHPROFILE link = cmsOpenProfileFromFile(path, "r");
    CHECK(link != NULL);
    if (!link) return;
    CHECK(cmsGetDeviceClass(link) == cmsSigLinkClass);
    cmsHTRANSFORM transform =
        cmsCreateTransform(link, TYPE_CMYK_DBL, NULL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
    CHECK(transform != NULL);
    if (transform)
    {
        unsigned seed = 92;
        double worst = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            double in[4];
            double out[4];
            for (int c = 0; c < 4; ++c)
            {
                seed = seed * 1103515245u + 12345u;
                in[c] = (seed >> 8) % 10001 / 100.0;
            }
            cmsDoTransform(transform, in, out, 1);
            const double sum = out[0] + out[1] + out[2] + out[3];
            if (sum > worst) worst = sum;
        }
        CHECK(worst <= 300.5);
        if (worst > 300.5) fprintf(stderr, "total ink %f\n", worst);
        cmsDeleteTransform(transform);
    }
    cmsCloseProfile(link);
}

/* The link saved again with batch profiling and one worker thread, followed by a job whose
   target turns into a folder while it waits: the first computes while the second waits, the
   second fails saying why, the status line counts one failure and says it too, and the queued link
   is the one the window computed. */
static void CheckLinkBatchJobs(const char* folder, const char* name)
{
    char target[5000], copy[5100], failing[5000];
    snprintf(target, sizeof target, "%s/%s", folder, name);
    snprintf(copy, sizeof copy, "%s.direct", target);
    snprintf(failing, sizeof failing, "%s/Failing.icc", folder);
    long size = 0;
    char* direct = ReadLinkBytes(target, &size);
    FILE* out = fopen(copy, "wb");
    CHECK(direct && out);
    if (direct && out) fwrite(direct, 1, (size_t)size, out);
    if (out) fclose(out);
    free(direct);

    CHECK(VhHostSend(kLinkGlobalValue, 0, 1, 0, "BatchProfiling = 1") == 0);
    CHECK(VhHostSend(kLinkGlobalValue, 0, 1, 0, "MaxProfilerThreads = 1") == 0);
    CHECK(ToLinkWindow(kLinkFileName, 0, 0, name) == 0);
    VhHostClear();
    CHECK(ToLinkWindow(kLinkSave, 0, 0, "") == 0);
    CHECK(ToLinkWindow(kLinkFileName, 0, 0, "Failing.icc") == 0);
    CHECK(ToLinkWindow(kLinkSave, 0, 0, "") == 0);
    CHECK(mkdir(failing, 0700) == 0);
    const VhHostMessage* m = VhHostLast(6100, VhHostAny);
    CHECK(m && m->value1 > 0);
    const int32_t batch = m ? m->value1 : 0;
    CHECK(VhHostCountOf(6101, VhHostAny) == 2);
    m = VhHostLast(6101, VhHostAny);
    const int32_t second = m ? m->value1 : 0;
    CHECK(m && strcmp(m->text, "Failing.icc") == 0 && m->value2 == 1);
    int labels = 0;
    for (int i = 0; i < VhHostCount(); ++i)
        if (VhHostAt(i)->command == 6102 && VhHostAt(i)->value2 == 1)
            labels += strcmp(VhHostAt(i)->text, "CMYK-to-CMYK") == 0;
    CHECK(labels == 2);
    CHECK(VhHostCountOf(kLinkProgress, VhHostAny) == 0);

    HostBatchRow rows[2];
    char status[256];
    CHECK(HostBatchPasses(batch, second - 1, 2, rows, status, sizeof status, NULL, NULL));
    /* The failed job reads why, in its row and on the status line. */
    const char* why = "[!] The profile could not be written to ";
    const char* failed = "< {{PROFILE}} 2/2 - 1 {{FAILED}} > [!] The profile could not be written";
    CHECK(strncmp(status, failed, strlen(failed)) == 0);
    if (strncmp(status, failed, strlen(failed)) != 0) fprintf(stderr, "status: %s\n", status);
    CHECK(rows[0].started && rows[0].falling == 0 && rows[0].last == 1000);
    CHECK(rows[1].waited && rows[1].started);
    CHECK(strncmp(rows[1].text, why, strlen(why)) == 0);
    CheckSameProfile(target, copy);
    remove(copy);
    rmdir(failing);
    CHECK(VhHostSend(kLinkGlobalValue, 0, 1, 0, "BatchProfiling = 0") == 0);
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s engine-library fogra29.icc tr003.icc\n", argv[0]);
        return 2;
    }
    const char* home = VhHostRunBeside(argv, "Pelto3 Presets.txt", "");
    if (!home || VhHostLoad(argv[1]) != 0) return 1;
    char folder[4200];
    snprintf(folder, sizeof folder, "%s/icc", getenv("XDG_DATA_HOME"));
    mkdir(folder, 0700);
    char path[4400];
    snprintf(path, sizeof path, "%s/FOGRA29L.icc", folder);
    CHECK(CopyLinkFile(argv[2], path));
    snprintf(path, sizeof path, "%s/TR003.icc", folder);
    CHECK(CopyLinkFile(argv[3], path));

    CHECK(VhHostStart("Pelto3") == 0);
    CHECK(VhHostSend(kLinkGlobalValue, 0, 1, 0, "BatchProfiling = 0") == 0);
    VhHostClear();
    CHECK(VhHostSend(kLinkOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* open = VhHostLast(kLinkOpen, VhHostAny);
    CHECK(open != NULL);
    gLinkWindow = open ? open->value1 : 0;
    const int source = LinkListed(kLinkSrc, "FOGRA29L.icc");
    const int destination = LinkListed(kLinkDst, "TR003.icc");
    CHECK(source > 0);
    CHECK(destination > 0);

    CHECK(ToLinkWindow(kLinkSrc, source, 0, "") == 0);
    CHECK(ToLinkWindow(kLinkDst, destination, 0, "") == 0);
    CHECK(LinkEnableState(kLinkSave) == 1);
    /* The engine's own analysis, the device-link check, proposes exceptions for the pair. */
    VhHostClear();
    CHECK(ToLinkWindow(kLinkException, kLinkAutoOn | kLinkAutoOff, 0, "") == 0);
    const VhHostMessage* automatic = VhHostLast(kLinkException, VhHostAny);
    CHECK(automatic && (automatic->value1 & ~(kLinkAutoOn | kLinkAutoOff)) != 0);
    CHECK(ToLinkWindow(kLinkType, 1, 0, "") == 0);
    CHECK(ToLinkWindow(kLinkGrid, 9, 0, "") == 0);
    CHECK(ToLinkWindow(kLinkBlackPoint, 0, 0, "100 100 100 100 Auto") == 0);
    CHECK(ToLinkWindow(kLinkTotalInk, 0, 0, "300") == 0);
    CHECK(ToLinkWindow(kLinkException, 1 | 8, 0, "") == 0);

    /* The link computed and written here. */
    VhHostClear();
    CHECK(ToLinkWindow(kLinkSave, 0, 0, "") == 0);
    CHECK(VhHostLast(kLinkAlert, VhHostAny) == NULL);
    CHECK(VhHostLast(kLinkShowError, VhHostAny) == NULL);
    CHECK(VhHostCountOf(kLinkProgress, VhHostAny) >= 3);
    CHECK(LinkEnableState(kLinkStop) == 0);
    CHECK(LinkEnableState(kLinkSave) == 1);
    const VhHostMessage* named = VhHostLast(kLinkFileName, VhHostAny);
    CHECK(named != NULL);
    char name[512] = "";
    if (named) snprintf(name, sizeof name, "%s", named->text);
    char target[5000];
    snprintf(target, sizeof target, "%s/%s", folder, name);
    CheckLink(target);

    /* Cancel to the overwrite question: the file keeps its bytes, nothing is shown. */
    long before = 0, after = 0;
    char* old = ReadLinkBytes(target, &before);
    VhHostSetQuestionAnswer(0);
    VhHostClear();
    CHECK(ToLinkWindow(kLinkSave, 0, 0, "") == 0);
    CHECK(VhHostCountOf(1004, VhHostAny) == 1);
    CHECK(VhHostLast(kLinkAlert, VhHostAny) == NULL);
    CHECK(VhHostCountOf(kLinkProgress, VhHostAny) == 0);
    char* now = ReadLinkBytes(target, &after);
    CHECK(old && now && before == after && memcmp(old, now, (size_t)before) == 0);
    free(old);
    free(now);
    VhHostSetQuestionAnswer(1);

    /* A stop inside the third progress report under a new name: no file, nothing shown. */
    CHECK(ToLinkWindow(kLinkFileName, 0, 0, "Stopped.icc") == 0);
    VhHostClear();
    VhHostPostInside(kLinkProgress, 3, kLinkStop, gLinkWindow, 0, 0, "");
    CHECK(ToLinkWindow(kLinkSave, 0, 0, "") == 0);
    CHECK(VhHostPosted());
    CHECK(VhHostLast(kLinkAlert, VhHostAny) == NULL);
    CHECK(VhHostLast(kLinkShowError, VhHostAny) == NULL);
    CHECK(LinkEnableState(kLinkStop) == 0);
    CHECK(LinkEnableState(kLinkSave) == 1);
    CHECK(LinkOtherFiles(folder, name) == 0);
    CheckLinkBatchJobs(folder, name);

    CHECK(VhHostSend(kLinkQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);
    return gFailures ? 1 : 0;
}
