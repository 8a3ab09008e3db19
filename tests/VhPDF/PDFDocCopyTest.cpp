/*
 * Copies values from one PDFDoc into another with CopyObject and checks what its flags change:
 * whether references are followed, whether the result stays direct, whether a missing object is an
 * error and whether stream data is loaded. Each test fills a fresh source, copies into a fresh
 * target, then compares owning documents, identity and table counts. Direct values that no
 * document has taken over are freed by the test itself.
 */
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"

#include "VhBuffer.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using PDFDocCopyDocPtr = VhObjectPtr<PDFDoc>;

PDFDocCopyDocPtr PDFDocCopyNewDoc()
{
    return PDFDocCopyDocPtr(new PDFDoc, true);
}

std::string PDFDocCopyReadAll(VhStream* stream)
{
    const VhObjectPtr<VhStream> held(stream, true);
    VhBuffer out;
    VhCopyStream(*stream, out, 0, 64);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// A page tree: the root's Kids hold two pages whose Parent is the root, both sharing one font.
PDFObj PageTree(PDFDoc& doc)
{
    // The root is made first because both pages need it as their Parent. Kids is created with
    // false and stays a direct value inside the root, so it adds no object of its own to the
    // count.
    const PDFObj root = doc.NewDict(true);
    const PDFObj kids = doc.NewArray(false, 2);
    const PDFObj font = doc.NewDict(true);
    font.DictSet(VhTestKey("BaseFont"), doc.NewName(false, VhTestKey("Helvetica")), true);
    for (int32_t i = 0; i < 2; ++i)
    {
        const PDFObj page = doc.NewDict(true);
        page.DictSet(VhTestKey("Parent"), root, true);
        page.DictSet(VhTestKey("Font"), font, true);
        kids.ArrayAppend(page);
    }
    root.DictSet(VhTestKey("Kids"), kids, true);
    return root;
}

} // namespace

TEST(PDFDocCopyTest, FollowedReferencesAreCopiedOncePerCall)
{
    const PDFDocCopyDocPtr source = PDFDocCopyNewDoc();
    const PDFDocCopyDocPtr target = PDFDocCopyNewDoc();
    const PDFObj root = PageTree(*source);
    // Taken before the copy because the check below measures growth. The count rises by two for
    // each new object, so four objects add 8; a font copied once per page would make five objects
    // and add 10.
    const int32_t before = target->GetXRefTable().GetCount();
    const PDFObj copy = target->CopyObject(root, true, false, false, true);
    ASSERT_TRUE(copy.IsRef());
    EXPECT_EQ(copy.GetDoc(), target.Get());
    const PDFObj kids = copy.DictLookup(VhTestKey("Kids"));
    const PDFObj first = kids.ArrayGet(0);
    const PDFObj second = kids.ArrayGet(1);
    // The circle Parent - Kids closes on the copied root; the shared font is one object.
    EXPECT_TRUE(first.DictLookup(VhTestKey("Parent")).IsSame(copy));
    EXPECT_TRUE(second.DictLookup(VhTestKey("Parent")).IsSame(copy));
    EXPECT_TRUE(first.DictLookup(VhTestKey("Font")).IsSame(second.DictLookup(VhTestKey("Font"))));
    EXPECT_FALSE(first.IsSame(second));
    // Root, two pages and the font: four new objects, each marked for writing.
    EXPECT_EQ(target->GetXRefTable().GetCount(), before + 2 * 4);
    EXPECT_TRUE(target->GetXRefTable().GetFlags(copy.GetObjectNumber()) & PDFXRefModified);
    EXPECT_STREQ(first.DictLookup(VhTestKey("Font")).DictLookup(VhTestKey("BaseFont")).GetName(),
                 "Helvetica");
    // A second call copies afresh.
    const PDFObj again = target->CopyObject(root, true, false, false, true);
    // What was already copied is remembered for one call only, so the same root now gets a
    // different object.
    EXPECT_FALSE(again.IsSame(copy));
}

