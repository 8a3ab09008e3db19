#pragma once

#include "PDFObj.h"

#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhString.h"

#include <cstdint>

class PDFDoc;
class VhPixMap;
class VhStream;

// Encoding modes of PDFDocTool::AddImage; any other value behaves like PDFImageJPEG.
enum PDFImageEncoding : int32_t
{
    // JPEG sources and images above 65536 pixels as DCT, others Flate.
    PDFImageAutomatic = 0,
    // JPEG sources as they are, everything else Flate.
    PDFImageKeepJPEG = 1,
    PDFImageJPEG = 2,
    PDFImageFlate = 3,
    // A one-byte placeholder and the source path; only a save with PDFSavePixMaps fills it.
    PDFImageDeferred = 4,
};

// Builds the parts of a PDF document a report needs: catalog, Info, a flat page tree, content
// streams, resources, image XObjects, a flat outline and link annotations. Used as a local object
// while one document is built.
class PDFDocTool
{
public:
    // Without a document the tool makes its own (version 1.4) and owns its flat page tree. adopt
    // hands over the caller's reference.
    PDFDocTool(PDFDoc* document, bool adopt);
    PDFDocTool(const PDFDocTool&) = delete;
    PDFDocTool& operator=(const PDFDocTool&) = delete;

    PDFDoc* GetDoc() const { return m_Doc.Get(); }

    void CreateCatalog();
    // An empty value removes the key. Text beyond ASCII goes out as UTF-16BE with a byte-order
    // mark, the only form readers take for it.
    void SetInfo(const VhString& key, const VhString& value);
    // The root page-tree node, made for an own document when the catalog has none.
    PDFObj GetPages();
    int32_t GetPageCount();
    // The page gets no media box or resources of its own: the root node holds them.
    PDFObj AddPage(const VhString& content);
    PDFObj GetPage(int32_t index);
    // A text starting with "%PDF" is a whole file: its object 1 with all it references.
    PDFObj ObjectFromText(bool indirect, const VhString& text);
    // A null node means the root page-tree node.
    void AddResource(const PDFObj& node, const VhString& category, const VhString& name,
                     const PDFObj& value);
    PDFObj GetResource(const PDFObj& node, const VhString& category, const VhString& name);
    // Samples go out at 8 bits per component; stream is read instead of the pixmap when given.
    void AddImage(const PDFObj& node, const VhString& name, const VhFileSpec& source,
                  VhPixMap* pixmap, VhStream* stream, const VhString& colorSpace, int32_t mode);
    void AddOutline(const VhString& title, int32_t page, int32_t left, int32_t top);
    void AddLink(int32_t page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t target,
                 int32_t left, int32_t top);

private:
    PDFDoc& Doc() const;
    PDFObj Kids();
    // The page of the flat page tree; VhIndexError outside it, so no link or outline entry ever
    // points at a null destination.
    PDFObj KidAt(int32_t index);

    VhObjectPtr<PDFDoc> m_Doc;
    bool m_Existing = false;
};

// A link annotation on page (which carries its document) jumping to target.
void PDFAddLinkAnnotation(const PDFObj& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const PDFObj& target, int32_t left, int32_t top);
