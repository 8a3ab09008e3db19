/*
 * Builds a new PDF document, or extends one handed in, with pages, resources, images, outlines and
 * links. For a new document CreateCatalog has to come first, since the page tree hangs on the
 * catalog and is made on first use; pages must exist before outlines or links point at them. The
 * m_Existing flag, set in the constructor, decides whether a missing page tree is created and how
 * a page is found by index. Resources and images given a null node go to the root of the page
 * tree, where pages without resources of their own inherit them.
 */
#include "PDFDocTool.h"

#include "PDFDoc.h"
#include "PDFKeys.h"
#include "PDFTools.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhIntern.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhRefArray.h"

#include <cstring>
#include <string>

namespace
{
// Automatic mode turns to JPEG above this pixel count: 256 x 256 is exactly 65536 and stays
// lossless unless its source is a JPEG file, 257 x 256 does not.
constexpr int64_t kAutomaticJpegPixels = 65536;

// In UTF-8 each byte of a character outside ASCII is 0x80 or more, so testing bytes is enough. The
// cast matters where char is signed, as such bytes would be negative there. An empty text counts
// as ASCII.
bool IsAscii(const VhString& text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
        if (uint8_t(text.GetAt(i)) >= 0x80) return false;
    return true;
}

// A PDF text string: ASCII as it stands, anything else as UTF-16BE after its byte-order mark, so
// that every character comes back (PDFDocEncoding lacks most of them and differs from Latin-1).
VhString PDFTextString(const VhString& utf8)
{
    return IsAscii(utf8) ? utf8 : utf8.UTF8ToUTF16WithByteOrder(VhBigEndian, true);
}

// Images of other colour types, Lab among them, are written with Flate even when the mode asks for
// JPEG.
bool TakesJpeg(VhColorType type)
{
    return type == VhColorTypeGray || type == VhColorTypeRGB || type == VhColorTypeCMYK;
}

// The pixel bytes at 8 bits per sample: 16-bit and file-encoded images stream from a plain copy.
VhStream* SampleStream(VhPixMap& pixmap)
{
    // An image already in this format is read in place. Others are converted in the copy, so the
    // caller's image keeps its format. The stream returned is new, and the caller adopts it.
    if (pixmap.GetFormat() == VhPixMapFormat8) return new VhPixMapStream(&pixmap, false, false);
    VhObjectPtr<VhPixMap> copy(new VhPixMap, true);
    copy->CopyFrom(pixmap);
    copy->ConvertFormat(VhPixMapFormat8);
    return new VhPixMapStream(copy.Get(), false, false);
}

// [page /XYZ left top null]: the page at that point, the zoom kept.
PDFObj MakeDestination(PDFDoc& doc, const PDFObj& page, int32_t left, int32_t top)
{
    // The page should be an indirect object, as those from AddPage are, because a destination
    // names its page by reference.
    const PDFObj dest = doc.NewArray(false, 5);
    dest.ArrayAppend(page);
    dest.ArrayAppend(doc.NewName(false, PDFKey("XYZ")));
    dest.ArrayAppend(PDFObj::NewInt(left));
    dest.ArrayAppend(PDFObj::NewInt(top));
    dest.ArrayAppend(PDFObj());
    return dest;
}
} // namespace

PDFDocTool::PDFDocTool(PDFDoc* document, bool adopt)
{
    // A document passed in keeps its version and its page tree, and adopt tells whether the tool
    // takes ownership. A new one has no catalog yet.
    if (document)
    {
        m_Doc = VhObjectPtr<PDFDoc>(document, adopt);
        m_Existing = true;
        return;
    }
    m_Doc = VhObjectPtr<PDFDoc>(new PDFDoc, true);
    m_Doc->SetVersion("1.4");
}

PDFDoc& PDFDocTool::Doc() const
{
    if (!m_Doc.Get()) VH_THROW_MSG(VhPtrInvalid, "the PDF tool has no document");
    return *m_Doc.Get();
}

