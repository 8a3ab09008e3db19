/*
 * Prints the tone linearity, dot gain and gradient sections of the profile report. Each section
 * saves the writer's state before its heading and restores it at the end, so settings made in
 * between do not reach the next section. Linearity and dot gain draw curves over a percent grid
 * and follow them with tables. The gradient section only chooses end colors and a running index;
 * the drawing method turns that index into a column, builds its own transform and writes the
 * gradient's table. The section number is read here, not advanced.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhICCTools.h"
#include "VhMatrix.h"
#include "VhPDFWriter.h"
#include "VhProfileTargetData.h"
#include "VhSystem.h"
#include "VhXMLWriter.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Goes to BeginGraphic as well as to the grid and curve drawing, so that all of them share one
// scale.
constexpr int32_t kLinearityChartSize = 256;
// The gap between two gradient diagrams of a row, in points.
constexpr int32_t kGradientGap = 10;
} // namespace

// The heading and the notes appear even when the profile yields no transform; only the two diagram
// passes depend on it.
void VhICCOutputProfileTest::WriteLinearity()
{
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Linearity\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("Note: The dot gain cannot be estimated seriously from colorimetric data, "
                   "therefore we display the deltaE-76 based deviation from linear primaries.");
    m_Writer->Text("Unlike density curves a dot gain is not desirably for colorimetric curves. "
                   "The colorimetry respects visual distances better than density.");
    m_Writer->Text("\n");
    m_Writer->Text("\n");
    const VhObjectPtr<VhTrafo> trafo(m_Profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                     true);
    if (trafo.Get())
        for (int32_t mode : {0, 1})
        {
            // Mode 0 is the deltaE linearity, mode 1 the XYZ-based dot gain. The same mode goes to
            // the curves and to the table, so the text, diagram and numbers of a pass describe one
            // measure.
            if (mode == 0)
            {
                m_Writer->Text("Colorimetric Linearity: The diagram shows the colorimetric "
                               "linearity of the primaries.");
                m_Writer->Text("Flat curves indicate that the deltaE to white and solid color is "
                               "proportional.\n");
            }
            else
            {
                m_Writer->Text("Dot-Gain (CIE-based): The diagram shows the dot gain based on "
                               "the XYZ data of the primaries.");
                m_Writer->Text("Note: Often these curves match the density based dot gain "
                               "curves very good.\n");
            }
            m_Writer->BeginGraphic(kLinearityChartSize, kLinearityChartSize, -1, -4);
            DrawPercentGrid(kLinearityChartSize);
            DrawLinearityCurves(kLinearityChartSize, trafo.Get(), mode);
            m_Writer->EndGraphic(2);
            m_Writer->Text("\n");
            WriteToneValueTable(trafo.Get(), mode);
            // Only the PDF writer breaks pages here. The check also runs after the second pass, so
            // whatever follows this section may begin on a fresh page.
            if (m_Writer->CastTo("VhPDFWriter") && m_Writer->GetY() > 20) m_Writer->NewPage(-1);
        }
    m_Writer->RestoreState();
}

// Works from the target data stored in the profile, not from a transform as the linearity section
// does. It leaves before anything is printed when that data cannot be used, so there is no empty
// heading and no saved state left open.
void VhICCOutputProfileTest::WriteDotGain()
{
    VhMatrix device;
    VhMatrix measured;
    VhReadProfileTargetData(device, m_Profile, 0, nullptr);
    VhReadProfileTargetData(measured, m_Profile, VhTargetDataMeasurements, nullptr);
    // Device values and measurements can only be paired when both matrices have the same number of
    // columns. Two empty matrices would agree too, 0 and 0, hence the separate test for at least
    // one column.
    if (device.GetCols() < 1 || measured.GetCols() != device.GetCols()) return;
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Dot Gain\n", long(m_SectionCount)), true, false, true);
    m_Writer->Text("The diagram shows the dot gain of the primaries. ");
    m_Writer->Text("The calculation is based on the spectral data found in the profile.\n");
    m_Writer->Text("\n");
    // Built once and handed to both the diagram and the tables, so the two show the same curves.
    VhToneValueCurves curves;
    curves.Build(device, measured);
    m_Writer->BeginGraphic(kLinearityChartSize, kLinearityChartSize, -1, -4);
    DrawPercentGrid(kLinearityChartSize);
    DrawToneValueCurves(kLinearityChartSize, device.GetType(), curves);
    m_Writer->EndGraphic(2);
    m_Writer->Text("\n");
    WriteToneValueTables(device.GetType(), curves);
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::WriteGradients()
{
    const VhColorType type = VhColorType(m_Profile.GetHeader().colorSpace);
    const int32_t n = VhColorTypeChannels(type);
    m_Writer->NewPage(-1);
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Gradients\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("The diagrams show the curves for several gradients. The curves should be "
                   "smooth.\n\n");
    // Serves only as a test that the profile can be converted; each diagram creates its own
    // transform.
    const VhObjectPtr<VhTrafo> trafo(m_Profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                     true);
    if (trafo.Get())
    {
        const VhVector white = VhWhiteColor(type);
        const auto rgb = [](double r, double g, double b)
        { return VhVector(3, VhColorTypeRGB, r, g, b); };
        // The colored ends are written as RGB from 0 to 255 and brought to the profile's device
        // type here, so the same calls work for RGB and for ink profiles.
        const auto converted = [type](const VhVector& color)
        { return VhConvertColor(type, color); };
        // Each diagram advances the index by one, so the order of the calls is the order on the
        // page. With two a line, an RGB profile gets Gray and Cyan, Magenta and Yellow, then one
        // line for each primary.
        int32_t index = 0;
        const auto diagram = [&](const char* name, const VhVector& start, const VhVector& end)
        { DrawGradientDiagram(name, start, end, index++, true); };
        diagram("Gray", white, VhDefaultColor(type, 0));
        if (n >= 4)
        {
            // The diagrams that follow still start from white, so the 100s go into an unshared
            // vector. Channels from the fourth on keep their white value.
            VhVector cmy = white.Unshared();
            for (int32_t c = 0; c < 3; ++c)
                cmy[c] = 100;
            diagram("CMY", white, cmy);
        }
        diagram("Cyan", white, converted(rgb(0, 255, 255)));
        diagram("Magenta", white, converted(rgb(255, 0, 255)));
        diagram("Yellow", white, converted(rgb(255, 255, 0)));
        if (n >= 4) diagram("Black", white, VhDefaultColor(type, 2));
        if (type != VhColorTypeRGB)
        {
            diagram("Red", white, converted(rgb(255, 0, 0)));
            diagram("Green", white, converted(rgb(0, 255, 0)));
            diagram("Blue", white, converted(rgb(0, 0, 255)));
        }
        else
        {
            // In RGB a full primary lies between black and white, so its ramp is split there: red
            // runs from 0,0,0 to 255,0,0 and then on to 255,255,255.
            const VhVector black = rgb(0, 0, 0);
            const VhVector full = rgb(255, 255, 255);
            for (const auto& [name, primary] :
                 {std::pair<const char*, VhVector>{"Red", rgb(255, 0, 0)},
                  {"Green", rgb(0, 255, 0)},
                  {"Blue", rgb(0, 0, 255)}})
            {
                diagram(name, black, primary);
                diagram(name, primary, full);
            }
        }
    }
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::DrawGradientDiagram(const VhString& name, const VhVector& start,
                                                 const VhVector& end, int32_t index, bool strip)
{
    const int32_t width = std::atoi(m_Writer->GetOption("PageAreaWidth", "500").CStr());
    // Fewer than one diagram a line reads as one; a size of -10 or less as no size, so the
    // layout never divides by zero or less.
    int32_t perLine =
        std::max(1, std::atoi(GetReportOption("GradientDiagramsPerLine", "2").CStr()));
    // A line of perLine diagrams has perLine - 1 gaps. A width of 500 with two a line gives (500 -
    // 20 + 10) / 2 = 245, and 245 + 10 + 245 fills the width.
    int32_t size = (width - kGradientGap * perLine + kGradientGap) / perLine;
    const VhString sizeOption = GetReportOption("DiagramSize", VhString());
    if (!sizeOption.IsEmpty() && std::atoi(sizeOption.CStr()) > -kGradientGap)
    {
        // The option can shrink a diagram but not enlarge it, and the count per line is then
        // worked out anew, replacing GradientDiagramsPerLine. For a width of 500, a value of 100
        // gives 510 / 110 = 4 a line; with two a line configured, 400 leaves the size at 245 and
        // gives 510 / 255 = 2.
        const int32_t cap = std::atoi(sizeOption.CStr());
        if (size >= cap) size = cap;
        perLine = std::max(1, (width + kGradientGap) / (size + kGradientGap));
    }

    VhString path;
    VhFindLinkProfile(path, m_Profile, true, nullptr);
    // Stays null when no destination profile is named or its file is absent; the diagram is then
    // drawn without it.
    VhObjectPtr<VhTrafo> destination;
    if (!path.IsEmpty() && VhSystem::FileExists(VhFileSpec(path)))
    {
        // This handle on the profile ends with the block while the transform is used further down,
        // so the transform has to stay valid without it.
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(VhFileSpec(path), VhICCReadAll);
        destination =
            VhObjectPtr<VhTrafo>(profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    }

    m_Writer->SaveState();
    const VhObjectPtr<VhTrafo> trafo(m_Profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                     true);
    if (trafo.Get())
    {
        VhGradientRecord gradient;
        gradient.trafo = trafo;
        gradient.start = start;
        gradient.end = end;
        gradient.tableName = "Gradient";
        gradient.attributes = VhXMLAttribute("type", name);
        // The index alone fixes the place: with two diagrams of 245 a line, index 3 is column 1,
        // so x is 255 and the diagram ends its line.
        const bool last = index % perLine == perLine - 1;
        const int32_t x = perLine == 1 ? -1 : index % perLine * (size + kGradientGap);
        DrawLinkCurveDiagram(trafo.Get(), start, end, size, 20, strip ? 10 : 0, x, name,
                             last ? 2 : 0, destination.Get());
        if (last) m_Writer->Text("\n");
        WriteGradientTable(gradient);
    }
    m_Writer->RestoreState();
}
