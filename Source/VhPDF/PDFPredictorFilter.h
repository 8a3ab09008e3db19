#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"

#include <cstdint>
#include <vector>

// Undoes the PNG row filters (Predictor 10 and above, a tag byte per row) and the TIFF horizontal
// differencing (Predictor 2) row by row; other predictors pass the bytes unchanged.
class PredictorDecode : public VhFilter
{
public:
    // For Predictor 2 and 10 and above: colors 1 to 32, bitsPerComponent 1, 2, 4, 8 or 16,
    // columns from 1, and a row of at most 2^28 bytes, else VhArgErr; checked before anything is
    // allocated, so hostile parameters cannot ask for a huge or undersized row.
    PredictorDecode(int32_t predictor, int32_t colors, int32_t columns, int32_t bitsPerComponent);

    VH_CAST_CLASS(PredictorDecode, VhFilter)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Attach(VhStream* stream, bool adopt) override;
    // Restores the next row into the output buffer.
    void Fill() override;

private:
    uint32_t ReadRow();
    void RestorePng(int32_t tag, uint32_t n);
    void RestoreTiff(uint32_t n);

    VhBuffer m_Output;
    int32_t m_Colors;
    int32_t m_Columns;
    int32_t m_BitsPerComponent;
    int32_t m_Predictor;
    uint32_t m_RowLength = 0;
    uint32_t m_PixelBytes = 0;
    // Both grow with the bytes that arrive, so a row length announced by the parameters costs
    // memory only when the data fills it.
    std::vector<uint8_t> m_Row;
    std::vector<uint8_t> m_Previous;
};
