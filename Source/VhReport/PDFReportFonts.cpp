#include "PDFReportFonts.h"

#include "PDFDoc.h"
#include "PDFKeys.h"

#include "VhBuffer.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFontMetric.h"
#include "VhFontProgram.h"
#include "VhObjectPtr.h"
#include "VhSystem.h"

#include <cmath>

namespace
{
// The bytes a report shows: WinAnsiEncoding, or a symbol font's own codes.
constexpr int32_t kFirstShownByte = 32;
constexpr int32_t kLastShownByte = 255;
// Used where the private dictionary names no stem: a regular weight.
constexpr int32_t kDefaultStemV = 80;
// Font descriptor flags (PDF 1.7, table 123).
constexpr int32_t kFlagFixedPitch = 1;
constexpr int32_t kFlagSerif = 2;
constexpr int32_t kFlagSymbolic = 4;
constexpr int32_t kFlagNonsymbolic = 32;
constexpr int32_t kFlagItalic = 64;

bool IsFontSpecific(const VhFontMetric* metric)
{
    return metric && metric->GetFontInfo().GetString("EncodingScheme", "") == "FontSpecific";
}

// The base font a viewer supplies, for a font without a program here.
PDFObj BaseFont(PDFDoc& doc, const VhString& fontName, const VhString& resourceName)
{
    const VhFontMetric* metric = nullptr;
    try
    {
        metric = VhFontMetric::Get(fontName, false);
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhNotFound) throw;
    }
    return doc.AddObject(doc.ParseObject("<< /Type /Font /Subtype /Type1 /Name /" + resourceName +
                                         " /BaseFont /" + fontName +
                                         (IsFontSpecific(metric) ? ""
                                                                 : " /Encoding /WinAnsiEncoding") +
                                         ">>"));
}

// The four numbers of the AFM's FontBBox.
void BoxOf(const VhFontMetric& metric, int32_t box[4])
{
    const VhString text = metric.GetFontInfo().GetString("FontBBox", "");
    for (int32_t i = 0; i < 4; ++i)
        box[i] = int32_t(std::lround(text.GetToken(i).ToDouble()));
}

PDFObj Descriptor(PDFDoc& doc, const VhString& fontName, const VhFontProgram& program,
                  const VhFontMetric& metric)
{
    const VhDataBase& info = metric.GetFontInfo();
    int32_t box[4] = {};
    BoxOf(metric, box);
    const double italic = info.GetDouble("ItalicAngle", 0);
    int32_t flags = IsFontSpecific(&metric) ? kFlagSymbolic : kFlagNonsymbolic;
    if (info.GetString("IsFixedPitch", "") == "true") flags |= kFlagFixedPitch;
    if (fontName.Left(5) == "Times") flags |= kFlagSerif;
    if (italic != 0) flags |= kFlagItalic;
    // The URW metrics leave ascender and descender at 0; the box gives the font's extent then.
    const int32_t ascent = info.GetLong("Ascender", 0) != 0 ? info.GetLong("Ascender", 0) : box[3];
    const int32_t descent =
        info.GetLong("Descender", 0) != 0 ? info.GetLong("Descender", 0) : box[1];
    const PDFObj descriptor = doc.ParseObject(VhString::Format(
        "<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [%d %d %d %d] "
        "/ItalicAngle %g /Ascent %d /Descent %d /CapHeight %d /XHeight %d /StemV %d >>",
        program.fontName.CStr(), flags, box[0], box[1], box[2], box[3], italic, ascent, descent,
        info.GetLong("CapHeight", box[3]), info.GetLong("XHeight", 0),
        program.stemV > 0 ? program.stemV : kDefaultStemV));
    const VhString bytes = program.clearText + program.encrypted + program.trailer;
    const PDFObj streamDict = doc.ParseObject(VhString::Format(
        "<< /Length -1 /Length1 %d /Length2 %d /Length3 %d /Filter /FlateDecode >>",
        program.clearText.Length(), program.encrypted.Length(), program.trailer.Length()));
    VhBuffer* data = new VhBuffer(bytes.CStr(), uint32_t(bytes.Length()));
    descriptor.DictSet(PDFKey("FontFile"),
                       doc.NewStream(true, data, true, 0, false, streamDict, false, 0, false),
                       true);
    return doc.AddObject(descriptor);
}
} // namespace

PDFObj PDFMakeReportFont(PDFDoc& doc, const VhString& fontName, const VhString& resourceName,
                         bool& embedded)
{
    embedded = false;
    const VhFileSpec programFile = VhStandardFontFile(fontName, "t1");
    const VhFileSpec metricsFile = VhStandardFontFile(fontName, "afm");
    if (programFile.GetNativePath().IsEmpty() || !VhSystem::FileExists(programFile) ||
        !VhSystem::FileExists(metricsFile))
    {
        VhDebugPrintf(0, "PDF font %s is not embedded: no font program for it", fontName.CStr());
        return BaseFont(doc, fontName, resourceName);
    }
    VhFontProgram program;
    VhObjectPtr<VhFontMetric> metric(new VhFontMetric, true);
    try
    {
        program = VhReadType1Program(VhReadWholeFile(programFile), programFile.GetPath());
        metric->ParseAFM(VhReadWholeFile(metricsFile));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "PDF font %s is not embedded: %s", fontName.CStr(), error.GetText());
        return BaseFont(doc, fontName, resourceName);
    }
    VhString widths;
    for (int32_t byte = kFirstShownByte; byte <= kLastShownByte; ++byte)
    {
        const char shown = char(byte);
        widths += VhString::Format(byte > kFirstShownByte ? " %d" : "%d",
                                   metric->GetWinAnsiStringWidth(VhString(&shown, 1, true)));
    }
    const PDFObj font = doc.ParseObject(
        "<< /Type /Font /Subtype /Type1 /Name /" + resourceName + " /BaseFont /" +
        program.fontName +
        VhString::Format(" /FirstChar %d /LastChar %d /Widths [", kFirstShownByte,
                         kLastShownByte) +
        widths + "]" + (IsFontSpecific(metric.Get()) ? "" : " /Encoding /WinAnsiEncoding") +
        " >>");
    font.DictSet(PDFKey("FontDescriptor"), Descriptor(doc, fontName, program, *metric), true);
    embedded = true;
    return doc.AddObject(font);
}
