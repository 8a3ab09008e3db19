/* The printer test window as the certification institute's tool drives it, through the engine
   library's exports in the "Zomta" edition: the pipe switched on, a measured strip imported and
   the window closed. The process's standard output, captured in a file from before the library
   is loaded until the engine stops, must hold the strip as one IT8 text and nothing else: the
   engine's own reader imports it again as a complete measurement in a second window outside the
   pipe, and LittleCMS reads it with the imported file's values. */
#include "VhTestCheck.h"
#include "VhTestHost.h"

#include <fcntl.h>
#include <lcms2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum
{
    kPipeHostOpen = 8100,
    kPipeHostPipe = 5480,
    kPipeHostImport = 6,
    kPipeHostClose = 1101,
    kPipeHostStatus = 4602,
    kPipeHostWarning = 4603,
    kPipeHostQuit = 12
};

static const double kPipeHostMaxDifference = 0.0005;

/* Opens a test window and returns its handle, 0 when none came. */
static int32_t PipeHostOpenWindow(void)
{
    VhHostClear();
    CHECK(VhHostSend(kPipeHostOpen, 0, 0, 0, "") == 0);
    const VhHostMessage* m = VhHostLast(kPipeHostOpen, VhHostAny);
    CHECK(m != NULL && m->value1 > 0);
    return m ? m->value1 : 0;
}

/* Imports a file into the window: the window reports a complete measurement and no warning
   other than the cleared line. */
static void PipeHostImport(int32_t window, const char* path)
{
    VhHostClear();
    CHECK(VhHostSend(kPipeHostImport, window, 0, 0, path) == 0);
    for (int i = 0; i < VhHostCount(); ++i)
    {
        const VhHostMessage* m = VhHostAt(i);
        if (m->command == kPipeHostWarning && m->text[0])
            fprintf(stderr, "import of %s: %s\n", path, m->text);
        CHECK(m->command != kPipeHostWarning || m->text[0] == 0);
    }
    const VhHostMessage* status = VhHostLast(kPipeHostStatus, VhHostAny);
    CHECK(status != NULL && strcmp(status->text, "Measurement imported") == 0);
}

/* The whole content of a file, NUL-terminated; NULL when it cannot be read. */
static char* PipeHostReadFile(const char* path, size_t* size)
{
    FILE* in = fopen(path, "rb");
    if (!in) return NULL;
    char* text = NULL;
    size_t length = 0, capacity = 0, got = 0;
    do
    {
        if (length + 4096 + 1 > capacity)
        {
            capacity = 2 * capacity + 4096 + 1;
            char* grown = realloc(text, capacity);
            if (!grown) abort();
            text = grown;
        }
        got = fread(text + length, 1, 4096, in);
        length += got;
    } while (got > 0);
    fclose(in);
    text[length] = 0;
    *size = length;
    return text;
}

static int PipeHostCountOf(const char* text, const char* word)
{
    int count = 0;
    for (const char* at = strstr(text, word); at; at = strstr(at + 1, word))
        ++count;
    return count;
}

/* The captured output: one IT8 text from its first byte, ended by END_DATA and line ends only,
   which LittleCMS reads as one table with the Lab of the imported file. */
static void PipeHostCheckOutput(const char* output, size_t size, const char* importedPath)
{
    if (strncmp(output, "CGATS", 5) != 0)
        fprintf(stderr, "standard output begins with:\n%.400s\n", output);
    CHECK(size > 0 && strlen(output) == size);
    CHECK(strncmp(output, "CGATS", 5) == 0);
    CHECK(PipeHostCountOf(output, "BEGIN_DATA_FORMAT") == 1);
    CHECK(PipeHostCountOf(output, "END_DATA\n") == 1);
    size_t end = size;
    while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r'))
        --end;
    CHECK(end >= 8 && strncmp(output + end - 8, "END_DATA", 8) == 0);

    cmsHANDLE piped = cmsIT8LoadFromMem(NULL, output, (cmsUInt32Number)size);
    cmsHANDLE imported = cmsIT8LoadFromFile(NULL, importedPath);
    CHECK(piped != NULL && imported != NULL);
    if (piped && imported)
    {
        CHECK(cmsIT8TableCount(piped) == 1);
        const int patches = (int)cmsIT8GetPropertyDbl(imported, "NUMBER_OF_SETS");
        CHECK(patches > 0);
        CHECK((int)cmsIT8GetPropertyDbl(piped, "NUMBER_OF_SETS") == patches);
        static const char* const fields[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K",
                                             "LAB_L",  "LAB_A",  "LAB_B"};
        for (size_t k = 0; k < sizeof fields / sizeof fields[0]; ++k)
        {
            const int pipedColumn = cmsIT8FindDataFormat(piped, fields[k]);
            const int importedColumn = cmsIT8FindDataFormat(imported, fields[k]);
            CHECK(pipedColumn >= 0 && importedColumn >= 0);
            if (pipedColumn < 0 || importedColumn < 0) continue;
            for (int patch = 0; patch < patches; ++patch)
            {
                const double ours = cmsIT8GetDataRowColDbl(piped, patch, pipedColumn);
                const double theirs = cmsIT8GetDataRowColDbl(imported, patch, importedColumn);
                if (!(fabs(ours - theirs) <= kPipeHostMaxDifference))
                    fprintf(stderr, "patch %d %s: piped %.4f, imported %.4f\n", patch, fields[k],
                            ours, theirs);
                CHECK(fabs(ours - theirs) <= kPipeHostMaxDifference);
            }
        }
    }
    if (piped) cmsIT8Free(piped);
    if (imported) cmsIT8Free(imported);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s engine-library measurement-file\n", argv[0]);
        return 2;
    }
    const char* home = VhHostMakeHome();
    if (!home) return 1;
    char capturedPath[4200];
    snprintf(capturedPath, sizeof capturedPath, "%s/stdout.txt", home);

    /* Everything the process writes on standard output from here on lands in the file. */
    fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    const int captured = open(capturedPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (savedOutput < 0 || captured < 0 || dup2(captured, STDOUT_FILENO) < 0)
    {
        fprintf(stderr, "cannot capture standard output in %s\n", capturedPath);
        return 1;
    }
    close(captured);

    if (VhHostLoad(argv[1]) != 0) return 1;
    CHECK(VhHostStart("Zomta") == 0);
    const int32_t window = PipeHostOpenWindow();
    CHECK(VhHostSend(kPipeHostPipe, window, 1, 0, "") == 0);
    PipeHostImport(window, argv[2]);
    VhHostClear();
    CHECK(VhHostSend(kPipeHostClose, window, 0, 0, "") == 0);
    CHECK(VhHostLast(kPipeHostClose, VhHostAny) != NULL);

    /* The engine's reader takes the piped text back as the complete strip, outside the pipe. */
    fflush(stdout);
    const int32_t second = PipeHostOpenWindow();
    PipeHostImport(second, capturedPath);
    CHECK(VhHostSend(kPipeHostClose, second, 0, 0, "") == 0);
    CHECK(VhHostSend(kPipeHostQuit, 0, 0, 0, "") == 0);
    CHECK(VhHostStop() == 0);

    fflush(stdout);
    CHECK(dup2(savedOutput, STDOUT_FILENO) >= 0);
    close(savedOutput);
    size_t size = 0;
    char* output = PipeHostReadFile(capturedPath, &size);
    CHECK(output != NULL);
    if (output)
    {
        PipeHostCheckOutput(output, size, argv[2]);
        free(output);
    }
    return gFailures ? 1 : 0;
}
