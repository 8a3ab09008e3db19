#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Runs a shell command line of oracle tools inside the running test's folder.
inline void PDFRunTool(const std::string& line)
{
    const std::string command = "cd '" + VhTestFolder().string() + "' && " + line;
    ASSERT_EQ(std::system(command.c_str()), 0) << line;
}

// A file of the running test's folder.
inline std::string PDFTestFile(const std::string& name)
{
    return VhReadTestFile(VhTestFolder() / name);
}

inline void PDFWriteTestFile(const std::string& name, const std::string& bytes)
{
    VhWriteTestFile(VhTestFolder() / name, bytes);
}

// A new growable memory stream holding bytes, read from the start.
inline VhBuffer* PDFBufferOf(const std::string& bytes)
{
    auto* buffer = new VhBuffer();
    if (!bytes.empty()) buffer->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    buffer->Seek(0, VhSeekStart);
    return buffer;
}

// Everything the stream delivers, read in pieces of step bytes.
inline std::string PDFReadAll(VhStream& stream, uint32_t step = 997)
{
    std::string result;
    std::string piece(step, '\0');
    for (;;)
    {
        uint32_t got = 0;
        stream.Read(piece.data(), step, &got);
        result.append(piece.data(), got);
        if (got < step) return result;
    }
}

// Decodes bytes through a new decoder that reads them from a memory stream.
inline std::string PDFDecodeWith(VhFilter* decoder, const std::string& bytes)
{
    const VhObjectPtr<VhFilter> held(decoder, true);
    decoder->Attach(PDFBufferOf(bytes), true);
    return PDFReadAll(*decoder);
}
