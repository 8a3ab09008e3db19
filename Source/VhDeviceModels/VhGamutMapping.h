#pragma once

#include "VhColorTypeTrafo.h"
#include "VhGamut.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

class VhScaleChroma;
class VhXYZTrafoBase;

// The connection-space step of a device link: the rendering intent's XYZ transform set up with
// both devices' black and white points, followed for the intent "GamutCompression" by a hue-wise
// chroma scaling from the source gamut towards the destination's. Passes colours through until
// SetUp.
class VhCompressionTrafo : public VhColorTypeTrafo
{
public:
    static constexpr uint32_t GamutCompressionIntent = 13;

    VhCompressionTrafo() = default;
    VhCompressionTrafo(const VhCompressionTrafo&) = delete;
    VhCompressionTrafo& operator=(const VhCompressionTrafo&) = delete;
    ~VhCompressionTrafo() override;

    VhColorType GetSrcType() const override { return 0; }
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Both transforms map device values to a connection-space colour; either may be null. A black
    // of a transform's source type goes through it, a colour of three or more elements is taken
    // as it is, anything else means the black found in the device's gamut.
    virtual void SetUp(VhTrafo* src, VhTrafo* dst, uint32_t intent, const VhVector& srcBlack,
                       const VhVector& dstBlack);

    // No reference is added; null before SetUp.
    VhXYZTrafoBase* GetRenderingTrafo() const { return m_RenderingTrafo; }
    VhScaleChroma* GetChromaScaler() const { return m_ChromaScaler; }

private:
    VhXYZTrafoBase* m_RenderingTrafo = nullptr;
    VhScaleChroma* m_ChromaScaler = nullptr;
};

// How well a pair of transforms reproduces a colour: the colour goes through the first and then
// the second (as a rule to device values and back), and the result is the DeltaE-76 between the
// colour and what came back, as a one-channel "GRAY" value (0 without members).
class VhCalcIntegrityTrafo : public VhColorTypeTrafo
{
public:
    VhCalcIntegrityTrafo() = default;
    VhCalcIntegrityTrafo(const VhCalcIntegrityTrafo&) = delete;
    VhCalcIntegrityTrafo& operator=(const VhCalcIntegrityTrafo&) = delete;
    ~VhCalcIntegrityTrafo() override;

    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeGray; }
    VhVector Apply(const VhVector& in) override;

    // Null members are kept; with adopt the caller's references are taken over.
    virtual void SetUp(VhTrafo* first, VhTrafo* second, bool adopt);

private:
    VhTrafo* m_FirstTrafo = nullptr;
    VhTrafo* m_SecondTrafo = nullptr;
};

// Maps colours outside a device's gamut onto or just beyond the gamut's outline in Lcs, in front
// of the device's inverse; colours inside and near-neutral colours only become Lab. Output "Lab ".
class VhMapNearGamutTrafo : public VhColorTypeTrafo
{
public:
    // Lcs chroma within which colours are left alone, and by which the target lies outside.
    static constexpr double NearGamutDistance = 10.0;

    // deviceForWorker, when given, makes a transform answering as the device for another worker
    // (null when it cannot), so that the hull is sampled on every processor.
    explicit VhMapNearGamutTrafo(VhTrafo* device,
                                 const std::function<VhObjectPtr<VhTrafo>()>& deviceForWorker = {});

    VhColorType GetSrcType() const override { return 0; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override;

    // Recomputes the hull of the device's forward transform; null does nothing. A device of more
    // than three n-colour channels is sampled through a linear multicolour generation from CMYK.
    virtual void SetUp(VhTrafo* device,
                       const std::function<VhObjectPtr<VhTrafo>()>& deviceForWorker = {});

    const VhGamut& GetGamut() const { return m_Gamut; }
    double GetMaxChroma() const { return m_MaxChroma; }

private:
    VhColorType m_WorkType = VhColorTypeLcs;
    VhGamut m_Gamut;
    double m_MaxChroma = 0.0;
};

// ((p - a) . (b - a)) / |b - a|^2, or 0.5 when a and b coincide.
double VhSegmentParameter(const VhVector& a, const VhVector& b, const VhVector& p);
// Searches the line base + s direction for where the transform's output starts to clip (comes
// within tolerance times its range of the extremes seen; tolerance <= 0 means 1/255). Answers
// whether a probe clipped; point and values then hold the last bisection probe, otherwise the last
// unclipped probe far out on the line.
bool VhFindClipAlongLine(VhTrafo& trafo, const VhVector& base, const VhVector& direction,
                         VhVector& point, VhVector& values, double tolerance);
// Every row resampled to n columns as a curve over [0, 1]; a copy for n equal to the column count,
// VhDimMismatch for n < 2.
VhMatrix VhResampleMatrixRows(const VhMatrix& matrix, int32_t n);
