#pragma once

#include "VhString.h"

#include <cstdint>

class PDFDoc;
class PDFObj;
class PDFSecurityHandler;
class VhFilter;
class VhStream;

// What a stream record needs from code that is built on top of it: the filter chains, a
// document's decryption and the reader of raster images. That code installs its functions here
// once at start; a stream that needs a missing one reports it.
struct PDFStreamHooks
{
    // The stream to read decoded bytes from, over data as the Filter and DecodeParms entries
    // describe it. Takes over the reference to data, also when it throws or gives null.
    VhStream* (*decodeChain)(VhStream* data, const PDFObj& filter, const PDFObj& parms) = nullptr;
    // The stream to write plain bytes into, encoding them on to output as the Filter entry
    // describes. Takes over the reference to output, also when it throws or gives null.
    VhStream* (*encodeChain)(VhStream* output, const PDFObj& filter, const PDFObj& dict) = nullptr;
    // A filter that decrypts the stream data of object (number, generation) of the document, or
    // null when no cipher applies. The caller attaches and releases it.
    VhFilter* (*cipherFilter)(PDFDoc& doc, int32_t number, int32_t generation) = nullptr;
    // The handler for a document read with an Encrypt dictionary (GetEncrypt, GetID), which it
    // authenticates at once; null when no handler knows the dictionary. The document owns it.
    PDFSecurityHandler* (*securityHandler)(PDFDoc& doc) = nullptr;
    // A stream over the pixel bytes of the raster image file at path, or null when no image
    // format reads it.
    VhStream* (*pixMapStream)(const VhString& path) = nullptr;
};

PDFStreamHooks PDFGetStreamHooks();
// Replaces every hook at once; a null member uninstalls that one.
void PDFSetStreamHooks(const PDFStreamHooks& hooks);
