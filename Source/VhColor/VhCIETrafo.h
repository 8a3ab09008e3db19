#pragma once

#include "VhColorTypeTrafo.h"
#include "VhColors.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <atomic>

class VhCIECAM02Model;
class VhLcsModel;

// Converts between the CIE, spectral and density colour types under one illuminant, observer,
// white and set of CIECAM02 viewing conditions, by walking elementary steps until the colour has
// the requested type. Device types are left to the colour converter that derives from it.
//
// Defaults: the 5000 K daylight, the observer scaled to it, white = observer x illuminant (D50),
// CIECAM02 average surround. "DENS" can be reached but never left.
class VhCIETrafo : public VhColorTypeTrafo
{
public:
    // Destination type 0 converts to the source type.
    explicit VhCIETrafo(VhColorType srcType = 0, VhColorType dstType = 0);
    VhCIETrafo(const VhCIETrafo&) = delete;
    VhCIETrafo& operator=(const VhCIETrafo&) = delete;
    ~VhCIETrafo() override;

    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // Converts to the stored destination type as it is: 0 there fails unless in is untyped.
    VhVector Apply(const VhVector& in) override;

    virtual void SetSrcType(VhColorType type);
    virtual void SetDstType(VhColorType type);
    // A colour already of the type is copied. A pair the walk cannot join fails with
    // VhWrongDataType. out may be in.
    virtual VhVector& ConvertColor(VhVector& out, VhColorType type, const VhVector& in);
    // Column by column through ConvertColor; the first result fixes the rows and the type.
    virtual VhMatrix& ConvertColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in);

    // A 3 x 36 weight table (else VhArgErr); the white becomes observer x illuminant.
    void SetObserver(const VhMatrix& observer);
    // An "XYZ " white (else VhWrongDataType); with deriveIlluminant the illuminant becomes an
    // emission spectrum fitted to it, otherwise it stays.
    void SetWhite(const VhVector& xyz, bool deriveIlluminant);
    // An "emis" spectrum (else VhWrongDataType), scaled to Y = luminance first when that is
    // positive; the white becomes observer x illuminant.
    void SetIlluminant(const VhVector& spectrum, double luminance);
    // LA, Yb, F, c, Nc; missing values take the average surround.
    void SetViewingConditions(const VhVector& conditions);

protected:
    // Between two different ones of XYZ, Lab and LCh: the walk's value steps on three plain values,
    // written into out without the walk. False, with out untouched, for any other pair. out may be
    // in.
    bool ConvertValueTypes(VhVector& out, VhColorType type, const VhVector& in) const;
    // One step of the walk from the colour's type towards type.
    VhVector Step(const VhVector& in, VhColorType type);
    // Made on first use from the white of that moment; two threads converting through one shared
    // transform get the same model.
    VhLcsModel& LcsModel();
    // The same for the appearance model of the white and viewing conditions, so that its set-up
    // is not repeated per colour.
    const VhCIECAM02Model& CamModel();

    VhVector m_Illuminant;
    VhVector m_White;
    VhMatrix m_Observer;
    VhColorType m_SrcType = 0;
    VhColorType m_DstType = 0;
    VhVector m_ViewingConditions;
    std::atomic<VhLcsModel*> m_LcsModel{nullptr};
    std::atomic<VhCIECAM02Model*> m_CamModel{nullptr};

private:
    void WhiteChanged();
    // ConvertColor for the pairs that need more than the value steps.
    VhVector& WalkColor(VhVector& out, VhColorType type, const VhVector& in);
};

// Through one process-wide transform with every default, made on first use; a colour or matrix
// already of the type is copied.
VhVector& VhConvertCIEColor(VhVector& out, VhColorType type, const VhVector& in);
VhMatrix& VhConvertCIEColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in);

// L* of a Y on the 0..100 scale, and back.
double VhCIELabF(double y);
double VhLightnessToY(double lightness);

// Each channel of xyz multiplied by to / from of that channel (XYZ scaling). out may be xyz.
VhVector& VhAdaptXYZByScaling(VhVector& out, const VhVector& xyz, const VhVector& fromWhite,
                              const VhVector& toWhite);
