/*
 * Keeps the report's images in m_Images and draws them as XObjects named after their index there.
 * The calls for files and pixel maps let ImageEntry find or append an entry and pass its index to
 * PlaceImage, which works out the size. End later writes the entries as resources under the same
 * names, so an entry must keep its position once its index is handed out.
 */
#include "VhError.h"
#include "VhPDFWriter.h"

// Refused at the call: found only at End, the name would cost the whole report.
void VhPDFWriter::CheckImageColorSpace(const VhString& name) const
{
    if (!name.IsEmpty() && !HasColorSpace(name))
        VH_THROW_MSG(VhNotFound, ("Color space of the image not registered: " + name).CStr());
}

// Returns the index of the first entry that match accepts, or appends the one that make builds.
// With AllowDuplicateImages on, an entry is appended even after a match; make then gets the match,
// so it can reuse its pixels.
template <class Match, class Make> int32_t VhPDFWriter::ImageEntry(Match match, Make make)
{
    const VhPDFImage* found = nullptr;
    for (const VhPDFImage& image : m_Images)
        if (match(image))
        {
            found = &image;
            break;
        }
    if (found && !GetOption("AllowDuplicateImages", "").ToBool())
        return int32_t(found - m_Images.data());
    // Made before it is appended, so a failed read adds nothing.
    VhPDFImage entry = make(found);
    // Appending may move the entries in memory, so found must not be used from here on.
    m_Images.push_back(entry);
    return int32_t(m_Images.size() - 1);
}

void VhPDFWriter::ImageFromFile(VhFileSpec file, double width, double height, double x, double y,
                                const VhString& colorSpace, bool registerOnly)
{
    CheckImageColorSpace(colorSpace);
    const int32_t mode = GetOption("ImageEncoding", "0").ToLong();
    const VhString path = file.GetPath();
    const int32_t index = ImageEntry(
        [&](const VhPDFImage& image)
        {
            // The same file with another encoding or colour space needs an entry of its own, as
            // End passes both on per entry.
            return image.source.GetPath() == path && image.encoding == mode &&
                   image.colorSpace == colorSpace;
        },
        [&](const VhPDFImage* found)
        {
            VhPDFImage entry{file, {}, colorSpace, mode};
            if (found)
            {
                entry.pixmap = found->pixmap;
                return entry;
            }
            entry.pixmap = VhObjectPtr<VhPixMap>(VhPixMap::CreateForFile(file), true);
            if (!entry.pixmap.Get())
                VH_THROW_MSG(VhUndefProc, ("no image format reads " + path).CStr());
            entry.pixmap->Read(file, nullptr);
            return entry;
        });
    if (!registerOnly) PlaceImage(index, width, height, x, y);
}

void VhPDFWriter::Image(VhFileSpec file, double width, double height, double x, double y,
                        const VhString& name)
{
    ImageFromFile(file, width, height, x, y, name, false);
}

void VhPDFWriter::ImageFromPixMap(VhPixMap* pixMap, double width, double height, double x,
                                  double y, const VhString& name)
{
    if (!pixMap) VH_THROW_MSG(VhPtrInvalid, "no image to place");
    CheckImageColorSpace(name);
    const int32_t mode = GetOption("ImageEncoding", "0").ToLong();
    // Sameness goes by address here: two pixel maps with equal pixels get two entries.
    const int32_t index = ImageEntry(
        [&](const VhPDFImage& image)
        { return image.pixmap.Get() == pixMap && image.encoding == mode; },
        [&](const VhPDFImage*)
        { return VhPDFImage{VhFileSpec(), VhObjectPtr<VhPixMap>(pixMap), name, mode}; });
    PlaceImage(index, width, height, x, y);
}

void VhPDFWriter::PlaceImage(int32_t index, double width, double height, double x, double y)
{
    if (index < 0 || index >= int32_t(m_Images.size()))
        VH_THROW_MSG(VhIndexError, VhString::Format("image %d of %d", index,
                                                    int32_t(m_Images.size()))
                                       .CStr());
    const VhPixMap* pixmap = m_Images[size_t(index)].pixmap.Get();
    if (!pixmap) VH_THROW_MSG(VhPtrInvalid, VhString::Format("image %d has no pixels", index).CStr());
    const double w = pixmap->GetWidth(), h = pixmap->GetHeight();
    // -1 asks for a size derived from the pixels: with 200 by 100 pixels, width 50 and height -1
    // give height 25, and -1 twice gives 200 by 100 units. A pixel map without extent gives 0
    // instead of a division by zero.
    if (width == -1 && height == -1)
    {
        width = w;
        height = h;
    }
    else if (width == -1)
        width = h > 0 ? height * w / h : 0.0;
    else if (height == -1)
        height = w > 0 ? width * h / w : 0.0;
    DrawXObject(VhString::Format("Image%d", index), width, height, x, y);
}
