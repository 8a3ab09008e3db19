#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhSort.h"
#include "VhVector.h"

#include <cstdint>

// Reorders a colour set (one patch per column), and a companion such as the measurements of the
// same patches, without changing any colour: a list of patch indices is sorted and both matrices
// are rebuilt in its order. Construct, Sort once, destroy.
class VhSortColors : public VhSortClass
{
public:
    // The companion may be the colours themselves; neither is owned.
    VhSortColors(VhMatrix* colors, VhMatrix* companion);

    int32_t Count() override;
    void Swap(int32_t i, int32_t j) override;
    virtual void Sort(bool reverse);
    // Rebuilds the colours, and a companion of as many columns, in the order of the list.
    virtual void Apply();

protected:
    // Channel values and colours of the patch at a position of the order.
    double Value(int32_t position, int32_t channel);
    VhVector PatchVector(int32_t position);

    VhMatrix* m_Colors;
    VhMatrix* m_Companion;
    VhRefArray<int32_t> m_Order;
};

// Mode c >= 0: by channel c. -1: by channel 0, ties by the next channels. -2: by the last
// channel, ties by the channels before it. -3: by the highest channel above 0.01, then by the
// number of channels above 0.01, then as -2. Any other mode keeps the order.
class VhSortColorsByChannel : public VhSortColors
{
public:
    VhSortColorsByChannel(VhMatrix* colors, VhMatrix* companion, int32_t mode);

    int32_t Compare(int32_t i, int32_t j) override;

private:
    int32_t m_Mode;
};

// A shuffle that depends only on the seed and the patch count; seed -1 takes the clock.
class VhRandomizeColors : public VhSortColors
{
public:
    VhRandomizeColors(VhMatrix* colors, VhMatrix* companion, int32_t seed);

    int32_t Compare(int32_t i, int32_t j) override;
    // The reverse flag is not used.
    void Sort(bool reverse) override;

private:
    int32_t m_Seed;
};

// Farthest from the centre of the colour space first; ties by the smaller channel sum, then by
// the smaller last channel, the channel before it, and so on.
class VhSortColorsByPriority : public VhSortColors
{
public:
    VhSortColorsByPriority(VhMatrix* colors, VhMatrix* companion);

    int32_t Compare(int32_t i, int32_t j) override;

protected:
    VhVector m_Min;
    VhVector m_Max;
    VhVector m_Center;
};

// Largest single-channel distance from the centre first; ties by more channels at a nominal
// bound, then by the larger Euclidean distance from the centre.
class VhSortForOptimization : public VhSortColorsByPriority
{
public:
    VhSortForOptimization(VhMatrix* colors, VhMatrix* companion);

    int32_t Compare(int32_t i, int32_t j) override;
};
