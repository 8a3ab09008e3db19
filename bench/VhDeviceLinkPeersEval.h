#pragma once

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// How well a device link prints what its source values mean, judged by LittleCMS alone: each
// input's colour through the source profile against the link's output printed through the
// destination profile (ΔE00, relative colorimetric), on the colours the destination can print
// (the round trip through its tables lands within ΔE00 1 of the colour); beside it the purity of
// black and of the primaries and secondaries, the total ink, the smoothness of the ramps and the
// ink the link saves; on CMYK sources also the error and the largest cyan, magenta or yellow of
// every colour with full black.
struct VhLinkScore
{
    bool valid = false;
    int32_t inGamut = 0;
    double mean = 0.0, p95 = 0.0, max = 0.0;
    // The largest ΔE00 between the link's print and the plain two-profile transform's.
    double plainMax = 0.0;
    // The most chromatic ink given to a black-only input, and the most foreign ink (black
    // included) given to a primary or secondary.
    double kOnlyCMY = 0.0, purity = 0.0;
    double maxTotal = 0.0;
    int32_t overLimit = 0;
    int32_t reversals = 0;
    // Fraction of the ink of the in-gamut inputs that the link leaves out.
    double saving = 0.0;
    // The inputs with black 100, in gamut or not: ΔE00 mean, p95 and worst, and the most cyan,
    // magenta or yellow the link gives any of them.
    double fullBlackMean = 0.0, fullBlackP95 = 0.0, fullBlackMax = 0.0, fullBlackCMY = 0.0;
    // ΔE00 mean and worst pixel, and the ink saved, on a separated image.
    double imageMean = 0.0, imageMax = 0.0, imageSaving = 0.0;
};

class VhLinkJudge
{
public:
    // cmyk: the source is CMYK (else RGB). inkLimit: the total the link must not pass.
    VhLinkJudge(const std::string& source, const std::string& destination, bool cmyk,
                double inkLimit)
        : m_Cmyk(cmyk), m_InkLimit(inkLimit)
    {
        m_Lab = cmsCreateLab4Profile(nullptr);
        m_Src = cmsOpenProfileFromFile(source.c_str(), "r");
        m_Dst = cmsOpenProfileFromFile(destination.c_str(), "r");
        if (!m_Lab || !m_Src || !m_Dst) return;
        const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE;
        const cmsUInt32Number in = cmyk ? TYPE_CMYK_DBL : TYPE_RGB_DBL;
        m_SrcToLab =
            cmsCreateTransform(m_Src, in, m_Lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
        m_DstToLab = cmsCreateTransform(m_Dst, TYPE_CMYK_DBL, m_Lab, TYPE_Lab_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, flags);
        m_LabToDst = cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Dst, TYPE_CMYK_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, flags);
        m_Plain = cmsCreateTransform(m_Src, in, m_Dst, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                     flags);
        MakeInputs();
    }
    ~VhLinkJudge()
    {
        for (cmsHTRANSFORM t : {m_SrcToLab, m_DstToLab, m_LabToDst, m_Plain})
            if (t) cmsDeleteTransform(t);
        for (cmsHPROFILE p : {m_Lab, m_Src, m_Dst})
            if (p) cmsCloseProfile(p);
    }
    VhLinkJudge(const VhLinkJudge&) = delete;
    VhLinkJudge& operator=(const VhLinkJudge&) = delete;

    bool Ready() const { return m_SrcToLab && m_DstToLab && m_LabToDst && m_Plain; }
    // Channels of the source's values (4 or 3) and the inputs: values in LittleCMS's units
    // (CMYK 0..100, RGB 0..1).
    int32_t Channels() const { return m_Cmyk ? 4 : 3; }

