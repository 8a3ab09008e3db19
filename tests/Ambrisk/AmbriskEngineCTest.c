/* The engine interface from plain C: sRGB concatenated with a FOGRA29 printer profile, sampled
   into 8-bit and 16-bit links, checked against LittleCMS and through the links' serial form. */
#include "AmbriskEngineApi.h"
#include "VhTestCheck.h"

#include <lcms2.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum
{
    kSteps = 18, /* 0, 15, ... 255 per channel */
    kPixels = kSteps * kSteps * kSteps
};

static VhFileSpecRef NewSpec(const char* path)
{
    VhFileSpecRef spec = VhNewFileSpecRef();
    VhName2FileSpec(spec, path);
    return spec;
}

static void FillRgb(uint8_t* rgb)
{
    int i = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b, ++i)
            {
                rgb[3 * i] = (uint8_t)(r * 15);
                rgb[3 * i + 1] = (uint8_t)(g * 15);
                rgb[3 * i + 2] = (uint8_t)(b * 15);
            }
}

/* Interleaved and planar conversions of the same pixels must agree sample by sample. */
static void Convert8(VhTrafoRef link, const uint8_t* rgb, uint8_t* cmyk)
{
    CHECK(VhLink8Match(link, kPixels, rgb, cmyk, 3, 4, NULL, NULL) == 0);
    uint8_t* planes = malloc((size_t)kPixels * 7);
    const void* src[3];
    void* dst[4];
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < kPixels; ++i)
            planes[c * kPixels + i] = rgb[3 * i + c];
        src[c] = planes + c * kPixels;
    }
    for (int c = 0; c < 4; ++c)
        dst[c] = planes + (3 + c) * kPixels;
    CHECK(VhLink8MatchPlanes(link, kPixels, src, dst, 1, 1, NULL, NULL) == 0);
    int same = 1;
    for (int i = 0; i < kPixels; ++i)
        for (int c = 0; c < 4; ++c)
            same &= planes[(3 + c) * kPixels + i] == cmyk[4 * i + c];
    CHECK(same);
    free(planes);
}

static void Convert16(VhTrafoRef link, const uint8_t* rgb, uint16_t* cmyk)
{
    uint16_t* rgb16 = malloc(sizeof(uint16_t) * 3 * kPixels);
    for (int i = 0; i < 3 * kPixels; ++i)
        rgb16[i] = (uint16_t)(rgb[i] * 257);
    CHECK(VhLink16Match(link, kPixels, rgb16, cmyk, 3, 4, NULL, NULL) == 0);
    uint16_t* planar = malloc(sizeof(uint16_t) * 4 * kPixels);
    const void* src[3] = {rgb16, rgb16 + 1, rgb16 + 2};
    void* dst[4] = {planar, planar + kPixels, planar + 2 * kPixels, planar + 3 * kPixels};
    CHECK(VhLink16MatchPlanes(link, kPixels, src, dst, 3, 1, NULL, NULL) == 0);
    int same = 1;
    for (int i = 0; i < kPixels; ++i)
        for (int c = 0; c < 4; ++c)
            same &= planar[c * kPixels + i] == cmyk[4 * i + c];
    CHECK(same);
    free(planar);
    free(rgb16);
}

/* Both LittleCMS's 8-bit path and our links sample the chain on a 33-point grid. A sample more than
   2 codes from LittleCMS still agrees when it lies at least as close to LittleCMS's unoptimised
   floating-point pipeline as LittleCMS's own 8-bit answer does. */
static void CompareWithLcms(const char* what, const uint8_t* ours, const uint8_t* oracle,
                            const double* exact)
{
    double sum = 0;
    int max = 0;
    int closerToExact = 0;
    for (int i = 0; i < 4 * kPixels; ++i)
    {
        const int d = abs((int)ours[i] - (int)oracle[i]);
        sum += d;
        if (d > max) max = d;
        if (d <= 2) continue;
        const double exactCode = exact[i] * 2.55;
        const double oursOff = ours[i] > exactCode ? ours[i] - exactCode : exactCode - ours[i];
        const double lcmsOff =
            oracle[i] > exactCode ? oracle[i] - exactCode : exactCode - oracle[i];
        CHECK(oursOff <= lcmsOff);
        ++closerToExact;
    }
    printf("%s against LittleCMS: mean %.3f, max %d codes (%d samples beyond 2 codes, each "
           "closer to the exact pipeline than LittleCMS)\n",
           what, sum / (4.0 * kPixels), max, closerToExact);
}

/* A link saved in memory loads into a link of the other width and converts identically. */
static void CheckSerialForm(VhTrafoRef link, const uint8_t* rgb, const uint8_t* expected)
{
    uint32_t size = 0;
    CHECK(VhSaveLink8ToMemory(link, NULL, 0, &size) == 0);
    CHECK(size > 8);
    uint8_t* bytes = malloc(size);
    memset(bytes, 0xA5, size);
    CHECK(VhSaveLink8ToMemory(link, bytes, size - 1, NULL) == 6);
    CHECK(bytes[0] == 0xA5);
    CHECK(VhSaveLink8ToMemory(link, bytes, size, NULL) == 0);
    CHECK(memcmp(bytes, "BEGT", 4) == 0);
    CHECK(memcmp(bytes + size - 4, "EEGT", 4) == 0);

    VhTrafoRef reloaded = VhNewVhLink16Ref();
    CHECK(VhLoadLink16FromMemory(reloaded, bytes, (int32_t)size - 1) != 0);
    CHECK(VhLoadLink16FromMemory(reloaded, bytes, (int32_t)size) == 0);
    uint8_t* cmyk = malloc((size_t)4 * kPixels);
    Convert8(reloaded, rgb, cmyk);
    CHECK(memcmp(cmyk, expected, (size_t)4 * kPixels) == 0);
    free(cmyk);
    VhFreeVhLink16Ref(reloaded);
    free(bytes);
}

