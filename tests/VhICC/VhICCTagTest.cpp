/*
 * Checks ICC tags from creation to writing: which class the factory picks, which types a signature
 * accepts, and how raw elements are read, padded, cloned and written. Most tests run a table of
 * rows through one loop, with SCOPED_TRACE naming the row that failed. An element does not tell
 * its own length, so the size has to be set on a tag before Read. The last test takes the profiles
 * installed on the machine, compares decoded values with the output of a Python script, and
 * demands that every tag writes back its own bytes.
 */
#include "VhICCTag.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagTestTools.h"
#include "VhICCTagText.h"
#include "VhTestSupport.h"
#include "VhXStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The first two codes go into the factory, and the class name and resulting type are expected
// back. The resulting type differs from the requested one only in the rows that create a
// VhChromaticAdaptationTag.
struct FactoryRow
{
    const char* name;
    const char* type;
    const char* signature;
    const char* className;
    const char* resultType;
};

// The type decides the class, except that the signature 'chad' overrides it: 'mft2' under 'chad'
// becomes a VhChromaticAdaptationTag of type 'sf32', while 'sf32' under 'priv' stays a plain
// VhICCTag. Types without a class of their own also stay plain and keep their code.
TEST(VhICCTagTest, FactoryChoosesTheClassByTypeAndKeepsTheType)
{
    const FactoryRow rows[] = {
        {"XYZ", "XYZ ", "wtpt", "VhICCXYZTag", "XYZ "},
        {"chad type", "chad", "priv", "VhChromaticAdaptationTag", "sf32"},
        {"chad signature wins", "mft2", "chad", "VhChromaticAdaptationTag", "sf32"},
        {"clrt", "clrt", "clot", "VhColorantTableTag", "clrt"},
        {"csed keeps its type", "csed", "desc", "VhCSEDTag", "csed"},
        {"curv", "curv", "rTRC", "VhICCCurveTag", "curv"},
        {"data", "data", "ps2i", "VhDataTag", "data"},
        {"desc", "desc", "desc", "VhICCDescriptionTag", "desc"},
        {"mluc", "mluc", "cprt", "VhICCMLUCTag", "mluc"},
        {"para", "para", "gTRC", "VhICCParametricCurveTag", "para"},
        {"psid", "psid", "psid", "VhICCSequenceIdentifierTag", "psid"},
        {"text", "text", "cprt", "VhICCTextTag", "text"},
        {"vcgt", "vcgt", "vcgt", "VhICCGammaTag", "vcgt"},
        {"sf32 without chad stays raw", "sf32", "priv", "VhICCTag", "sf32"},
        {"pseq from a file stays raw", "pseq", "pseq", "VhICCTag", "pseq"},
        {"sig stays raw", "sig ", "tech", "VhICCTag", "sig "},
        {"8-bit LUT", "mft1", "B2A0", "VhICCLutTag", "mft1"},
        {"16-bit LUT", "mft2", "A2B0", "VhICCLutTag", "mft2"},
        {"version-4 A to B LUT", "mAB ", "A2B1", "VhICC4LutTag", "mAB "},
        {"version-4 B to A LUT", "mBA ", "B2A1", "VhICC4LutTag", "mBA "},
        {"private type", "ZXML", "ZXML", "VhICCTag", "ZXML"},
    };
    for (const FactoryRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCTag* tag =
            CreateICCTag(VhString(row.type).ToFourCC(), VhString(row.signature).ToFourCC());
        ASSERT_NE(tag, nullptr);
        EXPECT_STREQ(tag->ClassName(), row.className);
        // CastTo must give the same address for the class itself and for its bases, and null for
        // an unrelated class. DecodeTag below depends on that null.
        EXPECT_EQ(tag->CastTo(row.className), static_cast<void*>(tag));
        EXPECT_EQ(tag->CastTo("VhICCTag"), static_cast<void*>(tag));
        EXPECT_EQ(tag->CastTo("VhObject"), static_cast<void*>(tag));
        EXPECT_EQ(tag->CastTo("VhStream"), nullptr);
        EXPECT_EQ(tag->GetType(), VhString(row.resultType).ToFourCC());
        EXPECT_EQ(tag->GetSignature(), VhString(row.signature).ToFourCC());
        // A new tag starts with one reference, which belongs to the caller, so the single Release
        // below gives it up.
        EXPECT_EQ(tag->GetRefCount(), 1);
        tag->Release();
    }
}

