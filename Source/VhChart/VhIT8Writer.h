#pragma once

#include "VhColors.h"
#include "VhMatrix.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

class VhDataBase;
class VhFileSpec;
class VhStream;

// Writes the whole text beside the file and renames it into place, so a failed write leaves the
// old file as it was. Measurement files go through it.
void VhWriteChartFile(const VhFileSpec& spec, const VhString& text);
// A writer's whole text into the file through VhWriteChartFile, made with CR LF line ends: the
// writer's line end is CR LF while it writes and is restored whatever happens.
void VhWriteChartText(const VhFileSpec& spec, const char*& lineEnd,
                      const std::function<void(VhStream&)>& write);
// A writer's whole text as it makes it.
VhString VhChartText(const std::function<void(VhStream&)>& write);

// Writes IT8/CGATS text that the IT8 readers read back: header keywords, the data format and one
// line per set. Lines end with LF in a string and with CR LF in a file. Keywords read from an
// ArgyllCMS file (CTI1, CTI2 or CTI3) make its identifier the first line and name reflectance and
// transmission spectra SPEC_380 ... SPEC_730, as ArgyllCMS's tools read them.
class IT8FormatWriter
{
public:
    // precision: decimals of the finest values (spectra); other values get two fewer.
    IT8FormatWriter(VhDataBase* keywords, int32_t precision);
    virtual ~IT8FormatWriter();
    IT8FormatWriter(const IT8FormatWriter&) = delete;
    IT8FormatWriter& operator=(const IT8FormatWriter&) = delete;

    // Answers the set count; with no sets nothing at all is written.
    virtual int32_t Write(VhStream& stream);
    virtual void WriteFile(const VhFileSpec& spec);
    virtual void WriteToString(VhString& out);
    // NUMBER_OF_FIELDS to BEGIN_DATA.
    virtual void WriteHeader(VhStream& stream);
    virtual void WriteFooter(VhStream& stream);
    virtual VhColorType GetColorType() = 0;
    virtual int32_t GetSetCount() = 0;
    // One data line without its line end; its sample fields are those the header wrote. Called
    // for several sets at once on worker threads, so it must leave the writer as it is.
    virtual VhString FormatSet(int32_t set) = 0;
    // The colour types of further blocks, k from 0; 0 ends the list.
    virtual VhColorType GetExtraType(int32_t k);
    virtual VhString FormatValues(const VhVector& values);

protected:
    // The sample fields whose sub-data base holds one entry per set, in the order written.
    struct SampleFields
    {
        int32_t count = 0;
        VhString names[3];
        const VhDataBase* values[3] = {};
    };

    void WriteText(VhStream& stream, const VhString& text);
    // Ends a line with the line end of the current write.
    void WriteLine(VhStream& stream, const VhString& text);
    SampleFields GetSampleFields();

    int32_t m_Precision;
    VhDataBase* m_Keywords;
    // Those of the last header, looked up once for all its data lines.
    SampleFields m_Samples;
    // What SPECTRAL_NORM says a reflectance of 1 is written as: the chart holds fractions.
    double m_SpectralNorm = 1.0;
    const char* m_LineEnd = "\n";
};

// Writes up to three blocks of one chart: device values first, then the others in the order
// given. A block whose column count differs from the first block's is left out.
class IT8FormatMatrixWriter : public IT8FormatWriter
{
public:
    IT8FormatMatrixWriter(const VhMatrix& first, const VhMatrix& second, const VhMatrix& third,
                          VhDataBase* keywords, int32_t precision);

    // The identifier and the keywords, then the data format.
    void WriteHeader(VhStream& stream) override;
    VhColorType GetColorType() override;
    int32_t GetSetCount() override;
    VhString FormatSet(int32_t set) override;
    VhColorType GetExtraType(int32_t k) override;

private:
    void WriteKeywords(VhStream& stream);
    void CheckBlock(const VhMatrix& block);

    VhMatrix m_First;
    VhMatrix m_Second;
    VhMatrix m_Third;
};
