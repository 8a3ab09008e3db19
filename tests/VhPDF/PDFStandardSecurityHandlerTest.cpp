/*
 * Compares the standard security handler with qpdf, and its object keys with openssl, at three
 * levels: the password and key algorithms, the cipher filters over single objects, and whole
 * documents opened and saved through PDFDoc. The first tests build a handler straight from the
 * dictionaries of the parsed fixture cases. The later ones install the filter and security hooks
 * for the length of a test, then hold titles and decrypted streams against what qpdf reads from
 * the same file. The tools qpdf, pdfinfo and openssl have to be available, along with the fixture
 * files.
 */
#include "PDFCipherFilter.h"
#include "PDFFilterFactory.h"
#include "PDFFilterTestTools.h"
#include "PDFSecurityFixtures.h"
#include "PDFStandardSecurityHandler.h"
#include "PDFStreamHooks.h"
#include "PDFTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

namespace
{

std::string Text(const VhString& bytes)
{
    return std::string(bytes.CStr(), size_t(bytes.Length()));
}

// Returns a reference into the caller's vector, which has to outlive it. An unknown name throws,
// so a misspelt case can't pass as an empty one.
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
    // Delegates, so that the newly built dictionary and array go straight to the members that the
    // destructor frees.
    explicit Handler(const PDFSecurityCase& c)
        : Handler(PDFSecurityEncryptDict(c), PDFSecurityID(c))
    {
    }
    ~Handler()
    {
        m_Encrypt.Free(true);
        m_ID.Free(true);
    }
    // A copy would free the same dictionary and array a second time.
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    const PDFObj& Encrypt() const { return m_Encrypt; }
    // Call this after changing the dictionary through Encrypt(), since Setup is where the handler
    // is given its entries.
    void Resetup() { handler.Setup(m_Encrypt, m_ID); }

    PDFStandardSecurityHandler handler;

private:
    PDFObj m_Encrypt;
    PDFObj m_ID;
};

// The const covers only the handle: the dictionary behind it is changed, so a Handler whose
// Encrypt() was passed in sees the new entry at its next Resetup.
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

std::string Hex(const std::string& bytes)
{
    std::string hex;
    // The unsigned type keeps the table index in range: 0x9A gives "9" and then "a", while a
    // negative char would index before the table. The digits are lower case because the result is
    // searched for in a file that qpdf wrote.
    for (const unsigned char b : bytes)
    {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// Bytes run through a new cipher filter, which the function releases.
std::string Through(VhFilter* cipher, const std::string& bytes, bool encrypt)
{
    // The two directions use the filter differently: decrypting pulls the bytes out of it by
    // reading, encrypting pushes them through it into a buffer attached behind it.
    EXPECT_NE(cipher, nullptr);
    // After the recorded failure an empty result lets the caller's comparison fail too, instead of
    // crashing on the null filter.
    if (!cipher) return std::string();
    if (!encrypt) return PDFDecodeWith(cipher, bytes);
    const VhObjectPtr<VhFilter> held(cipher, true);
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    cipher->Attach(out.Get(), false);
    cipher->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    // Has to come before the buffer is read: a padded block cipher such as AES in CBC mode can
    // write its last block only when it knows that no more input follows.
    cipher->Flush();
    return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetSize());
}

} // namespace

TEST(PDFStandardSecurityHandlerTest, FileKeysAndPasswordChecksAgreeWithQpdf)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    // Guards the loop: with a listing that is empty or cut short, it would check little or nothing
    // and still pass.
    ASSERT_EQ(cases.size(), 7u);
    for (const PDFSecurityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handler h(c);
        EXPECT_EQ(h.handler.CheckUserPassword(VhString()), c.authenticated);
        // The listed key is what the accepted password leads to, so there is nothing to compare
        // when the password fails. Comparing inside EXPECT_TRUE keeps raw key bytes out of the
        // failure message.
        if (c.authenticated)
        {
            EXPECT_TRUE(Text(h.handler.ComputeFileKey(VhString())) == c.key);
        }
    }
    Handler user(Case(cases, "rc4-128-user"));
    EXPECT_TRUE(user.handler.CheckUserPassword("user"));
    EXPECT_FALSE(user.handler.CheckUserPassword("User"));
    // From revision 3 on only the first 16 bytes of U are computed; the rest of the 32-byte entry
    // is arbitrary padding and can't be compared.
    EXPECT_TRUE(Text(user.handler.ComputeUserEntryR3("user")) ==
                GetBytes(user.Encrypt(), "U").substr(0, 16));
    Handler r2(Case(cases, "rc4-40"));
    EXPECT_EQ(r2.handler.GetRevision(), 2);
    // In revision 2 all 32 bytes of U are computed, so the whole entry has to match.
    EXPECT_TRUE(Text(r2.handler.ComputeUserEntryR2(VhString())) == GetBytes(r2.Encrypt(), "U"));
}

