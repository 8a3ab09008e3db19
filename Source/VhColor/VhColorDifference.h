#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

class VhTrafo;

// How far apart two colours are, by one of 35 metrics chosen by id. Every metric first gives a
// vector of difference components (colour 1 minus colour 2, each colour converted to the metric's
// space); the number is the length of that vector, except for the density metric, whose number is
// its largest component. A small value object, embedded wherever colours are compared; it keeps
// nothing between calls, so one object serves several threads while its id stays.
class VhColorDifference
{
public:
    static constexpr int32_t Auto = 0;
    static constexpr int32_t Raw = 1;
    static constexpr int32_t E76 = 2;
    static constexpr int32_t LCh = 3;
    static constexpr int32_t Luv = 4;
    static constexpr int32_t JCh = 5;
    static constexpr int32_t Jab = 6;
    static constexpr int32_t E94 = 7;
    static constexpr int32_t E2000 = 8;
    static constexpr int32_t DIN99 = 9;
    static constexpr int32_t DIN99d = 10;
    static constexpr int32_t E94Kuehni = 11;
    static constexpr int32_t XYZ = 12;
    static constexpr int32_t AB = 13;
    static constexpr int32_t LC = 14;
    static constexpr int32_t Lh = 15;
    static constexpr int32_t L = 16;
    static constexpr int32_t C = 17;
    static constexpr int32_t H = 18;
    static constexpr int32_t Lcsh = 19;
    static constexpr int32_t OOGv1 = 20;
    static constexpr int32_t Perceptual = 21;
    static constexpr int32_t Colorimetric = 22;
    static constexpr int32_t Saturation = 23;
    static constexpr int32_t RGB = 24;
    static constexpr int32_t Density = 25;
    static constexpr int32_t CMC11 = 26;
    static constexpr int32_t CMC21 = 27;
    static constexpr int32_t Sort = 28;
    static constexpr int32_t Test = 29;
    static constexpr int32_t Metamerism = 30;
    static constexpr int32_t InkSave = 31;
    static constexpr int32_t GrayPriority = 32;
    static constexpr int32_t DCSRedundance = 33;
    static constexpr int32_t LPlusAB = 34;
    static constexpr int32_t MetricCount = 35;

    explicit VhColorDifference(int32_t type = Auto) : m_Type(type) {}
    VhColorDifference(const VhColorDifference&) = default;
    VhColorDifference& operator=(const VhColorDifference&) = default;
    virtual ~VhColorDifference() = default;

    // An id outside 0..34 is VhArgErr.
    virtual VhVector& DeltaComponents(VhVector& out, const VhVector& color1,
                                      const VhVector& color2);
    virtual double Difference(const VhVector& color1, const VhVector& color2);
    virtual double DeltaFromComponents(const VhVector& components);
    // Colours are columns; matrix 2 needs at least the columns of matrix 1.
    virtual VhMatrix& DeltaComponentsMatrix(VhMatrix& out, const VhMatrix& colors1,
                                            const VhMatrix& colors2);
    virtual VhVector& DifferenceVector(VhVector& out, const VhMatrix& colors1,
                                       const VhMatrix& colors2);

    // The metrics; each writes its components into out and answers it. out may be an input.
    virtual VhVector& DeltaAuto(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaRaw(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaXYZ(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaLuv(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaE76(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaLCh(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaLC(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaLh(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaL(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaC(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaH(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaAB(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaE94(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaE94Kuehni(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaJCh(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaJab(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaLcsh(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaOOGv1(VhVector& out, const VhVector& color1, const VhVector& color2);
    // Ids 21 to 23 share it; the id chooses the constants.
    virtual VhVector& DeltaRendering(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaE2000(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaDIN99(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaDIN99d(VhVector& out, const VhVector& color1, const VhVector& color2);
    // Colour 1 is the reference.
    virtual VhVector& DeltaCMC(VhVector& out, const VhVector& color1, const VhVector& color2,
                               double l, double c);
    virtual VhVector& DeltaDensity(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaSort(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaRGB(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaTest(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaMetamerism(VhVector& out, const VhVector& color1,
                                      const VhVector& color2);
    virtual VhVector& DeltaInkSave(VhVector& out, const VhVector& color1, const VhVector& color2);
    virtual VhVector& DeltaGrayPriority(VhVector& out, const VhVector& color1,
                                        const VhVector& color2);
    virtual VhVector& DeltaDCSRedundance(VhVector& out, const VhVector& color1,
                                         const VhVector& color2);
    virtual VhVector& DeltaLPlusAB(VhVector& out, const VhVector& color1, const VhVector& color2);

    // A first colour compared with many others: the rendering metrics (ids 21 to 23) work out
    // what they take from it alone once, not at every comparison.
    class First
    {
        friend class VhColorDifference;
        VhVector m_Colour;
        VhVector m_Lcs;
        double m_Chroma = 0.0;
        int32_t m_Type = -1;
    };
    // Keeps the colour in first, prepared for this object's present id.
    void SetFirst(First& first, const VhVector& colour) const;
    // DeltaComponents with first's colour as colour 1, the same components to the bit; under
    // another id than the one first was prepared for it compares the colour itself.
    VhVector& DeltaComponents(VhVector& out, const First& first, const VhVector& color2);

    void SetType(int32_t type) { m_Type = type; }
    int32_t GetType() const { return m_Type; }
    // The type to convert colours to before comparing many of them, so that their own conversion
    // is a copy; type is the colours' present type.
    VhColorType GetColorType(VhColorType type) const;

    // "Undefined" for -1, "Unknown" outside 0..34.
    static const char* TypeName(int32_t type);
    // A name, a number 1..34 or a short alias ("dE00"); -1 when nothing matches.
    static int32_t TypeFromName(const char* text);

private:
    // The rendering metrics' components from colour 1's scaled Lcs and its chroma.
    VhVector& RenderingComponents(VhVector& out, const VhVector& lcs1, double chroma1,
                                  const VhVector& color2);

    int32_t m_Type;
};

// How evenly a transform spaces the steps from a to b: value i is the share of the output
// distance from a's image at input fraction i / (n - 1); a transform that spaces them evenly gives
// the fractions themselves. n zeros for n <= 1 or no transform.
VhVector VhSegmentLinearity(VhTrafo* trafo, const VhVector& a, const VhVector& b, int32_t n);
