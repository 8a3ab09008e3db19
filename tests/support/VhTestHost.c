/* nftw, with the POSIX calls the rest uses. */
#define _XOPEN_SOURCE 700

#include "VhTestHost.h"

#include <dlfcn.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The argument order is command, value2, text, value1, target, whereas Record and VhHostSend take
   command, target, value1, value2, text. The numbers share one type, so the compiler does not
   notice a mix-up. */
typedef int32_t (*MessageFunc)(int32_t command, int32_t value2, const char* text, int32_t value1,
                               int32_t target);
typedef int32_t (*InitFunc)(const char* applicationName);
typedef int32_t (*DeInitFunc)(void);
typedef MessageFunc (*SetCommFunc)(MessageFunc function);

/* Filled by VhHostLoad and called without a check elsewhere, so a successful load has to come
   before start, send and stop. */
static InitFunc gAppInit;
static DeInitFunc gAppDeInit;
static SetCommFunc gSetUICommFunc;
static SetCommFunc gSetAppCommFunc;
static MessageFunc gCallUI;
static MessageFunc gCallApp;

/* A growing array that owns the text of each message. Growth may move it, so a pointer from
   VhHostAt or VhHostLast holds only until the next message is recorded. */
static VhHostMessage* gMessages;
static int gCount;
static int gCapacity;

static int32_t gQuestionAnswer = 1;
/* An owned copy, or null for a file question that is answered as cancelled. */
static char* gFileAnswer;

static struct
{
    int armed;
    int done;
    int32_t whenCommand;
    /* Matching messages still to come before the post is sent; with 2, the second match sends it. */
    int remaining;
    int32_t command, target, value1, value2;
    char* text;
} gPost;

/* Gives an owned copy that is never null: null text becomes an empty string, and a failed
   allocation ends the program. */
static char* CopyText(const char* text)
{
    const size_t length = text ? strlen(text) : 0;
    char* copy = malloc(length + 1);
    if (!copy) abort();
    memcpy(copy, text ? text : "", length);
    copy[length] = 0;
    return copy;
}

static void Record(int32_t command, int32_t target, int32_t value1, int32_t value2,
                   const char* text)
{
    if (gCount == gCapacity)
    {
        /* Capacity runs 256, 512, 1024 and so on. At the first message count and capacity are both
           0, so the array is created here as well. */
        gCapacity = gCapacity ? 2 * gCapacity : 256;
        gMessages = realloc(gMessages, sizeof(VhHostMessage) * (size_t)gCapacity);
        if (!gMessages) abort();
    }
    VhHostMessage* message = &gMessages[gCount++];
    message->command = command;
    message->target = target;
    message->value1 = value1;
    message->value2 = value2;
    message->text = CopyText(text);
}

/* The engine calls this for its messages to the UI. It answers from inside the call, so the engine
   is entered again before its own send has returned, and this function may run nested. */
static int32_t Receive(int32_t command, int32_t value2, const char* text, int32_t value1,
                       int32_t target)
{
    /* Recorded before any answer goes out, so the list keeps a message ahead of those that its
       answer causes. */
    Record(command, target, value1, value2, text);
    /* A positive value1 identifies the question and goes back as the target of the answer 1006. A
       1003 with value1 = 5 is answered by 1006 to target 5, with the preset answer as value1. */
    if ((command == 1003 || command == 1004) && value1 > 0)
        gCallApp(1006, 0, "", gQuestionAnswer, value1);
    else if ((command == 1007 || command == 1008) && value1 > 0)
        gCallApp(1006, 0, gFileAnswer ? gFileAnswer : "", gFileAnswer ? 1 : 0, value1);
    if (gPost.armed && !gPost.done && command == gPost.whenCommand && --gPost.remaining == 0)
    {
        /* Marked as done before the call, because the posted message can bring the same command
           back here and must not be sent a second time. */
        gPost.done = 1;
        gCallApp(gPost.command, gPost.value2, gPost.text, gPost.value1, gPost.target);
    }
    return 0;
}

/* The homes this process made (or was handed by the run beside), removed with all they hold when
   it ends: every test run made a few, and they stayed in the temporary folder. */
enum
{
    MaxHomes = 8
};
static char* gHomes[MaxHomes];
static int gHomeCount;

