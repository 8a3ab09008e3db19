#pragma once

#include "VhColorType.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhString.h"

#include <cstdint>

// The re-optimiser's measured control strip, or the paper white alone: device values and measured
// colours (one column per patch), the file they came from, the tone-value reference it names, and
// the recognised strip with its layout.
class VhReprofilerStrip
{
public:
    static constexpr int32_t kCustomStrip = 15; // the last of the strip names
    // Limits of what one strip may hold: patches of up to four colour channels, and any patches.
    static constexpr int32_t kMaxColorPatches = 150;
    static constexpr int32_t kMaxPatches = 1000;

    VhReprofilerStrip();

    // Empty matrices, layout 0, the custom strip, no file; the tone-value name and the device
    // colour type stay.
    void Reset();
    // Reads a text or CSV measurement file: false, with the strip reset, for any other file or an
    // empty one. A file the certification tool left under a temporary name is moved to its final
    // name first; a failed move raises the system error.
    bool Load(const VhFileSpec& file);
    // The measured block of the chart text (spectra, then Lab, then other CIE data) and its
    // keywords into keywords; false, with no measured patches, when the text does not parse.
    bool ReadMeasuredValues(const VhString& text, VhDataBase& keywords);
    // The device block of the chart text; the standard values of the strip when it does not parse.
    void ReadDeviceValues(const VhString& text);
    // The device values the recognised strip is printed with; empty for strips without them. A
    // missing strip file raises the chart's error.
    VhMatrix StandardDeviceValues() const;
    void SetKindFromCount();

    // The paper white of a printer profile or of a chart or measurement file (its lightest
    // colour); an unreadable profile raises its error, an unreadable chart leaves the strip empty.
    void LoadPaper(const VhFileSpec& file);
    // "L a b" typed by the user.
    void SetPaperLab(const VhString& text);
    // 36 remission values (VhFormatErr when fewer are readable) printed on a device of the type.
    void SetPaperSpectrum(const VhString& text, VhColorType deviceType);
    // Gives a paper its device white in the colour type: true when the device values changed.
    bool PadDeviceValues(VhColorType type);

    int32_t GetKind() const { return m_Kind; }
    VhString GetKindName() const;
    int32_t GetLayout() const { return m_Layout; }
    const VhMatrix& GetMeasuredValues() const { return m_MeasuredValues; }
    const VhMatrix& GetDeviceValues() const { return m_DeviceValues; }
    const VhFileSpec& GetMeasurementFile() const { return m_MeasurementFile; }
    VhString GetMeasurementFileName() const { return m_MeasurementFile.GetFileName(); }
    VhString GetTviName() const { return m_TviName; }
    VhColorType GetDeviceColorType() const { return m_DeviceColorType; }
    // "RGB", "CMYK", "MC" or "None" by the number of device channels.
    VhString GetColorSpaceName() const;
    // Patches per row.
    int32_t GetRowLength() const;
    // A single patch as "L a b" with two decimals; empty for anything else.
    VhString GetPaperLabText() const;

private:
    void SetPaper(const VhVector& paper, int32_t channels);

    int32_t m_Kind = kCustomStrip;
    int32_t m_Layout = 0;
    VhMatrix m_DeviceValues;
    VhMatrix m_MeasuredValues;
    VhFileSpec m_MeasurementFile;
    VhString m_TviName;
    VhColorType m_DeviceColorType = 0;
};
