#pragma once

#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhInkLimitTrafo.h"
#include "VhLinearization.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// A protected colour region of the parameter text: a box of device values, the width over which
// the protection falls off outside it, a radius around the box that is protected fully, and
// whether the ink limit still applies inside.
struct VhColorExceptionSpot
{
    VhVector lower;
    VhVector upper;
    double width = 0.0;
    double radius = 0.0;
    bool respectInkLimit = true;
};

// Corrects the result of a device link colour by colour: special source colours (paper, black,
// solids, single and double inks, greys, protected regions) pull the link's result toward a
// target that keeps them pure, with a weight that falls off linearly around each of them. The
// flags choose the special colours.
//
// As a chain member it takes the source colour from its reference vector (set by a
// VhSetRefVectorTrafo at the chain's front) and corrects its input; without one it converts
// through its referenced transform. The working colours and the reference vector change with
// every colour, so an object serves one thread at a time.
class VhColorException : public VhRefTrafo
{
public:
    static constexpr uint32_t PureBlack = 0x1;
    static constexpr uint32_t BlackOverprint = 0x2;
    static constexpr uint32_t LinearizeGray = 0x4;
    static constexpr uint32_t IgnoreGray = 0x8;
    static constexpr uint32_t FullCMY = 0x10;
    static constexpr uint32_t PurePrimaries = 0x20;
    static constexpr uint32_t FullRGB = 0x40;
    static constexpr uint32_t PureWhite = 0x80;
    static constexpr uint32_t Duplex = 0x100;
    static constexpr uint32_t Triplex = 0x200;
    static constexpr uint32_t FullBlack = 0x400;
    static constexpr uint32_t Purify = 0x800;
    static constexpr uint32_t PureSecondaries = 0x1000;
    static constexpr uint32_t LimitPrimaries = 0x2000;
    static constexpr uint32_t PreserveZeroBlack = 0x4000;
    static constexpr uint32_t TriplexBelowTAC = 0x8000;
    static constexpr uint32_t ClipToEdge = 0x10000;
    static constexpr uint32_t Preserve100Black = 0x20000;
    static constexpr uint32_t FullBlackToBlack = 0x40000;
    static constexpr uint32_t FilterExceptions = 0x80000;
    static constexpr uint32_t PureC = 0x100000;
    static constexpr uint32_t PureM = 0x200000;
    static constexpr uint32_t PureY = 0x400000;
    static constexpr uint32_t PureMY = 0x800000;
    static constexpr uint32_t PureCY = 0x1000000;
    static constexpr uint32_t PureCM = 0x2000000;
    static constexpr uint32_t MaxCMY = 0x4000000;
    static constexpr uint32_t MaxRGB = 0x8000000;
    static constexpr uint32_t AutoOn = 0x10000000;
    static constexpr uint32_t AutoOff = 0x20000000;
    static constexpr uint32_t PreserveTVI = 0x40000000;
    static constexpr uint32_t SuppressExceptions = 0x80000000;

    VhColorException(VhColorType srcType, VhColorType dstType);

    // The class answers as its base, so stored parameters name it "VhRefTrafo".
    bool IsValid() const override;
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // The device tone curves of both sides and the curve from a grey (0..1) to a black fraction.
    virtual void SetLinearizations(const VhColorLinearization& source,
                                   const VhColorLinearization& destination,
                                   const VhCurveLinearization& greyCurve);
    virtual uint32_t SetFlags(uint32_t flags);
    virtual uint32_t AddFlags(uint32_t flags);
    virtual uint32_t GetFlags() const;
    // A fraction of a channel's full scale; every falloff width derives from it.
    virtual void SetTolerance(double tolerance);
    virtual double GetTolerance() const;
    // Lines "GridSize n", "Spot <type> <values> [Border b|Auto] [Radius r] [IgnoreTAC]",
    // "Range CMYK c m y k CMYK c m y k [IgnoreTAC]" and "TAC Min a Max b"; words are separated
    // by blanks or tabs, anything else is ignored. The spots are replaced each time. An automatic
    // border in a grid larger than a link's is VhArgErr.
    virtual void SetParameters(const VhString& text);
    virtual void SetInkLimit(const VhVector& inkMax, double total);
    // The destination's model (its device values to colours) and the metric it judges colours
    // by: where the total ink limit cuts a value the exceptions aim at, the value's colour inks
    // share the total anew, black held and no ink added that it lacks, so that it prints nearest
    // to the colour of the value itself. Without a model they are scaled alike. The model is
    // retained, and used on the thread that uses the exception.
    void SetLimitModel(VhTrafo* model, int32_t metric);