/* Returns 0 even if an entry could not be removed, since another value would stop the walk. */
static int RemoveEntry(const char* path, const struct stat* info, int flag, struct FTW* walk)
{
    (void)info;
    (void)flag;
    (void)walk;
    remove(path);
    return 0;
}

static void RemoveHomes(void)
{
    for (int i = 0; i < gHomeCount; ++i)
    {
        /* FTW_DEPTH visits the contents before their folder, as remove() deletes only empty
           folders. FTW_PHYS keeps the walk from following symbolic links out of the home. */
        nftw(gHomes[i], RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        free(gHomes[i]);
    }
    gHomeCount = 0;
}

static void RemoveAtExit(const char* home)
{
    /* Homes beyond MaxHomes are not noted and so stay on disk. The exit handler is registered with
       the first home only. */
    if (gHomeCount == MaxHomes) return;
    if (gHomeCount == 0) atexit(RemoveHomes);
    gHomes[gHomeCount++] = CopyText(home);
}

const char* VhHostMakeHome(void)
{
    /* The result points to this buffer, so the next call overwrites it; a caller that needs the
       path longer has to copy it. */
    static char home[PATH_MAX];
    const char* base = getenv("TMPDIR");
    snprintf(home, sizeof home, "%s/vhhost-XXXXXX", base && *base ? base : "/tmp");
    /* mkdtemp replaces the X characters in place, so from here on the buffer holds the real path. */
    if (!mkdtemp(home)) return NULL;
    RemoveAtExit(home);
    /* The second entry must keep its place, because the loop creates the parent .local at index 1.
       The first entry is the home itself, which exists already, so its mkdir changes nothing. */
    static const char* const folders[][2] = {{"HOME", ""},
                                             {"XDG_DATA_HOME", "/.local/share"},
                                             {"XDG_CONFIG_HOME", "/.config"},
                                             {"XDG_CACHE_HOME", "/.cache"},
                                             {"XDG_DOCUMENTS_DIR", "/Documents"}};
    for (size_t i = 0; i < sizeof folders / sizeof folders[0]; ++i)
    {
        char path[PATH_MAX + 32];
        snprintf(path, sizeof path, "%s%s", home, folders[i][1]);
        /* ".local/share" needs its parent first. */
        if (i == 1)
        {
            char parent[PATH_MAX + 32];
            snprintf(parent, sizeof parent, "%s/.local", home);
            mkdir(parent, 0700);
        }
        mkdir(path, 0700);
        setenv(folders[i][0], path, 1);
    }
    return home;
}

static int CopyFile(const char* from, const char* to, mode_t mode)
{
    FILE* in = fopen(from, "rb");
    if (!in) return 1;
    FILE* out = fopen(to, "wb");
    if (!out)
    {
        fclose(in);
        return 1;
    }
    char buffer[65536];
    size_t n;
    int failed = 0;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        failed |= fwrite(buffer, 1, n, out) != n;
    failed |= ferror(in);
    fclose(in);
    /* Buffered data may be written only on closing, so a full disk can show up here for the first
       time. */
    failed |= fclose(out) != 0;
    return failed || chmod(to, mode) != 0;
}

/* Restarts the program from a copy that has the given file beside it. The first run makes a home,
   writes both files and executes the copy; the second run finds the marker in the environment and
   gets the home back. Whatever the caller does before this call therefore happens twice. Null
   means that a step failed. */
const char* VhHostRunBeside(char** argv, const char* fileName, const char* text)
{
    static const char* const marker = "VH_TEST_HOST_BESIDE";
    const char* home = getenv(marker);
    if (home && *home)
    {
        /* Executing the copy discards the exit handlers of the first run, so the second run has to
           take over the clean-up. */
        RemoveAtExit(home);
        return home;
    }
    home = VhHostMakeHome();
    if (!home) return NULL;
    char folder[PATH_MAX + 16];
    char copy[PATH_MAX + 64];
    char file[PATH_MAX + 300];
    snprintf(folder, sizeof folder, "%s/program", home);
    snprintf(copy, sizeof copy, "%s/host", folder);
    snprintf(file, sizeof file, "%s/%s", folder, fileName);
    if (mkdir(folder, 0700) != 0 || CopyFile("/proc/self/exe", copy, 0700) != 0) return NULL;
    FILE* out = fopen(file, "wb");
    if (!out) return NULL;
    const int failed = fputs(text, out) < 0;
    if (fclose(out) != 0 || failed) return NULL;
    setenv(marker, home, 1);
    /* Output still in the stdio buffers would be lost when execv replaces the process. */
    fflush(NULL);
    execv(copy, argv);
    fprintf(stderr, "host: cannot run the copy %s\n", copy);
    return NULL;
}

static void* Bind(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) fprintf(stderr, "host: the engine library lacks %s\n", name);
    return symbol;
}

