#pragma once

#include "VhColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhICCProfile;
class VhInvColorTrafoChannels;
class VhTrafo;

// Device values for a colour on a printer of many inks that use as few channels as possible,
// each channel either clearly used, empty or full, while the colour stays within a tolerance of
// what the full inverse reaches. PCS colour in, device value out.
//
// One optimiser serves one thread at a time. The full inverse of a profile is shared by every
// optimiser of the same profile content, intent, metric and ink limits for the process's life.
class SpotColorOptimizer : public VhColorTrafo
{
public:
    SpotColorOptimizer();
    SpotColorOptimizer(const SpotColorOptimizer&) = delete;
    SpotColorOptimizer& operator=(const SpotColorOptimizer&) = delete;
    ~SpotColorOptimizer() override;

    VhVector Apply(const VhVector& in) override;

    // An absolute tolerance above 0 allows every channel. maxChannels 0 tries one and two
    // channels and keeps the full solution when it is closer; 1 to 3 takes the best combination.
    void Configure(int32_t allowed, int32_t metric, double absTolerance, double relTolerance,
                   int32_t maxChannels);
    // The printer's model, black and total ink for the intent. VhArgErr without a profile.
    void SetProfile(VhICCProfile* profile, int32_t intent);
    void SetDeviceTrafo(VhTrafo* trafo, bool adopt);
    void SetInkMaximum(const VhVector& inkMaximum, double totalInk);
    void LoadClipSettings();

    // An empty start (or one of another type) starts from the full inverse.
    VhVector Optimize(const VhVector& target, const VhVector& start);
    // One column per target; targets beyond the starts' columns start from the full inverse.
    VhMatrix OptimizeMatrix(const VhMatrix& targets, const VhMatrix& starts);

    // Masks of every combination of n allowed channels (n 1 to 3, else VhUndefProc), ascending
    // within and lexicographic between; three neighbouring channels without black are left out
    // when black is allowed.
    void EnumerateChannelCombinations(VhRefArray<int32_t>& list, int32_t n, int32_t allowed,
                                      int32_t channelCount) const;
    int32_t CountChannels(int32_t mask) const;
    // The start with the masked channels searched for the target.
    VhVector SolveWithChannels(const VhVector& target, const VhVector& start, int32_t mask);
    // The solution from start over mask, snapped to empty or full where it can be, replaces
    // current (and its mask) when its colour stays acceptable against current's colour.
    bool TryReduce(const VhVector& target, const VhVector& start, VhVector& current, int32_t mask,
                   int32_t& outMask);
    bool IsAcceptable(const VhVector& target, const VhVector& reference, const VhVector& candidate);
    // Whether the removal pass may try without the channel: black below its own threshold in
    // channel units, another channel below its share. Ranges of the device type must be known.
    bool IsRemovalCandidate(const VhVector& value, int32_t channel, int32_t mask) const;
    // Channels of the mask within a thousandth of an end of their range go onto it and leave.
    void SnapToRangeEnds(VhVector& value, int32_t& mask) const;
    VhString FormatReport(const char* prefix, const VhVector& target, const VhVector& device);
    // The full inverse, made on first need. No reference is added.
    VhTrafo* BuildInverse();

    // The device model's colour of a device value. VhPtrInvalid without a model.
    VhVector DeviceColor(const VhVector& device);
    double Difference(int32_t metric, const VhVector& a, const VhVector& b) const;

    int32_t GetAllowedChannels() const { return m_AllowedChannels; }
    int32_t GetMetric() const { return m_Metric; }
    int32_t GetBlackChannel() const { return m_BlackChannel; }
    void SetBlackChannel(int32_t channel) { m_BlackChannel = channel; }
    void SetSaveInfo(bool save) { m_SaveInfo = save; }
    const VhString& GetInfo() const { return m_Info; }
    // The last report any optimiser stored.
    static VhString GetStoredReport();

private:
    void DropInverses();
    double Share(const VhVector& value, int32_t channel) const;

    int32_t m_AllowedChannels = 0;
    VhObjectPtr<VhTrafo> m_DeviceTrafo;
    // Either owned, or borrowed from the process-wide cache.
    VhObjectPtr<VhTrafo> m_OwnInverse;
    VhTrafo* m_Inverse = nullptr;
    VhObjectPtr<VhInvColorTrafoChannels> m_ChannelInverse;
    VhVector m_InkMaximum;
    double m_TotalInk = 0.0;
    double m_AbsTolerance = 0.0;
    double m_RelTolerance = 0.0;
    int32_t m_Metric = 2;
    int32_t m_BlackChannel = -1;
    int32_t m_MaxChannels = 0;
    bool m_SaveInfo = false;
    VhString m_Info;
    VhString m_ProfileName;
    VhString m_ProfileKey;
    int32_t m_Intent = 0;
    double m_ClipLo = 5.0;
    double m_ClipHi = 95.0;
    double m_BlackClipLo = 10.0;
    double m_SingleClipLo = 50.0;
    double m_SingleClipHi = 95.0;
    VhVector m_Min;
    VhVector m_Max;
};
