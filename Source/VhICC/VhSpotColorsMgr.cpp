/*
 * Keeps costly colour transforms in one process-wide cache and builds device-to-PCS transforms
 * when they are first asked for. The cache works on whichever key is currently set, so setting the
 * keys and using them must happen within one hold of the mutex. A build runs between two holds:
 * look up, build unlocked, then check again before storing. Transforms displaced by PutTrafo move
 * to m_Replaced, which keeps a reference to them until Empty.
 */
#include "VhSpotColorsMgr.h"

#include "VhBuffer.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

namespace
{
const char* const KeyNames[] = {"Custom1", "Custom2", "Custom3"};
// Larger inputs make a grid too big to be worth sampling.
constexpr int32_t MaxSampledInputs = 16;
constexpr int32_t KeepProfileTables = -3;
} // namespace

VhString VhProfileContentKey(const VhICCProfile& profile)
{
    // Write runs on a copy because the caller's profile is const. The 16 digest bytes become a key
    // of 32 hex characters.
    VhICCProfile copy(profile);
    VhBuffer buffer;
    copy.Write(buffer, 0, false);
    uint8_t id[16];
    VhComputeProfileDigests(buffer, id, nullptr);
    VhString key;
    return key.SetHex(id, 16);
}

VhSpotColorsMgr& VhSpotColorsMgr::Instance()
{
    static VhSpotColorsMgr manager;
    return manager;
}

VhSpotColorsMgr::~VhSpotColorsMgr()
{
    // m_Replaced holds raw pointers, so their references have to be given back by hand.
    Empty();
}

void VhSpotColorsMgr::RegisterKeys()
{
    if (m_KeysRegistered) return;
    for (const char* name : KeyNames)
        m_Cache.AddKeyName(name);
    m_KeysRegistered = true;
}

// Expects the mutex held, because the key stays set in the cache after the return. Clearing first
// leaves an empty argument's key unset instead of keeping the value of the previous call.
void VhSpotColorsMgr::SetKeys(const VhString& key1, const VhString& key2, const VhString& key3)
{
    RegisterKeys();
    m_Cache.ClearKey();
    const VhString* keys[] = {&key1, &key2, &key3};
    for (int32_t i = 0; i < 3; ++i)
        if (!keys[i]->IsEmpty()) m_Cache.SetKeyValue(KeyNames[i], *keys[i]);
}

VhTrafo* VhSpotColorsMgr::GetTrafo(const VhString& key1, const VhString& key2, const VhString& key3)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetKeys(key1, key2, key3);
    return m_Cache.Get();
}

void VhSpotColorsMgr::PutTrafo(const VhString& key1, const VhString& key2, const VhString& key3,
                               VhTrafo* trafo, bool adopt)
{
    if (!trafo) VH_THROW_MSG(VhPtrInvalid, "no transform to cache");
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetKeys(key1, key2, key3);
    if (m_Cache.Contains())
    {
        VhTrafo* old = m_Cache.Get();
        // Another thread may still use the old transform: it stays alive until Empty.
        if (old && old != trafo)
        {
            old->Retain();
            m_Replaced.push_back(old);
        }
    }
    m_Cache.Put(trafo);
    // Put has taken the cache's own reference by now, so giving up the caller's cannot destroy the
    // transform.
    if (adopt && trafo) trafo->Release();
}

bool VhSpotColorsMgr::HasTrafo(const VhString& key1, const VhString& key2, const VhString& key3)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    SetKeys(key1, key2, key3);
    return m_Cache.Contains();
}

VhTrafo* VhSpotColorsMgr::GetDeviceToPCSTrafo(VhICCProfile* profile, int32_t intent, int32_t grid,
                                              VhColorType dstType)
{
    if (!profile) VH_THROW_MSG(VhPtrInvalid, "device-to-PCS transform of no profile");
    const VhString key1 = "DCS2PCS";
    const VhString key2 = VhProfileContentKey(*profile);
    // Intent 1, grid 33 and type 0 give "1,33,0", so a change in one of them leads to a separate
    // entry.
    const VhString key3 = VhString::Format("%d,%d,%d", intent, grid, int32_t(dstType));
    // Both calls lock the mutex themselves and std::mutex is not recursive, so it must not be held
    // here.
    if (HasTrafo(key1, key2, key3)) return GetTrafo(key1, key2, key3);

    // Built outside the lock: it may take long, and other keys need not wait for it.
    VhObjectPtr<VhTrafo> trafo(profile->CreateDeviceToPCSTrafo(intent, grid, nullptr), true);
    // Type 0 accepts the output type the profile's transform already has.
    if (dstType != 0 && trafo->GetDstType(trafo->GetSrcType()) != dstType)
    {
        const VhColorType pcsType = trafo->GetDstType(trafo->GetSrcType());
        // Assigning to trafo below gives up the reference held here, so another is taken first to
        // keep the transform alive inside the list.
        trafo->Retain();
        trafo = VhObjectPtr<VhTrafo>(new VhTrafoList(trafo.Get(),
                                                     new VhDefaultColorTrafo(pcsType, dstType),
                                                     nullptr, nullptr, nullptr, nullptr, true),
                                     true);
    }
    // Sampling follows the type conversion, so the grid is filled with values already in dstType.
    if (grid != KeepProfileTables && trafo->GetSrcDim() <= MaxSampledInputs)
    {
        VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
        link->LinkTrafo(trafo.Get(), grid, nullptr);
        // link drops its own reference at the end of this block, so trafo needs one of its own and
        // does not adopt.
        trafo = VhObjectPtr<VhTrafo>(link.Get());
    }

    std::lock_guard<std::mutex> lock(m_Mutex);
    SetKeys(key1, key2, key3);
    // A thread that built the same transform meanwhile wins; ours is dropped.
    if (!m_Cache.Contains()) m_Cache.Put(trafo.Get());
    VhTrafo* cached = m_Cache.Get();
    // Reference counts are not atomic: our reference goes while the lock is held.
    trafo = VhObjectPtr<VhTrafo>();
    return cached;
}

int32_t VhSpotColorsMgr::GetCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Cache.GetCount();
}

void VhSpotColorsMgr::Empty()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cache.Empty();
    // Makes the next SetKeys register the key names again.
    m_KeysRegistered = false;
    for (VhTrafo* trafo : m_Replaced)
        trafo->Release();
    m_Replaced.clear();
}
