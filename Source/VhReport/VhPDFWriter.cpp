/*
 * Translates report calls into PDF content operators, gathered as text one page at a time;
 * finished pages move to m_Pages. The usable area comes from the innermost entry of m_AreaStack or
 * else from the margin options, and the cursor starts at its top left, with y growing upward.
 * Lines extend a path that stays pending until a later call strokes it, and option changes do so
 * first to keep the path's own colour. Colour operators are written when they differ from the last
 * ones, so page breaks clear that memory and EndClip forces them out again.
 */
#include "VhPDFWriter.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTrafo.h"

#include <cmath>

namespace
{
// Integer part toward zero; the position codes add 0.5 first to round positive values.
bool StartsWithNumber(const VhString& token)
{
    // Tells a bare colour such as "255 0 0" from one led by its space, such as "RGB 255 0 0". A
    // value starting with a point, like ".5", does not count as a number.
    const char* text = token.CStr();
    if (text[0] == '-') ++text;
    return text[0] >= '0' && text[0] <= '9';
}

// " %.3f" without trailing zeros and point; a negative zero is written as 0.
VhString ColorOperand(double value)
{
    // 128 of 255 arrives as 0.50196 and leaves as " 0.502", 1.0 leaves as " 1", and -0.0001 ends
    // up as " 0".
    VhString text = VhString::Format("%.3f", value).TrimTrailingZeros();
    if (text == "-0") text = "0";
    return " " + text;
}
} // namespace

VhPDFWriter::VhPDFWriter() = default;
VhPDFWriter::~VhPDFWriter() = default;

double VhPDFWriter::LeftEdge() const
{
    // An open area replaces the margins entirely; they count only while the stack is empty. The
    // other three edges work the same way.
    if (!m_AreaStack.empty()) return m_AreaStack.back().left;
    return GetOption("LeftMargin", "50").ToLong();
}

double VhPDFWriter::RightEdge() const
{
    if (!m_AreaStack.empty()) return m_AreaStack.back().right;
    return GetOption("PageWidth", "595.22").ToLong() - GetOption("RightMargin", "50").ToLong();
}

double VhPDFWriter::TopEdge() const
{
    if (!m_AreaStack.empty()) return m_AreaStack.back().top;
    // PDF measures y upward from the bottom of the page, so the default top edge is 842 - 50 =
    // 792.
    return GetOption("PageHeight", "842").ToLong() - GetOption("TopMargin", "50").ToLong();
}

double VhPDFWriter::BottomEdge() const
{
    if (!m_AreaStack.empty()) return m_AreaStack.back().bottom;
    return GetOption("BottomMargin", "50").ToLong();
}

void VhPDFWriter::SetOption(const VhString& key, const VhString& value)
{
    // Lines already drawn must be painted before the change, or they would take the new colour or
    // line width.
    StrokePendingPath();
    VhDocWriter::SetOption(key, value);
}

VhString VhPDFWriter::GetOption(const VhString& key, const VhString& defaultValue) const
{
    // Computed on each request, so the answer follows the current area. With the default options
    // the width is 595 - 50 - 50 = 495 and the height 842 - 50 - 50 = 742. The edges ask for
    // margins and page size only, so they do not come back to these two keys.
    if (key == "PageAreaWidth")
        return VhString::Format("%d", Trunc(RightEdge() + 0.5 - LeftEdge()));
    if (key == "PageAreaHeight")
        return VhString::Format("%d", Trunc(TopEdge() + 0.5 - BottomEdge()));
    return VhDocWriter::GetOption(key, defaultValue);
}

void VhPDFWriter::RestoreState()
{
    StrokePendingPath();
    VhDocWriter::RestoreState();
}

