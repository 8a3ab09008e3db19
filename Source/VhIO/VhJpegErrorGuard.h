#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports a fatal error through error_exit, which must not return; its default ends the
// process. This manager's exit lets the library report its message on the error channel and jumps
// back into the guarded step, which then returns false, so the caller can destroy the codec object
// and throw.
struct VhJpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// A standard manager with the jumping exit; the caller deletes it. No memory: VhMemFullErr.
VhJpegErrorManager* VhNewJpegErrorManager();
// Runs one library step and tells whether it ended without a fatal error. The step must hold no
// C++ objects with destructors, since the jump back from the library skips them.
bool VhJpegGuarded(VhJpegErrorManager& error, void (*step)(void*), void* data);
