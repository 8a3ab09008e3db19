#pragma once

#include "VhColorType.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhString.h"

#include <cstdint>
#include <functional>

class VhColorChart;
class VhColorException;
class VhColorOrderTrafo;
class VhColorSeparationBase;
class VhDeviceLinkTrafo;
class VhFileSpec;
class VhICCProfilePrtr;
class VhMergeInk2ColorTrafo;
class VhProgress;
class VhSubstractiveInkTrafo;
class VhTrafo;
struct VhVectorDataSet;
class VhVector;

// The factor on chroma of a chroma-compression percentage: 100 / (100 + c) for c >= 0 (25 gives
// 0.8), (100 - c) / 100 below (-20 gives 1.2).
double AmbrixChromaFactor(int32_t percent);

// The XYZ matrix of an adaptation from one white to another by the method, taken as D50 to the
// source white and the destination white to D50 (both by XYZ scaling) around it.
VhMatrix AmbrixWhiteAdaptationMatrix(const VhVector& source, const VhVector& destination,
                                     int32_t method);

// How "LinearizationType" computes the curves of a linearization link: a grey balance (aim curve,
// flags of the balance, or the aim alone), curves given by the data, or the data's own
// linearization (towards "RefProfile", else towards TVI aims with the colour-difference metric).
struct AmbrixLinearizationMethod
{
    enum Kind
    {
        GrayBalance,
        Curves,
        Linearization
    };
    Kind kind = Linearization;
    int32_t aimCurve = 0;
    int32_t flags = 0;
    bool aimOnly = false;
    int32_t metric = 0;
};
AmbrixLinearizationMethod AmbrixParseLinearizationType(const VhString& text);

// The model behind a conversion of its own device type and the channel order; the chain holds one
// reference on each and the caller one on the chain.
VhTrafo* AmbrixChainWithOrder(VhTrafo* model, VhColorOrderTrafo* order);

// The device values through the inverse of the order: from the data's channel order into the one
// the tables and models are built in. The type stays the data's.
VhMatrix AmbrixGatherChannels(VhColorOrderTrafo& order, const VhMatrix& device);

class AmbrixProfiler;

// The link computations' quality level: a non-zero option q gives 4 - q, else the grid decides
// (below 4: 0, 4 and 5: 3, 6: 2, larger: 1).
int32_t AmbrixLinkQuality(int32_t option, int32_t grid);
// "DLExceptionList" with the line "GridSize <grid>" in front; empty when the option is.
VhString AmbrixExceptionList(AmbrixProfiler& profiler, int32_t grid);
// "DLExceptionRange" as a fraction; 0.01 when it is empty.
double AmbrixExceptionRange(AmbrixProfiler& profiler);
// The files "SrcProfile" and "DstProfile" name as 'PSRC' and 'PDST' data tags, as bits 1 and 2
// of "SaveProfiles" ask, for the sides that have a profile. A name that is no readable file
// (a profile handed in as an object) is the file error.
void AmbrixEmbedLinkedProfiles(AmbrixProfiler& profiler, VhICCProfile& target, bool hasSource,
                               bool hasDestination);

// The ends of a link and its abstract step: each option as a profile when it holds one, else as
// its transform at the intent; the source's colour type from whichever there is.
struct AmbrixLinkEnds
{
    VhObjectPtr<VhICCProfile> source, destination, abstract;
    VhObjectPtr<VhTrafo> sourceTrafo, destinationTrafo, abstractTrafo;
    VhColorType srcType = 0;
};
AmbrixLinkEnds AmbrixGetLinkEnds(AmbrixProfiler& profiler, int32_t intent);
// Black and white of one side of a computation: the media points of the profile the option names,
// else the side's transform at the darkest device colour and at the device white.
void AmbrixMediaPoints(AmbrixProfiler& profiler, const char* key, VhTrafo& trafo, VhVector& black,
                       VhVector& white);
// The named-colour profile of the chart's device block and its colours (Lab unless XYZ).
void AmbrixBuildNamedColorProfile(VhICCProfile& profile, const VhColorChart& chart);

