/*
 * Answers questions about PDF structures: the family, component count and engine type of a colour
 * space, the entries of a dictionary, the resources a node has or inherits, and the leaves of a
 * page tree. Names are compared by address against the keys in N(), so this relies on PDFKey and
 * the names held in objects sharing one pointer per spelling. Both tree walks, down through Kids
 * and up through Parent, pass their nodes to a TreeGuard that stops loops and excessive depth.
 * PDFStreamFind stands apart and works on raw stream bytes.
 */
#include "PDFTools.h"

#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhIntern.h"
#include "VhStream.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct Names
{
    const char* deviceGray = PDFKey("DeviceGray");
    const char* deviceRGB = PDFKey("DeviceRGB");
    const char* deviceCMYK = PDFKey("DeviceCMYK");
    const char* pattern = PDFKey("Pattern");
    const char* lab = PDFKey("Lab");
    const char* calRGB = PDFKey("CalRGB");
    const char* calGray = PDFKey("CalGray");
    const char* indexed = PDFKey("Indexed");
    const char* separation = PDFKey("Separation");
    const char* iccBased = PDFKey("ICCBased");
    const char* deviceN = PDFKey("DeviceN");
    const char* n = PDFKey("N");
    const char* alternate = PDFKey("Alternate");
    const char* resources = PDFKey("Resources");
    const char* parent = PDFKey("Parent");
    const char* kids = PDFKey("Kids");
    const char* type = PDFKey("Type");
    const char* pages = PDFKey("Pages");
    const char* page = PDFKey("Page");
};

const Names& N()
{
    // Built on the first call, which C++ guards between threads; later calls return the same
    // pointers.
    static const Names names;
    return names;
}

// The inline-image abbreviations of the PDF standard, from the full key.
const std::pair<const char*, const char*>* Abbreviations()
{
    // The null pair at the end is what stops the loop in PDFDictLookupAbbrev, so new entries go
    // before it.
    static const std::pair<const char*, const char*> table[] = {
        {PDFKey("BitsPerComponent"), PDFKey("BPC")},
        {PDFKey("ColorSpace"), PDFKey("CS")},
        {PDFKey("Decode"), PDFKey("D")},
        {PDFKey("DecodeParms"), PDFKey("DP")},
        {PDFKey("Filter"), PDFKey("F")},
        {PDFKey("Height"), PDFKey("H")},
        {PDFKey("ImageMask"), PDFKey("IM")},
        {PDFKey("Interpolate"), PDFKey("I")},
        {PDFKey("Width"), PDFKey("W")},
        {nullptr, nullptr}};
    return table;
}

constexpr int32_t kMaxTreeDepth = 256;

// The nodes of one walk through a page tree; a node met twice means the tree refers back.
class TreeGuard
{
public:
    // Depth starts at 0 for the node a walk begins with, so depth 256 still passes and 257 throws.
    // Nodes stay listed for the whole walk, not just along the current branch: a node reached from
    // two parents is refused as well, even without a loop.
    void Enter(const PDFObj& node, int32_t depth)
    {
        if (depth > kMaxTreeDepth)
            VhThrowPDFError(PDFErrSyntax, "Page tree deeper than 256 levels");
        // Each node is compared with those before it, so the time grows with the square of the
        // nodes entered.
        for (const PDFObj& seen : m_Seen)
            if (seen.IsSame(node)) VhThrowPDFError(PDFErrSyntax, "Page tree refers back to a node");
        m_Seen.push_back(node);
    }

private:
    std::vector<PDFObj> m_Seen;
};

void CollectPages(const PDFObj& node, VhRefArray<PDFObj>& pages, TreeGuard& guard, int32_t depth)
{
    const PDFObj dict = node.Fetch();
    guard.Enter(dict, depth);
    const PDFObj kids = dict.DictLookup(N().kids).Fetch();
    // A node without a Kids array adds nothing, even when it is itself a page, because a page is
    // appended by its parent's loop.
    if (kids.GetType() != PDFObjArray) return;
    for (int32_t i = 0; i < kids.ArrayCount(); ++i)
    {
        // The kid is appended as it stands in the array, so a reference stays a reference; the
        // fetched dictionary serves to read its Type. Leaf pages do not pass through the guard, so
        // a page listed twice in Kids is appended twice. A kid whose Type is missing or different
        // is skipped without an error.
        const PDFObj kid = kids.ArrayGet(i);
        const PDFObj kidDict = kid.Fetch();
        if (kidDict.GetType() != PDFObjDict) continue;
        const char* type = kidDict.DictGetName(N().type, nullptr);
        if (type == N().pages)
            CollectPages(kid, pages, guard, depth + 1);
        else if (type == N().page)
            pages.Append(kid);
    }
}

} // namespace

