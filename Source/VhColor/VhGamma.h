#pragma once

#include "VhVector.h"

#include <cstddef>
#include <cstdint>

class VhTrafo;

// A video card's gamma ramp for one monitor: three channels of 16-bit entries (0 black, 65535 full
// output) that the card applies to every pixel. The creator owns the object and ends it with
// Delete; it is not reference-counted.
class VhGamma
{
public:
    // A ramp of the platform's kind, holding the identity, for monitor 0.
    static VhGamma* Create();
    // Deletes the object; nothing for a null one.
    static void Delete(VhGamma* gamma);

    virtual ~VhGamma() = default;

    // Whether the monitor's ramp can be read and loaded again as it was; never throws.
    virtual bool IsSupported();
    virtual int32_t GetMonitor() const { return m_Monitor; }
    virtual void SetMonitor(int32_t monitor) { m_Monitor = monitor; }
    // The monitor's current ramp, and loading the ramp into the card: VhVideocardHasNoGammaTable
    // without a ramp, VhInvalidGammaTable when the card refuses it.
    virtual void Read() = 0;
    virtual void Write() = 0;
    virtual int32_t GetSize() const = 0;
    // VhIndexError outside channels 0..2 and entries 0..size - 1.
    virtual uint16_t GetValue(int32_t channel, int32_t index) const = 0;
    virtual void SetValue(int32_t channel, int32_t index, uint16_t value) = 0;
    // The ramp as 'vcgt' tag data (the bytes after the tag's type and reserved word); valid until
    // the next call or the object's end.
    virtual const uint8_t* ToVcgt(size_t& size) = 0;
    // Table or formula 'vcgt' data as they stand in a profile: no data is VhArgErr, anything
    // malformed or short VhFormatErr; the ramp changes only when the data were whole.
    virtual void FromVcgt(const uint8_t* data, size_t size) = 0;

protected:
    VhGamma() = default;

private:
    int32_t m_Monitor = 0;
};

// The ramp of 256 entries per channel: red, green, blue. Reading and loading go through the
// display backend of the monitor list; a card's ramp of another size is resampled linearly.
class VhWinGamma : public VhGamma
{
public:
    static constexpr int32_t kEntries = 256;
    // Table form with 16-bit entries and 21 bytes of padding, as written by ToVcgt.
    static constexpr size_t kVcgtSize = 1567;

    VhWinGamma();

    void Read() override;
    void Write() override;
    int32_t GetSize() const override { return kEntries; }
    uint16_t GetValue(int32_t channel, int32_t index) const override;
    void SetValue(int32_t channel, int32_t index, uint16_t value) override;
    const uint8_t* ToVcgt(size_t& size) override;
    void FromVcgt(const uint8_t* data, size_t size) override;

    // The channel's entries / 65535.
    void GetCurve(int32_t channel, VhVector& out) const;
    // Entry i of channel c: minimum + (maximum - minimum) (i / 255)^gamma, on the 0..255 scale.
    void SetFromMinMaxGamma(const VhVector& minimum, const VhVector& maximum,
                            const VhVector& gamma);
    // Entry i: the transform's result for the gray RGB (i / 255 * 255) on the 0..255 scale; the
    // identity without a transform.
    void SetFromTrafo(VhTrafo* trafo);

private:
    // A ramp whose last entries rise less than 1000 above the first ones (three channels
    // together) is VhInvalidGammaTable.
    void CheckRamp() const;
    void CheckIndex(int32_t channel, int32_t index) const;

    uint16_t m_Ramp[3 * kEntries];
    uint8_t m_Vcgt[kVcgtSize];
};