static void CheckProfileBytes(VhFileSpecRef spec)
{
    VhICCProfileRef profile = VhNewICCProfileRef();
    CHECK(VhReadProfile(profile, spec) == 0);
    uint32_t size = 0;
    CHECK(VhWriteProfileToMemory(profile, NULL, 0, &size) == 0);
    uint8_t* first = malloc(size);
    uint8_t* second = malloc(size);
    CHECK(VhWriteProfileToMemory(profile, first, size, NULL) == 0);
    VhICCProfileRef copy = VhNewICCProfileRef();
    CHECK(VhReadProfileFromMemory(copy, first, (int32_t)size) == 0);
    uint32_t copySize = 0;
    CHECK(VhWriteProfileToMemory(copy, second, size, &copySize) == 0);
    CHECK(copySize == size && memcmp(first, second, size) == 0);
    free(first);
    free(second);
    VhFreeICCProfileRef(copy);
    VhFreeICCProfileRef(profile);
}

/* An exception chain around the RGB to CMYK link: PureBlack and PureWhite make RGB black pure
   black ink and RGB white the paper; a null handle gives no chain. */
static void CheckExceptionChain(VhTrafoRef link)
{
    VhTrafoRef exceptions = VhNewExceptionTrafoRef(link, 0x1 | 0x80, 1.0, "");
    CHECK(exceptions != NULL);
    const double black[3] = {0, 0, 0};
    const double white[3] = {255, 255, 255};
    double out[4] = {-1, -1, -1, -1};
    CHECK(VhDoTrafo(exceptions, black, out) == 0);
    for (int c = 0; c < 4; ++c)
        CHECK(fabs(out[c] - (c == 3 ? 100.0 : 0.0)) < 1e-9);
    CHECK(VhDoTrafo(exceptions, white, out) == 0);
    for (int c = 0; c < 4; ++c)
        CHECK(fabs(out[c]) < 1e-9);
    VhFreeVhTrafoRef(exceptions);
    CHECK(VhNewExceptionTrafoRef(NULL, 1, 1.0, "") == NULL);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s source.icc printer.icc\n", argv[0]);
        return 2;
    }
    VhFileSpecRef specs[2] = {NewSpec(argv[1]), NewSpec(argv[2])};
    const int32_t intents[2] = {1, 1};
    VhTrafoRef chain = NULL;
    CHECK(VhConcatICCProfiles(&chain, 2, specs, intents) == 0);
    CHECK(VhGetTrafoSrcDim(chain) == 3);
    CHECK(VhGetTrafoDstDim(chain) == 4);

    VhTrafoRef link8 = VhNewVhLink8Ref();
    VhTrafoRef link16 = VhNewVhLink16Ref();
    CHECK(VhColorTrafo2Link8(link8, chain, 5) == 0);
    CHECK(VhColorTrafo2Link16(link16, chain, 5) == 0);
    CHECK(VhColorTrafo2Link8(link8, chain, 7) == 3);

    uint8_t* rgb = malloc((size_t)3 * kPixels);
    uint8_t* ours8 = malloc((size_t)4 * kPixels);
    uint8_t* ours16as8 = malloc((size_t)4 * kPixels);
    uint16_t* ours16 = malloc(sizeof(uint16_t) * 4 * kPixels);
    uint8_t* oracle = malloc((size_t)4 * kPixels);
    double* exact = malloc(sizeof(double) * 4 * kPixels);
    FillRgb(rgb);
    Convert8(link8, rgb, ours8);
    Convert16(link16, rgb, ours16);
    for (int i = 0; i < 4 * kPixels; ++i)
        ours16as8[i] = (uint8_t)((ours16[i] + 128) / 257);

    cmsHPROFILE source = cmsOpenProfileFromFile(argv[1], "r");
    cmsHPROFILE printer = cmsOpenProfileFromFile(argv[2], "r");
    CHECK(source && printer);
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, printer, TYPE_CMYK_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    CHECK(transform != NULL);
    cmsDoTransform(transform, rgb, oracle, kPixels);
    cmsHTRANSFORM exactTransform =
        cmsCreateTransform(source, TYPE_RGB_8, printer, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_NOOPTIMIZE);
    CHECK(exactTransform != NULL);
    cmsDoTransform(exactTransform, rgb, exact, kPixels);
    cmsDeleteTransform(exactTransform);
    /* LittleCMS codes CMYK 8-bit as ink percent * 2.55, the same scale as ours. */
    CompareWithLcms("8-bit link", ours8, oracle, exact);
    CompareWithLcms("16-bit link (rounded to 8 bits)", ours16as8, oracle, exact);
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(printer);

    CheckSerialForm(link8, rgb, ours8);
    CheckExceptionChain(link16);
    CheckProfileBytes(specs[1]);

    free(rgb);
    free(ours8);
    free(ours16as8);
    free(ours16);
    free(oracle);
    free(exact);
    VhFreeVhLink8Ref(link8);
    VhFreeVhLink16Ref(link16);
    VhFreeVhTrafoRef(chain);
    VhFreeFileSpecRef(specs[0]);
    VhFreeFileSpecRef(specs[1]);
    if (gFailures) fprintf(stderr, "%d checks failed\n", gFailures);
    return gFailures ? 1 : 0;
}
