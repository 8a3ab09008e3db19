#pragma once

#include "VhString.h"

#include <cstdint>

class VhFilter;

// What the reader and the writer ask of the handler that guards an encrypted document. The
// handler is made for a document by the factory in PDFStreamHooks once the document knows its
// Encrypt dictionary and ID, and belongs to the document.
class PDFSecurityHandler
{
public:
    virtual ~PDFSecurityHandler() = default;

    // Whether a password opened the document, so that its strings and streams can be deciphered.
    virtual bool IsAuthenticated() const = 0;
    // Why no password can open the document (a method or dictionary the handler cannot read);
    // empty when only the password is missing.
    virtual VhString UnsupportedReason() const { return VhString(); }
    // Whether metadata streams are encrypted like the other streams.
    virtual bool EncryptsMetadata() const = 0;
    // A filter for the strings (stream false) or the stream data (stream true) of object
    // (number, generation), which a handler may protect differently: without encrypt the caller
    // reads plain bytes through it from the cipher text it attaches, with encrypt it writes plain
    // bytes through it into the stream it attaches. Null where no cipher applies.
    virtual VhFilter* MakeCipherFilter(int32_t number, int32_t generation, bool stream,
                                       bool encrypt) = 0;
};
