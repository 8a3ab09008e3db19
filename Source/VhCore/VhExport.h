#pragma once

// Types shared with plug-in libraries keep default visibility; everything else in the engine is hidden.
#define VH_EXPORT __attribute__((visibility("default")))
