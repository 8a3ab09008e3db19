#pragma once

#include <cstdint>

// The engine's message function, installed by the application object: builds the record,
// dispatches it through the global application and reports what the dispatch throws. Returns 0,
// the code of a VhError (shown to the user unless it is 0 or 56) or -1 for any other exception.
// Never throws.
extern "C" int32_t AppMessageEntry(int32_t command, int32_t value2, const char* text,
                                   int32_t value1, int32_t target);
