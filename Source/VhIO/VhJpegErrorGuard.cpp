#include "VhJpegErrorGuard.h"

#include "VhError.h"

#include <new>

namespace
{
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
    return error;
}

bool VhJpegGuarded(VhJpegErrorManager& error, void (*step)(void*), void* data)
{
    if (setjmp(error.jump)) return false;
    step(data);
    return true;
}
