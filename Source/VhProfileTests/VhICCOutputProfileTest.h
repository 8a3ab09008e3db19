#pragma once

#include "VhDataBase.h"
#include "VhDocWriter.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhString.h"
#include "VhToneValueCurves.h"
#include "VhVector.h"

#include <cstdint>
#include <utility>
#include <vector>

class VhICCProfileTest;
class VhMatrix;
class VhPixMap;
class VhTestResult;
class VhTrafo;
class VhTrafoList;

// The channel-name style of the report's tables and XML: the long names ("Red", "Cyan").
constexpr int32_t kReportLongChannelNames = 1;

// One gradient of the report: the colours from start to end through the transform, with the
// names its XML table takes.
struct VhGradientRecord
{
    VhObjectPtr<VhTrafo> trafo;
    VhVector start;
    VhVector end;
    VhString tableName;
    VhString attributes;
    VhString entryName = "Graph";
    VhString cellName = "Point";
    VhString xTagName = "X";
    VhString yTagName = "Y";
};

// The test report of one printer profile or device link: numbered sections written into a
// borrowed report writer. The caller saves the writer's document after Run returns; an error
// leaves Run with the document unended, so nothing half-made gets saved.
class VhICCOutputProfileTest : public VhObject, public VhDocWriterCallback
{
public:
    // The writer is borrowed, never retained; the options are copied.
    VhICCOutputProfileTest(VhDocWriter* writer, const VhDataBase& options);
    VhICCOutputProfileTest(const VhICCOutputProfileTest&) = delete;
    VhICCOutputProfileTest& operator=(const VhICCOutputProfileTest&) = delete;
    ~VhICCOutputProfileTest() override;

    // reference may name no file: the sections then compare with an installed default, if any.
    virtual void Run(const VhFileSpec& profileFile, const VhFileSpec& referenceFile);

    // Sections; each writes its numbered heading from sectionCount.
    virtual void WriteHeader();
    // The settings the profile was made with; runner's results give the total a link reaches.
    virtual void WriteInfo(VhICCProfileTest& runner);
    virtual void WriteStatistic(VhICCProfileTest& runner);
    virtual void WriteGamut();
    virtual void WriteGrayBalance();
    virtual void WriteLinkGrayBalance();
    virtual void WriteGamutVolume();
    // The images named by the option block of "SampleImages" that fit the profile.
    virtual void WriteSampleImages();
    // The original, its conversions and the separations of one image; VhArgErr for an image
    // that neither matches a link's input, nor is CIE, nor carries a profile.
    virtual void WriteImageConversions(VhPixMap* image, const VhDataBase* imageOptions);
    virtual void WriteRGBSamples();
    // Groups of nine from "ColorHueSamples.txt", else one built-in group of five blues.
    virtual void WriteHueSamples();
    virtual void WriteLinearity();
    // Nothing without device values and as many measurements stored in the profile.
    virtual void WriteDotGain();
    virtual void WriteGradients();
    // One diagram of the gradients section, placed by its index in rows of the option
    // "GradientDiagramsPerLine" diagrams.
    virtual void DrawGradientDiagram(const VhString& name, const VhVector& start,
                                     const VhVector& end, int32_t index, bool strip);
    virtual void WriteLightness();
    virtual void WriteInkInfo();
    virtual void WriteInkTable(uint32_t signature, const VhString& title);
    // XML writers only.
    virtual void WriteSpiderWeb(VhTrafo* trafo, const VhString& intentText);
    // Eleven named RGB colours (0..255) and their values after the transform.
    virtual void WriteColorTable(VhTrafo* trafo);
    // The tone-value tables of every curve set, named after the profile's channels.
    virtual void WriteToneValueTables(VhColorType type, const VhToneValueCurves& curves);
    virtual void SetColorSpaceOption(VhColorType type);

