#pragma once

#include "MeasCoData.h"
#include "VhCxF.h"
#include "VhFileSpec.h"
#include "VhVector.h"

#include <vector>

// Averages repeated measurements of one chart patch by patch (VhAveraging methods; 0 is the
// clipped mean).
class MeasCoAverage : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override;
    bool CanRunOnAny(const MeasCoData& list) override;
    // The sets not considered first, unchanged, then the average, selected.
    MeasCoData Run(const MeasCoData& list, VhProgress* progress) override;

private:
    int32_t m_Mode = 0;
};

// Joins the patches of several measurement sets into one chart.
class MeasCoCombine : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage&) override {}
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Link"; }
    bool CanRunOnAny(const MeasCoData& list) override;
    MeasCoData Run(const MeasCoData& list, VhProgress* progress) override;
};

// Appends sets from chart text, a chart file of any readable kind or a multi-measurement file,
// by default putting their patches into the order of a known test chart.
class MeasCoLoad : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    VhString GetOption(const VhString& name) override;
    bool IsReady() override;
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Load Data"; }
    bool CanRunOnAny(const MeasCoData&) override { return true; }
    MeasCoData Run(const MeasCoData& list, VhProgress* progress) override;

    virtual MeasCoData LoadMultiMeasurementFile(const MeasCoData& list);
    // The measurement blocks of a multi-measurement text, each named after the file and the
    // block's long name; a block that cannot be read is skipped.
    MeasCoData AddMultiMeasurementText(const MeasCoData& list, const VhString& text);
    virtual MeasCoData LoadCxFColorSpecs(const MeasCoData& list);
    // One colour specification of the CxF3 file as a chart: its blocks and keywords.
    VhColorChart ReadCxFColorSpec(const VhString& description);
    // A chart without any data block is VhMissingICCTag. The set holds the device values, the
    // measurements and then every other block of the chart (XYZ beside Lab, spectra).
    virtual MeasCoData AddChart(const MeasCoData& list, const VhColorChart& chart);

private:
    // Puts device values, measurements and the other blocks into the order of the first known
    // chart that holds the same patches; leaves them when the first chart that fits is already in
    // this order. Another block of a different patch count cannot follow and is dropped.
    void Reorder(VhColorChart& chart, VhMatrix& device, VhMatrix& measured,
                 std::vector<VhMatrix>& others);
    // The description loaded when none is chosen.
    VhString FirstMeasuredColorSpec();

    VhFileSpec m_File;
    VhString m_DataText;
    VhString m_ColorSpec;
    bool m_AutoReorder = true;
    bool m_MarkFile = false;
    VhCxFReader m_Reader;
};

// Writes one set to a file by the file's kind.
class MeasCoSave : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override;
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Save Data"; }
    // Exactly one set, or exactly one selected set.
    bool CanRunOnAny(const MeasCoData& list) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

private:
    VhFileSpec m_File;
};

// Takes the effect of optical brighteners out of each considered set, by the amount 0..1.
class MeasCoBrightener : public MeasCoTool
{
public:
    // "BrightenerAmount" in percent.
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Brightener"; }
    bool CheckData(const VhColorChart& chart) override;
    // A set measured outside the CIE class comes back as it was.
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

    double GetAmount() const { return m_Amount; }

private:
    double m_Amount = 1.0;
};

// Repairs each considered set: repeats averaged, measurement errors and overprints corrected by
// flags (1 errors, 2 overprints), patches lighter than the paper held back.
class MeasCoCorrect : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Correction"; }
    bool CheckData(const VhColorChart& chart) override { return HasDeviceAndCIEData(chart); }
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

    int32_t GetFlags() const { return m_Flags; }

private:
    int32_t m_Flags = 3;
};

