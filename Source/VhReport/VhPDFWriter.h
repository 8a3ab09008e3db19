#pragma once

#include "VhDataBase.h"
#include "VhDocWriter.h"
#include "VhDocWriterRecorder.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PDFDoc;
class PDFObj;
class VhFontMetric;
class VhTrafo;

// A text area: while open it replaces the margins as the edges of the text.
struct VhPDFArea
{
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// A named destination; page is 0-based.
struct VhPDFLabel
{
    VhString name;
    VhString text;
    int32_t page = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// One clickable rectangle of a link, in page coordinates; page is 0-based.
struct VhPDFLinkArea
{
    VhString target;
    int32_t page = 0;
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// An image of the document, made into the XObject "Image<index>" at the end.
struct VhPDFImage
{
    // Empty for an image placed from a pixmap.
    VhFileSpec source;
    VhObjectPtr<VhPixMap> pixmap;
    // A "ColorSpace" resource of the writer; empty: the device space of the colour type.
    VhString colorSpace;
    // The "ImageEncoding" in force when the entry was made.
    int32_t encoding = 0;
};

// Content recorded on a scratch page, translated so that the lower-left corner of the part it
// used is the origin; its labels and link areas are in the scratch page's coordinates.
struct VhPDFBlock
{
    bool recording = true;
    VhString name;
    double width = 0.0;
    double height = 0.0;
    VhString content;
    std::vector<VhPDFLabel> labels;
    std::vector<VhPDFLinkArea> links;
};

// The PDF back-end of the report writer. Every call becomes content-stream text of the current
// page at once (in the C locale); fonts, colour spaces, resources, labels, links, blocks and layers
// are gathered for the document output. Points, origin at the lower-left page corner.
class VhPDFWriter : public VhDocWriter
{
public:
    VhPDFWriter();
    ~VhPDFWriter() override;

    VH_CAST_CLASS(VhPDFWriter, VhDocWriter)

    void SetOption(const VhString& key, const VhString& value) override;
    // Also answers "PageAreaWidth" and "PageAreaHeight" from the current edges.
    VhString GetOption(const VhString& key, const VhString& defaultValue) const override;
    void RestoreState() override;
    // "Comment", "PDFWrite" (raw content) and "Separator"; others are ignored.
    void Cmd(const VhString& command, const VhString& argument) override;

    void Begin() override;
    // Builds the whole PDF file from what was collected and leaves its bytes as the document
    // text. A second End without Begin changes nothing.
    void End() override;
    // Closes the current page's text object and layers and moves it to the finished pages.
    void FinishPages();
    void Text(const VhString& text) override;
    // Tables collect a row's cells and lay the row out when its last cell ends; a row that
    // would not fit above the bottom edge continues the table on a new page.
    void BeginTable(int32_t columns) override;
    void BeginTableCell() override;
    void EndTableCell() override;
    void EndTable() override;
    void RecordedTableCell(VhDocWriterRecorder* recording, bool release) override;
    // Writes every cell of the collected row into its own area, then the backgrounds and lines
    // under them.
    void LayoutTableRow();
    void NewPage(int32_t space) override;

    void BeginGraphic(double width, double height, double x, double y) override;
    void DrawRect(double x, double y, double width, double height) override;
    void DrawText(const VhString& text, double x, double y) override;
    void FillRect(double x, double y, double width, double height) override;
    void DrawCircle(double x, double y, double radius) override;
    void FillCircle(double x, double y, double radius) override;
    void Move(double x, double y) override;
    void Line(double x, double y) override;
    void BeginClip(double x, double y, double width, double height) override;
    void EndClip() override;
    void EndGraphic(int32_t mode) override;
    void ShortenPath(const VhString& path, double width) override;
    void Label(const VhString& name, const VhString& text) override;
    void Link(const VhString& target, const VhString& text) override;
    double GetX() override;
    double GetY() override;
    void SetX(double x) override;
    void SetY(double y) override;
    void PushPosition() override;
    void PopPosition() override;
    void BeginArea(double width, double height, double x, double y) override;
    void EndArea(int32_t mode) override;
    void BeginLayer(const VhString& name) override;
    void EndLayer(const VhString& name) override;
    void BeginBlock(const VhString& name) override;
    void EndBlock() override;
    void PlaceBlock(const VhString& name) override;

