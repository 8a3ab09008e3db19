/*
 * Saves and loads the link's tables as one little-endian stream framed by two marks. Write and
 * Read go through the same fixed sequence: counts, curve flags, input tables, output tables, grid.
 * A change to one must be mirrored in the other, since no field carries a tag. Read collects
 * everything in local vectors and hands it to TakeTables only once the end mark has matched.
 */
#include "VhLinkGeneric.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhStream.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace
{
// The low byte goes out first, so 0x42, the letter B, leads in the stream.
constexpr uint32_t kBeginMarker = 0x4C474E42; // "BNGL"
constexpr uint32_t kEndMarker = 0x4C474E45;   // "ENGL"
// Tables are read in pieces, so a corrupt stream costs no more memory than the data it holds.
constexpr size_t kChunkBytes = 1 << 20;

uint32_t ReadWord(VhStream& stream)
{
    return VhStreamReadInt32(stream, true, VhLittleEndian);
}

// Grows the table one piece at a time: 2.5 MiB arrive as 1, 1 and 0.5 MiB. A count of 0 leaves the
// table empty and reads nothing.
void ReadBytes(VhStream& stream, std::vector<uint8_t>& table, size_t count)
{
    table.clear();
    while (table.size() < count)
    {
        const size_t done = table.size();
        const size_t piece = std::min(kChunkBytes, count - done);
        // resize may move the buffer, so data() is taken only afterwards.
        table.resize(done + piece);
        VhStreamReadBlock(stream, uint32_t(piece), table.data() + done, true);
    }
}

// count is in samples, not bytes; a full piece is 524288 samples, again 1 MiB. On big-endian hosts
// each piece is swapped right after it arrives.
void ReadSamples(VhStream& stream, std::vector<uint16_t>& table, size_t count)
{
    table.clear();
    while (table.size() < count)
    {
        const size_t done = table.size();
        const size_t piece = std::min(kChunkBytes / 2, count - done);
        table.resize(done + piece);
        VhStreamReadBlock(stream, uint32_t(piece * 2), table.data() + done, true);
        if constexpr (std::endian::native == std::endian::big)
            VhSwap16Array(table.data() + done, int32_t(piece));
    }
}

// Little-endian hosts write the samples straight from the table. The others swap a copy, because
// the source is const and stays in use by the link.
void WriteSamples(VhStream& stream, const uint16_t* samples, size_t count)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        for (size_t done = 0; done < count;)
        {
            const size_t piece = std::min(kChunkBytes / 2, count - done);
            stream.Write(samples + done, uint32_t(piece * 2), nullptr);
            done += piece;
        }
    }
    else
    {
        // The buffer is empty only for a count of 0, and then the loop below does not run, so
        // piece cannot stick at 0.
        std::vector<uint16_t> swapped(std::min(kChunkBytes / 2, count));
        for (size_t done = 0; done < count;)
        {
            const size_t piece = std::min(swapped.size(), count - done);
            std::copy(samples + done, samples + done + piece, swapped.begin());
            VhSwap16Array(swapped.data(), int32_t(piece));
            stream.Write(swapped.data(), uint32_t(piece * 2), nullptr);
            done += piece;
        }
    }
}

void WriteWord(VhStream& stream, uint32_t value)
{
    VhStreamWriteInt32(stream, value, VhLittleEndian);
}
} // namespace

void VhLinkGeneric::Read(VhStream& stream)
{
    if (ReadWord(stream) != kBeginMarker) VH_THROW_MSG(VhFormatErr, "link stream has no BNGL mark");
    const int32_t gridPoints = int32_t(ReadWord(stream));
    const int32_t inputs = int32_t(ReadWord(stream));
    const int32_t outputs = int32_t(ReadWord(stream));
    // The layout is made before any table is read, because the table sizes below are computed from
    // these counts. A count word of 2^31 or more arrives here as a negative number.
    const GridLayout layout = MakeLayout(inputs, outputs, gridPoints, VhFormatErr, VhFormatErr);

    std::vector<uint16_t> inputCurves, inputTable8, outputCurves, grid;
    std::vector<uint8_t> outputTable8;
    bool inputCurvesOn = false;
    bool outputCurvesOn = false;
    try
    {
        // Any word other than 0 turns the curves on; Write stores 1. The curve tables follow in
        // either case, so the flags do not change the stream's length.
        inputCurvesOn = ReadWord(stream) != 0;
        outputCurvesOn = ReadWord(stream) != 0;
        if (ReadWord(stream) != uint32_t(CurveLength))
            VH_THROW_MSG(VhFormatErr, "link input curve length is not 4096");
        ReadSamples(stream, inputCurves, size_t(inputs) * CurveLength);
        ReadSamples(stream, inputTable8, size_t(inputs) * 256);
        if (ReadWord(stream) != uint32_t(CurveLength))
            VH_THROW_MSG(VhFormatErr, "link output curve length is not 4096");
        ReadSamples(stream, outputCurves, size_t(outputs) * CurveLength);
        ReadBytes(stream, outputTable8, size_t(outputs) * CurveLength);
        // The stream gives the grid's size in bytes, the layout in samples: 19652 samples need the
        // word 39304.
        if (ReadWord(stream) != uint32_t(layout.gridSamples) * 2)
            VH_THROW_MSG(VhFormatErr, "link grid byte count does not match its counts");
        ReadSamples(stream, grid, size_t(layout.gridSamples));
        if (ReadWord(stream) != kEndMarker)
            VH_THROW_MSG(VhFormatErr, "link stream has no ENGL mark");
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory while the tables grow is reported as the library's own error,
        // apart from the format errors above.
        VH_THROW_MSG(VhMemFullErr, "link tables cannot be allocated");
    }

    TakeTables(layout, inputCurves, inputTable8, outputCurves, outputTable8, grid, inputCurvesOn,
               outputCurvesOn);
}

void VhLinkGeneric::Write(VhStream& stream) const
{
    // Checked before the first word goes out, so tables that fail here leave the stream untouched.
    CheckTables();
    WriteWord(stream, kBeginMarker);
    WriteWord(stream, uint32_t(m_GridPoints));
    WriteWord(stream, uint32_t(m_InputCount));
    WriteWord(stream, uint32_t(m_OutputCount));
    WriteWord(stream, m_InputCurvesOn ? 1 : 0);
    WriteWord(stream, m_OutputCurvesOn ? 1 : 0);
    WriteWord(stream, uint32_t(CurveLength));
    // The vector sizes are not stored: Read expects inputs * 4096 curve samples here and inputs *
    // 256 in the next table, so any other size would shift all that follows.
    WriteSamples(stream, m_InputCurves.data(), m_InputCurves.size());
    WriteSamples(stream, m_InputTable8.data(), m_InputTable8.size());
    WriteWord(stream, uint32_t(CurveLength));
    WriteSamples(stream, m_OutputCurves.data(), m_OutputCurves.size());
    // Single bytes have no byte order, so this table needs only the split into pieces.
    for (size_t done = 0; done < m_OutputTable8.size();)
    {
        const size_t piece = std::min(kChunkBytes, m_OutputTable8.size() - done);
        stream.Write(m_OutputTable8.data() + done, uint32_t(piece), nullptr);
        done += piece;
    }
    WriteWord(stream, uint32_t(m_Grid.size() * 2));
    WriteSamples(stream, m_Grid.data(), m_Grid.size());
    WriteWord(stream, kEndMarker);
}