// One row of the table: the dictionary of the case named base is altered by change, the handler is
// set up again, and the password check has to give opens.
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
    // Both helpers return a closure that holds its argument by value, because the closure runs
    // long after the helper has returned.
    const auto length = [](int32_t bits)
    { return [bits](const PDFObj& d) { SetInt(d, "Length", bits); }; };
    // Leaves 31 of the 32 bytes, so the entry is just one byte short.
    const auto cut = [](const char* key)
    { return [key](const PDFObj& d) { SetBytes(d, key, GetBytes(d, key).substr(0, 31)); }; };
    // Length counts bits. In revision 3 it has to be a multiple of 8 from 40 to 128, so 44, 32 and
    // 136 are refused while 40 and 88 open. AESV2 asks for more: an object key has five bytes more
    // than the file key, up to 16, so a 10-byte file key gives 15 bytes, too few for AES-128, and
    // 11 bytes give the 16 it needs.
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
        // A new dictionary for each row, so no change carries over to the next.
        Handler h(Case(cases, row.base));
        row.change(h.Encrypt());
        h.Resetup();
        if (row.ownUserEntry)
        {
            // Revision 2 and the later ones compute U in different ways, so the revision the
            // handler reports picks the method.
            const VhString entry = h.handler.GetRevision() < 3
                                       ? h.handler.ComputeUserEntryR2(VhString())
                                       : h.handler.ComputeUserEntryR3(VhString());
            // Brings the entry to exactly 32 bytes: a 16-byte result gains sixteen "x", while a
            // 32-byte result loses all the added ones. A shorter U could be refused for its length
            // and hide the rule under test.
            SetBytes(h.Encrypt(), "U", (Text(entry) + std::string(32, 'x')).substr(0, 32));
            // U has changed since the last setup, and the check below must see the new one.
            h.Resetup();
        }
        EXPECT_EQ(h.handler.CheckUserPassword(VhString()), row.opens);
    }
    // Not a dictionary at all.
    Handler none(PDFObj::NewInt(4), PDFObj());
    // Setup has to cope with an integer in place of the dictionary and an ID that was never
    // filled, and leave the handler locked.
    EXPECT_FALSE(none.handler.CheckUserPassword(VhString()));
}

TEST(PDFStandardSecurityHandlerTest, ObjectKeysAreSaltedDigestsOfTheFileKey)
{
    struct Row
    {
        int32_t keyBytes;
        int32_t expected;
    };
    // The object key is five bytes longer than the file key but never more than 16: 5 gives 10, 10
    // gives 15, and both 11 and 16 give 16.
    for (const Row row : {Row{5, 10}, Row{10, 15}, Row{11, 16}, Row{16, 16}})
    {
        SCOPED_TRACE(row.keyBytes);
        std::string fileKey;
        for (int32_t i = 0; i < row.keyBytes; ++i)
            fileKey += char(0xA0 + i);
        // The bytes of number and generation all differ, so a wrong order changes the digest:
        // 0x123456 enters as 56 34 12 and 0x789A as 9a 78.
        const VhString rc4 = PDFStandardSecurityHandler::ComputeObjectKey(PDFByteString(fileKey),
                                                                          0x123456, 0x789A, false);
        const VhString aes = PDFStandardSecurityHandler::ComputeObjectKey(PDFByteString(fileKey),
                                                                          0x123456, 0x789A, true);
        EXPECT_EQ(rc4.Length(), row.expected);
        EXPECT_EQ(aes.Length(), row.expected);
        // The digests of openssl over key, number and generation low bytes first, and the salt.
        PDFWriteTestFile("rc4", fileKey + "\x56\x34\x12\x9a\x78");
        // A hex escape runs on for as long as hex digits follow. The letter s is none, so \x78
        // ends there and the salt can stand in the same literal.
        PDFWriteTestFile("aes", fileKey + "\x56\x34\x12\x9a\x78sAlT");
        // The names are relative, so the command has to run in the folder that PDFWriteTestFile
        // writes to.
        PDFRunTool("openssl dgst -md5 -binary rc4 > rc4.md5 && openssl dgst -md5 -binary aes > "
                   "aes.md5");
        // MD5 gives 16 bytes, of which the key takes the first ones: for the 5-byte file key just
        // 10 are compared.
        EXPECT_TRUE(Text(rc4) == PDFTestFile("rc4.md5").substr(0, size_t(row.expected)));
        EXPECT_TRUE(Text(aes) == PDFTestFile("aes.md5").substr(0, size_t(row.expected)));
    }
}

