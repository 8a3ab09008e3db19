// Tag elements come from profile files of any origin: any bytes must read into a tag and give
// their typed values, text and summary or end in a VhError, never a crash or a read outside the
// data; and every tag must write back the bytes it was read from. LUT tags also become transform
// chains that are evaluated at the corners and the centre of their input range.
#include "VhBuffer.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhICCLutTrafo.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhTrafoList.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// At most 16 corners and the centre, so wide tables stay quick.
void Evaluate(VhTrafoList& chain, int32_t inputs)
{
    // The shift gives 2 corners for 1 input, 8 for 3 and 16 for 4 or more. The loop runs one step
    // further, and that last k stands for the centre.
    const int32_t corners = 1 << std::min(inputs, 4);
    for (int32_t k = 0; k <= corners; ++k)
    {
        VhVector in(inputs);
        // Bit c % 4 of k sets channel c to 0 or 1. With k = 5 (binary 101) channels 0 and 2 are 1,
        // and in a six-channel table channel 4 repeats channel 0.
        for (int32_t c = 0; c < inputs; ++c)
            in.GetValueRef(c) = k == corners ? 0.5 : (k >> (c % 4)) & 1;
        chain.Apply(in);
    }
}

void EvaluateChains(VhICCTag& tag)
{
    // The try sits inside the loop, so an error in one kind still lets the next one run, each with
    // a new chain.
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        try
        {
            VhTrafoList chain;
            if (auto* lut = static_cast<VhICCLutTag*>(tag.CastTo("VhICCLutTag")))
            {
                // Kind 0 takes Lab without the matrix, kind 1 gray with the matrix in front, kind
                // 2 gray without it. The stages are appended in the order the colour passes them.
                const VhColorType space = kind == 0 ? VhColorTypeLab : VhColorTypeGray;
                if (kind == 1) chain.Append(lut->CreateMatrixTrafo(), true);
                chain.Append(lut->CreateInputTrafo(space), true);
                chain.Append(lut->CreateLutTrafo(kind), true);
                chain.Append(lut->CreateOutputTrafo(space), true);
                Evaluate(chain, lut->GetInputChannels());
            }
            if (auto* lut4 = static_cast<VhICC4LutTag*>(tag.CastTo("VhICC4LutTag")))
            {
                lut4->BuildTrafoList(chain, kind);
                Evaluate(chain, lut4->GetInputChannels());
            }
        }
        catch (const VhError&)
        {
        }
    }
}

// Runs on the tag that was read and again on its clone. Printing comes first because the LUT
// branch below parses the printed text.
void Exercise(VhICCTag& tag)
{
    VhBuffer text;
    VhXStream out(&text, false);
    try
    {
        tag.Print(out);
    }
    catch (const VhError&)
    {
    }
    // Has its own try, so a print that throws does not keep the summary from running.
    try
    {
        tag.GetSummary();
    }
    catch (const VhError&)
    {
    }
    try
    {
        if (auto* curve = static_cast<VhICCCurveTag*>(tag.CastTo("VhICCCurveTag")))
        {
            VhVector values;
            curve->GetCurve(values, -1.0, 2.0);
        }
        if (auto* xyz = static_cast<VhICCXYZTag*>(tag.CastTo("VhICCXYZTag"))) xyz->GetXYZ();
        if (auto* table = static_cast<VhColorantTableTag*>(tag.CastTo("VhColorantTableTag")))
        {
            for (int32_t i = 0; i < table->GetCount(); ++i)
                table->GetPCSValue(i, VhColorTypeXYZ);
        }
        if (auto* psid =
                static_cast<VhICCSequenceIdentifierTag*>(tag.CastTo("VhICCSequenceIdentifierTag")))
        {
            for (int32_t i = 0; i < psid->GetCount(); ++i)
                psid->GetDescriptionTag(i)->GetText();
        }
        if (auto* lut = static_cast<VhICCLutTag*>(tag.CastTo("VhICCLutTag")))
        {
            VhICCLutTag reread(tag.GetSignature());
            reread.SetType(tag.GetType());
            // Passes the length explicitly, so the printed text needs no terminating zero.
            reread.SetFromText(VhString(
                reinterpret_cast<const char*>(text.GetData(nullptr)), int32_t(text.GetSize())));
            VhVector values;
            for (int64_t node = 0; node < lut->GetNodeCount(); ++node)
                lut->GetGridEntry(values, int32_t(node));
        }
        if (auto* lut4 = static_cast<VhICC4LutTag*>(tag.CastTo("VhICC4LutTag")))
        {
            for (int32_t kind = 0; kind < 3; ++kind)
                if (const uint8_t* first = lut4->GetElement(kind))
                {
                    // The curves put into this list are released here, one by one, after reading.
                    std::vector<VhICCTag*> curves;
                    lut4->ReadCurves(first, lut4->CurveCount(kind), curves);
                    for (VhICCTag* curve : curves)
                        curve->Release();
                }
            VhCLUT grid = lut4->GetGrid();
            // Sized to the grid's outputs before GetNode gets it.
            VhVector node(grid.GetOutputCount());
            for (int32_t k = 0; k < grid.GetNodeCount(); ++k)
                grid.GetNode(k, node);
        }
    }
    catch (const VhError&)
    {
    }
}
} // namespace

// The first four bytes are the tag signature, the rest is the element.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Eight bytes cover the signature and the element's type, so element[0] to element[3] exist.
    // The upper limit keeps the sizes within int32_t.
    if (size < 8 || size > (1u << 20)) return 0;
    // Big-endian: 41 32 42 30 gives 0x41324230. The casts come before the shifts so that a first
    // byte of 0x80 or more does not shift into the sign of an int.
    const uint32_t signature =
        (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
    const uint8_t* element = data + 4;
    const uint32_t elementSize = uint32_t(size - 4);
    const uint32_t type = (uint32_t(element[0]) << 24) | (uint32_t(element[1]) << 16) |
                          (uint32_t(element[2]) << 8) | element[3];

    // Both pointers live outside the try, so they can be released after an error too; copy stays
    // null if anything before or in Clone throws.
    VhICCTag* tag = CreateICCTag(type, signature);
    VhICCTag* copy = nullptr;
    try
    {
        VhBuffer stream(element, elementSize);
        tag->SetElementSize(int32_t(elementSize));
        tag->Read(stream);
        Exercise(*tag);
        EvaluateChains(*tag);
        copy = tag->Clone();
        Exercise(*copy);

        // Written only after all the reading calls, so the comparison also shows that they left
        // the tag's data unchanged.
        VhBuffer written;
        tag->Write(written);
        uint32_t count = 0;
        const uint8_t* bytes = written.GetData(&count);
        // The element again, its reserved word zero, then zero padding.
        std::vector<uint8_t> expected(element, element + elementSize);
        // The minimum keeps the range inside short elements: a size of 6 clears bytes 4 and 5, a
        // size of 4 clears nothing.
        std::fill(expected.begin() + 4, expected.begin() + std::min<uint32_t>(elementSize, 8), 0);
        // Rounds up to a multiple of four: 13 becomes 16, 12 stays.
        expected.resize((elementSize + 3) & ~3u, 0);
        // The sizes are compared first, so memcmp stays within both buffers. The abort is no
        // exception, so the catch below cannot hide a mismatch.
        if (count != expected.size() || std::memcmp(bytes, expected.data(), count) != 0)
            std::abort();
    }
    catch (const VhError&)
    {
    }
    if (copy) copy->Release();
    tag->Release();
    return 0;
}
