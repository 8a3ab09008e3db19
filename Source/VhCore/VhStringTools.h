#pragma once

#include "VhString.h"

#include <cstdint>

// Copies at most size - 1 bytes and a NUL; nothing for a null buffer or a size below 1. A null
// source copies the empty string.
char* VhCopyCString(const char* source, char* buffer, int32_t size);
// A null pointer gives the empty text.
VhString VhMakeString(const char* text);

// Replaces middle folders by "..." until the path fits maxLength bytes; a path whose first folder
// does not fit keeps only its file name, and a result still too long is cut in its middle.
VhString VhShortenPath(const VhString& path, int32_t maxLength);

enum : int32_t
{
    VhTruncateKeepEnd = 1,
    VhTruncateKeepBothEnds = 2,
};
// Cuts the text to maxLength bytes with "..." in place of what is dropped: by default the start
// is kept. Kept parts lose bytes at the cut until they are valid UTF-8, so a cut sequence or a
// stray byte of another encoding never comes through.
VhString VhTruncateText(const VhString& text, int32_t maxLength, int32_t flags);

// Offset, hexadecimal bytes in groups of four and the printable characters, one line per 16
// bytes (32 above 1024 bytes); lines are separated by "\n".
VhString VhHexDump(const void* bytes, int32_t count);
