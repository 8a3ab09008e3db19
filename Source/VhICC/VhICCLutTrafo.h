#pragma once

#include "VhCLUT.h"
#include "VhLinearization.h"
#include "VhLutTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <vector>

class VhICCTag;
class VhICCLutTag;
class VhICC4LutTag;

// Pieces of version-2 and version-4 LUT tags as members of a transform chain, all on normalised
// values 0..1.

// The input or output curves of a version-2 table, one per channel, read from the tag and composed
// with the gray and Lab rules of the colour type given (8-bit Lab input reads a* and b* at
// 256/255 of the engine's positions, the lut8 encoding). Identity curves become empty, and a set of
// identities copies its input.
class VhICCLutLinTrafo : public VhVectorLinearization
{
public:
    using VhVectorLinearization::IsIdentity;

    VH_CAST_CLASS(VhICCLutLinTrafo, VhVectorLinearization)
    VhVector Apply(const VhVector& in) override;

    virtual bool IsIdentity() const;
    // VhArgErr for a null tag, VhPtrInvalid for a tag without data.
    virtual void SetTag(VhICCLutTag* tag, VhColorType type) = 0;
    virtual void UpdateIdentity();

protected:
    // Curve per channel from the tag's input or output tables, each code over its full range.
    void ReadCurves(VhICCLutTag* tag, bool output);
    // Curve c becomes c(g(x)) with g the straight line from g0 to g1, sampled as often as c (256
    // times when c has fewer than 3 samples) unless samples is given.
    void ComposeInput(int32_t channel, double g0, double g1, int32_t samples = 0);
    // Curve c becomes g(c(x)).
    void ComposeOutput(int32_t channel, double g0, double g1);

private:
    bool m_AllIdentity = false;
};

class VhICCLut8InputTrafo : public VhICCLutLinTrafo
{
public:
    VH_CAST_CLASS(VhICCLut8InputTrafo, VhICCLutLinTrafo)
    void SetTag(VhICCLutTag* tag, VhColorType type) override;
};

class VhICCLut16InputTrafo : public VhICCLutLinTrafo
{
public:
    VH_CAST_CLASS(VhICCLut16InputTrafo, VhICCLutLinTrafo)
    void SetTag(VhICCLutTag* tag, VhColorType type) override;
};

class VhICCLut8OutputTrafo : public VhICCLutLinTrafo
{
public:
    VH_CAST_CLASS(VhICCLut8OutputTrafo, VhICCLutLinTrafo)
    void SetTag(VhICCLutTag* tag, VhColorType type) override;
};

class VhICCLut16OutputTrafo : public VhICCLutLinTrafo
{
public:
    VH_CAST_CLASS(VhICCLut16OutputTrafo, VhICCLutLinTrafo)
    void SetTag(VhICCLutTag* tag, VhColorType type) override;
};

// The 3 x 3 matrix of a version-2 table; no offset, no clipping.
class VhICCLutMatrixTrafo : public VhTrafo
{
public:
    VhICCLutMatrixTrafo();

    VH_CAST_CLASS(VhICCLutMatrixTrafo, VhTrafo)
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhVector Apply(const VhVector& in) override;
    // "1" for parameter 1 when the matrix is diagonal.
    void InitParams() override;

    // VhArgErr for a null tag, VhPtrInvalid for a tag without data.
    virtual void SetTag(VhICCLutTag* tag);
    virtual bool IsIdentity() const;

private:
    VhMatrix m_Matrix;
};

class VhICCLut8MatrixTrafo : public VhICCLutMatrixTrafo
{
public:
    VH_CAST_CLASS(VhICCLut8MatrixTrafo, VhICCLutMatrixTrafo)
};

class VhICCLut16MatrixTrafo : public VhICCLutMatrixTrafo
{
public:
    VH_CAST_CLASS(VhICCLut16MatrixTrafo, VhICCLutMatrixTrafo)
};

// The grid of a version-2 table; its nodes are read from the tag at each use, so changes to the
// tag show at once.
class VhICCLutLutTrafo : public VhLutTrafo
{
public:
    ~VhICCLutLutTrafo() override;
    VhICCLutLutTrafo(const VhICCLutLutTrafo&) = delete;
    VhICCLutLutTrafo& operator=(const VhICCLutLutTrafo&) = delete;

