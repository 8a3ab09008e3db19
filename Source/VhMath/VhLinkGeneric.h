#pragma once

#include <cstdint>
#include <vector>

class VhProgress;
class VhStream;
struct VhLinkTables;

// Integer engine of a sampled link: 16-bit input curves, a regular grid with the same number of
// points on every axis, 16-bit output curves and the 8-bit versions of the first and last stage.
// Pixel buffers of 8- or 16-bit samples are converted by table look-ups and integer interpolation;
// nothing is allocated and no floating point is used per pixel. The owner fills the tables through
// callbacks that return 0 for success or an error code.
//
// Planes: one pointer per channel to its first sample and one stride per channel, counted in
// samples, from one pixel's sample to the next pixel's.
class VhLinkGeneric
{
public:
    // One array of inputCount (or outputCount) samples, converted in place.
    using CurveCallback = int32_t (*)(uint16_t* in, uint16_t* out, void* userData);
    // inputCount bytes in, inputCount 16-bit values out.
    using Input8Callback = int32_t (*)(const uint8_t* in, uint16_t* out, void* userData);
    // inputCount 16-bit grid coordinates in, outputCount 16-bit values out.
    using GridCallback = int32_t (*)(const uint16_t* coordinates, uint16_t* values, void* userData);
    // outputCount 16-bit values in, outputCount bytes out.
    using Output8Callback = int32_t (*)(const uint16_t* in, uint8_t* out, void* userData);

    static constexpr int32_t MaxInputs = 16;
    static constexpr int32_t MaxOutputs = 36;
    static constexpr int32_t MaxGridPoints = 65;
    static constexpr int32_t CurveLength = 4096;

    VhLinkGeneric() = default;
    virtual ~VhLinkGeneric();
    VhLinkGeneric(const VhLinkGeneric&) = delete;
    VhLinkGeneric& operator=(const VhLinkGeneric&) = delete;

    // Copies the source's curves and copies its grid when grid equals its point count, otherwise
    // resamples the source's grid (without its curves) onto VhLinkGridSize (inputs, grid) points.
    virtual void CopyFrom(const VhLinkGeneric& source, int32_t grid);
    // Sizes every table for the counts and VhLinkGridSize (inputs, quality) points per axis; the
    // contents stay undefined until BuildTables, CopyFrom or Read.
    virtual void Init(int32_t inputs, int32_t outputs, int32_t quality);
    virtual int32_t GetInputCount() const { return m_InputCount; }
    virtual int32_t GetOutputCount() const { return m_OutputCount; }
    virtual int32_t GetGridPoints() const { return m_GridPoints; }
    // Fills every table; a missing callback gives the identity for its stage. The curve flags are
    // on afterwards for the curve callbacks that were given.
    virtual void BuildTables(CurveCallback inputCurve, Input8Callback input8, GridCallback grid,
                             CurveCallback outputCurve, Output8Callback output8, void* userData,
                             VhProgress* progress);
    // The stages of BuildTables around the grid, whose nodes keep their values: for an owner that
    // fills them itself. Each turns on its own flag for a curve callback given. The two write
    // separate tables and flags, so they may run side by side on two threads.
    virtual void BuildInputCurves(CurveCallback inputCurve, Input8Callback input8, void* userData);
    virtual void BuildOutputCurves(CurveCallback outputCurve, Output8Callback output8,
                                   void* userData);

