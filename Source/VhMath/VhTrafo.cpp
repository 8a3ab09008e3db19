/*
 * Gives transforms their default behaviour: a vector passes through unchanged, and a matrix runs
 * column by column through Apply. Interleaved buffers are split into one pointer and step per
 * channel and handed to the plane method for their sample depth, which throws unless a subclass
 * overrides it. Numbered parameters are made on first use, when GetParam or SetParam calls
 * InitParams. The reference pair shares one vector: the recorder stores its input in the transform
 * it holds, which later returns it, so the recorder has to run first for each sample.
 */
#include "VhTrafo.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhSystem.h"

#include <mutex>

namespace
{
constexpr uint32_t ProgressIntervalMs = 200;

VhString ParamKey(int32_t id)
{
    return VhString::Format("%d", id);
}

// Has to run before MakePlanes, which writes one entry per channel into fixed tables: 64 channels
// just fit, a 65th would land past the end.
void CheckBufferChannels(int32_t srcDim, int32_t dstDim)
{
    if (srcDim > VhTrafo::MaxBufferChannels || dstDim > VhTrafo::MaxBufferChannels)
        VH_THROW_MSG(VhBufferTooSmall,
                     VhString::Format("buffer transform of %d to %d channels (at most %d)", srcDim,
                                      dstDim, VhTrafo::MaxBufferChannels)
                         .CStr());
}

// Plane c of an interleaved buffer starts at sample c; every plane steps a whole pixel.
template <typename Sample>
void MakePlanes(Sample* buffer, int32_t channels, int32_t extra, Sample** planes, int32_t* steps)
{
    // With 3 channels and 1 extra, the planes start at samples 0, 1 and 2 and step by 4, so sample
    // 3 of each pixel is passed over.
    for (int32_t c = 0; c < channels; ++c)
    {
        planes[c] = buffer + c;
        steps[c] = channels + extra;
    }
}

// An interleaved buffer through the transform's plane path of the samples' depth.
template <typename Sample>
void ApplyInterleaved(VhTrafo& trafo, int32_t count, const Sample* src, Sample* dst,
                      int32_t srcExtra, int32_t dstExtra, VhProgress* progress)
{
    const int32_t n = trafo.GetSrcDim();
    const int32_t m = trafo.GetDstDim(0);
    CheckBufferChannels(n, m);
    const Sample* srcPlanes[VhTrafo::MaxBufferChannels] = {};
    Sample* dstPlanes[VhTrafo::MaxBufferChannels] = {};
    int32_t srcSteps[VhTrafo::MaxBufferChannels] = {};
    int32_t dstSteps[VhTrafo::MaxBufferChannels] = {};
    MakePlanes(src, n, srcExtra, srcPlanes, srcSteps);
    MakePlanes(dst, m, dstExtra, dstPlanes, dstSteps);
    // The sample type picks the overload, which calls the virtual plane method of that depth, so a
    // subclass that overrides the plane method gets the interleaved path as well.
    VhApplyPlanes(trafo, count, srcPlanes, dstPlanes, srcSteps, dstSteps, progress);
}
} // namespace

VhTrafo::VhTrafo(const VhTrafo& other) : VhObject(other)
{
    if (other.m_Params) m_Params = new VhDataBase(*other.m_Params);
    m_ParamsInitialised = other.m_ParamsInitialised;
}

VhTrafo& VhTrafo::operator=(const VhTrafo& other)
{
    if (this == &other) return *this;
    // Copied before any member changes, so an exception here leaves this transform's parameters as
    // they were.
    VhDataBase* params = other.m_Params ? new VhDataBase(*other.m_Params) : nullptr;
    VhDataBase* old = m_Params;
    m_Params = params;
    m_ParamsInitialised = other.m_ParamsInitialised;
    // The source may not have made its parameters yet. Left at true, the flag would send GetParam
    // past InitParams and the defaults would be missing.
    m_ParamsReady.store(false, std::memory_order_relaxed);
    ReleaseHeldQuietly(old);
    return *this;
}

VhTrafo::~VhTrafo()
{
    ReleaseHeldQuietly(m_Params);
}

bool VhTrafo::IsValid() const
{
    return true;
}

int32_t VhTrafo::GetSrcDim() const
{
    return 0;
}

int32_t VhTrafo::GetDstDim(int32_t srcDim) const
{
    return srcDim;
}

VhColorType VhTrafo::GetSrcType() const
{
    return 0;
}

VhColorType VhTrafo::GetDstType(VhColorType srcType) const
{
    return srcType;
}

VhVector VhTrafo::Apply(const VhVector& in)
{
    return in;
}

