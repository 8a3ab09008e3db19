#pragma once

#include "VhDeviceLinkTrafo.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhFileSpec;
class VhICCProfile;
class VhTrafo;

// Rows of the deviation statistics and their tolerances.
constexpr int32_t VhLinkDeviationRows = 6;

// Decides which colour exceptions suit two devices: each candidate goes into a trial copy of a
// plain link, and it is kept when a few test colours stay close, device-wise and colour-wise, to
// what the plain link gives.
class VhDeviceLinkCheck
{
public:
    VhDeviceLinkCheck() = default;
    VhDeviceLinkCheck(const VhDeviceLinkCheck&) = delete;
    VhDeviceLinkCheck& operator=(const VhDeviceLinkCheck&) = delete;

    // Builds the plain link (link types other than 0 and 6 are chosen from the channel counts)
    // and its trial copy. VhArgErr for a missing profile.
    void Setup(VhICCProfile* source, VhICCProfile* destination, int32_t intent, int32_t linkType);
    void SetupFromFiles(const VhFileSpec& source, const VhFileSpec& destination, int32_t intent,
                        int32_t linkType);
    // The exceptions that passed (0 when none did), those that could have been chosen but failed,
    // and a text of every test. VhPtrInvalid before Setup.
    void ChooseExceptions(VhString& report, uint32_t& selected, uint32_t& rejected);

    VhDeviceLinkTrafo& GetReference() { return m_Reference; }
    VhDeviceLinkTrafo& GetTrial() { return m_Trial; }

private:
    VhDeviceLinkTrafo m_Reference;
    VhDeviceLinkTrafo m_Trial;
    VhObjectPtr<VhTrafo> m_DestinationModel;
};

// count1 x count2 x count3 colours: start plus i/(count1 - 1) of step1, and so on; column
// (i * count2 + j) * count3 + k. Counts below 1 count as 1.
VhMatrix& VhMakeLinkTestGrid(VhMatrix& out, const VhVector& start, const VhVector& step1,
                             int32_t count1, const VhVector& step2, int32_t count2,
                             const VhVector& step3, int32_t count3);
// Largest device difference (percent of full scale), dE76, dE00, its lightness and hue terms,
// and the largest share of its tolerance over the enabled rows scaled by the last tolerance.
// A tolerance of -1 disables a row.
VhVector& VhLinkDeviation(VhVector& out, const VhMatrix& referenceDevice,
                          const VhMatrix& referenceColors, const VhMatrix& trialDevice,
                          const VhMatrix& trialColors, const VhVector& tolerances);
// One line per enabled row, then whether the last value stays within its tolerance.
VhString VhLinkDeviationReport(const VhVector& tolerances, const VhVector& statistics);

// The exceptions a link uses: AutoOn adds the automatic choice; AutoOff fills in the single pure
// inks behind the group flags and drops the excluded ones.
uint32_t VhCombineExceptionFlags(uint32_t requested, uint32_t automatic, uint32_t excluded);
// The exceptions a link may optimise: index 0 all of them, 1 without those about black, paper,
// duplex and triplex inks and primaries' limits. VhArgErr for any other index.
uint32_t VhLinkExceptionMask(int32_t index);
