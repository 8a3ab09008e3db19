#pragma once

#include "PDFObj.h"

class VhFilter;
class VhStream;

// Filters by PDF filter name (interned; the inline-image abbreviations count too). An unknown
// name is PDF error 17 with mustExist, else null.
VhFilter* PDFDecoderByName(const char* name, bool mustExist);
VhFilter* PDFEncoderByName(const char* name, bool mustExist);

// The decoder of name reading from inner (adopted with adopt), with a predictor stage over Flate
// and LZW when parms is a dictionary with entries. On null or an error the caller keeps its
// reference to inner.
VhFilter* PDFMakeDecoder(const char* name, const PDFObj& parms, VhStream* inner, bool adopt,
                         bool mustExist, bool singleByteReads);

// The stream to read decoded bytes from, the first filter of an array decoding first. A built
// chain takes over the caller's reference to data; on null or an error the caller keeps it.
VhStream* PDFBuildDecodeChain(VhStream* data, const PDFObj& filter, const PDFObj& parms,
                              bool singleByteReads, bool mustExist);
// The stream to write plain bytes into; the last filter of an array encodes first, so that
// decoding in array order restores them. Takes over the reference to output like the above.
VhStream* PDFBuildEncodeChain(VhStream* output, const PDFObj& filter, const PDFObj& dict,
                              bool mustExist);

// Configure an encoder from its image dictionary; false leaves it unconfigured.
bool PDFSetDCTParameters(VhFilter* encoder, const PDFObj& dict);
bool PDFSetJPXParameters(VhFilter* encoder, const PDFObj& dict);

// Installs the decode and encode chains above as the stream records' hooks, keeping the others.
void PDFInstallFilterHooks();
