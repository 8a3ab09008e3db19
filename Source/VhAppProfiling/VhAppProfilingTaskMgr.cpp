/*
 * Runs the task manager window and the table of factories that make the windows inside it.
 * Profiling windows enter a factory under their command number; when the window sends one of the
 * task commands, the current model is dropped and the factory found for that command makes the
 * next one. The manager holds one reference to that model and gives it up on a change or at its
 * own end.
 */
#include "VhAppProfilingTaskMgr.h"

#include "VhAppWindowTools.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhObjectMgr.h"

#include <map>

namespace
{
constexpr int32_t OpenTaskManager = 11130;
constexpr int32_t TaskCommands[] = {4120, 4230, 4280, 4040};

std::map<int32_t, VhTaskWindowFactory>& Factories()
{
    // Built on first use, because registrations may run from static constructors in other source
    // files, whose order is not fixed.
    static std::map<int32_t, VhTaskWindowFactory> factories;
    return factories;
}

void OpenTaskMgr(const VhCommMessage&)
{
    new VhAppProfilingTaskMgr();
}

VhCommandRegistration g_TaskMgrCommand(OpenTaskManager, &OpenTaskMgr);
} // namespace

VhTaskWindowFactory VhRegisterTaskWindowFactory(int32_t command, VhTaskWindowFactory factory)
{
    auto& factories = Factories();
    const auto found = factories.find(command);
    // Taken before the table changes, so a caller can register the returned factory again later; a
    // null result passed back removes the entry.
    const VhTaskWindowFactory previous = found == factories.end() ? nullptr : found->second;
    if (factory)
        factories[command] = factory;
    else if (found != factories.end())
        factories.erase(found);
    return previous;
}

VhTaskWindowFactory VhFindTaskWindowFactory(int32_t command)
{
    const auto found = Factories().find(command);
    return found == Factories().end() ? nullptr : found->second;
}

VhAppProfilingTaskMgr::VhAppProfilingTaskMgr() : VhCommObject(0, true)
{
    SetPartner(GetHandle());
    SendToUI(VhCommMessage(OpenTaskManager, 0, GetHandle(), VhString(""), 0));
}

VhAppProfilingTaskMgr::~VhAppProfilingTaskMgr()
{
    if (m_Model) m_Model->Release();
}

void VhAppProfilingTaskMgr::DropModel()
{
    if (!m_Model) return;
    VhCommObject* model = m_Model;
    // Cleared before the removal, so GetModel does not return a model that is being taken down.
    m_Model = nullptr;
    VhObjectMgr::Instance()->RemoveObject(model);
    model->Release();
}

void VhAppProfilingTaskMgr::OpenModel(int32_t command)
{
    // The old model goes before the lookup, so a command without a factory throws with m_Model
    // left null.
    DropModel();
    const VhTaskWindowFactory factory = VhFindTaskWindowFactory(command);
    if (!factory)
        VH_THROW_MSG(VhNotFound, VhString::Format("No profiling window is registered for "
                                                  "command %d (%s)",
                                                  command, VhCommandName(command).CStr())
                                     .CStr());
    m_Model = factory(GetHandle());
}

int32_t VhAppProfilingTaskMgr::HandleMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    for (const int32_t task : TaskCommands)
        if (command == task)
        {
            OpenModel(command);
            return 0;
        }
    if (command == VhCloseWindow && !m_Closed)
    {
        // Set before the close begins, so another VhCloseWindow arriving meanwhile is ignored.
        m_Closed = true;
        VhCloseWindowModel(this);
    }
    return 0;
}
