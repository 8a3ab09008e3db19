// Writes the engine's own files that seed the fuzz targets whose input only the engine writes (link
// files and link tables, data bases, stored images, linearizations, profile header texts, vector
// blocks, gamut texts), each into <folder>/<target>/. Run by fuzz/make-seeds.sh.
#include "VhBuffer.h"
#include "VhCSCFile.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhLinearization.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhTrafoList.h"
#include "VhXStream.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Builds small objects through the engine's own classes, serializes them and stores each result in
// a folder named after the fuzz target that reads it. main must set gFolder before anything else,
// because Save builds its paths from it. The Write functions share nothing but that folder, so
// their order is free, but a VhError in one skips those after it and leaves the files already
// written.
fs::path gFolder;

// The other overloads end here. The target's folder is created on first use, and a file of the
// same name is replaced, so a second run renews the seeds.
void Save(const char* target, const char* name, const void* data, size_t size)
{
    const fs::path folder = gFolder / target;
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
}

void Save(const char* target, const char* name, VhBuffer& buffer)
{
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    Save(target, name, data, size);
}

// Takes the byte count from Length(), so no terminating null ends up in the seed.
void Save(const char* target, const char* name, const VhString& text)
{
    Save(target, name, text.CStr(), size_t(text.Length()));
}

// Curves, a conversion, curves: a link table then carries every kind of stage.
VhLinkGenericTrafo* MakeLink(VhColorType src, VhColorType dst, int32_t quality)
{
    // Each source channel gets its own curve code: 1.0, 1.2 and 1.4 for RGB, up to 1.6 for the
    // fourth CMYK channel. On the output side only the first curve is changed.
    auto* in = new VhColorLinearization(src);
    for (int32_t c = 0; c < in->GetCount(); ++c)
        in->GetCurve(c).SetCurveCode(1.0 + 0.2 * c);
    auto* out = new VhColorLinearization(dst);
    out->GetCurve(0).SetCurveCode(1.1);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(in, new VhDefaultColorTrafo(src, dst), out,
                                                   nullptr, nullptr, nullptr, true),
                                   true);
    // Returned as a raw pointer that the caller must take over; WriteLinks puts it into a
    // VhObjectPtr.
    auto* link = new VhLinkGenericTrafo;
    link->LinkTrafo(chain.Get(), quality, nullptr);
    return link;
}

void WriteLinks()
{
    struct Row
    {
        const char* name;
        VhColorType src, dst;
        int32_t quality;
    };
    // Coarse tables keep the seeds small; the mutator grows them.
    const Row rows[] = {
        {"gray-gray", VhColorTypeGray, VhColorTypeGray, 3},
        {"rgb-lab", VhColorTypeRGB, VhColorTypeLab, 3},
        {"cmyk-cmyk", VhColorTypeCMYK, VhColorTypeCMYK, 3},
        {"lab-cmyk", VhColorTypeLab, VhColorTypeCMYK, 3},
    };
    for (const Row& row : rows)
    {
        VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(row.src, row.dst, row.quality), true);
        // One link gives two seeds under the same name: the whole link for one target, its
        // engine's table alone for the other.
        VhBuffer file;
        link->Write(file);
        Save("VhLinkGenericTrafoFuzz", row.name, file);
        VhBuffer table;
        link->GetEngine().Write(table);
        Save("VhLinkGenericFuzz", row.name, table);
    }
}

void WriteDataBases()
{
    VhDataBase settings;
    settings.SetString("Name", "Press \"A\"; coated");
    settings.SetString("Options/InkLimit", "300");
    settings.SetString("Options/BlackStart", "0.25");
    settings.SetString("Options/Curves/Cyan", "0 0.5 1");
    settings.SetString("Empty", "");
    Save("VhDataBaseFuzz", "settings", settings.ToText());

    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t format;
    };
    const Row images[] = {
        {"rgb8", VhColorTypeRGB, 1},
        {"cmyk16", VhColorTypeCMYK, 2},
        {"gray8", VhColorTypeGray, 1},
    };
    for (const Row& row : images)
    {
        VhObjectPtr<VhPixMap> pixmap(new VhPixMap, true);
        pixmap->Create(3, 2, row.type, row.format, 0, 0);
        const int32_t channels = VhColorTypeChannels(row.type);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
            {
                VhVector colour(channels, row.type);
                // Values rise by 20 with each step in x, y or channel: the RGB pixel at (0, 0) is
                // 5, 25, 45 and its neighbour at (1, 0) is 25, 45, 65.
                for (int32_t c = 0; c < channels; ++c)
                    colour[c] = 20.0 * (x + y + c) + 5.0;
                pixmap->SetPixel(x, y, colour);
            }
        // Each image is stored both ways, giving for example "rgb8" and "rgb8-packed".
        for (int32_t compression : {0, 1})
        {
            VhDataBase stored;
            pixmap->WriteToDataBase(stored, compression);
            const std::string name = std::string(row.name) + (compression ? "-packed" : "");
            Save("VhPixMapDataBaseFuzz", name.c_str(), stored.ToText());
        }
    }
}

