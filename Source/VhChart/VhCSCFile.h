#pragma once

#include "VhMatrix.h"
#include "VhString.h"

#include <cstdint>

class VhFileSpec;
class VhStream;

// A CSC gamut file: '%' lines with the column names, then one patch a line of device values and
// the colorimetric values measured for them, separated by ';'.

// True when a column-name group ("Cyan;Magenta;Yellow;Black", "red;green;blue", "L;a;b" or
// "X;Y;Z", any letter case) begins within the first 100 bytes.
bool VhIsCSCText(const VhString& text);

// Reads a CSC text into a device block and a CIE block that the caller owns. A text without a
// complete column group leaves both empty; one whose column line has no patch below it is a
// VhFormatErr.
class CSCFormatMatrixReader
{
public:
    CSCFormatMatrixReader(VhMatrix* device, VhMatrix* cie);
    virtual ~CSCFormatMatrixReader();
    CSCFormatMatrixReader(const CSCFormatMatrixReader&) = delete;
    CSCFormatMatrixReader& operator=(const CSCFormatMatrixReader&) = delete;

    virtual void Read(VhStream& stream);
    virtual void ReadFile(const VhFileSpec& spec);
    virtual void ReadString(const VhString& text);
    virtual void Reset();
    // Stores the values of patch i from one data line.
    virtual void SetSample(int32_t i, const VhVector& line);

private:
    enum Column
    {
        Cyan,
        Magenta,
        Yellow,
        Black,
        Red,
        Green,
        Blue,
        L,
        A,
        B,
        X,
        Y,
        Z,
        ColumnCount
    };

    bool ReadColumnLine(const VhString& line);

    VhMatrix* m_Device;
    VhMatrix* m_CIE;
    int32_t m_Columns[ColumnCount];
    int32_t m_ValueCount = 0;
};

// Writes a device block and a CIE block (either order) as a CSC text: CMYK, or RGB under its own
// column names, then Lab or XYZ; a spectral CIE block is written as Lab. Values with two
// decimals.
class CSCFormatMatrixWriter
{
public:
    CSCFormatMatrixWriter(const VhMatrix& device, const VhMatrix& cie);
    virtual ~CSCFormatMatrixWriter();
    CSCFormatMatrixWriter(const CSCFormatMatrixWriter&) = delete;
    CSCFormatMatrixWriter& operator=(const CSCFormatMatrixWriter&) = delete;

    virtual void Write(VhStream& stream);
    // CR LF line ends; the file is replaced only when the whole text was made.
    virtual void WriteFile(const VhFileSpec& spec);
    virtual void WriteToString(VhString& out);

private:
    VhMatrix m_Device;
    VhMatrix m_CIE;
    const char* m_LineEnd = "\n";
};
