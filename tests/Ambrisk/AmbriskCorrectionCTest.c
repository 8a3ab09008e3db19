/* The measurement-correction functions from plain C: FOGRA29L read twice, averaged and smoothed,
   read back sample by sample and as CGATS text that LittleCMS loads, and as CxF3 that ArgyllCMS's
   cxf2ti3 reads. */
#include "AmbriskEngineApi.h"
#include "VhTestCheck.h"

#include <lcms2.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The caller owns the returned spec and frees it with VhFreeFileSpecRef. */
static VhFileSpecRef CorrectionSpec(const char* path)
{
    VhFileSpecRef spec = VhNewFileSpecRef();
    VhName2FileSpec(spec, path);
    return spec;
}

/* Serves twice: as the counter, and by its address as the user data that the listener must get
   back unchanged. */
static int gProgressCalls = 0;
static int32_t gLastProgress = -1;

/* Any result other than 0 stops the command, which then returns that same number. 56 is what the
   smoothing in main is expected to give back. */
static int32_t CancelAtOnce(int32_t value, int32_t maximum, void* userData)
{
    (void)value;
    (void)maximum;
    (void)userData;
    return 56;
}

static int32_t RecordProgress(int32_t value, int32_t maximum, void* userData)
{
    CHECK(maximum == 1000);
    CHECK(userData == &gProgressCalls);
    ++gProgressCalls;
    gLastProgress = value;
    return 0;
}

/* A handle without sets is valid: its figures are all 0 and there is no text to write. */
static void CheckNewObject(void)
{
    VhCorrectionRef fresh = VhNewVhCorrectionRef();
    CHECK(fresh != NULL);
    /* Preset to -1, so that the zeros checked below must have been written by the call. */
    int32_t figures[5] = {-1, -1, -1, -1, -1};
    CHECK(VhCorrectionGetDataInfo(fresh, &figures[0], &figures[1], &figures[2], &figures[3],
                                  &figures[4]) == 0);
    for (int i = 0; i < 5; ++i)
        CHECK(figures[i] == 0);
    int32_t length = -1;
    CHECK(VhCorrectionWriteToMemory(fresh, &length) == NULL);
    CHECK(length == 0);
    VhFreeVhCorrectionRef(fresh);
}

static void CheckNullHandles(VhFileSpecRef spec)
{
    int32_t length = -1;
    CHECK(VhDoCorrection(NULL, "Smooth", "", NULL, NULL) == 3);
    CHECK(VhCorrectionReadData(NULL, spec) == 3);
    CHECK(VhCorrectionWriteData(NULL, spec) == 3);
    CHECK(VhCorrectionGetDataInfo(NULL, NULL, NULL, NULL, NULL, NULL) == 3);
    CHECK(VhCorrectionGetDataSample(NULL, 0, 0, 0, NULL, NULL) == 3);
    CHECK(VhCorrectionSetData(NULL, 0, NULL, NULL) == 3);
    /* This function has no result code, so the failure shows as a null text and a length set from
       -1 to 0. */
    CHECK(VhCorrectionWriteToMemory(NULL, &length) == NULL);
    CHECK(length == 0);
    VhCorrectionRef correction = VhNewVhCorrectionRef();
    /* A valid handle with a null file spec gives the same code 3 as a null handle. */
    CHECK(VhCorrectionReadData(correction, NULL) == 3);
    CHECK(VhCorrectionWriteData(correction, NULL) == 3);
    VhFreeVhCorrectionRef(correction);
    /* Freeing null must simply return; there is no result to check. */
    VhFreeVhCorrectionRef(NULL);
}