PDFObj PDFColorSpaceBase(const PDFObj& colorSpace)
{
    const PDFObj value = colorSpace.Fetch();
    // [/DeviceRGB] becomes /DeviceRGB here, so the callers' name branch covers both spellings.
    if (value.GetType() == PDFObjArray && value.ArrayCount() == 1)
    {
        const PDFObj element = value.ArrayGet(0).Fetch();
        if (element.GetType() == PDFObjName) return element;
    }
    return value;
}

const char* PDFColorSpaceFamily(const PDFObj& colorSpace)
{
    const PDFObj value = colorSpace.Fetch();
    if (value.GetType() == PDFObjArray) return value.ArrayGet(0).GetName();
    return value.GetName();
}

// Pattern and Indexed count as 1. DeviceN counts the names in element 1, so [/DeviceN [/Cyan
// /Magenta /Spot] ...] gives 3, and ICCBased reads N from the profile's dictionary.
int32_t PDFColorSpaceComponents(const PDFObj& colorSpace)
{
    const PDFObj base = PDFColorSpaceBase(colorSpace);
    const Names& names = N();
    if (base.GetType() == PDFObjName)
    {
        const char* name = base.GetName();
        if (name == names.deviceGray || name == names.pattern) return 1;
        if (name == names.deviceRGB) return 3;
        if (name == names.deviceCMYK) return 4;
    }
    else if (base.GetType() == PDFObjArray && base.ArrayGet(0).Fetch().GetType() == PDFObjName)
    {
        const char* family = PDFColorSpaceFamily(base);
        if (family == names.lab || family == names.calRGB) return 3;
        if (family == names.calGray || family == names.indexed || family == names.pattern ||
            family == names.separation)
            return 1;
        if (family == names.iccBased)
            return base.ArrayGet(1).AsType(PDFObjDict).DictLookup(names.n).GetInt();
        if (family == names.deviceN) return base.ArrayGet(1).AsType(PDFObjArray).ArrayCount();
    }
    // Reached for an unlisted name or family, and for an array that does not begin with a name.
    VhThrowPDFError(PDFErrExpectedBoolean, "VhUndefProc");
}

// CalRGB, CalGray, Indexed and Pattern give 0 here although PDFColorSpaceComponents has a count
// for them, so a 0 does not mean the colour space is malformed.
int32_t PDFColorSpaceType(const PDFObj& colorSpace, int32_t depth)
{
    if (depth > 100) VhThrowPDFError(PDFErrInvalidColorSpace, "Invalid colorspace");
    const PDFObj base = PDFColorSpaceBase(colorSpace);
    const Names& names = N();
    if (base.GetType() == PDFObjName)
    {
        const char* name = base.GetName();
        if (name == names.deviceGray) return VhColorTypeGray;
        if (name == names.deviceRGB) return VhColorTypeRGB;
        if (name == names.deviceCMYK) return VhColorTypeCMYK;
        return 0;
    }
    if (base.GetType() != PDFObjArray || base.ArrayGet(0).Fetch().GetType() != PDFObjName) return 0;
    const char* family = PDFColorSpaceFamily(base);
    if (family == names.iccBased)
    {
        const PDFObj profile = base.ArrayGet(1).AsType(PDFObjDict);
        const PDFObj alternate = profile.DictLookup(names.alternate);
        // An Alternate takes precedence over N. When its own type is 0 that is the answer, and N
        // is not tried. The raised depth ends a chain of profiles that name each other.
        if (!alternate.Fetch().IsNull()) return PDFColorSpaceType(alternate, depth + 1);
        switch (profile.DictGetInt(names.n, 0))
        {
        case 1:
            return VhColorTypeGray;
        case 3:
            return VhColorTypeRGB;
        case 4:
            return VhColorTypeCMYK;
        default:
            return 0;
        }
    }
    // A Separation is a multichannel type with a single channel, not gray.
    if (family == names.separation) return VhMultichannelColorType(1);
    if (family == names.deviceN)
        return VhMultichannelColorType(base.ArrayGet(1).AsType(PDFObjArray).ArrayCount());
    if (family == names.lab) return VhColorTypeLab;
    return 0;
}

