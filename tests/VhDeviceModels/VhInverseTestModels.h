/*
 * Supplies device models for tests: a CMY printer mixed from measured solids, chains that lead
 * CMYK into it, ink models with added solids, and a wrapper that counts evaluations. Ink amounts
 * run from 0 to 100 and most models end in Lab. The New functions return an object whose reference
 * belongs to the caller. Both classes count in a public field that Apply raises and nothing here
 * resets.
 */
#pragma once

#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhMatrix.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

// A CMY printer made of FOGRA29L's eight solids: their XYZ mixed with multilinear corner weights.
class VhSolidsCMYModel : public VhTrafo
{
public:
    // The solids are kept as XYZ because Apply mixes them linearly. A solid found in several
    // columns keeps the last one read.
    VhSolidsCMYModel()
    {
        VhMatrix cmyk, lab;
        ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
        for (int32_t i = 0; i < cmyk.GetCols(); ++i)
        {
            const VhVector d = cmyk.GetColumn(i);
            const auto solid = [](double v) { return v == 0.0 || v == 100.0; };
            if (d[3] != 0.0 || !solid(d[0]) || !solid(d[1]) || !solid(d[2])) continue;
            // Cyan is worth 4, magenta 2 and yellow 1, so the patch 100, 0, 100 lands in corner 5.
            // Apply takes the index apart in the same bit order; the two must change together.
            const int32_t corner = (d[0] > 0 ? 4 : 0) + (d[1] > 0 ? 2 : 0) + (d[2] > 0 ? 1 : 0);
            m_Corners[corner] = VhConvertColor(VhColorTypeXYZ, lab.GetColumn(i));
        }
    }
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMY; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        ++evaluations;
        double t[3];
        for (int32_t c = 0; c < 3; ++c)
            t[c] = std::clamp(in[c] / 100.0, 0.0, 1.0);
        VhVector xyz(3, VhColorTypeXYZ);
        for (int32_t corner = 0; corner < 8; ++corner)
        {
            // The eight weights sum to 1. Inks of 50, 0, 0 give corners 0 and 4 a weight of 0.5
            // each and the others 0.
            double w = 1.0;
            for (int32_t c = 0; c < 3; ++c)
                w *= (corner >> (2 - c) & 1) ? t[c] : 1.0 - t[c];
            for (int32_t k = 0; k < 3; ++k)
                xyz[k] += w * m_Corners[corner][k];
        }
        return VhConvertColor(VhColorTypeLab, xyz);
    }

    int64_t evaluations = 0;

private:
    std::array<VhVector, 8> m_Corners;
};

// CMYK through the base black generation into the solids model.
inline VhTrafoList* NewCMYKSolidsModel()
{
    return new VhTrafoList(new VhColorSeparationBase(VhColorTypeCMYK, VhColorTypeCMY),
                           new VhSolidsCMYModel, nullptr, nullptr, nullptr, nullptr, true);
}

// CMYK with further solids (Lab), to Lab.
inline VhTrafoList* NewCMYKPlusSolidsModel(std::initializer_list<VhVector> solids)
{
    // The list holds a reference of its own, so the ink model survives when this pointer drops the
    // creating one on return.
    VhObjectPtr<VhCMYKInkModelTrafo> inks(new VhCMYKInkModelTrafo, true);
    for (const VhVector& solid : solids)
        inks->AddInk(solid);
    auto* model = new VhTrafoList(inks.Get());
    model->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
    return model;
}

// CMYK with orange, green and violet solids, to Lab.
inline VhTrafoList* NewSevenInkModel()
{
    return NewCMYKPlusSolidsModel({VhVector(3, VhColorTypeLab, 65, 50, 70),
                                   VhVector(3, VhColorTypeLab, 60, -65, 20),
                                   VhVector(3, VhColorTypeLab, 30, 40, -65)});
}

// The ink model of CMYK with orange, green and violet solids of band reflectances.
inline VhCMYKInkModelTrafo* NewSevenBandInkModel()
{
    auto* inks = new VhCMYKInkModelTrafo;
    inks->AddInk(Band(21, 35));
    inks->AddInk(Band(10, 19));
    inks->AddInk(Band(0, 8));
    return inks;
}

// Counts the evaluations of the transform it wraps.
class VhCountingTrafo : public VhTrafo
{
public:
    explicit VhCountingTrafo(VhTrafo* inner, bool adopt) : m_Inner(inner, adopt) {}
    int32_t GetSrcDim() const override { return m_Inner->GetSrcDim(); }
    int32_t GetDstDim(int32_t n) const override { return m_Inner->GetDstDim(n); }
    VhColorType GetSrcType() const override { return m_Inner->GetSrcType(); }
    VhColorType GetDstType(VhColorType t) const override { return m_Inner->GetDstType(t); }
    VhVector Apply(const VhVector& in) override
    {
        // Counted before the call, so an evaluation that throws counts as well.
        ++evaluations;
        return m_Inner->Apply(in);
    }

    int64_t evaluations = 0;

private:
    VhObjectPtr<VhTrafo> m_Inner;
};
