#pragma once

#include "VhColorType.h"
#include "VhICCTag.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhICCLutLinTrafo;
class VhICCLutMatrixTrafo;
class VhICCLutLutTrafo;
class VhICCProfileBasic;
class VhProgress;
class VhTrafo;

// The version-2 lookup tables 'mft1' (8-bit) and 'mft2' (16-bit): a 3 x 3 matrix, one input curve
// per input channel, a grid of g^i nodes of o values (last input fastest) and one output curve
// per output channel. Every access first checks that the whole layout lies inside the data, so a
// hostile tag is refused before a byte outside it is read; bytes after the layout are kept.
class VhICCLutTag : public VhICCTag
{
public:
    explicit VhICCLutTag(uint32_t signature);

    VH_CAST_CLASS(VhICCLutTag, VhICCTag)

    virtual void Allocate8(int32_t inputs, int32_t outputs, int32_t gridPoints);
    virtual void Allocate16(int32_t inputs, int32_t outputs, int32_t inputEntries,
                            int32_t outputEntries, int32_t gridPoints);
    // 0 for another type or without data.
    virtual int32_t GetInputChannels() { return LayoutOrNone().inputs; }
    virtual int32_t GetOutputChannels() { return LayoutOrNone().outputs; }
    virtual int32_t GetGridPoints() { return LayoutOrNone().grid; }
    virtual int32_t GetInputEntries() { return LayoutOrNone().inEntries; }
    virtual int32_t GetOutputEntries() { return LayoutOrNone().outEntries; }
    // g^i; 0 for another type or without data.
    int64_t GetNodeCount() { return LayoutOrNone().nodes; }
    virtual void SetMatrix(const VhMatrix& matrix);
    // The identity without data.
    virtual VhMatrix GetMatrix();

    // Raw codes, one per channel; write true stores values, false reads into them.
    virtual void InputEntry8(int32_t index, uint8_t* values, bool write);
    virtual void OutputEntry8(int32_t index, uint8_t* values, bool write);
    virtual void GridEntry8(int32_t node, uint8_t* values, bool write);
    virtual void InputEntry16(int32_t index, uint16_t* values, bool write);
    virtual void OutputEntry16(int32_t index, uint16_t* values, bool write);
    virtual void GridEntry16(int32_t node, uint16_t* values, bool write);

    // Normalised values 0..1 with the legacy Lab corrections of version-2 tables.
    virtual void SetInputEntry(int32_t index, const VhVector& values, VhColorType inSpace,
                               VhColorType outSpace);
    virtual void GetInputEntry(VhVector& out, int32_t index, VhColorType inSpace,
                               VhColorType outSpace);
    virtual void SetOutputEntry(int32_t index, const VhVector& values, VhColorType inSpace,
                                VhColorType outSpace);
    virtual void GetOutputEntry(VhVector& out, int32_t index, VhColorType inSpace,
                                VhColorType outSpace);
    virtual void SetGridEntry(int32_t node, const VhVector& values);
    virtual void GetGridEntry(VhVector& out, int32_t node);
    // The weighted sum of an interpolation: weights[0] times the entry of nodes[0], plus, in
    // order, weights[i] times that of nodes[i] for every later weight other than 0. The numbers
    // of those sums over GetGridEntry, with the layout checked once and no vector per entry.
    void SumGridEntries(const int32_t* nodes, const double* weights, int32_t count, VhVector& out);

    // For the device-to-PCS signatures 'A2B0' to 'A2B2' the input side is the profile's data
    // colour space and the output side its PCS; for every other signature the reverse. 0 for a
    // null profile.
    virtual VhColorType GetInputSpace(const VhICCProfileBasic* profile) const;
    virtual VhColorType GetOutputSpace(const VhICCProfileBasic* profile) const;