    // Diagram primitives. Coordinates are points from the lower-left corner of the open graphic;
    // size is the chart's edge.
    virtual void DrawGamutGrid(int32_t size);
    // A framed strip below the last chart, x placed as a graphic's: one line per (colour, text).
    void DrawChartLegend(int32_t width, int32_t x,
                         const std::vector<std::pair<const char*, const char*>>& entries,
                         int32_t endMode);
    // rings hue circles of growing saturation; with primaries the hue lines of the six primaries
    // and secondaries and a dot for every ink after the fourth.
    virtual void DrawGamutOutline(int32_t size, VhTrafo* trafo, int32_t rings, bool primaries);
    // code: a colour type written in the upper left corner, 0 for none.
    virtual void DrawCurveGrid(int32_t size, uint32_t code);
    virtual void DrawGrayBalanceCurves(int32_t size, VhTrafo* pcsToDevice);
    virtual void DrawCMYKTestPattern(VhTrafo* trafo, const VhString& colorSpace);
    virtual void DrawRGBTestPattern(VhTrafo* trafo, const VhString& colorSpace);
    // Samples are the matrix's columns; only whole groups are drawn.
    virtual void DrawSampleGroups5(int32_t size, VhTrafo* trafo, const VhMatrix& samples);
    virtual void DrawSampleGroups9(int32_t size, VhTrafo* trafo, const VhMatrix& samples);
    virtual void DrawPercentGrid(int32_t size);
    virtual void DrawLinearityCurves(int32_t size, VhTrafo* deviceToPCS, int32_t mode);
    virtual void WriteToneValueTable(VhTrafo* deviceToPCS, int32_t mode);
    virtual void DrawToneValueCurves(int32_t size, VhColorType type,
                                     const VhToneValueCurves& curves);
    virtual void DrawGradientGrid(int32_t size, int32_t stripHeight, uint32_t code);
    virtual void DrawGradientCurves(int32_t size, int32_t stripHeight, VhTrafo* trafo,
                                    const VhVector& start, const VhVector& end);
    // XML writers only.
    virtual void WriteGradientPoints(const VhGradientRecord& gradient);
    virtual void WriteGradientTable(const VhGradientRecord& gradient);
    // A chart of the gradient's curves in its own graphic, its title above and, with a strip
    // height, the colours through the transform and then stripTrafo (may be null) below.
    virtual void DrawLinkCurveDiagram(VhTrafo* trafo, const VhVector& start, const VhVector& end,
                                      int32_t size, int32_t titleHeight, int32_t stripHeight,
                                      int32_t x, const VhString& title, int32_t endMode,
                                      VhTrafo* stripTrafo);
    // A smooth curve through the points, kept inside their range; samples below 1 take the
    // point count.
    virtual void DrawCurve(const VhVector& x, const VhVector& y, int32_t samples);
    // 99 overlapping slices from start to end through the transform.
    virtual void DrawGradientStrip(int32_t width, int32_t height, VhTrafo* trafo,
                                   const VhVector& start, const VhVector& end);

    // The page header: title, date, file name and page number, with a rule under them.
    void BeginPage(VhDocWriter* writer, int32_t page) override;

    bool IsOptionBlockApplicable(const VhDataBase* block) const;
    bool HasReportOption(const VhString& key) const;
    // The last applicable sub-block holding the key, else the top level when it holds it; null
    // when none does.
    const VhDataBase* FindReportOptionBlock(const VhString& key) const;
    VhString GetReportOption(const VhString& key, const VhString& defaultValue) const;
    // RGB 0..255 of a channel's colourant, a little darker than the ink.
    VhVector GetChannelDrawColor(VhColorType type, int32_t channel);

    // The date the report shows ("%04d-%02d-%02d"); today unless set.
    void SetReportDate(const VhString& date) { m_Date = date; }
    const VhFileSpec& GetReferenceSpec() const { return m_ReferenceSpec; }

private:
    bool IsDeviceLink() const;
    // Fourcc fields of the tested profile as trimmed texts, for the option selectors.
    VhString SelectorText(uint32_t code) const;
    bool IsSwitchOn(const char* key) const;
    // Runs after the linearity section on spectral characterization data; its errors are
    // dropped and leave the count alone.
    void WriteDotGainQuietly();
    void SetUpPDFColorSpaces(VhICCProfile& tested);
    void WriteSettingRow(const VhString& label, const VhString& value);
    // The curve colour of a channel as "RGB r g b".
    VhString ChannelCurveColor(VhColorType type, int32_t channel);
    void DrawTestPattern(VhTrafo* trafo, const VhString& colorSpace, int32_t chart,
                         int32_t perColumn, int32_t pitch, int32_t edge, const char* fallback);
    void DrawSampleGroups(int32_t size, VhTrafo* trafo, const VhMatrix& samples, int32_t group);

    VhFileSpec m_ProfileSpec;
    VhFileSpec m_ReferenceSpec;
    VhICCProfile m_Profile;
    VhDocWriter* m_Writer;
    int32_t m_SectionCount = 0;
    VhDataBase m_Options;
    VhString m_SectionName;
    VhString m_Date;
};

// One table row per recorded test: XML writers get each test's values, the others its result,
// error or " (Failed)" text.
void WriteTestResultRows(VhTestResult& results, VhDocWriter* writer);
void WriteStatisticRow(const VhString& name, const VhString& text, VhDocWriter* writer);
// Nothing for a null test.
void WriteTestResultXML(const VhDataBase* test, VhDocWriter* writer);
// The names of the set bits from bit 0 up, joined by ", ".
VhString VhColorExceptionFlagsText(uint32_t flags);

// One channel of an 8-bit image as a gray image (RGB channels inverted: what is absent shows
// dark); VhArgErr for no image. The caller owns the result.
VhPixMap* VhExtractChannelImage(VhPixMap* image, int32_t channel);
// A copy of the image with every channel after the third set to 0. The caller owns the result.
VhPixMap* VhCopyFirstThreeChannels(VhPixMap* image);
