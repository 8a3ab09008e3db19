/*
 * Turns the profile header into lines of label, tab and value, and takes edited lines back into
 * it. Reading looks up each label on its own, so the lines may come in another order, and a field
 * whose line is absent keeps its value. Size and profile ID are written for information and not
 * read back. The labels on both sides have to match, as they are the only link between text and
 * fields.
 */
#include "VhICCProfile.h"

#include "VhNumEncoding.h"
#include "VhVector.h"
#include "VhXStream.h"

#include <cstdio>

namespace
{
VhString FourCC(uint32_t code)
{
    VhString text;
    return text.SetFourCC(code);
}

// The first four characters, blanks added to a shorter value.
uint32_t Signature(const VhString& value)
{
    // "RGB" gives 'RGB ', 0x52474220; characters after the fourth are ignored. The cast to uint8_t
    // keeps a character above 127 from spreading its sign over the other bytes.
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < value.Length() ? static_cast<uint8_t>(value[i]) : uint8_t(' '));
    return code;
}

// Leaves out untouched when the text does not start with a hex number, so callers test the result
// before they use it.
bool Hex(const VhString& value, uint32_t& out)
{
    unsigned long number = 0;
    if (std::sscanf(value.CStr(), "%lx", &number) != 1) return false;
    out = static_cast<uint32_t>(number);
    return true;
}
} // namespace

// The value is what stands between the first tab after the label and the next line end: "PCS:",
// blanks, a tab and "Lab " give "Lab " with its blank. On failure value is empty.
bool VhFindHeaderValue(const VhString& text, const char* label, VhString& value)
{
    value = VhString();
    const int32_t at = text.Find(label);
    if (at < 0) return false;
    const int32_t tab = text.Find("\t", at);
    if (tab < 0) return false;
    const int32_t end = text.Find("\n", tab);
    // An empty value counts as missing, and so does a last line without a line end.
    if (end < 0 || end == tab + 1) return false;
    value = text.Mid(tab + 1, end - tab - 1);
    return true;
}

void VhICCProfileBasic::WriteHeaderText(VhXStream& out)
{
    const VhICCHeader& h = m_Header;
    VhString text;
    text += VhString::Format("Size:            \t%u\n", h.size);
    text += VhString::Format("CMM:             \t%s\n", FourCC(h.cmm).CStr());
    text += VhString::Format("Version:         \t%08x\n", h.version);
    text += VhString::Format("Device Class:    \t%s\n", FourCC(h.deviceClass).CStr());
    text += VhString::Format("Color Space:     \t%s\n", FourCC(h.colorSpace).CStr());
    text += VhString::Format("PCS:             \t%s\n", FourCC(h.pcs).CStr());
    text += VhString::Format("Date:            \t%d-%d-%d %02d:%02d:%02d\n", h.date[0], h.date[1],
                             h.date[2], h.date[3], h.date[4], h.date[5]);
    text += VhString::Format("Magic:           \t%s\n", FourCC(h.magic).CStr());
    text += VhString::Format("Platform:        \t%s\n", FourCC(h.platform).CStr());
    text += VhString::Format("Flags:           \t%08x\n", h.flags);
    text += VhString::Format("Manufacturer:    \t%08x\n", h.manufacturer);
    text += VhString::Format("Model:           \t%08x\n", h.model);
    text += VhString::Format("Attributes:      \t%08x %08x\n", h.attributes[0], h.attributes[1]);
    text += VhString::Format("RenderingIntent: \t%d\n", static_cast<int32_t>(h.renderingIntent));
    // The illuminant is stored in 16.16 fixed point: 63190 / 65536 prints as 0.964203.
    text += VhString::Format("Illuminant:      \t%f %f %f\n", h.illuminant[0] / 65536.0,
                             h.illuminant[1] / 65536.0, h.illuminant[2] / 65536.0);
    text += VhString::Format("Creator:         \t%s\n", FourCC(h.creator).CStr());
    text += "Profile ID:      \t";
    for (uint8_t byte : h.profileID)
        text += VhString::Format("%02X", byte);
    text += "\n";
    out.WriteText(text.CStr());
}

void VhICCProfileBasic::ReadHeaderText(const VhString& text)
{
    // Edits go into a copy that is assigned at the end, so an exception on the way leaves the
    // profile's header unchanged.
    VhICCHeader h = m_Header;
    VhString value;
    uint32_t number = 0;
    if (VhFindHeaderValue(text, "CMM:", value)) h.cmm = Signature(value);
    if (VhFindHeaderValue(text, "Device Class:", value)) h.deviceClass = Signature(value);
    if (VhFindHeaderValue(text, "Color Space:", value)) h.colorSpace = Signature(value);
    if (VhFindHeaderValue(text, "PCS:", value)) h.pcs = Signature(value);
    // The second test guards number, which may still hold the value of an earlier field.
    if (VhFindHeaderValue(text, "Manufacturer:", value) && Hex(value, number))
        h.manufacturer = number;
    if (VhFindHeaderValue(text, "RenderingIntent:", value))
        h.renderingIntent = static_cast<uint32_t>(value.ToLong());
    if (VhFindHeaderValue(text, "Creator:", value)) h.creator = Signature(value);
    if (VhFindHeaderValue(text, "Magic:", value)) h.magic = Signature(value);
    if (VhFindHeaderValue(text, "Model:", value) && Hex(value, number)) h.model = number;
    if (VhFindHeaderValue(text, "Platform:", value)) h.platform = Signature(value);
    if (VhFindHeaderValue(text, "Date:", value))
    {
        VhDateTime date;
        date.Parse(value);
        // In the order of the header's date array, which is also the order WriteHeaderText prints.
        const int32_t fields[6] = {date.year, date.month,  date.day,
                                   date.hour, date.minute, date.second};
        for (int32_t i = 0; i < 6; ++i)
            h.date[i] = static_cast<uint16_t>(fields[i]);
    }
    if (VhFindHeaderValue(text, "Illuminant:", value))
    {
        VhVector xyz;
        xyz.Parse(value);
        // With any other number of components the old illuminant stays.
        if (xyz.GetSize() == 3)
            for (int32_t i = 0; i < 3; ++i)
                h.illuminant[i] = VhDoubleToS15Fixed16(xyz[i]);
    }
    if (VhFindHeaderValue(text, "Version:", value) && Hex(value, number)) h.version = number;
    if (VhFindHeaderValue(text, "Flags:", value) && Hex(value, number)) h.flags = number;
    if (VhFindHeaderValue(text, "Attributes:", value))
    {
        unsigned long high = 0;
        unsigned long low = 0;
        // Both words must be readable, or neither is changed, so the attributes are never half
        // replaced.
        if (std::sscanf(value.CStr(), "%lx%lx", &high, &low) == 2)
        {
            h.attributes[0] = static_cast<uint32_t>(high);
            h.attributes[1] = static_cast<uint32_t>(low);
        }
    }
    m_Header = h;
}
