/*
 * Pins down how a PDFDoc numbers, finds, replaces, deletes and frees its objects, all in memory
 * and without a file. The tests watch the cross-reference table through its count, flags and
 * generations, because these show whether a call added an entry, left the table alone or freed a
 * number. Ownership is the other theme: a value added to a document is the document's to free,
 * while a direct value that was never added, was refused or was taken out again stays with the
 * caller. The last test mixes these operations at random over two documents that copy from each
 * other.
 */
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"

#include "VhBuffer.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"
#include "VhRandom.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using PDFDocDocPtr = VhObjectPtr<PDFDoc>;

PDFDocDocPtr PDFDocNewDoc()
{
    return PDFDocDocPtr(new PDFDoc, true);
}

} // namespace

TEST(PDFDocTest, NumbersObjectsTwoApart)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    EXPECT_STREQ(doc->GetVersion().CStr(), "1.4");
    EXPECT_STREQ(doc->ClassName(), "PDFDoc");
    const PDFObj first = doc->NewInt(true, 10);
    // A new table has a count of 2, and the next number is the current count. Adding object 2
    // raises the count to 4, so the following objects get 4 and 6.
    EXPECT_EQ(first.GetObjectNumber(), 2);
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 4);
    EXPECT_EQ(doc->NewInt(true, 20).GetObjectNumber(), 4);
    EXPECT_EQ(doc->NewDict(true).GetObjectNumber(), 6);
    EXPECT_EQ(first.GetInt(), 10);
    EXPECT_EQ(first.GetDoc(), doc.Get());
    // The numbers in between are spoken for by nobody.
    EXPECT_EQ(doc->GetXRefTable().GetFlags(3), 0);
    EXPECT_EQ(doc->GetReference(3).GetType(), PDFObjNull);
    // Adding objects does not mark the document as modified; deleting one does, as a later test
    // shows.
    EXPECT_FALSE(doc->IsModified());
    const PDFObj explicitNumber = doc->AddObject(PDFObj::NewInt(1), 50, 2);
    EXPECT_EQ(explicitNumber.GetGeneration(), 2);
    // An explicit number extends the table only just past itself, so 50 gives a count of 51 and
    // the next object gets 51, with no gap.
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 51);
    EXPECT_EQ(doc->AddObject(PDFObj::NewInt(1)).GetObjectNumber(), 51);
}

TEST(PDFDocTest, LookupsBeyondTheTableAnswerNothing)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    // The first number, 2, lies exactly at the count of a new table, and the last is so large that
    // growing the table to reach it would be noticed.
    for (int32_t number : {2, 4096, 2000000000})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(doc->GetObject(number).GetType(), PDFObjNull);
        EXPECT_EQ(doc->GetReference(number).GetType(), PDFObjNull);
        EXPECT_FALSE(doc->ObjectExists(number));
        // Marking an object that is not there must neither create an entry nor mark the document,
        // which the checks after the loop confirm.
        doc->SetObjectModified(number, true);
        const PDFObj ref = PDFObj::NewRef(number, 0, doc.Get());
        EXPECT_TRUE(ref.IsNull());
        EXPECT_FALSE(ref.Exists());
    }
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    // Only numbers that are too large answer null; a negative one is an error.
    EXPECT_EQ(VhErrorCodeOf([&] { doc->GetObject(-1); }), VhIndexError);
    // Past the limit of PDF a number is refused, and the value stays the caller's.
    PDFObj dict = PDFObj::NewDict();
    EXPECT_EQ(VhErrorCodeOf([&] { doc->AddObject(dict, PDFXRefTable::kMaxCount); }), VhPDFErr);
    // The refused dictionary was never taken over, so it would leak without this.
    dict.Free(true);
}

TEST(PDFDocTest, DeletingFreesTheNumberAndRaisesItsGeneration)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    const PDFObj catalog = doc->NewDict(true);
    catalog.DictSet(VhTestKey("Type"), PDFObj::NewName(VhTestKey("Catalog")), true);
    doc->SetRoot(catalog);
    EXPECT_EQ(doc->GetRoot().GetObjectNumber(), catalog.GetObjectNumber());
    EXPECT_TRUE(catalog.Exists());
    // Deletion goes by the reference, whose own generation stays 0 while the table moves on to 1.
    doc->DeleteObject(catalog, true);
    const int32_t number = catalog.GetObjectNumber();
    EXPECT_EQ(doc->GetXRefTable().GetGeneration(number), 1);
    EXPECT_EQ(doc->GetXRefTable().GetFlags(number), PDFXRefDefined | PDFXRefFree | PDFXRefModified);
    EXPECT_TRUE(doc->IsModified());
    // The root was not reset by hand; deleting the catalog is enough for GetRoot to answer null.
    EXPECT_EQ(doc->GetRoot().GetType(), PDFObjNull);
    EXPECT_TRUE(catalog.IsNull());
    EXPECT_FALSE(catalog.Exists());
    // Deleting again finds nothing left to free.
    doc->DeleteObject(catalog, true);
    // A second deletion that counted again would have made this 2.
    EXPECT_EQ(doc->GetXRefTable().GetGeneration(number), 1);
    EXPECT_EQ(doc->GetReference(number).GetGeneration(), 1);
    // A direct integer is refused as the root, and the error is thrown rather than returned.
    EXPECT_STREQ(VhErrorOf([&] { doc->SetRoot(PDFObj::NewInt(2)); }).GetText(), "pdfErrInvalidObj");
}

