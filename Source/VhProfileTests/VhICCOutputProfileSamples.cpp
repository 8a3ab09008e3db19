/*
 * Shows how RGB samples look after a trip through the tested profile, once as test patterns for
 * three intents and once as hue samples beside their originals. Both sections build the same
 * chain: ECI-RGB to Lab, Lab to device, device to PCS and back to ECI-RGB, with only the intent
 * varying. The pattern section also cuts the chain short after the separation to show single inks.
 * For a PDF the RGB space is registered first, because later drawing refers to it by name.
 */
#include "VhICCOutputProfileTest.h"

#include "VhAddRGBTrafo.h"
#include "VhColorChannelTrafo.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhMatrix.h"
#include "VhPDFWriter.h"
#include "VhSystem.h"
#include "VhTrafoList.h"
#include "VhXMLWriter.h"

namespace
{
// ECI-RGB version 1: the RGB the samples are given in.
constexpr int32_t kSamplesECIRGB = 1;
// The registration and the drawing calls must use the same name, or the samples would refer to a
// color space the PDF does not have.
constexpr const char* kSamplesColorSpace = "ECI-RGB-v1";
constexpr const char* kHueSamplesFile = "ColorHueSamples.txt";
// Five blues, shown when no sample file is installed.
constexpr const char* kBuiltInHueSamples =
    "BEGIN_DATA_FORMAT RGB_R RGB_G RGB_B END_DATA_FORMAT BEGIN_DATA "
    "10.323\t11.971\t53.639 13.711\t18.732\t84.124 45.526\t52.018\t181.856 "
    "61.535\t71.566\t235.199 30.675\t38.752\t115.949 END_DATA";

// The texts of one intent page. The title and black lines are printed as they stand and so end in
// a line break; type has none because it goes into an XML attribute and between brackets.
struct SamplesIntent
{
    const char* title;
    const char* black;
    const char* type;
};

// The transforms both sample sections convert through.
struct SamplesTrafos
{
    // The first two are opposite directions of the same RGB space, so the changes seen in a round
    // trip come from the profile's transforms between them.
    VhObjectPtr<VhTrafo> toLab;
    VhObjectPtr<VhTrafo> fromLab;
    VhObjectPtr<VhTrafo> back;

    explicit SamplesTrafos(VhICCProfile& profile)
        : toLab(new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, kSamplesECIRGB), true),
          fromLab(new VhStandardRGBTrafo(VhColorTypeLab, VhColorTypeRGB, kSamplesECIRGB), true),
          back(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true)
    {
    }

    // The order is that of application: RGB to Lab, the given intent to device colors, the profile
    // back to the PCS, then RGB. The list is new on each call and belongs to the returned handle.
    VhObjectPtr<VhTrafoList> RoundTrip(VhTrafo* intent) const
    {
        return VhObjectPtr<VhTrafoList>(
            new VhTrafoList(toLab.Get(), intent, back.Get(), fromLab.Get()), true);
    }
};

// Has no effect for writers other than PDF, so callers need not check first.
void RegisterSamplesColorSpace(VhDocWriter* writer, VhTrafo* toLab)
{
    if (auto* pdf = static_cast<VhPDFWriter*>(writer->CastTo("VhPDFWriter")))
        pdf->AddCalRGBColorSpace(kSamplesColorSpace, toLab);
}
} // namespace