    // The link's output for inputs, empty when LittleCMS cannot use the link.
    std::vector<double> Run(const std::string& link, const std::vector<double>& inputs) const
    {
        cmsHPROFILE profile = cmsOpenProfileFromFile(link.c_str(), "r");
        if (!profile) return {};
        cmsHTRANSFORM t =
            cmsCreateTransform(profile, m_Cmyk ? TYPE_CMYK_DBL : TYPE_RGB_DBL, nullptr,
                               TYPE_CMYK_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        std::vector<double> out;
        if (t)
        {
            out.resize(inputs.size() / size_t(Channels()) * 4);
            cmsDoTransform(t, inputs.data(), out.data(), cmsUInt32Number(out.size() / 4));
            cmsDeleteTransform(t);
        }
        cmsCloseProfile(profile);
        return out;
    }

    VhLinkScore Score(const std::string& link) const
    {
        VhLinkScore s;
        const std::vector<double> out = Run(link, m_Grid);
        if (out.empty()) return s;
        s.valid = true;
        const size_t n = m_Grid.size() / size_t(Channels());
        const std::vector<cmsCIELab> printed = Print(out);
        std::vector<double> plainOut(n * 4);
        cmsDoTransform(m_Plain, m_Grid.data(), plainOut.data(), cmsUInt32Number(n));
        const std::vector<cmsCIELab> plain = Print(plainOut);
        std::vector<double> errors, fullBlack;
        double inkIn = 0.0, inkOut = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double* x = &m_Grid[i * size_t(Channels())];
            const double* y = &out[i * 4];
            const double total = y[0] + y[1] + y[2] + y[3];
            s.maxTotal = std::max(s.maxTotal, total);
            if (total > m_InkLimit + 0.5) ++s.overLimit;
            if (m_Cmyk)
            {
                const int32_t used = (x[0] > 0) + (x[1] > 0) + (x[2] > 0);
                if (used == 0 && x[3] > 0) s.kOnlyCMY = std::max({s.kOnlyCMY, y[0], y[1], y[2]});
                if ((used == 1 || used == 2) && x[3] == 0)
                    for (int32_t c = 0; c < 4; ++c)
                        if (c == 3 || x[c] == 0) s.purity = std::max(s.purity, y[c]);
                if (x[3] == 100.0)
                {
                    fullBlack.push_back(cmsCIE2000DeltaE(&m_GridLab[i], &printed[i], 1, 1, 1));
                    s.fullBlackCMY = std::max({s.fullBlackCMY, y[0], y[1], y[2]});
                }
            }
            if (!m_InGamut[i]) continue;
            errors.push_back(cmsCIE2000DeltaE(&m_GridLab[i], &printed[i], 1, 1, 1));
            s.plainMax = std::max(s.plainMax, cmsCIE2000DeltaE(&plain[i], &printed[i], 1, 1, 1));
            if (m_Cmyk) inkIn += x[0] + x[1] + x[2] + x[3];
            inkOut += total;
        }
        Summarise(errors, s.mean, s.p95, s.max);
        Summarise(fullBlack, s.fullBlackMean, s.fullBlackP95, s.fullBlackMax);
        s.inGamut = int32_t(errors.size());
        if (m_Cmyk && inkIn > 0.0) s.saving = 1.0 - inkOut / inkIn;
        s.reversals = Reversals(link);
        if (m_Cmyk) ScoreImage(link, s);
        return s;
    }

    // ΔE00 of one input's output (Channels() values in LittleCMS's units), with the output and
    // the lightness of the source colour and of the printed one.
    double Probe(const std::string& link, const std::vector<double>& in, std::array<double, 4>& out,
                 double& sourceL, double& printedL) const
    {
        const std::vector<double> y = Run(link, in);
        if (y.size() != 4) return -1.0;
        std::copy(y.begin(), y.end(), out.begin());
        cmsCIELab source;
        cmsDoTransform(m_SrcToLab, in.data(), &source, 1);
        const cmsCIELab printed = Print(y)[0];
        sourceL = source.L;
        printedL = printed.L;
        return cmsCIE2000DeltaE(&source, &printed, 1, 1, 1);
    }

private:
    static void Summarise(std::vector<double> v, double& mean, double& p95, double& max)
    {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        double sum = 0.0;
        for (double x : v)
            sum += x;
        mean = sum / double(v.size());
        p95 = v[size_t(0.95 * double(v.size() - 1) + 0.5)];
        max = v.back();
    }

    std::vector<cmsCIELab> Print(const std::vector<double>& cmyk) const
    {
        std::vector<cmsCIELab> lab(cmyk.size() / 4);
        cmsDoTransform(m_DstToLab, cmyk.data(), lab.data(), cmsUInt32Number(lab.size()));
        return lab;
    }

    void MakeInputs()
    {
        if (!Ready()) return;
        const int32_t steps = m_Cmyk ? 6 : 9;
        const double top = m_Cmyk ? 100.0 : 1.0;
        const int32_t c = Channels();
        int32_t count = 1;
        for (int32_t i = 0; i < c; ++i)
            count *= steps;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t k = i;
            for (int32_t ch = 0; ch < c; ++ch)
            {
                m_Grid.push_back(top * (k % steps) / (steps - 1));
                k /= steps;
            }
        }
        const size_t n = size_t(count);
        m_GridLab.resize(n);
        cmsDoTransform(m_SrcToLab, m_Grid.data(), m_GridLab.data(), cmsUInt32Number(n));
        std::vector<double> device(n * 4);
        cmsDoTransform(m_LabToDst, m_GridLab.data(), device.data(), cmsUInt32Number(n));
        const std::vector<cmsCIELab> back = Print(device);
        for (size_t i = 0; i < n; ++i)
            m_InGamut.push_back(cmsCIE2000DeltaE(&m_GridLab[i], &back[i], 1, 1, 1) <= 1.0);
        // The image: a smooth RGB picture with a little noise, separated into the source's
        // inks by LittleCMS as a prepress operator's CMYK photo would be.
        if (!m_Cmyk) return;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM separate =
            cmsCreateTransform(srgb, TYPE_RGB_DBL, m_Src, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
        const int32_t side = 128;
        std::vector<double> rgb;
        uint32_t state = 12345;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                for (int32_t ch = 0; ch < 3; ++ch)
                {
                    state = state * 1664525u + 1013904223u;
                    const double v = (ch == 0   ? x
                                      : ch == 1 ? y
                                                : (x + side - y) / 2) /
                                         double(side - 1) +
                                     (double(state >> 28) - 8.0) / 512.0;
                    rgb.push_back(std::clamp(v, 0.0, 1.0));
                }
        m_Image.resize(rgb.size() / 3 * 4);
        cmsDoTransform(separate, rgb.data(), m_Image.data(), cmsUInt32Number(rgb.size() / 3));
        cmsDeleteTransform(separate);
        cmsCloseProfile(srgb);
        m_ImageLab.resize(m_Image.size() / 4);
        cmsDoTransform(m_SrcToLab, m_Image.data(), m_ImageLab.data(),
                       cmsUInt32Number(m_ImageLab.size()));
    }