struct ValidityRow
{
    const char* type;
    const char* signature;
    bool valid;
};

// Validity belongs to the pair, not to the type: 'mAB ' is accepted in 'B2A2' but not in 'gamt',
// and 'text' in 'cprt' but not in 'desc'. A private signature accepts an unknown type, but not a
// type of zero.
TEST(VhICCTagTest, ValidityTable)
{
    const ValidityRow rows[] = {
        {"mft2", "A2B0", true},  {"mAB ", "B2A2", true},      {"curv", "A2B0", false},
        {"mAB ", "gamt", false}, {"mBA ", "gamt", true},      {"mft1", "pre1", true},
        {"para", "kTRC", true},  {"XYZ ", "kTRC", false},     {"XYZ ", "lumi", true},
        {"curv", "wtpt", false}, {"csed", "dmdd", true},      {"text", "desc", false},
        {"text", "cprt", true},  {"desc", "cprt", false},     {"sf32", "chad", true},
        {"chad", "chad", false}, {"clrt", "clot", true},      {"clro", "clro", true},
        {"dtim", "calt", true},  {"data", "psd3", true},      {"text", "scrd", false},
        {"CGAT", "targ", true},  {"sig ", "tech", true},      {"view", "view", true},
        {"ZXML", "priv", true},  {"\0\0\0\0", "priv", false},
    };
    for (const ValidityRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.type) + " in " + row.signature);
        // The length 4 is given for the type because the row of four zero bytes would otherwise
        // end at its first byte and look empty.
        EXPECT_EQ(
            IsValidTagType(VhString(row.type, 4).ToFourCC(), VhString(row.signature).ToFourCC()),
            row.valid);
    }
    // A zero signature is refused even with a known type. The tag below is new and has no data,
    // yet IsValid already fails, because an XYZ type does not fit a curve signature.
    EXPECT_FALSE(IsValidTagType(VhICCTypeXYZ, 0));
    VhICCXYZTag wrong(VhICCSigRedTRC);
    EXPECT_FALSE(wrong.IsValid());
}

struct ElementRow
{
    const char* name;
    std::string bytes;
    // The size the directory would state, given to the tag apart from the bytes.
    int32_t elementSize;
    const char* type; // the factory's type when the element carries none
    int32_t dataSize;
    // The expected output in hex, including the zero bytes that pad it to a multiple of four.
    std::string written;
};

// An element under 4 bytes is too short for a type, so the tag keeps the one from the factory.
// Writing then cuts that type to the element size: size 3 gives 73 69 67 and one padding byte,
// size 0 gives nothing. From 8 bytes on, the data size is the element size less 8, so 21 leaves
// 13.
TEST(VhICCTagTest, ShortAndPaddedElements)
{
    const ElementRow rows[] = {
        {"size 0 reads nothing", "", 0, "sig ", 0, ""},
        {"size 3 reads nothing", "AABBCC", 3, "sig ", 0, "73696700"},
        {"size 4 reads the type only", "73696720", 4, "sig ", 0, "73696720"},
        {"size 8 has no data", "73696720 00000000", 8, "sig ", 0, "7369672000000000"},
        {"13 data bytes take 3 padding bytes", "41424344 00000000 0102030405060708090A0B0C0D", 21,
         "ABCD", 13, "4142434400000000 0102030405060708090A0B0C0D 000000"},
        {"reserved bytes are dropped", "73696720 12345678 6E6F6E65", 12, "sig ", 4,
         "7369672000000000 6E6F6E65"},
    };
    for (const ElementRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> bytes = VhTestHex(row.bytes);
        VhBuffer stream(bytes.data(), uint32_t(bytes.size()));
        VhICCTag* tag = CreateICCTag(VhString(row.type).ToFourCC(), VhICCSigTechnology);
        // Must come before Read, which takes the number of bytes to consume from here.
        tag->SetElementSize(row.elementSize);
        tag->Read(stream);
        EXPECT_EQ(tag->GetType(), VhString(row.type).ToFourCC());
        EXPECT_EQ(tag->GetDataSize(), row.dataSize);
        EXPECT_EQ(tag->GetByteOrder(), 0);
        const std::vector<uint8_t> written = VhTestWriteTag(*tag);
        EXPECT_EQ(VhTestToHex(written), VhTestToHex(VhTestHex(row.written)));
        // GetTotalSize counts the padding that GetElementSize leaves out, for example 24 against
        // 21.
        EXPECT_EQ(int64_t(written.size()), tag->GetTotalSize());
        tag->Release();
    }
}

