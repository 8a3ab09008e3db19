#pragma once

#include "VhCLUT.h"
#include "VhICCTag.h"

class VhICCLinTrafo;
class VhICC4LutMatrixTrafo;
class VhICC4LutLutTrafo;
class VhTrafoList;

#include <array>
#include <cstdint>
#include <vector>

// The version-4 lookup tables 'mAB ' and 'mBA ': A curves, a grid, M curves, a matrix with
// offsets and B curves, each optional and placed by an offset from the start of the element.
// Only the offsets, the matrix and 16-bit grid values change byte order; the embedded curves stay
// in file order. Every access first checks that each element lies inside the data, so a hostile
// tag is refused before a byte outside it is read.
class VhICC4LutTag : public VhICCTag
{
public:
    enum Element { ACurves = 0, BCurves = 1, MCurves = 2, Matrix = 3, Grid = 4 };

    explicit VhICC4LutTag(uint32_t signature);

    VH_CAST_CLASS(VhICC4LutTag, VhICCTag)

    int32_t GetInputChannels();
    int32_t GetOutputChannels();
    // The curves of a run: i or o of them by the kind and the tag type.
    int32_t CurveCount(int32_t kind);
    // Host-order address of an element; null when it is absent or the kind is not 0 to 4.
    uint8_t* GetElement(int32_t kind);
    // New curve tags ('curv' or 'para', signature 0) for the count curves from first, which must
    // point into the tag's data; the caller releases them.
    void ReadCurves(const uint8_t* first, int32_t count, std::vector<VhICCTag*>& curves);
    // Nine s15Fixed16 values row by row and three offsets; the identity without a matrix.
    std::array<int32_t, 12> GetMatrix12();
    // The grid over the tag's own data; empty without a grid.
    VhCLUT GetGrid();

    // Transforms of the elements, each with one reference for the caller.
    // Null when the run is absent or the kind is not 0 to 2.
    VhICCLinTrafo* CreateCurvesTrafo(int32_t kind);
    // Null without a matrix.
    VhICC4LutMatrixTrafo* CreateMatrixTrafo();
    VhICC4LutLutTrafo* CreateLutTrafo(int32_t interpolationKind);
    // Appends the elements present in processing order: 'mAB ' A curves, grid, M curves,
    // matrix, B curves; 'mBA ' the reverse.
    void BuildTrafoList(VhTrafoList& list, int32_t interpolationKind);

    void SwapBytes() override;
    void Print(VhXStream& out) override;

private:
    struct Layout
    {
        int32_t inputs = 0, outputs = 0;
        // Data positions of the elements by kind, -1 when absent.
        int64_t at[5] = {-1, -1, -1, -1, -1};
        int32_t precision = 0;
        int64_t gridValues = 0;
    };
    // The layout of the data in their current order; VhInvalidICCTag when an element does not
    // fit, VhArgErr for an embedded 'para' of an unknown function type.
    Layout CheckedLayout() const;
    // Bytes of a run of count curves from data position at; throws when one leaves the data.
    // used, where given, gets the end of the last curve's own bytes, before its padding.
    int64_t CurveRunEnd(int64_t at, int32_t count, int64_t* used = nullptr) const;
    // Host-order data after the layout check; VhPtrInvalid without data.
    uint8_t* Checked(Layout& layout);
};