void PDFDocTool::CreateCatalog()
{
    PDFDoc& doc = Doc();
    const PDFObj catalog = doc.NewDict(true);
    catalog.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("Catalog")), true);
    doc.SetRoot(catalog);
    const VhDateTime now = VhDateTime::Now();
    // PDF dates are read by position, so the fields are padded with zeros to a fixed width. No
    // time zone offset is written.
    SetInfo("CreationDate", VhString::Format("D:%04d%02d%02d%02d%02d%02d", now.year, now.month,
                                             now.day, now.hour, now.minute, now.second));
}

void PDFDocTool::SetInfo(const VhString& key, const VhString& value)
{
    PDFDoc& doc = Doc();
    const PDFObj info = doc.GetInfo();
    // An empty value removes the entry instead of storing an empty string.
    if (value.IsEmpty())
    {
        info.DictRemove(PDFKey(key), true);
        return;
    }
    info.DictSet(PDFKey(key), doc.NewString(false, PDFTextString(value)), true);
}

PDFObj PDFDocTool::GetPages()
{
    PDFDoc& doc = Doc();
    const PDFObj catalog = doc.GetRoot();
    const PDFObj pages = catalog.DictLookup(PDFKey("Pages"));
    // Fetch follows a reference first, so one that leads nowhere counts as missing too. An
    // existing document gets back what its catalog holds, possibly null; a tree is made just for a
    // new one.
    if (m_Existing || !pages.Fetch().IsNull()) return pages;
    const PDFObj made = doc.NewDict(true);
    made.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("Pages")), true);
    catalog.DictSet(PDFKey("Pages"), made, true);
    return made;
}

int32_t PDFDocTool::GetPageCount()
{
    const PDFObj count = GetPages().DictLookup(PDFKey("Count"));
    // A page tree without Count, as GetPages makes it, has no pages yet.
    return count.Fetch().IsNull() ? 0 : count.GetInt();
}

PDFObj PDFDocTool::Kids()
{
    return GetPages().DictLookup(PDFKey("Kids"));
}

PDFObj PDFDocTool::AddPage(const VhString& content)
{
    PDFDoc& doc = Doc();
    const PDFObj root = GetPages();
    const int32_t n = GetPageCount();
    // Kids has to exist before the page is appended to it further down.
    if (root.DictLookup(PDFKey("Kids")).Fetch().IsNull())
        root.DictSet(PDFKey("Kids"), doc.NewArray(false, 8), true);
    const PDFObj streamDict = doc.NewDict(false);
    streamDict.DictSet(PDFKey("Length"), PDFObj::NewInt(-1), true);
    streamDict.DictSet(PDFKey("Filter"), doc.NewName(false, PDFKey("FlateDecode")), true);
    VhBuffer* data = new VhBuffer(content.CStr(), uint32_t(content.Length()));
    const PDFObj contents = doc.NewStream(true, data, true, 0, false, streamDict, false, 0, false);
    // The page gets neither MediaBox nor Resources here; they have to be inherited from the root
    // or set by the caller.
    const PDFObj page = doc.NewDict(true);
    page.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("Page")), true);
    page.DictSet(PDFKey("Parent"), root, true);
    page.DictSet(PDFKey("Contents"), contents, true);
    // Kids, Parent and Count must agree. Count covers the pages of the whole tree, so adding one
    // is right even when the root of an existing document holds nested nodes.
    root.DictLookup(PDFKey("Kids")).ArrayAppend(page);
    root.DictSet(PDFKey("Count"), PDFObj::NewInt(n + 1), true);
    return page;
}

PDFObj PDFDocTool::GetPage(int32_t index)
{
    PDFDoc& doc = Doc();
    // AddPage hangs pages directly under the root, so in a new document the index goes straight
    // into Kids. An existing tree may be nested, so its pages are collected first.
    if (!m_Existing) return Kids().ArrayGet(index);
    VhRefArray<PDFObj> pages;
    PDFGetDocumentPages(&doc, pages);
    if (index < 0 || index >= pages.GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("page %d of %d", index, pages.GetCount()).CStr());
    return pages.GetAt(index);
}