PDFObj PDFDeviceColorSpace(int32_t colorType)
{
    if (colorType == VhColorTypeCMYK) return PDFObj::NewName(N().deviceCMYK);
    if (colorType == VhColorTypeGray) return PDFObj::NewName(N().deviceGray);
    if (colorType == VhColorTypeRGB) return PDFObj::NewName(N().deviceRGB);
    return PDFObj();
}

PDFObj PDFDictLookupAbbrev(const PDFObj& dict, const char* key, bool useAbbreviations)
{
    const PDFObj value = dict.DictLookup(key);
    if (!value.Fetch().IsNull() || !useAbbreviations) return value;
    // The key is matched by address, so it has to be the pointer PDFKey gives. With Width absent,
    // for example, the value of W is returned; a key outside the table keeps its null value.
    for (const auto* entry = Abbreviations(); entry->first; ++entry)
        if (entry->first == key) return dict.DictLookup(entry->second);
    return value;
}

PDFObj PDFRequireEntry(const PDFObj& dict, const char* key, int32_t type)
{
    const PDFObj value = dict.DictLookup(key).Fetch();
    // Tested before the type, so an absent entry and one of the wrong type get different messages.
    if (value.IsNull())
        VhThrowPDFError(PDFErrMissingEntry,
                        VhString::Format("Entry \"%s\" not found or null - expected: %s", key,
                                         PDFTypeName(type)));
    if (value.GetType() != type)
        VhThrowPDFError(PDFErrMissingEntry,
                        VhString::Format("Entry \"%s\" has type %s - expected: %s", key,
                                         PDFTypeName(value.GetType()), PDFTypeName(type)));
    return value;
}

PDFObj PDFGetResourceCategory(const PDFObj& node, const char* category, bool create)
{
    const Names& names = N();
    TreeGuard guard;
    PDFObj resources;
    int32_t depth = 0;
    // Climbs from the node through Parent and stops at the nearest Resources that is a dictionary;
    // one of another type is passed over.
    for (PDFObj current = node; !current.Fetch().IsNull();
         current = current.Fetch().DictLookup(names.parent))
    {
        guard.Enter(current.Fetch(), depth++);
        const PDFObj found = current.Fetch().DictLookup(names.resources).Fetch();
        if (found.GetType() == PDFObjDict)
        {
            resources = found;
            break;
        }
    }
    PDFDoc* doc = node.GetDoc();
    const auto newDict = [doc] { return doc ? doc->NewDict(false) : PDFObj::NewDict(); };
    if (resources.IsNull())
    {
        if (!create) return PDFObj();
        resources = newDict();
        // New resources go on the node the caller gave, not on an ancestor, so its siblings are
        // unaffected.
        node.Fetch().DictSet(names.resources, resources, true);
    }
    PDFObj value = resources.DictLookup(category).Fetch();
    if (value.IsNull() && create)
    {
        value = newDict();
        // The category is added to the dictionary found above. When that one was inherited, the
        // other nodes that inherit it see the new category too.
        resources.DictSet(category, value, true);
    }
    return value;
}

void PDFCollectPages(const PDFObj& node, VhRefArray<PDFObj>& pages)
{
    TreeGuard guard;
    CollectPages(node, pages, guard, 0);
}

void PDFGetDocumentPages(PDFDoc* doc, VhRefArray<PDFObj>& pages)
{
    if (!doc) VH_THROW(VhArgErr);
    PDFCollectPages(doc->GetRoot().DictLookup(N().pages), pages);
}

// Slides a window as long as the text over the stream, one byte at a time. Searching "obj" in
// "xobj" first compares "xob", then drops the x, reads j and matches, leaving the stream after the
// j.
bool PDFStreamFind(VhStream& stream, const VhString& text)
{
    const auto n = uint32_t(text.Length());
    // Empty text is found at once without reading, which also keeps n - 1 below from wrapping.
    if (n == 0) return true;
    const auto window = std::make_unique<uint8_t[]>(n);
    if (VhStreamReadBlock(stream, n, window.get(), false) < n) return false;
    while (std::memcmp(window.get(), text.CStr(), n) != 0)
    {
        // The two ranges overlap, so memcpy would not do here.
        std::memmove(window.get(), window.get() + 1, n - 1);
        uint32_t got = 0;
        stream.Read(window.get() + n - 1, 1, &got);
        // The stream ended before a match; its bytes have been consumed by then.
        if (got != 1) return false;
    }
    return true;
}
