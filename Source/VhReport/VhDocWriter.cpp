#include "VhDocWriter.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhReportRound.h"
#include "VhSafeSave.h"

#include <initializer_list>
#include <utility>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsRGB(const VhVector& color)
{
    return color.GetSize() == 3 && color.GetType() == VhColorTypeRGB;
}

// A colour text split into its optional type name and the numbers behind it.
struct NamedColor
{
    VhString name;
    VhVector values;
};

// The first colour decides whether all of them carry a type name: bare numbers start with a digit
// or with '-' and a digit.
std::vector<NamedColor> SplitColors(std::initializer_list<VhString> texts)
{
    const VhString& first = *texts.begin();
    const VhString token = first.GetToken(0);
    const char* start = token.CStr();
    const bool bare = IsDigit(start[0]) || (start[0] == '-' && IsDigit(start[1]));
    std::vector<NamedColor> colors;
    for (const VhString& text : texts)
    {
        NamedColor color;
        VhString numbers = text;
        if (!bare)
        {
            int32_t position = 0;
            const VhString name = text.NextToken(position);
            if (colors.empty()) color.name = name;
            numbers = text.Mid(position);
        }
        color.values.Parse(numbers);
        if (!colors.empty() && color.values.GetSize() != colors.front().values.GetSize())
            VH_THROW_MSG(VhDimMismatch,
                         VhString::Format("colour \"%s\" has %d values, \"%s\" has %d", text.CStr(),
                                          color.values.GetSize(), first.CStr(),
                                          colors.front().values.GetSize())
                             .CStr());
        colors.push_back(std::move(color));
    }
    return colors;
}

// a + t (b - a), element by element.
VhVector Mix(const VhVector& a, const VhVector& b, double t)
{
    VhVector out(a.GetSize(), a.GetType());
    for (int32_t i = 0; i < out.GetSize(); ++i)
        out[i] = a[i] + t * (b[i] - a[i]);
    return out;
}

// Position i of n steps on [0, 1]; a single step stays at the start.
double StepParameter(int32_t i, int32_t n)
{
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

VhString ColorOption(const VhString& name, const VhVector& values)
{
    VhString numbers;
    values.Format(numbers);
    return name.IsEmpty() ? numbers : name + ' ' + numbers;
}
} // namespace

void VhDocWriterCallback::BeginPage(VhDocWriter*, int32_t) {}

void VhDocWriterCallback::EndPage(VhDocWriter*, int32_t) {}

VhDocWriter::VhDocWriter() = default;

VhDocWriter::~VhDocWriter() = default;

void VhDocWriter::Save(const VhFileSpec& file)
{
    // A copy is converted, so saving twice writes the same bytes.
    VhString bytes = GetText();
    if (file.GetFileKind() == 1) bytes = bytes.UTF8ToLatin1();
    SaveBytes(file, bytes);
}

void VhDocWriter::SaveBytes(const VhFileSpec& file, const VhString& bytes)
{
    VhSafeSave::SaveBytes(file.GetNativePath(), bytes.CStr(), static_cast<size_t>(bytes.Length()),
                          "the report");
}

VhString VhDocWriter::GetText() const
{
    return m_Text;
}

VhDataBase* VhDocWriter::TopLayer()
{
    // Not through SaveState: a recorder would record the layer this makes.
    if (m_OptionLayers.empty()) m_OptionLayers.emplace_back(new VhDataBase, true);
    return m_OptionLayers.back().Get();
}

void VhDocWriter::SetOption(const VhString& key, const VhString& value)
{
    VhDataBase* top = TopLayer();
    const int32_t dot = key.FindChar('.');
    if (dot < 0)
    {
        top->SetString(key, value);
        return;
    }
    const VhString prefix = key.Left(dot);
    const VhString rest = key.Mid(dot + 1);
    if (prefix.CompareNoCase("Style") == 0)
    {
        const int32_t end = rest.FindChar('.');
        const VhString style = end < 0 ? rest : rest.Left(end);
        VhString styleKey = end < 0 ? VhString() : rest.Mid(end + 1);
        const int32_t further = styleKey.FindChar('.');
        if (further >= 0) styleKey = styleKey.Left(further);
        DefineStyle(style, styleKey, value);
        return;
    }
    static const char* const kPrefixes[][2] = {{"PDF", "VhPDFWriter"},
                                               {"HTML", "VhHTMLWriter"},
                                               {"Text", "VhTextWriter"},
                                               {"XML", "VhXMLWriter"}};
    for (const auto& [name, writerClass] : kPrefixes)
        if (prefix.CompareNoCase(name) == 0 && CastTo(writerClass))
        {
            SetOption(rest, value);
            return;
        }
    top->SetString(key, value);
}