    // Every entry sampled at e / (entries - 1), through the transform when one is given; gray is
    // inverted before the transform on the input side and after it on the output side.
    virtual void SetInputCurves(VhTrafo* linearization, VhColorType inSpace, VhColorType outSpace);
    virtual void SetOutputCurves(VhTrafo* trafo, VhColorType inSpace, VhColorType outSpace);
    // Every node from the transform's result at its coordinates; VhInvalidTrafo without one.
    // Progress at most every 200 ms, and 1 at the end.
    virtual void SetGridFrom(VhTrafo* trafo, VhProgress* progress);
    // The same from one chain per worker (VhApplyMatrixSplit): the chains must answer alike and
    // share no state that their Apply changes, and the grid does not depend on how many run.
    void SetGridFromSplit(const std::vector<VhObjectPtr<VhTrafo>>& chains, VhProgress* progress);
    // The pass-through table: identity curves, grid and matrix.
    virtual void ResetToDefault(VhColorType inSpace, VhColorType outSpace);

    // Transforms of the table's pieces, each with one reference for the caller; null for curves
    // and a matrix that change nothing. VhInvalidICCTag for a tag of another type.
    virtual VhICCLutLinTrafo* CreateInputTrafo(VhColorType space);
    virtual VhICCLutLinTrafo* CreateOutputTrafo(VhColorType space);
    virtual VhICCLutMatrixTrafo* CreateMatrixTrafo();
    virtual VhICCLutLutTrafo* CreateLutTrafo(int32_t interpolationKind);

    void SwapBytes() override;
    void Print(VhXStream& out) override;
    // Reads what Print writes into a copy; the tag changes only when the whole text was read.
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;

private:
    struct Layout
    {
        int32_t inputs = 0, outputs = 0, grid = 0, inEntries = 0, outEntries = 0;
        int32_t value = 1; // bytes per code
        int64_t nodes = 0, inTables = 0, gridStart = 0, outTables = 0, end = 0;
    };
    // The layout of the data in their current order; VhInvalidICCTag when it does not fit.
    Layout CheckedLayout() const;
    // The checked layout, or every count 0 for another type or without data.
    Layout LayoutOrNone() const;
    // Every grid node from its column of values, with one check of the layout: a node at a time
    // checked it and made vectors per node on the calling thread after the workers were done.
    void SetGridNodes(const VhMatrix& values);
    // Channel channel of the grid node at at, as an 8- or 16-bit code of value 0..1.
    void PutGridValue(uint8_t* at, int32_t channel, double value);
    bool IsLut8() const { return GetType() == VhICCTypeLut8; }
    bool IsLut16() const { return GetType() == VhICCTypeLut16; }
    // Host-order data after the checks of type and layout.
    uint8_t* Checked(uint32_t type, Layout& layout);
    // Whether a channel is coded with the legacy Lab factor on the input or output side.
    bool InputCorrected(int32_t channel, VhColorType inSpace, VhColorType outSpace) const;
    bool OutputCorrected(int32_t channel, VhColorType inSpace, VhColorType outSpace) const;
    enum class CurveSide
    {
        Input,
        Output
    };
    // The legacy Lab factor of a channel of either side when codes are written or read; else 1.
    double CurveFactor(CurveSide side, int32_t channel, VhColorType inSpace, VhColorType outSpace,
                       bool write) const;
    // One entry's codes of the input or output curves, as 8- or 16-bit values by the table's type.
    void CurveCodes(CurveSide side, int32_t index, uint16_t* codes, int32_t count, bool write);
    // The normalised entry of either side, each channel with its legacy Lab factor.
    void SetCurveEntry(CurveSide side, int32_t index, const VhVector& values, VhColorType inSpace,
                       VhColorType outSpace);
    void GetCurveEntry(CurveSide side, VhVector& out, int32_t index, VhColorType inSpace,
                       VhColorType outSpace);
    uint32_t GetCode(const uint8_t* at) const;
    void PutCode(uint8_t* at, uint32_t code);
    enum class EntryTable
    {
        Input,
        Output,
        Grid
    };
    // The raw codes of one entry of a table: Code uint8_t for 'mft1', uint16_t for 'mft2'.
    template <typename Code>
    void TableEntry(EntryTable table, int32_t index, Code* values, bool write);
};