void VhPDFWriter::Cmd(const VhString& command, const VhString& argument)
{
    if (command == "Comment")
    {
        Emit("% " + argument);
        // A PDF comment runs to the end of its line; without the line feed it would swallow the
        // next operator.
        if (argument.IsEmpty() || argument[argument.Length() - 1] != '\n') Emit("\n");
    }
    else if (command == "PDFWrite")
    {
        // Raw operators are written outside a text block and with stroke colour, fill colour and
        // alpha brought up to date, so they paint with the current options.
        EndText();
        ApplyColor(false, true);
        ApplyColor(false, false);
        ApplyAlpha(false);
        Emit(argument + "\n");
    }
    else if (command == "Separator")
    {
        NewLine();
        const double left = LeftEdge(), right = RightEdge();
        // -1 centres the graphic in the area and -4 hangs it below the cursor, with a page break
        // if it does not fit. EndGraphic(2) then strokes the line and moves the cursor under it.
        BeginGraphic(Trunc(right + 0.5 - left), 1, -1, -4);
        Move(0, 0);
        Line(right - left, 0);
        EndGraphic(2);
        NewLine();
    }
}

void VhPDFWriter::Begin()
{
    ClearText();
    m_Pages.clear();
    m_Ended = false;
    m_InTable = false;
    m_ColumnCount = 0;
    m_InText = m_PathPending = m_InGraphic = m_InCallback = false;
    m_PageEmpty = true;
    m_CursorX = LeftEdge();
    m_CursorY = TopEdge();
    // Registered at the start so that ApplyColor knows "Lab" without any call from outside. The
    // white point is the one AddCalRGBColorSpace writes.
    m_ColorSpaces.SetString("Lab",
                            "[/Lab << /WhitePoint [0.9642 1 0.8250] /Range [-128 127 -128 127]>>]");
    m_ColorSpaceKinds.SetString("Lab", "");
}

void VhPDFWriter::FinishPages()
{
    // The pending path, open text and open layers belong to this page, so they are finished before
    // its text is stored. Unlike BreakPage, this starts no new page and does not itself notify the
    // callback.
    StrokePendingPath();
    EndText();
    CloseLayersForPage();
    m_Pages.push_back(GetText());
    ClearText();
}

void VhPDFWriter::NewPage(int32_t space)
{
    BreakPage(space);
}

const VhString& VhPDFWriter::GetPage(int32_t index) const
{
    if (index < 0 || index >= GetPageCount()) VH_THROW(VhIndexError);
    // The reference points into m_Pages and holds only until a page is added or Begin clears the
    // list.
    return m_Pages[size_t(index)];
}

void VhPDFWriter::BreakPage(int32_t space)
{
    // Areas and a recording block keep their content on the page they began on.
    if (!m_AreaStack.empty() || RecordingBlock()) return;
    // -1 asks for a break in any case, other values for the height still needed. With the cursor
    // at 120 and the bottom edge at 50 there are 70 left: 70 stays on the page, 71 breaks.
    if (space != -1 && m_CursorY - BottomEdge() >= space) return;
    EndText();
    CloseLayersForPage();
    // Comes before the page text is stored, so that what the callback draws still lands on the old
    // page.
    NotifyEndPage();
    VhDocWriterCallback* const callback = GetCallback();
    m_Pages.push_back(GetText());
    ClearText();
    m_CursorX = LeftEdge();
    m_CursorY = TopEdge();
    // PDF starts each page with its default colours, so the remembered operators no longer hold
    // and the next ApplyColor has to write again.
    m_LastStroke = VhString();
    m_LastFill = VhString();
    if (callback && !m_InCallback)
    {
        // Drawing in BeginPage may itself break the page; the flag keeps that break from calling
        // back again.
        m_InCallback = true;
        try
        {
            callback->BeginPage(this, GetPageCount() + 1);
            EndText();
        }
        catch (...)
        {
            // Without this an exception would leave the callbacks switched off for the following
            // pages.
            m_InCallback = false;
            throw;
        }
        m_InCallback = false;
    }
    // Layers were closed before EndPage and reopen after BeginPage, so what the callbacks draw
    // lies outside them.
    ReopenLayers();
    // Set after the callback, whose graphics clear the flag, so that its drawing does not count as
    // page content.
    m_PageEmpty = true;
}