VhMatrix VhTrafo::ApplyMatrix(const VhMatrix& in, VhProgress* progress)
{
    VhMatrix result;
    const int32_t n = in.GetCols();
    if (n <= 0)
    {
        result.SetType(GetDstType(in.GetType()));
    }
    else
    {
        uint32_t clock = VhSystem::GetClock();
        VhVector lastIn = in.GetColumn(0);
        VhVector lastOut = Apply(lastIn);
        // The first result fixes the row count and colour type of the whole matrix, so Apply is
        // expected to return the same size for each column.
        result.Resize(lastOut.GetSize(), n);
        result.SetType(lastOut.GetType());
        result.SetColumn(0, lastOut);
        for (int32_t i = 1; i < n; ++i)
        {
            if (progress && VhSystem::ElapsedClock(clock) > ProgressIntervalMs)
            {
                progress->SetProgress(static_cast<double>(i) / (n - 1));
                clock = VhSystem::GetClock();
            }
            VhVector column = in.GetColumn(i);
            // lastIn and lastOut change together, and an equal column leaves both alone, so
            // lastOut fits the current column in either case.
            if (VhVectorsDiffer(column, lastIn))
            {
                lastOut = Apply(column);
                lastIn = column;
            }
            result.SetColumn(i, lastOut);
        }
    }
    if (progress) progress->SetProgress(1.0);
    return result;
}

void VhTrafo::ApplyData(const VhVectorData& in, VhVectorData& out)
{
    VhVector result = Apply(VhVector(in));
    out.Assign(result);
}

void VhTrafo::ApplyMatrixData(const VhMatrixData& in, VhMatrixData& out)
{
    VhMatrix result = ApplyMatrix(VhMatrix(in), nullptr);
    out.Assign(result);
}

void VhTrafo::ReadParams(VhDataBase& dataBase)
{
    // The type is the caller's business (it chose the class); read only to mirror WriteParams.
    (void)dataBase.GetString("Type", VhString());
}

void VhTrafo::WriteParams(VhDataBase& dataBase)
{
    dataBase.SetString("Type", VhString(ClassName()));
}

VhString VhTrafo::GetParam(int32_t id)
{
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // finished m_Params.
    if (!m_ParamsReady.load(std::memory_order_acquire))
    {
        // One lock for every transform: defaults may read other transforms' parameters.
        static std::recursive_mutex making;
        const std::lock_guard<std::recursive_mutex> lock(making);
        // Tested again under the lock, because another thread may have made the parameters while
        // this one waited.
        if (!m_Params && !m_ParamsInitialised)
        {
            // Set before the call because InitParams may store defaults through SetParam, which
            // would otherwise find no data base and a clear flag and call InitParams again.
            m_ParamsInitialised = true;
            InitParams();
        }
        m_ParamsReady.store(true, std::memory_order_release);
    }
    if (!m_Params) return VhString();
    return m_Params->GetString(ParamKey(id), VhString());
}

void VhTrafo::SetParam(int32_t id, const VhString& value)
{
    if (!m_Params)
    {
        // The data base must exist before InitParams runs, so that nested SetParam calls skip this
        // block and store directly. On a fresh VhUseRefVectorTrafo, SetParam(1, "1") first stores
        // the default "0" and then replaces it with "1".
        m_Params = new VhDataBase();
        // Defaults first, so the value given here overwrites a default of the same id.
        if (!m_ParamsInitialised)
        {
            m_ParamsInitialised = true;
            InitParams();
        }
    }
    m_Params->SetString(ParamKey(id), value);
}

void VhTrafo::InitParams() {}

bool VhTrafo::Supports8Bit() const
{
    return false;
}

void VhTrafo::ApplyBuffer8(int32_t count, const uint8_t* src, uint8_t* dst, int32_t srcExtra,
                           int32_t dstExtra, VhProgress* progress)
{
    ApplyInterleaved(*this, count, src, dst, srcExtra, dstExtra, progress);
}

void VhTrafo::ApplyPlanes8(int32_t, const uint8_t* const*, uint8_t* const*, const int32_t*,
                           const int32_t*, VhProgress*)
{
    VH_THROW_MSG(VhUndefProc, VhString::Format("%s has no 8-bit buffer path", ClassName()).CStr());
}

void VhApplyPlanes(VhTrafo& trafo, int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                   const int32_t* srcSteps, const int32_t* dstSteps, VhProgress* progress)
{
    trafo.ApplyPlanes8(count, src, dst, srcSteps, dstSteps, progress);
}

void VhApplyPlanes(VhTrafo& trafo, int32_t count, const uint16_t* const* src,
                   uint16_t* const* dst, const int32_t* srcSteps, const int32_t* dstSteps,
                   VhProgress* progress)
{
    trafo.ApplyPlanes16(count, src, dst, srcSteps, dstSteps, progress);
}

bool VhTrafo::Supports16Bit() const
{
    return false;
}

void VhTrafo::ApplyBuffer16(int32_t count, const uint16_t* src, uint16_t* dst, int32_t srcExtra,
                            int32_t dstExtra, VhProgress* progress)
{
    ApplyInterleaved(*this, count, src, dst, srcExtra, dstExtra, progress);
}

void VhTrafo::ApplyPlanes16(int32_t, const uint16_t* const*, uint16_t* const*, const int32_t*,
                            const int32_t*, VhProgress*)
{
    VH_THROW_MSG(VhUndefProc, VhString::Format("%s has no 16-bit buffer path", ClassName()).CStr());
}