// The marker under the key of a profile handed in as an object.
constexpr const char* AmbrixProfileRefMarker = "VhICCProfileRef";
constexpr int32_t AmbrixProfileRefCount = 8;
// Bits of "SaveProfilerData" that store the measurement data in the profile.
constexpr int32_t AmbrixStoredDataBits = 0xc;
// The rights notice of computed profiles when "Copyright" names none.
constexpr const char* AmbrixDefaultCopyright = VhICCDefaultCopyright;

// The colour engine's profile computer: measurement data, profiles and key = value options go
// in, the option "ProfileType" chooses the computation, and the result stays in the profiler's
// own profile. One profiler serves one thread at a time.
class AmbrixProfiler
{
public:
    AmbrixProfiler();
    AmbrixProfiler(const AmbrixProfiler&) = delete;
    AmbrixProfiler& operator=(const AmbrixProfiler&) = delete;
    virtual ~AmbrixProfiler();

    // A new profiler of the same kind holding what defines a computation: the options, the
    // measurement data (in buffers of its own), the device model, the profiles handed in and the
    // clock; the result stays empty. A computation changes its profiler, so a computation started
    // again begins from such a copy. The caller owns it.
    virtual AmbrixProfiler* Clone() const;

    // Loads the data, empties the result, runs the computation of "ProfileType", post-processes
    // the result, records "ProfilingTime" and stores the settings in the result. An unknown type
    // is VhArgErr.
    virtual void CalcProfileByType(VhProgress* progress);
    virtual VhICCProfile& GetProfile() { return m_Profile; }
    virtual void SetDCSData(int32_t count, const VhVectorDataSet* set);
    virtual void SetPCSData(int32_t count, const VhVectorDataSet* set);
    // Retains the new model and releases the previous one; null clears it.
    virtual void SetDeviceModel(VhTrafo* trafo);
    // The order "ChannelOrder" names, or null for none or the identity; one reference for the
    // caller.
    virtual VhColorOrderTrafo* GetChannelOrder();
    virtual void StoreProfilerInfo(VhICCProfile& profile);
    // "DCSData" and "PCSData", when set, replace the device and the measured values.
    virtual void LoadMeasurementData();

    // Measurement preparation: each step works in place on copies the caller owns.
    virtual int32_t GetAdaptationMethod(const VhString& key, int32_t defaultMethod);
    virtual void ApplyBrightenerCorrection(VhMatrix& device, VhMatrix& measured);
    virtual void ApplyMeasurementCorrection(VhMatrix& device, VhMatrix& measured,
                                            VhProgress* progress);
    virtual void ApplyWhiteXYZCorrection(VhMatrix& device, VhMatrix& measured);
    // adaptation receives the 3 x 3 matrix that the profile's 'chad' tag takes, or stays empty.
    virtual void ApplyIlluminationChange(VhMatrix& device, VhMatrix& measured,
                                         VhMatrix& adaptation);
    virtual void ApplyMeasurementCompression(VhMatrix& device, VhMatrix& measured);
    virtual void PrepareMeasurementData(VhMatrix& device, VhMatrix& measured, VhMatrix& adaptation,
                                        VhProgress* progress);
    // Own copies of the profiler's data, prepared as above: the data themselves stay as given.
    void PrepareDataCopies(VhMatrix& device, VhMatrix& measured, VhMatrix& adaptation);

    // An ink-mixing model from the prepared solids and paper; the caller owns its one reference.
    virtual VhMergeInk2ColorTrafo* CreateMixInkModel(VhTrafo* base);
    // The profile or transform an option names; null when it names none. One reference for the
    // caller.
    virtual VhICCProfile* GetOptionProfile(const VhString& key);
    virtual VhTrafo* GetOptionTrafo(const VhString& key, int32_t intent, int32_t grid);
    virtual bool IsSameProfile(const VhString& key1, const VhString& key2);
    virtual void ReadSeparationFromProfile(VhICCProfile& profile, int32_t flags);

