/*
 * Implements the views that show, and in some cases edit, one tag or the header of an ICC profile.
 * Each panel opens its page from the base constructor, and Refresh turns profile data into text
 * that SendPage passes to the page. Editing runs the other way: Commit calls FetchPageText, the
 * page's answer comes in through HandleMessage and is kept in m_Text, and Commit parses that text
 * back into the tag or header. Commit reads m_Text straight after the request, so the answer must
 * have arrived by the time FetchPageText returns.
 */
#include "VhAppViewICCPanels.h"

#include "VhASCIIHexFilter.h"
#include "VhAppViewICCWindow.h"
#include "VhBuffer.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagNumeric.h"
#include "VhStringTools.h"
#include "VhVector.h"
#include "VhXStream.h"

#include <cmath>
#include <vector>

namespace
{
// Hex-edit text: 40 bytes a line.
constexpr int32_t kViewICCHexEditDigitsPerLine = 80;
// A 'vcgt' formula is sampled at this many points, as video cards take their ramps.
constexpr int32_t kViewICCGammaFormulaPoints = 256;

// What print writes into a text stream.
template <class Print> VhString ViewICCPrintedText(Print print)
{
    VhBuffer buffer;
    VhXStream out(&buffer, false);
    print(out);
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    if (!data || size == 0) return VhString("");
    return VhString(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
}

uint32_t ViewICCReadBig32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before shifting; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

uint16_t ViewICCReadBig16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The curve colour of a tone-curve tag: its channel's primary, black for the others.
const char* ViewICCCurveColor(uint32_t signature)
{
    switch (signature)
    {
    case VhICCSigRedTRC:
        return "255 0 0";
    case VhICCSigGreenTRC:
        return "0 255 0";
    case VhICCSigBlueTRC:
        return "0 0 255";
    default:
        return "0 0 0";
    }
}
} // namespace

// The count comes first, then the values. An empty vector gives just "0 ".
VhString VhViewICCCurveText(const VhVector& values)
{
    VhString text = VhString::Format("%d ", values.GetSize());
    if (values.GetSize() == 0) return text;
    VhString formatted;
    values.Format(formatted);
    return text + formatted;
}

VhString VhChannelColorText(int32_t channel, uint32_t colorType)
{
    const VhVector color = VhChannelColor(colorType, channel);
    VhVector rgb(3, VhColorTypeRGB);
    // When there is no colour for the channel, the conversion is skipped and rgb keeps its initial
    // values.
    if (color.GetSize() > 0) VhConvertColor(rgb, VhColorTypeRGB, color);
    VhString text;
    rgb.Format(text);
    return text;
}

// Fills three ramps on a 0 to 65535 scale from a 'vcgt' tag, given as a stored table (kind 0) or a
// formula (kind 1). data must start at the kind word, after the tag's type signature and reserved
// bytes. Short data and unknown kinds throw, so a normal return means all three ramps are set.
void VhReadVideoCardGammaRamps(const uint8_t* data, int32_t size, VhVector ramps[3])
{
    if (!data || size < 4) VH_THROW_MSG(VhInvalidICCTag, "The video-card gamma tag is too short");
    const uint32_t kind = ViewICCReadBig32(data);
    if (kind == 0)
    {
        if (size < 10) VH_THROW_MSG(VhInvalidICCTag, "The video-card gamma table is too short");
        const int32_t channels = ViewICCReadBig16(data + 4);
        const int32_t entries = ViewICCReadBig16(data + 6);
        const int32_t entrySize = ViewICCReadBig16(data + 8);
        // This bounds check covers every table read below. Three channels of 256 two-byte entries
        // need 10 + 3 * 256 * 2 = 1546 bytes. Zero entries pass and give empty ramps.
        if ((channels != 1 && channels != 3) || (entrySize != 1 && entrySize != 2) ||
            int64_t(10) + int64_t(channels) * entries * entrySize > size)
            VH_THROW_MSG(VhInvalidICCTag, "The video-card gamma table does not fit its tag");
        for (int32_t c = 0; c < 3; ++c)
        {
            // With a single channel, all three ramps read the same table.
            const uint8_t* table = data + 10 + (channels == 1 ? 0 : c) * entries * entrySize;
            ramps[c] = VhVector(entries);
            for (int32_t i = 0; i < entries; ++i)
                ramps[c].GetValueRef(i) =
                    entrySize == 1 ? table[i] * 257.0 : double(ViewICCReadBig16(table + 2 * i));
        }
        return;
    }
    if (kind == 1)
    {
        // Four bytes of kind, then gamma, low and high for each of three channels at four bytes
        // apiece.
        if (size < 4 + 36)
            VH_THROW_MSG(VhInvalidICCTag, "The video-card gamma formula is too short");
        for (int32_t c = 0; c < 3; ++c)
        {
            const uint8_t* f = data + 4 + 12 * c;
            // The numbers are signed 16.16 fixed point, hence the cast to int32_t before dividing:
            // 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.
            const double gamma = int32_t(ViewICCReadBig32(f)) / 65536.0;
            const double low = int32_t(ViewICCReadBig32(f + 4)) / 65536.0;
            const double high = int32_t(ViewICCReadBig32(f + 8)) / 65536.0;
            ramps[c] = VhVector(kViewICCGammaFormulaPoints);
            for (int32_t i = 0; i < kViewICCGammaFormulaPoints; ++i)
            {
                const double x = double(i) / (kViewICCGammaFormulaPoints - 1);
                const double y = low + (high - low) * std::pow(x, gamma);
                // Clamping keeps the result on the scale when low or high lie outside 0 to 1, and
                // fmax also turns a NaN into 0. With gamma 2, low 0 and high 1, point 51 has x =
                // 0.2 and y = 0.04, which is stored as 2621.
                ramps[c].GetValueRef(i) = std::lround(std::fmin(std::fmax(y, 0.0), 1.0) * 65535.0);
            }
        }
        return;
    }
    VH_THROW_MSG(VhInvalidICCTag, "The video-card gamma tag is of an unknown kind");
}

// The tag may be null, but the owner may not, as its handle goes into the open message. The panel
// keeps its own reference to the tag and gives it up in the destructor; the profile is stored
// without one and must outlive the panel. The open command is sent before a derived constructor
// has set m_KeptCommand.
VhAppViewICCPanel::VhAppViewICCPanel(VhAppViewICCWindow* owner, VhICCProfile* profile,
                                     VhICCTag* tag, int32_t openCommand, int32_t mode)
    : VhCommObject(0, true), m_Owner(owner), m_Profile(profile), m_Tag(tag),
      m_OpenCommand(openCommand), m_Mode(mode)
{
    SetPartner(GetHandle());
    if (m_Tag) m_Tag->Retain();
    SendToUI(VhCommMessage(m_OpenCommand, m_Owner->GetHandle(), GetHandle(), VhString(""), 0));
}

VhAppViewICCPanel::~VhAppViewICCPanel()
{
    if (m_Tag) m_Tag->Release();
}

uint32_t VhAppViewICCPanel::GetTagSignature() const
{
    return m_Tag ? m_Tag->GetSignature() : 0;
}

// Keeps the text of the one command a derived panel has named in m_KeptCommand. A value of 0 means
// the panel keeps nothing.
int32_t VhAppViewICCPanel::HandleMessage(const VhCommMessage& message)
{
    if (m_KeptCommand != 0 && message.GetCommand() == m_KeptCommand) m_Text = message.GetText();
    return 0;
}

void VhAppViewICCPanel::Refresh() {}

// Panels that don't override this are read-only, and a commit on them throws.
void VhAppViewICCPanel::Commit()
{
    VH_THROW_MSG(VhUndefProc, "This view has nothing to commit");
}

// Sends the stored state to the page again, which replaces edits that were not committed.
void VhAppViewICCPanel::Reset()
{
    Refresh();
}

void VhAppViewICCPanel::SendPage(int32_t command, const VhString& text)
{
    SendToUI(VhCommMessage(command, GetHandle(), 0, text, 0));
}

// Asks the page for its current text. The answer is stored by HandleMessage, provided it carries
// the kept command.
void VhAppViewICCPanel::FetchPageText()
{
    SendPage(VhViewICCCommit, VhString(""));
}

VhAppViewICCTextDumpPanel::VhAppViewICCTextDumpPanel(VhAppViewICCWindow* owner,
                                                     VhICCProfile* profile, VhICCTag* tag,
                                                     int32_t mode)
    : VhAppViewICCPanel(owner, profile, tag, VhViewICCOpenTextDump, mode)
{
    m_KeptCommand = VhViewICCTextDump;
}

// Without a tag an empty text is still sent, so the page doesn't go on showing old content.
void VhAppViewICCTextDumpPanel::Refresh()
{
    m_Text = VhString("");
    if (m_Tag) m_Text = ViewICCPrintedText([this](VhXStream& out) { m_Tag->Print(out); });
    SendPage(VhViewICCTextDump, m_Text);
}

void VhAppViewICCTextDumpPanel::Commit()
{
    FetchPageText();
    if (m_Tag) m_Tag->SetFromText(m_Text);
}

VhAppViewICCHexEditPanel::VhAppViewICCHexEditPanel(VhAppViewICCWindow* owner, VhICCProfile* profile,
                                                   VhICCTag* tag, int32_t mode)
    : VhAppViewICCPanel(owner, profile, tag, VhViewICCOpenHexDump, mode)
{
    m_KeptCommand = VhViewICCHexDump;
}

// Shows the tag as eight leading bytes, the type signature and four zeros, followed by its data. A
// 'curv' tag therefore starts with 6375727600000000. Commit expects the same layout.
void VhAppViewICCHexEditPanel::Refresh()
{
    m_Text = VhString("");
    if (m_Tag)
    {
        std::vector<uint8_t> bytes(8, 0);
        const uint32_t type = m_Tag->GetType();
        for (int32_t i = 0; i < 4; ++i)
            bytes[size_t(i)] = uint8_t(type >> (24 - 8 * i));
        int32_t size = 0;
        if (const uint8_t* data = m_Tag->GetData(&size, 0))
            bytes.insert(bytes.end(), data, data + size);
        std::string text;
        // Two digits per byte plus one line break per 40 bytes.
        text.reserve(bytes.size() * 2 + bytes.size() / 40 + 1);
        int32_t onLine = 0;
        for (uint8_t byte : bytes)
        {
            // The break is written before the next byte, not after a full line, so the text never
            // ends in a line break.
            if (onLine == kViewICCHexEditDigitsPerLine)
            {
                text += '\n';
                onLine = 0;
            }
            static const char digits[] = "0123456789abcdef";
            text += digits[byte >> 4];
            text += digits[byte & 15];
            onLine += 2;
        }
        m_Text = VhString(text.c_str(), int32_t(text.size()));
    }
    SendPage(VhViewICCHexDump, m_Text);
}

void VhAppViewICCHexEditPanel::Commit()
{
    FetchPageText();
    if (!m_Tag) return;
    // ">" is the end marker of ASCIIHex data, so the decoder stops there. Line breaks put in by
    // Refresh are white space to that format and are skipped.
    const VhString source = m_Text + ">";
    VhBuffer encoded(source.CStr(), uint32_t(source.Length()));
    ASCIIHexDecode decoder;
    decoder.Attach(&encoded, false);
    std::vector<uint8_t> bytes;
    uint8_t chunk[1024];
    for (;;)
    {
        uint32_t read = 0;
        decoder.Read(chunk, sizeof chunk, &read);
        if (read == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    // Padding guarantees a full type signature and keeps the size passed to SetData from going
    // negative. The text "6375" alone gives type 0x63750000 and no data.
    if (bytes.size() < 8) bytes.resize(8, 0);
    // Bytes 4 to 7 are not passed on: the type comes from the first four, the data from the ninth
    // onward.
    m_Tag->SetType(ViewICCReadBig32(bytes.data()));
    m_Tag->SetData(bytes.size() > 8 ? bytes.data() + 8 : nullptr, int32_t(bytes.size() - 8), 0);
}

VhAppViewICCHexViewPanel::VhAppViewICCHexViewPanel(VhAppViewICCWindow* owner, VhICCProfile* profile,
                                                   VhICCTag* tag, int32_t mode)
    : VhAppViewICCPanel(owner, profile, tag, VhViewICCOpenHexDump, mode)
{
    m_KeptCommand = VhViewICCHexDump;
}

// Uses the same page commands as the hex editor, but dumps just the tag data, without the eight
// leading type bytes.
void VhAppViewICCHexViewPanel::Refresh()
{
    m_Text = VhString("");
    if (m_Tag)
    {
        int32_t size = 0;
        const uint8_t* data = m_Tag->GetData(&size, 0);
        if (data && size > 0) m_Text = VhHexDump(data, size);
    }
    SendPage(VhViewICCHexDump, m_Text);
}

VhAppViewICCCurvePanel::VhAppViewICCCurvePanel(VhAppViewICCWindow* owner, VhICCProfile* profile,
                                               VhICCTag* tag, int32_t mode)
    : VhAppViewICCPanel(owner, profile, tag, VhViewICCOpenCurve, mode)
{
}

void VhAppViewICCCurvePanel::Refresh()
{
    auto* curve = m_Tag ? static_cast<VhICCCurveTag*>(m_Tag->CastTo("VhICCCurveTag")) : nullptr;
    // A tag that isn't a curve sends nothing, so the page is left as it was.
    if (!curve) return;
    // The colour is sent ahead of the curve it belongs to; the multi-channel view keeps the same
    // order.
    SendPage(VhViewICCGraphCurveColor, ViewICCCurveColor(m_Tag->GetSignature()));
    VhVector values;
    curve->GetCurve(values, 0.0, 1.0);
    SendPage(VhViewICCGraphCurve, VhViewICCCurveText(values));
}

VhAppViewICCMFTCurvesPanel::VhAppViewICCMFTCurvesPanel(VhAppViewICCWindow* owner,
                                                       VhICCProfile* profile, VhICCTag* tag,
                                                       int32_t mode)
    : VhAppViewICCPanel(owner, profile, tag, VhViewICCOpenMFTCurves, mode)
{
}

void VhAppViewICCMFTCurvesPanel::Refresh()
{
    SendPage(VhViewICCGraphBeginUpdate, VhString(""));
    const VhString signature = VhString().SetFourCC(GetTagSignature());
    const bool backward = signature.Find("B2A") >= 0;
    // A B2A tag goes from connection space to device, other tags are taken as the reverse. So the
    // output curves of B2A0 and the input curves of A2B0 get device channel colours, while the
    // opposite sides get those of the connection space.
    const bool deviceSide = m_Mode == VhViewICCModeOutputCurves ? backward : !backward;
    const VhICCHeader& header = m_Profile->GetHeader();
    const uint32_t colorType = deviceSide ? header.colorSpace : header.pcs;
    const int32_t channels = GetChannelCount();
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        SendPage(VhViewICCGraphCurveColor, VhChannelColorText(channel, colorType));
        VhVector values;
        GetCurve(values, channel);
        SendPage(VhViewICCGraphCurve, VhViewICCCurveText(values));
    }
}

// Video-card gamma has three channels whatever the mode. For LUT tags, a mode other than input
// curves counts the output channels.
int32_t VhAppViewICCMFTCurvesPanel::GetChannelCount()
{
    if (!m_Tag) VH_THROW_MSG(VhInvalidICCTag, "The curves view has no tag");
    if (m_Tag->GetType() == VhICCTypeVideoCardGamma) return 3;
    auto* lut = static_cast<VhICCLutTag*>(m_Tag->CastTo("VhICCLutTag"));
    if (!lut) VH_THROW_MSG(VhInvalidICCTag, "The tag has no curves");
    return m_Mode == VhViewICCModeInputCurves ? lut->GetInputChannels() : lut->GetOutputChannels();
}

void VhAppViewICCMFTCurvesPanel::GetCurve(VhVector& out, int32_t channel)
{
    if (!m_Tag) VH_THROW_MSG(VhInvalidICCTag, "The curves view has no tag");
    if (m_Tag->GetType() == VhICCTypeVideoCardGamma)
        GetGammaCurve(out, channel, m_Tag);
    else
        GetLutCurve(out, channel, static_cast<VhICCLutTag*>(m_Tag->CastTo("VhICCLutTag")));
}

// Parses the whole tag on each call and picks one ramp, so channel must be 0 to 2. Values are
// brought from 0..65535 down to 0..1, the range LUT curves use as well.
void VhAppViewICCMFTCurvesPanel::GetGammaCurve(VhVector& out, int32_t channel, VhICCTag* gamma)
{
    if (!gamma) VH_THROW_MSG(VhInvalidICCTag, "The curves view has no gamma tag");
    int32_t size = 0;
    const uint8_t* data = gamma->GetData(&size, 0);
    VhVector ramps[3];
    VhReadVideoCardGammaRamps(data, size, ramps);
    const VhVector& ramp = ramps[channel];
    out = VhVector(ramp.GetSize());
    for (int32_t i = 0; i < ramp.GetSize(); ++i)
        out.GetValueRef(i) = ramp.GetValue(i) / 65535.0;
}

// Reads one channel's curve scaled to 0..1. channel must be below the channel count of the side
// chosen by the mode, as GetChannelCount reports it.
void VhAppViewICCMFTCurvesPanel::GetLutCurve(VhVector& out, int32_t channel, VhICCLutTag* lut)
{
    if (!lut) VH_THROW_MSG(VhInvalidICCTag, "The curves view has no LUT tag");
    const bool input = m_Mode == VhViewICCModeInputCurves;
    const int32_t entries = input ? lut->GetInputEntries() : lut->GetOutputEntries();
    const int32_t channels = input ? lut->GetInputChannels() : lut->GetOutputChannels();
    const bool eightBit = lut->GetType() == VhICCTypeLut8;
    out = VhVector(entries);
    // The entry calls work on a whole row, one code per channel, so the buffers are sized by the
    // channel count although a single code is taken from each row.
    std::vector<uint8_t> codes8(size_t(channels) + 1);
    std::vector<uint16_t> codes16(size_t(channels) + 1);
    for (int32_t k = 0; k < entries; ++k)
    {
        double value;
        if (eightBit)
        {
            if (input)
                lut->InputEntry8(k, codes8.data(), false);
            else
                lut->OutputEntry8(k, codes8.data(), false);
            // Lut8 codes divide by 255, so 51 gives 0.2; other LUT types are read as 16-bit codes
            // and divide by 65535.
            value = codes8[size_t(channel)] / 255.0;
        }
        else
        {
            if (input)
                lut->InputEntry16(k, codes16.data(), false);
            else
                lut->OutputEntry16(k, codes16.data(), false);
            value = codes16[size_t(channel)] / 65535.0;
        }
        out.GetValueRef(k) = value;
    }
}

// The header is not a tag, so the base gets a null tag and GetTagSignature returns 0 for this
// panel.
VhAppViewICCHeaderPanel::VhAppViewICCHeaderPanel(VhAppViewICCWindow* owner, VhICCProfile* profile)
    : VhAppViewICCPanel(owner, profile, nullptr, VhViewICCOpenHeader, VhViewICCModeHeader)
{
    m_KeptCommand = VhViewICCHeader;
}

void VhAppViewICCHeaderPanel::Refresh()
{
    m_Text = VhString("");
    if (m_Profile)
        m_Text = ViewICCPrintedText([this](VhXStream& out) { m_Profile->WriteHeaderText(out); });
    SendPage(VhViewICCHeader, m_Text);
}

void VhAppViewICCHeaderPanel::Commit()
{
    FetchPageText();
    std::string lines;
    const char* text = m_Text.CStr();
    for (int32_t i = 0; i < m_Text.Length(); ++i)
    {
        // Line ends are reduced to a single '\n' before parsing: "a\r\nb\rc" becomes "a\nb\nc".
        // Skipping the '\n' after a '\r' avoids an extra empty line.
        if (text[i] == '\r')
        {
            lines += '\n';
            if (i + 1 < m_Text.Length() && text[i + 1] == '\n') ++i;
        }
        else
            lines += text[i];
    }
    if (m_Profile) m_Profile->ReadHeaderText(VhString(lines.c_str(), int32_t(lines.size())));
    // Prints the header again from the profile, so the page shows what was actually stored, not
    // what was typed.
    Refresh();
}
