#pragma once

#include "VhColorTypeTrafo.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhProgress;

// Embeds a smaller ink space into the n-colour space: CMY for mode 2 and below, CMYK for mode 3,
// CMYK plus one ink for mode 4 and above, whose fifth value goes to channel number mode. Every
// other channel is 0.
class FilterMultvErade : public VhTrafo
{
public:
    FilterMultvErade(int32_t channels, int32_t mode);

    VH_CAST_CLASS(FilterMultvErade, VhTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

private:
    int32_t m_Channels;
    int32_t m_Mode;
};

// The models a fast ink model samples its links from: the full model is required, the others
// (null = derived from the full model) cover CMY, CMYK and CMYK with channel 4 to 9.
struct VhFastInkModels
{
    static constexpr int32_t ExtraModels = 6;

    VhTrafo* full = nullptr;
    VhTrafo* cmy = nullptr;
    VhTrafo* cmyk = nullptr;
    VhTrafo* extra[ExtraModels] = {};
    VhProgress* progress = nullptr;
};

// How an input of four or more channels shares out over the links.
struct VhFastInkWeights
{
    double cmy = 0.0;
    double cmyk = 0.0;
    double full = 0.0;
    // One per channel from the fifth on.
    std::vector<double> extra;
};

// An n-colour printer evaluated through small sampled links: CMY, CMYK and one CMYK-plus-ink link
// per extra channel, blended by the amounts of black and of the extra inks; the full link carries
// weight only where two or more extra inks are present.
class VhFastInkTrafo : public VhColorTypeTrafo
{
public:
    VhFastInkTrafo() = default;

    VH_CAST_CLASS(VhFastInkTrafo, VhColorTypeTrafo)
    // The full model's types; 0 before a build.
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // A link that is needed but was never built is VhPtrInvalid.
    VhVector Apply(const VhVector& in) override;

    // Releases every link, then samples the links (nothing more without a full model).
    virtual void BuildFromTrafos(const VhFastInkModels& models);
    // Fits the full model and the models of the sub-spaces to the samples (one per column) and
    // samples the links from them.
    virtual void BuildFromMeasurements(const VhMatrix& device, const VhMatrix& measured,
                                       VhProgress* progress);
    // A colour model of the samples good enough for a link of grid points per axis; the caller
    // owns the one reference.
    virtual VhTrafo* FitSubModel(const VhMatrix& device, const VhMatrix& measured, int32_t grid,
                                 VhProgress* progress);

    // Channel count and grid points of the CMY, CMYK, CMYK-plus-ink and full links: -1 and 0 are
    // link quality codes, positive values point counts; an ink grid of 0 means 5 points.
    void SetGridSizes(int32_t channels, int32_t cmyGrid, int32_t cmykGrid, int32_t inkGrid,
                      int32_t fullGrid);
    int32_t GetChannelCount() const { return m_Channels; }
    int32_t GetCMYGrid() const { return m_CMYGrid; }
    int32_t GetCMYKGrid() const { return m_CMYKGrid; }
    int32_t GetInkGrid() const { return m_InkGrid; }
    int32_t GetFullGrid() const { return m_FullGrid; }

    // The weights Apply gives the links for an input of four or more channels.
    VhFastInkWeights Weights(const VhVector& in) const;

    // No reference is added; null where no link was built.
    VhTrafo* GetFullLink() const { return m_Full.Get(); }
    VhTrafo* GetCMYLink() const { return m_CMY.Get(); }
    VhTrafo* GetCMYKLink() const { return m_CMYK.Get(); }
    int32_t GetInkLinkCount() const { return int32_t(m_Extra.size()); }
    VhTrafo* GetInkLink(int32_t index) const { return m_Extra.at(size_t(index)).Get(); }

private:
    VhTrafo* ExtraLink(int32_t channel) const;
    void ReleaseLinks();

    VhObjectPtr<VhTrafo> m_Full;
    VhObjectPtr<VhTrafo> m_CMY;
    VhObjectPtr<VhTrafo> m_CMYK;
    std::vector<VhObjectPtr<VhTrafo>> m_Extra;
    int32_t m_Channels = -1;
    int32_t m_CMYGrid = 17;
    int32_t m_CMYKGrid = 9;
    int32_t m_InkGrid = 5;
    int32_t m_FullGrid = -1;
};