    // Ink limits: limits receives one percentage per channel, total is the total ink limit in
    // and out; mode is the automatic mode, order the channel order or null.
    virtual void CalcInkLimits(VhVector& limits, double& total, int32_t mode,
                               VhColorOrderTrafo* order);
    // The black generation of the options and the ink limits, or null where none applies; one
    // reference for the caller.
    VhColorSeparationBase* CreateSeparation(VhVector& limits, double& total, int32_t mode,
                                            VhColorOrderTrafo* order);
    // Separation, compression settings and all tables of a printer profile.
    virtual void BuildPrinterTables(VhICCProfilePrtr& builder, VhProgress* progress);
    // The colourant table of one side of target: 'clrt' for the input, 'clot' for the output
    // side; sideProfile and sideTrafo may be null.
    virtual void WriteChannelTables(VhICCProfile& target, VhICCProfile* sideProfile,
                                    VhTrafo* sideTrafo, bool outputSide);

    // Header fields, descriptive tags and, on request, the measurement data of a built profile.
    virtual void ApplyHeaderOptions(VhICCProfile& profile);
    // The data as IT8 text in 'targ' (mask bits 1 or 4) and 'trg2' (bits 2 or 8); never fails.
    virtual void StoreMeasurementData(VhICCProfile& profile, const VhMatrix& deviceValues,
                                      const VhMatrix& measuredValues, int32_t mask);
    virtual void SaveProfileToFile(const VhFileSpec& spec);

    // The computations of the profile types.
    virtual void CalcPrinter(VhProgress* progress);
    virtual void CalcLinearizePrinter(VhProgress* progress);
    virtual void CalcMergePrinter(VhProgress* progress);
    virtual void CalcMonitor(VhProgress* progress);
    // Fills profile with the display profile of the data, or in "MntrMode" "Test" with the source
    // profile and one more test record.
    virtual void BuildMonitorProfile(VhICCProfile& profile, VhProgress* progress);
    virtual void CalcAdaptation(VhProgress* progress);
    virtual void CalcChromaCorrection(VhProgress* progress);
    virtual void CalcCorrection(VhProgress* progress);
    // The XYZ matrix of the "Correction" options: the given matrix first, then the white and
    // primary changes, inverted with "CorrectionOptions" bit 0.
    VhMatrix CalcCorrectionMatrix();
    virtual void CalcDeviceLink(VhProgress* progress);
    virtual void CalcDirectLink(VhProgress* progress);
    virtual void CalcOptimizeDeviceLink(VhProgress* progress);
    virtual void CalcOptimizeColors(VhProgress* progress);
    virtual void CalcNamedColors(VhProgress* progress);
    virtual void CalcTestchartColors(VhProgress* progress);
    virtual void CalcMergeDeviceLink(VhProgress* progress);
    virtual void CalcInkLimitDeviceLink(VhProgress* progress);
    virtual void CalcLinearizationDeviceLink(VhProgress* progress);
    // The TVI aim of a channel: tone values (row 0) and their TVI (row 1), both fractions, from
    // "LinearizationTVI", "LinearizationTVI25", "LinearizationTVI75" or the channel's own
    // "LinearizationTVIChannel<n>"; VhArgErr for a channel text that is not such pairs.
    VhMatrix GetTVIAimPoints(int32_t channel);
    virtual void CalcInkSplitDeviceLink(VhProgress* progress);
    virtual void CalcPreviewProfile(VhProgress* progress);
    virtual void CalcColorSeparation(VhProgress* progress);
    virtual void CalcEditProfile(VhProgress* progress);
    // The held device model sampled into the result: 'abst' between two CIE types, else 'link'.
    // VhArgErr without a model.
    virtual void CalcProfileFromModel(VhProgress* progress);
    virtual void PostProcessProfile();
    virtual VhString CalcBestMatchReport();

    // Paper and solids of an ink model from the prepared data; a solid that is not measured comes
    // from trafo. VhArgErr without a model, VhNotFound for a solid neither gives.
    virtual void FitMixInkModel(VhSubstractiveInkTrafo* model, VhTrafo* trafo);
    // The held device model, else a model built from the data or the "DstProfile", with the
    // channel order in front when one is given; null when there is nothing to build from.
    virtual VhTrafo* GetDeviceModelTrafo(int32_t method, VhColorOrderTrafo* order,
                                         VhColorType* outType);

