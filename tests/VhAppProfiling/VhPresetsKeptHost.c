/* Both windows of the shared profiling presets open when the program quits: the printer-profile
   window's and the device-link window's edits are both there when the engine starts again in the
   same home folder, whichever window closes last. */
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <stdio.h>
#include <string.h>

enum
{
    kPrinterOpen = 4120,
    kPrinterPreset = 4142,
    kPrinterInkTotal = 4152,
    kLinkOpen = 4230,
    kLinkPreset = 4249,
    kLinkRendering = 4241,
    kQuit = 12
};

/* The link window opens on a pair of installed profiles: its preset takes any device pair. */
static const char* const kKeptPresets =
    "ProfilingPresets =\n{\n"
    "\tA =\n\t{\n\t\tName = A\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n\t\tDstType = Lab\n"
    "\t\tInkMax = 80 70 70 80 Lock\n\t\tInkTotal = 300\n\t\tBlackTAC = 300\n\t}\n"
    "\tL =\n\t{\n\t\tName = L\n\t\tReadOnly = 1\n\t\tSrcType = DevSpace\n"
    "\t\tDstType = DevSpace\n\t\tRendering = 3\n\t}\n"
    "}\n";

/* Position of a listed preset of that name in the last list sent with that command, or -1. */
static int KeptPosition(int32_t command, const char* name)
{
    int position = -1;
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command != command) continue;
        if (m->value2 == -2) position = -1;
        if (m->value2 == -1 && m->value1 >= 0 && strcmp(m->text, name) == 0) position = m->value1;
    }
    return position;
}

static int KeptOpen(int32_t command)
{
    VhHostClear();
    CHECK(VhHostSend(command, 0, 0, 0, "") == 0);
    const VhHostMessage* open = VhHostLast(command, VhHostAny);
    CHECK(open != NULL);
    return open ? open->value1 : 0;
}

/* The last message with that command after choosing the named preset, or NULL. */
static const VhHostMessage* KeptShown(int window, int32_t presetCommand, const char* name,
                                      int32_t valueCommand)
{
    const int position = KeptPosition(presetCommand, name);
    CHECK(position >= 0);
    if (position < 0)
    {
        fprintf(stderr, "no preset \"%s\" listed\n", name);
        return NULL;
    }
    VhHostClear();
    CHECK(VhHostSend(presetCommand, window, position, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(valueCommand, VhHostAny);
    CHECK(m != NULL);
    return m;
}

/* One run: both windows opened in the given order, each edits its own preset, quit; then a new
   engine in the same home shows both edits. */
static void KeptRun(int printerFirst)
{
    CHECK(VhHostStart("Pelto3") == 0);
    int printer = 0, link = 0;
    for (int step = 0; step < 2; ++step)
    {
        if ((step == 0) == (printerFirst != 0))
        {
            printer = KeptOpen(kPrinterOpen);
            const int shipped = KeptPosition(kPrinterPreset, "A");
            CHECK(shipped >= 0);
            CHECK(VhHostSend(kPrinterPreset, printer, shipped, 0, "") == 0);
            CHECK(VhHostSend(kPrinterInkTotal, printer, 0, 0, "320") == 0);
        }
        else
        {
            link = KeptOpen(kLinkOpen);
            const int shipped = KeptPosition(kLinkPreset, "L");
            CHECK(shipped >= 0);
            CHECK(VhHostSend(kLinkPreset, link, shipped, 0, "") == 0);
            CHECK(VhHostSend(kLinkRendering, link, 1, 0, "") == 0);
        }
    }
    CHECK(printer > 0 && link > 0);
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);

    CHECK(VhHostStart("Pelto3") == 0);
    printer = KeptOpen(kPrinterOpen);
    const VhHostMessage* m = KeptShown(printer, kPrinterPreset, "A (edited)", kPrinterInkTotal);
    CHECK(m && strcmp(m->text, "320") == 0);
    link = KeptOpen(kLinkOpen);
    m = KeptShown(link, kLinkPreset, "L (edited)", kLinkRendering);
    CHECK(m && m->value1 == 1);
    CHECK(VhHostSend(kQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s engine-library\n", argv[0]);
        return 2;
    }
    if (!VhHostRunBeside(argv, "Pelto3 Presets.txt", kKeptPresets) || VhHostLoad(argv[1]) != 0)
        return 1;
    KeptRun(1);
    /* A fresh home for the other order. */
    CHECK(VhHostMakeHome() != NULL);
    KeptRun(0);
    return gFailures ? 1 : 0;
}
