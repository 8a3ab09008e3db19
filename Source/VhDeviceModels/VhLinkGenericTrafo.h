#pragma once

#include "VhColorLinearization.h"
#include "VhError.h"
#include "VhLinkGeneric.h"
#include "VhLutTrafo.h"
#include "VhObjectPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class VhFileSpec;
class VhProgress;
class VhStream;
class VhTrafoList;

// Any transform or chain sampled into the integer engine: leading per-channel curves into the
// input curves, the middle into the grid, trailing per-channel curves into the output curves.
// After a build the link holds only tables. The grid can also be read, written and trained node
// by node as a lookup table (of the nominal destination range).
//
// Apply and the buffer operations only read the link; building, learning and node writes must not
// overlap them.
class VhLinkGenericTrafo : public VhLutTrafo
{
public:
    // How Apply encodes one colour.
    static constexpr int32_t Precision8 = 8;
    static constexpr int32_t Precision8To16 = 816;
    static constexpr int32_t Precision16 = 16;

    VhLinkGenericTrafo();
    ~VhLinkGenericTrafo() override;
    VhLinkGenericTrafo(const VhLinkGenericTrafo&) = delete;
    VhLinkGenericTrafo& operator=(const VhLinkGenericTrafo&) = delete;

    VH_CAST_CLASS(VhLinkGenericTrafo, VhLutTrafo)
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // Through the engine at the link's precision; the result has the destination type.
    VhVector Apply(const VhVector& in) override;
    // Every column as Apply gives it, through one engine call.
    VhMatrix ApplyMatrix(const VhMatrix& in, VhProgress* progress = nullptr) override;
    bool Supports8Bit() const override;
    bool Supports16Bit() const override;
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override;
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override;

    // Samples are mapped through the input curves and the target through the inverse output
    // curves, so the grid learns in its own terms.
    void LearnSample(const VhVector& in, const VhVector& target) override;
    // Node values on the nominal destination range.
    VhVector GetNodeValue(int32_t index) override;
    void SetNodeValue(int32_t index, const VhVector& value) override;

    virtual void ApplyBuffer8To16(int32_t count, const uint8_t* src, uint16_t* dst,
                                  int32_t srcExtra, int32_t dstExtra,
                                  VhProgress* progress = nullptr);
    virtual void ApplyPlanes8To16(int32_t count, const uint8_t* const* src, uint16_t* const* dst,
                                  const int32_t* srcSteps, const int32_t* dstSteps,
                                  VhProgress* progress);
    // Quality: a link quality code or an explicit point count. Linking another link copies its
    // tables (or resamples them to another grid).
    virtual void LinkTrafo(VhTrafo* trafo, int32_t quality, VhProgress* progress);
    // As LinkTrafo with the grid sampled in pieces over the workers, chains[w] on worker w: the
    // chains must be built alike and share no state that their Apply changes. The link is then
    // that of the first chain alone.
    void LinkTrafoSplit(const std::vector<VhObjectPtr<VhTrafo>>& chains, int32_t quality,
                        VhProgress* progress);
    // Any of the parts may be null, but not all; the ranges are explicit.
    virtual void LinkTrafos(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                            const VhVector& srcMin, const VhVector& srcMax, const VhVector& dstMin,
                            const VhVector& dstMax, int32_t quality, VhProgress* progress);
    // Every range from the two colour types: nominal, 8-bit and 16-bit ICC encodings.
    virtual void SetColorTypes(VhColorType srcType, VhColorType dstType);
    // Re-sizes the grid; the tables stay undefined until the next build.
    virtual void SetQuality(int32_t quality);
    // Fills the engine from the parts (any may be null). A failing part ends the build with its
    // own error; the link must then be built again.
    virtual int32_t BuildLink(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                              VhProgress* progress);
    // As BuildLink with the grid sampled in pieces over the workers, middles[w] on worker w
    // (built alike, sharing no state that their Apply changes).
    void BuildLinkSplit(VhTrafo* input, const std::vector<VhObjectPtr<VhTrafo>>& middles,
                        VhTrafo* output, VhProgress* progress);
    // The link stream: "BEGT", the engine's stream, the source and destination ranges as vector
    // blocks, "EEGT". A stream that does not read whole leaves the link as it was.
    virtual void ReadFromFile(const VhFileSpec& spec);
    virtual void Read(VhStream& stream);
    virtual void WriteToFile(const VhFileSpec& spec);
    virtual void Write(VhStream& stream);
    virtual void SetPrecision(int32_t precision);