TEST(PDFStandardSecurityHandlerTest, CiphersDecryptAsQpdfDecrypts)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        SCOPED_TRACE(c.name);
        Handler h(c);
        // Comes first, because the state it leaves decides what IsAuthenticated and
        // MakeCipherFilter answer below.
        EXPECT_EQ(h.handler.Authenticate(VhString()), c.authenticated);
        EXPECT_EQ(h.handler.IsAuthenticated(), c.authenticated);
        // The expected value comes from the name of the case, so a new case without metadata
        // encryption has to end in "cleartext" as well.
        EXPECT_EQ(h.handler.EncryptsMetadata(), !c.name.ends_with("cleartext"));
        if (!c.authenticated)
        {
            // Null also stands for data that is stored plain, so a caller has to ask
            // IsAuthenticated to tell a locked file from an unencrypted object.
            EXPECT_EQ(h.handler.MakeCipherFilter(6, 0, true, false), nullptr);
        }
        for (const PDFSecurityObject& object : c.objects)
        {
            SCOPED_TRACE(object.kind);
            // Metadata left plain is read without a cipher: its bytes are the plain ones.
            if (object.kind == "metadata" && !h.handler.EncryptsMetadata())
            {
                EXPECT_TRUE(object.stored == object.plain);
                continue;
            }
            // Metadata is a stream too, so just the kind "string" selects the filter for strings.
            const bool stream = object.kind != "string";
            EXPECT_TRUE(
                Through(h.handler.MakeCipherFilter(object.number, object.generation, stream, false),
                        object.stored, false) == object.plain);
        }
    }
}

TEST(PDFStandardSecurityHandlerTest, OurCipherTextReadsBackInQpdf)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        // A case without listed objects offers nothing to encrypt and put back.
        if (c.objects.empty()) continue;
        SCOPED_TRACE(c.name);
        Handler h(c);
        ASSERT_TRUE(h.handler.Authenticate(VhString()));
        std::string file = VhReadTestFile(PDFSecurityDataFolder() / (c.name + ".pdf"));
        int32_t streamNumber = 0;
        std::string streamPlain;
        for (const PDFSecurityObject& object : c.objects)
        {
            if (object.kind == "metadata") continue;
            SCOPED_TRACE(object.kind);
            const bool stream = object.kind == "stream";
            const std::string ours =
                Through(h.handler.MakeCipherFilter(object.number, object.generation, stream, true),
                        object.plain, true);
            // Stops the test on a difference, because the swap below relies on equal lengths: one
            // byte more or less would move all that follows and make the offsets in the
            // cross-reference data wrong.
            ASSERT_EQ(ours.size(), object.stored.size());
            // RC4 is repeatable; AES starts from a fresh IV.
            EXPECT_EQ(ours == object.stored, c.name.starts_with("rc4"));
            // Same lengths, so our bytes take the place of qpdf's in its own file, where the
            // strings are written in hex.
            const std::string before = stream ? object.stored : "<" + Hex(object.stored) + ">";
            const std::string after = stream ? ours : "<" + Hex(ours) + ">";
            const size_t at = file.find(before);
            // Without a match, replace would throw std::out_of_range at npos.
            ASSERT_NE(at, std::string::npos);
            file.replace(at, before.size(), after);
            if (stream)
            {
                streamNumber = object.number;
                streamPlain = object.plain;
            }
        }
        PDFWriteTestFile("ours.pdf", file);
        PDFRunTool("qpdf --check ours.pdf > check.txt");
        // Raw means decrypted but not yet run through the stream's own filters, which is the form
        // the listing has as plain.
        PDFRunTool("qpdf --show-object=" + std::to_string(streamNumber) +
                   " --raw-stream-data ours.pdf > stream.bin");
        PDFRunTool("qpdf --decrypt ours.pdf plain.pdf && qpdf --json plain.pdf > plain.json");
        EXPECT_TRUE(PDFTestFile("stream.bin") == streamPlain);
        // The JSON form of qpdf puts "u:" in front of text strings.
        EXPECT_NE(PDFTestFile("plain.json").find("\"/Title\": \"u:Secret title (one)\""),
                  std::string::npos);
    }
}

