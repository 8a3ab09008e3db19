/*
 * Checks how a file's kind number is found, from leading bytes in a stream and from a path's
 * extension or content. The small helpers build a spec from a path, ask the file(1) command for a
 * second opinion, and wrap raw bytes in a buffer for the stream detector. Real sample files are
 * compared with file(1), while hand-made byte rows pin the individual signatures and their limits.
 * The remaining tests cover the stream position, null streams, and paths where no file can be
 * read. Kind 0 stands for an unrecognised input throughout.
 */
#include "VhBuffer.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path DataFolder()
{
    return fs::path(VH_TEST_DATA_DIR) / "filekinds";
}

VhFileSpec FileKindSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()), VhFolderKindNone);
}

// The MIME type that file(1) reports; the path is one of the test's own data files.
std::string MimeType(const fs::path& path)
{
    std::string type = VhRunCommand("file -b --mime-type " + VhQuoted(path)).output;
    // The line end has to go because the result is used as an exact map key.
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r'))
        type.pop_back();
    return type;
}

int32_t DetectBytes(const std::vector<uint8_t>& bytes)
{
    VhBuffer buffer(bytes.data(), uint32_t(bytes.size()));
    return VhDetectStreamFileKind(&buffer);
}
} // namespace

TEST(VhFileKindTest, AgreesWithFileOnRealFiles)
{
    const std::map<std::string, int32_t> kindOfMime = {
        {"image/jpeg", 6},
        {"image/tiff", 7},
        {"image/png", 8},
        {"application/pdf", 12},
        {"image/vnd.adobe.photoshop", 3},
        {"application/vnd.iccprofile", 2},
    };
    const char* names[] = {"tiny.jpg", "tiny-le.tif", "tiny-be.tif", "tiny.png",
                           "tiny.pdf", "tiny.psd",    "gray.icc"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const fs::path path = DataFolder() / name;
        ASSERT_TRUE(fs::exists(path));
        const std::string mime = MimeType(path);
        // Checked before at(), which would throw on a missing key and hide what file(1) answered.
        ASSERT_TRUE(kindOfMime.count(mime)) << "file says " << mime;
        const int32_t expected = kindOfMime.at(mime);

        VhFile file(FileKindSpec(path), VhFileModeRead);
        EXPECT_EQ(VhDetectStreamFileKind(&file), expected);
        EXPECT_EQ(file.Tell(), 0);

        // Without an extension the content decides.
        const fs::path bare = VhTestFolder() / "bare";
        // The target name is the same for each sample, and copy_file fails on an existing target
        // unless told to overwrite.
        fs::copy_file(path, bare, fs::copy_options::overwrite_existing);
        EXPECT_EQ(VhDetectFileKind(FileKindSpec(bare)), expected);
        // A known extension wins over the content.
        const fs::path named = VhTestFolder() / "named.txt";
        fs::copy_file(path, named, fs::copy_options::overwrite_existing);
        EXPECT_EQ(VhDetectFileKind(FileKindSpec(named)), 1);
    }
}

TEST(VhFileKindTest, SignatureTable)
{
    std::vector<uint8_t> profile(200, 0);
    // Bytes 0 to 3 form a big-endian number, here 200. The copies below change it to 100 and 101
    // to pin the limit: only a number above 100 leads to the check for 'acsp' at offset 36.
    profile[3] = 200;
    profile[36] = 'a';
    profile[37] = 'c';
    profile[38] = 's';
    profile[39] = 'p';
    std::vector<uint8_t> small = profile;
    small[3] = 100;
    std::vector<uint8_t> justAbove = profile;
    justAbove[3] = 101;
    std::vector<uint8_t> noSignature = profile;
    noSignature[36] = 'A';
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t kind;
    };
    // Matching is case-sensitive and needs at least four bytes, so FF D8 FF alone gives 0. In the
    // last row 0x41424344 is far above 100, but five bytes end before offset 36.
    const Row rows[] = {
        {"JPEG 2000", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '}, 20},
        {"PDF", {'%', 'P', 'D', 'F', '-'}, 12},
        {"Photoshop", {'8', 'B', 'P', 'S'}, 3},
        {"XML", {'<', '?', 'x', 'm', 'l'}, 25},
        {"HTML", {'<', 'h', 't', 'm', 'l'}, 15},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a'}, 11},
        {"TIFF little-endian", {'I', 'I', 42, 0}, 7},
        {"TIFF big-endian", {'M', 'M', 0, 42}, 7},
        {"PNG", {0x89, 'P', 'N', 'G'}, 8},
        {"JPEG with EXIF", {0xFF, 0xD8, 0xFF, 0xE1}, 6},
        {"JPEG, any fourth byte", {0xFF, 0xD8, 0xFF, 0x00}, 6},
        {"ICC profile", profile, 2},
        {"number 100 never looks at offset 36", small, 0},
        {"number 101 does", justAbove, 2},
        {"no acsp", noSignature, 0},
        {"HTML in capitals", {'<', 'H', 'T', 'M', 'L'}, 0},
        {"empty", {}, 0},
        {"three bytes", {0xFF, 0xD8, 0xFF}, 0},
        {"big number but short", {0x41, 0x42, 0x43, 0x44, 0x45}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DetectBytes(row.bytes), row.kind);
    }
}

TEST(VhFileKindTest, PositionIsRestoredAndNullIsUnknown)
{
    std::vector<uint8_t> bytes = {'x', 'y', '%', 'P', 'D', 'F', '-', '1'};
    VhBuffer buffer(bytes.data(), uint32_t(bytes.size()));
    // Detection starts at the current position: from 2 it sees "%PDF", from 6 only the two bytes
    // "-1", which match nothing.
    buffer.Seek(2, VhSeekStart);
    EXPECT_EQ(VhDetectStreamFileKind(&buffer), 12);
    EXPECT_EQ(buffer.Tell(), 2);
    buffer.Seek(6, VhSeekStart);
    EXPECT_EQ(VhDetectStreamFileKind(&buffer), 0);
    EXPECT_EQ(buffer.Tell(), 6);
    EXPECT_EQ(VhDetectStreamFileKind(nullptr), 0);
}

TEST(VhFileKindTest, FilesByExtensionOrContent)
{
    const fs::path jpeg = VhTestFolder() / "photo.xyz";
    // The explicit length keeps the two zero bytes; without it the string would end after E1.
    VhWriteTestFile(jpeg, std::string("\xFF\xD8\xFF\xE1\0\0", 6));
    EXPECT_EQ(VhDetectFileKind(FileKindSpec(jpeg)), 6);
    const fs::path profile = VhTestFolder() / "profile.icc";
    VhWriteTestFile(profile, "not");
    EXPECT_EQ(VhDetectFileKind(FileKindSpec(profile)), 2);
    // A missing file, a folder and an empty spec all give 0 instead of an error.
    EXPECT_EQ(VhDetectFileKind(FileKindSpec(VhTestFolder() / "missing.xyz")), 0);
    EXPECT_EQ(VhDetectFileKind(FileKindSpec(VhTestFolder())), 0);
    EXPECT_EQ(VhDetectFileKind(VhFileSpec()), 0);
}
