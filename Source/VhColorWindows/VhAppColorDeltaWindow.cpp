/*
 * Compares a reference with a sample under a white base and sends the UI a detailed text and four
 * headline figures. VhCompareColors does the calculation from its arguments alone, while the
 * window keeps the three colours and has SendDifference work everything out again after a change
 * to them. Typed texts come in through HandleMessage and are not echoed, whereas callers of the
 * setters decide whether the field is rewritten.
 */
#include "VhAppColorDeltaWindow.h"

#include "VhAppWindowTools.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhSpectral.h"

#include <array>

namespace
{
constexpr int32_t kColorDeltaOpen = 6010;
const char* const kColorDeltaFieldFormat = "%4.1f ";

const std::array<int32_t, 14> kColorDeltaMetrics = {
    VhColorDifference::LCh,        VhColorDifference::E2000,      VhColorDifference::JCh,
    VhColorDifference::E94,        VhColorDifference::DIN99,      VhColorDifference::DIN99d,
    VhColorDifference::E94Kuehni,  VhColorDifference::CMC11,      VhColorDifference::CMC21,
    VhColorDifference::Lcsh,       VhColorDifference::Perceptual, VhColorDifference::Colorimetric,
    VhColorDifference::Saturation, VhColorDifference::Test};

// Decides whether VhCompareColors may use the colours as they are. Plain XYZ is not in the list,
// so it is first converted to Lab under the white base.
bool ColorDeltaIsLabFamily(VhColorType type)
{
    for (const VhColorType lab :
         {VhColorTypeLab, VhColorTypeLabX, VhColorTypeLCh, VhColorTypeLChu, VhColorTypeJab,
          VhColorTypeJCh, VhColorTypeLuv, VhColorTypeLcs, VhColorTypeLcsh, VhColorTypeXYZN})
        if (type == lab) return true;
    return false;
}

bool ColorDeltaIsSpectral(VhColorType type)
{
    return type == VhColorTypeRefl || type == VhColorTypeTran || type == VhColorTypeEmis ||
           type == VhColorTypeDens;
}

VhString ColorDeltaComponents(const VhVector& components)
{
    VhString text;
    for (int32_t i = 0; i < components.GetSize(); ++i)
        text += VhString::Format("%5.2f ", components.GetValue(i));
    // Each value is followed by a blank, so the last one has to be trimmed.
    return text.Trim(" ", false, true);
}
} // namespace

