/*
 * Packs the columns of a colour matrix into the floats a patch pane draws from and sends them to
 * the user interface. SetData is the main path: it encodes, settles the layout and sends, in that
 * order, because the layout depends on the new patch count and the message carries both layout and
 * data. On its way to RGB a colour can pass the channel view, the colour transform, the profile
 * and the monitor transform. Setting any of these changes stored state only; patches already
 * encoded keep their colours until the next encoding.
 */
#include "VhAppColorFrame.h"

#include "VhAppWindowTools.h"
#include "VhColorChannelTrafo.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDisplayTrafoSource.h"
#include "VhError.h"
#include "VhICCProfile.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t FloatsPerPatch = 6;
constexpr int32_t BytesPerPatch = FloatsPerPatch * 4;

void AppendFloat(std::string& out, double value)
{
    // Taking the lowest byte first gives the same order on every host: 1.0 has the bits 0x3F800000
    // and is written as 00 00 80 3F.
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    for (int32_t i = 0; i < 4; ++i, bits >>= 8)
        out.push_back(static_cast<char>(bits & 0xFF));
}

bool IsLabLike(VhColorType type)
{
    return type == VhColorTypeLab || type == VhColorTypeJab || type == VhColorTypeLcs ||
           type == VhColorTypeLuv;
}

void ReleaseChecked(VhObject*& object)
{
    if (!object) return;
    object->Release();
    object = nullptr;
}
} // namespace

VhString VhColorFrameMessageText(const VhString& data)
{
    return data.ToHex();
}

VhAppColorFrame::VhAppColorFrame(int32_t window, int32_t messageId, int32_t flags)
    : m_Window(window), m_MessageId(messageId), m_Flags(flags),
      m_ChannelTrafo(new VhColorChannelTrafo())
{
}

VhAppColorFrame::~VhAppColorFrame()
{
    // ReleaseChecked takes a reference to a VhObject pointer, which a member of a derived pointer
    // type cannot bind to, hence the local copies.
    VhObject* channel = m_ChannelTrafo;
    VhObject* profile = m_Profile;
    VhObject* profileTrafo = m_ProfileTrafo;
    VhObject* display = m_DisplayTrafo;
    VhObject* color = m_ColorTrafo;
    ReleaseChecked(color);
    ReleaseChecked(channel);
    ReleaseChecked(profile);
    ReleaseChecked(profileTrafo);
    ReleaseChecked(display);
}

void VhAppColorFrame::Bind(int32_t window, int32_t messageId, int32_t flags)
{
    m_Window = window;
    m_MessageId = messageId;
    m_Flags = flags;
}

void VhAppColorFrame::SetData(const VhMatrix& matrix, int32_t layoutRequest)
{
    // A layout chosen for another patch count no longer fits; 0 makes SetLayout compute a new one
    // even for request 0. With an unchanged count, request 0 keeps the present layout.
    if (matrix.GetCols() != m_PatchCount) m_Layout = 0;
    EncodePatches(m_Data, matrix);
    m_PatchCount = matrix.GetCols();
    SetLayout(layoutRequest);
    Send();
}

int32_t VhAppColorFrame::SetLayout(int32_t request)
{
    if (m_Layout != 0 && (request == 0 || request == m_Layout)) return m_Layout;
    m_Layout = ComputeLayout(request, m_PatchCount);
    return m_Layout;
}

int32_t VhAppColorFrame::ComputeLayout(int32_t request, int32_t patchCount)
{
    // A request is held within -n..n: for 24 patches, 40 becomes 24 per row and -40 becomes 24
    // rows. A result of 0, as for a request without patches, becomes 1.
    const int32_t n = std::abs(patchCount);
    int32_t layout = request != 0 ? VhMedian3Int(request, -n, n) : VhGuessRowLength(n);
    return layout == 0 ? 1 : layout;
}

int32_t VhAppColorFrame::GetLayout() const
{
    return m_Layout;
}

int32_t VhAppColorFrame::GetLayoutSize() const
{
    return std::abs(m_Layout);
}

int32_t VhAppColorFrame::GetColumns() const
{
    if (m_Layout > 0) return m_Layout;
    // The division rounds up so that a partly filled column counts: 10 patches in 4 rows need (10
    // + 3) / 4 = 3 columns.
    const int32_t rows = std::abs(m_Layout);
    return rows == 0 ? 0 : (m_PatchCount + rows - 1) / rows;
}

int32_t VhAppColorFrame::GetRows() const
{
    if (m_Layout < 0) return -m_Layout;
    return m_Layout == 0 ? 0 : (m_PatchCount + m_Layout - 1) / m_Layout;
}

void VhAppColorFrame::SetChannel(int32_t channel)
{
    m_ChannelView = channel >= 0;
    if (m_ChannelView) m_ChannelTrafo->CycleChannel(channel);
}

void VhAppColorFrame::SetChannelMode(int32_t mode)
{
    if (mode < 0)
        m_ChannelTrafo->SetMode(m_ChannelTrafo->GetMode() == 0 ? 1 : 0);
    else
        m_ChannelTrafo->SetMode(mode);
}

