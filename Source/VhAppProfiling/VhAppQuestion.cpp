#include "VhAppQuestion.h"

#include "VhAppWindowTools.h"
#include "VhCommandNames.h"
#include "VhMessageCollector.h"

VhCommMessage VhAskUser(int32_t command, const VhString& text)
{
    VhMessageCollector* collector = new VhMessageCollector();
    VhCommMessage reply;
    try
    {
        VhUIMessageGuard::SendToUserInterface(
            VhCommMessage(command, 0, collector->GetHandle(), text, 0));
        reply = collector->GetMessage(0);
    }
    catch (...)
    {
        collector->Release();
        throw;
    }
    collector->Release();
    return reply;
}

bool VhAskUserYesNo(const VhString& question)
{
    return VhAskUser(VhAskYesNo, question).GetValue1() != 0;
}