void VhPDFWriter::NotifyEndPage()
{
    VhDocWriterCallback* const callback = GetCallback();
    if (!callback || m_InCallback) return;
    m_InCallback = true;
    try
    {
        callback->EndPage(this, GetPageCount());
        EndText();
    }
    catch (...)
    {
        m_InCallback = false;
        throw;
    }
    m_InCallback = false;
}

void VhPDFWriter::ForceColors()
{
    // Writes the state even when it looks unchanged, for use after the PDF graphics state has
    // changed behind the remembered values.
    ApplyColor(true, true);
    ApplyColor(true, false);
    ApplyAlpha(true);
}

void VhPDFWriter::BeginGraphic(double width, double height, double x, double y)
{
    EndText();
    const double left = LeftEdge(), right = RightEdge();
    // From 0 up, x is an offset from the left edge. -1 centres, -2 is left, -3 right and -4 the
    // cursor. In an area from 50 to 545, a width of 100 gives 247.5 for -1 and 445 for -3.
    if (x >= 0)
        x = left + x;
    else if (x == -1)
        x = left + (right - left - width) / 2;
    else if (x == -2)
        x = left;
    else if (x == -3)
        x = right - width;
    else if (x == -4)
        x = m_CursorX;
    // A graphic hung below the cursor moves to the next page as a whole. This comes before y is
    // worked out, because the break puts the cursor back at the top. No other code breaks the
    // page.
    if (y == -4 && BottomEdge() > m_CursorY - height)
    {
        BreakPage(-1);
        ForceColors();
    }
    // From 0 up, y is an offset from the bottom edge. -4 puts the graphic's top at the cursor, -8
    // its bottom; -5 and -6 place it at the bottom and top of the area.
    if (y >= 0)
        y = BottomEdge() + y;
    else if (y == -4)
        y = m_CursorY - height;
    else if (y == -5)
        y = BottomEdge();
    else if (y == -6)
        y = TopEdge() - height;
    else if (y == -8)
        y = m_CursorY;
    // This lower left corner is the origin for the coordinates of the drawing calls that follow.
    m_GraphicX = x;
    m_GraphicY = y;
    m_GraphicWidth = width;
    m_GraphicHeight = height;
    m_PathPending = false;
    m_InGraphic = true;
    m_PageEmpty = false;
}

void VhPDFWriter::EmitPainted(bool stroke, const VhString& path)
{
    // An earlier line path is painted first, so that it does not join the new shape. The stroke
    // flag picks the colour only; the path text already ends in its paint operator, and the two
    // must agree.
    StrokePendingPath();
    ApplyColor(false, stroke);
    ApplyAlpha(false);
    Emit(path);
}

void VhPDFWriter::DrawRect(double x, double y, double width, double height)
{
    EmitPainted(true, VhString::Format(" %.2f %.2f %.2f %.2f re s\n", m_GraphicX + x,
                                       m_GraphicY + y, width, height));
}

void VhPDFWriter::FillRect(double x, double y, double width, double height)
{
    EmitPainted(false, VhString::Format(" %.2f %.2f %.2f %.2f re f\n", m_GraphicX + x,
                                        m_GraphicY + y, width, height));
}

VhString VhPDFWriter::CircleText(double x, double y, double radius) const
{
    // Four curves run counterclockwise from the lowest point, around an origin moved to the
    // centre. k is the distance of the control points, 5.52 for a radius of 10. The text opens
    // with q, so callers must add the paint operator and the closing Q.
    const double r = radius, k = radius * 0.5522422;
    VhString text = VhString::Format("q 1 0 0 1 %.2f %.2f cm\n", m_GraphicX + x, m_GraphicY + y);
    text += VhString::Format("%.2f %.2f m\n", 0.0, -r);
    text += VhString::Format("%.2f %.2f %.2f %.2f %.2f %.2f c\n", k, -r, r, -k, r, 0.0);
    text += VhString::Format("%.2f %.2f %.2f %.2f %.2f %.2f c\n", r, k, k, r, 0.0, r);
    text += VhString::Format("%.2f %.2f %.2f %.2f %.2f %.2f c\n", -k, r, -r, k, -r, 0.0);
    text += VhString::Format("%.2f %.2f %.2f %.2f %.2f %.2f c\n", -r, -k, -k, -r, 0.0, -r);
    return text;
}

