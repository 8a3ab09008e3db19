#pragma once

#include "VhMatrix.h"
#include "VhObject.h"
#include "VhString.h"
#include "VhVector.h"

#include <atomic>
#include <cstdint>

class VhDataBase;
class VhProgress;

// Root of every transform: maps a vector of channel values (tagged with a colour type) to another
// vector; matrices of samples and interleaved pixel buffers go through that one operation unless
// a subclass offers faster paths. Transforms are reference-counted and shared with Retain and
// Release; a holder that takes a transform with an adopt flag takes over the caller's reference.
//
// Every transform keeps numbered text parameters in a small data base that is made on first use;
// InitParams supplies the defaults then, never the constructor, under a lock, so that threads
// sharing a transform may read its parameters at once. Parameter 1 = "1" marks a transform that
// maps every channel through its own curve of normalised values.
class VhTrafo : public VhObject
{
public:
    // Buffer paths handle at most this many channels on either side.
    static constexpr int32_t MaxBufferChannels = 64;

    VhTrafo() = default;
    // The copy gets its own copy of the parameters.
    VhTrafo(const VhTrafo& other);
    VhTrafo& operator=(const VhTrafo& other);
    ~VhTrafo() override;

    VH_CAST_CLASS(VhTrafo, VhObject)

    virtual bool IsValid() const;
    // 0 means any number of channels; GetDstDim takes the input channel count (0 when unknown).
    virtual int32_t GetSrcDim() const;
    virtual int32_t GetDstDim(int32_t srcDim) const;
    // 0 means any colour type.
    virtual VhColorType GetSrcType() const;
    virtual VhColorType GetDstType(VhColorType srcType) const;

    virtual VhVector Apply(const VhVector& in);
    // One sample per column. A column equal to the one before it reuses that result; progress is
    // reported at most every 200 ms and 1 at the end.
    virtual VhMatrix ApplyMatrix(const VhMatrix& in, VhProgress* progress = nullptr);
    virtual void ApplyData(const VhVectorData& in, VhVectorData& out);
    virtual void ApplyMatrixData(const VhMatrixData& in, VhMatrixData& out);

    virtual void ReadParams(VhDataBase& dataBase);
    // Stores "Type" = the class name; subclasses add their own keys.
    virtual void WriteParams(VhDataBase& dataBase);
    // Even reading may create the parameters (InitParams on first use).
    virtual VhString GetParam(int32_t id);
    virtual void SetParam(int32_t id, const VhString& value);
    virtual void InitParams();

    // Callers ask Supports8Bit / Supports16Bit before they use the buffer paths. Pixels are
    // interleaved; the extras are samples per pixel after the channels (alpha) that stay alone.
    virtual bool Supports8Bit() const;
    virtual void ApplyBuffer8(int32_t count, const uint8_t* src, uint8_t* dst, int32_t srcExtra,
                              int32_t dstExtra, VhProgress* progress = nullptr);
    // One pointer per channel and one step per channel in samples; implementations advance each
    // plane by its step after every pixel.
    virtual void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                              const int32_t* srcSteps, const int32_t* dstSteps,
                              VhProgress* progress);
    virtual bool Supports16Bit() const;
    virtual void ApplyBuffer16(int32_t count, const uint16_t* src, uint16_t* dst, int32_t srcExtra,
                               int32_t dstExtra, VhProgress* progress = nullptr);
    virtual void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                               const int32_t* srcSteps, const int32_t* dstSteps,
                               VhProgress* progress);

    // Releases an object this one holds; an object whose count is already 0 fails with
    // VhPtrInvalid instead of being released again.
    static void ReleaseHeld(VhObject* object);
    // The same for destructors: the fault is only logged (channel 3).
    static void ReleaseHeldQuietly(VhObject* object) noexcept;

private:
    VhDataBase* m_Params = nullptr;
    bool m_ParamsInitialised = false;
    // Set once the first read has made the parameters; later reads take no lock.
    std::atomic<bool> m_ParamsReady{false};
};

// The buffer path of the samples' depth, for code written once for both depths.
void VhApplyPlanes(VhTrafo& trafo, int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                   const int32_t* srcSteps, const int32_t* dstSteps, VhProgress* progress);
void VhApplyPlanes(VhTrafo& trafo, int32_t count, const uint16_t* const* src,
                   uint16_t* const* dst, const int32_t* srcSteps, const int32_t* dstSteps,
                   VhProgress* progress);

// Holds a second transform and a reference vector; the pair below lets a member late in a chain
// see the value that entered an earlier point of the chain.
class VhRefTrafo : public VhTrafo
{
public:
    VhRefTrafo() = default;
    // Without adopt the transform is retained; with adopt the caller's reference is taken over.
    VhRefTrafo(VhTrafo* trafo, bool adopt);
    VhRefTrafo(const VhRefTrafo&) = delete;
    VhRefTrafo& operator=(const VhRefTrafo&) = delete;
    ~VhRefTrafo() override;

    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    virtual void SetRefTrafo(VhTrafo* trafo, bool adopt);
    // No reference is added.
    virtual VhTrafo* GetRefTrafo() const;
    virtual void SetRefVector(const VhVector& v);
    virtual VhVector GetRefVector() const;

private:
    VhTrafo* m_RefTrafo = nullptr;
    VhVector m_RefVector;
};

// Passes its input unchanged and records it in the reference vector of the transform it refers
// to (as a rule a VhUseRefVectorTrafo further down the chain).
class VhSetRefVectorTrafo : public VhRefTrafo
{
public:
    VhSetRefVectorTrafo(VhTrafo* trafo, bool adopt);

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;
    void SetRefTrafo(VhTrafo* trafo, bool adopt) override;
};

// Ignores its input and outputs its reference vector.
class VhUseRefVectorTrafo : public VhRefTrafo
{
public:
    VhUseRefVectorTrafo() = default;

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    void InitParams() override;
};
