#include "PDFPredictorFilter.h"

#include "VhBitStream.h"
#include "VhError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

constexpr int64_t kMaxRow = int64_t(1) << 28;
// Rows that pass unchanged are only a unit of reading, whatever the parameters say.
constexpr int64_t kPassThroughRow = 65536;
constexpr uint32_t kReadPiece = 65536;

bool Predicts(int32_t predictor)
{
    return predictor == 2 || predictor >= 10;
}

} // namespace

PredictorDecode::PredictorDecode(int32_t predictor, int32_t colors, int32_t columns,
                                 int32_t bitsPerComponent)
    : m_Colors(colors), m_Columns(columns), m_BitsPerComponent(bitsPerComponent),
      m_Predictor(predictor)
{
    m_Output.SetMode(3);
    const int64_t rowLength = (int64_t(colors) * columns * bitsPerComponent + 7) / 8;
    const int64_t pixelBytes = (int64_t(colors) * bitsPerComponent + 7) / 8;
    if (Predicts(predictor))
    {
        const bool depthKnown = bitsPerComponent == 1 || bitsPerComponent == 2 ||
                                bitsPerComponent == 4 || bitsPerComponent == 8 ||
                                bitsPerComponent == 16;
        if (colors < 1 || colors > 32 || !depthKnown || columns < 1 || rowLength > kMaxRow)
            VH_THROW_MSG(VhArgErr, VhString::Format("Predictor %d cannot take Colors %d, Columns "
                                                    "%d, BitsPerComponent %d",
                                                    predictor, colors, columns, bitsPerComponent)
                                         .CStr());
        m_RowLength = uint32_t(rowLength);
        m_PixelBytes = uint32_t(pixelBytes);
    }
    else
    {
        m_RowLength = uint32_t(rowLength >= 1 && rowLength <= kPassThroughRow ? rowLength
                                                                             : kPassThroughRow);
        m_PixelBytes = 1;
    }
}

void PredictorDecode::Attach(VhStream* stream, bool adopt)
{
    VhFilter::Attach(stream, adopt);
    m_Output.SetMode(3);
}

uint32_t PredictorDecode::ReadRow()
{
    // The decoder below may hand a row over in pieces.
    uint32_t have = 0;
    while (have < m_RowLength)
    {
        const uint32_t wanted = std::min(m_RowLength - have, kReadPiece);
        if (m_Row.size() < have + wanted) m_Row.resize(have + wanted);
        uint32_t got = 0;
        m_Inner->Read(m_Row.data() + have, wanted, &got);
        have += got;
        if (got == 0) break;
    }
    return have;
}

void PredictorDecode::RestorePng(int32_t tag, uint32_t n)
{
    uint8_t* row = m_Row.data();
    const uint8_t* up = m_Previous.data();
    const uint32_t bpp = m_PixelBytes;
    switch (tag)
    {
    case 0: break;
    case 1:
        for (uint32_t i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
    case 2:
        for (uint32_t i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + up[i]);
        break;
    case 3:
        for (uint32_t i = 0; i < n; ++i)
        {
            const int left = i >= bpp ? row[i - bpp] : 0;
            row[i] = uint8_t(row[i] + (left + up[i]) / 2);
        }
        break;
    case 4:
        for (uint32_t i = 0; i < n; ++i)
        {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int above = up[i];
            const int corner = i >= bpp ? up[i - bpp] : 0;
            const int p = left + above - corner;
            const int pa = std::abs(p - left);
            const int pb = std::abs(p - above);
            const int pc = std::abs(p - corner);
            const int predicted = pa <= pb && pa <= pc ? left : pb <= pc ? above : corner;
            row[i] = uint8_t(row[i] + predicted);
        }
        break;
    default: VH_THROW_MSG(VhArgErr, "Invalid PNG predictor");
    }
}

void PredictorDecode::RestoreTiff(uint32_t n)
{
    uint8_t* row = m_Row.data();
    const auto colors = uint32_t(m_Colors);
    if (m_BitsPerComponent == 8)
    {
        for (uint32_t i = colors; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - colors]);
        return;
    }
    if (m_BitsPerComponent == 16)
    {
        const uint32_t samples = n / 2;
        for (uint32_t s = colors; s < samples; ++s)
        {
            const uint32_t value = ((uint32_t(row[2 * s]) << 8) | row[2 * s + 1]) +
                                   ((uint32_t(row[2 * (s - colors)]) << 8) | row[2 * (s - colors) + 1]);
            row[2 * s] = uint8_t(value >> 8);
            row[2 * s + 1] = uint8_t(value);
        }
        return;
    }
    const auto bits = m_BitsPerComponent;
    const uint32_t samples =
        std::min(uint32_t(m_Columns) * colors, uint32_t(uint64_t(n) * 8 / uint32_t(bits)));
    VhBitStream reader;
    reader.Attach(new VhBuffer(row, n), true);
    const auto unpacked = std::make_unique<uint32_t[]>(samples);
    const uint32_t mask = (1u << bits) - 1u;
    for (uint32_t s = 0; s < samples; ++s)
    {
        unpacked[s] = uint32_t(reader.ReadBits(bits, nullptr));
        if (s >= colors) unpacked[s] = (unpacked[s] + unpacked[s - colors]) & mask;
    }
    auto* packed = new VhBuffer();
    VhBitStream writer;
    writer.Attach(packed, true);
    for (uint32_t s = 0; s < samples; ++s)
        writer.WriteBits(bits, unpacked[s]);
    writer.FlushBits();
    std::memcpy(row, packed->GetData(), std::min(n, packed->GetSize()));
}

void PredictorDecode::Fill()
{
    if (!m_Inner) VH_THROW(VhArgErr);
    m_Output.SetSize(0);
    m_Output.Seek(0, VhSeekStart);
    int32_t tag = 0;
    if (m_Predictor >= 10)
    {
        uint8_t byte = 0;
        uint32_t got = 0;
        m_Inner->Read(&byte, 1, &got);
        if (got == 0) return;
        tag = byte;
    }
    const uint32_t n = ReadRow();
    if (n == 0) return;
    // The previous row starts as zeros wherever no row reached yet.
    if (m_Previous.size() < n) m_Previous.resize(n);
    if (m_Predictor >= 10)
        RestorePng(tag, n);
    else if (m_Predictor == 2)
        RestoreTiff(n);
    m_Output.Write(m_Row.data(), n, nullptr);
    m_Output.Seek(0, VhSeekStart);
    std::memcpy(m_Previous.data(), m_Row.data(), n);
}

void PredictorDecode::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    ReadDecoded(m_Output, buffer, count, countRead);
}
