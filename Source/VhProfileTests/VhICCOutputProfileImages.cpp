/*
 * Writes the sample image section: the images listed in the report options are read, filtered by
 * whether the profile can take them as input, and shown before and after conversion.
 * WriteSampleImages handles the list and the page breaks, and passes each accepted image to
 * WriteImageConversions. That method builds the transform chains, collects the original, the
 * converted pictures and the single channels in one vector, and draws them only when the vector is
 * complete. The layout depends on this, because a picture's place in the row follows from its
 * index and from whether another one comes after it.
 */
#include "VhICCOutputProfileTest.h"

#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCConcatenation.h"
#include "VhICCTools.h"
#include "VhLinkGenericTrafo.h"
#include "VhPDFWriter.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhSystem.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Grid size of the sampled link, chosen by the channel count.
constexpr int32_t kImageLinkGrid = -2;

// One picture waiting to be drawn. It holds its own reference to the pixmap, and an empty
// colorSpace means that no named color space is passed to the writer.
struct ImagePicture
{
    VhObjectPtr<VhPixMap> pixmap;
    VhString caption;
    VhString colorSpace;
};

// The whole chain is sampled into one link first, so the pixels run through a single grid instead
// of each transform in turn. The image itself is only the source; the result goes into a new
// pixmap owned by the caller.
VhObjectPtr<VhPixMap> ConvertedImage(VhPixMap* image, VhTrafo* chain)
{
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(chain, kImageLinkGrid, nullptr);
    VhObjectPtr<VhPixMap> converted(new VhPixMap, true);
    VhConvertPixMap(*converted, *image, link.Get(), nullptr);
    return converted;
}
} // namespace

void VhICCOutputProfileTest::WriteSampleImages()
{
    const VhString imagesPath = m_Options.GetString("ImagesPath", VhString());
    const VhDataBase* block = FindReportOptionBlock("SampleImages");
    const VhDataBase* images = block ? block->GetSubDataBase("SampleImages") : nullptr;
    // Leaves before the new page is started, so a report without sample images gets no empty page
    // or heading.
    if (!images) return;
    const bool link = IsDeviceLink();
    m_Writer->NewPage(-1);
    m_Writer->SaveState();
    m_Writer->Heading(VhString::Format("%ld. Sample Images\n", long(m_SectionCount)), true, false,
                      true);
    bool first = true;
    for (int32_t i = 0; i < images->GetCount(); ++i)
    {
        const VhString name = images->GetValueAt(i);
        // Only a path from the root is absolute; others lie in the images folder.
        const VhFileSpec file(
            name.Left(1) == "/" || imagesPath.IsEmpty() ? name : imagesPath + "/" + name);
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(file), true);
        if (!image.Get()) continue;
        image->Read(file, nullptr);
        VhICCProfile* embedded = image->GetProfile(true);
        const VhColorType type = image->GetColorType();
        // A link takes only images in its own input space; another profile needs a CIE image or
        // one with an embedded profile. These are the cases WriteImageConversions has a chain for,
        // so its exception is not reached from here.
        const bool shown = link ? type == VhColorType(m_Profile.GetHeader().colorSpace)
                                : VhIsCIEColorType(type) || embedded;
        if (!shown) continue;
        // The first image shown shares the page with the heading. Counting only shown images keeps
        // skipped ones from leaving blank pages.
        if (!first) m_Writer->NewPage(-1);
        first = false;
        m_Writer->Text(file.GetFileName());
        m_Writer->Text("\n");
        if (!link && embedded)
        {
            VhString description;
            m_Writer->Text("Source Profile: ");
            m_Writer->Text(embedded->GetDescription(description));
            m_Writer->Text("\n");
        }
        m_Writer->Text("\n");
        WriteImageConversions(image.Get(), images->GetSubDataBaseAt(i));
        m_Writer->Text("\n\n");
    }
    m_Writer->RestoreState();
}