TEST(PDFDocTest, InfoIsMadeOnce)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    const PDFObj info = doc->GetInfo();
    EXPECT_TRUE(info.IsRef());
    EXPECT_EQ(info.DictCount(), 0);
    const PDFObj again = doc->GetInfo();
    EXPECT_TRUE(again.IsSame(info));
    // One object was added by the two calls, as the count went from 2 to 4 and not on to 6.
    EXPECT_EQ(doc->GetXRefTable().GetCount(), 4);
}

TEST(PDFDocTest, ReferencesThatRunInACircleEndAsAnError)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    const PDFObj a = doc->AddObject(PDFObj());
    const PDFObj b = doc->AddObject(a);
    // Adding under a number already in use replaces its value. Object a, null until now, becomes a
    // reference to b, which refers to a, and the ring is closed.
    doc->AddObject(b, a.GetObjectNumber(), 0);
    // Following the ring must give up after a bounded number of steps; it then ends as an ordinary
    // type error and not as an endless loop.
    EXPECT_STREQ(VhErrorOf([&] { a.GetInt(); }).GetText(), "pdfErrExpectedNumber");
    // Fetch takes a single step, so from a it yields the reference to b and not a final value.
    EXPECT_TRUE(a.Fetch().IsSame(b));
    // A chain that ends is followed to its end.
    const PDFObj number = doc->NewInt(true, 8);
    const PDFObj viaOne = doc->AddObject(number);
    EXPECT_EQ(doc->AddObject(viaOne).GetInt(), 8);
}

TEST(PDFDocTest, NewStreamsGetALengthToPatch)
{
    const PDFDocDocPtr doc = PDFDocNewDoc();
    // The integer stands where a dictionary is expected. It is not taken as a length: the stream
    // gets a dictionary of its own whose Length refers to an object holding -1.
    const PDFObj stream = doc->NewStream(true, new VhBuffer("abc", 3), true, 0, false,
                                         PDFObj::NewInt(3), false, -1, false);
    const PDFObj length = stream.DictLookup(PDFKeyLength());
    EXPECT_TRUE(length.IsRef());
    EXPECT_EQ(length.GetInt(), -1);
    // Length -1 reads the whole source.
    VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamRaw, 0), true);
    char bytes[4] = {};
    uint32_t got = 0;
    // Asking for 4 bytes of a 3-byte source shows that the read stops at the end of the data.
    data->Read(bytes, 4, &got);
    EXPECT_EQ(got, 3u);

    // A dictionary given by reference stays in its object; asked for, a copy is used instead.
    const PDFObj shared = doc->NewDict(true);
    shared.DictSet(PDFKeyLength(), PDFObj::NewInt(2), true);
    const PDFObj copied =
        doc->NewStream(false, new VhBuffer("xy", 2), true, 0, false, shared, true, -1, false);
    EXPECT_FALSE(copied.GetStreamDict().IsSame(shared.Fetch()));
    PDFObj direct = copied;
    // Free needs a handle that is not const, hence the second variable. The stream was never added
    // to the document, so it is freed here, together with its copy of the dictionary.
    direct.Free(true);
    // The shared dictionary still has its one entry, so neither making nor freeing the copy
    // touched it.
    EXPECT_EQ(shared.DictCount(), 1);
    const PDFObj byRef =
        doc->NewStream(true, new VhBuffer("xy", 2), true, 0, false, shared, false, -1, false);
    EXPECT_TRUE(byRef.GetStreamDict().IsSame(shared.Fetch()));
    // Freeing the stream deletes the dictionary object with it.
    doc->DeleteObject(byRef, true);
    EXPECT_FALSE(shared.Exists());
}

