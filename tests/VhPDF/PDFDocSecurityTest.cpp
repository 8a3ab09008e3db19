/*
 * Checks how a PDFDoc takes up its security from an Encrypt dictionary and an ID, using cases
 * whose stored and plain bytes are both known. OpenCase builds a document for a case, and
 * InitSecurity has to run there before anything is decrypted. From then on bytes take one of two
 * paths: stored objects are put into the document, changed by DecryptObject and read back, or
 * bytes run straight through a filter from MakeCipherFilter. One test goes the other way and has
 * qpdf read what the document encrypted. The stream hooks are shared by the whole program, so the
 * fixture sets and clears them around each test.
 */
#include "PDFCipherFilter.h"
#include "PDFError.h"
#include "PDFFilterTestTools.h"
#include "PDFSecurityFixtures.h"
#include "PDFStreamHooks.h"

#include "VhObjectPtr.h"

#include <gtest/gtest.h>

namespace
{

using DocPtr = VhObjectPtr<PDFDoc>;

// Dictionary keys and names go to the PDFObj calls as interned text, so new tests should pass them
// through here and not as bare literals.
const char* Key(const char* text)
{
    return VhIntern(text, true);
}

// A document set up as the reader sets up the file of a case: its Encrypt dictionary stored
// under the file's object number, the trailer's ID.
DocPtr OpenCase(const PDFSecurityCase& c, const VhString& passwords = VhString())
{
    DocPtr doc(new PDFDoc, true);
    // The candidates must be in place before InitSecurity below, as the tests ask IsAuthenticated
    // right after it with no further step to supply a password.
    doc->SetCandidatePasswords(passwords);
    // Storing the dictionary under its own number makes encrypt a reference, which is how the
    // document learns which object number to leave out of encryption.
    const PDFObj encrypt = doc->AddObject(PDFSecurityEncryptDict(c), c.encryptObject, 0);
    doc->InitSecurity(encrypt, PDFSecurityID(c));
    return doc;
}

// Bytes run through a new cipher filter of the document, which the function releases.
std::string Through(VhFilter* cipher, const std::string& bytes, bool decode)
{
    // EXPECT_NE records the failure but goes on, so the next line has to return before the null
    // filter is used.
    EXPECT_NE(cipher, nullptr);
    if (!cipher) return std::string();
    // The two directions work differently: a decoding filter is read from, while an encoding one
    // is attached to a buffer and written to. On the decoding path the release is left to
    // PDFDecodeWith.
    if (decode) return PDFDecodeWith(cipher, bytes);
    const VhObjectPtr<VhFilter> held(cipher, true);
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    cipher->Attach(out.Get(), false);
    cipher->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    // The buffer is read only after Flush, because a block cipher can write its last, padded block
    // only once it knows that the input has ended.
    cipher->Flush();
    return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetSize());
}

// A stream object of the document holding bytes as stored, typed when type is given.
PDFObj StoredStream(PDFDoc& doc, const PDFSecurityObject& object, const char* type)
{
    PDFObj dict = PDFObj::NewDict();
    // Length counts the stored bytes, not the plain ones. With AES they differ: 5 plain bytes are
    // stored as 32, a 16-byte IV and one padded block of 16.
    dict.DictSet(Key("Length"), PDFObj::NewInt(int32_t(object.stored.size())), true);
    if (type) dict.DictSet(Key("Type"), PDFObj::NewName(Key(type)), true);
    const PDFObj stream =
        PDFObj::NewStream(new VhBuffer(object.stored.data(), uint32_t(object.stored.size())), true,
                          0, true, dict, -1, false);
    // Fetch hands back the stream itself and not the reference, so the callers decrypt and read
    // the very object that the document holds.
    return doc.AddObject(stream, object.number, object.generation).Fetch();
}

// A raw read leaves the filters named in the stream's dictionary unapplied, but decryption does
// show at this level: after DecryptObject the result is the plain bytes.
std::string ReadRaw(const PDFObj& stream)
{
    const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamRaw, 0), true);
    return PDFReadAll(*data);
}