VhString VhDocWriter::GetOption(const VhString& key, const VhString& defaultValue) const
{
    for (auto layer = m_OptionLayers.rbegin(); layer != m_OptionLayers.rend(); ++layer)
        if ((*layer)->HasKey(key)) return (*layer)->GetString(key, defaultValue);
    return defaultValue;
}

VhString VhDocWriter::GetOptionToken(const VhString& key, int32_t index,
                                     const VhString& defaultValue) const
{
    if (index < 0) return defaultValue;
    const VhString token = GetOption(key, VhString()).GetToken(index);
    return token.IsEmpty() ? defaultValue : token;
}

void VhDocWriter::DefineStyle(const VhString& style, const VhString& key, const VhString& value)
{
    m_Styles.GetOrCreateSubDataBase(style, true)->SetString(key, value);
}

void VhDocWriter::ApplyStyle(const VhString& style)
{
    // Copied first: a style entry may itself define styles.
    std::vector<std::pair<VhString, VhString>> entries;
    if (const VhDataBase* found = m_Styles.GetSubDataBase(style))
        for (int32_t i = 0; i < found->GetCount(); ++i)
            entries.emplace_back(found->GetKeyAt(i), found->GetValueAt(i));
    for (const auto& [key, value] : entries)
        SetOption(key, value);
    SetOption("Style", style);
}

void VhDocWriter::SaveState()
{
    m_OptionLayers.emplace_back(new VhDataBase, true);
}

void VhDocWriter::RestoreState()
{
    if (!m_OptionLayers.empty()) m_OptionLayers.pop_back();
}

void VhDocWriter::SetCallback(VhDocWriterCallback* callback)
{
    m_Callback = callback;
}

VhDocWriterCallback* VhDocWriter::GetCallback() const
{
    return m_Callback;
}

void VhDocWriter::Cmd(const VhString&, const VhString&) {}

void VhDocWriter::StyledText(const VhString& text, const VhString& key1, const VhString& value1,
                             const VhString& key2, const VhString& value2, const VhString& key3,
                             const VhString& value3)
{
    SaveState();
    if (key1 == "Style")
        ApplyStyle(value1);
    else if (!key1.IsEmpty())
        SetOption(key1, value1);
    if (!key2.IsEmpty()) SetOption(key2, value2);
    if (!key3.IsEmpty()) SetOption(key3, value3);
    Text(text);
    RestoreState();
}

void VhDocWriter::RecordedTableCell(VhDocWriterRecorder* recording, bool release)
{
    // Held here, so an error while playing does not leak a recording handed over.
    const VhObjectPtr<VhDocWriterRecorder> hold(recording, release);
    BeginTableCell();
    if (recording) recording->Replay(this);
    EndTableCell();
}

void VhDocWriter::BeginGraphic(double, double, double, double) {}
void VhDocWriter::DrawRect(double, double, double, double) {}
void VhDocWriter::DrawText(const VhString&, double, double) {}
void VhDocWriter::FillRect(double, double, double, double) {}
void VhDocWriter::DrawCircle(double, double, double) {}
void VhDocWriter::FillCircle(double, double, double) {}
void VhDocWriter::Move(double, double) {}
void VhDocWriter::Line(double, double) {}
void VhDocWriter::BeginClip(double, double, double, double) {}
void VhDocWriter::EndClip() {}
void VhDocWriter::EndGraphic(int32_t) {}
void VhDocWriter::Image(VhFileSpec, double, double, double, double, const VhString&) {}
void VhDocWriter::ImageFromPixMap(VhPixMap*, double, double, double, double, const VhString&) {}

void VhDocWriter::ShortenPath(const VhString& path, double)
{
    Text(path);
}

void VhDocWriter::Label(const VhString&, const VhString&) {}
void VhDocWriter::Link(const VhString&, const VhString&) {}

double VhDocWriter::GetX()
{
    return 0.0;
}

double VhDocWriter::GetY()
{
    return 0.0;
}

void VhDocWriter::SetX(double) {}
void VhDocWriter::SetY(double) {}
void VhDocWriter::PushPosition() {}
void VhDocWriter::PopPosition() {}
void VhDocWriter::BeginArea(double, double, double, double) {}
void VhDocWriter::EndArea(int32_t) {}
void VhDocWriter::BeginLayer(const VhString&) {}
void VhDocWriter::EndLayer(const VhString&) {}
void VhDocWriter::BeginBlock(const VhString&) {}
void VhDocWriter::EndBlock() {}
void VhDocWriter::PlaceBlock(const VhString&) {}

void VhDocWriter::TableCellEx(const VhString& text, int32_t)
{
    TableCell(text);
}

void VhDocWriter::TableCell(const VhString& text)
{
    BeginTableCell();
    Text(text);
    EndTableCell();
}