    virtual void Apply16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                         const int32_t* srcStrides, const int32_t* dstStrides,
                         VhProgress* progress) const;
    virtual void Apply8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                        const int32_t* srcStrides, const int32_t* dstStrides,
                        VhProgress* progress) const;
    virtual void Apply8To16(int32_t count, const uint8_t* const* src, uint16_t* const* dst,
                            const int32_t* srcStrides, const int32_t* dstStrides,
                            VhProgress* progress) const;

    // The link stream format "BNGL" ... "ENGL", little-endian. Read replaces the tables only when
    // the whole stream is valid; anything else throws VhFormatErr.
    virtual void Read(VhStream& stream);
    virtual void Write(VhStream& stream) const;

    // The interpolation loops. Step cells divide by the rounded-up cell width and serve every
    // grid; shift cells need 2^k + 1 points (with any other grid they fall back to step cells).
    virtual void ApplyStep8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                            const int32_t* srcStrides, const int32_t* dstStrides,
                            VhProgress* progress) const;
    virtual void ApplyStep16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                             const int32_t* srcStrides, const int32_t* dstStrides,
                             VhProgress* progress) const;
    virtual void ApplyStep8To16(int32_t count, const uint8_t* const* src, uint16_t* const* dst,
                                const int32_t* srcStrides, const int32_t* dstStrides,
                                VhProgress* progress) const;
    virtual void ApplySimplex16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                                const int32_t* srcStrides, const int32_t* dstStrides,
                                VhProgress* progress) const;
    virtual void ApplySimplex8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                               const int32_t* srcStrides, const int32_t* dstStrides,
                               VhProgress* progress) const;
    // Three inputs. Sample widths: 8 means 8-bit, anything else 16-bit; the planes are of those
    // widths.
    virtual void ApplyTetrahedral(int32_t count, const void* const* src, void* const* dst,
                                  const int32_t* srcStrides, const int32_t* dstStrides,
                                  int32_t srcBits, int32_t dstBits, VhProgress* progress) const;
    // Four inputs, the full 4-D simplex.
    virtual void ApplyPentachoron(int32_t count, const void* const* src, void* const* dst,
                                  const int32_t* srcStrides, const int32_t* dstStrides,
                                  int32_t srcBits, int32_t dstBits, VhProgress* progress) const;
    // Four or more inputs: simplex over every input but input 3, linear along input 3.
    virtual void ApplyStepLinear8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                                  const int32_t* srcStrides, const int32_t* dstStrides,
                                  VhProgress* progress) const;
    virtual void ApplyStepLinear16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                                   const int32_t* srcStrides, const int32_t* dstStrides,
                                   VhProgress* progress) const;
    virtual void ApplyStepLinear8To16(int32_t count, const uint8_t* const* src,
                                      uint16_t* const* dst, const int32_t* srcStrides,
                                      const int32_t* dstStrides, VhProgress* progress) const;
    virtual void ApplySimplexLinear16(int32_t count, const uint16_t* const* src,
                                      uint16_t* const* dst, const int32_t* srcStrides,
                                      const int32_t* dstStrides, VhProgress* progress) const;
    virtual void ApplySimplexLinear8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                                     const int32_t* srcStrides, const int32_t* dstStrides,
                                     VhProgress* progress) const;
    // Exactly four inputs: tetrahedral on inputs 0-2, linear along input 3.
    virtual void ApplyPrism(int32_t count, const void* const* src, void* const* dst,
                            const int32_t* srcStrides, const int32_t* dstStrides, int32_t srcBits,
                            int32_t dstBits, VhProgress* progress) const;

    // A node's outputCount values; a null array does nothing, a node outside the grid throws
    // VhIndexError.
    void GetNodeValues(int32_t node, uint16_t* values) const;
    void SetNodeValues(int32_t node, const uint16_t* values);
    // The node's inputCount 16-bit coordinates, those BuildTables hands its grid callback; a
    // node outside the grid throws VhIndexError.
    void GetNodeCoordinates(int32_t node, uint16_t* coordinates) const;

    // k when the grid has 2^k + 1 points, else 0.
    int32_t GetGridShift() const { return m_GridShift; }
    // Samples between neighbouring nodes along input channel i.
    int32_t GetAxisStride(int32_t input) const;
    int32_t GetNodeCount() const;
    bool GetInputCurvesOn() const { return m_InputCurvesOn; }
    bool GetOutputCurvesOn() const { return m_OutputCurvesOn; }
    // Channel-major tables (null before Init): input and output curves of 4096 entries, the
    // 8-bit input table of 256 entries per input, the 8-bit output table of 4096 entries per
    // output, and the grid of outputCount samples per node, last input fastest.
    const uint16_t* GetInputCurves() const { return Data(m_InputCurves); }
    const uint16_t* GetInputTable8() const { return Data(m_InputTable8); }
    const uint16_t* GetOutputCurves() const { return Data(m_OutputCurves); }
    const uint8_t* GetOutputTable8() const { return Data(m_OutputTable8); }
    const uint16_t* GetGrid() const { return Data(m_Grid); }