// Writes two lower-case digits per byte, high half first, so 0x4F becomes "4f". The loop variable
// is unsigned because a negative char would give an index before the digits.
std::string Hex(const std::string& bytes)
{
    std::string hex;
    for (const unsigned char b : bytes)
    {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// The length is passed along because encrypted bytes may contain zeros, at which a plain C string
// would end.
std::string StringOf(const PDFObj& value)
{
    VhString bytes;
    value.GetString(bytes);
    return std::string(bytes.CStr(), size_t(bytes.Length()));
}

class PDFDocSecurityTest : public testing::Test
{
protected:
    void SetUp() override { PDFInstallSecurityHooks(); }
    // An empty set of hooks replaces the installed one, so that tests run later in the same
    // program do not inherit it.
    void TearDown() override { PDFSetStreamHooks(PDFStreamHooks()); }
};

} // namespace

TEST_F(PDFDocSecurityTest, ObjectsDecryptAsQpdfDecryptsThem)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        SCOPED_TRACE(c.name);
        const DocPtr doc = OpenCase(c);
        // Initialised and authenticated are separate answers: a document whose password was not
        // found still counts as initialised.
        EXPECT_TRUE(doc->IsSecurityInitialised());
        EXPECT_EQ(doc->IsAuthenticated(), c.authenticated);
        for (const PDFSecurityObject& object : c.objects)
        {
            SCOPED_TRACE(object.kind);
            if (object.kind == "string")
            {
                // A string deep inside the object's containers.
                const PDFObj dict = PDFObj::NewDict();
                const PDFObj array = PDFObj::NewArray(1);
                array.ArrayAppend(PDFObj::NewString(PDFByteString(object.stored)));
                dict.DictSet(Key("Title"), array, true);
                const PDFObj held = doc->AddObject(dict, object.number, object.generation);
                // Number and generation are passed because, with RC4 and 128-bit AES, the key of
                // an object is derived from them; another pair would give garbage.
                doc->DecryptObject(held.Fetch(), object.number, object.generation);
                // Decryption works in place, so the array made before the call now shows the plain
                // text.
                EXPECT_TRUE(StringOf(array.ArrayGet(0)) == object.plain);
                continue;
            }
            const bool metadata = object.kind == "metadata";
            const PDFObj stream = StoredStream(*doc, object, metadata ? "Metadata" : nullptr);
            doc->DecryptObject(stream, object.number, object.generation);
            EXPECT_TRUE(ReadRaw(stream) == object.plain);
            // In these cases the stored bytes are already plain, so the read above proves that
            // decryption passed the stream by. This line makes sure that the case really is of
            // that sort.
            if (metadata && c.name.ends_with("cleartext"))
            {
                EXPECT_TRUE(object.stored == object.plain);
            }
        }
    }
}

TEST_F(PDFDocSecurityTest, EncryptedStreamsAndStringsReadBackInQpdf)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        if (c.objects.empty()) continue;
        SCOPED_TRACE(c.name);
        const DocPtr doc = OpenCase(c);
        std::string file = VhReadTestFile(PDFSecurityDataFolder() / (c.name + ".pdf"));
        int32_t streamNumber = 0;
        std::string streamPlain;
        for (const PDFSecurityObject& object : c.objects)
        {
            if (object.kind == "metadata") continue;
            SCOPED_TRACE(object.kind);
            const bool stream = object.kind == "stream";
            const std::string ours =
                Through(doc->MakeCipherFilter(object.number, object.generation, stream, false),
                        object.plain, false);
            // Stops the test on a mismatch, since a replacement of another length would shift the
            // rest of the file and leave its cross-reference offsets and Length values wrong.
            ASSERT_EQ(ours.size(), object.stored.size());
            // RC4 is repeatable; AES starts from a fresh IV.
            EXPECT_EQ(ours == object.stored, c.name.starts_with("rc4"));
            // Same lengths, so our bytes take the place of qpdf's in its own file, where the
            // strings are written in hex.
            const std::string before = stream ? object.stored : "<" + Hex(object.stored) + ">";
            const std::string after = stream ? ours : "<" + Hex(ours) + ">";
            const size_t at = file.find(before);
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
        // The raw data that qpdf shows is decrypted but not run through the stream's filters, so
        // it must equal the bytes that went into our cipher.
        PDFRunTool("qpdf --show-object=" + std::to_string(streamNumber) +
                   " --raw-stream-data ours.pdf > stream.bin");
        PDFRunTool("qpdf --decrypt ours.pdf plain.pdf && qpdf --json plain.pdf > plain.json");
        EXPECT_TRUE(PDFTestFile("stream.bin") == streamPlain);
        // The "u:" is how qpdf's JSON marks a text string. The title is readable here only if qpdf
        // could decrypt the bytes put in above.
        EXPECT_NE(PDFTestFile("plain.json").find("\"/Title\": \"u:Secret title (one)\""),
                  std::string::npos);
    }
}

TEST_F(PDFDocSecurityTest, NoCipherWhereNoneApplies)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    for (const PDFSecurityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DocPtr doc = OpenCase(c);
        // The Encrypt dictionary's own strings are plain.
        EXPECT_EQ(doc->MakeCipherFilter(c.encryptObject, 0, false, true), nullptr);
        // The neighbouring number is an ordinary object, so here the answer depends on
        // authentication alone. The filter comes with a reference that the caller must release.
        VhFilter* other = doc->MakeCipherFilter(c.encryptObject + 1, 0, true, true);
        EXPECT_EQ(other != nullptr, c.authenticated);
        if (other) other->Release();
        if (c.authenticated) continue;
        // A locked document keeps what it stores and refuses to decrypt strings.
        const PDFObj title = PDFObj::NewString(PDFByteString("stored"));
        const PDFObj dict = doc->AddObject(PDFObj::NewDict(), 3, 0).Fetch();
        dict.DictSet(Key("Title"), title, true);
        // On a locked document DecryptObject quietly changes nothing, while DecryptStrings below
        // throws, even though it is handed a working filter.
        doc->DecryptObject(dict, 3, 0);
        EXPECT_EQ(StringOf(dict.DictLookup(Key("Title"))), "stored");
        const VhObjectPtr<VhFilter> any(new RC4Decode("k"), true);
        const VhError error = VhErrorOf([&] { doc->DecryptStrings(dict, any.Get()); });
        EXPECT_EQ(error.GetCode(), VhPDFErr);
        EXPECT_STREQ(error.GetText(), "A password is required for this PDF file.");
    }
}

