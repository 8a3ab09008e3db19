#pragma once

#include "VhICCTag.h"
#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

class VhGamma;

// XYZ values ('XYZ '): one s15Fixed16 triple (white point, primaries, luminance); further triples
// are kept but not read.
class VhICCXYZTag : public VhICCTag
{
public:
    explicit VhICCXYZTag(uint32_t signature);

    VH_CAST_CLASS(VhICCXYZTag, VhICCTag)

    // The vector is taken as XYZ (its type must be 'XYZ ' or none) and stored as the first triple.
    virtual void SetXYZ(const VhVector& xyz);
    // The first triple as an 'XYZ ' vector; XYZ (0, 0, 0) without data.
    virtual VhVector GetXYZ();

    void SwapBytes() override;
    void Print(VhXStream& out) override;
    void SetFromText(const VhString& text) override;
    VhString GetSummary() override;
};

// A tone curve as a table ('curv'): no entry is the identity, one entry a gamma in 8.8 fixed
// point, more entries 16-bit samples over the curve's range.
class VhICCCurveTag : public VhICCTag
{
public:
    explicit VhICCCurveTag(uint32_t signature);

    VH_CAST_CLASS(VhICCCurveTag, VhICCTag)

    virtual void SetCurve(const VhVector& values, double low, double high);
    // An empty vector for the identity, one value for a gamma, else the samples over [low, high].
    virtual void GetCurve(VhVector& values, double low, double high);

    void SwapBytes() override;
    void Print(VhXStream& out) override;
};

// A tone curve as a formula ('para'), function types 0 to 4 of ICC.1.
class VhICCParametricCurveTag : public VhICCTag
{
public:
    explicit VhICCParametricCurveTag(uint32_t signature);

    VH_CAST_CLASS(VhICCParametricCurveTag, VhICCTag)

    // The parameter count of a function type; VhArgErr for a type other than 0 to 4.
    static int32_t ParameterCount(int32_t functionType);
    virtual void GetParameters(int32_t& functionType, VhVector& parameters);

    void SwapBytes() override;
    void Print(VhXStream& out) override;
};

// The chromatic adaptation matrix ('chad', type 'sf32'): nine s15Fixed16 values row by row.
class VhChromaticAdaptationTag : public VhICCTag
{
public:
    explicit VhChromaticAdaptationTag(uint32_t signature);

    VH_CAST_CLASS(VhChromaticAdaptationTag, VhICCTag)

    // VhDimMismatch for a matrix that is not 3 x 3.
    virtual void SetMatrix(const VhMatrix& matrix);
    // The identity without data.
    virtual VhMatrix GetMatrix();

    void SwapBytes() override;
    void Print(VhXStream& out) override;
};

// Video-card gamma ramps ('vcgt'): the bytes stay as they stand in the file; the gamma object
// parses them.
class VhICCGammaTag : public VhICCTag
{
public:
    explicit VhICCGammaTag(uint32_t signature);

    VH_CAST_CLASS(VhICCGammaTag, VhICCTag)

    // The gamma object's ramp as the tag's data.
    virtual void SetFromGamma(VhGamma& gamma);
    // The tag's data into the gamma object (its 'vcgt' errors; nothing changes on them).
    virtual void CopyToGamma(VhGamma& gamma);
};

// Colorant names and PCS values ('clrt', also for the 'clot' tag): a count, then per colorant a
// 32-byte name and three 16-bit PCS values.
class VhColorantTableTag : public VhICCTag
{
public:
    explicit VhColorantTableTag(uint32_t signature);

    VH_CAST_CLASS(VhColorantTableTag, VhICCTag)

    virtual int32_t GetCount();
    // New data for c colorants with zero names and values.
    virtual void SetCount(int32_t count);
    virtual VhString GetName(int32_t index);
    // Stored as 7-bit ASCII, at most 31 bytes before the field's NUL.
    virtual void SetName(int32_t index, const VhString& name);
    // Three values coded over the 16-bit PCS encoding of the vector's colour type that the table
    // holds (SetPCSEncoding).
    virtual void SetPCSValue(int32_t index, const VhVector& value);
    virtual VhVector GetPCSValue(int32_t index, VhColorType type);
    // The PCS encoding of the stored values: that of version 4 or the legacy one of version 2 (a
    // new table's). Lab values (type) are coded anew when the encoding changes; XYZ is coded alike
    // in both.
    void SetPCSEncoding(bool version4, VhColorType type);
    bool HasVersion4Encoding() const { return m_Version4; }

    VhICCTag* Clone() override;
    void SwapBytes() override;
    void Print(VhXStream& out) override;
    VhString GetSummary() override;

private:
    // The entry's bytes after checking the index and the data size.
    uint8_t* EntryAt(int32_t index);

    bool m_Version4 = false;
};
