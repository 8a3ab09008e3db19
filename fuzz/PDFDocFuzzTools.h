#pragma once

#include "PDFDoc.h"
#include "PDFFilterFactory.h"

#include "VhBuffer.h"
#include "VhError.h"
#include "VhObjectPtr.h"

#include <cstddef>
#include <cstdint>

// Everything a document offers is asked for: every object and every stream's decoded bytes. Bad
// files may end in a VhError, never in anything else.
inline void PDFFuzzTouchAll(PDFDoc& doc)
{
    uint8_t block[4096];
    for (int32_t i = 0; i < doc.GetXRefTable().GetCount(); ++i)
    {
        try
        {
            const PDFObj value = doc.GetObject(i);
            // A table may run to millions of numbers without objects; their text is only "null".
            if (value.IsNull()) continue;
            value.ToDebugText();
            if (value.GetType() != PDFObjStream) continue;
            const VhObjectPtr<VhStream> data(value.OpenStream(PDFStreamDecoded, 0), true);
            uint32_t got = 0;
            // Decoded data are capped: a small file may inflate without end.
            for (int32_t n = 0; n < 4096; ++n)
            {
                data->Read(block, sizeof block, &got);
                if (got != sizeof block) break;
            }
        }
        catch (const VhError&)
        {
        }
    }
}

// The filters installed once per process.
inline void PDFFuzzSetUp()
{
    static const bool done = [] {
        PDFInstallFilterHooks();
        return true;
    }();
    (void)done;
}

inline VhObjectPtr<VhBuffer> PDFFuzzInput(const uint8_t* data, size_t size)
{
    PDFFuzzSetUp();
    return VhObjectPtr<VhBuffer>(new VhBuffer(data, static_cast<uint32_t>(size)), true);
}
