/*
 * Builds chains of stream filters from PDF Filter and DecodeParms entries, pushes known bytes
 * through them and compares the result with the expected text or with the output of outside tools
 * such as zlib-flate and qpdf. Array order is decoding order: the first name is undone first, so
 * an encode chain sends the raw data through the last name first. A successful build takes over
 * the caller's reference to the stream it is given, and the caller then releases just the chain.
 * Tool input and output pass through files in the running test's folder, so those tools must be
 * installed.
 */
#include "PDFDCTFilter.h"
#include "PDFDoc.h"
#include "PDFFilterFactory.h"
#include "PDFFilterTestTools.h"
#include "PDFStreamHooks.h"
#include "VhASCII85Filter.h"
#include "VhIntern.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

namespace
{

PDFObj Name(const char* text)
{
    return PDFObj::NewName(VhTestKey(text));
}

// The packed bytes come from an outside zlib, so a decoder is not checked against its own encoder.
// Each call overwrites the files plain and packed, which is why the result is returned as a
// string.
std::string PDFFilterFactoryCompress(const std::string& plain)
{
    PDFWriteTestFile("plain", plain);
    PDFRunTool("zlib-flate -compress < plain > packed");
    return PDFTestFile("packed");
}

// The size is passed along because encoded data may hold zero bytes, at which a plain C string
// would end.
std::string Bytes(VhBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

class PDFFilterFactoryTest : public testing::Test
{
protected:
    // Puts default hooks back after each test, so those installed by the hooks test do not carry
    // over into the next one. It runs before the fixture's members are destroyed, so m_Doc goes
    // away under the default hooks.
    void TearDown() override { PDFSetStreamHooks(PDFStreamHooks()); }

    // Keeps the order of the items, which matters twice: it is the order in which filters are
    // undone, and the parameters at one index belong to the filter at the same index. A filter
    // without parameters needs a Null to hold its place.
    PDFObj Array(std::initializer_list<PDFObj> items)
    {
        const PDFObj array = m_Doc->NewArray(true, int32_t(items.size()));
        for (const PDFObj& item : items)
            array.ArrayAppend(item);
        return array;
    }
    PDFObj Dict(std::initializer_list<std::pair<const char*, PDFObj>> entries)
    {
        const PDFObj dict = m_Doc->NewDict(true);
        for (const auto& [key, value] : entries)
            dict.DictSet(VhTestKey(key), value, true);
        return dict;
    }
    // Everything the decode chain delivers over data.
    std::string Decode(const std::string& data, const PDFObj& filter, const PDFObj& parms)
    {
        VhStream* source = PDFBufferOf(data);
        VhStream* chain = PDFBuildDecodeChain(source, filter, parms, false, true);
        // Releasing the chain is the only cleanup here, since the finished chain has taken over
        // the reference to source.
        const VhObjectPtr<VhStream> held(chain, true);
        return PDFReadAll(*chain);
    }

    VhObjectPtr<PDFDoc> m_Doc{new PDFDoc, true};
};

// Rows of five bytes, PNG-filtered with the Up tag.
std::string PngRows(const std::string& plain)
{
    // Each row becomes six bytes: tag 2, then the differences to the row above. The first row is
    // measured against zeros and so keeps its values; "56789" under "01234" becomes five bytes of
    // value 5. The length of plain must be a multiple of five, because the inner loop reads whole
    // rows.
    std::string out;
    std::string above(5, '\0');
    for (size_t at = 0; at < plain.size(); at += 5)
    {
        out += '\x02';
        for (size_t i = 0; i < 5; ++i)
            out += char(plain[at + i] - above[i]);
        above = plain.substr(at, 5);
    }
    return out;
}

std::string Ascii85(const std::string& bytes)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    const VhObjectPtr<ASCII85Encode> encoder(new ASCII85Encode(), true);
    encoder->Attach(out.Get(), false);
    encoder->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    // ASCII85 codes groups of four bytes, so a length that is no multiple of four leaves a tail
    // that has to be written out before the buffer is read.
    encoder->Flush();
    return Bytes(*out);
}

// The names of the Filter entry in qpdf's text of a dictionary, in their order.
std::vector<std::string> FilterNames(const std::string& dict)
{
    std::vector<std::string> names;
    size_t at = dict.find("/Filter");
    if (at == std::string::npos) return names;
    // Steps over the seven characters of "/Filter" and then over blanks, to reach either a bracket
    // or the slash of a single name.
    at += 7;
    while (at < dict.size() && dict[at] == ' ')
        ++at;
    // An array runs to its closing bracket, a single name to the next blank or angle bracket. From
    // "[ /ASCII85Decode /FlateDecode ]" the loop below drops the lone bracket, which has no slash,
    // and yields the two names.
    const size_t end = dict[at] == '[' ? dict.find(']', at) : dict.find_first_of(" >", at + 1);
    std::istringstream in(dict.substr(at, end - at));
    std::string word;
    while (in >> word)
    {
        const size_t slash = word.find('/');
        if (slash != std::string::npos) names.push_back(word.substr(slash + 1));
    }
    return names;
}

} // namespace

