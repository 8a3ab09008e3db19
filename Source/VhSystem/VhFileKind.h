#pragma once

#include "VhFileSpec.h"
#include "VhStream.h"

#include <cstdint>

// Kinds of the file-type table that callers ask for by name.
constexpr int32_t VhFileKindText = 1;
constexpr int32_t VhFileKindProfile = 2;
constexpr int32_t VhFileKindSwatch = 4;
// Image files: TIFF, JPEG and the other picture kinds up to this one.
constexpr int32_t VhFileKindFirstImage = 5;
constexpr int32_t VhFileKindLastImage = 11;
constexpr int32_t VhFileKindJpeg = 6;
constexpr int32_t VhFileKindCSV = 23;
constexpr int32_t VhFileKindMMD = 27;
constexpr int32_t VhFileKindCxF = 28;
constexpr int32_t VhFileKindGZIP = 30;

// The file kind (numbers of the file-type table) from the first bytes of the stream: JPEG 2000,
// PDF, Photoshop, XML, HTML, GIF, TIFF, PNG, JPEG or ICC profile; 0 for anything else, a null
// stream or a read error. The position is restored.
int32_t VhDetectStreamFileKind(VhStream* stream);

// The kind by the file spec's type code, or when that is unknown by the content of the file.
int32_t VhDetectFileKind(const VhFileSpec& spec);
