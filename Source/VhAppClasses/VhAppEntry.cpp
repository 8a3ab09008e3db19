#include "VhAppEntry.h"

#include "VhApplication.h"
#include "VhCommMessage.h"
#include "VhDebug.h"
#include "VhError.h"

#include <exception>

namespace
{
void Show(const VhError& error)
{
    try
    {
        if (VhApplication* application = VhGetApplication()) application->ShowError(error, 0);
    }
    catch (...)
    {
        VhDebugPrintf(3, "Couldn't show error %d", error.GetCode());
    }
}
} // namespace

extern "C" int32_t AppMessageEntry(int32_t command, int32_t value2, const char* text,
                                   int32_t value1, int32_t target)
{
    try
    {
        const VhCommMessage message(command, target, value1, text ? text : "", value2);
        if (VhApplication* application = VhGetApplication()) application->DispatchMessage(message);
        return 0;
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhNoError && error.GetCode() != VhCancel) Show(error);
        return error.GetCode();
    }
    catch (const std::exception& exception)
    {
        Show(VhError(VhUnexpectedErr, exception.what(), __FILE__, __LINE__));
        return -1;
    }
    catch (...)
    {
        Show(VhError(VhUnexpectedErr, "Unknown error", __FILE__, __LINE__));
        return -1;
    }
}