    void ScoreImage(const std::string& link, VhLinkScore& s) const
    {
        const std::vector<double> out = Run(link, m_Image);
        if (out.empty()) return;
        const std::vector<cmsCIELab> printed = Print(out);
        double sum = 0.0, inkIn = 0.0, inkOut = 0.0;
        for (size_t i = 0; i < printed.size(); ++i)
        {
            const double e = cmsCIE2000DeltaE(&m_ImageLab[i], &printed[i], 1, 1, 1);
            sum += e;
            s.imageMax = std::max(s.imageMax, e);
            for (int32_t c = 0; c < 4; ++c)
            {
                inkIn += m_Image[i * 4 + size_t(c)];
                inkOut += out[i * 4 + size_t(c)];
            }
        }
        s.imageMean = sum / double(printed.size());
        s.imageSaving = inkIn > 0.0 ? 1.0 - inkOut / inkIn : 0.0;
    }

    // Steps along the single-channel ramps and the grey ramp where the printed lightness turns
    // against the ramp by more than 0.05.
    int32_t Reversals(const std::string& link) const
    {
        const int32_t steps = 101, c = Channels();
        const double top = m_Cmyk ? 100.0 : 1.0;
        const int32_t ramps = m_Cmyk ? 5 : 4;
        std::vector<double> in;
        for (int32_t r = 0; r < ramps; ++r)
            for (int32_t i = 0; i < steps; ++i)
                for (int32_t ch = 0; ch < c; ++ch)
                {
                    const bool on = r == ramps - 1 ? ch < 3 : ch == r;
                    in.push_back(on ? top * i / (steps - 1) : 0.0);
                }
        const std::vector<double> out = Run(link, in);
        if (out.empty()) return -1;
        const std::vector<cmsCIELab> lab = Print(out);
        int32_t count = 0;
        for (int32_t r = 0; r < ramps; ++r)
            for (int32_t i = 1; i < steps; ++i)
            {
                const double change =
                    lab[size_t(r * steps + i)].L - lab[size_t(r * steps + i - 1)].L;
                // Ink darkens; RGB values lighten.
                if ((m_Cmyk ? change : -change) > 0.05) ++count;
            }
        return count;
    }

    bool m_Cmyk;
    double m_InkLimit;
    cmsHPROFILE m_Lab = nullptr, m_Src = nullptr, m_Dst = nullptr;
    cmsHTRANSFORM m_SrcToLab = nullptr, m_DstToLab = nullptr, m_LabToDst = nullptr,
                  m_Plain = nullptr;
    std::vector<double> m_Grid;
    std::vector<cmsCIELab> m_GridLab;
    std::vector<bool> m_InGamut;
    std::vector<double> m_Image;
    std::vector<cmsCIELab> m_ImageLab;
};

// The highest total ink LittleCMS's relative colorimetric inverse of the profile prints over a
// Lab grid: the destination's own ink limit.
inline double VhProfileInkLimit(const std::string& path)
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    double limit = 0.0;
    if (lab && profile)
    {
        cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        if (t)
        {
            for (double l = 0.0; l <= 100.0; l += 5.0)
                for (double a = -128.0; a <= 128.0; a += 16.0)
                    for (double b = -128.0; b <= 128.0; b += 16.0)
                    {
                        const cmsCIELab in{l, a, b};
                        double out[4];
                        cmsDoTransform(t, &in, out, 1);
                        limit = std::max(limit, out[0] + out[1] + out[2] + out[3]);
                    }
            cmsDeleteTransform(t);
        }
    }
    if (profile) cmsCloseProfile(profile);
    if (lab) cmsCloseProfile(lab);
    return limit;
}
