/* Preset files of the printer-profile window through the engine library's exports: the edited
   copy of a shipped preset exported with a path and through the file dialog, a cancelled dialog,
   a shipped preset refused, and the exported file imported into a second home folder. */
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum
{
    kOpen = 4120,
    kPreset = 4142,
    kInkTotal = 4152,
    kNotice = 1000,
    kAlert = 1001,
    kSaveDialog = 1007,
    kSupports = 3,
    kQuit = 12
};

static const char* const kPresetFilesPresets =
    "ProfilingPresets =\n{\n"
    "\tA =\n\t{\n\t\tName = A\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = Lab\n"
    "\t\tInkMax = 80 70 70 80 Lock\n\t\tInkTotal = 300\n\t\tBlackTAC = 300\n"
    "\t\tBlackGeneration = GCRSmooth\n\t}\n"
    "\tB =\n\t{\n\t\tName = B\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = XYZ\n"
    "\t\tInkMax = 90 80 80 90 Lock\n\t\tInkTotal = 340\n\t\tBlackTAC = 340\n\t}\n"
    "}\n";

static int gPresetWindow;

static int32_t ToPresetWindow(int32_t command, int32_t value1, int32_t value2, const char* text)
{
    return VhHostSend(command, gPresetWindow, value1, value2, text);
}

/* Position of a listed preset of that name in the last preset list, or -1. */
static int PresetPosition(const char* name)
{
    int position = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command != kPreset) continue;
        if (m->value2 == -2) position = -1;
        if (m->value2 == -1 && m->value1 >= 0 && strcmp(m->text, name) == 0) position = m->value1;
    }
    return position;
}

static int OpenPresetWindow(void)
{
    VhHostClear();
    CHECK(VhHostSend(kOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* open = VhHostLast(kOpen, VhHostAny);
    CHECK(open != NULL);
    return open ? open->value1 : 0;
}

/* The value of a top-level "key = value" line of a preset file, or "" (values with blanks are
   quoted). */
static void PresetFileValue(const char* path, const char* key, char* out, size_t size)
{
    out[0] = 0;
    FILE* in = fopen(path, "rb");
    if (!in) return;
    char line[1024];
    const size_t length = strlen(key);
    while (fgets(line, sizeof line, in))
    {
        if (strncmp(line, key, length) != 0 || strncmp(line + length, " = ", 3) != 0) continue;
        const char* value = line + length + 3;
        size_t n = strcspn(value, "\r\n");
        if (n >= 2 && value[0] == '"' && value[n - 1] == '"')
        {
            ++value;
            n -= 2;
        }
        if (n >= size) n = size - 1;
        memcpy(out, value, n);
        out[n] = 0;
        break;
    }
    fclose(in);
}

static int FileExists(const char* path)
{
    return access(path, F_OK) == 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s engine-library\n", argv[0]);
        return 2;
    }
    const char* firstHome = VhHostRunBeside(argv, "Pelto3 Presets.txt", kPresetFilesPresets);
    if (!firstHome || VhHostLoad(argv[1]) != 0) return 1;
    char exported[4200], chosen[4200], refused[4200], cancelled[4200];
    snprintf(exported, sizeof exported, "%s/exported.prcfg", firstHome);
    snprintf(chosen, sizeof chosen, "%s/chosen.prcfg", firstHome);
    snprintf(refused, sizeof refused, "%s/refused.prcfg", firstHome);
    snprintf(cancelled, sizeof cancelled, "%s/A (edited).prcfg", firstHome);

    CHECK(VhHostStart("Pelto3") == 0);
    gPresetWindow = OpenPresetWindow();
    CHECK(gPresetWindow > 0);

    /* "A" edited: the change of the total ink just before the export is in the file. */
    CHECK(ToPresetWindow(kPreset, PresetPosition("A"), 0, "") == 0);
    VhHostClear();
    CHECK(ToPresetWindow(kInkTotal, 0, 0, "320") == 0);
    CHECK(PresetPosition("A (edited)") >= 0);
    const int shipped = PresetPosition("A");
    CHECK(shipped >= 0);
    VhHostClear();
    CHECK(ToPresetWindow(kPreset, 0, 4, exported) == 0);
    CHECK(VhHostCountOf(kSaveDialog, VhHostAny) == 0);
    const VhHostMessage* m = VhHostLast(kNotice, VhHostAny);
    CHECK(m && m->target == gPresetWindow &&
          strcmp(m->text, "The preset was successfully exported.") == 0);
    CHECK(VhHostCountOf(kSupports, VhHostAny) == 0);
    char value[256];
    PresetFileValue(exported, "Name", value, sizeof value);
    CHECK(strcmp(value, "A (edited)") == 0);
    PresetFileValue(exported, "InkTotal", value, sizeof value);
    CHECK(strcmp(value, "320") == 0);
    PresetFileValue(exported, "BlackGeneration", value, sizeof value);
    CHECK(strcmp(value, "GCRSmooth") == 0);
    PresetFileValue(exported, "IsEdited", value, sizeof value);
    CHECK(strcmp(value, "1") == 0);

    /* Asked for: the dialog text names the preset; a cancel writes and shows nothing. */
    VhHostSetFileAnswer(NULL);
    VhHostClear();
    CHECK(ToPresetWindow(kPreset, 0, 4, "") == 0);
    m = VhHostLast(kSaveDialog, VhHostAny);
    CHECK(m &&
          strcmp(m->text,
                 "Select a file\tA (edited).prcfg\tConfiguration-Files (*.prcfg)|*.prcfg") == 0);
    CHECK(VhHostCountOf(kNotice, VhHostAny) == 0);
    CHECK(!FileExists(cancelled));
    VhHostSetFileAnswer(chosen);
    VhHostClear();
    CHECK(ToPresetWindow(kPreset, 0, 4, "") == 0);
    CHECK(FileExists(chosen));
    CHECK(VhHostCountOf(kNotice, VhHostAny) == 1);

    /* The shipped "A" is refused, with a path too; nothing is written. */
    CHECK(ToPresetWindow(kPreset, shipped, 0, "") == 0);
    VhHostClear();
    ToPresetWindow(kPreset, 0, 4, refused);
    m = VhHostLast(kAlert, VhHostAny);
    CHECK(m && m->value2 == 72 && strcmp(m->text, "This Setting can't be exported!") == 0);
    CHECK(VhHostCountOf(kNotice, VhHostAny) == 0);
    CHECK(!FileExists(refused));
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);

    /* Another home: the imported preset is current with its settings. */
    CHECK(VhHostMakeHome() != NULL);
    CHECK(VhHostStart("Pelto3") == 0);
    gPresetWindow = OpenPresetWindow();
    CHECK(PresetPosition("A (edited)") < 0);
    VhHostClear();
    CHECK(ToPresetWindow(kPreset, 0, 5, exported) == 0);
    m = VhHostLast(kNotice, VhHostAny);
    CHECK(m && strcmp(m->text, "The preset was successfully imported.") == 0);
    const int imported = PresetPosition("A (edited)");
    CHECK(imported >= 0);
    m = VhHostLast(kPreset, imported);
    CHECK(m && m->value2 == 0);
    m = VhHostLast(kInkTotal, VhHostAny);
    CHECK(m && strcmp(m->text, "320") == 0);
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);

    return gFailures ? 1 : 0;
}
