#pragma once

#include "PDFObj.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhStream;

// Colour spaces given as a name, an array or a reference to either.

// The single name of a one-element array; otherwise the colour space itself.
PDFObj PDFColorSpaceBase(const PDFObj& colorSpace);
// Element 0 of an array, else the name itself.
const char* PDFColorSpaceFamily(const PDFObj& colorSpace);
// PDF error 1 when the number cannot be told.
int32_t PDFColorSpaceComponents(const PDFObj& colorSpace);
// The engine colour type, 0 when it cannot be told; depth guards an Alternate that comes back.
int32_t PDFColorSpaceType(const PDFObj& colorSpace, int32_t depth);
// /DeviceCMYK, /DeviceGray or /DeviceRGB, else null.
PDFObj PDFDeviceColorSpace(int32_t colorType);

// The value of key, or with abbreviations that of its inline-image abbreviation when the key
// gives null.
PDFObj PDFDictLookupAbbrev(const PDFObj& dict, const char* key, bool useAbbreviations);
// The resolved value when it has the type; PDF error 10 otherwise.
PDFObj PDFRequireEntry(const PDFObj& dict, const char* key, int32_t type);

// The category dictionary of the resources the node has or inherits, made when create is set
// (and the resources with it). A page tree that comes back to a node or is deeper than 256
// levels is PDF error 11.
PDFObj PDFGetResourceCategory(const PDFObj& node, const char* category, bool create);
// Appends the leaf pages under the node in document order, with the same guard.
void PDFCollectPages(const PDFObj& node, VhRefArray<PDFObj>& pages);
void PDFGetDocumentPages(PDFDoc* doc, VhRefArray<PDFObj>& pages);

// Reads on until the last bytes read are the text; true leaves the stream just after them.
bool PDFStreamFind(VhStream& stream, const VhString& text);