    virtual VhVector& ApplyException(VhVector& out, const VhVector& source,
                                     const VhVector& transformed);
    virtual VhMatrix& ApplyExceptionMatrix(VhMatrix& out, const VhMatrix& source,
                                           const VhMatrix& transformed);
    // The indices of the colours (columns) that the exceptions change, or with selectUnchanged
    // those they leave. Gray sets are judged without the filter and purify paths.
    virtual VhRefArray<int32_t>& FindAffectedColors(VhRefArray<int32_t>& list,
                                                    const VhMatrix& colors, bool selectUnchanged);
    // Weight from the total-ink window and the spots; respectInkLimit tells whether the ink limit
    // holds where the colour is.
    virtual double SpotWeight(const VhVector& color, bool* respectInkLimit);
    // 1 at distance 0, falling linearly to 0 at the width.
    virtual double Falloff(double distance, double width) const;

    // The source carried channel by channel into the destination through both tone curves.
    virtual VhVector& DirectTarget(VhVector& out, const VhVector& source,
                                   const VhVector& transformed);
    // The link's result cleaned: no ink where the source has none, black, paper and solids.
    virtual VhVector& PurifiedTarget(VhVector& out, const VhVector& source,
                                     const VhVector& transformed);
    virtual VhVector& GrayRules(VhVector& out, const VhVector& source, const VhVector& current,
                                const VhVector& target);
    virtual VhVector& RGBRules(VhVector& out, const VhVector& source, const VhVector& current,
                               const VhVector& target);
    virtual VhVector& CMYKRules(VhVector& out, const VhVector& source, const VhVector& current,
                                const VhVector& target);
    // Each kind of special colour corrects separately; a kind may only move a channel farther
    // from the link's result than the kinds before it.
    virtual VhVector& FilterRules(VhVector& out, const VhVector& source, const VhVector& current,
                                  const VhVector& target);
    // Channel by channel the value of current or candidate that lies farther from base.
    virtual VhVector& MergeFarther(VhVector& out, const VhVector& base, const VhVector& current,
                                   const VhVector& candidate);

    const VhRefArray<VhColorExceptionSpot>& GetSpots() const { return m_Spots; }

private:
    // The working colours follow the types of the colours at hand.
    void UpdateWorkingColors(VhColorType srcType, VhColorType dstType);
    double LargestFalloff(const VhVector& color, const VhVector* colors, double width) const;
    // With ClipToEdge set, moves the result onto the gamut edge, then back inside the ink limit
    // where the spots respect it.
    void ClipResultToEdge(VhVector& result, const VhVector& source, bool respect);
    // The value within the ink limit, its colour inks shared out through the limit model.
    VhVector Limited(const VhVector& value);

    VhColorType m_SrcType;
    VhColorType m_DstType;
    uint32_t m_Flags = 0;
    double m_Tolerance = 0.01;
    VhColorLinearization m_SrcLinearization;
    VhColorLinearization m_DstLinearization;
    VhCurveLinearization m_GreyCurve;
    VhColorType m_SrcColorsType = 0;
    VhColorType m_DstColorsType = 0;
    VhVector m_SrcWhite;
    VhVector m_SrcInkBlack;
    VhVector m_SrcFullBlack;
    // Cyan, magenta, yellow, then red, green, blue.
    VhVector m_SrcPrimaries[6];
    VhVector m_DstWhite;
    VhVector m_DstInkBlack;
    VhVector m_DstFullBlack;
    VhInkLimitTrafo m_InkLimit;
    VhObjectPtr<VhTrafo> m_LimitModel;
    VhColorDifference m_LimitMetric;
    VhRefArray<VhColorExceptionSpot> m_Spots;
    double m_TotalMin = -1.0;
    double m_TotalMax = -1.0;
};

// Makes a colour pure by the flags of mask (PurePrimaries, PureC..PureCM, PureSecondaries,
// Duplex, Triplex, PreserveZeroBlack, MaxCMY, ClipToEdge), judging its inks against reference.
// Colours of up to two channels, and mask 0, are returned unchanged.
VhVector& VhPurifyColor(VhVector& out, const VhVector& color, const VhVector& reference,
                        uint32_t mask);

// The name of one flag; "None" for 0 and "Unknown" for anything else.
const char* ColorExceptionFlagName(uint32_t flag);
// The text that lists the flags for the link windows.
const char* VhColorExceptionFlagHelp();
// The flags that make sense between two colour types for a rendering intent (-1: none).
uint32_t VhAllowedColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                      int32_t intent);
// The flags that a choice forces on.
uint32_t VhImpliedColorExceptionFlags(uint32_t flags, VhColorType srcType, VhColorType dstType,
                                      int32_t intent);
// The allowed flags that the current choice does not force yet.
uint32_t VhSelectableColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                         int32_t intent);
// The request kept to the allowed flags, with what it implies.
uint32_t VhAdjustColorExceptionFlags(uint32_t current, VhColorType srcType, VhColorType dstType,
                                     int32_t intent, uint32_t requested);