TEST_F(PDFFilterFactoryTest, DecodeChainsFromFilterAndDecodeParms)
{
    const std::string plain = "0123456789abcdefghij0123401234zzzzz";
    const std::string predicted = PDFFilterFactoryCompress(PngRows(plain));
    // One row of 35 one-byte pixels, each stored as its difference to the left one.
    std::string tiff = plain.substr(0, 1);
    // The whole text is one row, hence Columns 35 in the cases. Differences wrap in a byte: 'a'
    // after '9' gives 97 - 57 = 40, and '0' after 'j' gives 48 - 106 = -58, stored as 198.
    for (size_t i = 1; i < plain.size(); ++i)
        tiff += char(plain[i] - plain[i - 1]);
    struct Case
    {
        const char* name;
        std::string data;
        PDFObj filter;
        PDFObj parms;
        std::string plain;
    };
    // The filter and its parameters may each be a single object or an array, and the mixed forms
    // must work too. In the run length case the hex digits give 02 61 62 63 FE 63 80: length 2
    // copies three bytes, "abc", FE repeats the next byte 257 - 254 = 3 times, "ccc", and 80 ends
    // the data.
    const Case cases[] = {
        {"A85 then Flate then PNG predictor", Ascii85(predicted),
         Array({Name("ASCII85Decode"), Name("FlateDecode")}),
         Array({PDFObj::Null(),
                Dict({{"Predictor", PDFObj::NewInt(12)}, {"Columns", PDFObj::NewInt(5)}})}),
         plain},
        {"abbreviated names", Ascii85(predicted), Array({Name("A85"), Name("Fl")}),
         Array({PDFObj::Null(),
                Dict({{"Predictor", PDFObj::NewInt(12)}, {"Columns", PDFObj::NewInt(5)}})}),
         plain},
        {"an array of parameters for a single name", PDFFilterFactoryCompress(tiff),
         Name("FlateDecode"),
         Array({Dict({{"Predictor", PDFObj::NewInt(2)}, {"Columns", PDFObj::NewInt(35)}})}), plain},
        {"one-element filter array with a dictionary", PDFFilterFactoryCompress(tiff),
         Array({Name("FlateDecode")}),
         Dict({{"Predictor", PDFObj::NewInt(2)}, {"Columns", PDFObj::NewInt(35)}}), plain},
        {"Colors alone adds a predictor that changes nothing", PDFFilterFactoryCompress(plain),
         Name("FlateDecode"), Dict({{"Colors", PDFObj::NewInt(3)}}), plain},
        {"hex then run length", "02616263FE 6380>", Array({Name("AHx"), Name("RL")}),
         PDFObj::Null(), "abcccc"},
        {"no filter", "as it is", PDFObj::Null(), PDFObj::Null(), "as it is"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.data, row.filter, row.parms), row.plain);
    }
    // The output of the Colors case would be the same without a predictor, so the class of the
    // outermost stage is checked directly. No inner stream is needed, as nothing is read.
    VhFilter* stage =
        PDFMakeDecoder(VhTestKey("FlateDecode"), Dict({{"Colors", PDFObj::NewInt(3)}}), nullptr,
                       false, true, false);
    EXPECT_STREQ(stage->ClassName(), "PredictorDecode");
    stage->Release();
}