TEST(VhICCTagTest, NewTagAndSetData)
{
    // The constructor takes only a signature, so the type starts as VhICCTypeBinary. The 8 bytes
    // are the type and the reserved word.
    VhICCTag tag(VhFourCC("priv"));
    EXPECT_EQ(tag.GetType(), VhICCTypeBinary);
    EXPECT_EQ(tag.GetElementSize(), 8);
    EXPECT_EQ(tag.GetTotalSize(), 8);
    EXPECT_EQ(tag.GetData(nullptr, 0), nullptr);
    EXPECT_STREQ(tag.GetSummary().CStr(), "");

    // A null source with a positive size makes a block of zeros instead of failing.
    tag.SetData(nullptr, 13, 0);
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 13);
    EXPECT_TRUE(std::all_of(data, data + 13, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(tag.GetElementSize(), 21);
    EXPECT_EQ(tag.GetTotalSize(), 24);
    // The return value is the padding the new size needs: 22 is 2 short of 24.
    EXPECT_EQ(tag.SetElementSize(22), 2);

    // Asking for the other order swaps (the base only flips the flag), twice restores it.
    EXPECT_EQ(tag.GetData(nullptr, 1), data);
    // The call above returned the same pointer as before, so the change of order happens in place
    // and a pointer obtained earlier sees it.
    EXPECT_EQ(tag.GetByteOrder(), 1);
    tag.GetData(nullptr, 0);
    EXPECT_EQ(tag.GetByteOrder(), 0);

    EXPECT_THROW(tag.SetData(nullptr, -1, 0), VhError);
}

TEST(VhICCTagTest, DirectoryEntryIsBigEndian)
{
    VhICCTag tag(VhICCSigDesc);
    // Four different bytes make a wrong byte order visible. The size 0x55 (85) is no multiple of
    // four and must appear as it is, since the directory states the unpadded size.
    tag.SetOffset(0x01020304);
    tag.SetElementSize(0x55);
    VhBuffer stream;
    tag.WriteDirectoryEntry(stream);
    uint32_t size = 0;
    const uint8_t* data = stream.GetData(&size);
    EXPECT_EQ(VhTestToHex(data, size), "646573630102030400000055");
}

TEST(VhICCTagTest, CloneKeepsTypeDataAndByteOrder)
{
    VhICCTag* raw = VhTestReadTag(VhTestHex("73696720 00000000 70727472"), VhICCSigTechnology);
    VhICCTag* copy = raw->Clone();
    EXPECT_STREQ(copy->ClassName(), "VhICCTag");
    EXPECT_EQ(copy->GetType(), VhICCTypeSignature);
    EXPECT_EQ(copy->GetSignature(), VhICCSigTechnology);
    EXPECT_EQ(copy->GetOffset(), 0u);
    EXPECT_EQ(copy->GetElementSize(), 12);
    EXPECT_EQ(VhTestFileData(*copy), "70727472");
    copy->Release();

    // A typed tag whose data are in host order stays in host order.
    VhICCXYZTag xyz(VhICCSigWhitePoint);
    // The values are stored as 16.16 fixed point: 0.5 * 65536 is 0x8000, 0.25 gives 0x4000 and
    // 0.125 gives 0x2000, which are the three words expected below.
    xyz.SetXYZ(VhVector(3, VhColorTypeXYZ, 0.5, 0.25, 0.125));
    VhICCTag* xyzCopy = xyz.Clone();
    EXPECT_STREQ(xyzCopy->ClassName(), "VhICCXYZTag");
    // Clone has to carry the byte order along with the data. If the flag were lost on a
    // little-endian host, the copy would write its words reversed.
    EXPECT_EQ(xyzCopy->GetByteOrder(), VhGetHostByteOrder());
    EXPECT_EQ(VhTestFileData(*xyzCopy), "000080000000400000002000");
    xyzCopy->Release();
    raw->Release();
}

struct HostileElementRow
{
    const char* name;
    std::string bytes;
    // Wider than the tag's own 32-bit size, so that a row can hold 0x80000010 as a positive
    // number.
    int64_t elementSize;
};

// A stream that ends before the stated size gives VhFormatErr, wherever it ends: in the type, the
// reserved word or the data. The same code is expected when the size is close to 2 GiB over two
// data bytes, or negative.
TEST(VhICCTagTest, TruncatedElementsAreFormatErrors)
{
    const HostileElementRow rows[] = {
        {"type cut", "7369", 8},
        {"reserved cut", "73696720 0000", 8},
        {"data cut", "73696720 00000000 0102", 20},
        {"huge size over a short stream", "73696720 00000000 0102", 0x7FFFFFF0},
        {"size with the top bit set", "73696720 00000000", 0x80000010},
    };
    for (const HostileElementRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> bytes = VhTestHex(row.bytes);
        VhBuffer stream(bytes.data(), uint32_t(bytes.size()));
        VhICCTag tag(VhICCSigTechnology);
        // Going through uint32_t keeps the bit pattern, so 0x80000010 reaches the tag as
        // -2147483632.
        tag.SetElementSize(int32_t(uint32_t(row.elementSize)));
        try
        {
            tag.Read(stream);
            ADD_FAILURE() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhFormatErr);
        }
    }
}

