#pragma once

#include "VhCommObject.h"

#include <cstdint>

// Makes the window model of a profiling window inside an owner's window: the model takes the
// owner's handle as its partner, sends its window's open command to it and is returned with a
// reference for the caller.
using VhTaskWindowFactory = VhCommObject* (*)(int32_t owner);

// The profiling windows register here, so the task manager needs none of their code. A second
// registration replaces the first; null removes it. Returns the one registered before.
VhTaskWindowFactory VhRegisterTaskWindowFactory(int32_t command, VhTaskWindowFactory factory);
VhTaskWindowFactory VhFindTaskWindowFactory(int32_t command);

struct VhTaskWindowRegistration
{
    VhTaskWindowRegistration(int32_t command, VhTaskWindowFactory factory)
    {
        VhRegisterTaskWindowFactory(command, factory);
    }
};

// The model of the profiling task manager: a window that opens one profiling window inside
// itself at a time (printer profiler 4120, device links 4230, ink saving 4280, link creator
// 4040).
class VhAppProfilingTaskMgr : public VhCommObject
{
public:
    // Opens its window with command 11130.
    VhAppProfilingTaskMgr();
    ~VhAppProfilingTaskMgr() override;

    VH_CAST_CLASS(VhAppProfilingTaskMgr, VhCommObject)
    int32_t HandleMessage(const VhCommMessage& message) override;

    VhCommObject* GetModel() const { return m_Model; }

private:
    void DropModel();
    void OpenModel(int32_t command);

    VhCommObject* m_Model = nullptr;
    bool m_Closed = false;
};
