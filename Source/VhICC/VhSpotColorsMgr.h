#pragma once

#include "VhCache.h"
#include "VhColorType.h"
#include "VhString.h"

#include <cstdint>
#include <mutex>
#include <vector>

class VhICCProfile;
class VhTrafo;

// Two profiles with the same content share their cached transforms, whatever their descriptions
// say: the hex MD5 of the profile as written.
VhString VhProfileContentKey(const VhICCProfile& profile);

// The process-wide cache of expensive transforms under up to three text keys. Every operation
// holds one lock, so threads may share it. Returned transforms are borrowed: the cache keeps
// every transform it ever held (a replaced one too) until it is emptied, so a pointer handed out
// stays valid for the caller.
class VhSpotColorsMgr
{
public:
    static VhSpotColorsMgr& Instance();

    VhSpotColorsMgr() = default;
    VhSpotColorsMgr(const VhSpotColorsMgr&) = delete;
    VhSpotColorsMgr& operator=(const VhSpotColorsMgr&) = delete;
    ~VhSpotColorsMgr();

    // Registers the key names "Custom1" to "Custom3" once.
    void RegisterKeys();
    // No entry under the keys is VhNotFound.
    VhTrafo* GetTrafo(const VhString& key1, const VhString& key2, const VhString& key3);
    // The cache retains the transform; with adopt it takes over the caller's reference.
    void PutTrafo(const VhString& key1, const VhString& key2, const VhString& key3, VhTrafo* trafo,
                  bool adopt);
    bool HasTrafo(const VhString& key1, const VhString& key2, const VhString& key3);
    // The profile's device-to-PCS transform, built once per profile content (MD5 of the profile
    // as written, as for a profile ID), intent, grid size and destination type. Grid -3 keeps
    // the profile's tables; other grids sample transforms of up to 16 inputs into a grid link.
    VhTrafo* GetDeviceToPCSTrafo(VhICCProfile* profile, int32_t intent, int32_t grid,
                                 VhColorType dstType);

    int32_t GetCount();
    // Releases every transform; what callers borrowed is gone afterwards.
    void Empty();

private:
    void SetKeys(const VhString& key1, const VhString& key2, const VhString& key3);

    std::mutex m_Mutex;
    bool m_KeysRegistered = false;
    VhObjectPtrCache<VhTrafo*> m_Cache;
    std::vector<VhTrafo*> m_Replaced;
};
