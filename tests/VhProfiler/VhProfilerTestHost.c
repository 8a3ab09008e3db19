/* A stand-in for the user-interface program: loads the engine library by path, binds the six
   exports by name and talks to the engine through them. Every result goes to standard output
   as a line starting with "host: ", so the driving test can tell it from the engine's debug
   lines. */
#include "VhProfilerDLL.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static VhAppInitFunc appInit;
static VhAppDeInitFunc appDeInit;
static VhSetCommFuncFunc setUICommFunc;
static VhSetCommFuncFunc setAppCommFunc;
static VhMessageFunc callUI;
static VhMessageFunc callApp;

static int32_t ReceiveUI(int32_t command, int32_t value2, const char* text, int32_t value1,
                         int32_t target)
{
    const char* shown = text ? text : "(null)";
    int length = (int)strlen(shown);
    /* An alert's or error's text ends with the source line where the error was made: left out. */
    const char* lineAt = command == 1001 || command == 1002 ? strstr(shown, ", ") : NULL;
    if (lineAt) length = (int)(lineAt - shown);
    printf("host: ui %d %d %d %d \"%.*s\"\n", command, target, value1, value2, length, shown);
    /* A request with a handle in value1 is answered inside the call, as the real program does. */
    if (command == 1003 && value1 > 0) printf("host: reply %d\n", callApp(1006, 0, "1", 1, value1));
    return 9;
}

static int32_t OtherEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                          int32_t target)
{
    (void)command, (void)value2, (void)text, (void)value1, (void)target;
    return 17;
}

static void* Bind(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) printf("host: missing %s\n", name);
    return symbol;
}

/* One start of an edition: the global values named after the edition are asked, then the engine
   stops. */
static int StartEdition(int count, char** arguments)
{
    setUICommFunc(&ReceiveUI);
    printf("host: init %s %d\n", arguments[0], appInit(arguments[0]));
    for (int i = 1; i < count; ++i)
        printf("host: asked %s %d\n", arguments[i], callApp(1018, 0, arguments[i], 0, 0));
    printf("host: deinit %d\n", appDeInit());
    setUICommFunc(NULL);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s library [edition [global value ...]]\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        printf("host: dlopen failed: %s\n", dlerror());
        return 1;
    }
    appInit = (VhAppInitFunc)Bind(library, "AppInit");
    appDeInit = (VhAppDeInitFunc)Bind(library, "AppDeInit");
    setUICommFunc = (VhSetCommFuncFunc)Bind(library, "SetUICommFunc");
    setAppCommFunc = (VhSetCommFuncFunc)Bind(library, "SetAppCommFunc");
    callUI = (VhMessageFunc)Bind(library, "CallUI");
    callApp = (VhMessageFunc)Bind(library, "CallApp");
    if (!appInit || !appDeInit || !setUICommFunc || !setAppCommFunc || !callUI || !callApp)
        return 1;
    if (argc > 2) return StartEdition(argc - 2, argv + 2);
    printf("host: internal entry bound %s\n", dlsym(library, "AppMessageEntry") ? "yes" : "no");

    printf("host: before init %d\n", callApp(0, 0, "", 0, 0));
    printf("host: ui function before %s\n", setUICommFunc(&ReceiveUI) ? "set" : "none");
    printf("host: init %d\n", appInit("Pelto3"));

    VhMessageFunc entry = setAppCommFunc(&OtherEntry);
    printf("host: engine entry installed %s\n", entry ? "yes" : "no");
    printf("host: replaced entry returns %s\n", setAppCommFunc(entry) == &OtherEntry ? "it" : "?");

    printf("host: idle %d\n", callApp(0, 0, "", 0, 0));
    printf("host: message %d\n", callApp(4200, 3, "text", 2, 1));
    printf("host: edition %d\n", callApp(1018, 0, "KelvanorOEM", 0, 0));
    printf("host: to ui %d\n", callUI(1001, 5, "Error=5 (x)", 10005, 0));
    printf("host: request %d\n", callUI(1003, 0, "Sure?", 5, 0));

    printf("host: second init %d\n", appInit("Pelto3"));
    printf("host: deinit %d\n", appDeInit());
    printf("host: after deinit %d\n", callApp(0, 0, "", 0, 0));
    printf("host: engine entry left %s\n", setAppCommFunc(NULL) ? "yes" : "no");

    /* Debug channels 0, 1, 3, 4 and 5 from the preferences, applied at the next start. */
    printf("host: start %d\n", appInit("Pelto3"));
    printf("host: set channels %d\n",
           callApp(1013, 0, "DebugSettings/SetDebugChannels = 59", 1, 0));
    printf("host: save %d\n", callApp(1012, 0, "", 0, 0));
    printf("host: stop %d\n", appDeInit());
    printf("host: restart %d\n", appInit("Pelto3"));
    printf("host: logged idle %d\n", callApp(0, 0, "", 0, 0));
    /* A failing handler: the module is not registered. */
    printf("host: module request %d\n", callApp(1019, 0, "Missing\tRead\tKey", 0, 0));
    printf("host: stop %d\n", appDeInit());
    setUICommFunc(NULL);

    /* The engine starts again in the same process, as the partner edition: its name holds
       "gorvi" only when the letter case is ignored. */
    printf("host: init again %d\n", appInit("Gorvi4"));
    setUICommFunc(&ReceiveUI);
    printf("host: edition %d\n", callApp(1018, 0, "KelvanorOEM", 0, 0));
    printf("host: name %d\n", callApp(1018, 0, "VhApplicationName", 0, 0));
    setUICommFunc(NULL);
    printf("host: deinit again %d\n", appDeInit());
    /* Kept loaded until the process ends, as the program does: the engine's process-wide
       records stay reachable for the leak checker. */
    return 0;
}