// The profiles of the Debian packages icc-profiles-free, colord-data, libgs-common and argyll-ref.
std::vector<std::filesystem::path> CorpusProfiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overloads report failure without throwing. A missing directory therefore
    // gives an empty list, which makes the corpus test skip, and an error on the way ends the walk
    // with the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/color", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (it->is_regular_file() && (ext == ".icc" || ext == ".icm")) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting gives the same file numbers on each run over the
    // same files.
    std::sort(files.begin(), files.end());
    return files;
}

std::string HexOf(const VhString& text)
{
    // Hex keeps a tab or line break inside a text from splitting the tab-separated lines of the
    // dump.
    return VhTestToHex(reinterpret_cast<const uint8_t*>(text.CStr()), size_t(text.Length()));
}

// The same text as the oracle script makes of a tag, through the typed accessors.
bool DecodeTag(VhICCTag& tag, std::string& value)
{
    char buffer[64];
    // Returns a copy, so that several calls in one expression can share the buffer.
    const auto number = [&buffer](const char* format, double v)
    {
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::string(buffer);
    };
    // The casts rely on the factory pairing each of these types with one class. They would be
    // wrong for a tag whose type was set without choosing the class to match.
    switch (tag.GetType())
    {
    case VhICCTypeXYZ:
    {
        const VhVector xyz = static_cast<VhICCXYZTag&>(tag).GetXYZ();
        value = number("%.6f", xyz.GetValue(0)) + number(" %.6f", xyz.GetValue(1)) +
                number(" %.6f", xyz.GetValue(2));
        return true;
    }
    case VhICCTypeCurve:
    {
        VhVector values;
        // The range up to 65535 makes table entries come out as the 16-bit integers of the file,
        // so they print without decimals.
        static_cast<VhICCCurveTag&>(tag).GetCurve(values, 0.0, 65535.0);
        value = std::to_string(values.GetSize()) + ":";
        // A single value is a gamma exponent and not a table entry, so it keeps six decimals:
        // 563/256 prints as "1: 2.199219".
        if (values.GetSize() == 1) return value += number(" %.6f", values.GetValue(0)), true;
        for (int32_t i = 0; i < values.GetSize(); ++i)
            value += number(" %.0f", values.GetValue(i));
        return true;
    }
    case VhICCTypeParametricCurve:
    {
        int32_t type = 0;
        VhVector parameters;
        static_cast<VhICCParametricCurveTag&>(tag).GetParameters(type, parameters);
        value = std::to_string(type) + ":";
        for (int32_t i = 0; i < parameters.GetSize(); ++i)
            value += number(" %.6f", parameters.GetValue(i));
        return true;
    }
    case VhICCTypeS15Fixed16Array:
    {
        // This type alone does not prove the class, because outside the signature 'chad' such a
        // tag is a plain VhICCTag. Without the check the cast below would be invalid.
        if (!tag.CastTo("VhChromaticAdaptationTag")) return false;
        const VhMatrix m = static_cast<VhChromaticAdaptationTag&>(tag).GetMatrix();
        value.clear();
        // Takes the nine coefficients row by row; i = 5 reads Get(1, 2).
        for (int32_t i = 0; i < 9; ++i)
            value += number(i ? " %.6f" : "%.6f", m.Get(i / 3, i % 3));
        return true;
    }
    case VhICCTypeDesc:
        value = HexOf(static_cast<VhICCDescriptionTag&>(tag).GetText());
        return true;
    case VhICCTypeMLUC:
        value = HexOf(static_cast<VhICCMLUCTag&>(tag).GetText());
        return true;
    case VhICCTypeText:
        value = HexOf(static_cast<VhICCTextTag&>(tag).GetText());
        return true;
    default:
        // False means only that there is no value to compare; the caller still checks the written
        // bytes.
        return false;
    }
}

