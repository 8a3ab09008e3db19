#pragma once

class VhTrafo;

// The transform handle of the engine interface: one reference to a transform, or none.
class VhABXTrafo
{
public:
    VhABXTrafo() = default;
    VhABXTrafo(const VhABXTrafo&) = delete;
    VhABXTrafo& operator=(const VhABXTrafo&) = delete;
    ~VhABXTrafo();

    VhTrafo* m_Trafo = nullptr;
};

// Null for a null transform. With adopt the handle takes over the caller's reference.
VhABXTrafo* VhABXTrafoNew(VhTrafo* trafo, bool adopt);
// The held transform, cast to className when one is given (null when it is not of that class).
VhTrafo* VhABXTrafoGet(const VhABXTrafo* handle, const char* className = nullptr);
// Retains the new transform, releases the old one; with adopt the caller's reference is dropped.
void VhABXTrafoSet(VhABXTrafo* handle, VhTrafo* trafo, bool adopt);
// The handle behind an engine-interface transform reference.
inline VhABXTrafo* VhABXTrafoOf(void* ref)
{
    return static_cast<VhABXTrafo*>(ref);
}
