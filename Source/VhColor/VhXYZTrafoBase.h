#pragma once

#include "VhColorTypeTrafo.h"
#include "VhVector.h"

#include <cstdint>

// The rendering transforms of the connection space: a colour relative to a source medium (its
// black and white in XYZ) goes to XYZ relative to a destination medium. Callers set the four
// points, then apply; a point set again only marks the derived values for the next Apply.
//
// The base itself scales each component linearly from the source black..white range onto the
// destination's. In neutral-black mode (options bit 0) the scaling works between neutral blacks,
// the whites scaled to the blacks' component sums, and the blacks' own tint is shifted away before
// and back after it (VhShiftBlackPoint).
//
// A medium whose white has a component equal to its black (or a white of component sum 0) has no
// range to scale: Update raises VhDivZero rather than producing inf or NaN.
class VhXYZTrafoBase : public VhColorTypeTrafo
{
public:
    static constexpr int32_t NeutralBlackMode = 1;

    explicit VhXYZTrafoBase(int32_t options);

    // 'XYZ ' for any input type.
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    // Any CIE, density or spectral colour; stored in XYZ.
    virtual void SetSrcBlack(const VhVector& color);
    virtual void SetSrcWhite(const VhVector& color);
    virtual void SetDstBlack(const VhVector& color);
    virtual void SetDstWhite(const VhVector& color);
    virtual void Update();

    void SetPoints(const VhVector& srcBlack, const VhVector& srcWhite, const VhVector& dstBlack,
                   const VhVector& dstWhite);

    const VhVector& GetSrcBlack() const { return m_SrcBlack; }
    const VhVector& GetSrcWhite() const { return m_SrcWhite; }
    const VhVector& GetDstBlack() const { return m_DstBlack; }
    const VhVector& GetDstWhite() const { return m_DstWhite; }
    // Derived by Update.
    const VhVector& GetSrcNeutralBlack() const { return m_SrcNeutralBlack; }
    const VhVector& GetDstNeutralBlack() const { return m_DstNeutralBlack; }
    int32_t GetOptions() const { return m_Options; }
    bool IsNeutralBlackMode() const { return (m_Options & NeutralBlackMode) != 0; }
    bool IsDirty() const { return m_Dirty; }

protected:
    // The input in XYZ, after Update when the points changed.
    VhVector PrepareInput(const VhVector& in);
    // Per component from (bs, ws) onto (bd, wd), linearly.
    static void ScaleLinear(VhVector& c, const VhVector& bs, const VhVector& ws, const VhVector& bd,
                            const VhVector& wd);
    // Raises VhDivZero naming the component where a white equals a black.
    static void RequireRange(const VhVector& black, const VhVector& white, const char* medium);

    VhVector m_SrcBlack;
    VhVector m_DstBlack;
    VhVector m_SrcNeutralBlack;
    VhVector m_DstNeutralBlack;
    VhVector m_SrcWhite;
    VhVector m_DstWhite;
    bool m_Dirty = true;
    int32_t m_Options = 0;
};

// Moves the black F of a colour P to T, softly: at the black the whole difference T - F applies,
// fading out quadratically within a few percent of the black-to-white range (of white W) above F.
// All four are converted to XYZ. F = T returns P.
VhVector VhShiftBlackPoint(const VhVector& color, const VhVector& from, const VhVector& to,
                           const VhVector& white);

// Scales XYZ by the ratio of the white luminances: relative lightness.
class VhWhiteYTrafo : public VhXYZTrafoBase
{
public:
    VhWhiteYTrafo();

    VhVector Apply(const VhVector& in) override;
    void Update() override;

private:
    double m_Factor = 1.0;
};

// Neutrals become paper-relative, saturated colours stay absolute, with a blend between them.
class VhPaperXYZTrafo : public VhXYZTrafoBase
{
public:
    VhPaperXYZTrafo();

    VhVector Apply(const VhVector& in) override;
};

// Black-point compensation: the scaling runs between blacks neutralised by luminance (the whites
// scaled to the blacks' Y).
class VhBlackCompensationTrafo : public VhXYZTrafoBase
{
public:
    explicit VhBlackCompensationTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
    void Update() override;

private:
    VhVector m_SrcLuminanceBlack;
    VhVector m_DstLuminanceBlack;
};

// Absolute colorimetric: the input in XYZ, whatever the points.
class VhDummyXYZTrafo : public VhXYZTrafoBase
{
public:
    explicit VhDummyXYZTrafo(int32_t options);

    VhVector Apply(const VhVector& in) override;
};

// Blends two rendering transforms by weight (0 the first, 1 the second); the points go to both.
class VhMergeXYZTrafo : public VhXYZTrafoBase
{
public:
    // With adopt the caller's references are taken over; either transform may be null.
    VhMergeXYZTrafo(VhXYZTrafoBase* first, VhXYZTrafoBase* second, bool adopt, double weight);
    ~VhMergeXYZTrafo() override;
    VhMergeXYZTrafo(const VhMergeXYZTrafo&) = delete;
    VhMergeXYZTrafo& operator=(const VhMergeXYZTrafo&) = delete;

    VhVector Apply(const VhVector& in) override;
    void SetSrcBlack(const VhVector& color) override;
    void SetSrcWhite(const VhVector& color) override;
    void SetDstBlack(const VhVector& color) override;
    void SetDstWhite(const VhVector& color) override;

private:
    VhXYZTrafoBase* m_First = nullptr;
    VhXYZTrafoBase* m_Second = nullptr;
    double m_Weight = 0.0;
};
