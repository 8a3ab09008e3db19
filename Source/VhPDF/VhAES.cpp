/*
 * Implements the AES block cipher with tables computed at compile time. A key setup call expands
 * the key into a context, and the block calls run the rounds of CipherBlock over it. The two
 * setups produce different round keys, so a context has to be used with the block call of the same
 * direction. Each call handles a single 16-byte block; chaining and padding are up to the caller.
 */
#include "VhAES.h"

#include <array>

namespace
{

// Doubles a byte in the AES field: a bit shifted out at the top is folded back in as 0x1B, so 0x80
// becomes 0x1B and 0x57 becomes 0xAE.
constexpr uint8_t Times2(uint8_t x)
{
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Adds, by XOR, the doublings of a that the bits of b select: a factor of 13 takes 8a, 4a and a.
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a))
        if (b & 1) product ^= a;
    return product;
}

constexpr uint8_t RotateByte(uint8_t x, int shift)
{
    return static_cast<uint8_t>((x << shift) | (x >> (8 - shift)));
}

// The S-box derived from the field inverse and the affine map, so that no table is typed in. The
// inverses come from the powers of the generator 3: x = 3^k has the inverse 3^(255 - k).
constexpr std::array<uint8_t, 256> MakeSBox()
{
    std::array<uint8_t, 256> power{};
    std::array<uint8_t, 256> logarithm{};
    uint8_t x = 1;
    for (int k = 0; k < 255; ++k)
    {
        power[k] = x;
        logarithm[x] = static_cast<uint8_t>(k);
        // Times 3, since 3x is 2x plus x and addition in this field is XOR.
        x = static_cast<uint8_t>(x ^ Times2(x));
    }
    std::array<uint8_t, 256> box{};
    for (int v = 0; v < 256; ++v)
    {
        // Zero has no inverse and stands for itself. The remainder matters for v = 1: its
        // logarithm 0 gives 255, past the last power filled in, and wraps to power[0] = 1. The box
        // then holds 0x63 for 0 and 0x7C for 1.
        const uint8_t inverse = v == 0 ? 0 : power[(255 - logarithm[v]) % 255];
        box[v] = inverse ^ RotateByte(inverse, 1) ^ RotateByte(inverse, 2) ^
                 RotateByte(inverse, 3) ^ RotateByte(inverse, 4) ^ 0x63;
    }
    return box;
}

constexpr std::array<uint8_t, 256> SBox = MakeSBox();

constexpr std::array<uint8_t, 256> MakeInverseSBox()
{
    // The S-box is a permutation, so this fills each place exactly once.
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x)
        box[SBox[x]] = static_cast<uint8_t>(x);
    return box;
}

constexpr std::array<uint8_t, 256> InverseSBox = MakeInverseSBox();

constexpr uint32_t Word(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}

// One column of SubBytes and MixColumns for a byte in the top row; the other rows are rotations.
constexpr std::array<uint32_t, 256> MakeEncryptTable()
{
    std::array<uint32_t, 256> table{};
    for (int x = 0; x < 256; ++x)
    {
        const uint8_t s = SBox[x];
        table[x] = Word(Multiply(s, 2), s, s, Multiply(s, 3));
    }
    return table;
}

// The same layout for decryption, with the inverse S-box and the factors of InvMixColumns.
constexpr std::array<uint32_t, 256> MakeDecryptTable()
{
    std::array<uint32_t, 256> table{};
    for (int x = 0; x < 256; ++x)
    {
        const uint8_t s = InverseSBox[x];
        table[x] = Word(Multiply(s, 14), Multiply(s, 9), Multiply(s, 13), Multiply(s, 11));
    }
    return table;
}

constexpr std::array<uint32_t, 256> EncryptTable = MakeEncryptTable();
constexpr std::array<uint32_t, 256> DecryptTable = MakeDecryptTable();

constexpr uint32_t RotateRight(uint32_t x, int shift)
{
    return (x >> shift) | (x << (32 - shift));
}

