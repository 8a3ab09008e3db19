/*
 * Holds the installed chart reader in an atomic pointer and passes resource text through it to get
 * a matrix.
 */
#include "VhResourceMatrix.h"

#include "VhError.h"
#include "VhResourceMgr.h"

#include <atomic>

namespace
{
std::atomic<VhChartTextReader> g_Reader{nullptr};
}

VhChartTextReader VhSetChartTextReader(VhChartTextReader reader)
{
    return g_Reader.exchange(reader);
}

VhChartTextReader VhGetChartTextReader()
{
    return g_Reader.load();
}

VhMatrix VhResourceMgr::GetResourceMatrix(const VhString& category, const VhString& name) const
{
    const VhString text = GetResourceContent(category, name);
    // Loaded once, so the test and the call use the same pointer.
    const VhChartTextReader reader = g_Reader.load();
    if (!reader) VH_THROW_MSG(VhUndefProc, "No chart reader installed");
    return reader(text);
}