TEST_F(PDFFilterFactoryTest, FiltersThatAreNotAvailable)
{
    struct Case
    {
        const char* name;
        PDFObj filter;
        const char* text;
    };
    // In the array case a usable filter comes before the missing one, so the build fails after a
    // filter it could have made. The bad predictor row gives no Columns or BitsPerComponent, and
    // the message shows the defaults 1 and 8.
    const Case cases[] = {
        {"fax", Name("CCITTFaxDecode"), "Filter not available: CCITTFaxDecode"},
        {"jbig2 in an array", Array({Name("FlateDecode"), Name("JBIG2Decode")}),
         "Filter not available: JBIG2Decode"},
        {"crypt", Name("Crypt"), "Filter not available: Crypt"},
        {"an integer", PDFObj::NewInt(5), "pdfErrBadFilterName"},
        {"bad predictor", Name("FlateDecode"), "Predictor 12 cannot take Colors 0, Columns 1, BitsPerComponent 8"},
    };
    const PDFObj badParms = Dict({{"Predictor", PDFObj::NewInt(12)}, {"Colors", PDFObj::NewInt(0)}});
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhStream* data = PDFBufferOf("x");
        const PDFObj parms = std::string(row.name) == "bad predictor" ? badParms : PDFObj::Null();
        const VhError error = VhErrorOf([&] { PDFBuildDecodeChain(data, row.filter, parms, false, true); });
        EXPECT_STREQ(error.GetText(), row.text);
        // The caller keeps its reference and nothing else holds one.
        EXPECT_EQ(data->GetRefCount(), 1);
        // With the last argument false, the same kind of failure is reported by a null result
        // instead of an error, and the reference count must again stay at 1.
        EXPECT_EQ(PDFBuildDecodeChain(data, Name("JBIG2Decode"), PDFObj::Null(), false, false), nullptr);
        EXPECT_EQ(data->GetRefCount(), 1);
        data->Release();
    }
    // Decoders and encoders are looked up separately, and a name known to one need not be known to
    // the other: RunLengthDecode is decoded in the first test under its short name RL, but has no
    // encoder.
    EXPECT_EQ(PDFDecoderByName(VhTestKey("CCITTFaxDecode"), false), nullptr);
    EXPECT_EQ(PDFEncoderByName(VhTestKey("LZWDecode"), false), nullptr);
    EXPECT_STREQ(VhErrorOf([] { PDFEncoderByName(VhTestKey("RunLengthDecode"), true); }).GetText(),
                 "Filter not available: RunLengthDecode");
}

TEST_F(PDFFilterFactoryTest, Ps2pdfPagesDecodeLikeQpdf)
{
    PDFWriteTestFile("page.ps", "%!PS\n/Times-Roman findfont 24 scalefont setfont\n"
                                "72 720 moveto (Ascii85 page) show\n1 0 0 setrgbcolor\n"
                                "72 72 moveto 300 300 lineto stroke showpage\n");
    PDFRunTool("ps2pdf -dASCII85EncodePages=true page.ps page.pdf && qpdf --show-pages page.pdf > pages.txt");
    const std::string pages = PDFTestFile("pages.txt");
    const size_t content = pages.find("content:");
    ASSERT_NE(content, std::string::npos) << pages;
    // The number starts after the eight characters of "content:". strtol skips the blanks before
    // it and stops at the blank after it, which leaves the object number without its generation.
    const std::string number = std::to_string(std::strtol(pages.c_str() + content + 8, nullptr, 10));
    // Fetches the dictionary, the bytes as stored and the bytes as qpdf decodes them, all from the
    // same object, so that the last can serve as the expected result.
    PDFRunTool("qpdf --show-object=" + number + " page.pdf > dict.txt && qpdf --show-object=" + number +
               " --raw-stream-data page.pdf > raw && qpdf --show-object=" + number +
               " --filtered-stream-data page.pdf > plain");
    const std::vector<std::string> names = FilterNames(PDFTestFile("dict.txt"));
    ASSERT_EQ(names.size(), 2u) << PDFTestFile("dict.txt");
    EXPECT_EQ(names[0], "ASCII85Decode");
    const PDFObj filter = Array({Name(names[0].c_str()), Name(names[1].c_str())});
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both page contents in full.
    EXPECT_TRUE(Decode(PDFTestFile("raw"), filter, PDFObj::Null()) == PDFTestFile("plain"));
}

