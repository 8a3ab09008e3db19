/*
 * Controls the whole report. Run loads the profile, settles the reference and the default
 * switches, opens the document, runs the tests and then writes the sections in a fixed order, each
 * behind its option switch or a check of the profile. Options may sit at the top level or in
 * blocks tied to a profile type, colour space or section, and one lookup serves them all. Because
 * the tested profile and m_Profile are separate objects, and WriteHeader fills the second, the
 * steps before the first section use the tested one. Two helpers at the end derive images from the
 * channels of another.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDateTime.h"
#include "VhDerivedProfiles.h"
#include "VhError.h"
#include "VhICCProfileTest.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhPDFWriter.h"
#include "VhPixMap.h"
#include "VhProfileList.h"
#include "VhProfileTargetData.h"
#include "VhMatrix.h"
#include "VhSystem.h"
#include "VhXMLWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The two default references, in the order they are looked for.
constexpr const char* kOutputReportReferences[] = {"ISOcoated_v2_eci.icc", "CoatedFOGRA39.icc"};
// The sections that a device link does without unless the options name them.
constexpr const char* kOutputReportLinkOffSwitches[] = {"ReportGamut",      "ReportLightness",
                                                        "ReportRGBSamples", "ReportHueSamples",
                                                        "ReportLinearity",  "ReportGamutVolume"};
constexpr const char* kOutputReportRegistry = "http://www.color.org";

VhString OutputReportToday()
{
    const VhDateTime now = VhDateTime::Now();
    return VhString::Format("%04d-%02d-%02d", now.year, now.month, now.day);
}

// A PDF literal string takes a backslash or parenthesis only escaped.
VhString OutputReportPDFString(const VhString& text)
{
    VhString out;
    for (const char* p = text.CStr(); *p; ++p)
    {
        // The backslash goes in ahead of the character, so the name Proof (v2) becomes Proof
        // \(v2\).
        if (*p == '\\' || *p == '(' || *p == ')') out += '\\';
        out += *p;
    }
    return out;
}
} // namespace

// The date is taken once, so page headers and XML attributes agree even if the report runs past
// midnight. The options are held in an object of this class, because Run adds defaults to them.
VhICCOutputProfileTest::VhICCOutputProfileTest(VhDocWriter* writer, const VhDataBase& options)
    : m_Writer(writer), m_Options(options), m_Date(OutputReportToday())
{
}

VhICCOutputProfileTest::~VhICCOutputProfileTest() = default;

// Reads m_Profile, so the answer depends on WriteHeader having loaded it. Run works out its own
// link flag from the tested profile, as it needs one earlier.
bool VhICCOutputProfileTest::IsDeviceLink() const
{
    return m_Profile.GetHeader().deviceClass == VhICCClassLink;
}

// Short codes are padded with blanks to four characters; trimming turns "Lab " into "Lab", so
// option blocks can use the plain name.
VhString VhICCOutputProfileTest::SelectorText(uint32_t code) const
{
    return VhString().SetFourCC(code).Trim(" ");
}

// A selector that is absent or empty fits anything, and those given must all match exactly. A
// block with DCS "CMYK" and no other selector applies to any profile with a CMYK device space, in
// any section.
bool VhICCOutputProfileTest::IsOptionBlockApplicable(const VhDataBase* block) const
{
    if (!block) return false;
    const VhICCHeader& header = m_Profile.GetHeader();
    const VhString selectors[][2] = {{"ProfileType", SelectorText(header.deviceClass)},
                                     {"DCS", SelectorText(header.colorSpace)},
                                     {"PCS", SelectorText(header.pcs)},
                                     {"Section", m_SectionName}};
    for (const auto& selector : selectors)
    {
        const VhString wanted = block->GetString(selector[0], VhString());
        if (!wanted.IsEmpty() && wanted != selector[1]) return false;
    }
    return true;
}

bool VhICCOutputProfileTest::HasReportOption(const VhString& key) const
{
    return FindReportOptionBlock(key) != nullptr;
}

// The last match wins: a top-level value is the starting point, and each applicable block that
// holds the key replaces the one before. With ReportGamut at 1 on top and 0 in a later CMYK block,
// a CMYK profile gets 0 and an RGB profile 1. The result points into m_Options, and null means
// that the key is not set for this profile.
const VhDataBase* VhICCOutputProfileTest::FindReportOptionBlock(const VhString& key) const
{
    const VhDataBase* found = m_Options.HasKey(key) ? &m_Options : nullptr;
    for (int32_t i = 0; i < m_Options.GetCount(); ++i)
    {
        const VhDataBase* block = m_Options.GetSubDataBaseAt(i);
        if (block && block->HasKey(key) && IsOptionBlockApplicable(block)) found = block;
    }
    return found;
}

VhString VhICCOutputProfileTest::GetReportOption(const VhString& key,
                                                 const VhString& defaultValue) const
{
    const VhDataBase* block = FindReportOptionBlock(key);
    return block ? block->GetString(key, defaultValue) : defaultValue;
}

// A switch that is not set counts as on. The text is read as a number, so a word such as "yes"
// comes out as 0 and switches the section off.
bool VhICCOutputProfileTest::IsSwitchOn(const char* key) const
{
    return std::atol(GetReportOption(key, "1").CStr()) != 0;
}

VhVector VhICCOutputProfileTest::GetChannelDrawColor(VhColorType type, int32_t channel)
{
    VhVector pcs;
    // The last argument tells whether the PCS side of the profile is asked for, judged by the type
    // alone.
    VhGetColorantPCSValue(pcs, m_Profile, channel, type == VhColorType(m_Profile.GetHeader().pcs));
    // A channel without a colourant (the PCS side of a printer profile) is drawn black.
    if (pcs.GetSize() == 0) return VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0);
    VhVector rgb = VhConvertColor(VhColorTypeRGB, pcs);
    // Darkens the colour so that light colorants still show on white paper: a component of 255
    // becomes 204.
    rgb.Scale(0.8);
    return rgb;
}

// Picks a colour space for the following drawing. The profile's own output space is preferred, so
// that the PDF shows device values through the right profile.
void VhICCOutputProfileTest::SetColorSpaceOption(VhColorType type)
{
    const VhICCHeader& header = m_Profile.GetHeader();
    VhString name;
    // The output side of a link stands in its PCS field, that of other profiles in the colour
    // space field. SetUpPDFColorSpaces makes the same choice when it registers "OutputCS".
    if (type == VhColorType(IsDeviceLink() ? header.pcs : header.colorSpace))
        name = "OutputCS";
    else if (VhIsCIEColorType(type))
        name = "Lab";
    auto* pdf = static_cast<VhPDFWriter*>(m_Writer->CastTo("VhPDFWriter"));
    // The names above mean something only to a PDF in which they are registered. Otherwise the
    // generic name of the colour type is used.
    if (name.IsEmpty() || !pdf || !pdf->HasColorSpace(name)) name = VhColorTypeName(type);
    m_Writer->SetOption("ColorSpace", name);
}

// Prints the line at the top of a page. A page break can fall in the middle of a section, so state
// is saved and restored around it and the section goes on in its own style.
void VhICCOutputProfileTest::BeginPage(VhDocWriter* writer, int32_t page)
{
    writer->SaveState();
    writer->SetOption("Color", "RGB 0 0 0");
    writer->SetOption("Font", "sans-serif");
    writer->SetOption("TextSize", "10");
    writer->Text(
        VhLanguage::GetInstance()->Translate("ProfileReportTitle", "Varnholt Profile Report"));
    writer->Text(" ");
    writer->Text(m_Date);
    writer->Text(" ");
    // Made before the file name is written, because its width decides how much room the name gets.
    const VhString pageText = VhString::Format("Page %d", page);
    const VhString name = m_ProfileSpec.GetFileName();
    // The name may fill what lies between the current position and the page number. With the right
    // edge at 545, the position at 300 and 35 for the number, 210 remain. Other writers get the
    // full name.
    if (auto* pdf = static_cast<VhPDFWriter*>(writer->CastTo("VhPDFWriter")))
        pdf->ShortenPath(name, pdf->RightEdge() - pdf->GetX() - pdf->TextWidth(" " + pageText));
    else
        writer->Text(name);
    writer->SetOption("Align", "Right");
    writer->Text(pageText);
    // The small text size is meant for the separator alone; the line breaks after it use the
    // normal size again.
    writer->SaveState();
    writer->SetOption("TextSize", "4");
    writer->Cmd("Separator", VhString());
    writer->RestoreState();
    writer->NewLine();
    writer->NewLine();
    writer->RestoreState();
}

// Registers the ICC colour spaces that SetColorSpaceOption later refers to by name; writers other
// than PDF are left alone. The profile comes in as an argument because m_Profile is not loaded at
// this point.
void VhICCOutputProfileTest::SetUpPDFColorSpaces(VhICCProfile& tested)
{
    auto* pdf = static_cast<VhPDFWriter*>(m_Writer->CastTo("VhPDFWriter"));
    if (!pdf) return;
    const VhICCHeader& header = tested.GetHeader();
    VhColorType output = VhColorType(header.colorSpace);
    VhFileSpec destination = m_ProfileSpec;
    if (header.deviceClass == VhICCClassLink)
    {
        // A side whose profile is not installed gets a stand-in of its colour space.
        const auto installed = [&tested](bool destinationSide, VhColorType type)
        {
            VhString path;
            VhFindLinkProfile(path, tested, destinationSide, nullptr);
            VhFileSpec spec(path);
            if (path.IsEmpty() || !VhSystem::FileExists(spec)) VhMakeDefaultProfile(spec, type);
            return spec;
        };
        const VhColorType input = VhColorType(header.colorSpace);
        pdf->AddICCColorSpace("InputCS", installed(false, input), VhColorTypeName(input));
        // For a link, the output is the space it converts to, and the profile describing that
        // space takes the place of the link file itself.
        output = VhColorType(header.pcs);
        destination = installed(true, output);
    }
    pdf->AddICCColorSpace("OutputCS", destination, VhColorTypeName(output));
    // The output intent refers to /OutputCS, so it follows the registration above. The file name
    // in it is escaped, since a parenthesis would end the PDF string early.
    if (output == VhColorTypeCMYK || output == VhColorTypeRGB)
        m_Writer->SetOption(
            "OutputIntent",
            VhString("<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (Custom) "
                     "/OutputCondition (Custom) /RegistryName (") +
                kOutputReportRegistry + ") /DestOutputProfile /OutputCS /Info (" +
                OutputReportPDFString(destination.GetFileName()) + ")>>");
}

// An empty reference file lets the report look for a default one. The order of steps matters:
// switches before sections, tests before the statistic, and the header section first.
void VhICCOutputProfileTest::Run(const VhFileSpec& profileFile, const VhFileSpec& referenceFile)
{
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    list->UpdateLocked(false);

    VhObjectPtr<VhICCProfile> tested(new VhICCProfile, true);
    tested->ReadFile(profileFile, VhICCReadAll);
    // The runner takes over one reference and the local pointer drops another, so the profile
    // needs two; with one it would be released twice.
    tested->Retain();
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(tested.Get(), true), true);

    m_ProfileSpec = profileFile;
    m_ReferenceSpec = referenceFile;
    // The first default found in the profile list is taken. If none is installed, the reference
    // stays without a file name.
    if (!m_ReferenceSpec.HasFileName())
        for (const char* name : kOutputReportReferences)
        {
            const int32_t index = list->FindFileName(name);
            if (index < 0) continue;
            m_ReferenceSpec = list->GetFileSpec(index);
            break;
        }

    const bool link = tested->GetHeader().deviceClass == VhICCClassLink;
    if (link)
    {
        // Missing switches count as on, so a section is turned off by writing "0" here. The check
        // beforehand keeps a value that the caller has set, even a "1".
        for (const char* key : kOutputReportLinkOffSwitches)
            if (!HasReportOption(key)) m_Options.SetString(key, "0");
    }
    else if (!HasReportOption("ReportGradients"))
        m_Options.SetString("ReportGradients", "0");

    m_Writer->SetCallback(this);
    m_Writer->SetOption("Style.XML", "Extended");
    m_Writer->SetOption("XML.DocName", "ProfileManagerReport");
    // Names the file passed by the caller; a default reference picked above is not mentioned in
    // the XML.
    const VhString reference = referenceFile.HasFileName()
                                   ? VhXMLAttribute("reference", referenceFile.GetFileName())
                                   : VhString();
    m_Writer->SetOption("XML.AttList", VhXMLAttribute("file", profileFile.GetFileName()) + " " +
                                           VhXMLAttribute("date", m_Date) + " " + reference);
    m_Writer->Begin();
    // The writer calls the page header at page breaks only; the first page's comes from here.
    BeginPage(m_Writer, 1);
    m_Writer->SetOption("Bookmarks", "1");
    m_Writer->SetOption("Title", "Varnholt Profiling Report");
    m_Writer->SetOption("Producer", "Varnholt Report Generator");
    // Applied after the settings above, so the caller's options can replace the title or the
    // bookmarks.
    if (const VhDataBase* writerOptions = m_Options.GetSubDataBase("DocWriterOptions"))
        for (int32_t i = 0; i < writerOptions->GetCount(); ++i)
            m_Writer->SetOption(writerOptions->GetKeyAt(i), writerOptions->GetValueAt(i));
    SetUpPDFColorSpaces(*tested);

    m_SectionCount = 0;
    // Profiles other than links get two extra passes, for intents 0 and 1, before the pass that
    // both kinds share.
    if (!link)
    {
        runner->SetIntent(0);
        runner->Run(2);
        runner->SetIntent(1);
        runner->Run(2);
    }
    runner->Run(0);

    // The name is set before writing, so that option blocks tied to a section match inside it. The
    // count rises afterwards: the header runs at 0, the next section written is number 1, and a
    // skipped one leaves no gap in the numbers.
    const auto section = [this](const char* name, auto&& write)
    {
        m_SectionName = name;
        write();
        ++m_SectionCount;
    };
    section("Header", [this] { WriteHeader(); });
    const VhICCHeader& header = tested->GetHeader();
    // Named colorants matter for multi-colour spaces, and in a link either side may be one.
    if (IsSwitchOn("ReportColorants") &&
        (VhIsNColorType(VhColorType(header.colorSpace)) || VhIsNColorType(VhColorType(header.pcs))))
        section("Colorants", [this] { WriteInkInfo(); });
    if (IsSwitchOn("ReportInfo") && tested->FindTag(VhFourCC("Info"), true) &&
        (link || header.deviceClass == VhICCClassPrinter))
        section("Info", [this, &runner] { WriteInfo(*runner); });
    if (IsSwitchOn("ReportStatistic"))
        section("Statistic", [this, &runner] { WriteStatistic(*runner); });
    if (IsSwitchOn("ReportGamut")) section("Gamut", [this] { WriteGamut(); });
    if (IsSwitchOn("ReportGamutVolume")) section("GamutVolume", [this] { WriteGamutVolume(); });
    if (IsSwitchOn("ReportGrayBalance"))
        section("GrayBalance",
                [this, link]
                {
                    if (link)
                        WriteLinkGrayBalance();
                    else
                        WriteGrayBalance();
                });
    if (IsSwitchOn("ReportGradients")) section("Gradients", [this] { WriteGradients(); });
    if (IsSwitchOn("ReportImages")) section("SampleImages", [this] { WriteSampleImages(); });
    if (IsSwitchOn("ReportLightness")) section("Lightness", [this] { WriteLightness(); });
    if (IsSwitchOn("ReportRGBSamples")) section("RGBSamples", [this] { WriteRGBSamples(); });
    if (IsSwitchOn("ReportHueSamples")) section("HueSamples", [this] { WriteHueSamples(); });
    // Applies to ink spaces alone, whatever the switch says. The dot gain that follows takes the
    // next section number.
    if (IsSwitchOn("ReportLinearity") && VhIsInkColorType(VhColorType(header.colorSpace)))
    {
        m_Writer->NewPage(-1);
        section("Linearity", [this] { WriteLinearity(); });
        WriteDotGainQuietly();
    }

    m_Writer->End();
}

// Adds the dot gain if the profile carries spectral measurements. The number goes up after a
// successful write, so a report without this part keeps its count.
void VhICCOutputProfileTest::WriteDotGainQuietly()
{
    try
    {
        VhMatrix measured;
        VhReadProfileTargetData(measured, m_Profile, VhTargetDataMeasurements, nullptr);
        if (!VhIsSpectralColorType(measured.GetType())) return;
        WriteDotGain();
        ++m_SectionCount;
    }
    catch (const VhError&)
    {
        // The dot gain is an extra: data it cannot read leave the report as it is.
    }
}

// Returns one channel as a new gray image that the caller has to release. A null image or a
// channel outside 0 to the count minus one throws before anything is created.
VhPixMap* VhExtractChannelImage(VhPixMap* image, int32_t channel)
{
    if (!image) VH_THROW_MSG(VhArgErr, "no image to take a channel from");
    const int32_t channels = image->GetChannelCount();
    if (channel < 0 || channel >= channels)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("channel %d of an image of %d channels", channel, channels).CStr());
    const int32_t width = image->GetWidth();
    VhObjectPtr<VhPixMap> gray(new VhPixMap, true);
    gray->Create(width, image->GetHeight(), VhColorTypeGray, 0, 0, -1);
    // RGB values count light while ink values count coverage, so RGB is turned round to make both
    // read alike: 200 becomes 55.
    const bool invert = image->GetColorType() == VhColorTypeRGB;
    std::vector<uint8_t> in(size_t(width) * size_t(channels));
    std::vector<uint8_t> out(static_cast<size_t>(width));
    for (int32_t y = 0; y < image->GetHeight(); ++y)
    {
        image->GetPixels8(0, y, width, 1, in.data());
        for (int32_t x = 0; x < width; ++x)
        {
            // The channels of a pixel lie next to each other: channel 1 of pixel 2 in a
            // four-channel row is byte 2 * 4 + 1 = 9.
            const uint8_t value = in[size_t(x) * size_t(channels) + size_t(channel)];
            out[size_t(x)] = invert ? uint8_t(255 - value) : value;
        }
        gray->SetPixels8(0, y, width, 1, out.data());
    }
    // Balances the release by the local pointer at the end of the function; without it the caller
    // would get a deleted image.
    gray->Retain();
    return gray.Get();
}

// Keeps the size, colour type and channel layout and sets the channels from the fourth on to 0, so
// a CMYK image loses its black. With three channels or fewer the result is a plain copy. The
// caller releases it.
VhPixMap* VhCopyFirstThreeChannels(VhPixMap* image)
{
    if (!image) VH_THROW_MSG(VhArgErr, "no image to copy");
    const int32_t channels = image->GetChannelCount();
    const int32_t width = image->GetWidth();
    VhObjectPtr<VhPixMap> copy(new VhPixMap, true);
    copy->Create(width, image->GetHeight(), image->GetColorType(), 0, 0, -1);
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    for (int32_t y = 0; y < image->GetHeight(); ++y)
    {
        image->GetPixels8(0, y, width, 1, row.data());
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 3; c < channels; ++c)
                row[size_t(x) * size_t(channels) + size_t(c)] = 0;
        copy->SetPixels8(0, y, width, 1, row.data());
    }
    copy->Retain();
    return copy.Get();
}
