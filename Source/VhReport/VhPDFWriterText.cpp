/*
 * Sets text: wraps, aligns, measures and underlines it, and records labels and links. Text stores
 * its input for a table cell or hands it, line by line when centred or right-aligned, to
 * LayoutText, which converts UTF-8 to WinAnsi and cuts it into runs for ShowTextRun. These methods
 * share the cursor, m_CursorX and m_CursorY, and m_InText, which tells whether the writer has a BT
 * open. Selecting a font, even just to measure, registers it for End.
 */
#include "VhError.h"
#include "VhFontMetric.h"
#include "VhPDFWriter.h"
#include "VhStringTools.h"

namespace
{
// CR LF and lone CR become LF.
VhString NormalizeLineEnds(const VhString& text)
{
    VhString out;
    const int32_t length = text.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        const char c = text.GetAt(i);
        if (c == '\r')
        {
            out += '\n';
            if (i + 1 < length && text.GetAt(i + 1) == '\n') ++i;
        }
        else
            out += c;
    }
    return out;
}
} // namespace

double VhPDFWriter::LineHeight() const
{
    const VhString absolute = GetOption("AbsLineHeight", "");
    if (!absolute.IsEmpty()) return absolute.ToDouble();
    return GetOption("LineHeight", "1.2").ToDouble() * GetOption("TextSize", "10").ToDouble();
}

void VhPDFWriter::BeginText()
{
    if (m_InText) return;
    Emit(VhString::Format("BT %.1f %.1f Td\n", m_CursorX, m_CursorY));
    m_InText = true;
}

void VhPDFWriter::EndText()
{
    if (!m_InText) return;
    Emit("ET\n");
    m_InText = false;
}

void VhPDFWriter::AdvanceLine()
{
    // The cursor and the Td operator move down by the same whole number, so rounding cannot pull
    // them apart: a height of 13.2 moves both by 13.
    const int32_t n = Trunc(LineHeight() + 0.5);
    m_CursorX = LeftEdge();
    m_CursorY -= n;
    if (m_InText) Emit(VhString::Format("0 %d Td\n", -n));
}

VhString VhPDFWriter::SelectFont()
{
    VhString font = GetOption("Font", "Times-Roman");
    if (font == "serif")
        font = "Times-Roman";
    else if (font == "sans-serif")
        font = "Helvetica";
    else if (font == "mono")
        font = "Courier";
    if (GetOption("Bold", "0").ToLong() != 0)
        font = font == "Times-Roman" ? VhString("Times-Bold") : font + "-Bold";
    bool known = false;
    for (const VhString& used : m_Fonts)
        known = known || used == font;
    // Fonts are appended and not reordered, because the position gives the resource name used in
    // page content: the first is F1.
    if (!known) m_Fonts.push_back(font);
    return font;
}

VhString VhPDFWriter::FontResourceName()
{
    const VhString font = SelectFont();
    for (size_t i = 0; i < m_Fonts.size(); ++i)
        if (m_Fonts[i] == font) return VhString::Format("F%d", int32_t(i + 1));
    return VhString();
}

void VhPDFWriter::ApplyFont()
{
    Emit(" /" + FontResourceName() +
         VhString::Format(" %d Tf ", GetOption("TextSize", "10").ToLong()));
}

const VhFontMetric* VhPDFWriter::MetricOf(const VhString& font)
{
    const auto found = m_Metrics.find(font.CStr());
    if (found != m_Metrics.end()) return found->second;
    const VhFontMetric* metric = nullptr;
    try
    {
        metric = VhFontMetric::Get(font, false);
    }
    catch (const VhError& error)
    {
        // A font without metric measures 0; other failures (an unreadable file) pass.
        if (error.GetCode() != VhNotFound) throw;
    }
    // A null metric is kept as well, so a font without one is not looked up again.
    m_Metrics[font.CStr()] = metric;
    return metric;
}

// Expects the bytes as shown, in WinAnsi. The metric counts in thousandths of the text size, so
// 5000 units at size 10 are 50.
double VhPDFWriter::TextWidth(const VhString& text)
{
    const VhFontMetric* metric = MetricOf(SelectFont());
    if (!metric) return 0.0;
    return GetOption("TextSize", "10").ToLong() * double(metric->GetWinAnsiStringWidth(text)) /
           1000.0;
}

double VhPDFWriter::TextHeight(const VhString& text) const
{
    int32_t lines = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text.GetAt(i) == '\n') ++lines;
    if (lines == 0 && !text.IsEmpty()) lines = 1;
    return lines * LineHeight();
}

VhString VhPDFWriter::FitToWidth(const VhString& text, double width)
{
    // Starts at the full length, so the first hit is the longest prefix narrower than width. A
    // width of 0 ends with an empty string.
    for (int32_t n = text.Length(); n >= 0; --n)
    {
        const VhString prefix = text.Left(n);
        if (TextWidth(prefix) < width) return prefix;
    }
    return VhString();
}

