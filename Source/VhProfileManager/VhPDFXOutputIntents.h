#pragma once

#include "VhString.h"

#include <functional>

class VhStream;

// The four values of a PDF/X output intent, as UTF-8.
struct VhPDFXOutputIntent
{
    VhString identifier;
    VhString condition;
    VhString info;
    VhString registry;
};

// Hands each "GTS_PDFX" output intent of the document's catalog to take, in array order; a
// missing or non-string entry is empty. Returns how many were handed over. The reader's errors
// leave as VhError.
int32_t VhReadPDFXOutputIntents(VhStream* input,
                                const std::function<void(const VhPDFXOutputIntent&)>& take);
// A PDF text string (PDFDocEncoding, or UTF-16BE after its byte-order mark) as UTF-8.
VhString VhPDFTextToUTF8(const VhString& bytes);