// Random documents built, changed, copied and freed: the sanitizers watch for leaks and double
// frees.
TEST(PDFDocTest, RandomDocumentsFreeEverythingOnce)
{
    VhRandom random;
    // The fixed seed makes a failing round come out the same on the next run.
    random.Seed(20260514);
    auto pick = [&](int32_t n) { return random.Next() % n; };
    const char* keys[] = {VhTestKey("A"), VhTestKey("B"), VhTestKey("Kids"), VhTestKey("Parent"),
                          VhTestKey("Length")};

    for (int32_t round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        PDFDocDocPtr docs[2] = {PDFDocNewDoc(), PDFDocNewDoc()};
        std::vector<PDFObj> refs[2];
        // A direct value that may hold references to the document's objects, nested a few levels.
        auto make = [&](auto& self, int32_t d, int32_t depth) -> PDFObj
        {
            PDFDoc& doc = *docs[d];
            // Below depth 3 only the first four cases can be drawn, and these hold no further
            // values, so the recursion ends at depth 4 at the latest.
            switch (pick(depth > 3 ? 4 : 7))
            {
            case 0:
                return PDFObj::NewInt(pick(100));
            case 1:
                return doc.NewString(false, VhString("text"));
            case 2:
                // The reference may name an object deleted in an earlier step, or the very one
                // being changed, so dead links and circles both occur.
                return refs[d].empty() ? PDFObj::NewReal(0.5f)
                                       : refs[d][pick(int32_t(refs[d].size()))];
            case 3:
                return doc.NewName(false, keys[pick(5)]);
            case 4:
            {
                const PDFObj array = doc.NewArray(false, pick(3));
                // Indexes run up to 5 whatever the array was made for, so some writes land past
                // its end and others replace, and free, an earlier element.
                for (int32_t i = pick(4); i > 0; --i)
                    array.ArraySet(pick(6), self(self, d, depth + 1), true);
                return array;
            }
            case 5:
            {
                const PDFObj dict = doc.NewDict(false);
                for (int32_t i = pick(4); i > 0; --i)
                    dict.DictSet(keys[pick(5)], self(self, d, depth + 1), true);
                return dict;
            }
            default:
            {
                const PDFObj dict = doc.NewDict(false);
                dict.DictSet(keys[0], self(self, d, depth + 1), true);
                return doc.NewStream(false, new VhBuffer("stream", 6), true, 0, false, dict, false,
                                     -1, pick(2) == 0);
            }
            }
        };
        for (int32_t step = 0; step < 200; ++step)
        {
            const int32_t d = pick(2);
            PDFDoc& doc = *docs[d];
            std::vector<PDFObj>& own = refs[d];
            const PDFObj some = own.empty() ? PDFObj() : own[pick(int32_t(own.size()))];
            switch (pick(7))
            {
            case 0:
            case 1:
                own.push_back(doc.AddObject(make(make, d, 0)));
                break;
            case 2:
                if (some.Fetch().GetType() == PDFObjDict)
                {
                    // Without freeing, the old value comes back to the caller, who frees it.
                    const char* key = keys[pick(5)];
                    // The old value is looked up before DictSet, since afterwards the dictionary
                    // no longer leads to it.
                    PDFObj old = some.DictLookup(key);
                    const bool freeOld = pick(2) == 0;
                    some.DictSet(key, make(make, d, 1), freeOld);
                    // A reference is left alone because its object still belongs to the document;
                    // only a direct value has lost its owner.
                    if (!freeOld && !old.IsRef()) old.Free(true);
                }
                break;
            case 3:
                if (some.Fetch().GetType() == PDFObjArray)
                    some.ArraySet(pick(5), make(make, d, 1), true);
                else if (some.Fetch().GetType() == PDFObjDict)
                    some.DictRemove(keys[pick(5)], true);
                break;
            case 4:
                // The reference stays in own after the deletion, so later steps also work on
                // objects that are gone.
                if (some.IsRef()) doc.DeleteObject(some, true);
                break;
            case 5:
                if (some.IsRef())
                {
                    const PDFObj copy =
                        docs[1 - d]->CopyObject(some, pick(2) == 0, pick(2) == 0, false, true);
                    if (copy.IsRef())
                        refs[1 - d].push_back(copy);
                    else
                        docs[1 - d]->AddObject(copy);
                }
                break;
            default:
            {
                // This value never enters a document, so freeing it must release everything nested
                // in it but not the objects it refers to.
                PDFObj loose = make(make, d, 0);
                loose.Free(true);
                break;
            }
            }
        }
        // The copies may refer into the other document, so the documents close in either order.
        if (pick(2) == 0) std::swap(docs[0], docs[1]);
    }
}
