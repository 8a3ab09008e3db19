/*
 * Keeps one current colour and sends the UI its text in a list of colour types whenever the colour
 * or the white base changes. UI messages either replace the colour or set the white on the
 * converter that the conversions share, and both paths end in SendConversions. The type of the
 * field last typed into is remembered so that its text is not overwritten, and it stays remembered
 * until another field is typed into or SetColor is called.
 */
#include "VhAppColorCalcWindow.h"

#include "VhAppWindowTools.h"
#include "VhColorDifference.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"

#include <array>

namespace
{
constexpr int32_t kColorCalcOpen = 6000;

const std::array<VhColorType, 11> kColorCalcOutputs = {
    VhColorTypeKelv, VhColorTypeXYZ, VhColorTypeYxy, VhColorTypeYuv,
    VhColorTypeLab,  VhColorTypeLCh, VhColorTypeLuv, VhColorTypeLChu,
    VhColorTypeRGB,  VhColorTypeHLS, VhColorTypeHSV};

struct ColorCalcWhiteBase
{
    double x, y, z;
    const char* name;
};

const std::array<ColorCalcWhiteBase, 4> kColorCalcWhiteBases = {{{96.42, 100, 82.49, "D50"},
                                                                 {95.04, 100, 108.89, "D65"},
                                                                 {109.85, 100, 35.58, "A"},
                                                                 {100, 100, 100, "Uniform"}}};

VhVector ColorCalcWhite(const ColorCalcWhiteBase& white)
{
    return VhVector(3, VhColorTypeXYZ, white.x, white.y, white.z);
}

// The colour in the output type with its temperature's distance for 'kelv'; empty when the colour
// cannot be converted.
VhString ColorCalcText(VhDefaultColorTrafo& converter, VhColorType type, const VhVector& color)
{
    try
    {
        if (color.GetSize() == 0) return VhString("");
        VhVector result;
        converter.ConvertColor(result, type, color);
        VhString text = VhFormatColor(result, nullptr, 0);
        if (type == VhColorTypeKelv)
        {
            // Neither conversion is given the converter, so the chosen white base enters the
            // distance only through the result.
            const VhVector xyz = VhConvertColor(VhColorTypeXYZ, color);
            VhVector tc = VhConvertColor(VhColorTypeXYZ, result);
            // Brings the temperature's colour to the same Y, so that a difference in brightness
            // does not count. With Y 50 for the colour and 100 for the temperature, the factor is
            // 0.5. A Y of zero cannot be scaled and is left alone.
            if (tc.GetValue(1) > 0) tc.Scale(xyz.GetValue(1) / tc.GetValue(1));
            const double distance = VhColorDifference(VhColorDifference::AB).Difference(xyz, tc);
            text += VhString::Format(" (%.2f dE)", distance);
        }
        return text;
    }
    catch (const VhError&)
    {
        // The error stops here so that one type that cannot be reached does not keep
        // SendConversions from sending the others.
        return VhString("");
    }
}
} // namespace

VhAppColorCalcWindow::VhAppColorCalcWindow()
    : VhCommObject(0, true), m_Converter(new VhDefaultColorTrafo(), true)
{
    SetPartner(GetHandle());
}

void VhAppColorCalcWindow::Open()
{
    m_Color = ColorCalcWhite(kColorCalcWhiteBases[0]);
    // Sent first, as it announces the handle that the messages after it carry as their address.
    SendToUI(VhCommMessage(kColorCalcOpen, 0, GetHandle(), VhString(""), 0));
    SendToUI(VhCommMessage(VhColorCalculatorWhiteBase, GetHandle(), 0, VhString("D50"), 0));
    for (size_t i = 0; i < kColorCalcWhiteBases.size(); ++i)
    {
        const ColorCalcWhiteBase& white = kColorCalcWhiteBases[i];
        const VhString text =
            VhFormatColor(ColorCalcWhite(white), nullptr, 0) + " " + VhString(white.name);
        SendToUI(VhCommMessage(VhColorCalculatorWhiteBase, GetHandle(), int32_t(i), text, 0));
    }
    SendConversions();
}

void VhAppColorCalcWindow::SetColor(const VhVector& color)
{
    // Without a typed field there is nothing to spare, so the field edited last is refreshed too.
    m_EnteredType = 0;
    m_Color = color;
    SendConversions();
}

void VhAppColorCalcWindow::SendConversions()
{
    for (const VhColorType type : kColorCalcOutputs)
    {
        // After typing into Lab, the other ten texts are sent and the Lab field keeps what the
        // user wrote.
        if (type == m_EnteredType) continue;
        SendToUI(VhCommMessage(VhColorCalculatorStr, GetHandle(), int32_t(type),
                               ColorCalcText(*m_Converter, type, m_Color), 0));
    }
}

void VhAppColorCalcWindow::SetWhiteBase(const VhString& text)
{
    VhVector white;
    try
    {
        white = VhParseColor(VhColorTypeXYZ, text, false);
    }
    catch (const VhError&)
    {
        // A text that fails to parse ends in the same early return as an empty one, and the
        // converter keeps its previous white.
        white = VhVector();
    }
    if (white.GetSize() == 0 || !VhIsKnownColorType(white.GetType())) return;
    // An emission spectrum is set as the illuminant itself; other types are reduced to an XYZ
    // white.
    if (white.GetType() == VhColorTypeEmis)
        m_Converter->SetIlluminant(white, 0);
    else
        m_Converter->SetWhite(VhConvertColor(VhColorTypeXYZ, white), true);
}

int32_t VhAppColorCalcWindow::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        VhCloseWindowModel(this);
        break;
    case VhColorCalculatorStr:
    {
        m_EnteredType = VhColorType(message.GetValue1());
        VhVector color;
        color.Parse(message.GetText());
        // Set after parsing, so the type comes from the field named in the message.
        color.SetType(m_EnteredType);
        m_Color = color;
        SendConversions();
        break;
    }
    case VhColorCalculatorWhiteBase:
        SetWhiteBase(message.GetText());
        // The entered type is still in force here: the typed numbers stand and the other fields
        // are recalculated for the new white.
        SendConversions();
        break;
    default:
        break;
    }
    return 0;
}
