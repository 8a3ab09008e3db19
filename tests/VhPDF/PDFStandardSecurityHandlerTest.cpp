#include "PDFFilterTestTools.h"
#include "PDFSecurityFixtures.h"
#include "PDFStandardSecurityHandler.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

std::string Text(const VhString& bytes)
{
    return std::string(bytes.CStr(), size_t(bytes.Length()));
}

const PDFSecurityCase& Case(const std::vector<PDFSecurityCase>& cases, const std::string& name)
{
    for (const PDFSecurityCase& c : cases)
        if (c.name == name) return c;
    throw std::runtime_error("no case " + name);
}

// A handler over the dictionary and ID of a case; frees both at the end.
class Handler
{
public:
    Handler(PDFObj encrypt, PDFObj id) : m_Encrypt(encrypt), m_ID(id)
    {
        handler.Setup(encrypt, id);
    }
    explicit Handler(const PDFSecurityCase& c)
        : Handler(PDFSecurityEncryptDict(c), PDFSecurityID(c))
    {
    }
    ~Handler()
    {
        m_Encrypt.Free(true);
        m_ID.Free(true);
    }
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    const PDFObj& Encrypt() const { return m_Encrypt; }
    void Resetup() { handler.Setup(m_Encrypt, m_ID); }

    PDFStandardSecurityHandler handler;

private:
    PDFObj m_Encrypt;
    PDFObj m_ID;
};

void SetInt(const PDFObj& dict, const char* key, int32_t value)
{
    dict.DictSet(VhIntern(key, true), PDFObj::NewInt(value), true);
}

void SetBytes(const PDFObj& dict, const char* key, const std::string& bytes)
{
    dict.DictSet(VhIntern(key, true), PDFObj::NewString(PDFByteString(bytes)), true);
}

std::string GetBytes(const PDFObj& dict, const char* key)
{
    VhString bytes;
    dict.DictLookup(VhIntern(key, true)).GetString(bytes);
    return Text(bytes);
}

} // namespace

TEST(PDFStandardSecurityHandlerTest, FileKeysAndPasswordChecksAgreeWithQpdf)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    ASSERT_EQ(cases.size(), 7u);
    for (const PDFSecurityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handler h(c);
        EXPECT_EQ(h.handler.CheckUserPassword(VhString()), c.authenticated);
        if (c.authenticated)
        {
            EXPECT_TRUE(Text(h.handler.ComputeFileKey(VhString())) == c.key);
        }
    }
    Handler user(Case(cases, "rc4-128-user"));
    EXPECT_TRUE(user.handler.CheckUserPassword("user"));
    EXPECT_FALSE(user.handler.CheckUserPassword("User"));
    EXPECT_TRUE(Text(user.handler.ComputeUserEntryR3("user")) ==
                GetBytes(user.Encrypt(), "U").substr(0, 16));
    Handler r2(Case(cases, "rc4-40"));
    EXPECT_EQ(r2.handler.GetRevision(), 2);
    EXPECT_TRUE(Text(r2.handler.ComputeUserEntryR2(VhString())) == GetBytes(r2.Encrypt(), "U"));
}

struct DictionaryChange
{
    const char* name;
    const char* base;
    std::function<void(const PDFObj&)> change;
    // Whether U is computed again for the changed dictionary, so that only the rule under test
    // can refuse it.
    bool ownUserEntry;
    bool opens;
};

