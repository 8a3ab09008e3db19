/* The ink-saving window through the engine library's exports: the installed CMYK printer profiles
   listed, an edited preset exported to a ".sicfg" file with a path and through the file dialog,
   and the window closed. */
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Several numbers serve in both directions: the open command is sent to target 0, and its answer
   under the same number carries the new window's handle in value1. */
enum
{
    kInkSaveOpen = 4280,
    kInkSaveSource = 4233,
    kInkSaveSave = 4238,
    kInkSavePreset = 4249,
    kInkSaveMethod = 4281,
    kInkSaveNotice = 1000,
    kInkSaveClose = 1101,
    kInkSaveSaveDialog = 1007,
    kInkSaveSupports = 3,
    kInkSaveQuit = 12
};

/* The preset is read-only with InkSaveMode 2. The test sets method 3, so the exported name and
   mode both show whether the edited copy was written rather than this one. */
static const char* const kInkSaveHostPresets =
    "InkSavePresets =\n{\n"
    "\tF =\n\t{\n\t\tName = Fixed\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = CMYK\n"
    "\t\tInkSaveMode = 2\n\t\tInkTotal = 300 Auto\n\t}\n"
    "}\n";

/* Returns 1 only when both files open, each write is complete and the closing fclose succeeds. The
   close counts because buffered bytes may reach the disk only then. */
static int InkSaveCopy(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    if (!in) return 0;
    FILE* out = fopen(to, "wb");
    if (!out)
    {
        fclose(in);
        return 0;
    }
    char buffer[65536];
    size_t n;
    int ok = 1;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        if (fwrite(buffer, 1, n, out) != n) ok = 0;
    fclose(in);
    return fclose(out) == 0 && ok;
}

