#pragma once

#include "VhColorLinearization.h"
#include "VhColorTypeTrafo.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>

class VhTrafoList;

// Generation methods of VhMultvEradeGeneration.
constexpr int32_t VhMultvEradeNone = 0;
constexpr int32_t VhMultvEradeCircular = 1;
constexpr int32_t VhMultvEradeCircularScaled = 2;
constexpr int32_t VhMultvEradeLinear = 3;
constexpr int32_t VhMultvEradeRational = 4;
constexpr int32_t VhMultvEradeConvertOnly = 5;
constexpr int32_t VhMultvEradeRationalAlt = 6;

// Splits CMYK (or CMY) into the inks of an n-colour printer: where one chromatic primary is
// clearly the smallest, part of the secondary of the two larger ones moves into the extra ink
// whose hue lies there. Cyan, magenta, yellow and black keep their channels. It answers as a
// plain "VhTrafo".
class VhMultvEradeGeneration : public VhColorTypeTrafo
{
public:
    VhMultvEradeGeneration(int32_t mode, double start, double weight);

    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // dstType 'CMYK', no extra inks, no curves, no post transforms, mode 0 with default start
    // and weights; the black channel stays.
    void Reset();
    // Mode 3 keeps no negative start or weight; every primary gets the weight.
    virtual void SetParameters(int32_t mode, double start, double weight);
    // The extra ink of primary 0..2 (cyan, magenta, yellow) lies in channel; the destination
    // type grows to hold it.
    virtual void SetExtraInk(int32_t primary, int32_t channel);
    virtual void SetLinearization(const VhColorLinearization& linearization);
    // Destination type, black channel, extra inks, curves and automatic weights from a model of
    // the n-colour printer; an ink whose solid lies inside the CMY gamut is not used. Null leaves
    // 'CMYK' without extra inks.
    virtual void SetupFromDevice(VhTrafoList* model);
    // Without adopt the transform is retained; with adopt the caller's reference is taken over.
    void AppendPostTrafo(VhTrafo* trafo, bool adopt);

    // Moves the secondary of larger1 and larger2 into extra by the mode's method, on linearized
    // values unless the method is linear.
    virtual VhVector& Generate(VhVector& out, const VhVector& in, int32_t extra, int32_t larger1,
                               int32_t larger2, int32_t smallest);
    virtual VhVector& GenerateCircular(VhVector& out, const VhVector& in, int32_t extra,
                                       int32_t larger1, int32_t larger2, int32_t smallest);
    virtual VhVector& GenerateCircularScaled(VhVector& out, const VhVector& in, int32_t extra,
                                             int32_t larger1, int32_t larger2, int32_t smallest);
    virtual VhVector& GenerateLinear(VhVector& out, const VhVector& in, int32_t extra,
                                     int32_t larger1, int32_t larger2, int32_t smallest);
    virtual VhVector& GenerateRational(VhVector& out, const VhVector& in, int32_t extra,
                                       int32_t larger1, int32_t larger2, int32_t smallest);
    virtual VhVector& GenerateRationalAlt(VhVector& out, const VhVector& in, int32_t extra,
                                          int32_t larger1, int32_t larger2, int32_t smallest);

    int32_t GetMode() const { return m_Mode; }
    double GetStart() const { return m_Start; }
    double GetPreserveWeight(int32_t primary) const { return m_PreserveWeights[primary]; }
    int32_t GetBlackChannel() const { return m_BlackChannel; }
    int32_t GetExtraInk(int32_t primary) const { return m_ExtraInks.GetAt(primary); }

private:
    // The circular methods share everything up to the scaling of mode 2.
    VhVector& CircularMove(VhVector& out, const VhVector& in, int32_t extra, int32_t larger1,
                           int32_t larger2, int32_t smallest, bool scaled);
    VhVector& RationalMove(VhVector& out, const VhVector& in, int32_t extra, int32_t larger1,
                           int32_t larger2, int32_t smallest, double curve);
    double BlackShare(const VhVector& in) const;
    void ChooseWeight(VhTrafoList* model, int32_t primary);

    int32_t m_Mode = VhMultvEradeNone;
    VhColorType m_DstType = VhColorTypeCMYK;
    double m_Start = -1.0;
    double m_PreserveWeights[3] = {-1.0, -1.0, -1.0};
    int32_t m_BlackChannel = 3;
    VhRefArray<int32_t> m_ExtraInks;
    VhColorLinearization m_Linearization;
    VhRefArray<VhObjectPtr<VhTrafo>> m_PostTrafos;
};

// A generation of the mode, its start and weights left to the device (-1), set up from the
// device's forward transform.
VhObjectPtr<VhMultvEradeGeneration> VhGenerationForDevice(VhTrafo* device, int32_t mode);