TEST(PDFStandardSecurityHandlerTest, IdentityStringsWithAESStreams)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    // A copy, so that its names and filters can be altered below.
    PDFSecurityCase c = Case(cases, "aes-128");
    for (auto& [key, name] : c.names)
        if (key == "StrF") name = "Identity";
    Handler h(c);
    ASSERT_TRUE(h.handler.Authenticate(VhString()));
    // Identity is the predefined crypt filter that changes nothing, and the handler expresses it
    // as null in both directions.
    EXPECT_EQ(h.handler.MakeCipherFilter(6, 0, false, false), nullptr);
    EXPECT_EQ(h.handler.MakeCipherFilter(6, 0, false, true), nullptr);
    // StmF still names the AES filter, so streams must decrypt as before: the choice for strings
    // has no effect on them.
    for (const PDFSecurityObject& object : c.objects)
    {
        if (object.kind != "stream") continue;
        EXPECT_TRUE(Through(h.handler.MakeCipherFilter(object.number, 0, true, false),
                            object.stored, false) == object.plain);
    }
    // A crypt filter that CF does not hold, or of an unknown method, stores plain.
    for (const char* name : {"Missing", "StdCF"})
    {
        SCOPED_TRACE(name);
        for (auto& [key, value] : c.names)
            if (key == "StmF") value = name;
        // Both rounds run with this method. "Missing" has no entry in CF to begin with, while
        // "StdCF" is found and then turned down for its method.
        for (auto& [filter, method] : c.filters)
            method = "AESV3";
        Handler other(c);
        // The password check still succeeds: a crypt filter that can't be used affects the
        // ciphers, not the file key.
        ASSERT_TRUE(other.handler.Authenticate(VhString()));
        EXPECT_EQ(other.handler.MakeCipherFilter(6, 0, true, false), nullptr);
    }
}

TEST(PDFStandardSecurityHandlerTest, CandidatePasswordsOpenAUserPasswordFile)
{
    // Copied on purpose: the vector is a temporary that is gone after this statement, and a
    // reference into it would dangle.
    const PDFSecurityCase c = Case(PDFSecurityCases(), "rc4-128-user");
    struct Row
    {
        const char* candidates;
        bool opens;
    };
    // The candidates come as one string, split at semicolons, commas and white space, with quotes
    // removed: the third row yields wrong and user, and the second one opens the file. "User"
    // fails because case counts.
    for (const Row row : {Row{"", false}, Row{"wrong;User , ", false}, Row{"wrong; \"user\"", true},
                          Row{"x\tuser", true}, Row{"a,b\nuser", true}})
    {
        SCOPED_TRACE(row.candidates);
        Handler h(c);
        EXPECT_EQ(h.handler.Authenticate(row.candidates), row.opens);
        // No key is kept unless a candidate fits; 128 bits make 16 bytes.
        EXPECT_EQ(h.handler.GetFileKey().Length(), row.opens ? 16 : 0);
    }
}

