#include "VhAppQuestion.h"

#include "VhAppWindowTools.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMessageCollector.h"

std::optional<VhCommMessage> VhAskUserIfAnswered(int32_t command, const VhString& text)
{
    VhMessageCollector* collector = new VhMessageCollector();
    std::optional<VhCommMessage> reply;
    try
    {
        VhUIMessageGuard::SendToUserInterface(
            VhCommMessage(command, 0, collector->GetHandle(), text, 0));
        if (collector->GetCount() > 0) reply = collector->GetMessage(0);
    }
    catch (...)
    {
        collector->Release();
        throw;
    }
    collector->Release();
    return reply;
}

VhCommMessage VhAskUser(int32_t command, const VhString& text)
{
    const std::optional<VhCommMessage> reply = VhAskUserIfAnswered(command, text);
    if (!reply)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("The user interface gave no answer to %d", command).CStr());
    return *reply;
}

bool VhAskUserYesNo(const VhString& question)
{
    return VhAskUser(VhAskYesNo, question).GetValue1() != 0;
}