TEST(PDFDocCopyTest, WithoutFollowingReferencesStayWithTheirDocument)
{
    const PDFDocCopyDocPtr source = PDFDocCopyNewDoc();
    const PDFDocCopyDocPtr target = PDFDocCopyNewDoc();
    const PDFObj font = source->NewDict(true);
    const PDFObj page = source->NewDict(false);
    page.DictSet(VhTestKey("Font"), font, true);
    page.DictSet(VhTestKey("Title"), source->NewString(false, VhString("one")), true);
    const PDFObj copy = target->CopyObject(page, false, false, false, true);
    EXPECT_FALSE(copy.IsRef());
    EXPECT_EQ(copy.GetDoc(), target.Get());
    // The copy still refers to an object of source. source is declared before target and its
    // pointer is therefore destroyed after target's.
    EXPECT_TRUE(copy.DictLookup(VhTestKey("Font")).IsSame(font));
    EXPECT_EQ(copy.DictLookup(VhTestKey("Font")).GetDoc(), source.Get());
    // The copy's strings are its own.
    copy.DictLookup(VhTestKey("Title")).SetString(VhString("two"));
    VhString title;
    page.DictLookup(VhTestKey("Title")).GetString(title);
    EXPECT_STREQ(title.CStr(), "one");
    // AddObject hands the direct copy to target, so unlike page and twin it gets no Free here.
    target->AddObject(copy);
    // A value's own copy is made by its document.
    PDFObj twin = page.Copy(false, false);
    EXPECT_EQ(twin.GetDoc(), source.Get());
    EXPECT_TRUE(twin.DictLookup(VhTestKey("Font")).IsSame(font));
    twin.Free(true);
    PDFObj doomed = page;
    doomed.Free(true);
    // A reference not followed is returned as it is; kept direct, a followed one is not stored.
    EXPECT_TRUE(target->CopyObject(font, false, false, false, true).IsSame(font));
    const int32_t count = target->GetXRefTable().GetCount();
    // The reference is followed but the result stays direct: a dictionary comes back, the table
    // does not grow, and the caller has to free the value.
    PDFObj direct = target->CopyObject(font, true, true, false, true);
    EXPECT_EQ(direct.GetType(), PDFObjDict);
    EXPECT_EQ(target->GetXRefTable().GetCount(), count);
    direct.Free(true);
}

TEST(PDFDocCopyTest, StrictCopiesRefuseMissingObjects)
{
    const PDFDocCopyDocPtr source = PDFDocCopyNewDoc();
    const PDFDocCopyDocPtr target = PDFDocCopyNewDoc();
    const PDFObj array = source->NewArray(true, 1);
    array.ArrayAppend(PDFObj::NewRef(40, 0, source.Get()));
    // Nothing in source has number 40, so with the strict flag, the fourth argument, the copy
    // fails and the error names that number. target is used again below, so the failed call must
    // leave it usable.
    const VhError error = VhErrorOf([&] { target->CopyObject(array, true, false, true, true); });
    EXPECT_EQ(error.GetCode(), VhPDFErr);
    EXPECT_STREQ(error.GetText(), "Object Nr. 40");
    // Not strict, the missing object becomes a null object of its own.
    const PDFObj copy = target->CopyObject(array, true, false, false, true);
    EXPECT_TRUE(copy.ArrayGet(0).IsRef());
    // IsRef looks at the element itself and IsNull at what it refers to, so both hold at once.
    EXPECT_TRUE(copy.ArrayGet(0).IsNull());
}

TEST(PDFDocCopyTest, StreamsKeepTheirBytesAsStored)
{
    struct Row
    {
        const char* name;
        bool encoded;
        // The last argument of CopyObject; false leaves the data in the source. The encoded flag
        // above says whether the stored bytes already have the filter applied.
        bool loadData;
    };
    const Row rows[] = {
        {"plain, loaded", false, true},
        {"plain, left in the source", false, false},
        {"encoded, loaded", true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PDFDocCopyDocPtr source = PDFDocCopyNewDoc();
        const PDFDocCopyDocPtr target = PDFDocCopyNewDoc();
        const PDFObj dict = source->NewDict(false);
        dict.DictSet(PDFKeyFilter(), PDFObj::NewName(VhTestKey("ASCIIHexDecode")), true);
        dict.DictSet(PDFKeyLength(), PDFObj::NewInt(row.encoded ? 7 : 3), true);
        const std::string bytes = row.encoded ? "616263>" : "abc";
        const PDFObj stream =
            source->NewStream(true, new VhBuffer(bytes.data(), uint32_t(bytes.size())), true, 0,
                              row.encoded, dict, false, 12, false);
        const PDFObj copy = target->CopyObject(stream, true, false, false, row.loadData);
        EXPECT_EQ(copy.IsStreamEncoded(), row.encoded);
        EXPECT_EQ(copy.GetStreamCreatorValue(), 12);
        EXPECT_TRUE(copy.DictLookup(PDFKeyFilter()).IsName(VhTestKey("ASCIIHexDecode")));
        // The test gives up its pointer to source before reading, so the copy has to deliver its
        // bytes without it, also in the row whose data was not loaded.
        source = PDFDocCopyDocPtr();
        // The raw form skips the filter, so the encoded row returns 616263> and not abc.
        EXPECT_EQ(PDFDocCopyReadAll(copy.OpenStream(PDFStreamRaw, 0)), bytes);
    }
}