namespace
{

using PDFTestFiles::DocPtr;
using PDFTestFiles::RunTool;

// Gives each test the filter and security hooks and takes them away again, since the hooks are
// global and would otherwise reach the tests that run later.
class PDFEncryptedFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the two install calls, or TearDown would put back the hooks they set.
        m_Saved = PDFGetStreamHooks();
        PDFInstallFilterHooks();
        PDFInstallSecurityHooks();
    }
    void TearDown() override { PDFSetStreamHooks(m_Saved); }

private:
    PDFStreamHooks m_Saved;
};

std::filesystem::path CaseFile(const std::string& name)
{
    return PDFSecurityDataFolder() / (name + ".pdf");
}

std::string TitleOf(PDFDoc& doc)
{
    VhString title;
    doc.GetInfo().DictLookup(VhIntern("Title", true)).Fetch().GetString(title);
    return Text(title);
}

// Skips the stream's filters but not its decryption, so the result can be compared with the
// --raw-stream-data output of qpdf.
std::string RawStream(const PDFObj& stream)
{
    const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamRaw, 0), true);
    return PDFReadAll(*data);
}

// What qpdf gives as the stream data of every stream object of the file, after decryption and
// before the filters; the keys are object numbers. Object and cross-reference streams, which a
// save does not write again, only with structure.
std::map<int32_t, std::string> QpdfStreams(const std::filesystem::path& file, bool structure,
                                           const std::string& password = "")
{
    std::map<int32_t, std::string> streams;
    const VhCommandResult json = RunTool("qpdf --json --password=" + password + " " + VhQuoted(file));
    EXPECT_EQ(json.status, 0) << json.output;
    // Objects of the JSON form that open with their "stream" entry.
    const std::string& text = json.output;
    // Searches the text instead of parsing the JSON: each object opens with a key such as "obj:12
    // 0 R", and the search moves on from one key to the next.
    for (size_t at = text.find("\"obj:"); at != std::string::npos; at = text.find("\"obj:", at + 1))
    {
        const size_t open = text.find('{', at);
        // If no brace was found, open + 1 wraps round to 0; the next line tests open before it
        // uses the position found here.
        const size_t next = text.find_first_not_of(" \n", open + 1);
        if (open == std::string::npos || text.compare(next, 8, "\"stream\"") != 0) continue;
        // Runs to the start of the next key. For the last object find returns npos, and the huge
        // count that results is clipped by substr at the end of the text.
        const std::string object = text.substr(at, text.find("\"obj:", at + 1) - at);
        if (!structure && (object.find("\"/Type\": \"/ObjStm\"") != std::string::npos ||
                           object.find("\"/Type\": \"/XRef\"") != std::string::npos))
            continue;
        // Skips the five characters of the quote and "obj:" and stops at the space. With the key
        // at 100 and the space at 107, 107 - 100 - 5 = 2 characters are taken, the "12" of object
        // 12.
        const std::string number = text.substr(at + 5, text.find(' ', at) - at - 5);
        const VhCommandResult shown =
            RunTool("qpdf --password=" + password + " --show-object=" + number +
                    " --raw-stream-data " + VhQuoted(file));
        EXPECT_EQ(shown.status, 0) << shown.output;
        streams[std::stoi(number)] = shown.output;
    }
    return streams;
}

// The stored data of every stream object of a document after decryption: object and
// cross-reference streams included, as qpdf lists them.
std::map<int32_t, std::string> OurStreams(PDFDoc& doc)
{
    std::map<int32_t, std::string> streams;
    // Starts at 1 because object 0 is the head of the free list and never holds a value.
    for (int32_t n = 1; n < doc.GetXRefTable().GetCount(); ++n)
    {
        const PDFObj value = doc.GetObject(n);
        if (value.GetType() == PDFObjStream) streams[n] = RawStream(value);
    }
    return streams;
}

void ExpectQpdfAccepts(const std::filesystem::path& file, const std::string& password = "")
{
    const VhCommandResult check = RunTool("qpdf --check --password=" + password + " " + VhQuoted(file));
    EXPECT_EQ(check.status, 0) << check.output;
    // qpdf reports damage that it can repair as warnings, so the output is searched in addition to
    // the status.
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

} // namespace