/* The CGATS text of the handle loaded by LittleCMS: every sample's CMYK and Lab as ours. */
static void CheckCGATS(VhCorrectionRef correction, int32_t samples)
{
    int32_t length = -1;
    char* text = VhCorrectionWriteToMemory(correction, &length);
    CHECK(text != NULL && length > 0);
    if (!text) return;
    /* The length counts the text alone, so no zero byte may lie within it. */
    CHECK(memchr(text, 0, (size_t)length) == NULL);
    cmsHANDLE it8 = cmsIT8LoadFromMem(NULL, text, (cmsUInt32Number)length);
    CHECK(it8 != NULL);
    if (it8)
    {
        CHECK(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS") == samples);
        const char* names[7] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"};
        /* Counts the values that are off, not the largest difference. One check after the loops
           then stands for all 10395 comparisons, 1485 samples by 7 fields. */
        int worst = 0;
        for (int32_t i = 0; i < samples; ++i)
        {
            double device[4], lab[3];
            CHECK(VhCorrectionGetDataSample(correction, i, 4, 3, device, lab) == 0);
            for (int k = 0; k < 7; ++k)
            {
                char patch[16];
                /* Samples count from 0 here but the patches in the text from 1, so sample 0 is
                   looked up as patch "1". */
                snprintf(patch, sizeof patch, "%d", i + 1);
                /* The first four names are device channels and the rest Lab: k = 5 is LAB_A and
                   reads lab[1]. */
                const double ours = k < 4 ? device[k] : lab[k - 4];
                const double theirs = cmsIT8GetDataDbl(it8, patch, names[k]);
                /* The limit lets through values rounded to two decimals, which are off by at most
                   0.005. */
                if (fabs(ours - theirs) > 0.0051) ++worst;
            }
        }
        CHECK(worst == 0);
        cmsIT8Free(it8);
    }
    /* The text belongs to the caller and goes back through VhFreeMemory, while the LittleCMS
       handle has its own free function. */
    VhFreeMemory(text);
}

static void CheckCxF(VhCorrectionRef correction, const char* folder, int32_t samples)
{
    /* The format is an option that stays on the handle, so it is taken back at the end of this
       function. */
    CHECK(VhDoCorrection(correction, "Format", "cxf", NULL, NULL) == 0);
    int32_t length = -1;
    char* text = VhCorrectionWriteToMemory(correction, &length);
    CHECK(text != NULL && length > 0);
    if (!text) return;
    char path[1024], command[4096], ti3[1024];
    snprintf(path, sizeof path, "%s/corrected.cxf", folder);
    /* Has no extension because cxf2ti3 adds .ti3 itself; it is appended below before the result is
       opened. */
    snprintf(ti3, sizeof ti3, "%s/fromcxf", folder);
    FILE* file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file)
    {
        fwrite(text, 1, (size_t)length, file);
        fclose(file);
    }
    VhFreeMemory(text);
    snprintf(command, sizeof command, "cxf2ti3 '%s' '%s' > /dev/null 2>&1", path, ti3);
    CHECK(system(command) == 0);
    strcat(ti3, ".ti3");
    cmsHANDLE it8 = cmsIT8LoadFromFile(NULL, ti3);
    CHECK(it8 != NULL);
    if (it8)
    {
        CHECK(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS") == samples);
        cmsIT8Free(it8);
    }
    /* An unknown format is accepted when it is set and fails only on writing, with a null text and
       length 0. */
    CHECK(VhDoCorrection(correction, "Format", "PDF", NULL, NULL) == 0);
    length = -1;
    CHECK(VhCorrectionWriteToMemory(correction, &length) == NULL);
    CHECK(length == 0);
    CHECK(VhDoCorrection(correction, "Format", "", NULL, NULL) == 0);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s measurements.ti3 folder\n", argv[0]);
        return 2;
    }
    VhFileSpecRef spec = CorrectionSpec(argv[1]);
    CheckNewObject();
    CheckNullHandles(spec);

    VhCorrectionRef correction = VhNewVhCorrectionRef();
    CHECK(VhCorrectionReadData(correction, spec) == 0);
    /* Reading adds a set instead of replacing the first, so the averaging below has two sets to
       work on. */
    CHECK(VhCorrectionReadData(correction, spec) == 0);
    CHECK(VhDoCorrection(correction, "AveragingMode", "Median", NULL, NULL) == 0);
    CHECK(VhDoCorrection(correction, "Averaging", "", NULL, NULL) == 0);
    CHECK(VhDoCorrection(correction, "SmoothAmount", "30", NULL, NULL) == 0);
    CHECK(VhDoCorrection(correction, "Smooth", "", NULL, NULL) == 0);

    int32_t samples = 0, deviceChannels = 0, measuredChannels = 0, deviceType = 0, labType = 0;
    CHECK(VhCorrectionGetDataInfo(correction, &samples, &deviceChannels, &measuredChannels,
                                  &deviceType, &labType) == 0);
    CHECK(samples == 1485);
    CHECK(deviceChannels == 4 && measuredChannels == 3);
    /* The type packs its four letters with the first in the highest byte: C is 43, M is 4D, Y is
       59 and K is 4B. */
    CHECK(deviceType == 0x434D594B); /* 'CMYK' */
    CHECK(labType == 0x4C616220);    /* 'Lab ' */

    double device[4] = {-1, -1, -1, -1}, lab[3] = {-1, -1, -1};
    /* Asking for 3 channels of four-channel data is refused with 23. */
    CHECK(VhCorrectionGetDataSample(correction, 0, 3, 3, device, lab) == 23);
    /* A channel count of 0 leaves that side out. The -1 still in device[0] shows that neither this
       call nor the refused one before it wrote there. */
    CHECK(VhCorrectionGetDataSample(correction, 1, 0, 3, device, lab) == 0);
    CHECK(device[0] == -1);
    CHECK(lab[0] > 80.0 && lab[0] < 95.0);
    CHECK(VhCorrectionGetDataSample(correction, 1, 4, 3, NULL, lab) == 0);
    /* Valid samples run from 0 to 1484, so 1485 is the first one out of range. */
    CHECK(VhCorrectionGetDataSample(correction, 1485, 4, 3, device, lab) == 7);

    /* A cancelled smoothing leaves the sets as they were. */
    double before[3], after[3];
    CHECK(VhCorrectionGetDataSample(correction, 100, 0, 3, NULL, before) == 0);
    /* The amount differs from the 30 used before, so a smoothing that went on despite the listener
       would be likely to show in the sample. */
    CHECK(VhDoCorrection(correction, "SmoothAmount", "100", NULL, NULL) == 0);
    CHECK(VhDoCorrection(correction, "Smooth", "", CancelAtOnce, NULL) == 56);
    CHECK(VhCorrectionGetDataSample(correction, 100, 0, 3, NULL, after) == 0);
    /* Compared byte by byte, as a cancelled command may not change even the last bit. */
    CHECK(memcmp(before, after, sizeof before) == 0);

    /* With a listener the progress glides to the end. */
    CHECK(VhDoCorrection(correction, "Brightener", "", RecordProgress, &gProgressCalls) == 0);
    CHECK(gProgressCalls > 0);
    CHECK(gLastProgress == 1000);

    /* Needs the default format, which CheckCxF changes and then restores. */
    CheckCGATS(correction, samples);
    CheckCxF(correction, argv[2], samples);

    VhFreeVhCorrectionRef(correction);
    VhFreeFileSpecRef(spec);
    if (gFailures) fprintf(stderr, "%d checks failed\n", gFailures);
    /* The exit code is 1 if any check failed and 0 if none did; 2 is kept for wrong arguments. */
    return gFailures ? 1 : 0;
}