TEST(PDFStandardSecurityHandlerTest, DictionariesTheHandlerCannotHonourStayLocked)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    const auto length = [](int32_t bits)
    { return [bits](const PDFObj& d) { SetInt(d, "Length", bits); }; };
    const auto cut = [](const char* key)
    { return [key](const PDFObj& d) { SetBytes(d, key, GetBytes(d, key).substr(0, 31)); }; };
    const DictionaryChange rows[] = {
        {"R 2 keys are 40-bit whatever Length says", "rc4-40", length(128), false, true},
        {"R 2 without Length", "rc4-40",
         [](const PDFObj& d) { d.DictRemove(VhIntern("Length", true), true); }, false, true},
        {"R 3 Length 44", "rc4-128", length(44), true, false},
        {"R 3 Length 32", "rc4-128", length(32), true, false},
        {"R 3 Length 136", "rc4-128", length(136), true, false},
        {"R 3 Length 256", "rc4-128", length(256), true, false},
        {"R 3 Length 40", "rc4-128", length(40), true, true},
        {"R 3 Length 88", "rc4-128", length(88), true, true},
        {"AESV2 with a 10-byte file key", "aes-128", length(80), true, false},
        {"AESV2 with an 11-byte file key", "aes-128", length(88), true, true},
        {"U of 31 bytes", "rc4-128", cut("U"), false, false},
        {"O of 31 bytes", "rc4-128", cut("O"), true, false},
        {"U missing", "rc4-128", [](const PDFObj& d) { d.DictRemove(VhIntern("U", true), true); },
         false, false},
        {"V 3", "rc4-128", [](const PDFObj& d) { SetInt(d, "V", 3); }, true, false},
        {"V missing", "rc4-128", [](const PDFObj& d) { d.DictRemove(VhIntern("V", true), true); },
         true, false},
        {"V a name", "rc4-128",
         [](const PDFObj& d)
         { d.DictSet(VhIntern("V", true), PDFObj::NewName(VhIntern("Two", true)), true); },
         true, false},
        {"R 5", "rc4-128", [](const PDFObj& d) { SetInt(d, "R", 5); }, true, false},
        {"R 1", "rc4-128", [](const PDFObj& d) { SetInt(d, "R", 1); }, true, false},
    };
    for (const DictionaryChange& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handler h(Case(cases, row.base));
        row.change(h.Encrypt());
        h.Resetup();
        if (row.ownUserEntry)
        {
            const VhString entry = h.handler.GetRevision() < 3
                                       ? h.handler.ComputeUserEntryR2(VhString())
                                       : h.handler.ComputeUserEntryR3(VhString());
            SetBytes(h.Encrypt(), "U", (Text(entry) + std::string(32, 'x')).substr(0, 32));
            h.Resetup();
        }
        EXPECT_EQ(h.handler.CheckUserPassword(VhString()), row.opens);
    }
    // Not a dictionary at all.
    Handler none(PDFObj::NewInt(4), PDFObj());
    EXPECT_FALSE(none.handler.CheckUserPassword(VhString()));
}

TEST(PDFStandardSecurityHandlerTest, ObjectKeysAreSaltedDigestsOfTheFileKey)
{
    struct Row
    {
        int32_t keyBytes;
        int32_t expected;
    };
    for (const Row row : {Row{5, 10}, Row{10, 15}, Row{11, 16}, Row{16, 16}})
    {
        SCOPED_TRACE(row.keyBytes);
        std::string fileKey;
        for (int32_t i = 0; i < row.keyBytes; ++i)
            fileKey += char(0xA0 + i);
        const VhString rc4 = PDFStandardSecurityHandler::ComputeObjectKey(PDFByteString(fileKey),
                                                                          0x123456, 0x789A, false);
        const VhString aes = PDFStandardSecurityHandler::ComputeObjectKey(PDFByteString(fileKey),
                                                                          0x123456, 0x789A, true);
        EXPECT_EQ(rc4.Length(), row.expected);
        EXPECT_EQ(aes.Length(), row.expected);
        // The digests of openssl over key, number and generation low bytes first, and the salt.
        PDFWriteTestFile("rc4", fileKey + "\x56\x34\x12\x9a\x78");
        PDFWriteTestFile("aes", fileKey + "\x56\x34\x12\x9a\x78sAlT");
        PDFRunTool("openssl dgst -md5 -binary rc4 > rc4.md5 && openssl dgst -md5 -binary aes > "
                   "aes.md5");
        EXPECT_TRUE(Text(rc4) == PDFTestFile("rc4.md5").substr(0, size_t(row.expected)));
        EXPECT_TRUE(Text(aes) == PDFTestFile("aes.md5").substr(0, size_t(row.expected)));
    }
}