    // Finds or makes the image entry of the file (read at once) and, unless registerOnly, draws
    // it. A colour-space name must be registered already (VhNotFound otherwise).
    virtual void ImageFromFile(VhFileSpec file, double width, double height, double x, double y,
                               const VhString& colorSpace, bool registerOnly);
    void Image(VhFileSpec file, double width, double height, double x, double y,
               const VhString& name) override;
    void ImageFromPixMap(VhPixMap* pixMap, double width, double height, double x, double y,
                         const VhString& name) override;
    // A size of -1 follows from the other and the aspect ratio; both -1 give a point a pixel.
    void PlaceImage(int32_t index, double width, double height, double x, double y);

    // Paints a shading resource the caller made available into a box of the open graphic.
    virtual void DrawShading(const VhString& name, double x, double y, double width, double height);
    // Inside a graphic (x, y) is the lower-left corner; outside, x -1 centres and y is the top
    // edge (-1: the cursor line), and the cursor moves below the object.
    virtual void DrawXObject(const VhString& name, double width, double height, double x, double y);

    double LeftEdge() const;
    double RightEdge() const;
    double TopEdge() const;
    double BottomEdge() const;

    bool HasColorSpace(const VhString& name) const;
    // Kind "RGB" scales values 0..255, "CMYK" and "Gray" 0..100; any other kind passes values
    // unscaled.
    void AddICCColorSpace(const VhString& name, const VhFileSpec& profile, const VhString& kind);
    // The writer keeps a reference to the profile (taking the caller's with adopt).
    void AddICCProfileColorSpace(const VhString& name, VhObject* profile, bool adopt,
                                 const VhString& kind);
    // Spot colours, each with the alternate colour of the option "SpotColor.<name>".
    void AddDeviceNColorSpace(const VhString& name, const VhRefArray<VhString>& colorants);
    // Gammas and matrix measured through the transform from RGB 0..255.
    void AddCalRGBColorSpace(const VhString& name, VhTrafo* transform);

    // Width in points of the bytes in the selected font as shown (WinAnsiEncoding).
    double TextWidth(const VhString& text);
    double TextHeight(const VhString& text) const;
    // The longest prefix narrower than width (strictly); each line cut so.
    VhString FitToWidth(const VhString& text, double width);
    VhString FitLinesToWidth(const VhString& text, double width);

    // Declares the layers in the catalog; memberships maps each layer id to the membership
    // dictionary whose "OCGs" entry is the layer's group.
    void WriteOCProperties(PDFDoc* document, const std::map<std::string, PDFObj>& memberships);

    // What the document output reads.
    int32_t GetPageCount() const { return int32_t(m_Pages.size()); }
    const VhString& GetPage(int32_t index) const;
    const std::vector<VhString>& GetFonts() const { return m_Fonts; }
    const VhDataBase& GetColorSpaces() const { return m_ColorSpaces; }
    const VhDataBase& GetColorSpaceKinds() const { return m_ColorSpaceKinds; }
    const VhDataBase& GetResources() const { return m_Resources; }
    VhObject* GetICCProfile(const VhString& name) const;
    const std::vector<VhPDFImage>& GetImages() const { return m_Images; }
    const std::vector<VhPDFLabel>& GetLabels() const { return m_Labels; }
    const std::vector<VhPDFLinkArea>& GetLinks() const { return m_Links; }
    const std::vector<VhPDFBlock>& GetBlocks() const { return m_Blocks; }
    // Interned layer ids in order of first use, with their display names.
    const std::vector<std::pair<const char*, VhString>>& GetLayers() const { return m_Layers; }
    const std::vector<const char*>& GetOpenLayers() const { return m_OpenLayers; }
    // Blanks, parentheses, brackets and slashes become underscores; interned.
    static const char* LayerId(const VhString& name);

protected:
    // Layout positions are whole points, cut toward zero.
    static int32_t Trunc(double value) { return static_cast<int32_t>(value); }
    void ApplyColor(bool force, bool stroke);
    void ApplyAlpha(bool force);
    void DefineResource(const VhString& category, const VhString& name, const VhString& value);
    void StrokePendingPath();
    void BreakPage(int32_t space);
    void BeginText();
    void EndText();
    void AdvanceLine();
    VhString SelectFont();
    VhString FontResourceName();
    void ApplyFont();
    static VhString EscapeString(const VhString& bytes);
    void ShowTextRun(const VhString& run);
    void LayoutText(const VhString& text);
    void AddLinkArea(double width);

private:
    struct SavedPage
    {
        VhString lastStroke;
        VhString lastFill;
        VhString lastAlpha;
        bool pageEmpty = true;
    };

