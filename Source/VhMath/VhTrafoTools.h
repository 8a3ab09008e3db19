#pragma once

#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhTrafo.h"

#include <cstdint>

// Small steps that chains are glued from. None of them answers a class name of its own: to a
// class query they are plain transforms.

// output = matrix x input, typed as the matrix; a matrix without columns passes the input through.
class VhMatrixTrafo : public VhTrafo
{
public:
    explicit VhMatrixTrafo(const VhMatrix& matrix);

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    virtual VhMatrix GetMatrix() const;
    virtual void SetMatrix(const VhMatrix& matrix);

private:
    VhMatrix m_Matrix;
};

// Forces a channel count and a colour type: surplus values are dropped, missing ones become 0.
class VhSetDimTypeTrafo : public VhTrafo
{
public:
    VhSetDimTypeTrafo(int32_t channels, VhColorType colorType);

    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;

private:
    int32_t m_Channels = 0;
    VhColorType m_ColorType = 0;
};

// Clamps channel i between lower[i] and upper[i]; a channel beyond a limit vector is not limited
// by it, and where the limits cross the upper one wins.
class VhLimitVectorFunc : public VhTrafo
{
public:
    VhLimitVectorFunc() = default;

    VhVector Apply(const VhVector& in) override;
    void SetLimits(const VhVector& lower, const VhVector& upper);

private:
    VhVector m_Lower;
    VhVector m_Upper;
};

// Two transforms and a weight; blending them is left to derived merges, so on its own it answers
// the first member's result (the second's without a first, the input without either).
class VhMergeTrafo : public VhTrafo
{
public:
    // Without adopt the members are retained; with adopt the caller's references are taken over.
    VhMergeTrafo(VhTrafo* first, VhTrafo* second, bool adopt, double weight);

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    virtual void SetFirst(VhTrafo* trafo, bool adopt);
    virtual void SetSecond(VhTrafo* trafo, bool adopt);
    // No reference is added.
    virtual VhTrafo* GetFirst() const;
    virtual VhTrafo* GetSecond() const;
    virtual void SetWeight(double weight);
    virtual double GetWeight() const;
    virtual double GetWeight(const VhVector& in) const;

private:
    // The member that answers for the merge: the first, else the second, else none.
    VhTrafo* Leading() const;

    VhObjectPtr<VhTrafo> m_First;
    VhObjectPtr<VhTrafo> m_Second;
    double m_Weight = 0.0;
};

// Reorders channels by an index map. Forward scatters (out[map[i]] = in[i]); inverse gathers
// (out[j] = in[map[j]]), which undoes the forward order.
class VhChannelOrderTrafo : public VhTrafo
{
public:
    VhChannelOrderTrafo();

    VhVector Apply(const VhVector& in) override;

    void Clear();
    // Grows the map with identity entries as far as index and value need.
    void SetChannel(int32_t index, int32_t value);
    // Drops identity entries from the end; an identity map becomes empty.
    void Trim();
    // Whole numbers separated by blanks, tabs or line ends, one map entry each.
    void SetMapping(const VhString& text);
    void ToggleInverse();
    bool IsInverse() const { return m_Inverse; }
    const VhRefArray<int32_t>& GetMap() const { return m_Map; }

private:
    VhRefArray<int32_t> m_Map;
    bool m_Inverse = false;
};
