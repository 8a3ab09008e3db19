#pragma once

#include "VhICCProfile.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhPlainInverse.h"

#include <cstdint>
#include <functional>
#include <vector>

class VhClipBlackTrafo;
class VhColorLinearization;
class VhICCLutTag;
class VhProgress;
class VhTrafo;
class VhTrafoList;
class VhMultvEradeGeneration;

// Samples of the device gamut before any rendering: the device values of the grid's samples, then
// of the extra samples, with the model's colours of each part.
struct VhDeviceGamutSamples
{
    VhMatrix device;
    VhMatrix gridColors;
    // Empty when there are no extra samples.
    VhMatrix extraColors;
};

// What VhSampleOutOfGamut shares between calls on one model: the sample of the model its inverses
// search (see VhInverseSample) and the pull onto the model's gamut hull.
struct VhOutOfGamutShared
{
    VhInverseSample sample;
    VhObjectPtr<VhTrafo> nearGamut;
};

// The intent a table tag serves: 'A2B0'/'B2A0' perceptual (0), 'A2B2'/'B2A2' saturation (2),
// everything else relative colorimetric (1).
int32_t VhIntentOfTableTag(uint32_t signature);

// The 'kTRC' curve of a profile: 256 relative positions along the device ramp from full black
// (the fourth channel alone when there are four or more) to paper. Without a transform the
// profile's own device-to-PCS transform of the black-preserving perceptual intent is used.
void VhSetGrayTRCTag(VhICCProfile& profile, VhTrafo* deviceToPCS);

// An output ('prtr') profile built from a forward device model: media points, the device-to-PCS
// tables, the PCS-to-device tables, the gamut tag and the gray curve. The tables are added in
// the order 'A2B1', 'B2A1', 'A2B0', 'B2A0', 'A2B2', 'B2A2', 'gamt', 'kTRC'; the writer sorts them.
// After a cancel or an error the tags added so far stay.
class VhICCProfilePrtr : public VhICCProfile
{
public:
    // Bit of the profiler options: PCS-to-device tables from gamut samples first.
    static constexpr int32_t OptionB2AFromSamples = 1;

    VhICCProfilePrtr();
    VhICCProfilePrtr(const VhICCProfilePrtr&) = delete;
    VhICCProfilePrtr& operator=(const VhICCProfilePrtr&) = delete;
    ~VhICCProfilePrtr() override;

    VH_CAST_CLASS(VhICCProfilePrtr, VhICCProfile)

    void SetProfilerOptions(int32_t options) { m_ProfilerOptions = options; }
    int32_t GetProfilerOptions() const { return m_ProfilerOptions; }
    // Without adopt the object is retained; with adopt the caller's reference is taken over.
    void SetRefGamutTrafo(VhTrafo* trafo, bool adopt);
    void SetNColorGeneration(VhMultvEradeGeneration* generation, bool adopt);
    void SetPerceptualRendering(int32_t compression, double chromaFactor, int32_t compression2,
                                double mergeFactor);
    void SetSaturationRendering(int32_t compression, double chromaFactor, int32_t compression2,
                                double mergeFactor);
    // The chroma factor of the perceptual (0) or saturation (2) tables; 1 for other intents.
    double GetChromaFactor(int32_t intent) const
    {
        return intent == 0 ? m_PerceptualChromaFactor
                           : intent == 2 ? m_SaturationChromaFactor : 1.0;
    }
    VhTrafo* GetRefGamutTrafo() const { return m_RefGamutTrafo; }
    // A negative method leaves that table's method as it is.
    void SetOutOfGamutMethods(int32_t methodB2A0, int32_t methodB2A1, int32_t methodB2A2);
    int32_t GetOutOfGamutMethod(uint32_t signature) const;
    void SetMediaWhitePointTag(const VhVector& color);
    void SetMediaBlackPointTag(const VhVector& color);

