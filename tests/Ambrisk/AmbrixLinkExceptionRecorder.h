#pragma once

#include "AmbrixProfiler.h"
#include "VhColorException.h"

#include <cstdint>
#include <vector>

// A profiler that records the flags of the colour exceptions its link computations make.
class AmbrixLinkExceptionRecorder : public AmbrixProfiler
{
public:
    std::vector<uint32_t> flags;

protected:
    VhColorException* CreateLinkException(VhColorType srcType, VhColorType dstType,
                                          uint32_t requested, double range,
                                          const VhString& list) override
    {
        VhColorException* exception =
            AmbrixProfiler::CreateLinkException(srcType, dstType, requested, range, list);
        flags.push_back(exception->GetFlags());
        return exception;
    }
};
