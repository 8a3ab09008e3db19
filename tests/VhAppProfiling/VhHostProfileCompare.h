/* The batch road for the C hosts: passes of the batch profiler, and the comparison of a batch
   job's profile with the one the window computed itself (LittleCMS reads the tags). */
#pragma once

#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <lcms2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The raw text tag of the profile without the line that holds the key; NULL without the tag. */
static inline char* TagTextWithout(cmsHPROFILE profile, cmsTagSignature signature, const char* key)
{
    const cmsUInt32Number length = cmsReadRawTag(profile, signature, NULL, 0);
    if (length <= 8) return NULL;
    char* raw = calloc(length + 1, 1);
    cmsReadRawTag(profile, signature, raw, length);
    char* at = strstr(raw + 8, key);
    if (at)
    {
        char* end = strchr(at, '\n');
        memmove(at, end ? end + 1 : at + strlen(at), strlen(end ? end + 1 : at + strlen(at)) + 1);
    }
    return raw;
}

/* A batch job's profile equals the window's own but for the creation dates (header and the
   measurement data in 'targ'), the profile ID and the computation time in 'Info': the same
   header otherwise, the same tags with the same bytes. */
static inline void CheckSameProfile(const char* batch, const char* direct)
{
    unsigned char headers[2][128];
    const char* paths[2] = {batch, direct};
    for (int k = 0; k < 2; ++k)
    {
        FILE* in = fopen(paths[k], "rb");
        CHECK(in != NULL && fread(headers[k], 1, 128, in) == 128);
        if (in) fclose(in);
    }
    /* Size 0-3, date 24-35 and ID 84-99 may differ. */
    CHECK(memcmp(headers[0] + 4, headers[1] + 4, 20) == 0);
    CHECK(memcmp(headers[0] + 36, headers[1] + 36, 48) == 0);
    CHECK(memcmp(headers[0] + 100, headers[1] + 100, 28) == 0);
    cmsHPROFILE one = cmsOpenProfileFromFile(batch, "r");
    cmsHPROFILE two = cmsOpenProfileFromFile(direct, "r");
    CHECK(one && two);
    if (!one || !two) return;
    const cmsInt32Number count = cmsGetTagCount(one);
    CHECK(count > 0 && count == cmsGetTagCount(two));
    for (cmsInt32Number i = 0; i < count && count == cmsGetTagCount(two); ++i)
    {
        const cmsTagSignature signature = cmsGetTagSignature(one, (cmsUInt32Number)i);
        CHECK(signature == cmsGetTagSignature(two, (cmsUInt32Number)i));
        const int info = signature == (cmsTagSignature)0x496E666FU;   /* 'Info' */
        const int target = signature == (cmsTagSignature)0x74617267U; /* 'targ' */
        if (info || target)
        {
            const char* key = info ? "ProfilingTime" : "CREATED";
            char* first = TagTextWithout(one, signature, key);
            char* second = TagTextWithout(two, signature, key);
            CHECK(first && second && strcmp(first + 8, second + 8) == 0);
            free(first);
            free(second);
            continue;
        }
        const cmsUInt32Number size = cmsReadRawTag(one, signature, NULL, 0);
        CHECK(size > 0 && size == cmsReadRawTag(two, signature, NULL, 0));
        char* first = calloc(size + 1, 1);
        char* second = calloc(size + 1, 1);
        cmsReadRawTag(one, signature, first, size);
        cmsReadRawTag(two, signature, second, size);
        if (memcmp(first, second, size) != 0)
        {
            cmsUInt32Number at = 0;
            while (at < size && first[at] == second[at])
                ++at;
            fprintf(stderr, "tag %08x differs at %u: %.60s | %.60s\n", (unsigned)signature, at,
                    first + (at > 20 ? at - 20 : 0), second + (at > 20 ? at - 20 : 0));
        }
        CHECK(memcmp(first, second, size) == 0);
        free(first);
        free(second);
    }
    cmsCloseProfile(one);
    cmsCloseProfile(two);
}

/* One batch job's row as the passes showed it. */
typedef struct HostBatchRow
{
    int started;    /* "Starting..." was shown */
    int waited;     /* "Waiting..." was shown */
    int falling;    /* progress values below an earlier one */
    int last;       /* the last progress value, -1 before any */
    char text[128]; /* the last text shown with progress -2 */
} HostBatchRow;

/* Makes passes of the batch profiler as the program's idle messages do, until the status line
   (6107) counts every one of the count jobs done; fills the rows of the jobs first to
   first + count - 1 and the last status line, and sets *seen when a status line starting with
   watched was shown (both may be NULL). 1 when the jobs were done. */
static inline int HostBatchPasses(int32_t batch, int32_t first, int count, HostBatchRow* rows,
                                  char* status, size_t statusSize, const char* watched, int* seen)
{
    char done[32];
    snprintf(done, sizeof done, " %d/%d", count, count);
    for (int k = 0; k < count; ++k)
    {
        memset(&rows[k], 0, sizeof rows[k]);
        rows[k].last = -1;
    }
    status[0] = 0;
    for (int pass = 0; pass < 200000; ++pass)
    {
        VhHostClear();
        CHECK(VhHostSend(0, batch, 0, 0, "") == 0);
        int finished = 0;
        for (int i = 0; i < VhHostCount(); ++i)
        {
            const VhHostMessage* m = VhHostAt(i);
            if (m->command == 6107)
            {
                snprintf(status, statusSize, "%s", m->text);
                if (watched && seen && strncmp(m->text, watched, strlen(watched)) == 0) *seen = 1;
                finished = strstr(m->text, done) != NULL;
            }
            if (m->command != 6106 || m->value1 < first || m->value1 >= first + count) continue;
            HostBatchRow* row = &rows[m->value1 - first];
            if (m->value2 == -2)
            {
                snprintf(row->text, sizeof row->text, "%s", m->text);
                if (strcmp(m->text, "Starting...") == 0) row->started = 1;
                if (strcmp(m->text, "Waiting...") == 0) row->waited = 1;
            }
            if (m->value2 >= 0 && m->value2 < row->last) ++row->falling;
            if (m->value2 >= 0) row->last = m->value2;
        }
        if (finished) return 1;
        usleep(5000);
    }
    return 0;
}