    VH_CAST_CLASS(VhICCLutLutTrafo, VhLutTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // "1" for parameter 1 when the grid has 2 points per channel and every corner maps to itself.
    void InitParams() override;
    // The weighted sum of the cell's nodes as the interpolation takes it, read from the tag in
    // one pass: linking a profile's table read every node once per corner.
    VhVector Apply(const VhVector& in) override;
    VhVector GetNodeValue(int32_t index) override;
    // Rounded and clamped to the table's codes; VhDimMismatch for a vector of another size.
    void SetNodeValue(int32_t index, const VhVector& value) override;

    // Retains the tag, releases the one before; VhInvalidICCTag for a tag of another type,
    // VhPtrInvalid for one without data.
    virtual void SetTag(VhICCLutTag* tag);

protected:
    VhICCLutLutTrafo(int32_t kind, uint32_t tagType);

private:
    VhICCLutTag* m_Tag = nullptr;
    uint32_t m_TagType;
    int32_t m_Outputs = 0;
};

class VhICCLut8LutTrafo : public VhICCLutLutTrafo
{
public:
    explicit VhICCLut8LutTrafo(int32_t kind = VhHyperSquareSimplexLinear);
    VH_CAST_CLASS(VhICCLut8LutTrafo, VhICCLutLutTrafo)
};

class VhICCLut16LutTrafo : public VhICCLutLutTrafo
{
public:
    explicit VhICCLut16LutTrafo(int32_t kind = VhHyperSquareSimplexLinear);
    VH_CAST_CLASS(VhICCLut16LutTrafo, VhICCLutLutTrafo)
};

// The pass-through grid: a node's result is its coordinates, cut or padded with zeros to the
// output count.
class VhDefaultLutTrafo : public VhTrafo
{
public:
    VhDefaultLutTrafo(int32_t inputs, int32_t outputs);

    VH_CAST_CLASS(VhDefaultLutTrafo, VhTrafo)
    int32_t GetSrcDim() const override { return m_Inputs; }
    int32_t GetDstDim(int32_t) const override { return m_Outputs; }
    VhVector Apply(const VhVector& in) override;

private:
    int32_t m_Inputs;
    int32_t m_Outputs;
};

// One curve per channel from 'curv' and 'para' tags.
class VhICCLinTrafo : public VhVectorLinearization
{
public:
    VH_CAST_CLASS(VhICCLinTrafo, VhVectorLinearization)

    // VhMissingICCTag for an entry that is neither a 'curv' nor a 'para' tag.
    virtual void SetCurves(const std::vector<VhICCTag*>& curves);
};

// The matrix and offsets of a version-4 table; the result is clipped to 0..1.
class VhICC4LutMatrixTrafo : public VhTrafo
{
public:
    VH_CAST_CLASS(VhICC4LutMatrixTrafo, VhTrafo)
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhVector Apply(const VhVector& in) override;

    void SetTag(VhICC4LutTag& tag);

private:
    VhMatrix m_Matrix;
    VhVector m_Offset;
};

// The grid of a version-4 table; its nodes are read from the tag at each use, so changes to the
// tag show at once.
class VhICC4LutLutTrafo : public VhLutTrafo
{
public:
    explicit VhICC4LutLutTrafo(int32_t kind = VhHyperSquareSimplexLinear);
    ~VhICC4LutLutTrafo() override;
    VhICC4LutLutTrafo(const VhICC4LutLutTrafo&) = delete;
    VhICC4LutLutTrafo& operator=(const VhICC4LutLutTrafo&) = delete;

    VH_CAST_CLASS(VhICC4LutLutTrafo, VhLutTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector GetNodeValue(int32_t index) override;
    // Rounded and clamped to the grid's precision.
    void SetNodeValue(int32_t index, const VhVector& value) override;

    // Retains the tag, releases the one before.
    virtual void SetTag(VhICC4LutTag* tag);

private:
    VhICC4LutTag* m_Tag = nullptr;
    int32_t m_Outputs = 0;
};
