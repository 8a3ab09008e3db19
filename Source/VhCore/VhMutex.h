#pragma once

// An unnamed mutex of the engine's shared tables. Like the system mutexes the tables were written
// for, the thread that holds it may lock it again.
struct VhMutex;

VhMutex* VhCreateMutex();
// Frees a mutex made by VhCreateMutex (nothing for null).
void VhCloseHandle(VhMutex* mutex);

// Holds a mutex from construction to destruction; waits without limit. Null locks nothing.
class VhMutexLock
{
public:
    explicit VhMutexLock(VhMutex* mutex);
    ~VhMutexLock();
    VhMutexLock(const VhMutexLock&) = delete;
    VhMutexLock& operator=(const VhMutexLock&) = delete;

private:
    VhMutex* m_Mutex;
};