int VhHostLoad(const char* libraryPath)
{
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        fprintf(stderr, "host: dlopen failed: %s\n", dlerror());
        return 1;
    }
    /* The names are all looked up before the result is checked, so one run reports each symbol
       that is missing. Returns 0 only if none is. */
    gAppInit = (InitFunc)Bind(library, "AppInit");
    gAppDeInit = (DeInitFunc)Bind(library, "AppDeInit");
    gSetUICommFunc = (SetCommFunc)Bind(library, "SetUICommFunc");
    gSetAppCommFunc = (SetCommFunc)Bind(library, "SetAppCommFunc");
    gCallUI = (MessageFunc)Bind(library, "CallUI");
    gCallApp = (MessageFunc)Bind(library, "CallApp");
    return gAppInit && gAppDeInit && gSetUICommFunc && gSetAppCommFunc && gCallUI && gCallApp ? 0
                                                                                              : 1;
}

int32_t VhHostStart(const char* applicationName)
{
    /* Set before AppInit, so that messages sent during start-up are recorded; VhHostStop likewise
       removes it only after AppDeInit. */
    gSetUICommFunc(&Receive);
    return gAppInit(applicationName);
}

int32_t VhHostStop(void)
{
    const int32_t result = gAppDeInit();
    gSetUICommFunc(NULL);
    return result;
}

int32_t VhHostSend(int32_t command, int32_t target, int32_t value1, int32_t value2,
                   const char* text)
{
    return gCallApp(command, value2, text ? text : "", value1, target);
}

int VhHostCount(void)
{
    return gCount;
}

const VhHostMessage* VhHostAt(int index)
{
    return index >= 0 && index < gCount ? &gMessages[index] : NULL;
}

/* Frees the texts but keeps the array and its capacity for the next messages. Message pointers
   obtained earlier must not be used after this. */
void VhHostClear(void)
{
    for (int i = 0; i < gCount; ++i)
        free(gMessages[i].text);
    gCount = 0;
}

/* Counts recorded messages with this command; VhHostAny as value1 accepts any value there. */
int VhHostCountOf(int32_t command, int32_t value1)
{
    int count = 0;
    for (int i = 0; i < gCount; ++i)
        if (gMessages[i].command == command &&
            (value1 == VhHostAny || gMessages[i].value1 == value1))
            ++count;
    return count;
}

const VhHostMessage* VhHostLast(int32_t command, int32_t value1)
{
    /* Searches from the end, so the newest match is found first; null means there is none. */
    for (int i = gCount - 1; i >= 0; --i)
        if (gMessages[i].command == command &&
            (value1 == VhHostAny || gMessages[i].value1 == value1))
            return &gMessages[i];
    return NULL;
}

void VhHostSetQuestionAnswer(int32_t answer)
{
    gQuestionAnswer = answer;
}

void VhHostSetFileAnswer(const char* path)
{
    free(gFileAnswer);
    gFileAnswer = path ? CopyText(path) : NULL;
}

/* Arms a message to be sent from inside Receive at the count-th matching command from now on.
   There is one slot: a new call replaces the earlier post, whether or not it was sent, and
   VhHostPosted starts again at 0. */
void VhHostPostInside(int32_t whenCommand, int count, int32_t command, int32_t target,
                      int32_t value1, int32_t value2, const char* text)
{
    free(gPost.text);
    gPost.armed = 1;
    gPost.done = 0;
    gPost.whenCommand = whenCommand;
    gPost.remaining = count;
    gPost.command = command;
    gPost.target = target;
    gPost.value1 = value1;
    gPost.value2 = value2;
    gPost.text = CopyText(text);
}

int VhHostPosted(void)
{
    return gPost.done;
}