TEST_F(PDFEncryptedFileTest, FilesOpenWithInfoAndStreamsAsQpdfDecryptsThem)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        SCOPED_TRACE(c.name);
        const DocPtr doc = PDFTestFiles::OpenBytes(VhReadTestFile(CaseFile(c.name)));
        EXPECT_TRUE(doc->IsSecurityInitialised());
        EXPECT_EQ(doc->IsAuthenticated(), c.authenticated);
        if (!c.authenticated)
        {
            // A file no password opens refuses its strings instead of handing out cipher text.
            const VhError refused = VhErrorOf([&] { TitleOf(*doc); });
            EXPECT_EQ(refused.GetCode(), VhPDFErr);
            // The two texts tell the causes apart: for AES-256 the scheme is at fault and no
            // password would help, for the others a password is what is needed.
            EXPECT_STREQ(refused.GetText(), c.name == "aes-256"
                                                ? "The encryption of this PDF file is not "
                                                  "supported: /V 5 (AES-256)"
                                                : "A password is required for this PDF file.");
            continue;
        }
        EXPECT_EQ(TitleOf(*doc), "Secret title (one)");
        const std::map<int32_t, std::string> ours = OurStreams(*doc);
        // The case with object streams has two more: the object stream and the cross-reference
        // stream, which OurStreams counts as well.
        EXPECT_EQ(ours.size(), c.name.ends_with("objstm") ? 4u : 2u);
        EXPECT_TRUE(ours == QpdfStreams(CaseFile(c.name), true));
    }
}

TEST_F(PDFEncryptedFileTest, SavedBackTheyPassQpdfAndDecryptAlike)
{
    const std::filesystem::path saved = VhTestFolder() / "saved.pdf";
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        SCOPED_TRACE(c.name);
        // The file itself is opened without a password even in the "-user" case; the password goes
        // to qpdf alone, which needs it to look inside.
        const std::string password = c.name.ends_with("-user") ? "user" : "";
        const DocPtr doc = PDFTestFiles::OpenBytes(VhReadTestFile(CaseFile(c.name)));
        VhWriteTestFile(saved, PDFTestFiles::Saved(*doc, 0));
        if (c.name != "aes-256") ExpectQpdfAccepts(saved, password);
        const VhCommandResult shown =
            RunTool("qpdf --show-encryption --password=" + password + " " + VhQuoted(saved));
        EXPECT_NE(shown.output.find("R = " + std::to_string(c.ints[1].second)), std::string::npos)
            << shown.output;
        // Locked files go back as they were stored, so the password still opens them.
        EXPECT_TRUE(QpdfStreams(saved, false, password) ==
                    QpdfStreams(CaseFile(c.name), false, password));
        const VhCommandResult json = RunTool("qpdf --json --password=" + password + " " + VhQuoted(saved));
        EXPECT_NE(json.output.find("\"/Title\": \"u:Secret title (one)\""), std::string::npos);
    }
}

TEST_F(PDFEncryptedFileTest, PlainSavesCarryNoEncryption)
{
    const std::filesystem::path saved = VhTestFolder() / "plain.pdf";
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        // A locked document has no plain text to write, so it can't be saved without encryption.
        if (!c.authenticated) continue;
        SCOPED_TRACE(c.name);
        const DocPtr doc = PDFTestFiles::OpenBytes(VhReadTestFile(CaseFile(c.name)));
        // The last argument asks for a save without encryption.
        VhWriteTestFile(saved, PDFTestFiles::Saved(*doc, 0, true));
        ExpectQpdfAccepts(saved);
        const VhCommandResult shown = RunTool("qpdf --show-encryption " + VhQuoted(saved));
        EXPECT_NE(shown.output.find("File is not encrypted"), std::string::npos) << shown.output;
        // Both sides are taken after decryption, so the plain copy has to match its encrypted
        // source stream by stream and under the same object numbers.
        EXPECT_TRUE(QpdfStreams(saved, false) == QpdfStreams(CaseFile(c.name), false));
        const VhCommandResult info = RunTool("pdfinfo " + VhQuoted(saved));
        EXPECT_NE(info.output.find("Title:           Secret title (one)"), std::string::npos);
    }
}