PDFObj PDFDocTool::KidAt(int32_t index)
{
    const PDFObj kids = Kids();
    // A missing Kids array counts as empty, so even index 0 throws then. The index counts the
    // root's direct kids, which are the pages themselves in a tree built by AddPage.
    const int32_t count = kids.Fetch().IsNull() ? 0 : kids.ArrayCount();
    if (index < 0 || index >= count)
        VH_THROW_MSG(VhIndexError, VhString::Format("page index %d of %d", index, count).CStr());
    return kids.ArrayGet(index);
}

PDFObj PDFDocTool::ObjectFromText(bool indirect, const VhString& text)
{
    PDFDoc& doc = Doc();
    int32_t start = 0;
    // strchr also finds the terminating zero of its list, so the last test is needed to stop at a
    // zero character.
    while (start < text.Length() && std::strchr(" \n\r\t", text.GetAt(start)) && text.GetAt(start))
        ++start;
    // Text that starts with %PDF is taken as a whole file, and its object number 1 is copied over,
    // since the temporary document ends with this block. The indirect flag plays no part in this
    // case. Without an object 1 the result is null.
    if (text.Length() - start >= 4 && std::string(text.CStr() + start, 4) == "%PDF")
    {
        VhObjectPtr<PDFDoc> file(new PDFDoc, true);
        file->ScanFile(new VhBuffer(text.CStr(), uint32_t(text.Length())));
        const PDFObj first = file->GetReference(1);
        if (first.IsNull()) return first;
        return doc.CopyObject(first, true, false, false, true);
    }
    const PDFObj value = doc.ParseObject(text);
    return indirect ? doc.AddObject(value) : value;
}

void PDFDocTool::AddResource(const PDFObj& node, const VhString& category, const VhString& name,
                             const PDFObj& value)
{
    // Called for its check alone: it throws when there is no document, even if a node was given.
    Doc();
    const PDFObj target = node.IsNull() ? GetPages() : node;
    PDFGetResourceCategory(target, PDFKey(category), true).DictSet(PDFKey(name), value, true);
}

PDFObj PDFDocTool::GetResource(const PDFObj& node, const VhString& category, const VhString& name)
{
    Doc();
    const PDFObj target = node.IsNull() ? GetPages() : node;
    const PDFObj found = PDFGetResourceCategory(target, PDFKey(category), false);
    // A missing category and a missing name both give a null object, which AddImage relies on to
    // report an unknown colour space.
    return found.Fetch().IsNull() ? PDFObj() : found.DictLookup(PDFKey(name));
}

