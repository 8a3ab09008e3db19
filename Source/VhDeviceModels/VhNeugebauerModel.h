#pragma once

#include "VhMatrix.h"
#include "VhMinSqrTrafo.h"
#include "VhSrc2ParamTrafo.h"

#include <cstdint>

class VhTrafoList;

// The multilinear weights of the device's corners (corner 0 = every channel 0) at the input's
// normalised position: a least-squares fit on them gives the corner colours of a Neugebauer
// model. RGB devices drop corner 0, their black.
class VhSrc2NeugebauerParamTrafo : public VhSrc2ParamTrafo
{
public:
    explicit VhSrc2NeugebauerParamTrafo(bool dropFirstCorner);

    VH_CAST_CLASS(VhSrc2NeugebauerParamTrafo, VhSrc2ParamTrafo)
    VhVector Apply(const VhVector& in) override;

private:
    bool m_DropFirstCorner = false;
};

// A Neugebauer model fitted to device values and measured colours (one sample per column);
// the coefficient columns are the fitted corner colours. The caller owns the one reference.
VhMinSqrTrafo* VhFitNeugebauerModel(const VhMatrix& device, const VhMatrix& measured,
                                    const VhMatrix& weights, bool rgb);
// Removes, from both matrices, samples that are far from neutral: the weakest channel well
// below a tenth of the strongest, or the strongest near full while the weakest is far from it.
void VhKeepBalancedSamples(VhMatrix& device, VhMatrix& measured);
// Per colour and channel the perceptual size ("Delta-Perceptual") of a unit step in that
// channel: the weights that make a fit even in perceived error.
VhMatrix VhPerceptualSensitivity(const VhMatrix& colors);
// Per-channel curves optimised for a linear response followed by a model of the data: with a
// sample at every corner of the device cube the multilinear corner model, otherwise a Neugebauer
// fit to the near-neutral samples weighted by their perceptual sensitivity. Mode 1 runs one stage
// of optimisation; any other mode runs two, with the model refitted between them. The caller owns
// the one reference.
VhTrafoList* VhBuildLinearizedNeugebauerModel(int32_t mode, const VhMatrix& device,
                                              const VhMatrix& measured);