void WriteLinearizations()
{
    VhVectorLinearization curves;
    curves.SetCount(4);
    // Three curves are given by a code, one each positive, zero and negative, and the fourth by
    // five unevenly spaced values, so one seed holds both kinds.
    curves.GetCurve(0).SetCurveCode(1.8);
    curves.GetCurve(1).SetCurveCode(0);
    curves.GetCurve(2).SetCurveCode(-2);
    const double knots[] = {0.0, 0.2, 0.45, 0.7, 1.0};
    curves.GetCurve(3).SetValues(VhVector(5, 0, knots));
    Save("VhLinearizationFuzz", "four-curves", curves.ToText(nullptr));
}

void WriteHeaderText()
{
    VhObjectPtr<VhICCProfileBasic> profile(new VhICCProfileBasic, true);
    // A reference, so the assignments below change the profile that WriteHeaderText prints.
    VhICCHeader& header = profile->GetHeader();
    header.deviceClass = VhFourCC("prtr");
    header.colorSpace = VhFourCC("CMYK");
    // ICC signatures are four characters long, hence the space that pads "Lab ".
    header.pcs = VhFourCC("Lab ");
    header.renderingIntent = 1;
    VhBuffer text;
    VhXStream out(&text, false);
    profile->WriteHeaderText(out);
    Save("VhICCHeaderTextFuzz", "printer", text);
}

void WriteVectorBlocks()
{
    // The same vector is saved twice for one target, as a binary stream and as text.
    const VhVector lab(3, VhColorTypeLab, 52.5, -12.25, 30.0);
    VhBuffer binary;
    lab.Write(binary);
    Save("VhVectorTextFuzz", "lab-stream", binary);
    VhString text;
    Save("VhVectorTextFuzz", "lab-text", lab.Format(text));
    VhMatrix block(2, 3);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c)
            block(r, c) = r * 3 + c + 0.5;
    // Elements run from 0.5 to 5.5 row by row, so no two in the text are alike.
    VhString matrix;
    Save("VhVectorTextFuzz", "matrix-text", block.Format(matrix));
}
void WriteGamutText()
{
    // Four CMYK patches with their Lab values.
    const double cmyk[4][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 100, 0}, {40, 30, 30, 100}};
    const double lab[4][3] = {{95, 0, 2}, {55, -37, -50}, {48, 68, 48}, {12, 0.5, 0.5}};
    // The matrices hold a channel per row and a patch per column, while the arrays above list
    // patch first, so the loops swap the indices: cmyk[1][0], which is 100, goes to device(0, 1).
    // Both need the same number of columns, which the fuzz target checks.
    VhMatrix device(4, 4, VhColorTypeCMYK);
    VhMatrix cie(3, 4, VhColorTypeLab);
    for (int32_t patch = 0; patch < 4; ++patch)
    {
        for (int32_t c = 0; c < 4; ++c)
            device(c, patch) = cmyk[patch][c];
        for (int32_t c = 0; c < 3; ++c)
            cie(c, patch) = lab[patch][c];
    }
    VhString text;
    CSCFormatMatrixWriter(device, cie).WriteToString(text);
    Save("VhCSCFileFuzz", "cmyk-lab", text);
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage and 1 an engine error, so a calling script can tell them
    // apart.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    gFolder = argv[1];
    try
    {
        WriteLinks();
        WriteDataBases();
        WriteLinearizations();
        WriteHeaderText();
        WriteVectorBlocks();
        WriteGamutText();
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "%s\n", error.GetMessage());
        return 1;
    }
    return 0;
}