TEST_F(PDFFilterFactoryTest, EncodeChainsDecodeInArrayOrder)
{
    constexpr int kWidth = 24, kHeight = 16;
    std::string pixels;
    // A smooth gradient, so that JPEG loses little. The largest values are 23 * 10 = 230 and 15 *
    // 15 = 225, so no channel wraps.
    for (int i = 0; i < kWidth * kHeight; ++i)
        pixels += {char(i % kWidth * 10), char(i / kWidth * 15), char(128)};
    const PDFObj image = Dict({{"Width", PDFObj::NewInt(kWidth)}, {"Height", PDFObj::NewInt(kHeight)},
                               {"ColorSpace", Name("DeviceRGB")}});
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    // The chain takes over one reference to the buffer; this extra one keeps out alive to be read
    // after the chain is released.
    out->Retain();
    VhStream* chain = PDFBuildEncodeChain(out.Get(), Array({Name("FlateDecode"), Name("DCTDecode")}), image, true);
    chain->Write(pixels.data(), uint32_t(pixels.size()), nullptr);
    // Flushing comes before the release and before the buffer is read, so that data still held in
    // either stage reaches out.
    static_cast<VhFilter*>(chain->CastTo("VhFilter"))->Flush();
    chain->Release();
    const std::string encoded = Bytes(*out);

    // Flate comes off first, leaving JPEG data written at quality 90.
    PDFWriteTestFile("encoded", encoded);
    PDFRunTool("zlib-flate -uncompress < encoded > image.jpg && jpeginfo -c image.jpg > info.txt");
    EXPECT_NE(PDFTestFile("info.txt").find(" OK"), std::string::npos);
    // Encodes the same pixels with a lone DCTEncode. Equal bytes show that the chain took the size
    // and colours from the image dictionary and added nothing of its own to the JPEG data.
    const VhObjectPtr<VhBuffer> direct(new VhBuffer(), true);
    {
        const VhObjectPtr<DCTEncode> dct(new DCTEncode(), true);
        dct->SetParameters(kWidth, kHeight, 3, 0x52474220u, 90);
        dct->Attach(direct.Get(), false);
        dct->Write(pixels.data(), uint32_t(pixels.size()), nullptr);
        dct->Detach();
    }
    EXPECT_TRUE(PDFTestFile("image.jpg") == Bytes(*direct));
    const std::string decoded =
        Decode(encoded, Array({Name("FlateDecode"), Name("DCTDecode")}), PDFObj::Null());
    ASSERT_EQ(decoded.size(), pixels.size());
    int worst = 0;
    // Both bytes are made unsigned before subtracting: 0x7F and 0x80 are 1 apart, but as signed
    // chars they would seem 255 apart.
    for (size_t i = 0; i < decoded.size(); ++i)
        worst = std::max(worst, std::abs(int(uint8_t(decoded[i])) - int(uint8_t(pixels[i]))));
    EXPECT_LE(worst, 24);
}