TEST_F(PDFDocSecurityTest, CandidatePasswordsOpenAUserPasswordFile)
{
    const std::vector<PDFSecurityCase> cases = PDFSecurityCases();
    for (const PDFSecurityCase& c : cases)
    {
        if (c.name != "rc4-128-user") continue;
        // "User" differs from the password only in its capital, so no candidate may match.
        EXPECT_FALSE(OpenCase(c, "wrong;User , ")->IsAuthenticated());
        // The blank and the quotes around the second candidate are dropped, which leaves user.
        EXPECT_TRUE(OpenCase(c, "wrong; \"user\"")->IsAuthenticated());
        EXPECT_TRUE(OpenCase(c, "x\tuser")->IsAuthenticated());
    }
}

TEST_F(PDFDocSecurityTest, IdentityStringsWithAESStreams)
{
    for (const PDFSecurityCase& base : PDFSecurityCases())
    {
        if (base.name != "aes-128") continue;
        PDFSecurityCase c = base;
        // The name must change before OpenCase, which builds the Encrypt dictionary from c. The
        // key does not depend on StrF, so the password still fits.
        for (auto& [key, name] : c.names)
            if (key == "StrF") name = "Identity";
        const DocPtr doc = OpenCase(c);
        ASSERT_TRUE(doc->IsAuthenticated());
        // A null filter therefore has two meanings: the document is locked, or, as here, these
        // bytes are simply not encrypted.
        EXPECT_EQ(doc->MakeCipherFilter(6, 0, false, true), nullptr);
        for (const PDFSecurityObject& object : c.objects)
        {
            SCOPED_TRACE(object.kind);
            if (object.kind == "string")
            {
                const PDFObj dict = doc->AddObject(PDFObj::NewDict(), object.number, 0).Fetch();
                dict.DictSet(Key("Title"), PDFObj::NewString(PDFByteString(object.stored)), true);
                doc->DecryptObject(dict, object.number, 0);
                EXPECT_TRUE(StringOf(dict.DictLookup(Key("Title"))) == object.stored);
            }
            else if (object.kind == "stream")
            {
                const PDFObj stream = StoredStream(*doc, object, nullptr);
                doc->DecryptObject(stream, object.number, object.generation);
                EXPECT_TRUE(ReadRaw(stream) == object.plain);
            }
        }
    }
}

TEST_F(PDFDocSecurityTest, CrossReferenceStreamsAndCleartextMetadataStayAsStored)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        if (c.name != "rc4-128") continue;
        const DocPtr doc = OpenCase(c);
        for (const PDFSecurityObject& object : c.objects)
        {
            if (object.kind != "stream") continue;
            // Only the type differs from the streams decrypted elsewhere. A cross-reference stream
            // is never encrypted, since a reader needs it before it can find the Encrypt
            // dictionary.
            const PDFObj stream = StoredStream(*doc, object, "XRef");
            doc->DecryptObject(stream, object.number, object.generation);
            EXPECT_TRUE(ReadRaw(stream) == object.stored);
        }
    }
}

TEST_F(PDFDocSecurityTest, ADirectEncryptDictionaryExcludesNoObject)
{
    for (const PDFSecurityCase& c : PDFSecurityCases())
    {
        if (c.name != "rc4-40") continue;
        const DocPtr doc(new PDFDoc, true);
        // The dictionary is passed directly and has no object number, so there is none to exclude
        // and the streams must still get a cipher.
        doc->InitSecurity(PDFSecurityEncryptDict(c), PDFSecurityID(c));
        ASSERT_TRUE(doc->IsAuthenticated());
        for (const PDFSecurityObject& object : c.objects)
        {
            if (object.kind != "stream") continue;
            EXPECT_TRUE(Through(doc->MakeCipherFilter(object.number, 0, true, true), object.stored,
                                true) == object.plain);
        }
        EXPECT_NE(doc->GetEncrypt().Fetch().GetType(), PDFObjNull);
        // Close drops the security state, after which the document behaves like a locked one and
        // gives out no filter.
        doc->Close();
        EXPECT_FALSE(doc->IsAuthenticated());
        EXPECT_EQ(doc->MakeCipherFilter(6, 0, true, true), nullptr);
    }
}
