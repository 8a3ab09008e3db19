#pragma once

#include "VhColorLinearization.h"
#include "VhColorTypeTrafo.h"
#include "VhLinearization.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhTrafoList.h"
#include "VhVector.h"

#include <cstdint>

class VhFileSpec;
class VhICCProfile;
class VhProgress;

// The name of a link type (0 to 18); "" for any other number.
const char* VhDeviceLinkTypeName(int32_t type);

// A device link: device values of a source device straight to those of a destination device,
// built from two device models. Destinations of four or more channels are found by inverting the
// destination model, steered colour by colour by a reference-colour transform that the link type
// chooses (how black and separation of the source carry over); gamut compression, chroma scale,
// colour exceptions, ink limits and the black steps are wired into the chain.
//
// The setters store parameters and never build; Build (or the first Apply) makes the chain. A
// built chain carries per-colour state into its inverse, so one link serves one thread; parallel
// sampling uses copies.
class VhDeviceLinkTrafo : public VhColorTypeTrafo
{
public:
    static constexpr int32_t LinkTypeCount = 19;

    VhDeviceLinkTrafo();
    VhDeviceLinkTrafo(const VhDeviceLinkTrafo&) = delete;
    // Every parameter, vector, linearization and reference, and the members of the chain.
    VhDeviceLinkTrafo& operator=(const VhDeviceLinkTrafo& other);
    ~VhDeviceLinkTrafo() override;

