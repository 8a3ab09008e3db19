#pragma once

#include "VhColorTypeTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

// A printer from its paper and solid inks alone: every ink multiplies the light the paper sends
// back by its own share. Inks and paper are kept as normalised values when they are ink colours
// and as Adobe RGB (1998) fractions otherwise; the output is of that representation.
class VhSimpleInkTrafo : public VhColorTypeTrafo
{
public:
    VhSimpleInkTrafo() = default;

    VH_CAST_CLASS(VhSimpleInkTrafo, VhColorTypeTrafo)
    // The device type of the ink count.
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Paper and solids as the model predicts them; nothing more without a model.
    virtual void BuildFromTrafo(VhTrafo* trafo);
    // Paper and solids from the measurements of the samples nearest to them (one per column);
    // no samples are VhIndexError.
    virtual void BuildFromMeasurements(const VhMatrix& device, const VhMatrix& measured);
    // An empty colour clears the paper.
    virtual void SetPaper(const VhVector& color);
    virtual void AddInk(const VhVector& color);
    virtual void RemoveInk(int32_t index);

    const VhVector& GetPaper() const { return m_Paper; }
    const VhMatrix& GetInks() const { return m_Inks; }

private:
    void Clear();
    // The solid of a channel as a device value of the type.
    static VhVector Solid(VhColorType type, int32_t channel);

    VhVector m_Paper;
    VhMatrix m_Inks;
};
