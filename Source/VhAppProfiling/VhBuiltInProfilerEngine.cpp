#include "VhBuiltInProfilerEngine.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhVectorDataSet.h"

#include <memory>

namespace
{
// The engine reports per mille; a progress that throws (the user's stop) answers its code, which
// the engine raises in turn.
int32_t ForwardProgress(int32_t value, int32_t maximum, void* userData)
{
    auto* progress = static_cast<VhProgress*>(userData);
    try
    {
        progress->SetProgress(maximum > 0 ? double(value) / maximum : 0.0);
        return 0;
    }
    catch (const VhError& error)
    {
        return error.GetCode() != 0 ? error.GetCode() : int32_t(VhCancel);
    }
}

struct FileSpecRefDeleter
{
    void operator()(void* spec) const { VhFreeFileSpecRef(spec); }
};
} // namespace

VhBuiltInProfilerEngine::~VhBuiltInProfilerEngine()
{
    ReleaseProfiler();
}

VhProfilerRef VhBuiltInProfilerEngine::Current() const
{
    if (!m_Profiler) VH_THROW_MSG(VhArgErr, "no profiler was made for the computation");
    return m_Profiler;
}

void VhBuiltInProfilerEngine::NewProfiler()
{
    ReleaseProfiler();
    m_Profiler = VhNewVhProfilerRef();
    if (!m_Profiler) VH_THROW_MSG(VhMemFullErr, "the colour engine made no profiler");
}

void VhBuiltInProfilerEngine::SetOption(const VhString& name, const VhString& value)
{
    VhSetProfilerOption(Current(), name.CStr(), value.CStr());
}

void VhBuiltInProfilerEngine::SetData(const VhMatrix& device, const VhMatrix& measured,
                                      int32_t count)
{
    VhVectorDataSet deviceSet{};
    VhVectorDataSet measuredSet{};
    const int32_t code = VhSetProfilerData(
        Current(), count, VhInitVectorDataSetFromMatrix(&deviceSet, &device),
        measured.GetCols() > 0 ? VhInitVectorDataSetFromMatrix(&measuredSet, &measured) : nullptr);
    if (code != 0) VH_THROW_MSG(code, "the colour engine did not take the measurement data");
}

int32_t VhBuiltInProfilerEngine::SaveProfile(const VhFileSpec& spec, VhProgress& progress)
{
    std::unique_ptr<void, FileSpecRefDeleter> target(VhNewFileSpecRef());
    if (!target) return VhMemFullErr;
    VhName2FileSpec(target.get(), spec.GetPath().CStr());
    const int32_t code = VhSaveProfile(Current(), target.get(), &ForwardProgress, &progress);
    if (code == 0 || code == VhCancel) return code;
    char text[1024] = {};
    VhGetProfilerOption(m_Profiler, "LastErrorString", text);
    VH_THROW_MSG(code, text);
}

void VhBuiltInProfilerEngine::ReleaseProfiler()
{
    VhFreeVhProfilerRef(m_Profiler);
    m_Profiler = nullptr;
}

void VhInstallBuiltInProfilerEngine()
{
    static VhBuiltInProfilerEngine engine;
    VhProfilingSeams seams = VhGetProfilingSeams();
    if (seams.profiler) return;
    seams.profiler = &engine;
    VhSetProfilingSeams(seams);
}