void VhPDFWriter::DrawCircle(double x, double y, double radius)
{
    EmitPainted(true, CircleText(x, y, radius) + "s Q\n");
}

void VhPDFWriter::FillCircle(double x, double y, double radius)
{
    EmitPainted(false, CircleText(x, y, radius) + "f Q\n");
}

void VhPDFWriter::Move(double x, double y)
{
    // Leaves a pending path alone, so several runs of Move and Line can be painted by one stroke.
    Emit(VhString::Format("%.2f %.2f m\n", m_GraphicX + x, m_GraphicY + y));
}

void VhPDFWriter::Line(double x, double y)
{
    Emit(VhString::Format("%.2f %.2f l\n", m_GraphicX + x, m_GraphicY + y));
    // Set here and not in Move, since a position alone has nothing to paint.
    m_PathPending = true;
}

void VhPDFWriter::StrokePendingPath()
{
    if (!m_PathPending) return;
    // Cleared first: the colour options read below must not stroke the path again.
    m_PathPending = false;
    ApplyColor(false, true);
    ApplyAlpha(false);
    Emit("S\n");
}

void VhPDFWriter::BeginClip(double x, double y, double width, double height)
{
    // A path still pending would otherwise become part of the clip outline. The q below is undone
    // by the Q in EndClip, so the two calls must pair up.
    StrokePendingPath();
    Emit(VhString::Format("q %.2f %.2f %.2f %.2f re W n\n", m_GraphicX + x, m_GraphicY + y, width,
                          height));
}

void VhPDFWriter::EndClip()
{
    // Lines drawn inside the clip have to be painted before Q lifts it.
    StrokePendingPath();
    Emit("Q\n");
    // The restored graphics state no longer matches the cached colours.
    ForceColors();
}

void VhPDFWriter::EndGraphic(int32_t mode)
{
    StrokePendingPath();
    m_InGraphic = false;
    // Mode 1 goes on to the right of the graphic, mode 2 below it; other modes leave the cursor
    // alone. From x 50, a width of 100.6 gives 151.
    if (mode == 1)
        m_CursorX = Trunc(m_GraphicX + 0.5 + m_GraphicWidth);
    else if (mode == 2)
    {
        m_CursorY = Trunc(m_GraphicY + 0.5);
        AdvanceLine();
    }
}

void VhPDFWriter::DrawShading(const VhString& name, double x, double y, double width, double height)
{
    StrokePendingPath();
    ApplyColor(false, false);
    ApplyAlpha(false);
    // The matrix maps the unit square onto the rectangle. The sh operator fills the current clip
    // area, so it is a clip around this call that bounds the painting.
    Emit(VhString::Format("q %.2f 0 0 %.2f %.2f %.2f cm /", width, height, m_GraphicX + x,
                          m_GraphicY + y) +
         name + " sh Q\n");
}

void VhPDFWriter::DrawXObject(const VhString& name, double width, double height, double x, double y)
{
    double left = 0.0, top = 0.0;
    if (m_InGraphic)
    {
        StrokePendingPath();
        // Inside a graphic, x and y count from its lower left corner and -1 means 0. Outside they
        // are page coordinates of the left and top side, where -1 means centred and at the cursor.
        // The height is added to top here because the matrix below subtracts it again.
        left = m_GraphicX + (x == -1 ? 0.0 : x);
        top = m_GraphicY + height + (y == -1 ? 0.0 : y);
    }
    else
    {
        const double l = LeftEdge(), r = RightEdge();
        left = x == -1 ? l + (r - l - width) / 2 : x;
        top = y == -1 ? m_CursorY : y;
    }
    EndText();
    Emit(VhString::Format(" q %.2f 0 0 %.2f %.2f %.2f cm ", width, height, left, top - height) +
         "/" + name + " Do\nQ\n");
    m_PageEmpty = false;
    // Inside a graphic the cursor is left to EndGraphic.
    if (!m_InGraphic)
    {
        m_CursorY -= Trunc(height + 0.5);
        AdvanceLine();
    }
}