// Shows one image in all its versions. The caller keeps its reference to the image, and
// imageOptions may be null, in which case the report's size applies and separations are on.
void VhICCOutputProfileTest::WriteImageConversions(VhPixMap* image, const VhDataBase* imageOptions)
{
    auto* pdf = static_cast<VhPDFWriter*>(m_Writer->CastTo("VhPDFWriter"));
    const int32_t pageWidth = std::atoi(m_Writer->GetOption("PageAreaWidth", "500").CStr());
    // The default leaves room for two pictures side by side: a page width of 500 gives 500 / 2 - 5
    // = 245, and 2 * 245 = 490 is below 500. The image's own ImageSize overrides the report's.
    VhString size = GetReportOption("ImageSize", VhString::Format("%d", pageWidth / 2 - 5));
    if (imageOptions && imageOptions->HasKey("ImageSize"))
        size = imageOptions->GetString("ImageSize", size);
    const bool separations = !imageOptions || imageOptions->GetBool("Separation", true);
    // At least 1, because both values are used as divisors below.
    const int32_t pixelsWide = std::max(1, image->GetWidth());
    const int32_t pixelsHigh = std::max(1, image->GetHeight());
    int32_t width = std::atoi(size.CStr());
    if (pdf && size == "Page")
    {
        // Fits the picture into the space left on the page with its proportions kept; the 20 units
        // are for the caption. With an area of 500, a room of 500 and an image of 1000 x 2000
        // pixels the factor is min(0.5, 0.25), giving a width of 250 and a height of 500.
        const double area = pdf->RightEdge() - pdf->LeftEdge();
        const double room = pdf->GetY() - pdf->BottomEdge() - 20;
        width = int32_t(pixelsWide * std::min(area / pixelsWide, room / pixelsHigh));
    }
    const int32_t height = int32_t(double(width) * pixelsHigh / pixelsWide);
    const bool twoPerRow = 2 * width < pageWidth;

    const bool link = IsDeviceLink();
    const VhColorType imageType = image->GetColorType();
    // The colorimetric list stays empty for a device link, and the count checks further down then
    // skip that conversion.
    VhObjectPtr<VhTrafoList> perceptual(new VhTrafoList, true);
    VhObjectPtr<VhTrafoList> colorimetric(new VhTrafoList, true);
    VhICCProfile* embedded = image->GetProfile(true);
    const bool linkInput = link && imageType == VhColorType(m_Profile.GetHeader().colorSpace);
    if (linkInput)
        perceptual->Append(m_Profile.CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
    else if (!link && VhIsCIEColorType(imageType))
        for (auto [list, intent] : {std::pair{perceptual.Get(), 0}, {colorimetric.Get(), 10}})
        {
            // The image goes to Lab first, then from the connection space to the device. Intent 0
            // fills the list captioned "Perceptual", intent 10 the one captioned
            // "Colorimetric+BPC".
            list->Append(new VhCIETrafo(imageType, VhColorTypeLab), true);
            list->Append(m_Profile.CreatePCSToDeviceTrafo(intent), true);
        }
    else if (embedded)
    {
        VhICCProfile* const chain[] = {embedded, &m_Profile};
        for (auto [list, intent] : {std::pair{perceptual.Get(), 0}, {colorimetric.Get(), 10}})
        {
            const int32_t intents[] = {intent, intent};
            VhICCConcatenate(list, 2, chain, intents, 0);
        }
    }
    else
        VH_THROW_MSG(VhArgErr, "an image without profile cannot be converted for the report");
    // Each branch that gets this far has filled the perceptual list, so the types can be taken
    // from it.
    const VhColorType source = perceptual->GetSrcType();
    const VhColorType destination = perceptual->GetDstType(source);
    const int32_t inks = VhColorTypeChannels(destination);

    std::vector<ImagePicture> pictures;
    VhString originalSpace;
    if (pdf && linkInput)
        originalSpace = "InputCS";
    else if (pdf && embedded)
    {
        embedded->GetDescription(originalSpace);
        // The color space has to be registered under this name before the original is drawn, as
        // the drawing loop refers to it by name only.
        pdf->AddICCProfileColorSpace(
            originalSpace, embedded, false,
            VhColorTypeName(VhColorType(embedded->GetHeader().colorSpace)));
    }
    // The smart pointer takes over a reference without adding one. Without Retain the vector would
    // release the caller's reference.
    image->Retain();
    pictures.push_back({VhObjectPtr<VhPixMap>(image, true),
                        "Original (" + VhColorTypeName(source) + ")", originalSpace});

    VhObjectPtr<VhTrafo> preview;
    // Output with more than four channels also gets a Lab preview. For a link this needs the
    // profile found by VhFindLinkProfile; if there is no such file, preview stays null and only
    // the preview pictures are dropped.
    if (inks > 4)
    {
        if (link)
        {
            VhString path;
            VhFindLinkProfile(path, m_Profile, true, nullptr);
            if (!path.IsEmpty() && VhSystem::FileExists(VhFileSpec(path)))
            {
                VhICCProfile target;
                target.ReadFile(VhFileSpec(path), VhICCReadAll);
                preview = VhObjectPtr<VhTrafo>(
                    target.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
            }
        }
        else
            preview = VhObjectPtr<VhTrafo>(
                m_Profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    }
    const VhString outputSpace = pdf && pdf->HasColorSpace("OutputCS") ? "OutputCS" : "";
    int32_t separated = -1;
    const auto convert = [&](VhTrafoList* chain, const char* intent, bool keep)
    {
        if (inks > 4 && preview.Get())
        {
            // The preview gets a list of its own, because the chain without the Lab step is used
            // again below for the device picture.
            VhObjectPtr<VhTrafoList> lab(new VhTrafoList(chain, preview.Get()), true);
            lab->Append(new VhDefaultColorTrafo(0, VhColorTypeLab), true);
            pictures.push_back({ConvertedImage(image, lab.Get()),
                                VhString("Converted (Lab-Preview, ") + intent + ")", VhString()});
        }
        // The size before push_back is the index of the picture about to be added. An index stays
        // valid when the vector grows, unlike a pointer to an element.
        if (keep) separated = int32_t(pictures.size());
        pictures.push_back({ConvertedImage(image, chain),
                            "Converted (" + VhColorTypeName(destination) + ", " + intent + ")",
                            outputSpace});
    };
    if (perceptual->GetCount() > 0) convert(perceptual.Get(), "Perceptual", separations);
    if (colorimetric->GetCount() > 0) convert(colorimetric.Get(), "Colorimetric+BPC", false);
    if (separated >= 0)
    {
        // This points to the pixmap, not to the vector element, so it survives the push_back calls
        // below; the vector keeps holding the reference.
        VhPixMap* printed = pictures[size_t(separated)].pixmap.Get();
        if (inks > 3)
            pictures.push_back({VhObjectPtr<VhPixMap>(VhCopyFirstThreeChannels(printed), true),
                                "CMY (Perceptual)", outputSpace});
        // With six inks the channels come in the order 3, 0, 1, 2, 4, 5, and with three channels
        // the order is unchanged.
        for (int32_t i = 0; i < inks; ++i)
        {
            // Black first, then cyan, magenta and yellow; further inks in order.
            const int32_t channel = inks > 3 && i < 4 ? (i + 3) % 4 : i;
            pictures.push_back(
                {VhObjectPtr<VhPixMap>(VhExtractChannelImage(printed, channel), true),
                 VhColorChannelName(destination, channel, 0) + " (Perceptual)", VhString()});
        }
    }

    m_Writer->SaveState();
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        // In two-column layout even indexes start a row and odd ones finish it. EndGraphic gets 0
        // only if a neighbor is still to come in the same row; with five pictures the last one,
        // index 4, gets 2.
        const bool even = i % 2 == 0;
        m_Writer->BeginGraphic(width, height + 20, twoPerRow ? (even ? -2 : -3) : -1, -4);
        m_Writer->ImageFromPixMap(pictures[i].pixmap.Get(), width, height, 0, 0,
                                  pictures[i].colorSpace);
        m_Writer->DrawText(pictures[i].caption, 0, height);
        m_Writer->EndGraphic(twoPerRow && even && i + 1 < pictures.size() ? 0 : 2);
    }
    m_Writer->RestoreState();
}