    const VhLinkGeneric& GetEngine() const { return *m_Engine; }

    friend int32_t VhLinkInputCurveCallback(uint16_t* in, uint16_t* out, void* userData);
    friend int32_t VhLinkInputTable8Callback(const uint8_t* in, uint16_t* out, void* userData);
    friend int32_t VhLinkGridCallback(const uint16_t* coordinates, uint16_t* values,
                                      void* userData);
    friend int32_t VhLinkOutputCurveCallback(uint16_t* in, uint16_t* out, void* userData);
    friend int32_t VhLinkOutputTable8Callback(const uint16_t* in, uint8_t* out, void* userData);

protected:
    // The grid's own interpolation, without the curves around it.
    VhVector GetLearnedValue(const VhVector& in) override;

private:
    // count colours, their channels side by side, through the engine at the link's precision:
    // the 8-bit or the 16-bit buffers on either side, as the precision takes them.
    void RunInterleaved(int32_t count, const uint8_t* in8, const uint16_t* in16, uint8_t* out8,
                        uint16_t* out16, VhProgress* progress);
    // Sizes the grid for linking the transform at that quality; the points per channel.
    int32_t UseGridFor(VhTrafo* trafo, int32_t quality);
    // Splits each chain into the link's parts on a grid of g points, sets the engine up for the
    // first and builds from the middles of all.
    void LinkChains(const std::vector<VhObjectPtr<VhTrafo>>& chains, int32_t g,
                    VhProgress* progress);
    // Runs one conversion of a callback: 0, 3 for a missing argument, 45 for a failing part
    // (whose error is kept for BuildLink).
    template <class F> int32_t Callback(bool ready, F&& convert);
    // One entry of an end's curves or 8-bit table: each side of 8 or 16 bits on the range of
    // that depth, at the source end (input) or the destination end.
    template <class In, class Out> int32_t CurveCallback(const In* in, Out* out, bool input);
    // Runs fill with the parts set for the callbacks; a failing part's own error reaches the
    // caller.
    void FillTables(VhTrafo* input, VhTrafo* middle, VhTrafo* output,
                    const std::function<void()>& fill);
    // Inside FillTables: an end's channel curves, then its curves and 8-bit table; the grid keeps
    // its nodes. The two may run side by side.
    void BuildInputStage(VhTrafo* input);
    void BuildOutputStage(VhTrafo* output);

    VhVector m_DstMin, m_DstMax;
    VhVector m_Src16Min, m_Src16Max;
    VhVector m_Dst16Min, m_Dst16Max;
    VhVector m_Src8Min, m_Src8Max;
    VhVector m_Dst8Min, m_Dst8Max;
    std::unique_ptr<VhLinkGeneric> m_Engine;
    VhColorLinearization m_InputLinearization;
    VhColorLinearization m_OutputLinearization;
    VhTrafo* m_InputTrafo = nullptr;
    VhTrafo* m_MiddleTrafo = nullptr;
    VhTrafo* m_OutputTrafo = nullptr;
    int32_t m_Precision = Precision16;
    // The first error a part raised during the current build.
    std::unique_ptr<VhError> m_BuildError;
    std::mutex m_BuildErrorLock;
};

// Grid points for linking a transform: the link grid refines the grid of an ICC table at the
// start of the chain (its parameter 2), capped at the engine's 65 points.
int32_t VhLinkGridSizeForTrafo(VhTrafo* trafo, int32_t quality);
// Splits a transform into leading per-channel curves, a middle and trailing per-channel curves,
// with colour conversions so that the curve stages keep the link's own source and destination
// types; ink types without grid curves get the grid-point linearization around the middle.
void VhSplitTrafoForLink(VhTrafo* trafo, VhTrafoList& input, VhTrafoList& middle,
                         VhTrafoList& output, int32_t quality);

// The engine's callbacks; userData is the link.
int32_t VhLinkInputCurveCallback(uint16_t* in, uint16_t* out, void* userData);
int32_t VhLinkInputTable8Callback(const uint8_t* in, uint16_t* out, void* userData);
int32_t VhLinkGridCallback(const uint16_t* coordinates, uint16_t* values, void* userData);
int32_t VhLinkOutputCurveCallback(uint16_t* in, uint16_t* out, void* userData);
int32_t VhLinkOutputTable8Callback(const uint16_t* in, uint8_t* out, void* userData);
