#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhString.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

class VhTrafoList;

// Rescales each channel from a source range to a destination range; a source range narrower than
// 1e-8 maps to the middle of the destination range. The output takes the destination type.
class VhScaleTrafo : public VhTrafo
{
public:
    VhScaleTrafo(const VhVector& srcMin, const VhVector& dstMin, const VhVector& srcMax,
                 const VhVector& dstMax);

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // VhIndexError for an input longer than the ranges.
    VhVector Apply(const VhVector& in) override;

private:
    VhVector m_SrcMin;
    VhVector m_DstMin;
    VhVector m_SrcMax;
    VhVector m_DstMax;
};

// The user's measurement corrections: one block per correction, read at first use from
// "MeasureCorrections.txt" in the application-data folder. Relative file references of a block
// resolve against that file's folder. A missing file gives no corrections, a broken one is logged
// and gives none.
class VhMeasureCorrectionDB
{
public:
    static VhMeasureCorrectionDB& GetInstance();
    // The next GetInstance reads the file again.
    static void DeleteInstance();

    // Replaces the corrections by those of the file.
    void Load(const VhFileSpec& spec);
    int32_t GetCount() const { return m_DataBase->GetCount(); }
    // The key's value in correction index, defaultValue when it is missing; "Name" falls back to
    // the block's key. VhIndexError outside the data base.
    VhString GetValue(int32_t index, const VhString& key, const VhString& defaultValue) const;
    // The block of correction index (empty for an entry without one); no reference is added.
    const VhDataBase* GetBlock(int32_t index) const;
    // A new list (reference count 1) built from correction index.
    VhTrafoList* CreateCorrectionTrafo(int32_t index) const;
    const VhFileSpec& GetFileSpec() const { return m_FileSpec; }

private:
    VhMeasureCorrectionDB();

    VhObjectPtr<VhDataBase> m_DataBase;
    VhObjectPtr<VhDataBase> m_EmptyBlock;
    VhFileSpec m_FileSpec;
};

// The transform of one correction block, members in this order, each only when the block asks
// for it: observer (spectra to XYZ), converter to XYZ, fitted matrix ("Data" to "Reference"),
// "MatrixXYZ", "Linearization", "ProfileXYZ". fitted receives the fitted matrix (empty without a
// fit). dataBaseFile resolves relative file references. A new list, reference count 1.
VhTrafoList* VhCreateMeasureCorrectionTrafo(const VhDataBase& block, VhMatrix& fitted,
                                            const VhFileSpec& dataBaseFile);
// The measurements under key as XYZ, one column per patch: chart text, or "file:" and "folder:"
// items separated by ';' whose text files are averaged element by element ("AveragingMethod").
// An empty value gives an empty matrix; references without a readable text file are code 9 with
// the value as text.
VhMatrix VhReadCorrectionMeasurements(const VhDataBase& block, const VhString& key,
                                      const VhFileSpec& dataBaseFile);
// Per channel of "ColorType": its x range scaled to [0, 1], a curve fitted through its points,
// and scaled back. A channel with fewer than two pairs passes unchanged. A new list.
VhTrafoList* VhCreateCorrectionLinearization(const VhDataBase& block);
// Numbers separated by blanks, tabs and line ends, taken in pairs x y; an odd last one is
// dropped. A comma counts as decimal point.
void VhReadCurvePoints(const VhString& text, VhVector& x, VhVector& y);