    double LineHeight() const;
    VhString CircleText(double x, double y, double radius) const;
    void Emit(const VhString& text) { AppendText(text); }
    // A path painted in the current stroke or fill colour, after any pending line.
    void EmitPainted(bool stroke, const VhString& path);
    void ForceColors();
    // Before a row's first cell: a new page when not even a minimum-height row fits any more.
    void ContinueTableIfFull();
    void AddTableCell(VhDocWriterRecorder* recording, bool release);
    void ClearRow();
    // The background and grid lines of the row just laid out.
    VhString RowFrame(int32_t border, int32_t borderH, int32_t borderV) const;
    // The page callback's EndPage for the page that ends, unless a callback is running.
    void NotifyEndPage();
    // The colour-space object of a definition; null when it makes none.
    PDFObj MakeColorSpace(PDFDoc& doc, const VhString& definition);
    void BreakRunningText();
    // Closes the open layers at a page's end and opens them again at the next page's top, so
    // marked content never spans pages.
    void CloseLayersForPage();
    void ReopenLayers();
    void OpenLayerMark(const char* id);
    VhPDFBlock* RecordingBlock();
    const VhFontMetric* MetricOf(const VhString& font);
    void CheckImageColorSpace(const VhString& name) const;
    // The entry found for the search, or a new one when none is found or duplicates are asked
    // for; make builds the new entry (the found one, or null, given).
    template <class Match, class Make> int32_t ImageEntry(Match match, Make make);

    double m_CursorX = 0.0;
    double m_CursorY = 0.0;
    bool m_InText = false;
    std::vector<VhString> m_Pages;
    std::vector<VhString> m_Fonts;
    VhDataBase m_ColorSpaces;
    VhDataBase m_ColorSpaceKinds;
    VhDataBase m_Resources;
    double m_GraphicX = 0.0;
    double m_GraphicY = 0.0;
    double m_GraphicWidth = 0.0;
    double m_GraphicHeight = 0.0;
    bool m_PathPending = false;
    bool m_InGraphic = false;
    VhString m_LastStroke;
    VhString m_LastFill;
    VhString m_LastAlpha;
    std::vector<double> m_PositionStack;
    VhString m_LinkTarget;
    std::vector<const char*> m_OpenLayers;
    std::vector<std::pair<const char*, VhString>> m_Layers;
    std::vector<VhPDFLabel> m_Labels;
    std::vector<VhPDFLinkArea> m_Links;
    std::map<std::string, VhObjectPtr<VhObject>> m_ICCProfiles;
    std::vector<VhPDFArea> m_AreaStack;
    std::vector<VhPDFImage> m_Images;
    std::vector<VhPDFBlock> m_Blocks;
    std::vector<SavedPage> m_BlockPages;
    bool m_InCallback = false;
    bool m_PageEmpty = true;
    bool m_InTable = false;
    int32_t m_ColumnCount = 0;
    std::vector<int32_t> m_CellWidths;
    int32_t m_TableX = 0;
    int32_t m_RowTop = 0;
    int32_t m_TableBottom = 0;
    int32_t m_RowIndex = 0;
    std::vector<VhString> m_RowTexts;
    std::vector<VhObjectPtr<VhDocWriterRecorder>> m_RowRecordings;
    std::vector<VhString> m_RowColors;
    // Set by End until the next Begin.
    bool m_Ended = false;
    // Metrics by font name; null for a font without one, which measures 0.
    std::map<std::string, const VhFontMetric*> m_Metrics;
};
