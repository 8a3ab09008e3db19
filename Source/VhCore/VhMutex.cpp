/*
 * Wraps a recursive mutex behind an opaque handle; a scoped lock must end before its handle is
 * closed.
 */
#include "VhMutex.h"

#include <mutex>

struct VhMutex
{
    std::recursive_mutex mutex;
};

VhMutex* VhCreateMutex()
{
    return new VhMutex;
}

void VhCloseHandle(VhMutex* mutex)
{
    delete mutex;
}

VhMutexLock::VhMutexLock(VhMutex* mutex) : m_Mutex(mutex)
{
    if (m_Mutex) m_Mutex->mutex.lock();
}

VhMutexLock::~VhMutexLock()
{
    if (m_Mutex) m_Mutex->mutex.unlock();
}
