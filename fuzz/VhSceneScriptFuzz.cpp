// Scene scripts come from the engine's gamut view: any bytes must run and end, never crash, hang
// or allocate without bound. Includes read no files here, so runs stay independent of the disk.
#include "VhFuzzQuiet.h"
#include "VhSceneScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
class NoFiles : public VhSceneScript
{
public:
    using VhSceneScript::VhSceneScript;

protected:
    bool ReadInclude(const std::string&, VhString&) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString script(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    VhSceneCanvas canvas;
    NoFiles(canvas).Run(script);
    return 0;
}
