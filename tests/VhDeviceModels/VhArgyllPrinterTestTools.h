/*
 * Prints CMYK values through an ICC profile: the constructor builds one transform to Lab, and each
 * Print() runs a single colour through it once Ready() has reported true.
 */
#pragma once

#include <lcms2.h>

#include <string>

// FOGRA29L's printer as ArgyllCMS profiles it, absolute colorimetric through LittleCMS: an
// independent view of how a CMYK value prints.
class ArgyllPrinter
{
public:
    ArgyllPrinter()
    {
        const std::string path = std::string(VH_TEST_DATA_DIR) + "/color/FOGRA29L-argyll.icc";
        m_Profile = cmsOpenProfileFromFile(path.c_str(), "r");
        m_Lab = cmsCreateLab4Profile(nullptr);
        // A profile that cannot be opened leaves m_Transform null. Ready() reports this, so
        // callers ask it before Print().
        if (m_Profile)
            m_Transform = cmsCreateTransform(m_Profile, TYPE_CMYK_DBL, m_Lab, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
    }
    ArgyllPrinter(const ArgyllPrinter&) = delete;
    ArgyllPrinter& operator=(const ArgyllPrinter&) = delete;
    ~ArgyllPrinter()
    {
        if (m_Transform) cmsDeleteTransform(m_Transform);
        cmsCloseProfile(m_Lab);
        if (m_Profile) cmsCloseProfile(m_Profile);
    }
    bool Ready() const { return m_Transform != nullptr; }
    cmsCIELab Print(double c, double m, double y, double k) const
    {
        // Ink amounts run from 0 to 100, the range LittleCMS uses for doubles in ink spaces: full
        // black is k = 100, not 1.
        const double cmyk[4] = {c, m, y, k};
        cmsCIELab lab;
        cmsDoTransform(m_Transform, cmyk, &lab, 1);
        return lab;
    }

private:
    cmsHPROFILE m_Profile = nullptr;
    cmsHPROFILE m_Lab = nullptr;
    cmsHTRANSFORM m_Transform = nullptr;
};
