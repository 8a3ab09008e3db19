/*
 * Keeps the handle's reference count balanced: whichever path stores a transform, the handle owns
 * one reference to it, which its destructor gives back.
 */
#include "VhABXTrafo.h"

#include "VhTrafo.h"

#include <memory>

VhABXTrafo::~VhABXTrafo()
{
    VhTrafo::ReleaseHeldQuietly(m_Trafo);
}

VhABXTrafo* VhABXTrafoNew(VhTrafo* trafo, bool adopt)
{
    if (!trafo) return nullptr;
    auto handle = std::make_unique<VhABXTrafo>();
    if (!adopt) trafo->Retain();
    handle->m_Trafo = trafo;
    return handle.release();
}

VhTrafo* VhABXTrafoGet(const VhABXTrafo* handle, const char* className)
{
    if (!handle || !handle->m_Trafo) return nullptr;
    if (!className) return handle->m_Trafo;
    return static_cast<VhTrafo*>(handle->m_Trafo->CastTo(className));
}

void VhABXTrafoSet(VhABXTrafo* handle, VhTrafo* trafo, bool adopt)
{
    if (!handle) return;
    // Retaining before the old reference is released keeps the object alive when trafo is the one
    // already held.
    if (trafo) trafo->Retain();
    VhTrafo* old = handle->m_Trafo;
    handle->m_Trafo = trafo;
    if (old) VhTrafo::ReleaseHeld(old);
    if (trafo && adopt) trafo->Release();
}