void PDFDocTool::AddImage(const PDFObj& node, const VhString& name, const VhFileSpec& source,
                          VhPixMap* pixmap, VhStream* stream, const VhString& colorSpace,
                          int32_t mode)
{
    PDFDoc& doc = Doc();
    if (!pixmap) VH_THROW_MSG(VhArgErr, ("no image for the XObject " + name).CStr());
    const VhColorType type = pixmap->GetColorType();
    const bool jpegFile = !source.GetPath().IsEmpty() && VhDetectFileKind(source) == VhFileKindJpeg;
    bool jpeg = false;
    // The product is taken in 64 bits because a 50000 x 50000 image has 2.5 billion pixels, more
    // than a signed 32-bit integer holds. Keep mode uses JPEG for JPEG sources alone, and a mode
    // not named here forces it.
    if (mode == PDFImageAutomatic)
        jpeg = jpegFile ||
               int64_t(pixmap->GetWidth()) * int64_t(pixmap->GetHeight()) > kAutomaticJpegPixels;
    else if (mode == PDFImageKeepJPEG)
        jpeg = jpegFile;
    else if (mode != PDFImageFlate && mode != PDFImageDeferred)
        jpeg = true;
    jpeg = jpeg && TakesJpeg(type);
    // A JPEG file goes in as its own bytes, avoiding a second lossy encoding. A 100 x 100 JPEG
    // file takes this path in automatic mode despite its 10000 pixels.
    const bool passThrough = jpeg && jpegFile;

    VhString filter;
    // The order of the cases decides the source: a deferred image or a passed-through file ignores
    // the stream argument. A caller's stream is not adopted and must deliver 8-bit samples that
    // fit the pixmap's size and colour type, as the dictionary describes those.
    VhObjectPtr<VhStream> data;
    if (mode == PDFImageDeferred)
        data = VhObjectPtr<VhStream>(new VhBuffer("", 1), true);
    else if (passThrough)
        data = VhObjectPtr<VhStream>(new VhFile(source, VhFileModeRead), true);
    else if (stream)
        data = VhObjectPtr<VhStream>(stream, false);
    else
        data = VhObjectPtr<VhStream>(SampleStream(*pixmap), true);
    if (mode != PDFImageDeferred) filter = jpeg ? "/Filter [/DCTDecode]" : "/Filter [/FlateDecode]";

    const PDFObj dict =
        doc.ParseObject("<< /Type /XObject /Subtype /Image " + filter + " /BitsPerComponent 8>>");
    try
    {
        // A deferred image carries no samples and no filter; the path under this key tells where
        // its pixels come from.
        if (mode == PDFImageDeferred)
            dict.DictSet(PDFKey("_Vh_PIXMAP"), doc.NewString(false, source.GetPath()), true);
        dict.DictSet(PDFKey("Length"), PDFObj::NewInt(-1), true);
        dict.DictSet(PDFKey("Width"), PDFObj::NewInt(pixmap->GetWidth()), true);
        dict.DictSet(PDFKey("Height"), PDFObj::NewInt(pixmap->GetHeight()), true);
        PDFObj space;
        if (!colorSpace.IsEmpty())
        {
            // The colour space has to be registered with AddResource before the image that names
            // it.
            space = GetResource(node, "ColorSpace", colorSpace);
            if (space.IsNull())
                VH_THROW_MSG(VhArgErr,
                             ("no colour space " + colorSpace + " for the image " + name).CStr());
            // A direct value has one holder: the image gets a copy of its own.
            if (!space.IsRef()) space = space.Copy(false, true);
        }
        else if (type == VhColorTypeCMYK)
            space = doc.NewName(false, PDFKey("DeviceCMYK"));
        else if (type == VhColorTypeGray)
            space = doc.NewName(false, PDFKey("DeviceGray"));
        else if (type == VhColorTypeRGB)
            space = doc.NewName(false, PDFKey("DeviceRGB"));
        else if (type == VhColorTypeLab)
            space = doc.ParseObject(
                "[/Lab << /WhitePoint [0.9642 1 0.8250] /Range [-128 127 -128 127]>>]");
        else
            VH_THROW_MSG(VhUndefProc,
                         ("no PDF colour space for the colour type of the image " + name).CStr());
        dict.DictSet(PDFKey("ColorSpace"), space, true);
        // Gray samples are ink (0 white), as DCT data of a CMYK file are stored inverted; a gray
        // JPEG file holds lightness and needs no Decode.
        const char* family = PDFColorSpaceFamily(space);
        // Decode [1 0] turns sample 0 into 1, which is white in these families, and 255 into 0. In
        // a Separation space a sample is already an amount of ink, so it stays as it is.
        const bool grayFamily = VhStrEqual(family, "DeviceGray") || VhStrEqual(family, "ICCBased");
        if (type == VhColorTypeGray && grayFamily && !passThrough)
            dict.DictSet(PDFKey("Decode"), doc.ParseObject("[1 0]"), true);
        else if (type == VhColorTypeCMYK && passThrough)
            dict.DictSet(PDFKey("Decode"), doc.ParseObject("[1 0 1 0 1 0 1 0]"), true);
    }
    catch (...)
    {
        // Until NewStream receives the dictionary no other object holds it, so an error on the
        // way, such as an unknown colour space, has to free it here.
        PDFObj(dict).Free(true);
        throw;
    }
    const PDFObj image =
        doc.NewStream(true, data.Get(), false, 0, passThrough, dict, false, 0, false);
    AddResource(node, "XObject", name, image);
}