void VhDocWriter::ColoredTableCell(const VhString& text, const VhVector& textColor,
                                   const VhVector& cellColor)
{
    const VhString cellOption =
        IsRGB(cellColor)
            ? VhString::Format("%d %d %d", VhReportRound(cellColor[0]), VhReportRound(cellColor[1]),
                               VhReportRound(cellColor[2]))
            : VhString();
    SaveState();
    const VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    if (IsRGB(textColor))
    {
        recorder->SetOption("Color", VhString::Format("RGB %d %d %d", VhReportRound(textColor[0]),
                                                      VhReportRound(textColor[1]),
                                                      VhReportRound(textColor[2])));
        if (!cellOption.IsEmpty()) SetOption("TableCellColor", cellOption);
    }
    else if (!cellOption.IsEmpty())
    {
        SetOption("TableCellColor", cellOption);
        const VhVector lab = VhConvertColor(VhColorTypeLab, cellColor);
        recorder->SetOption("Color", lab[0] > 50.0 ? "RGB 0 0 0" : "RGB 255 255 255");
    }
    recorder->Text(text);
    RecordedTableCell(recorder.Get(), false);
    RestoreState();
}

void VhDocWriter::Title(const VhString& text)
{
    SaveState();
    SetOption("Bold", "1");
    SetOption("TextSize", "24");
    SetOption("Font", "sans-serif");
    Text(text);
    Text("\n");
    RestoreState();
}

void VhDocWriter::Heading(const VhString& text, bool label, bool separator, bool newLine)
{
    SaveState();
    SetOption("Bold", "1");
    SetOption("TextSize", "16");
    SetOption("Font", "sans-serif");
    if (label) Label(text, text);
    Text(text);
    RestoreState();
    if (separator) Cmd("Separator", VhString());
    if (newLine) Text("\n");
}

void VhDocWriter::NewLine()
{
    Text("\n");
}

void VhDocWriter::AppendText(const VhString& text)
{
    m_Text += text;
}

void VhDocWriter::InsertText(int32_t position, const VhString& text)
{
    if (position < 0 || position > m_Text.Length())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("text position %d of %d bytes", position, m_Text.Length()).CStr());
    m_Text = m_Text.Left(position) + text + m_Text.Mid(position);
}

void VhDocWriter::ClearText()
{
    m_Text = VhString();
}

VhVector VhDocWriter::GetOptionColor(const VhString& key, const VhVector& defaultValue) const
{
    const VhString value = GetOption(key, VhString());
    if (value.IsEmpty()) return defaultValue;
    int32_t position = 0;
    const VhString first = value.NextToken(position);
    VhColorType type = VhColorTypeRGB;
    if (IsDigit(first.CStr()[0]))
        position = 0;
    else
        type = static_cast<VhColorType>(first.ToFourCC());
    VhVector color(VhColorTypeChannels(type), type);
    for (int32_t i = 0; i < color.GetSize(); ++i)
        color[i] = value.NextToken(position).ToDouble();
    return color;
}

void VhDocWriter::DrawColorRamp(int32_t steps, const VhString& from, const VhString& to, double x,
                                double y, double width, double height)
{
    if (from.IsEmpty() || steps <= 0) return;
    const std::vector<NamedColor> colors = SplitColors({from, to});
    const NamedColor& start = colors[0];
    for (int32_t i = 0; i < steps; ++i)
    {
        const VhVector color = Mix(start.values, colors[1].values, StepParameter(i, steps));
        SetOption("Color", ColorOption(start.name, color));
        FillRect(x + width * i / steps, y, width / steps, height);
    }
}

void VhDocWriter::DrawColorField(int32_t columns, int32_t rows, const VhString& color00,
                                 const VhString& color10, const VhString& color01,
                                 const VhString& color11, double x, double y, double width,
                                 double height)
{
    if (color00.IsEmpty() || columns <= 0 || rows <= 0) return;
    const std::vector<NamedColor> colors = SplitColors({color00, color10, color01, color11});
    const VhString& name = colors[0].name;
    for (int32_t i = 0; i < columns; ++i)
    {
        const double s = StepParameter(i, columns);
        const VhVector top = Mix(colors[0].values, colors[1].values, s);
        const VhVector bottom = Mix(colors[2].values, colors[3].values, s);
        for (int32_t j = 0; j < rows; ++j)
        {
            SetOption("Color", ColorOption(name, Mix(top, bottom, StepParameter(j, rows))));
            FillRect(x + width * i / columns, y + height * j / rows, width / columns,
                     height / rows);
        }
    }
}

bool VhAppendMarkupEntity(std::string& out, char c)
{
    switch (c)
    {
    case '"':
        out += "&quot;";
        return true;
    case '&':
        out += "&amp;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    default:
        return false;
    }
}