// Big-endian whatever the machine's byte order, and without any alignment demand: 01 02 03 04
// gives 0x01020304.
uint32_t Load(const uint8_t* bytes)
{
    return Word(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void Store(uint32_t word, uint8_t* bytes)
{
    bytes[0] = static_cast<uint8_t>(word >> 24);
    bytes[1] = static_cast<uint8_t>(word >> 16);
    bytes[2] = static_cast<uint8_t>(word >> 8);
    bytes[3] = static_cast<uint8_t>(word);
}

uint32_t SubWord(uint32_t w)
{
    return Word(SBox[w >> 24], SBox[(w >> 16) & 0xFF], SBox[(w >> 8) & 0xFF], SBox[w & 0xFF]);
}

// 16, 24 or 32 bytes from a size in bytes or bits; 0 for any other.
int32_t KeyBytes(int32_t keySize)
{
    switch (keySize)
    {
    case 16:
    case 128:
        return 16;
    case 24:
    case 192:
        return 24;
    case 32:
    case 256:
        return 32;
    default:
        return 0;
    }
}

void ExpandKey(const uint8_t* key, int32_t keyBytes, VhAESContext* context)
{
    // Keys of 4, 6 or 8 words give 10, 12 or 14 rounds and 44, 52 or 60 words; the last just fills
    // roundKeys.
    const int32_t nk = keyBytes / 4;
    const int32_t rounds = nk + 6;
    const int32_t total = 4 * (rounds + 1);
    uint32_t* w = context->roundKeys;
    for (int32_t i = 0; i < nk; ++i)
        w[i] = Load(key + 4 * i);
    uint8_t rcon = 1;
    for (int32_t i = nk; i < total; ++i)
    {
        uint32_t t = w[i - 1];
        if (i % nk == 0)
        {
            // The first word of each key-length group is rotated by a byte, substituted and mixed
            // with the round constant, which doubles each time: 1, 2, 4 up to 0x80, then 0x1B.
            t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = Times2(rcon);
        }
        else if (nk > 6 && i % nk == 4)
        {
            // Reached for 32-byte keys alone, halfway through each group of eight words.
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    context->rounds = static_cast<uint32_t>(rounds);
}

} // namespace

int32_t VhAESSetEncryptKey(const uint8_t* key, int32_t keySize, VhAESContext* context)
{
    const int32_t keyBytes = KeyBytes(keySize);
    // A null pointer is refused like an unknown size, before anything is written.
    if (keyBytes == 0 || !key || !context) return -1;
    ExpandKey(key, keyBytes, context);
    return 0;
}

// The equivalent inverse cipher: round keys in reverse order, the inner ones passed through
// InvMixColumns, so decryption runs with the same table shape as encryption.
int32_t VhAESSetDecryptKey(const uint8_t* key, int32_t keySize, VhAESContext* context)
{
    const int32_t keyBytes = KeyBytes(keySize);
    if (keyBytes == 0 || !key || !context) return -1;
    VhAESContext forward;
    ExpandKey(key, keyBytes, &forward);
    const uint32_t rounds = forward.rounds;
    for (uint32_t r = 0; r <= rounds; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Takes the forward keys from the end: with 10 rounds, r = 0 reads words 40 to 43.
            const uint32_t w = forward.roundKeys[4 * (rounds - r) + c];
            // The outermost keys are added where no column mixing takes place, so they stay as
            // they are.
            if (r == 0 || r == rounds)
            {
                context->roundKeys[4 * r + c] = w;
                continue;
            }
            // DecryptTable begins with the inverse S-box, so substituting through SBox first
            // cancels it and leaves InvMixColumns alone.
            context->roundKeys[4 * r + c] = DecryptTable[SBox[w >> 24]] ^
                                            RotateRight(DecryptTable[SBox[(w >> 16) & 0xFF]], 8) ^
                                            RotateRight(DecryptTable[SBox[(w >> 8) & 0xFF]], 16) ^
                                            RotateRight(DecryptTable[SBox[w & 0xFF]], 24);
        }
    }
    context->rounds = rounds;
    return 0;
}

namespace
{
// Both directions are the same rounds: the inverse cipher takes the inverse tables and reads the
// state's columns in the opposite order (step 3 instead of 1 modulo 4).
void CipherBlock(const uint8_t input[16], uint8_t output[16], const VhAESContext* context,
                 const std::array<uint32_t, 256>& table, const std::array<uint8_t, 256>& box,
                 int step)
{
    const uint32_t* rk = context->roundKeys;
    uint32_t s[4];
    // The whole input is read before any output is written, which is what lets both be one buffer.
    for (int c = 0; c < 4; ++c)
        s[c] = Load(input + 4 * c) ^ rk[c];
    for (uint32_t r = 1; r < context->rounds; ++r)
    {
        rk += 4;
        uint32_t t[4];
        // Each lookup does substitution and mixing for one byte, and the column offsets do the row
        // shift: for c = 0, step 1 reads columns 0, 1, 2, 3 and step 3 reads 0, 3, 2, 1. The
        // results go to t because each new column needs all four old ones.
        for (int c = 0; c < 4; ++c)
            t[c] = table[s[c] >> 24] ^ RotateRight(table[(s[(c + step) & 3] >> 16) & 0xFF], 8) ^
                   RotateRight(table[(s[(c + 2 * step) & 3] >> 8) & 0xFF], 16) ^
                   RotateRight(table[s[(c + 3 * step) & 3] & 0xFF], 24) ^ rk[c];
        for (int c = 0; c < 4; ++c)
            s[c] = t[c];
    }
    // The last round has no column mixing, so it uses the plain byte box instead of the table.
    rk += 4;
    for (int c = 0; c < 4; ++c)
        Store(Word(box[s[c] >> 24], box[(s[(c + step) & 3] >> 16) & 0xFF],
                   box[(s[(c + 2 * step) & 3] >> 8) & 0xFF], box[s[(c + 3 * step) & 3] & 0xFF]) ^
                  rk[c],
              output + 4 * c);
}
} // namespace

void VhAESEncryptBlock(const uint8_t input[16], uint8_t output[16], const VhAESContext* context)
{
    CipherBlock(input, output, context, EncryptTable, SBox, 1);
}

void VhAESDecryptBlock(const uint8_t input[16], uint8_t output[16], const VhAESContext* context)
{
    CipherBlock(input, output, context, DecryptTable, InverseSBox, 3);
}
