#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

// The CIECAM02 appearance model for one adopted white and one set of viewing conditions. Two
// departures from the publication keep every input defined: a non-positive cone response is
// compressed along a straight line instead of the mirrored power law, and a non-positive
// achromatic response gives a proportional (negative) J instead of an undefined power.
class VhCIECAM02Model
{
public:
    // Viewing conditions: up to five values LA, Yb, F, c, Nc; missing ones take the average
    // surround of LA 4 and Yb 20 (4, 20, 1, 0.69, 1). Setup runs at once.
    VhCIECAM02Model(const VhVector& white, const VhVector& viewingConditions);

    // Recomputes every derived parameter from the white and the viewing conditions.
    void Setup();
    double ComputeFL() const;
    // The achromatic response of the white; needs FL, D and Nbb.
    double ComputeAw() const;
    double Compress(double x) const;

    // XYZ to (J, C, h) typed "JCh ", and back, typed "XYZ ".
    VhVector& FromXYZ(VhVector& out, const VhVector& xyz) const;
    VhVector& ToXYZ(VhVector& out, const VhVector& jch) const;
    // The compressed cone responses R'a, G'a, B'a of an achromatic response A and a, b.
    void ResponsesFromAab(double out[3], double A, double a, double b) const;

    const VhVector& GetWhite() const { return m_White; }
    double GetAw() const { return m_Aw; }
    double GetLA() const { return m_LA; }
    double GetYb() const { return m_Yb; }
    double GetN() const { return m_N; }
    double GetZ() const { return m_Z; }
    double GetF() const { return m_F; }
    double GetC() const { return m_C; }
    double GetNbb() const { return m_Nbb; }
    double GetNc() const { return m_Nc; }
    double GetNcb() const { return m_Ncb; }
    double GetFL() const { return m_FL; }
    double GetD() const { return m_D; }

private:
    double Expand(double compressed) const;
    // Per channel, the von Kries factor of the adaptation in CAT02 space.
    void AdaptationFactors(double factors[3]) const;

    VhVector m_White;
    double m_Aw = 0.0;
    double m_LA = 4.0;
    double m_Yb = 20.0;
    // AdaptationFactors and (1.64 - 0.29^n)^0.73, as Setup leaves them.
    double m_Factors[3] = {1.0, 1.0, 1.0};
    double m_ChromaFactor = 0.0;
    double m_N = 0.0;
    double m_Z = 0.0;
    double m_F = 1.0;
    double m_C = 0.69;
    double m_Nbb = 0.0;
    double m_Nc = 1.0;
    double m_Ncb = 0.0;
    double m_FL = 0.0;
    double m_D = 0.0;
};

// One conversion each through a model made for the call.
VhVector& VhXYZToJCh(VhVector& out, const VhVector& xyz, const VhVector& white,
                     const VhVector& viewingConditions);
VhVector& VhJChToXYZ(VhVector& out, const VhVector& jch, const VhVector& white,
                     const VhVector& viewingConditions);

// Process-wide 3 x 3 cone-response matrices, made once on first use and shared read-only.
const VhMatrix& VhCAT02Matrix();
const VhMatrix& VhCAT02InverseMatrix();
// Hunt-Pointer-Estevez times the inverse of CAT02, and its inverse.
const VhMatrix& VhHPEFromCAT02Matrix();
const VhMatrix& VhCAT02FromHPEMatrix();
// Hunt-Pointer-Estevez normalised to equal energy, and to D65.
const VhMatrix& VhHPEMatrix();
const VhMatrix& VhHPED65Matrix();
const VhMatrix& VhBradfordMatrix();