void VhICCOutputProfileTest::WriteRGBSamples()
{
    const SamplesTrafos trafos(m_Profile);
    const auto pcsToDevice = [this](int32_t intent)
    { return VhObjectPtr<VhTrafo>(m_Profile.CreatePCSToDeviceTrafo(intent), true); };
    const VhObjectPtr<VhTrafo> perceptual = pcsToDevice(0);
    const VhObjectPtr<VhTrafo> colorimetric = pcsToDevice(10);
    const VhObjectPtr<VhTrafo> saturation = pcsToDevice(2);
    const VhObjectPtr<VhTrafo> identity(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeRGB),
                                        true);
    // The source type is left at 0 because this step follows device colors in one chain and gray
    // in another.
    const VhObjectPtr<VhTrafo> anyToRGB(new VhDefaultColorTrafo(0, VhColorTypeRGB), true);
    const VhObjectPtr<VhTrafo> anyToGray(new VhDefaultColorTrafo(0, VhColorTypeGray), true);
    // A profile without a perceptual separation counts as 0 inks, which switches off both the
    // black channel and the extra channels below.
    const int32_t inks = perceptual.Get() ? perceptual->GetDstDim(3) : 0;
    RegisterSamplesColorSpace(m_Writer, trafos.toLab.Get());
    // One ink of the separation, the others at their neutral value.
    const auto channelPattern = [&](VhTrafo* intent, int32_t channel, bool gray)
    {
        VhObjectPtr<VhColorChannelTrafo> pass(new VhColorChannelTrafo, true);
        pass->SelectOnly(channel);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(trafos.toLab.Get(), intent, pass.Get()),
                                       true);
        // Gray has to come before the RGB step. It is used for the channels beyond the fourth,
        // which then appear as gray patterns; the black channel goes straight to RGB.
        if (gray) chain->Append(anyToGray.Get(), false);
        chain->Append(anyToRGB.Get(), false);
        DrawRGBTestPattern(chain.Get(), VhString());
    };

    m_Writer->NewPage(-1);
    m_Writer->SaveState();
    m_Writer->Heading(
        VhString::Format("%ld. RGB Conversion (ECI-RGB v1.0)\n", long(m_SectionCount)), true, false,
        true);
    m_Writer->Text("This test converts RGB samples with the test profile. For CMYK+ color spaces "
                   "the K-channel will be shown, too.");
    m_Writer->Text("The display of the converted data is relative colorimetric to RGB.");
    m_Writer->Text("The result should be smooth and color consistent.");
    m_Writer->Text("\n");
    m_Writer->Text("Original RGB Test Patches\n");
    DrawRGBTestPattern(identity.Get(), kSamplesColorSpace);

    const SamplesIntent intents[] = {
        {"Perceptual (RGB -> Perceptual -> TestProfile -> Colorimetric -> RGB)\n",
         "Black Channel (RGB -> Perceptual -> TestProfile)\n", "Perceptual"},
        {"Colorimetric (RGB -> Colorimetric+BPC -> TestProfile -> Colorimetric -> RGB)\n",
         "Black Channel (RGB -> Colorimetric+BPC -> TestProfile)\n", "Colorimetric+BPC"},
        {"Colorimetric (RGB -> Saturation -> TestProfile -> Colorimetric -> RGB)\n",
         "Black Channel (RGB -> Saturation -> TestProfile)\n", "Saturation"}};
    // Runs parallel to intents, so both arrays must keep the same order: entry 1 is the
    // colorimetric transform and its texts.
    VhTrafo* const transforms[] = {perceptual.Get(), colorimetric.Get(), saturation.Get()};
    for (int32_t k = 0; k < 3; ++k)
    {
        VhTrafo* intent = transforms[k];
        m_Writer->NewPage(-1);
        m_Writer->Text(intents[k].title);
        // A missing transform leaves the page with its title but no pattern. The temporary chain
        // lives until the drawing call returns.
        if (intent && trafos.back.Get())
            DrawRGBTestPattern(trafos.RoundTrip(intent).Get(), kSamplesColorSpace);
        // The black channel goes by the perceptual separation's ink count for every intent.
        if (inks > 3)
        {
            m_Writer->Text(intents[k].black);
            if (intent) channelPattern(intent, 3, false);
        }
        // Set once, these options hold for all three intents until the state is restored; only the
        // attribute list changes from page to page.
        if (k == 0)
        {
            m_Writer->SetOption("XML.TableName", "Samples");
            m_Writer->SetOption("XML.Flags", "8");
        }
        m_Writer->SetOption("XML.AttList", VhXMLAttribute("type", intents[k].type));
        m_Writer->Text(VhString("Samples (") + intents[k].type + ")\n");
        if (intent)
        {
            // Ends at the device colors, so the table lists the separation itself and not the
            // colors converted back.
            VhObjectPtr<VhTrafoList> chain(new VhTrafoList(trafos.toLab.Get(), intent), true);
            WriteColorTable(chain.Get());
        }
    }
    const char* const extra[] = {"5th Channel (RGB -> Perceptual -> TestProfile)\n",
                                 "6th Channel (RGB -> Perceptual -> TestProfile)\n",
                                 "7th Channel (RGB -> Perceptual -> TestProfile)\n",
                                 "8th Channel (RGB -> Perceptual -> TestProfile)\n"};
    // The first four inks are covered above, and the limit of 8 keeps the index into extra within
    // its four entries. With 7 inks, channels 4 and 5 share a page and channel 6 opens another;
    // with 4 inks nothing is printed.
    for (int32_t channel = 4; channel < 8 && channel < inks; ++channel)
    {
        // Two channels a page.
        if (channel % 2 == 0) m_Writer->NewPage(-1);
        m_Writer->Text(extra[channel - 4]);
        channelPattern(perceptual.Get(), channel, true);
    }
    m_Writer->RestoreState();
}

void VhICCOutputProfileTest::WriteHueSamples()
{
    const SamplesTrafos trafos(m_Profile);
    const VhObjectPtr<VhTrafo> perceptual(m_Profile.CreatePCSToDeviceTrafo(0), true);
    m_Writer->NewPage(-1);
    m_Writer->Text("\n\n");
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Hue Samples\n", long(m_SectionCount)), true, false,
                      true);
    m_Writer->Text("On the left side you see the original colors, on the right side the "
                   "(perceptual) converted colors.\n\n");
    m_Writer->Text("\n");
    // The color space is named only where it was registered. The option is set after SaveState, so
    // it ends with this section.
    if (m_Writer->CastTo("VhPDFWriter"))
    {
        RegisterSamplesColorSpace(m_Writer, trafos.toLab.Get());
        m_Writer->SetOption("ColorSpace", kSamplesColorSpace);
    }
    const VhObjectPtr<VhTrafoList> chain = trafos.RoundTrip(perceptual.Get());
    VhFileSpec file(kHueSamplesFile);
    // The plain file name is tried first, then the program folder. If neither exists, the built-in
    // samples are used.
    if (!VhSystem::FileExists(file)) file.SetFolder(VhFolderKindProgram);
    VhObjectPtr<VhColorChart> chart(new VhColorChart, true);
    if (VhSystem::FileExists(file))
    {
        chart->ReadFile(file);
        VhMatrix samples = chart->GetData(0);
        // The chain begins with RGB to Lab, so samples given as CIE colors must be brought to the
        // same RGB first.
        if (VhIsCIEColorType(samples.GetType())) samples = trafos.fromLab->ApplyMatrix(samples);
        DrawSampleGroups9(256, chain.Get(), samples);
    }
    else
    {
        // The built-in text holds 15 values, three for each of five colors, already in RGB, so no
        // conversion is needed. It goes to the groups-of-five drawing, while file samples go to
        // the groups-of-nine one.
        chart->ReadText(kBuiltInHueSamples, 0);
        DrawSampleGroups5(256, chain.Get(), chart->GetData(0));
    }
    m_Writer->Text("\n");
    m_Writer->RestoreState();
}
