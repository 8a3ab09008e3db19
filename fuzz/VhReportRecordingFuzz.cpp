// Report recordings in their text form: any bytes load into calls or end in a VhError, and the
// calls replay into the text and HTML writers or end in a VhError.
//   VhReportRecordingFuzz -rss_limit_mb=2048 corpus/ tests/data/report
#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhHTMLWriter.h"
#include "VhTextWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// One file per process, rewritten for every input: the recorder reads recordings from files.
const std::string& InputPath()
{
    static const std::string path = []
    {
        char name[] = "/tmp/VhReportRecordingFuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) __builtin_trap();
        close(fd);
        return std::string(name);
    }();
    return path;
}

void Play(VhDocWriterRecorder& recorder, VhDocWriter& writer)
{
    try
    {
        recorder.Replay(&writer);
    }
    catch (const VhError&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);

    const VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    try
    {
        recorder->LoadRecording(VhFileSpec(InputPath().c_str()), 1);
    }
    catch (const VhError&)
    {
    }
    const VhObjectPtr<VhTextWriter> text(new VhTextWriter, true);
    Play(*recorder, *text);
    const VhObjectPtr<VhHTMLWriter> html(new VhHTMLWriter, true);
    Play(*recorder, *html);
    return 0;
}
