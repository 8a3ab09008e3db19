/*
 * Checks what a PDFDoc does with the security handler it is given, once with no handler and once
 * with a toy XOR cipher. Both tests have qpdf encrypt a small PDF with RC4, open it, and save it
 * back for qpdf and pdfinfo to judge. The handler factory is one of the global stream hooks, so a
 * guard object swaps it in and puts the earlier hooks back when the test ends. The filter hooks
 * are installed before the guard, which starts from the hooks then in force and changes the
 * factory alone.
 */
#include "PDFSecurityHandler.h"

#include "PDFDoc.h"
#include "PDFFilterFactory.h"
#include "PDFStreamHooks.h"

#include "VhError.h"
#include "VhFilter.h"
#include "VhIntern.h"

#include "PDFTestFiles.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PDFTestFiles;

namespace
{

// A cipher that is its own inverse, so a document read through it and written back through it
// keeps the bytes the file had: what the reader and writer hand to a handler becomes visible.
class XorFilter : public VhFilter
{
public:
    explicit XorFilter(uint8_t key) : m_Key(key) {}

    // Pulls from the inner stream first and changes just the bytes that arrived, so a short read
    // leaves the rest of the buffer alone. The local count is needed because countRead may be
    // null.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        uint32_t got = 0;
        m_Inner->Read(buffer, count, &got);
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < got; ++i)
            bytes[i] ^= m_Key;
        if (countRead) *countRead = got;
    }

    // Works on a copy because the caller's buffer is const. XOR keeps the length, so the inner
    // count can be passed on as it is.
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(buffer),
                                   static_cast<const uint8_t*>(buffer) + count);
        for (uint8_t& b : bytes)
            b ^= m_Key;
        m_Inner->Write(bytes.data(), count, countWritten);
    }

private:
    uint8_t m_Key;
};

class XorHandler : public PDFSecurityHandler
{
public:
    bool IsAuthenticated() const override { return true; }
    bool EncryptsMetadata() const override { return true; }
    // The key depends on the object, so a wrong number or generation shows up as wrong bytes:
    // object 4, generation 0 gives 4 * 7 + 0 + 1 = 29. The cast keeps the low eight bits, so
    // object 37 gives 260, which becomes 4. The two flags can be ignored because XOR is the same
    // in both directions.
    VhFilter* MakeCipherFilter(int32_t number, int32_t generation, bool, bool) override
    {
        return new XorFilter(static_cast<uint8_t>(number * 7 + generation + 1));
    }
};

// Replaces the handler factory for the length of a scope; a null factory stands for no handler. It
// can't be copied, as a second destructor would set the saved hooks once more, perhaps over later
// changes.
class HandlerInstalled
{
public:
    explicit HandlerInstalled(PDFSecurityHandler* (*factory)(PDFDoc&))
    {
        // Changes a copy, so that the other hooks stay in force and m_Saved keeps the earlier
        // factory.
        PDFStreamHooks hooks = PDFGetStreamHooks();
        m_Saved = hooks;
        hooks.securityHandler = factory;
        PDFSetStreamHooks(hooks);
    }
    ~HandlerInstalled() { PDFSetStreamHooks(m_Saved); }
    HandlerInstalled(const HandlerInstalled&) = delete;
    HandlerInstalled& operator=(const HandlerInstalled&) = delete;

private:
    PDFStreamHooks m_Saved;
};

std::filesystem::path EncryptedFixture()
{
    const std::filesystem::path folder = VhTestFolder();
    const std::filesystem::path own = MakeFixture(folder, "own");
    const std::filesystem::path encrypted = folder / "rc4.pdf";
    // The arguments after --encrypt are the user password, the owner password and the key length
    // in bits. With AES switched off, qpdf uses RC4 for 128-bit keys, and it wants
    // --allow-weak-crypto for that.
    const VhCommandResult made = RunTool("qpdf --allow-weak-crypto --encrypt \"\" o 128 --use-aes=n -- " +
                                    VhQuoted(own) + " " + VhQuoted(encrypted));
    // Records a failure and goes on: the ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(made.status, 0) << made.output;
    return encrypted;
}

std::string Title(PDFDoc& doc)
{
    VhString title;
    doc.GetInfo().DictLookup(VhTestKey("Title")).Fetch().GetString(title);
    // Built from pointer and length, because a title that is still cipher text may hold zero
    // bytes.
    return std::string(title.CStr(), size_t(title.Length()));
}

