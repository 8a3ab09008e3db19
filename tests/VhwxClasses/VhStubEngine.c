// A stand-in for the engine library: it records what the program sends, and tests call its CallUI
// as the engine would. With VH_STUB_ENGINE_LOG set it also writes every event as a line
// "<milliseconds> <event> ..." to that file; with VH_STUB_ENGINE_QUIT_FILE set it sends the
// program VhQuit on the first idle message after that file appears. Built with
// VH_STUB_NO_CALLAPP it lacks the CallApp export.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define STUB_EXPORT __attribute__((visibility("default")))

typedef int32_t (*MessageFunc)(int32_t command, int32_t value2, const char* text, int32_t value1,
                               int32_t target);

enum
{
    kMaxRecords = 2048,
    kMaxText = 1024
};

typedef struct
{
    int32_t command;
    int32_t target;
    int32_t value1;
    int32_t value2;
    // CallUI calls running when the message arrived.
    int32_t depth;
    char text[kMaxText];
} Record;

static Record g_Records[kMaxRecords];
static int32_t g_Count;
static int32_t g_Dropped;
static MessageFunc g_UIFunction;
static MessageFunc g_AppFunction;
static int32_t g_Depth;
static int32_t g_InitCount;
static int32_t g_DeInitCount;

static void Log(const char* format, ...)
{
    const char* path = getenv("VH_STUB_ENGINE_LOG");
    if (!path || !*path) return;
    FILE* file = fopen(path, "a");
    if (!file) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(file, "%lld ", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

STUB_EXPORT int32_t AppInit(const char* name)
{
    ++g_InitCount;
    Log("AppInit %s", name ? name : "(null)");
    // The engine writes numbers as text; the program's locale decides their decimal point.
    char number[32];
    snprintf(number, sizeof number, "%.1f", 0.5);
    Log("Number %s", number);
    return 0;
}

STUB_EXPORT int32_t AppDeInit(void)
{
    ++g_DeInitCount;
    Log("AppDeInit");
    return 0;
}

STUB_EXPORT MessageFunc SetUICommFunc(MessageFunc function)
{
    MessageFunc previous = g_UIFunction;
    g_UIFunction = function;
    Log("SetUICommFunc %s", function ? "set" : "null");
    return previous;
}

STUB_EXPORT int32_t CallUI(int32_t command, int32_t value2, const char* text, int32_t value1,
                           int32_t target)
{
    if (!g_UIFunction) return 1;
    ++g_Depth;
    const int32_t result = g_UIFunction(command, value2, text, value1, target);
    --g_Depth;
    return result;
}

STUB_EXPORT MessageFunc SetAppCommFunc(MessageFunc function)
{
    MessageFunc previous = g_AppFunction;
    g_AppFunction = function;
    return previous;
}

#ifndef VH_STUB_NO_CALLAPP
STUB_EXPORT int32_t CallApp(int32_t command, int32_t value2, const char* text, int32_t value1,
                            int32_t target)
{
    if (g_Count < kMaxRecords)
    {
        Record* record = &g_Records[g_Count++];
        record->command = command;
        record->target = target;
        record->value1 = value1;
        record->value2 = value2;
        record->depth = g_Depth;
        snprintf(record->text, sizeof record->text, "%s", text ? text : "");
    }
    else
        ++g_Dropped;
    Log("CallApp %d %d %d %d \"%s\"", command, target, value1, value2, text ? text : "");
    const char* quitFile = getenv("VH_STUB_ENGINE_QUIT_FILE");
    if (command == 0 && quitFile && *quitFile && access(quitFile, F_OK) == 0)
    {
        Log("SendQuit");
        CallUI(12, 0, "", 0, 0);
    }
    return 0;
}
#endif

STUB_EXPORT void StubReset(void)
{
    g_Count = 0;
    g_Dropped = 0;
}

STUB_EXPORT int32_t StubGetCount(void)
{
    return g_Dropped ? -1 : g_Count;
}

// Fields in the order command, target, value1, value2, depth; 0 for an index out of range.
STUB_EXPORT int32_t StubGetRecord(int32_t index, int32_t* fields, char* text, int32_t textSize)
{
    if (index < 0 || index >= g_Count || !fields || !text || textSize <= 0) return 0;
    const Record* record = &g_Records[index];
    fields[0] = record->command;
    fields[1] = record->target;
    fields[2] = record->value1;
    fields[3] = record->value2;
    fields[4] = record->depth;
    snprintf(text, (size_t)textSize, "%s", record->text);
    return 1;
}

STUB_EXPORT int32_t StubGetInitCount(void)
{
    return g_InitCount;
}

STUB_EXPORT int32_t StubGetDeInitCount(void)
{
    return g_DeInitCount;
}

__attribute__((destructor)) static void Unloaded(void)
{
    Log("Unloaded");
}