    // 0 for a known key (and a known value of "ProfileType" and a named "BlackGeneration"), else
    // 3; the value is stored either way.
    int32_t SetOption(const VhString& key, const VhString& value);
    // The stored value; a missing key is stored with the default first. An empty value gives the
    // default.
    VhString GetOption(const VhString& key, const VhString& defaultValue);
    int32_t GetRenderingIntent();
    // Grid points per dimension of the six LUT tags and the gamut table. A type without channels
    // is VhArgErr.
    void CalcGridSizes(VhColorType deviceType, int32_t& a2b0, int32_t& a2b1, int32_t& a2b2,
                       int32_t& b2a0, int32_t& b2a1, int32_t& b2a2, int32_t& gamut);
    // 3 for a key that is not one of the eight profile keys, nothing held then.
    int32_t SetOptionProfile(const VhString& key, VhICCProfile* profile);
    // Options from a profile's stored settings or from a key = value file, merged over the
    // present ones.
    void ImportOptions(const VhFileSpec& spec);

    const VhMatrix& GetDeviceValues() const { return m_DeviceValues; }
    const VhMatrix& GetMeasuredValues() const { return m_MeasuredValues; }
    VhTrafo* GetDeviceModel() const { return m_DeviceModel; }
    VhDataBase& GetOptions() { return m_Options; }
    // The millisecond clock that times a computation; tests replace it.
    void SetClock(std::function<uint32_t()> clock) { m_Clock = std::move(clock); }

protected:
    // Takes over the inputs of another profiler, as Clone describes them.
    void CopyInputsFrom(const AmbrixProfiler& other);
    // The "Standard" quality tests of the profile, each result text stored as an option under the
    // test's name; a failure ends the step and keeps what was stored.
    void StoreProfileStatistics(VhICCProfile& profile);
    // The member index of a profile key, -1 for other keys.
    static int32_t ProfileRefIndex(const VhString& key);
    // An ink-mixing model on base (may be null) fitted to the data, with the mixing options and
    // the base's tone curves.
    void SetupMergeModel(VhMergeInk2ColorTrafo& model, VhTrafo* base);
    // Settings stored in the "RefProfile" for keys the options lack; failures only go to the
    // debug log.
    void ImportReferenceSettings();
    // The separation settings read from the tables of a profile this profiler did not make.
    void AnalyseSeparation(VhICCProfile& profile, int32_t flags);
    // Builds one configured link of the device-link computations; the tests read the settings
    // each link was given here.
    virtual void ComputeDeviceLink(VhDeviceLinkTrafo& link, VhProgress* progress);
    // The colour exception a link from data or an optimised link applies behind its model: the
    // flags with "FilterExceptions" added, the range and the list; one reference for the caller.
    // The tests read the flags each computation asks for here.
    virtual VhColorException* CreateLinkException(VhColorType srcType, VhColorType dstType,
                                                  uint32_t flags, double range,
                                                  const VhString& list);

    VhICCProfile m_Profile;
    VhMatrix m_DeviceValues;
    VhMatrix m_MeasuredValues;
    VhTrafo* m_DeviceModel = nullptr;
    VhICCProfile* m_ProfileRefs[AmbrixProfileRefCount] = {};
    VhDataBase m_Options;
    std::function<uint32_t()> m_Clock;
};

// A profiler that also holds a second profile's transform for mixed inks.
class AmbrixMixProfiler : public AmbrixProfiler
{
public:
    AmbrixMixProfiler() = default;
    ~AmbrixMixProfiler() override;

    AmbrixProfiler* Clone() const override;

    // The file's absolute-colorimetric device-to-PCS transform becomes the mix transform.
    virtual void SetMixProfile(const VhFileSpec& spec);
    void BuildPrinterTables(VhICCProfilePrtr& builder, VhProgress* progress) override;
    VhTrafo* GetMixTrafo() const { return m_MixTrafo; }

protected:
    VhTrafo* m_MixTrafo = nullptr;
};