void ExpectQpdfReadsTitle(const std::filesystem::path& folder, const std::string& bytes,
                          bool encrypted)
{
    const std::filesystem::path file = folder / "saved.pdf";
    VhWriteTestFile(file, bytes);
    const VhCommandResult check = RunTool("qpdf --check " + VhQuoted(file));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    const VhCommandResult shown = RunTool("qpdf --show-encryption " + VhQuoted(file));
    // The left side is true when the phrase is absent, so one comparison covers both values of the
    // flag.
    EXPECT_EQ(shown.output.find("File is not encrypted") == std::string::npos, encrypted)
        << shown.output;
    const VhCommandResult info = RunTool("pdfinfo " + VhQuoted(file));
    EXPECT_NE(info.output.find("Title:           Sample"), std::string::npos) << info.output;
}

} // namespace

TEST(PDFSecurityHandlerTest, WithoutAHandlerEncryptedFilesAreRefusedYetSaveAsStored)
{
    PDFInstallFilterHooks();
    const HandlerInstalled none(nullptr);
    const std::filesystem::path file = EncryptedFixture();
    const DocPtr doc = OpenBytes(VhReadTestFile(file));
    // The two flags are separate: security has been set up for the file, yet no password has been
    // accepted.
    EXPECT_TRUE(doc->IsSecurityInitialised());
    EXPECT_FALSE(doc->IsAuthenticated());
    const char* refusal =
        "The encryption of this PDF file is not supported: no security handler is installed";
    EXPECT_STREQ(VhErrorOf([&] { doc->MakeCipherFilter(1, 0, false, false); }).GetText(), refusal);
    EXPECT_STREQ(VhErrorOf([&] { Title(*doc); }).GetText(), refusal);
    // The cipher text is never taken for Flate data: the stream says why it cannot be read.
    const PDFObj page =
        doc->GetRoot().DictLookup(VhTestKey("Pages")).DictLookup(VhTestKey("Kids")).ArrayGet(0);
    const PDFObj contents = page.DictLookup(VhTestKey("Contents")).Fetch();
    EXPECT_STREQ(VhErrorOf([&] {
                     // Opening and reading share one lambda, so the refusal is caught whichever of
                     // the two raises it.
                     const VhObjectPtr<VhStream> data(contents.OpenStream(PDFStreamDecoded, 0),
                                                      true);
                     char block[256];
                     uint32_t got = 0;
                     data->Read(block, sizeof block, &got);
                 }).GetText(),
                 refusal);
    // Saved back with its Encrypt dictionary and ID, the file still opens with the empty password.
    ExpectQpdfReadsTitle(VhTestFolder(), Saved(*doc, 0), true);
}

TEST(PDFSecurityHandlerTest, ReaderAndWriterHandTheirBytesToTheHandler)
{
    PDFInstallFilterHooks();
    const std::filesystem::path file = EncryptedFixture();
    const std::string original = VhReadTestFile(file);
    std::string stored;
    int32_t infoNumber = 0;
    {
        // The sequential scan sets up no security: strings come as stored.
        const DocPtr raw(new PDFDoc, true);
        const auto input = BufferOf(original);
        input->Retain();
        raw->ScanFile(input.Get());
        stored = Title(*raw);
        // The XOR key is made from this number, so it is kept for the expected title below.
        infoNumber = raw->GetInfo().GetObjectNumber();
    }
    // Installed after the raw scan and before the file is opened again. A lambda without captures
    // converts to the plain function pointer that the hook takes.
    const HandlerInstalled xorHandler([](PDFDoc&) -> PDFSecurityHandler* { return new XorHandler; });
    const DocPtr doc = OpenBytes(original);
    EXPECT_TRUE(doc->IsAuthenticated());
    // Strings come through the filter of their object.
    std::string expected = stored;
    // Repeats the key formula of XorHandler for generation 0: an Info object numbered 3 would give
    // 3 * 7 + 1 = 22.
    for (char& c : expected)
        c = static_cast<char>(c ^ uint8_t(infoNumber * 7 + 1));
    // The title is not readable here: it is the RC4 cipher text with the XOR on top, which shows
    // that the right object number reached the handler.
    EXPECT_EQ(Title(*doc), expected);
    // The Encrypt dictionary itself is never passed through.
    EXPECT_EQ(doc->MakeCipherFilter(doc->GetEncrypt().GetObjectNumber(), 0, true, true), nullptr);
    // Written back through the same filters, strings and streams are as the file had them.
    ExpectQpdfReadsTitle(VhTestFolder(), Saved(*doc, 0), true);
}