TEST_F(PDFFilterFactoryTest, StreamRecordsReadAndWriteThroughTheInstalledHooks)
{
    PDFInstallFilterHooks();
    const std::string plain = "BT /F1 12 Tf (hooked) Tj ET\n";
    const std::string packed = PDFFilterFactoryCompress(plain);
    const PDFObj dict = PDFObj::NewDict();
    dict.DictSet(VhTestKey("Length"), PDFObj::NewInt(int32_t(packed.size())), true);
    dict.DictSet(VhTestKey("Filter"), Name("FlateDecode"), true);
    // The fifth argument is true here because the bytes are already compressed; the plain record
    // below passes false, and writing it has to apply the filter.
    const PDFObj encoded =
        m_Doc->NewStream(true, PDFBufferOf(packed), true, 0, true, dict, false, 0, false);
    const VhObjectPtr<VhStream> decoded(encoded.OpenStream(PDFStreamDecoded, 0), true);
    EXPECT_EQ(PDFReadAll(*decoded), plain);

    const PDFObj plainDict = PDFObj::NewDict();
    plainDict.DictSet(VhTestKey("Length"), PDFObj::NewInt(int32_t(plain.size())), true);
    plainDict.DictSet(VhTestKey("Filter"), Name("FlateDecode"), true);
    const PDFObj unencoded =
        m_Doc->NewStream(true, PDFBufferOf(plain), true, 0, false, plainDict, false, 0, false);
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    // The dictionary names FlateDecode while the record holds plain bytes, so the written data
    // must come out compressed, which zlib-flate then confirms.
    unencoded.WriteStreamData(out.Get(), true, 0);
    PDFWriteTestFile("written", Bytes(*out));
    PDFRunTool("zlib-flate -uncompress < written > back");
    EXPECT_EQ(PDFTestFile("back"), plain);

    const PDFObj faxDict = PDFObj::NewDict();
    faxDict.DictSet(VhTestKey("Length"), PDFObj::NewInt(3), true);
    faxDict.DictSet(VhTestKey("Filter"), Name("CCITTFaxDecode"), true);
    // Making the record with an unavailable filter raises nothing; the error comes when its
    // decoded stream is opened.
    const PDFObj fax = m_Doc->NewStream(true, PDFBufferOf("abc"), true, 0, true, faxDict, false, 0, false);
    EXPECT_STREQ(VhErrorOf([&] { fax.OpenStream(PDFStreamDecoded, 0); }).GetText(),
                 "Filter not available: CCITTFaxDecode");
}

TEST_F(PDFFilterFactoryTest, JpegTwoThousandChainsTakeTheImageDictionary)
{
    constexpr int kWidth = 64, kHeight = 48;
    std::string pixels;
    for (int i = 0; i < kWidth * kHeight; ++i)
        pixels += char(i % kWidth + i / kWidth);
    // Uses the short keys W and H, where the JPEG test uses Width and Height, so both spellings
    // are covered.
    const PDFObj image = Dict({{"W", PDFObj::NewInt(kWidth)}, {"H", PDFObj::NewInt(kHeight)},
                               {"ColorSpace", Name("DeviceGray")}});
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    out->Retain();
    VhStream* chain = PDFBuildEncodeChain(out.Get(), Name("JPXDecode"), image, true);
    chain->Write(pixels.data(), uint32_t(pixels.size()), nullptr);
    static_cast<VhFilter*>(chain->CastTo("VhFilter"))->Flush();
    chain->Release();
    // Only the length is compared: 64 * 48 pixels of one gray byte, 3072 in all.
    EXPECT_EQ(Decode(Bytes(*out), Name("JPXDecode"), PDFObj::Null()).size(), pixels.size());

    // The two incomplete dictionaries are told apart: a missing colour space raises VhPDFErr,
    // while a missing width just returns false.
    const PDFObj unknown = Dict({{"Width", PDFObj::NewInt(kWidth)}, {"Height", PDFObj::NewInt(kHeight)}});
    VhFilter* encoder = PDFEncoderByName(VhTestKey("JPXDecode"), true);
    EXPECT_EQ(VhErrorCodeOf([&] { PDFSetJPXParameters(encoder, unknown); }), VhPDFErr);
    const PDFObj noWidth = Dict({{"ColorSpace", Name("DeviceRGB")}, {"Height", PDFObj::NewInt(2)}});
    EXPECT_FALSE(PDFSetJPXParameters(encoder, noWidth));
    encoder->Release();
}
