#pragma once

#include "VhString.h"

#include <cstddef>

// How a fetch may reach its server. Certificates are always verified: against the system's store
// and, when named, an additional bundle.
struct VhFetchSettings
{
    VhString caFile;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxBytes = 256 * 1024;
    // Ignores the proxy variables of the environment.
    bool noProxy = false;
};

// The body behind an https, http or file address, fetched on the calling thread without following
// redirections. Empty when no usable body arrives (no connection, timeout, refused certificate,
// an HTTP status other than success, an empty body); the reason then goes to failure when given.
// Throws VhGeneralErr for a malformed address, another scheme or a body over the limit.
VhString VhFetchURL(const VhString& address, const VhFetchSettings& settings,
                    VhString* failure = nullptr);