void VhTrafo::ReleaseHeld(VhObject* object)
{
    if (!object) return;
    if (object->GetRefCount() <= 0)
        VH_THROW_MSG(VhPtrInvalid, VhString::Format("releasing a %s whose count is already %d",
                                                    object->ClassName(), object->GetRefCount())
                                       .CStr());
    object->Release();
}

void VhTrafo::ReleaseHeldQuietly(VhObject* object) noexcept
{
    try
    {
        ReleaseHeld(object);
    }
    catch (...)
    {
        // The error has been written to channel 3 when it was made; a destructor cannot throw.
    }
}

VhRefTrafo::VhRefTrafo(VhTrafo* trafo, bool adopt) : m_RefTrafo(trafo)
{
    // Either way this object ends up owning one reference, which the destructor gives back.
    if (m_RefTrafo && !adopt) m_RefTrafo->Retain();
}

VhRefTrafo::~VhRefTrafo()
{
    ReleaseHeldQuietly(m_RefTrafo);
}

void* VhRefTrafo::CastTo(const char* name)
{
    if (VhStrEqual(name, "VhRefTrafo") || VhStrEqual(name, "VhTrafo")) return this;
    return VhObject::CastTo(name);
}

const char* VhRefTrafo::ClassName() const
{
    return "VhRefTrafo";
}

// Setting the transform that is already held works too: without adopt, a count of 1 goes to 2 and
// back to 1, without passing 0.
void VhRefTrafo::SetRefTrafo(VhTrafo* trafo, bool adopt)
{
    // Retain first: the new transform may be reachable only through the old one.
    if (trafo) trafo->Retain();
    VhTrafo* old = m_RefTrafo;
    m_RefTrafo = trafo;
    try
    {
        ReleaseHeld(old);
    }
    catch (...)
    {
        // The new transform is already stored with a reference of its own, so the adopted one is
        // used up whether or not the call throws.
        if (trafo && adopt) trafo->Release();
        throw;
    }
    if (trafo && adopt) trafo->Release();
}

VhTrafo* VhRefTrafo::GetRefTrafo() const
{
    return m_RefTrafo;
}

void VhRefTrafo::SetRefVector(const VhVector& v)
{
    m_RefVector = v;
}

VhVector VhRefTrafo::GetRefVector() const
{
    return m_RefVector;
}

VhSetRefVectorTrafo::VhSetRefVectorTrafo(VhTrafo* trafo, bool adopt) : VhRefTrafo(trafo, adopt) {}

int32_t VhSetRefVectorTrafo::GetSrcDim() const
{
    VhTrafo* ref = GetRefTrafo();
    return ref ? ref->GetSrcDim() : 0;
}

int32_t VhSetRefVectorTrafo::GetDstDim(int32_t) const
{
    return GetSrcDim();
}

VhColorType VhSetRefVectorTrafo::GetSrcType() const
{
    VhTrafo* ref = GetRefTrafo();
    return ref ? ref->GetSrcType() : 0;
}

VhColorType VhSetRefVectorTrafo::GetDstType(VhColorType) const
{
    return GetSrcType();
}

VhVector VhSetRefVectorTrafo::Apply(const VhVector& in)
{
    VhTrafo* ref = GetRefTrafo();
    if (ref)
    {
        // A target that is no VhRefTrafo gives null and nothing is recorded; the input passes on
        // regardless.
        auto* user = static_cast<VhRefTrafo*>(ref->CastTo("VhRefTrafo"));
        if (user) user->SetRefVector(in);
    }
    return in;
}

void VhSetRefVectorTrafo::InitParams()
{
    // Parameter 1 = "1" would mark a per-channel curve. With a target, recording the whole vector
    // is an effect no curve can reproduce, so both ends get "0"; without one, just the identity
    // remains, which is such a curve.
    VhTrafo* ref = GetRefTrafo();
    if (ref)
    {
        SetParam(1, "0");
        ref->SetParam(1, "0");
    }
    else
    {
        SetParam(1, "1");
    }
}

void VhSetRefVectorTrafo::SetRefTrafo(VhTrafo* trafo, bool adopt)
{
    VhRefTrafo::SetRefTrafo(trafo, adopt);
    // Parameter 1 depends on whether a target is set, so it is stored anew after the change,
    // replacing a value set by hand. If no parameters exist yet, the first SetParam calls
    // InitParams once more, and that inner call ends because the data base exists by then.
    InitParams();
}

int32_t VhUseRefVectorTrafo::GetSrcDim() const
{
    return 0;
}

// The size follows the vector recorded last, so the answer can change from one sample to the next.
int32_t VhUseRefVectorTrafo::GetDstDim(int32_t) const
{
    return GetRefVector().GetSize();
}

VhColorType VhUseRefVectorTrafo::GetSrcType() const
{
    return 0;
}

VhColorType VhUseRefVectorTrafo::GetDstType(VhColorType) const
{
    return GetRefVector().GetType();
}

VhVector VhUseRefVectorTrafo::Apply(const VhVector&)
{
    return GetRefVector();
}

void VhUseRefVectorTrafo::InitParams()
{
    // The output comes from the recorded vector and not from the input channels, so this is no
    // per-channel curve.
    SetParam(1, "0");
}
