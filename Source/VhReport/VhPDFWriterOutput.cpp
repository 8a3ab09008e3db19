/*
 * Builds the finished PDF from what the writer has collected and puts its bytes in place of the
 * writer's text. Colour spaces are held as text definitions until End, where MakeColorSpace turns
 * them into objects. End closes the last page, adds fonts, colour spaces, images and other
 * resources to a new document, then the pages, and after them blending groups, output intent,
 * outline, links and layers. That order matters, since groups and output intent look up colour
 * spaces by name.
 */
#include "PDFColorSpaces.h"
#include "PDFDoc.h"
#include "PDFDocTool.h"
#include "PDFKeys.h"
#include "PDFObj.h"
#include "PDFReportFonts.h"

#include "VhBuffer.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhIntern.h"
#include "VhPDFWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace
{
bool StartsWith(const VhString& text, const char* prefix)
{
    return text.Left(int32_t(std::strlen(prefix))) == prefix;
}

// Rounds as the link rectangles always have: half up, then toward zero.
int32_t RoundLink(double value)
{
    // 12.5 gives 13, while -1.2 gives 0, since the sum of -0.7 is cut toward zero.
    return static_cast<int32_t>(value + 0.5);
}

// An ICC profile's space: DeviceN for n-colour data, ICCBased otherwise.
PDFObj ProfileColorSpace(PDFDoc& doc, const VhICCProfileSpec& spec, VhColorType dataType)
{
    return VhIsNColorType(dataType) ? PDFMakeProfileDeviceN(spec, dataType, &doc)
                                    : PDFMakeICCColorSpace(&doc, spec);
}
// The lowest PDF 1.x minor version whose ICCBased spaces may carry the profile of the stream, as
// the PDF reference lists them: 2.1 in 1.3, up to 2.4 in 1.4, 4.0 in 1.5, 4.1 in 1.6, 4.2 in 1.7.
int32_t MinorForICCStream(const PDFObj& stream)
{
    const VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamDecoded, 0), true);
    uint8_t header[10] = {};
    uint32_t got = 0;
    data->Read(header, sizeof header, &got);
    if (got < sizeof header) return 4;
    // Byte 8 of an ICC header is the major version and the high half of byte 9 the minor one: 4
    // and 0x20 mean 4.2, which gives 7.
    const uint8_t major = header[8], minor = header[9] >> 4;
    // The 3 for old profiles cannot lower the file's version, as End takes the maximum with 4.
    if (major < 4) return major == 2 && minor < 2 ? 3 : 4;
    if (major == 4 && minor < 2) return 5 + minor;
    return 7;
}

// The lowest minor version the colour space needs, searching its alternates and bases too.
int32_t MinorForColorSpace(const PDFObj& value)
{
    const PDFObj space = value.Fetch();
    if (space.GetType() != PDFObjArray) return 4;
    if (space.ArrayCount() >= 2 && space.ArrayGet(0).IsName(PDFKey("ICCBased")))
    {
        const PDFObj stream = space.ArrayGet(1).Fetch();
        return stream.GetType() == PDFObjStream ? MinorForICCStream(stream) : 4;
    }
    int32_t minor = 4;
    // Element 0 names the family, so the search starts at 1. For [/Indexed [/ICCBased s] 255 t]
    // the inner array decides; names, numbers and streams count as 4.
    for (int32_t i = 1; i < space.ArrayCount(); ++i)
        minor = std::max(minor, MinorForColorSpace(space.ArrayGet(i)));
    return minor;
}
} // namespace

void VhPDFWriter::AddDeviceNColorSpace(const VhString& name, const VhRefArray<VhString>& colorants)
{
    // The colorants are joined with tabs, at which MakeColorSpace splits them again, so a name
    // must not contain one. Their solid colours are not stored here but read from the SpotColor
    // options during End.
    VhString definition = "DEVICEN:";
    for (int32_t i = 0; i < colorants.GetCount(); ++i)
        definition += (i > 0 ? "\t" : "") + colorants.GetAt(i);
    m_ColorSpaces.SetString(name, definition);
    m_ColorSpaceKinds.SetString(name, "");
}