private:
    // Counts, shift and node addressing of one grid; sizes checked before any table exists.
    struct GridLayout
    {
        int32_t gridPoints = 0;
        int32_t inputs = 0;
        int32_t outputs = 0;
        int32_t shift = 0;
        int32_t gridSamples = 0;
        int32_t nodeOffset[MaxInputs][MaxGridPoints] = {};
        int32_t axisStride[MaxInputs] = {};
    };

    template <class T> static const T* Data(const std::vector<T>& table)
    {
        return table.empty() ? nullptr : table.data();
    }
    // Counts out of range throw countError; a grid too large to hold throws sizeError.
    static GridLayout MakeLayout(int32_t inputs, int32_t outputs, int32_t gridPoints,
                                 int32_t countError, int32_t sizeError);
    // Takes tables made aside (moved from) with their layout, so that a failure while making
    // them leaves the link as it was.
    void TakeTables(const GridLayout& layout, std::vector<uint16_t>& inputCurves,
                    std::vector<uint16_t>& inputTable8, std::vector<uint16_t>& outputCurves,
                    std::vector<uint8_t>& outputTable8, std::vector<uint16_t>& grid,
                    bool inputCurvesOn, bool outputCurvesOn);
    // The tables for one call; without curves the grid alone is interpolated.
    VhLinkTables Tables(bool withCurves) const;
    void CheckTables() const;
    // What every conversion does: the tables checked, nothing for no pixels, the planes checked,
    // then run(tables, call).
    template <class In, class Out, class Run>
    void Convert(int32_t count, const In* const* src, Out* const* dst, const int32_t* srcStrides,
                 const int32_t* dstStrides, int32_t srcBits, int32_t dstBits, VhProgress* progress,
                 Run run) const;
    // The build's stages: the flags off and the tables checked, then the input curves and 8-bit
    // input table, then the output curves and 8-bit output table.
    void StartBuild();
    void CheckSized() const;
    void BuildInputStage(CurveCallback inputCurve, Input8Callback input8, void* userData);
    void BuildOutputStage(CurveCallback outputCurve, Output8Callback output8, void* userData);

    int32_t m_GridPoints = 0;
    int32_t m_InputCount = 0;
    int32_t m_OutputCount = 0;
    int32_t m_GridShift = 0;
    bool m_InputCurvesOn = false;
    bool m_OutputCurvesOn = false;
    std::vector<uint16_t> m_InputCurves;
    std::vector<uint16_t> m_OutputCurves;
    std::vector<uint16_t> m_Grid;
    std::vector<uint16_t> m_InputTable8;
    std::vector<uint8_t> m_OutputTable8;
    int32_t m_NodeOffset[MaxInputs][MaxGridPoints] = {};
    int32_t m_AxisStride[MaxInputs] = {};
};

// The vector lanes of the pixel loops. Best takes the widest the processor offers; every choice
// gives the same bytes, so the setting only changes speed.
enum class VhLinkLanes
{
    Best,
    Scalar,
    Sse41,
    Avx2,
};

// Sets the lanes of every later conversion in the process; false, with nothing changed, when the
// processor lacks them.
bool VhLinkSetLanes(VhLinkLanes lanes);
// Scalar, Sse41 or Avx2: the lanes conversions take now.
VhLinkLanes VhLinkActiveLanes();