TEST_F(PDFEncryptedFileTest, UpdatesOfEncryptedFilesAreEncryptedLikeThem)
{
    for (const char* name : {"rc4-40", "aes-128", "aes-128-objstm"})
    {
        SCOPED_TRACE(name);
        const std::string original = VhReadTestFile(CaseFile(name));
        const DocPtr doc = PDFTestFiles::OpenBytes(original);
        doc->GetInfo().DictSet(VhIntern("Title", true),
                               PDFObj::NewString(PDFByteString("Changed (two)")), true);
        // An incremental save appends the objects that are marked as changed, so this mark is what
        // brings the new title into the file.
        doc->GetInfo().SetModified(true);
        const std::filesystem::path saved = VhTestFolder() / "updated.pdf";
        // The update goes behind the original bytes. The old streams keep their cipher text, so
        // the appended objects have to be encrypted with the same file key for one password to
        // open both.
        VhWriteTestFile(saved, PDFTestFiles::SavedAfter(*doc, original, PDFSaveIncremental));
        ExpectQpdfAccepts(saved);
        const VhCommandResult info = RunTool("pdfinfo " + VhQuoted(saved));
        EXPECT_NE(info.output.find("Title:           Changed (two)"), std::string::npos)
            << info.output;
        EXPECT_TRUE(QpdfStreams(saved, false) == QpdfStreams(CaseFile(name), false));
        // Opens the result with our own reader as well, so that it doesn't rest on pdfinfo alone.
        const DocPtr again = PDFTestFiles::OpenBytes(VhReadTestFile(saved));
        EXPECT_EQ(TitleOf(*again), "Changed (two)");
    }
}

namespace
{
// Opens the file trying the candidate passwords.
DocPtr OpenWith(const std::filesystem::path& file, const std::string& candidates)
{
    DocPtr doc(new PDFDoc, true);
    // Has to come before Open, where the encryption is set up and the candidates are tried.
    doc->SetCandidatePasswords(VhString(candidates.c_str()));
    const auto input = PDFTestFiles::BufferOf(VhReadTestFile(file));
    doc->Open(input.Get(), false, false, false);
    return doc;
}

// The page content stream of the first page, decoded.
std::string FirstPageContents(PDFDoc& doc)
{
    const PDFObj pages = doc.GetRoot().DictLookup(VhIntern("Pages", true)).Fetch();
    // Kids and its elements may be references, so each step is fetched before the next lookup.
    // Contents has to be a single stream, not an array of streams, as it is in the files used
    // here.
    const PDFObj page = pages.DictLookup(VhIntern("Kids", true)).Fetch().ArrayGet(0).Fetch();
    const PDFObj contents = page.DictLookup(VhIntern("Contents", true)).Fetch();
    const VhObjectPtr<VhStream> data(contents.OpenStream(PDFStreamDecoded, 0), true);
    return PDFReadAll(*data);
}
} // namespace