// The prefix selects the kind; text without a known prefix is parsed as a PDF object. A null
// result means the space could not be made, which End reports as an error.
PDFObj VhPDFWriter::MakeColorSpace(PDFDoc& doc, const VhString& definition)
{
    if (StartsWith(definition, "ICC:"))
    {
        const VhFileSpec file(definition.Mid(4));
        VhICCProfileBasic header;
        header.ReadFile(file, VhICCReadHeader);
        return ProfileColorSpace(doc, VhICCProfileSpec(file), header.GetHeader().colorSpace);
    }
    if (StartsWith(definition, "ICCPROFILE:"))
    {
        VhObject* object = GetICCProfile(definition.Mid(11));
        auto* profile =
            object ? static_cast<VhICCProfile*>(object->CastTo("VhICCProfile")) : nullptr;
        if (!profile) return PDFObj();
        return ProfileColorSpace(doc, VhICCProfileSpec(profile, false),
                                 profile->GetHeader().colorSpace);
    }
    if (StartsWith(definition, "DEVICEN:"))
    {
        VhRefArray<VhString> names;
        definition.Mid(8).Split(names, '\t');
        VhRefArray<VhVector> solids;
        // common is the type of the first ink while the others agree with it. After a mismatch it
        // stays Lab, so two CMYK inks and an RGB one give Lab.
        VhColorType common = 0;
        for (int32_t i = 0; i < names.GetCount(); ++i)
        {
            const VhVector solid =
                VhParseColor(0, GetOption("SpotColor." + names.GetAt(i), ""), false);
            if (i == 0)
                common = solid.GetType();
            else if (solid.GetType() != common)
                common = VhColorTypeLab;
            solids.Append(solid);
        }
        return PDFMakeInkDeviceN(names, solids, &doc, common, 2);
    }
    return doc.ParseObject(definition);
}

