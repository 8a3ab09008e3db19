/*
 * Tells a file's kind from its first four bytes, compared as a big-endian number, and looks
 * further in only to recognise an ICC profile. VhDetectFileKind takes the spec's own kind first
 * and opens the file only when that is 0; the stream version then reads and puts the position
 * back.
 */
#include "VhFileKind.h"

#include "VhError.h"
#include "VhFile.h"

namespace
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    // Going through uint8_t keeps a negative char from spreading its sign into the higher bytes.
    // The letters %PDF give 0x25504446.
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint8_t>(d);
}

int32_t Classify(VhStream& stream, int64_t start)
{
    const uint32_t head = VhStreamReadInt32(stream, true, 0);
    switch (head)
    {
    case 0x0000000C: // the JPEG 2000 signature box
        return 20;
    case FourCC('%', 'P', 'D', 'F'):
        return 12;
    case FourCC('8', 'B', 'P', 'S'):
        return 3;
    case FourCC('<', '?', 'x', 'm'):
        return 25;
    case FourCC('<', 'h', 't', 'm'):
        return 15;
    case FourCC('G', 'I', 'F', '8'):
        return 11;
    case 0x49492A00:
    case 0x4D4D002A:
        return 7;
    case 0x89504E47:
        return 8;
    default:
        break;
    }
    // The fourth byte varies between JPEG files, so it is masked out.
    if ((head & 0xFFFFFF00u) == 0xFFD8FF00u) return 6;
    // An ICC profile starts with its size, which is never this small.
    if (head < 101) return 0;
    // The signature "acsp" stands at byte 36 of an ICC header, counted from where the stream
    // stood.
    stream.Seek(start + 36, VhSeekStart);
    return VhStreamReadInt32(stream, true, 0) == FourCC('a', 'c', 's', 'p') ? 2 : 0;
}
} // namespace

int32_t VhDetectStreamFileKind(VhStream* stream)
{
    if (!stream) return 0;
    int64_t start = -1;
    int32_t kind = 0;
    try
    {
        start = stream->Tell();
        kind = Classify(*stream, start);
    }
    catch (...)
    {
        kind = 0;
    }
    // A separate try, so a failed seek back does not lose the kind found.
    try
    {
        if (start >= 0) stream->Seek(start, VhSeekStart);
    }
    catch (...)
    {
    }
    return kind;
}

int32_t VhDetectFileKind(const VhFileSpec& spec)
{
    const int32_t kind = spec.GetFileKind();
    if (kind != 0) return kind;
    // A file that cannot be opened for reading (missing, or not ours to read) is of unknown kind.
    VhFile file(spec, VhFileModeNone);
    file.Open(VhFileModeRead, false, false);
    if (!file.IsOpen()) return 0;
    return VhDetectStreamFileKind(&file);
}