TEST_F(PDFEncryptedFileTest, FilesWithAUserPasswordNeedItAtTheFirstStringOrStream)
{
    const std::filesystem::path plain = CaseFile("plain");
    // The opened document is a temporary that ends with this statement; the contents are a string
    // of their own and stay valid.
    const std::string contents = FirstPageContents(*PDFTestFiles::OpenBytes(VhReadTestFile(plain)));
    // With an empty reference the comparison at the end would also accept a document that yields
    // nothing.
    ASSERT_FALSE(contents.empty());
    struct LockRow
    {
        const char* name;
        const char* qpdfArguments;
        // Empty: the password opens it.
        const char* unsupported;
    };
    const LockRow rows[] = {
        {"RC4-40", "--allow-weak-crypto --encrypt user owner 40 --", ""},
        {"AES-128", "--encrypt user owner 128 --use-aes=y --", ""},
        {"AES-256", "--encrypt user owner 256 --",
         "The encryption of this PDF file is not supported: /V 5 (AES-256)"},
    };
    for (const LockRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file = VhTestFolder() / (std::string(row.name) + ".pdf");
        const VhCommandResult made = RunTool(std::string("qpdf ") + row.qpdfArguments + " " +
                                             VhQuoted(plain) + " " + VhQuoted(file));
        ASSERT_EQ(made.status, 0) << made.output;
        // Tests the first character, which is the closing zero when the text is empty; such rows
        // expect the request for a password.
        const std::string refusal = *row.unsupported ? row.unsupported
                                                     : "A password is required for this PDF file.";
        {
            const DocPtr locked = OpenWith(file, "");
            EXPECT_FALSE(locked->IsAuthenticated());
            // The page tree holds no strings and stays readable.
            const PDFObj pages = locked->GetRoot().DictLookup(VhIntern("Pages", true)).Fetch();
            EXPECT_EQ(pages.DictLookup(VhIntern("Count", true)).GetInt(), 1);
            // Asks twice, because a failed read must not leave behind a value that a second one
            // would then hand out.
            for (int32_t attempt = 0; attempt < 2; ++attempt)
            {
                const VhError title = VhErrorOf([&] { TitleOf(*locked); });
                EXPECT_EQ(title.GetCode(), VhPDFErr);
                EXPECT_STREQ(title.GetText(), refusal.c_str());
            }
            const VhError stream = VhErrorOf([&] { FirstPageContents(*locked); });
            EXPECT_EQ(stream.GetCode(), VhPDFErr);
            EXPECT_STREQ(stream.GetText(), refusal.c_str());
            // A plain copy would pass the cipher text off as plain text.
            EXPECT_STREQ(VhErrorOf([&] { PDFTestFiles::Saved(*locked, 0, true); }).GetText(),
                         refusal.c_str());
        }
        // The wrong candidate stands first, so the handler has to go on to the next after a
        // failure.
        const DocPtr opened = OpenWith(file, "wrong;user");
        if (*row.unsupported)
        {
            // Even with the right password among the candidates, the scheme that isn't supported
            // keeps the file shut, with the same text as before.
            EXPECT_STREQ(VhErrorOf([&] { TitleOf(*opened); }).GetText(), row.unsupported);
            continue;
        }
        EXPECT_TRUE(opened->IsAuthenticated());
        EXPECT_EQ(TitleOf(*opened), "Secret title (one)");
        EXPECT_EQ(FirstPageContents(*opened), contents);
    }
}

TEST_F(PDFEncryptedFileTest, APlainSaveLeavesTheNextSaveEncrypted)
{
    const DocPtr doc = OpenWith(CaseFile("rc4-128-user"), "user");
    ASSERT_TRUE(doc->IsAuthenticated());
    const std::filesystem::path plain = VhTestFolder() / "plain-first.pdf";
    const std::filesystem::path again = VhTestFolder() / "encrypted-after.pdf";
    // Both saves come from one document and the plain one goes first, so a plain save that dropped
    // the encryption from the document for good would show in the second file.
    VhWriteTestFile(plain, PDFTestFiles::Saved(*doc, 0, true));
    VhWriteTestFile(again, PDFTestFiles::Saved(*doc, 0));
    ExpectQpdfAccepts(plain);
    // qpdf needs the password for the second file, and opens it with it.
    const VhCommandResult without = RunTool("qpdf --check " + VhQuoted(again));
    EXPECT_NE(without.status, 0) << without.output;
    // A bad status alone could also mean a damaged file, so the reason is checked too.
    EXPECT_NE(without.output.find("invalid password"), std::string::npos) << without.output;
    ExpectQpdfAccepts(again, "user");
    const VhCommandResult json = RunTool("qpdf --json --password=user " + VhQuoted(again));
    EXPECT_NE(json.output.find("\"/Title\": \"u:Secret title (one)\""), std::string::npos);
    // The identifier the file key was made with goes along unchanged.
    const auto id = [](const std::filesystem::path& file)
    {
        const std::string trailer =
            RunTool("qpdf --password=user --show-object=trailer " + VhQuoted(file)).output;
        const size_t at = trailer.find("/ID [");
        // Covers both halves of an ID made of 16-byte strings: "/ID [" has 5 characters, and each
        // half adds a space and 34 characters for 32 hex digits in angle brackets, so 5 + 35 + 35
        // = 75.
        return at == std::string::npos ? std::string() : trailer.substr(at, 75);
    };
    // Two files without an ID would both give an empty string and pass as equal, so this one is
    // checked first.
    EXPECT_FALSE(id(again).empty());
    EXPECT_EQ(id(again), id(CaseFile("rc4-128-user")));
}