// Every tag of the real profiles reads, decodes as an independent decoder of the format does,
// and writes back the bytes it was read from (reserved word zero, zero padding).
TEST(VhICCTagTest, CorpusTagsDecodeAndRoundTrip)
{
    const std::vector<std::filesystem::path> files = CorpusProfiles();
    if (files.empty())
        GTEST_SKIP() << "no profiles under /usr/share/color (scripts/install-deps.sh)";

    const std::filesystem::path dump = VhTestHome() / "icc-tag-dump.txt";
    std::string line = "/usr/bin/python3 '" VH_TEST_DATA_DIR "/icc/dump_tags.py'";
    for (const auto& file : files)
        line += " '" + file.string() + "'";
    line += " > '" + dump.string() + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    std::map<std::string, std::string> expected;
    std::ifstream in(dump);
    for (std::string entry; std::getline(in, entry);)
    {
        std::istringstream fields(entry);
        std::string index, signature, type, value;
        std::getline(fields, index, '\t');
        std::getline(fields, signature, '\t');
        std::getline(fields, type, '\t');
        // No delimiter here, so the value is the whole rest of the line. The type is read only to
        // get past it, and the key is index and signature, such as "0/wtpt".
        std::getline(fields, value);
        expected[index + "/" + signature] = value;
    }
    ASSERT_FALSE(expected.empty());

    size_t decoded = 0;
    size_t written = 0;
    for (size_t f = 0; f < files.size(); ++f)
    {
        SCOPED_TRACE(files[f].string());
        const std::string data = VhReadTestFile(files[f]);
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        // A 128-byte header and the 4-byte tag count must be there before the count is read.
        ASSERT_GE(bytes.size(), 132u);
        const uint32_t count = VhTestBigEndian32(bytes, 128);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Directory entries take 12 bytes from 132 on: signature, offset, size. Entry 2 has
            // them at 156, 160 and 164.
            const uint32_t signature = VhTestBigEndian32(bytes, 132 + 12 * i);
            const uint32_t offset = VhTestBigEndian32(bytes, 136 + 12 * i);
            const uint32_t size = VhTestBigEndian32(bytes, 140 + 12 * i);
            VhString name;
            name.SetFourCC(signature);
            SCOPED_TRACE(name.CStr());
            // The sum is made in 64 bits, because a large offset plus size could wrap in 32 and
            // pass the check.
            ASSERT_LE(uint64_t(offset) + size, bytes.size());
            const std::vector<uint8_t> element(bytes.begin() + offset,
                                               bytes.begin() + offset + size);
            VhICCTag* tag = VhTestReadTag(element, signature);
            tag->SetOffset(offset);

            std::string value;
            // Decoding comes before writing on purpose of coverage: the accessors may have changed
            // the byte order of the data, and the output must still equal the file.
            if (DecodeTag(*tag, value))
            {
                ++decoded;
                const auto it = expected.find(std::to_string(f) + "/" + name.CStr());
                if (it == expected.end())
                    ADD_FAILURE() << "the oracle has no line for this tag";
                else
                    EXPECT_EQ(value, it->second);
            }

            std::vector<uint8_t> wanted = element;
            // Reading drops the reserved word, so bytes 4 to 7 are expected as zero. The size is
            // then rounded up to a multiple of four, for example 21 to 24.
            if (wanted.size() >= 8) std::fill(wanted.begin() + 4, wanted.begin() + 8, 0);
            wanted.resize((wanted.size() + 3) & ~size_t(3), 0);
            EXPECT_EQ(VhTestToHex(VhTestWriteTag(*tag)), VhTestToHex(wanted));
            ++written;
            tag->Release();
        }
    }
    // Equal counts show that the script listed no tag that DecodeTag passed over. This needs
    // signatures to be unique within a profile, since a repeated one would count twice here but
    // fill one key in the map.
    EXPECT_EQ(decoded, expected.size());
    // Requires at least one tag that was written back without being decoded, so the raw path is
    // covered too.
    EXPECT_GT(written, decoded);
}
} // namespace
