/* A stand-in for the user-interface program, in C: loads the engine library by path, binds its
   six exports by name and talks to it through them, in a temporary home folder of its own. It
   records every message the engine sends, answers questions and file requests inside the call
   as the real program does, and can post a message of its own from inside a chosen message. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct VhHostMessage
    {
        int32_t command;
        int32_t target;
        int32_t value1;
        int32_t value2;
        char* text;
    } VhHostMessage;

    /* Makes a fresh home folder (mode 0700) and points HOME and the XDG folders into it; the
       path stays valid until the process ends, which removes the folder with all it holds. NULL
       when the folder cannot be made. */
    const char* VhHostMakeHome(void);

    /* The program's files lie beside its executable (shipped presets, test charts). On the first
       call the host makes a fresh home, copies its own executable into "program" there, writes
       the file beside the copy and runs the copy with the same arguments: the call then does not
       return. In the copy it returns the home folder, removed when the copy ends. NULL when any
       step fails. */
    const char* VhHostRunBeside(char** argv, const char* fileName, const char* text);

    /* dlopen of the library and the six exports bound; 0 on success, else a line on stderr. */
    int VhHostLoad(const char* libraryPath);
    /* Installs the recorder as the engine's user interface and starts the engine. */
    int32_t VhHostStart(const char* applicationName);
    /* Stops the engine and detaches the recorder, as the program's exit does. */
    int32_t VhHostStop(void);

    /* CallApp with the fields in their natural order. */
    int32_t VhHostSend(int32_t command, int32_t target, int32_t value1, int32_t value2,
                       const char* text);

    /* Recorded messages, oldest first; cleared by VhHostClear. */
    int VhHostCount(void);
    const VhHostMessage* VhHostAt(int index);
    void VhHostClear(void);
    /* The number of recorded messages with that command (and value1 unless value1 is
       VhHostAny). */
    int VhHostCountOf(int32_t command, int32_t value1);
    /* The last recorded message with that command (and value1 unless VhHostAny), or NULL. */
    const VhHostMessage* VhHostLast(int32_t command, int32_t value1);
    enum
    {
        VhHostAny = INT32_MIN
    };

    /* Reply 1006 to the handle in value1 of 1003 (yes/no) and 1004 (OK/cancel): value1 of the
       reply. Default 1. */
    void VhHostSetQuestionAnswer(int32_t answer);
    /* Reply 1006 with this path to 1007 and 1008 (file choice); NULL answers cancel. */
    void VhHostSetFileAnswer(const char* path);

    /* When the count-th message (from 1) with that command arrives after this call, the message
       is posted to the engine from inside that call. One post is armed at a time. */
    void VhHostPostInside(int32_t whenCommand, int count, int32_t command, int32_t target,
                          int32_t value1, int32_t value2, const char* text);
    /* Whether the armed post has been made. */
    int VhHostPosted(void);

#ifdef __cplusplus
}
#endif
