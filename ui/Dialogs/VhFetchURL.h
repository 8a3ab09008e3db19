#pragma once

#include "VhString.h"

#include <cstddef>
#include <functional>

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
    // Asked at libcurl's progress calls, at least once a second: true ends the transfer, which
    // then gives no body and the failure "Stopped".
    std::function<bool()> stopped;
};

// The body behind an https, http or file address, fetched on the calling thread without following
// redirections. Empty when no usable body arrives (no connection, timeout, refused certificate,
// an HTTP status other than success, an empty body); the reason then goes to failure when given.
// Throws VhGeneralErr for a malformed address or another scheme ("URL error! %d" with libcurl's
// URL error number), no transfer to make ("Get input stream failed!") or a body over the limit.
VhString VhFetchURL(const VhString& address, const VhFetchSettings& settings,
                    VhString* failure = nullptr);
