// A stand-in for the engine library: it records what the program sends, and tests call its CallUI
// as the engine would. It keeps the values of the key = value requests (1013, 1016, 1018) in one
// store and answers a read at once through CallUI, as the engine does; it fills image requests
// (4963) with a known pattern, and it answers scripted messages at once through CallUI. With VH_STUB_ENGINE_LOG set it also writes every event as a line
// "<milliseconds> <event> ..." to that file; with VH_STUB_ENGINE_QUIT_FILE set it sends the
// program VhQuit on the first idle message after that file appears; with VH_STUB_ENGINE_QUITS set
// it answers VhQuit (12) with VhQuit at once, as the engine quits when asked. Built with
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
enum
{
    kMaxValues = 64,
    kMaxAnswers = 32
};

// A message the stub sends the program each time it receives the command "on".
typedef struct
{
    int32_t on;
    int32_t command;
    int32_t target;
    int32_t value1;
    int32_t value2;
    char text[kMaxText];
} Answer;

static Answer g_Answers[kMaxAnswers];
static int32_t g_AnswerCount;

STUB_EXPORT void StubAnswer(int32_t on, int32_t command, int32_t target, int32_t value1,
                            int32_t value2, const char* text)
{
    if (g_AnswerCount >= kMaxAnswers) return;
    Answer* answer = &g_Answers[g_AnswerCount++];
    answer->on = on;
    answer->command = command;
    answer->target = target;
    answer->value1 = value1;
    answer->value2 = value2;
    snprintf(answer->text, sizeof answer->text, "%s", text ? text : "");
}

typedef struct
{
    int32_t command;
    char key[kMaxText];
    char value[kMaxText];
} Value;

static Value g_Values[kMaxValues];
static int32_t g_ValueCount;

static Value* FindValue(int32_t command, const char* key)
{
    for (int32_t i = 0; i < g_ValueCount; ++i)
    {
        if (g_Values[i].command == command && strcmp(g_Values[i].key, key) == 0)
            return &g_Values[i];
    }
    return NULL;
}

// Writes "key = value" (value1 1) or answers "key = stored value" (value1 0).
static void KeyValue(int32_t command, int32_t target, int32_t value1, const char* text)
{
    char key[kMaxText];
    const char* separator = strstr(text, " = ");
    const size_t keyLength = separator ? (size_t)(separator - text) : strlen(text);
    snprintf(key, sizeof key, "%.*s", (int)keyLength, text);
    Value* value = FindValue(command, key);
    if (value1 == 1)
    {
        if (!value && g_ValueCount < kMaxValues)
        {
            value = &g_Values[g_ValueCount++];
            value->command = command;
            snprintf(value->key, sizeof value->key, "%s", key);
        }
        if (value)
            snprintf(value->value, sizeof value->value, "%s", separator ? separator + 3 : "");
        return;
    }
    if (value1 != 0) return;
    char answer[2 * kMaxText + 4];
    snprintf(answer, sizeof answer, "%s = %s", key, value ? value->value : "");
    CallUI(command, 0, answer, 0, target);
}

// "x0 y0 x1 y1 address size": the pixel at (x, y) gets the bytes x, y, x + y (low 8 bits), but
// only when the size is that of the rectangle's RGB rows.
static void FillImage(const char* text)
{
    long long x0, y0, x1, y1, size;
    unsigned long long address;
    if (sscanf(text, "%lld %lld %lld %lld %llu %lld", &x0, &y0, &x1, &y1, &address, &size) != 6)
        return;
    if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) * 3 != size) return;
    unsigned char* pixel = (unsigned char*)(uintptr_t)address;
    for (long long y = y0; y < y1; ++y)
    {
        for (long long x = x0; x < x1; ++x)
        {
            *pixel++ = (unsigned char)x;
            *pixel++ = (unsigned char)y;
            *pixel++ = (unsigned char)(x + y);
        }
    }
}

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
    if (command == 1013 || command == 1016 || command == 1018)
        KeyValue(command, target, value1, text ? text : "");
    if (command == 4963) FillImage(text ? text : "");
    for (int32_t i = 0; i < g_AnswerCount; ++i)
    {
        const Answer answer = g_Answers[i];
        if (answer.on == command)
            CallUI(answer.command, answer.value2, answer.text, answer.value1, answer.target);
    }
    const char* quits = getenv("VH_STUB_ENGINE_QUITS");
    if (command == 12 && quits && *quits)
    {
        Log("SendQuit");
        CallUI(12, 0, "", 0, 0);
    }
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
#ifndef VH_STUB_NO_CALLAPP
    g_ValueCount = 0;
    g_AnswerCount = 0;
#endif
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