// With an empty reference or sample the result is returned as constructed. A known white base
// leads to the full set of metrics; any other gives the raw distance alone.
VhColorDeltaResult VhCompareColors(const VhVector& reference, const VhVector& sample,
                                   const VhVector& whiteBase)
{
    VhColorDeltaResult result;
    if (reference.GetSize() == 0 || sample.GetSize() == 0) return result;
    // A first raw distance, kept if the conversion below fails. Type 0 is accepted beside any
    // other type: Lab against an untyped colour of three values is measured, Lab against XYZ is
    // not.
    if (reference.GetSize() == sample.GetSize() &&
        !(reference.GetType() && sample.GetType() && reference.GetType() != sample.GetType()))
        result.raw = reference.Distance(sample);
    if (!VhIsKnownColorType(whiteBase.GetType()))
    {
        // Nothing can be converted without a white, so the numbers are compared as they stand and
        // only their count has to agree. The colours (100, 0, 0) and (97, 4, 0) give 5.00.
        if (reference.GetSize() != sample.GetSize())
            VH_THROW_MSG(VhDimMismatch, "The two colours have different numbers of values");
        result.raw = reference.Distance(sample);
        result.text = VhString::Format("Delta-Raw:\t%5.2f\n", result.raw);
        return result;
    }
    try
    {
        VhDefaultColorTrafo converter;
        VhVector ref = reference;
        VhVector smp = sample;
        // One colour outside the Lab family is enough to convert both, so that they meet in the
        // same space. A Lab and an LCh colour skip this step, and the white base then has no
        // effect on the figures.
        if (!ColorDeltaIsLabFamily(ref.GetType()) || !ColorDeltaIsLabFamily(smp.GetType()))
        {
            if (whiteBase.GetType() == VhColorTypeEmis)
                converter.SetIlluminant(whiteBase, 0);
            else
                converter.SetWhite(VhConvertColor(VhColorTypeXYZ, whiteBase), true);
            converter.ConvertColor(ref, VhColorTypeLab, VhVector(reference));
            converter.ConvertColor(smp, VhColorTypeLab, VhVector(sample));
        }
        result.raw = VhColorDifference(VhColorDifference::Raw).Difference(ref, smp);
        result.e76 = VhColorDifference(VhColorDifference::E76).Difference(ref, smp);
        result.e94 = VhColorDifference(VhColorDifference::E94).Difference(ref, smp);
        result.e2000 = VhColorDifference(VhColorDifference::E2000).Difference(ref, smp);
        for (const auto& [type, name] :
             {std::pair<VhColorType, const char*>{VhColorTypeLab, "Lab"}, {VhColorTypeLcs, "Lcs"}})
        {
            if (type == VhColorTypeLcs) result.text += "\n";
            result.text +=
                VhString::Format("Reference:\t%s (%s)\n",
                                 VhFormatColor(VhConvertColor(type, ref), nullptr, 0).CStr(), name);
            result.text +=
                VhString::Format("Sample:\t\t%s (%s)\n",
                                 VhFormatColor(VhConvertColor(type, smp), nullptr, 0).CStr(), name);
        }
        result.text += "\n";
        // Uses the original arguments, because ref and smp may have been reduced to Lab by now and
        // no longer hold the spectra. Both colours have to be spectral.
        if (ColorDeltaIsSpectral(reference.GetType()) && ColorDeltaIsSpectral(sample.GetType()))
            result.text += VhString::Format(
                "\nMetamerism:\t%5.1f\n",
                VhColorDifference(VhColorDifference::Metamerism).Difference(reference, sample));
        result.text += "\n";
        for (const int32_t metric : kColorDeltaMetrics)
        {
            VhColorDifference difference(metric);
            VhVector components;
            // The total is derived from these same components, so the figure and the values in
            // brackets belong together.
            difference.DeltaComponents(components, ref, smp);
            result.text +=
                VhString::Format("%s:\t%5.2f (%s)\n", VhColorDifference::TypeName(metric),
                                 difference.DeltaFromComponents(components),
                                 ColorDeltaComponents(components).CStr());
        }
    }
    catch (const VhError&)
    {
    }
    // After a caught error this returns whatever was filled in before it: a metric that fails in
    // the loop leaves the headline figures and the earlier lines in place.
    return result;
}

// Reference and sample start as the same Lab white, so the first difference shown is zero.
VhAppColorDeltaWindow::VhAppColorDeltaWindow()
    : VhCommObject(0, true), m_Reference(3, VhColorTypeLab, 100, 0, 0),
      m_Sample(3, VhColorTypeLab, 100, 0, 0), m_WhiteBase(VhDaylight5000Spectrum())
{
    SetPartner(GetHandle());
}

// The colour type travels in the same message value from which HandleMessage reads the type of a
// typed text.
void VhAppColorDeltaWindow::SendColor(int32_t command, const VhVector& color, const char* format)
{
    SendToUI(VhCommMessage(command, GetHandle(), int32_t(color.GetType()),
                           VhFormatColor(color, format, 0), 0));
}

void VhAppColorDeltaWindow::Open()
{
    SendToUI(VhCommMessage(kColorDeltaOpen, 0, GetHandle(), VhString(""), 0));
    SendColor(VhColorDeltaRefColor, m_Reference, kColorDeltaFieldFormat);
    SendColor(VhColorDeltaSampleColor, m_Sample, kColorDeltaFieldFormat);
    // The default white base is shown by name. Sending it through SetWhiteBase would write out its
    // values instead.
    SendToUI(VhCommMessage(VhColorDeltaWhiteBase, GetHandle(), 0, VhString("D50"), 0));
    SendDifference();
}

