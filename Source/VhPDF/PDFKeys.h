#pragma once

#include "VhString.h"

// Any key, interned for the whole process (lookups match keys by pointer).
const char* PDFKey(const char* name);
const char* PDFKey(const VhString& name);

// Dictionary keys the library itself reads, each interned once for the whole process: lookups
// match keys by pointer, so they never build strings.
const char* PDFKeyLength();
const char* PDFKeyFilter();
const char* PDFKeyDecodeParms();
const char* PDFKeyF();
const char* PDFKeyFFilter();
const char* PDFKeyFDecodeParms();
// The Encrypt dictionary and its crypt filters.
const char* PDFKeyV();
const char* PDFKeyR();
const char* PDFKeyO();
const char* PDFKeyU();
const char* PDFKeyP();
const char* PDFKeyEncryptMetadata();
const char* PDFKeyStmF();
const char* PDFKeyStrF();
const char* PDFKeyCF();
const char* PDFKeyCFM();
const char* PDFKeyIdentity();
const char* PDFKeyV2();
const char* PDFKeyAESV2();
const char* PDFKeyPixMap();
