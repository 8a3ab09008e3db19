#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFObj.h"

#include "VhBuffer.h"
#include "VhIntern.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> Keys(const PDFObj& dict)
{
    std::vector<std::string> keys;
    for (int32_t i = dict.DictBegin(); dict.DictValid(i); i = dict.DictNext(i))
        keys.emplace_back(dict.DictKeyAt(i));
    return keys;
}

} // namespace

TEST(PDFObjContainerTest, KeysRunInByteOrderWhateverTheInsertionOrder)
{
    const std::vector<std::string> expected = {
        "BitsPerComponent", "ColorSpace", "Filter", "Type", "Width", "a"};
    const std::vector<std::vector<const char*>> orders = {
        {"Width", "BitsPerComponent", "ColorSpace", "Filter", "Type", "a"},
        {"a", "Type", "Filter", "ColorSpace", "BitsPerComponent", "Width"},
        {"Filter", "a", "Width", "Type", "ColorSpace", "BitsPerComponent"},
    };
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.front());
        PDFObj dict = PDFObj::NewDict();
        for (const char* key : order)
            dict.DictSet(VhTestKey(key), PDFObj::NewInt(1), true);
        EXPECT_EQ(Keys(dict), expected);
        dict.Free(true);
    }
}

TEST(PDFObjContainerTest, SettingReplacesRemovesAndFindsByPointer)
{
    PDFObj dict = PDFObj::NewDict();
    dict.DictSet(VhTestKey("Length"), PDFObj::NewInt(10), true);
    dict.DictSet(VhTestKey("Length"), PDFObj::NewInt(20), true);
    EXPECT_EQ(dict.DictCount(), 1);
    EXPECT_EQ(dict.DictGetInt(VhTestKey("Length"), 0), 20);
    // The same text at another address is another key.
    const std::string text = "Length";
    EXPECT_FALSE(dict.DictHasKey(text.c_str()));
    EXPECT_TRUE(dict.DictLookup(text.c_str()).IsNull());
    EXPECT_EQ(dict.DictGetInt(VhTestKey("Missing"), 7), 7);
    EXPECT_STREQ(dict.DictGetName(VhTestKey("Missing"), "none"), "none");
    dict.DictSet(VhTestKey("Length"), PDFObj::Null(), true);
    EXPECT_EQ(dict.DictCount(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { dict.DictKeyAt(0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { dict.DictSet(nullptr, PDFObj::NewInt(1), true); }), VhPDFErr);
    dict.Free(true);
}

TEST(PDFObjContainerTest, ArraysGrowWithNullsAndIgnoreNullBeyondTheEnd)
{
    PDFObj array = PDFObj::NewArray(4);
    EXPECT_EQ(array.ArrayCount(), 0);
    array.ArraySet(2, PDFObj::NewInt(9), true);
    EXPECT_EQ(array.ArrayCount(), 3);
    EXPECT_TRUE(array.ArrayGet(0).IsNull());
    array.ArraySet(array.ArrayCount() + 3, PDFObj::NewInt(5), true);
    EXPECT_EQ(array.ArrayCount(), 7);
    for (int32_t i : {3, 4, 5})
        EXPECT_EQ(array.ArrayGet(i).GetType(), PDFObjNull);
    EXPECT_TRUE(array.ArrayGet(6).IsInt(5));
    // Null at or beyond the end is what is there already.
    array.ArraySet(7, PDFObj::Null(), true);
    array.ArraySet(100, PDFObj::Null(), true);
    EXPECT_EQ(array.ArrayCount(), 7);
    EXPECT_TRUE(array.ArrayGet(-1).IsNull());
    EXPECT_TRUE(array.ArrayGet(7).IsNull());
    EXPECT_EQ(VhErrorCodeOf([&] { array.ArraySet(-1, PDFObj::NewInt(1), true); }), VhIndexError);
    array.ArrayAppend(PDFObj::NewString("tail", -1));
    EXPECT_EQ(array.ArrayCount(), 8);
    array.Free(true);
}

TEST(PDFObjContainerTest, AContainerSitsInOnePlaceOnly)
{
    PDFObj first = PDFObj::NewDict();
    PDFObj second = PDFObj::NewDict();
    PDFObj list = PDFObj::NewArray(0);
    PDFObj inner = PDFObj::NewArray(0);
    first.DictSet(VhTestKey("Kids"), inner, true);
    const VhError twice = VhErrorOf([&] { second.DictSet(VhTestKey("Kids"), inner, true); });
    EXPECT_EQ(twice.GetCode(), VhPDFErr);
    EXPECT_STREQ(twice.GetText(), "pdfErrInvalidObj");
    EXPECT_EQ(VhErrorCodeOf([&] { list.ArrayAppend(inner); }), VhPDFErr);
    EXPECT_EQ(second.DictCount(), 0);
    first.DictRemove(VhTestKey("Kids"), false);
    second.DictSet(VhTestKey("Kids"), inner, true);
    EXPECT_EQ(second.DictLookup(VhTestKey("Kids")).ArrayCount(), 0);
    // A container cannot go inside itself, nor inside what it holds.
    list.ArrayAppend(first);
    EXPECT_EQ(VhErrorCodeOf([&] { list.ArrayAppend(list); }), VhPDFErr);
    PDFObj nested = list.ArrayGet(0);
    EXPECT_EQ(VhErrorCodeOf([&] { first.DictSet(VhTestKey("Up"), list, true); }), VhPDFErr);
    EXPECT_EQ(nested.DictCount(), 0);
    second.Free(true);
    list.Free(true);
}

TEST(PDFObjContainerTest, ModificationMarksClimbToTheIndirectObject)
{
    PDFDoc* doc = new PDFDoc;
    const PDFObj page = doc->NewDict(true);
    const PDFObj resources = doc->NewDict(false);
    page.DictSet(VhTestKey("Resources"), resources, true);
    const int32_t number = page.GetObjectNumber();
    doc->SetObjectModified(number, false);
    const PDFObj fonts = doc->NewArray(false, 0);
    resources.DictSet(VhTestKey("Font"), fonts, true);
    EXPECT_TRUE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);

    doc->SetObjectModified(number, false);
    fonts.ArrayAppend(PDFObj::NewInt(1));
    EXPECT_TRUE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);

    // The value stored under a number knows its reference as owner too.
    doc->SetObjectModified(number, false);
    page.Fetch().DictSet(VhTestKey("Rotate"), PDFObj::NewInt(90), true);
    EXPECT_TRUE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);

    // Setting a key to the value it holds changes nothing.
    doc->SetObjectModified(number, false);
    page.DictSet(VhTestKey("Resources"), resources, true);
    EXPECT_FALSE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);
    doc->Release();
}

TEST(PDFObjContainerTest, ModificationMarksStopAtAStream)
{
    PDFDoc* doc = new PDFDoc;
    VhBuffer* data = new VhBuffer("abc", 3);
    const PDFObj stream = doc->NewStream(true, data, true, 0, false, PDFObj(), false, -1, false);
    const int32_t number = stream.GetObjectNumber();
    doc->SetObjectModified(number, false);
    // Through the stream value itself the climb ends at the stream record.
    const PDFObj direct = stream.Fetch();
    direct.DictSet(VhTestKey("Subtype"), PDFObj::NewName(VhTestKey("Image")), true);
    direct.GetStreamDict().DictSet(VhTestKey("Width"), PDFObj::NewInt(4), true);
    EXPECT_FALSE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);
    // Through its reference the indirect stream is marked.
    stream.DictSet(VhTestKey("Height"), PDFObj::NewInt(2), true);
    EXPECT_TRUE(doc->GetXRefTable().GetFlags(number) & PDFXRefModified);
    EXPECT_STREQ(stream.ToDebugText().CStr(), "Stream [4]");
    doc->Release();
}