void VhPDFWriter::ApplyColor(bool force, bool stroke)
{
    const VhString color = GetOption("Color", "RGB 0 0 0");
    // The specific option wins over "Color", and black is used when neither is set.
    const VhString option = GetOption(stroke ? "StrokeColor" : "FillColor", color);
    VhRefArray<VhString> tokens;
    option.Tokenize(tokens);
    VhString space;
    int32_t first = 0;
    // "255 0 0" takes its space from "ColorSpace", while "CMYK 0 100 0 0" names its own and its
    // values start at token 1.
    if (tokens.GetCount() > 0 && StartsWithNumber(tokens.GetAt(0)))
        space = GetOption("ColorSpace", "RGB");
    else
    {
        space = tokens.GetCount() > 0 ? tokens.GetAt(0) : VhString();
        first = 1;
    }
    VhString prefix, op;
    // Brings option values to PDF's range of 0 to 1: RGB runs to 255, CMYK and Gray are
    // percentages. "CMYK 0 100 50 0" becomes 0 1 0.5 0 k for a fill.
    double scale = 1.0;
    int32_t needed = -1;
    if (space == "RGB")
    {
        op = stroke ? "RG" : "rg";
        scale = 1.0 / 255.0;
        needed = 3;
    }
    else if (space == "CMYK")
    {
        op = stroke ? "K" : "k";
        scale = 0.01;
        needed = 4;
    }
    else if (space == "Gray")
    {
        op = stroke ? "G" : "g";
        scale = 0.01;
        needed = 1;
    }
    else
    {
        const VhString kind = m_ColorSpaceKinds.GetString(space, "");
        const bool known = m_ColorSpaces.HasKey(space);
        // Names containing "RGB-" or "CMYK-" pass without being registered. A name that matches no
        // pattern, kind or entry raises VhNotFound.
        if ((known && m_ColorSpaces.GetString(space, "").Find("CalRGB") >= 0) ||
            space.Find("RGB-") >= 0 || kind == "RGB")
        {
            scale = 1.0 / 255.0;
            needed = 3;
        }
        else if (space.Find("CMYK-") >= 0 || kind == "CMYK")
        {
            scale = 0.01;
            needed = 4;
        }
        else if (kind == "Gray")
        {
            scale = 0.01;
            needed = 1;
        }
        else if (!known)
            VH_THROW_MSG(VhNotFound, ("Color space: " + space).CStr());
        else if (space == "Lab")
            needed = 3;
        op = stroke ? "SC" : "sc";
        // PDF requires a named space to be selected before its values are set.
        prefix = "/" + space + (stroke ? " CS " : " cs ");
    }
    // A colour with fewer values than its space needs gets 0 for the missing ones.
    const int32_t given = tokens.GetCount() - first;
    // needed is still -1 for a registered space of unknown kind, which then gets as many values as
    // the option holds.
    const int32_t count = needed < 0 ? given : needed;
    VhString text = prefix;
    for (int32_t i = 0; i < count; ++i)
        text += ColorOperand(i < given ? tokens.GetAt(first + i).ToDouble() * scale : 0.0);
    text += " " + op + "\n";
    // The line width is part of the compared text, so changing it alone is enough to have the
    // stroke operators written again.
    if (stroke) text += GetOption("LineWidth", "1") + " w\n";
    VhString& last = stroke ? m_LastStroke : m_LastFill;
    if (!force && text == last) return;
    Emit(text);
    last = text;
}

