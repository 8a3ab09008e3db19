#pragma once

#include <lcms2.h>

#include <algorithm>
#include <string>

// How a printer profile separates neutral greys, read by LittleCMS: Lab (L*, 0, 0) for every
// whole L* lighter than the profile's black ink alone, through the table of one intent.
struct GrayFilterSeparation
{
    int greys = 0;
    // Greys whose black is not their largest channel.
    int blackNotLargest = 0;
    // The most cyan, magenta or yellow any of them takes.
    double largestCMY = 0.0;
    double blackLightness = 0.0;
};

inline GrayFilterSeparation GrayFilterMeasure(const std::string& path, int intent)
{
    GrayFilterSeparation result;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE printer = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!printer)
    {
        cmsCloseProfile(lab);
        result.blackNotLargest = -1;
        return result;
    }
    cmsHTRANSFORM toLab = cmsCreateTransform(printer, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, intent, 0);
    cmsHTRANSFORM toPrinter =
        cmsCreateTransform(lab, TYPE_Lab_DBL, printer, TYPE_CMYK_DBL, intent, 0);
    const double blackInk[4] = {0, 0, 0, 100};
    cmsCIELab black;
    cmsDoTransform(toLab, blackInk, &black, 1);
    result.blackLightness = black.L;
    for (int l = int(black.L) + 1; l < 100; ++l)
    {
        const cmsCIELab grey = {double(l), 0.0, 0.0};
        double cmyk[4];
        cmsDoTransform(toPrinter, &grey, cmyk, 1);
        ++result.greys;
        const double cmy = std::max({cmyk[0], cmyk[1], cmyk[2]});
        result.largestCMY = std::max(result.largestCMY, cmy);
        if (cmyk[3] < cmy) ++result.blackNotLargest;
    }
    cmsDeleteTransform(toPrinter);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(printer);
    cmsCloseProfile(lab);
    return result;
}