void VhPDFWriter::End()
{
    // A second call must do nothing, because the text now holds the file and no longer page
    // content. m_Ended is set at the very end, so it stays false when a step throws; a repeated
    // call does not store the last page twice, as its text was cleared and m_PageEmpty set.
    if (m_Ended) return;
    // 1. The last page, as a page break would store it.
    StrokePendingPath();
    EndText();
    if (!m_PageEmpty && !GetText().IsEmpty())
    {
        CloseLayersForPage();
        NotifyEndPage();
        // Whatever NotifyEndPage writes may leave a text object open, and a page's content must
        // have its BT and ET paired.
        EndText();
        m_Pages.push_back(GetText());
        ClearText();
        m_PageEmpty = true;
    }
    // A report without content still opens: one empty page.
    const std::vector<VhString> pages =
        m_Pages.empty() ? std::vector<VhString>{VhString()} : m_Pages;

    PDFDocTool tool(nullptr, false);
    PDFDoc& doc = *tool.GetDoc();
    tool.CreateCatalog();
    for (const char* key : {"Title", "Author", "Subject", "Creator", "Producer", "Keywords",
                            "CreationDate", "ModDate", "GTS_PDFXVersion"})
        tool.SetInfo(key, GetOption(key, VhStrEqual(key, "Producer") ? "VhPDFWriter" : ""));

    const PDFObj root = tool.GetPages();
    // Set on the root of the page tree, the size is inherited by pages without a MediaBox of their
    // own.
    root.DictSet(PDFKey("MediaBox"),
                 doc.ParseObject("[0 0 " + GetOption("PageWidth", "595.22") + " " +
                                 GetOption("PageHeight", "842") + "]"),
                 true);

    bool fontsEmbedded = true;
    for (size_t i = 0; i < m_Fonts.size(); ++i)
    {
        // Page content already written refers to the fonts by these names, so m_Fonts[0] must be
        // F1 here as in FontResourceName.
        const VhString name = VhString::Format("F%d", int32_t(i + 1));
        bool embedded = false;
        tool.AddResource(PDFObj(), "Font", name, PDFMakeReportFont(doc, m_Fonts[i], name, embedded));
        fontsEmbedded = fontsEmbedded && embedded;
    }

    // The header names the newest feature written: ICC version 4 profiles and optional content
    // need more than the 1.4 of a new document.
    int32_t minor = 4;
    for (int32_t i = 0; i < m_ColorSpaces.GetCount(); ++i)
    {
        const VhString key = m_ColorSpaces.GetKeyAt(i);
        const PDFObj space = MakeColorSpace(doc, m_ColorSpaces.GetValueAt(i));
        if (space.IsNull())
            VH_THROW_MSG(VhGeneralErr, ("Invalid color space definition (" + key + ")").CStr());
        minor = std::max(minor, MinorForColorSpace(space));
        tool.AddResource(PDFObj(), "ColorSpace", key, space);
    }

    for (size_t i = 0; i < m_Images.size(); ++i)
    {
        const VhPDFImage& image = m_Images[i];
        // A report file never holds a placeholder for data kept in a local file.
        const int32_t mode = image.encoding == PDFImageDeferred ? PDFImageFlate : image.encoding;
        // Images count from 0, unlike fonts; the names must match those PlaceImage has drawn with.
        tool.AddImage(PDFObj(), VhString::Format("Image%d", int32_t(i)), image.source,
                      image.pixmap.Get(), nullptr, image.colorSpace, mode);
    }

    // Two levels: the resource category, then the name, with the object's PDF text as value. A
    // category that yields no sub-database is skipped.
    for (int32_t c = 0; c < m_Resources.GetCount(); ++c)
    {
        const VhDataBase* category = m_Resources.GetSubDataBaseAt(c);
        for (int32_t i = 0; category && i < category->GetCount(); ++i)
            tool.AddResource(PDFObj(), m_Resources.GetKeyAt(c), category->GetKeyAt(i),
                             doc.ParseObject(category->GetValueAt(i)));
    }

    int32_t firstPage = 0;
    for (const VhString& content : pages)
    {
        const PDFObj page = tool.AddPage(content);
        // Object number 0 is never a real object in PDF, so it can stand for no page yet.
        if (firstPage == 0) firstPage = page.GetObjectNumber();
    }

    const VhString blending = GetOption("BlendingColorSpace", "");
    if (!blending.IsEmpty())
    {
        // Each group gets its own value: a direct colour space has one holder.
        const auto groupSpace = [&]() -> PDFObj
        {
            if (blending == "CMYK" || blending == "DeviceCMYK")
                return doc.NewName(false, PDFKey("DeviceCMYK"));
            if (blending == "RGB" || blending == "DeviceRGB")
                return doc.NewName(false, PDFKey("DeviceRGB"));
            if (blending == "Gray" || blending == "DeviceGray")
                return doc.NewName(false, PDFKey("DeviceGray"));
            // Other names are looked up among the registered colour spaces. A reference can be
            // shared by the groups of several pages; a direct object is copied for each.
            const PDFObj space = tool.GetResource(PDFObj(), "ColorSpace", blending);
            return space.IsRef() || space.IsNull() ? space : space.Copy(false, true);
        };
        for (int32_t i = 0; i < tool.GetPageCount(); ++i)
        {
            const PDFObj page = tool.GetPage(i);
            if (!page.DictLookup(PDFKey("Group")).Fetch().IsNull()) continue;
            const PDFObj group = tool.ObjectFromText(true, "<</Type /Group /S /Transparency>>");
            page.DictSet(PDFKey("Group"), group, true);
            group.DictSet(PDFKey("CS"), groupSpace(), true);
        }
    }

    // PDF/X takes no font that is not embedded: a file with one would claim what it is not.
    const VhString intent = GetOption("OutputIntent", "");
    if (!intent.IsEmpty() && !fontsEmbedded)
        VhDebugPrintf(0, "PDF output intent left out: a font of the report is not embedded");
    else if (!intent.IsEmpty())
    {
        const PDFObj dict = doc.ParseObject(intent);
        const PDFObj profile = dict.DictLookup(PDFKey("DestOutputProfile"));
        // DestOutputProfile may name a registered ICCBased space instead of holding the profile.
        // For /Press the resource Press is looked up and its element 1, the profile stream, takes
        // the place of the name.
        if (profile.GetType() == PDFObjName)
        {
            const PDFObj space = tool.GetResource(PDFObj(), "ColorSpace", profile.GetName());
            dict.DictSet(PDFKey("DestOutputProfile"), space.ArrayGet(1), true);
        }
        const PDFObj intents = doc.ParseObject("[null]");
        intents.ArraySet(0, dict, true);
        doc.GetRoot().DictSet(PDFKey("OutputIntents"), intents, true);
    }

    const bool bookmarks = GetOption("Bookmarks", "") == "1";
    // A label without text gets no outline entry but can still be the target of a link.
    if (bookmarks)
        for (const VhPDFLabel& label : m_Labels)
            if (!label.text.IsEmpty()) tool.AddOutline(label.text, label.page, label.x, label.y);

    // Targets are resolved only now, so a link may point to a label set after it. The first label
    // of that name is used, and a link whose target has no label is left out silently.
    for (const VhPDFLinkArea& link : m_Links)
        for (const VhPDFLabel& label : m_Labels)
            if (label.name == link.target)
            {
                tool.AddLink(link.page, RoundLink(link.left), RoundLink(link.bottom),
                             RoundLink(link.right), RoundLink(link.top), label.page, label.x,
                             label.y);
                break;
            }

    std::map<std::string, PDFObj> memberships;
    // Each layer becomes an optional content group wrapped in a membership dictionary. The
    // membership is the resource under the layer's id, and the map hands the memberships to
    // WriteOCProperties.
    for (const auto& [id, display] : m_Layers)
    {
        const PDFObj membership = doc.NewDict(true);
        membership.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("OCMD")), true);
        const PDFObj group = doc.NewDict(true);
        group.DictSet(PDFKey("Type"), doc.NewName(false, PDFKey("OCG")), true);
        group.DictSet(PDFKey("Name"), doc.NewString(false, display), true);
        membership.DictSet(PDFKey("OCGs"), group, true);
        tool.AddResource(PDFObj(), "Properties", id, membership);
        memberships[id] = membership;
    }
    WriteOCProperties(&doc, memberships);
    // Optional content needs PDF 1.5, so the version must be settled after WriteOCProperties has
    // run.
    if (!doc.GetRoot().DictLookup(PDFKey("OCProperties")).Fetch().IsNull())
        minor = std::max(minor, 5);
    doc.SetVersion(VhString::Format("1.%d", minor));

    const PDFObj catalog = doc.GetRoot();
    // With both labels and layers, the outline is the panel shown if Bookmarks is on.
    if (!m_Labels.empty() && bookmarks)
        catalog.DictSet(PDFKey("PageMode"), doc.NewName(false, PDFKey("UseOutlines")), true);
    else if (!m_Layers.empty())
        catalog.DictSet(PDFKey("PageMode"), doc.NewName(false, PDFKey("UseOC")), true);
    catalog.DictSet(PDFKey("OpenAction"),
                    doc.ParseObject(VhString::Format("<</Type /Action /D [%d 0 R /FitV -32768] "
                                                     "/S /GoTo>>",
                                                     firstPage)),
                    true);

    VhObjectPtr<VhBuffer> output(new VhBuffer, true);
    doc.Save(output.Get(), PDFSaveKeepModified, false);
    uint32_t size = 0;
    const uint8_t* bytes = output->GetData(&size);
    // The file can contain zero bytes, so its length is passed along instead of being found by a
    // terminator.
    const VhString file(reinterpret_cast<const char*>(bytes), int32_t(size), true);
    ClearText();
    AppendText(file);
    m_Ended = true;
}
