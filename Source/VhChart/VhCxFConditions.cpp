/*
 * Derives the colour specification of a CxF export, that is geometry, illuminant, observer and
 * measurement condition, from the keywords of a chart. BuildColorSpec drives the work: it fetches
 * one sub-database, fills it through SetTristimulus and SetGeometry, and takes the condition name
 * from Condition. The helpers keep no state and write by path into the database they are handed,
 * so a later write to the same path replaces an earlier one. Keyword text is matched by fragments,
 * and geometry text that fits none gets default angles.
 */
#include "VhColorChart.h"
#include "VhCxF.h"

#include "VhColors.h"
#include "VhError.h"

namespace
{
VhString Keyword(const VhDataBase& keywords, int32_t id)
{
    return keywords.GetString(VhGetChartKeywordName(id), "");
}

bool Has(const VhString& text, const char* part)
{
    return text.Find(part, 0, true) >= 0;
}

void SetDefaultAngles(VhDataBase& current, const VhString& geometry)
{
    current.SetString(geometry + "SingleAngle/SingleAngleConfiguration", "Uniplanar");
    current.SetString(geometry + "SingleAngle/IlluminationAngle", "45");
    current.SetString(geometry + "SingleAngle/MeasurementAngle", "0");
}

void SetTristimulus(VhDataBase& current, const VhString& weighting)
{
    // Parts are told apart by content, not position, and a later part of the same kind wins:
    // "illuminant, F11; observer, 10 degree" gives F11 and 10_Degree. A kind that is missing is
    // written as an empty string.
    VhString observer, illuminant;
    VhRefArray<VhString> parts;
    weighting.Split(parts, ';');
    for (int32_t i = 0; i < parts.GetCount(); ++i)
    {
        const VhString part = parts.GetAt(i);
        if (Has(part, "obs"))
            observer = part.FindChar('2') >= 0 ? VhString("2_Degree")
                       : part.Find("10") >= 0  ? VhString("10_Degree")
                                               : VhString("Custom_CMF");
        else if (Has(part, "illu"))
        {
            // An illuminant other than these two is taken from the text after the first comma, so
            // a part without a comma leaves it unchanged.
            if (Has(part, "d50"))
                illuminant = "D50";
            else if (Has(part, "d65"))
                illuminant = "D65";
            else if (part.CountTokens(false, ",") >= 2)
                illuminant = part.GetToken(1, false, ",").Trim(" \t");
        }
    }
    current.SetString("TristimulusSpec/Illuminant", illuminant);
    current.SetString("TristimulusSpec/Observer", observer);
    current.SetString("TristimulusSpec/Method", "E308_Table5");
}

void SetGeometry(VhDataBase& current, const VhString& keyword)
{
    const VhString geometry = "MeasurementSpec/GeometryChoice/";
    if (keyword.IsEmpty()) return SetDefaultAngles(current, geometry);
    VhRefArray<VhString> tokens;
    keyword.Tokenize(tokens, " ");
    for (int32_t i = 0; i < tokens.GetCount(); ++i)
    {
        const VhString token = tokens.GetAt(i);
        if (token.Find("45/0") >= 0 || token.Find("0/45") >= 0)
        {
            // "45/0" has its slash at index 2, so 45 becomes the illumination angle and 0 the
            // measurement angle; "0/45" gives the reverse.
            const int32_t slash = token.FindChar('/');
            const VhString illumination = token.Left(slash);
            const VhString measurement = token.Mid(slash + 1);
            current.SetString(geometry + "SingleAngle/SingleAngleConfiguration", "Uniplanar");
            if (illumination.IsEmpty() || measurement.IsEmpty()) continue;
            current.SetString(geometry + "SingleAngle/IlluminationAngle", illumination);
            current.SetString(geometry + "SingleAngle/MeasurementAngle", measurement);
        }
        else if (Has(token, "sphere") || Has(token, "specular"))
            current.SetString(geometry + "SphereGeometry",
                              Has(token, "included")   ? "Specular_Included"
                              : Has(token, "excluded") ? "Specular_Excluded"
                                                       : "Diffuse");
        else
            SetDefaultAngles(current, geometry);
    }
}

// M0 to M3 or Custom from the light source and the polarization keyword.
VhString Condition(const VhString& source, const VhString& polarization)
{
    // The source decides first: a daylight source gives M1 even with polarization on, which counts
    // only when the source is empty or matches no test. The words SourceWord in VhCxFReader.cpp
    // returns for M0 to M3 lead back to the same names, "uvexcluded" to M2 for instance.
    const bool polarized = polarization.ToBool();
    if (source.IsEmpty()) return polarization.IsEmpty() ? "M0" : polarized ? "M3" : "Custom";
    if (Has(source, "incandescent")) return "M0";
    if (source.Find("daylight") >= 0) return "M1";
    if (source.Find("uv") >= 0 && source.Find("exclude") >= 0) return "M2";
    if (source.Find("polar") >= 0) return "M3";
    return polarized ? "M3" : "Custom";
}
} // namespace

void VhCxFWriter::BuildColorSpec()
{
    m_ColorSpec = m_Keywords.GetOrCreateSubDataBase(".CxF/ColorSpec/Current", true);
    if (!m_ColorSpec)
        throw VhError(VhMemFullErr, "Could not allocate memory for ColorSpec database",
                      VhCxFErrorSource, __LINE__);
    VhDataBase& current = *m_ColorSpec;
    const VhString weighting = Keyword(m_Keywords, 13);
    if (!weighting.IsEmpty()) SetTristimulus(current, weighting);

    // One spectral block is enough to call the whole measurement spectral; a chart without blocks
    // counts as colorimetric.
    bool spectral = false;
    for (int32_t i = 0; i < m_Blocks.GetCount(); ++i)
        spectral = spectral || VhIsSpectralColorType(m_Blocks.GetAt(i).GetType());
    current.SetString("MeasurementSpec/MeasurementType",
                      spectral ? "Spectrum_Reflectance" : "Colorimetric_Reflectance");

    SetGeometry(current, Keyword(m_Keywords, 12));

    const VhString filter = Keyword(m_Keywords, 10);
    const VhString polarization = Keyword(m_Keywords, 11);
    const VhString condition = Condition(Keyword(m_Keywords, 15), polarization);
    // The first column covers each name Condition can return. A new name there needs a row here,
    // or DeviceIllumination is not written.
    static const char* const illuminations[][2] = {{"M0", "M0_Incandescent"},
                                                   {"M1", "M1_Daylight"},
                                                   {"M2", "M2_UVExcluded"},
                                                   {"M3", "M3_Polarized"},
                                                   {"Custom", "Custom"}};
    if (!filter.IsEmpty()) current.SetString("MeasurementSpec/Device/DeviceFilter", filter);
    for (const auto& row : illuminations)
        if (condition == row[0])
            current.SetString("MeasurementSpec/Device/DeviceIllumination", row[1]);
    if (polarization.ToBool())
        current.SetString("MeasurementSpec/Device/DevicePolarization", "true");
    current.SetString("Id", condition);
}