VhString VhPDFWriter::FitLinesToWidth(const VhString& text, double width)
{
    VhRefArray<VhString> lines;
    text.Split(lines, '\n');
    VhString out;
    for (int32_t i = 0; i < lines.GetCount(); ++i)
        out += (i > 0 ? "\n" : "") + FitToWidth(lines.GetAt(i), width);
    return out;
}

VhString VhPDFWriter::EscapeString(const VhString& bytes)
{
    VhString out("(");
    for (int32_t i = 0; i < bytes.Length(); ++i)
    {
        const char c = bytes.GetAt(i);
        if (c == 0) continue;
        // Unescaped, these characters could end or change the string: a(b) is written as (a\(b\)).
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

void VhPDFWriter::ShowTextRun(const VhString& run)
{
    Emit(EscapeString(run) + "Tj\n");
    m_PageEmpty = false;
    // Only running text is underlined: text drawn into a graphic has no text object of the
    // writer's to close and reopen around the rule.
    if (!m_InText || GetOption("Underline", "") != "1") return;
    // The rule scales with the text: at size 20, s is 2 and the rule is 1 unit thick, 1.4 below
    // the baseline. PDF allows no path operators between BT and ET, so the text object is closed
    // for it.
    const double s = GetOption("TextSize", "10").ToDouble() / 10.0;
    const double w = TextWidth(run);
    EndText();
    const double y = m_CursorY - s * 0.7;
    Emit(VhString::Format("q %.2f w %.1f %.1f m %.1f %.1f l s Q\n", s * 0.5, m_CursorX, y,
                          m_CursorX + w, y));
    BeginText();
}

void VhPDFWriter::AddLinkArea(double width)
{
    const double size = GetOption("TextSize", "10").ToLong();
    // At a baseline of 700 and size 10 the area spans 698 to 708. A link over two lines gets two
    // areas, as LayoutText calls this per shown line.
    VhPDFLinkArea area{
        m_LinkTarget,         GetPageCount(), m_CursorX, m_CursorX + Trunc(width + 0.5),
        m_CursorY + size - 2, m_CursorY - 2};
    if (VhPDFBlock* block = RecordingBlock())
        block->links.push_back(area);
    else
        m_Links.push_back(area);
}

void VhPDFWriter::BreakRunningText()
{
    EndText();
    BreakPage(-1);
    // A new page's content starts without a font and with default colours, so both are written
    // again before the text goes on.
    BeginText();
    ApplyFont();
    ForceColors();
}

// line holds the words accepted so far and word the one being read. If "three" does not fit after
// "one two ", that line is shown and "three" begins the next one. Words are not split, so one
// wider than the area runs past the right edge.
void VhPDFWriter::LayoutText(const VhString& utf8)
{
    const VhString text = VhUTF8ToWinAnsi(utf8);
    const double right = RightEdge();
    VhString line, word;
    const auto tooWide = [&] { return m_CursorX + TextWidth(line + word) > right; };
    const auto showLine = [&]
    {
        if (!m_LinkTarget.IsEmpty() && !line.IsEmpty()) AddLinkArea(TextWidth(line));
        ShowTextRun(line);
    };
    const auto finishLine = [&]
    {
        showLine();
        AdvanceLine();
        if (BottomEdge() > m_CursorY) BreakRunningText();
    };
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char c = text.GetAt(i);
        if (c == ' ')
        {
            if (tooWide())
            {
                finishLine();
                line = word + " ";
            }
            else
                line += word + " ";
            word = VhString();
        }
        else if (c == '\n')
        {
            if (tooWide())
            {
                finishLine();
                line = VhString();
            }
            line += word;
            if (!line.IsEmpty()) showLine();
            AdvanceLine();
            if (BottomEdge() > m_CursorY) BreakRunningText();
            line = word = VhString();
        }
        else
            word += c;
    }
    if (tooWide())
    {
        finishLine();
        line = word;
    }
    else
        line += word;
    if (line.IsEmpty()) return;
    showLine();
    // No line is advanced at the end: the cursor moves right by the rounded width, so the next
    // text continues on the same line.
    m_CursorX += Trunc(TextWidth(line) + 0.5);
}

void VhPDFWriter::Text(const VhString& input)
{
    // Inside a table the text belongs to the cell begun last; outside any cell it is dropped.
    if (m_InTable)
    {
        if (!m_RowTexts.empty()) m_RowTexts.back() += input;
        return;
    }
    const VhString text = NormalizeLineEnds(input);
    const VhString align = GetOption("Align", "");
    const auto startRun = [&]
    {
        BeginText();
        ApplyFont();
        ApplyColor(false, true);
        ApplyColor(false, false);
        ApplyAlpha(false);
    };
    if (align != "Center" && align != "Right")
    {
        startRun();
        LayoutText(text);
        return;
    }
    const double left = LeftEdge(), right = RightEdge();
    EndText();
    if (!text.IsEmpty() && text[0] == '\n')
    {
        startRun();
        LayoutText("\n");
        EndText();
    }
    VhRefArray<VhString> lines;
    text.Split(lines, '\n');
    int32_t last = lines.GetCount() - 1;
    while (last >= 0 && lines.GetAt(last).IsEmpty())
        --last;
    const bool endsWithLineEnd = !text.IsEmpty() && text[text.Length() - 1] == '\n';
    for (int32_t i = 0; i <= last; ++i)
    {
        const VhString line = lines.GetAt(i);
        if (line.IsEmpty()) continue;
        // Measured on the bytes shown, not on the UTF-8 text.
        const double w = TextWidth(VhUTF8ToWinAnsi(line));
        // With edges at 50 and 550, a width of 100 puts a right-aligned line at 450 and a centred
        // one at 250. A line too wide to centre leaves the cursor as it is, and LayoutText wraps
        // it.
        if (align == "Right")
            m_CursorX = Trunc(right - w);
        else if ((right - left - w) / 2 > 0)
            m_CursorX = Trunc((right - left - w) / 2 + left + 0.5);
        startRun();
        LayoutText(i == last && !endsWithLineEnd ? line : line + "\n");
        EndText();
        m_CursorX = left;
    }
}

// Places text relative to m_GraphicX and m_GraphicY in a text object of its own, without touching
// m_InText. The pending path is stroked first, as no text object may begin while a path is being
// built.
void VhPDFWriter::DrawText(const VhString& input, double x, double y)
{
    const VhString text = NormalizeLineEnds(input);
    StrokePendingPath();
    ApplyColor(false, false);
    ApplyAlpha(false);
    const VhString align = GetOption("Align", "");
    double shift = 0.0;
    if (align == "Center")
        shift = TextWidth(VhUTF8ToWinAnsi(text)) / 2;
    else if (align == "Right")
        shift = TextWidth(VhUTF8ToWinAnsi(text));
    if (GetOption("Rotate", "") == "90")
    {
        // The origin is moved to the point and then the axes are turned by 90 degrees
        // counterclockwise, so the -shift of the following Td runs along the turned baseline.
        Emit(VhString::Format("q 1 0 0 1 %.2f %.2f cm 0 1 -1 0 0 0 cm ", m_GraphicX + x,
                              m_GraphicY + y));
        Emit(VhString::Format("BT %.2f %.2f Td ", -shift, 0.0));
        ApplyFont();
        LayoutText(text);
        Emit("ET\nQ\n");
    }
    else
    {
        Emit(VhString::Format("BT %.2f %.2f Td ", m_GraphicX + x - shift, m_GraphicY + y));
        ApplyFont();
        LayoutText(text);
        Emit("ET\n");
    }
}

void VhPDFWriter::ShortenPath(const VhString& path, double maxWidth)
{
    VhString chosen;
    // Tries the longest form first and takes the first that fits. Without a positive maxWidth the
    // limit is the room from the cursor to the right edge. If nothing fits, an empty text is set.
    for (int32_t n = path.Length(); n >= 0; --n)
    {
        const VhString candidate = VhShortenPath(path, n);
        const double width = TextWidth(VhUTF8ToWinAnsi(candidate));
        if (maxWidth > 0 ? width <= maxWidth : m_CursorX + width <= RightEdge())
        {
            chosen = candidate;
            break;
        }
    }
    Text(chosen);
}

void VhPDFWriter::Label(const VhString& name, const VhString& text)
{
    VhPDFLabel label{name, text.Trim(" \n"), GetPageCount(), Trunc(m_CursorX + 0.5),
                     Trunc(GetOption("TextSize", "10").ToLong() + m_CursorY + 0.5)};
    VhPDFBlock* block = RecordingBlock();
    std::vector<VhPDFLabel>& labels = block ? block->labels : m_Labels;
    // Setting a name again within the same list overwrites its text and position instead of adding
    // a second label.
    for (VhPDFLabel& existing : labels)
        if (existing.name == name)
        {
            existing = label;
            return;
        }
    labels.push_back(label);
}

void VhPDFWriter::Link(const VhString& target, const VhString& text)
{
    SaveState();
    try
    {
        if (GetOption("LinkUnderline", "") == "1") SetOption("Underline", "1");
        const VhString color = GetOption("LinkColor", "");
        if (!color.IsEmpty()) SetOption("Color", color);
        // LayoutText records areas while a target is set, so it is cleared on both ways out; left
        // set, it would turn later text into a link.
        m_LinkTarget = target;
        Text(text);
    }
    catch (...)
    {
        m_LinkTarget = VhString();
        RestoreState();
        throw;
    }
    m_LinkTarget = VhString();
    RestoreState();
}

double VhPDFWriter::GetX()
{
    return m_CursorX;
}

double VhPDFWriter::GetY()
{
    return m_CursorY;
}

void VhPDFWriter::SetX(double x)
{
    // An open text object keeps its old position; ending it makes the next BeginText start at the
    // new cursor.
    EndText();
    m_CursorX = x;
}

void VhPDFWriter::SetY(double y)
{
    EndText();
    m_CursorY = y;
}
