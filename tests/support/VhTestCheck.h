/* Checks for the test programs written in C: a failed check is reported and counted, and the
   program goes on; it ends with gFailures ? 1 : 0. One translation unit per program. */
#pragma once

#include <stdio.h>

static int gFailures = 0;

#define CHECK(condition)                                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
            ++gFailures;                                                                           \
        }                                                                                          \
    } while (0)