void VhAppColorDeltaWindow::SetReference(const VhVector& color, bool send)
{
    m_Reference = color;
    // Callers pass false when the field already shows the colour. The difference is sent either
    // way.
    if (send) SendColor(VhColorDeltaRefColor, m_Reference, kColorDeltaFieldFormat);
    SendDifference();
}

void VhAppColorDeltaWindow::SetSample(const VhVector& color, bool send)
{
    m_Sample = color;
    if (send) SendColor(VhColorDeltaSampleColor, m_Sample, kColorDeltaFieldFormat);
    SendDifference();
}

void VhAppColorDeltaWindow::SetWhiteBase(const VhVector& color, bool send)
{
    m_WhiteBase = color;
    if (send) SendColor(VhColorDeltaWhiteBase, m_WhiteBase, kColorDeltaFieldFormat);
    // Tells the UI whether there is a white base to work with, whatever the send flag says. An
    // empty colour is accepted here and reported as "0".
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), VhColorDeltaWhiteBase,
                           VhString(m_WhiteBase.GetSize() > 0 ? "1" : "0"), 0));
    SendDifference();
}

void VhAppColorDeltaWindow::SendDifference()
{
    // Calculated before anything is sent, so a VhDimMismatch goes to the caller with no message
    // out, although the new colour is already stored.
    const VhColorDeltaResult result = VhCompareColors(m_Reference, m_Sample, m_WhiteBase);
    SendToUI(VhCommMessage(VhColorDeltaDifference, GetHandle(), 0, result.text, 0));
    const std::array<std::pair<int32_t, VhString>, 4> headlines = {
        {{VhColorDifference::Raw, VhString::Format("%5.2fdE (Raw)", result.raw)},
         {VhColorDifference::E76, VhString::Format("%5.2fdE (76)", result.e76)},
         {VhColorDifference::E94, VhString::Format("%5.2fdE (94)", result.e94)},
         {VhColorDifference::E2000, VhString::Format("%5.2fdE (2000)", result.e2000)}}};
    // The headlines share the command of the detailed text and carry the constant of their metric
    // as the value.
    for (const auto& [id, text] : headlines)
        SendToUI(VhCommMessage(VhColorDeltaDifference, GetHandle(), id, text, 0));
}

namespace
{
// A text that does not parse gives an empty colour.
VhVector ColorDeltaParse(int32_t type, const VhString& text)
{
    try
    {
        return VhParseColor(VhColorType(type), text, false);
    }
    catch (const VhError&)
    {
        return VhVector();
    }
}
} // namespace

int32_t VhAppColorDeltaWindow::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        VhCloseWindowModel(this);
        break;
    case VhWindowMoved:
        // Only stored here; the measuring window uses it to choose the display transform.
        m_MonitorIndex = message.GetValue1();
        break;
    case VhColorDeltaRefColor:
        // Stored without sending the field back, which would disturb the user's typing. A text
        // that does not parse empties the reference, and VhCompareColors then returns early.
        m_Reference = ColorDeltaParse(message.GetValue1(), message.GetText());
        SendDifference();
        break;
    case VhColorDeltaSampleColor:
        m_Sample = ColorDeltaParse(message.GetValue1(), message.GetText());
        SendDifference();
        break;
    case VhColorDeltaWhiteBase:
    {
        const VhVector white = ColorDeltaParse(message.GetValue1(), message.GetText());
        // Unlike the two colours above, a white base that does not parse is dropped, so a
        // half-typed entry leaves the previous white in force.
        if (white.GetSize() > 0) SetWhiteBase(white, false);
        break;
    }
    default:
        break;
    }
    return 0;
}