void PDFDocTool::AddOutline(const VhString& title, int32_t page, int32_t left, int32_t top)
{
    PDFDoc& doc = Doc();
    // The page is looked up first, so a wrong index throws before anything is added to the
    // document.
    const PDFObj target = KidAt(page);
    const PDFObj catalog = doc.GetRoot();
    PDFObj outlines = catalog.DictLookup(PDFKey("Outlines"));
    if (outlines.Fetch().IsNull())
    {
        outlines = doc.NewDict(true);
        outlines.DictSet(PDFKey("Count"), PDFObj::NewInt(0), true);
        outlines.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("Outlines")), true);
        catalog.DictSet(PDFKey("Outlines"), outlines, true);
    }
    const PDFObj item = doc.NewDict(true);
    item.DictSet(PDFKey("Title"), doc.NewString(false, PDFTextString(title)), true);
    item.DictSet(PDFKey("Dest"), MakeDestination(doc, target, left, top), true);
    item.DictSet(PDFKey("Parent"), outlines, true);
    // The old last item must be read before Last is overwritten. When B follows A, B gets Prev A,
    // A gets Next B, Last moves to B, and First stays A.
    const PDFObj last = outlines.DictLookup(PDFKey("Last"));
    if (!last.Fetch().IsNull())
    {
        item.DictSet(PDFKey("Prev"), last, true);
        last.DictSet(PDFKey("Next"), item, true);
    }
    outlines.DictSet(PDFKey("Last"), item, true);
    if (outlines.DictLookup(PDFKey("First")).Fetch().IsNull())
        outlines.DictSet(PDFKey("First"), item, true);
    // Items are all added at the top level, so the count is simply the number of items. A missing
    // Count is taken as 0.
    outlines.DictSet(PDFKey("Count"), PDFObj::NewInt(outlines.DictGetInt(PDFKey("Count"), 0) + 1),
                     true);
}

void PDFDocTool::AddLink(int32_t page, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t target, int32_t left, int32_t top)
{
    // Both indices are checked by KidAt before the annotation is made, so a bad one leaves the
    // page unchanged.
    PDFAddLinkAnnotation(KidAt(page), x1, y1, x2, y2, KidAt(target), left, top);
}

void PDFAddLinkAnnotation(const PDFObj& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const PDFObj& target, int32_t left, int32_t top)
{
    // The document comes from the page itself, so this also works without a PDFDocTool.
    PDFDoc* doc = page.GetDoc();
    if (!doc) VH_THROW_MSG(VhPtrInvalid, "a link on a page without document");
    const PDFObj annot = doc->NewDict(true);
    annot.DictSet(PDFKey("P"), page, true);
    annot.DictSet(PDFKey("Subtype"), doc->NewName(false, PDFKey("Link")), true);
    annot.DictSet(PDFKey("Type"), doc->NewName(false, PDFKey("Annot")), true);
    const PDFObj rect = doc->NewArray(false, 4);
    for (const int32_t v : {x1, y1, x2, y2})
        rect.ArrayAppend(PDFObj::NewInt(v));
    annot.DictSet(PDFKey("Rect"), rect, true);
    // A zero border width hides the frame that viewers would otherwise draw around the link.
    annot.DictSet(PDFKey("Border"), doc->ParseObject("[0 0 0]"), true);
    annot.DictSet(PDFKey("Dest"), MakeDestination(*doc, target, left, top), true);
    const PDFObj annots = page.DictLookup(PDFKey("Annots"));
    // An array already on the page is extended, which keeps its earlier annotations; otherwise the
    // page gets a new one.
    if (!annots.Fetch().IsNull())
        annots.ArrayAppend(annot);
    else
    {
        const PDFObj made = doc->NewArray(false, 4);
        made.ArrayAppend(annot);
        page.DictSet(PDFKey("Annots"), made, true);
    }
}
