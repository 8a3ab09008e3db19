#pragma once

// Helpers shared by the ICC tag tests: elements from hex text, tags read from element bytes, and
// the bytes and text a tag writes.

#include "VhBuffer.h"
#include "VhICCTag.h"
#include "VhXStream.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// Big-endian fields in element bytes.
inline void VhTestPut16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
}

inline uint32_t VhTestBigEndian32(const std::vector<uint8_t>& b, size_t i)
{
    return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) |
           b[i + 3];
}

// Hex digits; blanks and line breaks between them are ignored.
inline std::vector<uint8_t> VhTestHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text)
    {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int v =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0)
            high = v;
        else
            bytes.push_back(uint8_t(high * 16 + v)), high = -1;
    }
    return bytes;
}

inline std::string VhTestToHex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += digits[bytes[i] >> 4], text += digits[bytes[i] & 15];
    return text;
}

inline std::string VhTestToHex(const std::vector<uint8_t>& bytes)
{
    return VhTestToHex(bytes.data(), bytes.size());
}

// A tag made by the factory from the element's type signature and read from the element bytes,
// as the profile reader does; elementSize -1 takes the byte count. The caller releases it.
inline VhICCTag* VhTestReadTag(const std::vector<uint8_t>& element, uint32_t signature,
                               int32_t elementSize = -1)
{
    uint32_t type = 0;
    for (size_t i = 0; i < 4 && i < element.size(); ++i)
        type |= uint32_t(element[i]) << (24 - 8 * i);
    VhBuffer stream(element.data(), uint32_t(element.size()));
    VhICCTag* tag = CreateICCTag(type, signature);
    tag->SetElementSize(elementSize < 0 ? int32_t(element.size()) : elementSize);
    try
    {
        tag->Read(stream);
    }
    catch (...)
    {
        tag->Release();
        throw;
    }
    return tag;
}

// The bytes Write puts out.
inline std::vector<uint8_t> VhTestWriteTag(VhICCTag& tag)
{
    VhBuffer stream;
    tag.Write(stream);
    uint32_t size = 0;
    const uint8_t* data = stream.GetData(&size);
    return std::vector<uint8_t>(data, data + size);
}

// What a tag read from element writes back: the element with zero padding to a multiple of 4.
inline std::string VhTestPadded(const std::vector<uint8_t>& element)
{
    return VhTestToHex(element) + std::string(2 * ((4 - element.size() % 4) % 4), '0');
}

// The data in file order as hex.
inline std::string VhTestFileData(VhICCTag& tag)
{
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    return data ? VhTestToHex(data, size_t(size)) : std::string();
}

// The text Print puts out.
inline std::string VhTestPrintedTag(VhICCTag& tag)
{
    VhBuffer buffer;
    VhXStream out(&buffer, false);
    tag.Print(out);
    return std::string(buffer.ToString().CStr(), size_t(buffer.GetSize()));
}
