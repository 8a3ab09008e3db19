#pragma once

#include "VhTrafo.h"
#include "VhVector.h"
#include "VhVectorTmpl.h"

#include <cstdint>
#include <vector>

// One replacement: a colour within the tolerance of the source (kind 1), or of the line through
// the source along the source direction (kind 2), becomes the replacement (or the matching point
// of the replacement line). The codes are the same colours as signed 8-bit codes of the
// normalised type, for the image paths.
class VhReplaceColorEntry
{
public:
    static constexpr int32_t KindPoint = 1;
    static constexpr int32_t KindGradient = 2;

    int32_t kind = 0;
    VhVector source;
    VhVector replacement;
    VhVector sourceDirection;
    VhVector replacementDirection;
    double tolerance = 0.0;
    VhVectorTmpl<int32_t> sourceCodes;
    VhVectorTmpl<int32_t> replacementCodes;
    VhVectorTmpl<int32_t> sourceDirectionCodes;
    VhVectorTmpl<int32_t> replacementDirectionCodes;
    int32_t squaredCodeLength = 0;
    int32_t toleranceCode = 0;
};

// Wraps a transform and replaces chosen colours: list 1 before it, the replacement being the
// final result; list 2 before it, the replacement fed to it; list 3 after it. Image buffers are
// matched on 8-bit codes (16-bit samples on their high byte) with integer arithmetic, and a run
// of equal pixels is transformed once.
class VhReplaceColorTrafo : public VhRefTrafo
{
public:
    // Flag bits of the lists, also the list selectors of the adding operations.
    static constexpr uint32_t ListBypass = 1;
    static constexpr uint32_t ListInput = 2;
    static constexpr uint32_t ListOutput = 4;
    // Bits of VerifyReplacement.
    static constexpr int32_t VerifyDouble = 1;
    static constexpr int32_t Verify8Bit = 2;
    static constexpr int32_t Verify16Bit = 4;
    static constexpr int32_t VerifyThrew = 8;

    VhReplaceColorTrafo(VhTrafo* trafo, bool adopt);

    VH_CAST_CLASS(VhReplaceColorTrafo, VhRefTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    bool Supports8Bit() const override;
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override;
    bool Supports16Bit() const override;
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override;

    // 0 turns every list off and lets the image paths forward to the wrapped transform.
    virtual void SetFlags(uint32_t flags);
    virtual uint32_t GetFlags() const;
    virtual void ClearReplacements();
    virtual void AddReplacement(const VhVector& from, const VhVector& to, int32_t list,
                                double tolerance);
    // Ends closer than the tolerance make a point replacement.
    virtual void AddGradientReplacement(const VhVector& fromStart, const VhVector& fromEnd,
                                        const VhVector& toStart, const VhVector& toEnd,
                                        int32_t list, double tolerance);
    // The Verify bits of every path whose result differs from expected.
    virtual int32_t VerifyReplacement(const VhVector& input, const VhVector& expected);
    // type 0 matches a replacement of any colour type.
    virtual bool MatchReplacement(const VhReplaceColorEntry& entry, const VhVector& in,
                                  VhVector& out, VhColorType type) const;
    // out may be null (only the match is asked) or in; outCount 0 writes nothing.
    virtual bool MatchReplacement8(const VhReplaceColorEntry& entry, const uint8_t* in,
                                   uint8_t* out, int32_t inCount, int32_t outCount) const;
    virtual bool MatchReplacement16(const VhReplaceColorEntry& entry, const uint16_t* in,
                                    uint16_t* out, int32_t inCount, int32_t outCount) const;

private:
    std::vector<VhReplaceColorEntry>& ListFor(int32_t list);
    void PrepareCodes(VhReplaceColorEntry& entry) const;
    template <typename Sample>
    void ApplyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                     const int32_t* srcSteps, const int32_t* dstSteps, VhProgress* progress);

    uint32_t m_Flags = 255;
    std::vector<VhReplaceColorEntry> m_Bypass;
    std::vector<VhReplaceColorEntry> m_Input;
    std::vector<VhReplaceColorEntry> m_Output;
};
