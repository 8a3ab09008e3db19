// Report recordings in their text form: any bytes load into calls or end in a VhError, and the
// calls replay into the text and HTML writers or end in a VhError.
//   VhReportRecordingFuzz -rss_limit_mb=2048 corpus/ tests/data/report
#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhFuzzInputFile.h"
#include "VhFuzzQuiet.h"
#include "VhHTMLWriter.h"
#include "VhTextWriter.h"

#include <cstddef>
#include <cstdint>

namespace
{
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
    const VhFileSpec input = VhFuzzInputFile("VhReportRecordingFuzz", data, size);

    const VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    try
    {
        recorder->LoadRecording(input, 1);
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