    VH_CAST_CLASS(VhDeviceLinkTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // Builds first when the chain is empty.
    VhVector Apply(const VhVector& in) override;

    // Discards the previous chain. Progress (may be null) runs to 1.
    virtual void Build(VhProgress* progress);
    // A colour of the trafo's source type (black separated automatically for ink types).
    virtual VhVector ToDeviceColor(VhTrafo* trafo, const VhVector& color);

    void SetLinkType(int32_t type) { m_LinkType = type; }
    // Type 1 then searches C, M, Y with the source's black held: for a destination that prints
    // the source's own separation (a press merged with extra inks of its own).
    void SetKeepSourceBlack(bool keep) { m_KeepSourceBlack = keep; }
    bool GetKeepSourceBlack() const { return m_KeepSourceBlack; }
    int32_t GetLinkType() const { return m_LinkType; }
    void SetRenderingIntents(int32_t intent, int32_t intent2, double factor);
    int32_t GetIntent() const { return m_Intent; }
    int32_t GetIntent2() const { return m_Intent2; }
    double GetIntentMergeFactor() const { return m_IntentMergeFactor; }
    void SetChromaScale(double factor) { m_ChromaScale = factor; }
    double GetChromaScale() const { return m_ChromaScale; }
    void SetInkAdjustments(double replaceCMY, double addBlack, double addCMY);
    void SetExceptions(uint32_t exceptionFlags, uint32_t optimizeExceptionFlags, double range,
                       double blackBypass, const VhString& list);
    uint32_t GetExceptionFlags() const { return m_ExceptionFlags; }
    uint32_t GetOptimizeExceptionFlags() const { return m_OptimizeExceptionFlags; }
    double GetExceptionRange() const { return m_ExceptionRange; }
    const VhString& GetExceptionList() const { return m_ExceptionList; }
    void SetInkRangeOptimization(double inkRange, double inkRangeClipping);
    void SetMetric(int32_t metric, double tolerance);
    int32_t GetMetric() const { return m_Metric; }
    void SetQuality(int32_t quality, int32_t multicolourMode, int32_t linkFlags);
    void SetSeparation(VhTrafo* separation, bool adopt);
    void SetMergeTrafo(VhTrafo* trafo, bool adopt);
    void SetInkLimits(const VhVector& limits, double total, int32_t mode);
    const VhVector& GetInkLimits() const { return m_InkLimits; }
    double GetTotalLimit() const { return m_TotalLimit; }
    // A held ink-mixing model is the source model of the build in place of the source transform.
    void SetInkModel(VhTrafo* model, bool adopt);
    // No reference is added; null when none is held.
    VhTrafo* GetInkModel() const { return m_InkModel.Get(); }

    void SetSourceTrafo(VhTrafo* trafo, bool adopt);
    void SetDestinationTrafo(VhTrafo* trafo, bool adopt);
    void SetDestinationInverseTrafo(VhTrafo* trafo, bool adopt);
    // No reference is added.
    VhTrafo* GetSourceTrafo() const { return m_SrcTrafo.Get(); }
    VhTrafo* GetDestinationTrafo() const { return m_DstTrafo.Get(); }
    VhTrafo* GetDestinationInverseTrafo() const { return m_DstInverseTrafo.Get(); }
    VhTrafo* GetAbstractTrafo() const { return m_AbstractTrafo.Get(); }
    const VhVector& GetSrcBlackPoint() const { return m_SrcBlackPoint; }
    const VhVector& GetDstBlackPoint() const { return m_DstBlackPoint; }
    // With a profile the model comes from its tables for the link's intent; without, the trafo.
    void SetSource(VhICCProfile* profile, VhTrafo* trafo, bool adopt);
    void SetDestination(VhICCProfile* profile, VhTrafo* trafo, bool adopt);
    void SetAbstract(VhICCProfile* profile, VhTrafo* trafo, bool adopt);
    // A profile, or a measurement file whose device and measured data give the model; a file spec
    // without a file name clears the side.
    void SetSourceFile(const VhFileSpec& file);
    void SetDestinationFile(const VhFileSpec& file);

    const VhTrafoList& GetChain() const { return m_Chain; }
    double GetBlackBypass() const { return m_BlackBypass; }

private:
    void ResetLinearizations();
    // The profile's table intent for the link's intents.
    int32_t ProfileIntent() const;
    bool UsesProfileBlackPoint() const;
    void BuildChain(VhProgress* progress);

    VhTrafoList m_Chain;
    int32_t m_LinkType = 0;
    int32_t m_Intent = 0;
    int32_t m_Intent2 = 0;
    double m_IntentMergeFactor = 0.0;
    double m_ChromaScale = 1.0;
    VhVector m_SrcBlackDevice;
    VhVector m_SrcBlackPoint;
    VhVector m_InkLimits;
    VhVector m_DstBlackPoint;
    double m_TotalLimit = 400.0;
    double m_ReplaceCMY = 0.0;
    double m_AddBlack = 0.0;
    double m_AddCMY = 0.0;
    int32_t m_LinkFlags = 0;
    int32_t m_MulticolourMode = 0;
    bool m_KeepSourceBlack = false;
    uint32_t m_ExceptionFlags = 0;
    uint32_t m_OptimizeExceptionFlags = 0;
    VhString m_ExceptionList;
    double m_ExceptionRange = 0.0;
    double m_BlackBypass = 100.0;
    int32_t m_Metric = 21;
    double m_Tolerance = -1.0;
    double m_InkRange = 1.0;
    double m_InkRangeClipping = 1.0;
    int32_t m_Quality = 1;
    VhObjectPtr<VhTrafo> m_SrcTrafo;
    VhObjectPtr<VhTrafo> m_DstTrafo;
    VhObjectPtr<VhTrafo> m_DstInverseTrafo;
    VhObjectPtr<VhTrafo> m_AbstractTrafo;
    VhObjectPtr<VhTrafo> m_MergeTrafo;
    VhObjectPtr<VhTrafo> m_Separation;
    VhObjectPtr<VhTrafo> m_InkModel;
    // The profiles the two models came from, with their table intents: the workers of a divided
    // sampling build models of their own from them.
    VhObjectPtr<VhICCProfile> m_SrcProfile;
    VhObjectPtr<VhICCProfile> m_DstProfile;
    int32_t m_SrcProfileIntent = 0;
    int32_t m_DstProfileIntent = 0;
    VhColorLinearization m_SrcLinearization;
    VhColorLinearization m_DstLinearization;
    VhCurveLinearization m_BlackCurve;
};

// A built link between two files (profiles or measurement files) with one reference for the
// caller.
VhDeviceLinkTrafo* VhCreateDeviceLinkTrafo(const VhFileSpec& sourceFile,
                                           const VhFileSpec& destinationFile, int32_t intent,
                                           int32_t linkType);