void VhAppColorFrame::SetProfile(VhICCProfile* profile, bool adopt)
{
    // Retaining before the old profile is released keeps the object alive when the same profile is
    // set again. The transform built from the old profile goes too; DisplayColor builds the next
    // one on demand.
    if (profile && !adopt) profile->Retain();
    VhObject* previous = m_Profile;
    VhObject* previousTrafo = m_ProfileTrafo;
    m_Profile = profile;
    m_ProfileTrafo = nullptr;
    ReleaseChecked(previous);
    ReleaseChecked(previousTrafo);
}

VhICCProfile* VhAppColorFrame::GetProfile() const
{
    return m_Profile;
}

bool VhAppColorFrame::SetMonitor(int32_t index)
{
    // The index starts at -1, so the first index from 0 on gets through. Without a display source
    // the index is still stored, and DisplayColor leaves out the monitor step.
    if (index == m_Monitor) return false;
    VhTrafo* display = nullptr;
    if (VhDisplayTrafoSource* source = VhGetDisplayTrafoSource())
        display = source->CreateDisplayTrafo(index);
    VhObject* previous = m_DisplayTrafo;
    m_DisplayTrafo = display;
    m_Monitor = index;
    ReleaseChecked(previous);
    return true;
}

void VhAppColorFrame::Send()
{
    VhUIMessageGuard::SendToUserInterface(
        VhCommMessage(m_MessageId, m_Window, m_Layout, VhColorFrameMessageText(m_Data), m_Flags));
}

void VhAppColorFrame::SetColorTrafo(VhTrafo* trafo)
{
    VhObject* previous = m_ColorTrafo;
    m_ColorTrafo = trafo;
    ReleaseChecked(previous);
}

VhVector VhAppColorFrame::DisplayColor(const VhVector& color)
{
    VhVector d = color;
    if (m_ColorTrafo && d.GetType() == m_ColorTrafo->GetSrcType()) d = m_ColorTrafo->Apply(d);
    if (m_Profile)
    {
        const VhColorType space = static_cast<VhColorType>(m_Profile->GetHeader().colorSpace);
        if (d.GetType() == VhColorTypeCMYK && VhIsNColorType(space) &&
            VhColorTypeChannels(space) > 3)
            d = VhConvertColor(space, d);
        // The profile handles only colours of its own space; a header space of 0 accepts every
        // type.
        if (space == 0 || space == d.GetType())
        {
            if (!m_ProfileTrafo)
                m_ProfileTrafo =
                    m_Profile->CreateDeviceToPCSTrafo(VhICCHeaderIntent, VhICCOwnTables, nullptr);
            d = m_ProfileTrafo->Apply(d);
        }
    }
    // A device colour that no step has converted skips the monitor transform and goes straight to
    // the RGB conversion.
    if (m_DisplayTrafo && VhIsCIEColorType(d.GetType())) d = m_DisplayTrafo->Apply(d);
    return VhConvertColor(VhColorTypeRGB, d);
}

VhString& VhAppColorFrame::EncodePatches(VhString& out, const VhMatrix& matrix)
{
    out = VhString();
    if (!VhIsKnownColorType(matrix.GetType())) return out;
    if (m_Monitor < 0) SetMonitor(0);
    std::string bytes;
    bytes.reserve(size_t(matrix.GetCols()) * BytesPerPatch);
    for (int32_t i = 0; i < matrix.GetCols(); ++i)
    {
        VhVector a = matrix.GetColumn(i);
        if (m_ChannelView) a = m_ChannelTrafo->Apply(a);
        const VhVector rgb = DisplayColor(a);
        for (int32_t c = 0; c < 3; ++c)
            AppendFloat(bytes, rgb.Get(c));

        VhColorType type = a.GetType();
        // Spectra have no position of their own here, so they are placed by their Lab values.
        if (VhIsSpectralColorType(type))
        {
            a = VhConvertColor(VhColorTypeLab, a);
            type = VhColorTypeLab;
        }
        if (IsLabLike(type))
        {
            // Components 1 and 2 come first, centred on 0.5: 40 gives 40 * 0.005 + 0.5 = 0.7.
            // Component 0 goes last, 50 becoming 0.5.
            AppendFloat(bytes, a.Get(1) * 0.005 + 0.5);
            AppendFloat(bytes, a.Get(2) * 0.005 + 0.5);
            AppendFloat(bytes, a.Get(0) * 0.01);
        }
        else if (type == VhColorTypeXYZ)
        {
            for (int32_t c = 0; c < 3; ++c)
                AppendFloat(bytes, a.Get(c) * 0.01);
        }
        else
        {
            // Only a three-component colour is placed by its own values; another size, such as
            // CMYK, is placed by its display RGB.
            const VhVector norm = VhConvertColor(VhColorClassNorm, a.GetSize() == 3 ? a : rgb);
            for (int32_t c = 0; c < 3; ++c)
                AppendFloat(bytes, c < norm.GetSize() ? norm.Get(c) : 0.0);
        }
    }
    out.AssignBytes(bytes.data(), int32_t(bytes.size()), true);
    return out;
}
