#pragma once

// Dictionary keys the library itself reads, each interned once for the whole process: lookups
// match keys by pointer, so they never build strings.
const char* PDFKeyLength();
const char* PDFKeyFilter();
const char* PDFKeyDecodeParms();
const char* PDFKeyF();
const char* PDFKeyFFilter();
const char* PDFKeyFDecodeParms();
const char* PDFKeyPixMap();