void VhPDFWriter::ApplyAlpha(bool force)
{
    VhString alpha = GetOption("Alpha", "");
    if (!force && alpha == m_LastAlpha) return;
    if (alpha.IsEmpty()) alpha = "1";
    // PDF takes transparency from a named resource only. The name is built from the value, so
    // "0.5" has the single entry gs0.5, which sets ca for fills and CA for strokes.
    DefineResource("ExtGState", "gs" + alpha, "<</ca " + alpha + "/CA " + alpha + ">>");
    Emit("/gs" + alpha + " gs\n");
    m_LastAlpha = alpha;
}

void VhPDFWriter::DefineResource(const VhString& category, const VhString& name,
                                 const VhString& value)
{
    m_Resources.GetOrCreateSubDataBase(category, true)->SetString(name, value);
}

bool VhPDFWriter::HasColorSpace(const VhString& name) const
{
    return m_ColorSpaces.HasKey(name);
}

void VhPDFWriter::AddICCColorSpace(const VhString& name, const VhFileSpec& profile,
                                   const VhString& kind)
{
    // Stores a marker with the path and does not read the profile here. The kind ("RGB", "CMYK" or
    // "Gray") tells ApplyColor how many values to write and how to scale them.
    m_ColorSpaces.SetString(name, "ICC:" + profile.GetNativePath());
    m_ColorSpaceKinds.SetString(name, kind);
}

void VhPDFWriter::AddICCProfileColorSpace(const VhString& name, VhObject* profile, bool adopt,
                                          const VhString& kind)
{
    // Kept under the name that the marker below repeats, which is how GetICCProfile finds the
    // object again.
    m_ICCProfiles[name.CStr()] = VhObjectPtr<VhObject>(profile, adopt);
    m_ColorSpaces.SetString(name, "ICCPROFILE:" + name);
    m_ColorSpaceKinds.SetString(name, kind);
}

VhObject* VhPDFWriter::GetICCProfile(const VhString& name) const
{
    const auto found = m_ICCProfiles.find(name.CStr());
    // Null when no profile object was added under the name, as for spaces registered by file path.
    return found == m_ICCProfiles.end() ? nullptr : found->second.Get();
}

void VhPDFWriter::AddCalRGBColorSpace(const VhString& name, VhTrafo* transform)
{
    if (!transform) VH_THROW_MSG(VhPtrInvalid, "no transform for the CalRGB colour space");
    double gamma[3] = {}, matrix[3][3] = {};
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // Each channel is measured alone, at full and at half drive, with the other two at 0.
        VhVector full(3, VhColorTypeRGB), half(3, VhColorTypeRGB);
        full[channel] = 255.0;
        half[channel] = 127.5;
        const VhVector xyzFull = VhConvertColor(VhColorTypeXYZ, transform->Apply(full));
        const VhVector xyzHalf = VhConvertColor(VhColorTypeXYZ, transform->Apply(half));
        // Index 1 is Y, the luminance. If half drive gives a quarter of the full Y, the gamma is
        // log 0.25 / log 0.5 = 2.
        gamma[channel] = std::log(xyzHalf[1] / xyzFull[1]) / std::log(0.5);
        // One matrix row per channel, with XYZ brought from a scale of 100 to a scale of 1.
        for (int32_t i = 0; i < 3; ++i)
            matrix[channel][i] = xyzFull[i] * 0.01;
    }
    VhString text = "[/CalRGB <<\n/WhitePoint [0.9642 1 0.8250]\n/Gamma [";
    text += VhString::Format("%.1f %.1f %.1f]\n/Matrix [", gamma[0], gamma[1], gamma[2]);
    text += VhString::Format("%.4f %.4f %.4f ", matrix[0][0], matrix[0][1], matrix[0][2]);
    text += VhString::Format("%.4f %.4f %.4f ", matrix[1][0], matrix[1][1], matrix[1][2]);
    text += VhString::Format("%.4f %.4f %.4f]\n", matrix[2][0], matrix[2][1], matrix[2][2]);
    // ApplyColor recognises this space by the word CalRGB in the stored text and from that scales
    // its values as RGB.
    m_ColorSpaces.SetString(name, text + ">>]");
    m_ColorSpaceKinds.SetString(name, "");
}