// Moves one set onto another paper white: 0 white-point adaptation, 1 paper transform with zero
// black, 2 paper transform keeping the measured black.
class MeasCoWhite : public MeasCoTool
{
public:
    MeasCoWhite();
    // "WhiteColor" is three Lab numbers.
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override;
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "White Correction"; }
    bool CanRunOnAny(const MeasCoData& list) override { return CanRunOnOne(list); }
    bool CheckData(const VhColorChart& chart) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

private:
    int32_t m_Mode = 0;
    VhVector m_WhiteColor;
};

// Gives the repeats of a patch their group's average (averaging method as VhAveraging, 0 with the
// ramp order corrected first) and can drop them.
class MeasCoRemove : public MeasCoTool
{
public:
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Redundancies"; }
    bool CheckData(const VhColorChart& chart) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

private:
    int32_t m_Mode = 0;
    bool m_Remove = false;
};

// Corrects the measurements of black overprints: 0 merge black, 1 correct gray, 2 neutral black,
// 3 perfect black.
class MeasCoMerge : public MeasCoTool
{
public:
    // "BlackOverprintMode": "Gray", "Neutral", "Perfect", anything else merges.
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return "None"; }
    VhString GetDisplayName() override;
    bool CheckData(const VhColorChart& chart) override { return HasDeviceAndCIEData(chart); }
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

private:
    int32_t m_Mode = 0;
};

// Replaces the measurements by a smooth model of the whole set, mixed with the measured values by
// an amount; patches near paper white can keep their measured values.
class MeasCoSmooth : public MeasCoTool
{
public:
    // "SmoothAmount" and "SmoothProtectLights" in percent, "SmoothMinPatches".
    void SetOption(const VhString& name, const VhString& value) override;
    // ProtectLights from the message's data-base text is a fraction, not percent.
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Smooth"; }
    bool CheckData(const VhColorChart& chart) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;
    // Smoothed colours blended back to the measured ones near paper white.
    virtual VhMatrix ProtectLights(const VhMatrix& device, const VhMatrix& smoothed,
                                   const VhMatrix& measured);

    double GetAmount() const { return m_Amount; }
    double GetProtectLights() const { return m_ProtectLights; }

private:
    int32_t m_MinPatches = 1;
    double m_Amount = 1.0;
    double m_ProtectLights = 0.0;
};

// Carries a set over to another chart: the target's patches picked from the set when it holds
// them all, else predicted by a colour model of the set (or of a profile adapted to it).
class MeasCoRescale : public MeasCoTool
{
public:
    // "RescaleData" chart text; "RescaleFile" "Auto", a predefined chart name, a wedge name with
    // " - (Custom)" or a chart file; "RescaleProfile" the profile that starts the model.
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Rescale"; }
    bool CanRunOnAny(const MeasCoData& list) override { return CanRunOnAll(list); }
    bool CheckData(const VhColorChart& chart) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

    // The target's device values and row length (0 when unknown) for a set's device values.
    void FindTarget(const VhMatrix& device, VhMatrix& target, int32_t& rowLength);

private:
    VhString m_RescaleData;
    VhString m_RescaleFile;
    VhString m_RescaleProfile;
};

// Predicts the measurements a set would give with its tone values corrected to an aim: a
// profile's own tone-value curves (mode 0), the G7 grey balance (1) or increases typed in (2).
class MeasCoToneValue : public MeasCoTool
{
public:
    // "ToneValueMode" "Profile", "G7" or "Manual"; "ToneValueProfile" and "ToneValueParams" the
    // aim profile's path or the manual aim ("nominal values|increases|..." per channel).
    void SetOption(const VhString& name, const VhString& value) override;
    void SetParameters(const VhCommMessage& message) override;
    bool IsReady() override { return true; }
    VhString GetText() override { return m_Text; }
    VhString GetDisplayName() override { return "Tone Value Correction"; }
    bool CanRunOnAny(const MeasCoData& list) override { return CanRunOnOne(list); }
    bool CheckData(const VhColorChart& chart) override;
    VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                         VhProgress* progress) override;

private:
    VhString m_ProfileOrParams;
    int32_t m_Mode = 0;
};
