/*
 * Puts a question to the user interface and waits for the reply within the same call. The three
 * functions build on each other, from an optional reply to a required one to a plain yes or no.
 */
#include "VhAppQuestion.h"

#include "VhAppWindowTools.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"

std::optional<VhCommMessage> VhAskUserIfAnswered(int32_t command, const VhString& text)
{
    // The collector lives only for this call, so a reply sent later has no receiver.
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    VhUIMessageGuard::SendToUserInterface(
        VhCommMessage(command, 0, collector->GetHandle(), text, 0));
    if (collector->GetCount() > 0) return collector->GetMessage(0);
    return std::nullopt;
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
    // A missing answer throws in VhAskUser and does not count as no.
    return VhAskUser(VhAskYesNo, question).GetValue1() != 0;
}