    // The whole profile from a forward device model; grids are points per input dimension and a
    // grid below 2 leaves its table out. The device values are the measured ones, or empty.
    void Build(VhTrafo* forward, VhTrafo* separation, int32_t gridA2B0, int32_t gridA2B1,
               int32_t gridA2B2, int32_t gridB2A0, int32_t gridB2A1, int32_t gridB2A2,
               int32_t gridGamut, const VhMatrix& deviceValues, VhProgress* progress);
    // The forward model of measurements (any CIE type), or null; device comes back as the
    // samples it was learned from (duplicates averaged and removed), the device values that Build
    // takes beside it.
    static VhObjectPtr<VhTrafo>
    MakeMeasurementModel(VhMatrix& device, const VhMatrix& measuredValues, VhProgress* progress);
    // The share of BuildFromMeasurements' progress that goes to the model.
    static constexpr double MeasurementModelShare = 0.1;
    // The forward model from measurements, then Build.
    void BuildFromMeasurements(const VhMatrix& deviceValues, const VhMatrix& measuredValues,
                               VhTrafo* separation, int32_t gridA2B0, int32_t gridA2B1,
                               int32_t gridA2B2, int32_t gridB2A0, int32_t gridB2A1,
                               int32_t gridB2A2, int32_t gridGamut, VhProgress* progress);
    void BuildA2BTag(VhTrafo* forward, uint32_t signature, int32_t grid,
                     const VhMatrix& deviceValues, VhProgress* progress);
    void BuildGamutTag(int32_t grid, VhProgress* progress);
    VhVector& ComputeSeparationBlackPoint(VhVector& out, VhTrafo* forward, VhTrafo* separation);
    // XYZ to XYZ between the PCS and the media: direction 0 from PCS to media, 1 from media to
    // PCS. The caller owns the one reference.
    VhTrafoList* MakePCSRendering(int32_t intent, int32_t direction);

    // The PCS-to-device tables; the builders return a table for the caller (null without a model
    // or for a grid below 2), BuildB2ATag adds the one the options and device choose.
    void BuildB2ATag(VhTrafo* forward, uint32_t signature, int32_t outOfGamutMethod,
                     VhTrafo* separation, int32_t grid, VhProgress* progress);
    VhICCLutTag* BuildB2AFromSamples(VhTrafo* forward, uint32_t signature,
                                     int32_t outOfGamutMethod, VhTrafo* separation, int32_t grid,
                                     VhProgress* progress);
    VhICCLutTag* BuildB2AByInversion(VhTrafo* forward, uint32_t signature,
                                     int32_t outOfGamutMethod, VhTrafo* separation, int32_t grid,
                                     VhProgress* progress);
    // Colorimetric tables that invert the model through compressed device values and Lab; the
    // output curves expand the device values again. Without a separation the second is the first.
    VhICCLutTag* BuildB2A1ThreeChannel(VhTrafo* forward, uint32_t signature,
                                       int32_t outOfGamutMethod, int32_t grid,
                                       VhProgress* progress);
    VhICCLutTag* BuildB2A1WithSeparation(VhTrafo* forward, uint32_t signature,
                                         int32_t outOfGamutMethod, VhTrafo* separation,
                                         int32_t grid, VhProgress* progress);

private:
    // What a PCS-to-device table from samples is fitted from: the fit reads nothing of the model,
    // so it can run beside the model's next tables.
    struct B2ASamples
    {
        uint32_t signature = 0;
        int32_t grid = 0;
        // The device gamut's samples and the out-of-gamut ones, and the former alone.
        VhMatrix source, target, inGamutSource, inGamutTarget;
        // Of the device range on each side; 0 for none.
        double compression = 0.0;
        // The darkest device value, its PCS colour and its total ink.
        VhVector darkest, black;
        double total = 0.0;
        bool separated = false;
    };
    // The tables BuildA2BTag and BuildB2ATag add, for the caller (null without a model or for a
    // grid below 2); they read the profile and its kept samples and curves, and add nothing.
    VhICCLutTag* MakeA2BTable(VhTrafo* forward, uint32_t signature, int32_t grid,
                              const VhMatrix& deviceValues, VhProgress* progress);
    VhICCLutTag* MakeB2ATable(VhTrafo* forward, uint32_t signature, int32_t outOfGamutMethod,
                              VhTrafo* separation, int32_t grid, VhProgress* progress);
    // False without a model or for a grid below 2.
    bool SampleB2ATable(VhTrafo* forward, uint32_t signature, int32_t outOfGamutMethod,
                        VhTrafo* separation, int32_t grid, VhProgress* progress, B2ASamples& out);
    // The caller owns the one reference.
    VhICCLutTag* FitB2ATable(const B2ASamples& samples, VhProgress* progress);
    VhICCLutTag* NewB2ATable(uint32_t signature, int32_t grid, bool blackScaling = true);
    void AppendCompressedInversion(VhTrafoList& chain, VhTrafoList* modelSide, VhTrafo* compressLab,
                                   VhClipBlackTrafo* clip, int32_t outOfGamutMethod);
    bool UsesICC4BlackScaling(uint32_t signature) const;
    void AppendICC4BlackSteps(VhTrafoList& chain, uint32_t signature) const;
    // The separation's darkest device value in the colour space and its total ink.
    void DarkestDeviceValue(VhTrafo* separation, VhVector& darkest, double& total) const;
    // Pins the white node (and the black one when black has values) of an odd Lab grid.
    void PinGridNodes(VhICCLutTag& tag, const VhVector& white, const VhVector& black) const;

