#include "VhJpegErrorGuard.h"

#include "VhDebug.h"
#include "VhError.h"

#include <new>

namespace
{
// The library's messages go to the error channel, not to standard error: a broken file is the
// caller's error to report, and a run over many files stays readable.
void ToErrorChannel(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    VhDebugWriteLine(3, text);
}

void JumpingExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<VhJpegErrorManager*>(info->err)->jump, 1);
}
} // namespace

VhJpegErrorManager* VhNewJpegErrorManager()
{
    auto* error = new (std::nothrow) VhJpegErrorManager();
    if (!error) VH_THROW(VhMemFullErr);
    jpeg_std_error(&error->base);
    error->base.error_exit = JumpingExit;
    error->base.output_message = ToErrorChannel;
    return error;
}

bool VhJpegGuarded(VhJpegErrorManager& error, void (*step)(void*), void* data)
{
    if (setjmp(error.jump)) return false;
    step(data);
    return true;
}
