/*
 * Prints the gray balance of a device link in up to two columns, each with the curves of a Lab
 * ramp from white to black and a small table for the black point. The input column sends the ramp
 * through the source profile's separation, and the output column passes that result on through the
 * link. The profiles of both sides are looked up as files: without a source transform there is
 * only a message, without a destination the output column lacks its values converted back.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorCell.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhICCTools.h"
#include "VhPDFWriter.h"
#include "VhStandardColors.h"
#include "VhSystem.h"
#include "VhTrafoList.h"
#include "VhXMLWriter.h"

#include <cstdlib>

namespace
{
constexpr int32_t kLinkColumnWidth = 300;

// The installed profile of one side of the link, when its file is there.
VhObjectPtr<VhICCProfile> LinkSideProfile(VhICCProfile& link, bool destination)
{
    VhString path;
    VhFindLinkProfile(path, link, destination, nullptr);
    const VhFileSpec spec(path);
    // Both failures give a null pointer, which the caller takes as a side that is not there.
    if (path.IsEmpty() || !VhSystem::FileExists(spec)) return VhObjectPtr<VhICCProfile>();
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    return profile;
}
} // namespace

void VhICCOutputProfileTest::WriteLinkGrayBalance()
{
    const int32_t size = std::atoi(GetReportOption("DiagramSize", "200").CStr());
    const VhObjectPtr<VhICCProfile> source = LinkSideProfile(m_Profile, false);
    const VhObjectPtr<VhICCProfile> destination = LinkSideProfile(m_Profile, true);

    m_Writer->BeginBlock(VhString());
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Graybalance (Device Link)\n", long(m_SectionCount)),
                      true, false, true);
    // The first turns the Lab ramp into source device colors, the other two turn device colors
    // back into PCS values. A null back transform is allowed and leaves the table without its
    // second row.
    VhObjectPtr<VhTrafo> in;
    VhObjectPtr<VhTrafo> inBack;
    VhObjectPtr<VhTrafo> outBack;
    if (source.Get())
    {
        in = VhObjectPtr<VhTrafo>(source->CreatePCSToDeviceTrafo(0), true);
        inBack =
            VhObjectPtr<VhTrafo>(source->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    }
    if (destination.Get())
        outBack = VhObjectPtr<VhTrafo>(
            destination->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    // In a device link the PCS side of the profile is the output device space, so this yields
    // destination device colors, which outBack can read.
    const VhObjectPtr<VhTrafo> link(m_Profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                    true);
    // The ramp cannot enter the link without this transform. The early exit closes the state and
    // then the block, in reverse order of opening, as the regular end does.
    if (!in.Get())
    {
        m_Writer->Text("No source profile.\n");
        m_Writer->RestoreState();
        m_Writer->EndBlock();
        return;
    }
    m_Writer->Text(
        "The diagrams show the curves for the primaries for a neutral Lab ramp (perceptual).\n\n");

    auto* pdf = static_cast<VhPDFWriter*>(m_Writer->CastTo("VhPDFWriter"));
    // The area is opened before the diagram is drawn, so its height is summed up beforehand. The
    // 20 and 10 are also passed to the diagram call and should change together with it. With size
    // 200 and a writer other than PDF this is 200 + 20 + 0 + 10 = 230.
    const double height = size + 20 + (pdf ? pdf->TextHeight("\n\n") : 0.0) + 10;
    const VhVector white = VhLabWhite();
    const VhVector black = VhLabBlack();
    // Shared by both columns: the ends of the ramp stay, and each column puts in its own
    // transform.
    VhGradientRecord gradient;
    gradient.start = white;
    gradient.end = black;

    // One column: the curves of the ramp through the transform, the strip as stripTrafo prints
    // it, and the black point with what the back transform makes of it.
    const auto column = [&](VhTrafo* trafo, int32_t x, const char* title, VhTrafo* back,
                            const char* type, bool labBack, int32_t endMode)
    {
        m_Writer->BeginArea(kLinkColumnWidth, height, x, -4);
        DrawLinkCurveDiagram(trafo, white, black, size, 20, 10, -2, title, 2, back);
        m_Writer->Text("Black Point:\n");
        // A nested state keeps the table and XML options from reaching the next column.
        m_Writer->SaveState();
        m_Writer->SetOption("TableBorder", "0");
        m_Writer->SetOption("TableCellBorder", "0");
        m_Writer->SetOption("CellWidths", "50 150");
        m_Writer->SetOption("XML.TableName", "GrayBalance");
        m_Writer->SetOption("XML.EntryName", "BlackPoint");
        m_Writer->SetOption("XML.AttList", VhXMLAttribute("type", type));
        m_Writer->SetOption("XML.Flags", "10");
        m_Writer->BeginTable(2);
        const auto row = [this](const VhVector& value)
        {
            m_Writer->TableCell(VhColorTypeName(value.GetType()) + ":");
            VhWriteColorCell(m_Writer, value);
        };
        const VhVector device = trafo->Apply(black);
        row(device);
        if (back)
        {
            // Starts from the device color, not from the Lab black, so the row shows the black
            // that the separation arrives at. With labBack a CIE result such as XYZ is converted
            // to Lab; otherwise it is shown in the type it comes in.
            const VhVector pcs = back->Apply(device);
            row(labBack && VhIsCIEColorType(pcs.GetType()) ? VhConvertColor(VhColorTypeLab, pcs)
                                                           : pcs);
        }
        // The pointer already belongs to the caller's handle, so it is wrapped without the flag
        // that goes with newly created objects.
        gradient.trafo = VhObjectPtr<VhTrafo>(trafo);
        WriteGradientPoints(gradient);
        m_Writer->EndTable();
        m_Writer->RestoreState();
        m_Writer->EndArea(endMode);
    };
    column(in.Get(), -2, "Input", inBack.Get(), "Input", false, 1);
    if (link.Get())
    {
        // The output starts from the source profile's separation of the ramp.
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(in.Get(), link.Get()), true);
        column(chain.Get(), -3, "Output", outBack.Get(), "Output", true, 2);
    }
    m_Writer->RestoreState();
    m_Writer->EndBlock();
}