    // What the PCS-to-device tables of the model Build is building share, kept only while Build
    // runs: the device-gamut samples by grid (the tables differ only in the rendering of the
    // colours) and the parts of the out-of-gamut sampling that depend on the model alone.
    struct KeptDeviceGamut
    {
        int32_t grid;
        VhDeviceGamutSamples samples;
    };
    bool m_KeepSamples = false;
    std::vector<KeptDeviceGamut> m_KeptDeviceGamut;
    VhOutOfGamutShared m_KeptOutOfGamut;
    // So are the device-to-PCS tables' input curves and their inverse by grid: each pair samples
    // the model along every channel's ramp and is the same for every intent.
    struct KeptA2BCurves
    {
        int32_t grid;
        VhObjectPtr<VhColorLinearization> curves;
        VhObjectPtr<VhColorLinearization> inverse;
    };
    std::vector<KeptA2BCurves> m_KeptA2BCurves;
    // The entry kept for grid, or the one make returns, which is kept while Build runs.
    template <class Kept, class Make> Kept KeptFor(std::vector<Kept>& kept, int32_t grid, Make make)
    {
        for (const Kept& k : kept)
            if (k.grid == grid) return k;
        Kept made = make();
        if (m_KeepSamples) kept.push_back(made);
        return made;
    }

    int32_t m_ProfilerOptions = OptionB2AFromSamples;
    VhTrafo* m_RefGamutTrafo = nullptr;
    VhMultvEradeGeneration* m_NColorGeneration = nullptr;
    int32_t m_PerceptualCompression = 0;
    int32_t m_PerceptualCompression2 = 0;
    double m_PerceptualChromaFactor = 1.0;
    double m_PerceptualMergeFactor = 0.0;
    int32_t m_SaturationCompression = 0;
    int32_t m_SaturationCompression2 = 0;
    double m_SaturationChromaFactor = 1.0;
    double m_SaturationMergeFactor = 0.0;
    int32_t m_OutOfGamutB2A0 = 21;
    int32_t m_OutOfGamutB2A1 = 22;
    int32_t m_OutOfGamutB2A2 = 23;
};

void VhSampleDeviceGamutColors(VhDeviceGamutSamples& out, int32_t grid, VhTrafoList* forward,
                               VhTrafo* separation, VhTrafo* generation, VhProgress* progress);
// Samples around the gamut: Lab colours of an RGB sweep, a Lab grid and the gray axis with the
// device values the out-of-gamut method maps them to.
// With shared parts (kept there on the first call), the calls on one model, separation and
// generation make them once. makePcsToMedia makes the rendering from the PCS to the media, one
// for each worker of the searches, which apply it piece by piece.
void VhSampleOutOfGamut(int32_t grid, VhMatrix& pcsSamples, VhMatrix& deviceSamples,
                        VhTrafoList* forward,
                        const std::function<VhObjectPtr<VhTrafo>()>& makePcsToMedia,
                        VhTrafo* separation, VhTrafo* generation, int32_t outOfGamutMethod,
                        VhProgress* progress, VhOutOfGamutShared* shared = nullptr);
