#pragma once

#include "VhCLUT.h"
#include "VhLinearization.h"
#include "VhLutTrafo.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <vector>

class VhICCTag;
class VhICC4LutTag;

// Pieces of version-4 LUT tags as members of a transform chain, all on normalised values 0..1.

// One curve per channel from 'curv' and 'para' tags.
class VhICCLinTrafo : public VhVectorLinearization
{
public:
    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    // VhMissingICCTag for an entry that is neither a 'curv' nor a 'para' tag.
    virtual void SetCurves(const std::vector<VhICCTag*>& curves);
};

// The matrix and offsets of a version-4 table; the result is clipped to 0..1.
class VhICC4LutMatrixTrafo : public VhTrafo
{
public:
    void* CastTo(const char* name) override;
    const char* ClassName() const override;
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

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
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