/* The value of a top-level "key = value" line of a preset file, or "". */
static void InkSaveFileValue(const char* path, const char* key, char* out, size_t size)
{
    out[0] = 0;
    FILE* in = fopen(path, "rb");
    if (!in) return;
    char line[1024];
    const size_t length = strlen(key);
    while (fgets(line, sizeof line, in))
    {
        /* The key must start the line and be followed by exactly " = ", so tab-indented entries of
           nested blocks and longer keys with the same beginning don't match. For "Name" the value
           starts at offset 4 + 3 = 7. */
        if (strncmp(line, key, length) != 0 || strncmp(line + length, " = ", 3) != 0) continue;
        const char* value = line + length + 3;
        size_t n = strcspn(value, "\r\n");
        /* Leaves room for the terminating zero: a buffer of 256 holds at most 255 characters of
           the value. */
        if (n >= size) n = size - 1;
        memcpy(out, value, n);
        out[n] = 0;
        break;
    }
    fclose(in);
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s engine-library cmyk-profile cmyk-profile\n", argv[0]);
        return 2;
    }
    const char* home = VhHostRunBeside(argv, "Pelto3 Presets.txt", kInkSaveHostPresets);
    if (!home || VhHostLoad(argv[1]) != 0) return 1;
    const char* data = getenv("XDG_DATA_HOME");
    CHECK(data != NULL);
    /* Returns here because the path below is built from this pointer. */
    if (!data) return 1;
    char folder[4200], target[4300], exported[4200];
    snprintf(folder, sizeof folder, "%s/icc", data);
    /* The result is not looked at, since the folder may already exist; if it can't be made, the
       copies below fail their checks. */
    mkdir(folder, 0700);
    snprintf(target, sizeof target, "%s/FOGRA29L.icc", folder);
    CHECK(InkSaveCopy(argv[2], target));
    snprintf(target, sizeof target, "%s/TR003.icc", folder);
    CHECK(InkSaveCopy(argv[3], target));
    /* The RGB profile is the counterexample: it lies in the same folder but must not show up in
       the CMYK list. */
    snprintf(target, sizeof target, "%s/sRGB.icc", folder);
    CHECK(InkSaveCopy("/usr/share/color/icc/colord/sRGB.icc", target));
    snprintf(exported, sizeof exported, "%s/exported.sicfg", home);

    CHECK(VhHostStart("Pelto3") == 0);
    VhHostClear();
    CHECK(VhHostSend(kInkSaveOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kInkSaveOpen, VhHostAny);
    CHECK(m != NULL && m->target == 0 && m->value1 > 0);
    /* Later messages are addressed with this handle; 0 stands in when no answer came, so the
       remaining checks still run. */
    const int32_t window = m ? m->value1 : 0;

    /* The CMYK printer profiles in order after the choice was emptied: the two installed here
       (beside those of the machine's colour folders), not the RGB one. */
    int cleared = 0, listed = 0, fogra = 0, tr003 = 0;
    /* Each named entry must come after the clearing message (value1 of -1) and carry its own
       position, so three profiles arrive as 0, 1, 2. The count is never reset, so a second fill
       starting again at 0 would fail. */
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* s = VhHostAt(i);
        if (s->command != kInkSaveSource) continue;
        if (s->value1 == -1) cleared = 1;
        /* Messages without text clear the list or select in it, so they don't count as entries. */
        if (s->text[0] == 0) continue;
        CHECK(cleared);
        CHECK(s->value1 == listed);
        CHECK(strcmp(s->text, "sRGB.icc") != 0);
        if (strcmp(s->text, "FOGRA29L.icc") == 0) ++fogra;
        if (strcmp(s->text, "TR003.icc") == 0) ++tr003;
        ++listed;
    }
    CHECK(fogra == 1 && tr003 == 1);
    m = VhHostLast(kInkSaveSource, VhHostAny);
    /* The last message has no text and selects an entry, so its position must lie inside the list
       just counted. */
    CHECK(m && m->value1 >= 0 && m->value1 < listed && m->text[0] == 0);
    m = VhHostLast(kInkSaveSupports, kInkSaveSave);
    CHECK(m && strcmp(m->text, "1") == 0);

    /* An edited copy of the shipped preset is exported with its method. */
    CHECK(VhHostSend(kInkSaveMethod, window, 3, 0, "") == 0);
    VhHostClear();
    /* A value2 of 4 asks for the export, and the text is the path to write. */
    CHECK(VhHostSend(kInkSavePreset, window, 0, 4, exported) == 0);
    m = VhHostLast(kInkSaveNotice, VhHostAny);
    CHECK(m && strcmp(m->text, "The preset was successfully exported.") == 0);
    char value[256];
    InkSaveFileValue(exported, "Name", value, sizeof value);
    /* The reader above keeps quotes, so both spellings of the name are accepted. */
    CHECK(strcmp(value, "\"Fixed (edited)\"") == 0 || strcmp(value, "Fixed (edited)") == 0);
    InkSaveFileValue(exported, "InkSaveMode", value, sizeof value);
    CHECK(strcmp(value, "3") == 0);

    /* Through the dialog, which offers the window's extension; a cancel writes nothing. */
    VhHostSetFileAnswer(NULL);
    /* Without this, the success notice of the first export would still be counted below. */
    VhHostClear();
    CHECK(VhHostSend(kInkSavePreset, window, 0, 4, "") == 0);
    m = VhHostLast(kInkSaveSaveDialog, VhHostAny);
    /* Title, suggested file name and filter are separated by tabs. */
    CHECK(m && strcmp(m->text, "Select a file\tFixed (edited).sicfg\tConfiguration-Files "
                               "(*.sicfg)|*.sicfg") == 0);
    CHECK(VhHostCountOf(kInkSaveNotice, VhHostAny) == 0);

    VhHostClear();
    CHECK(VhHostSend(kInkSaveClose, window, 0, 0, "") == 0);
    m = VhHostLast(kInkSaveClose, VhHostAny);
    CHECK(m && m->target == window);
    CHECK(VhHostSend(kInkSaveQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);
    /* Reduced to 0 or 1 because an exit status keeps only eight bits: a raw count of 256 would
       read as success. */
    return gFailures ? 1 : 0;
}
