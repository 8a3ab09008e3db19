#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

// An emission spectrum whose XYZ under observer approximates xyz, searched from the 5000 K
// daylight. Each thread fits with a fitter of its own.
VhVector& VhXYZToEmission(VhVector& out, const VhVector& xyz, const VhMatrix& observer);

// Fits an emission spectrum to an XYZ under an observer, near a reference spectrum.
class VhXYZ2EmissionBase
{
public:
    VhXYZ2EmissionBase();
    virtual ~VhXYZ2EmissionBase() = default;

    virtual void SetReferenceSpectrum(const VhVector& spectrum);
    // Takes the observer only when it differs from the current one.
    virtual void SetObserver(const VhMatrix& observer);
    // A start without 36 samples starts from the reference spectrum.
    virtual VhVector& FitEmission(VhVector& out, const VhVector& xyz, const VhVector& start) = 0;

    const VhMatrix& GetObserver() const { return m_Observer; }
    const VhVector& GetReferenceSpectrum() const { return m_Reference; }

protected:
    VhMatrix m_Observer;
    VhVector m_Reference;
};

// Iterates s += F (xyz - observer s) with a fixed 36 x 3 matrix F built from the basis bands.
class VhXYZ2Emission : public VhXYZ2EmissionBase
{
public:
    VhXYZ2Emission();

    void SetReferenceSpectrum(const VhVector& spectrum) override;
    void SetObserver(const VhMatrix& observer) override;
    VhVector& FitEmission(VhVector& out, const VhVector& xyz, const VhVector& start) override;

    const VhMatrix& GetFitMatrix() const { return m_Fit; }

private:
    void ComputeFitMatrix();

    VhMatrix m_Fit;
};
