/*
 * Turns text into a marked, mixed form and back. Mix XORs the bytes with a sequence restarted from
 * kSeed on each call, so applying it twice restores them; the marker in front tells
 * VhUnscrambleText whether there is anything to undo.
 */
#include "VhScramble.h"

#include "VhRandom.h"

#include <cstring>
#include <string>

namespace
{
// 0xFF never occurs in UTF-8.
constexpr char kMarker[] = "\xFFVhScr1";
// Leaves out the array's closing NUL, which is not part of the marker.
constexpr int32_t kMarkerLength = sizeof(kMarker) - 1;
// Text scrambled with one seed cannot be restored with another.
constexpr int32_t kSeed = 0x2F6B1D37;

std::string Mix(const char* bytes, int32_t count)
{
    std::string out(bytes, size_t(count));
    VhRandom random;
    random.Seed(kSeed);
    for (char& byte : out)
        byte = char(uint8_t(byte) ^ uint8_t(random.Next() >> 7));
    return out;
}
} // namespace

VhString VhScrambleText(const VhString& text)
{
    const std::string mixed = kMarker + Mix(text.CStr(), text.Length());
    return VhString(mixed.data(), int32_t(mixed.size()), true);
}

VhString VhUnscrambleText(const VhString& text, bool* scrambled)
{
    const int32_t length = text.Length();
    const bool marked =
        length >= kMarkerLength && std::memcmp(text.CStr(), kMarker, kMarkerLength) == 0;
    if (scrambled) *scrambled = marked;
    if (!marked) return text;
    const std::string plain = Mix(text.CStr() + kMarkerLength, length - kMarkerLength);
    const bool hasNul = plain.find('\0') != std::string::npos;
    return VhString(plain.data(), int32_t(plain.size()), hasNul);
}
