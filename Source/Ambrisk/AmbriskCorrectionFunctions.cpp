/*
 * Implements the correction part of the engine's C interface on top of ABXMeasurementCorrection.
 * The functions that answer a code reject a null handle with VhArgErr and do their work inside
 * AmbriskGuarded, so that exceptions become codes instead of crossing into C callers. Files and
 * keywords go through CorrectionCommand, whereas samples from memory are added to the sets
 * directly. The functions that read data back look at set 0 only.
 */
#include "ABXMeasurementCorrection.h"
#include "AmbriskEngineApi.h"
#include "AmbriskGuarded.h"
#include "MeasCoTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhVectorDataSet.h"

#include <cstring>
#include <algorithm>

namespace
{
// A void pointer may only be cast back to the type it was made from. VhNewVhCorrectionRef
// therefore has to return an ABXMeasurementCorrection pointer, not one to a base class.
ABXMeasurementCorrection* Correction(VhCorrectionRef ref)
{
    return static_cast<ABXMeasurementCorrection*>(ref);
}

// The text of set 0 in the format of the option "Format"; empty for any other format.
VhString CorrectionText(ABXMeasurementCorrection& correction)
{
    const VhColorChart& chart = correction.GetData().GetChart(0);
    // The format name is compared without regard to case, so "cxf" works, although the keyword
    // "Format" itself has to be spelled exactly.
    const VhString format = correction.GetOptions().GetString("Format", "CGATS");
    if (format.CompareNoCase("CGATS") == 0) return chart.WriteToString();
    if (format.CompareNoCase("CxF") == 0) return chart.ToCxFDocument().ToString();
    return VhString();
}

// Copies one column of a block into the caller's buffer of capacity values.
void CopyCorrectionSample(const VhMatrix& block, int32_t index, int32_t capacity, double* out)
{
    // A missing buffer or a capacity of zero means that the caller does not want this half of the
    // sample.
    if (capacity <= 0 || !out) return;
    const VhVector values = block.GetColumn(index);
    // Checked before the first write, so a short buffer stays untouched: 4 values with a capacity
    // of 3 throw. With a capacity of 8 only the first 4 places are written and the rest keep their
    // contents.
    if (capacity < values.GetSize())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("AmbriskCorrection: %d values do not fit into %d",
                                      values.GetSize(), capacity)
                         .CStr());
    for (int32_t i = 0; i < values.GetSize(); ++i)
        out[i] = values[i];
}
} // namespace

extern "C" VhCorrectionRef VhNewVhCorrectionRef(void)
{
    try
    {
        return new ABXMeasurementCorrection();
    }
    catch (...)
    {
        // Callers see a failed allocation or construction as null.
        return nullptr;
    }
}

extern "C" void VhFreeVhCorrectionRef(VhCorrectionRef correction)
{
    // The object is given up through Release, not delete; a null handle is ignored.
    if (correction) Correction(correction)->Release();
}

extern "C" int32_t VhCorrectionSetData(VhCorrectionRef correction, int32_t count,
                                       const VhVectorDataSet* device,
                                       const VhVectorDataSet* measured)
{
    if (!correction) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            // Both matrices are read with the same count, and completely, before the object is
            // touched. A failure while reading samples leaves the sets as they were.
            const VhColorChart chart(VhMatrixFromDataSet(count, device),
                                     VhMatrixFromDataSet(count, measured), nullptr);
            MeasCoLoad load;
            load.SetOption("AutoReorder", "0");
            load.SetOption("AddData", "");
            load.SetOption("AddFile", "");
            // Must be a reference, since the assignment below has to reach the object's own sets.
            // This path bypasses CorrectionCommand, so no option is stored.
            MeasCoData& data = Correction(correction)->GetData();
            data = load.AddChart(data, chart);
        });
}

extern "C" int32_t VhCorrectionGetDataInfo(VhCorrectionRef correction, int32_t* samples,
                                           int32_t* deviceChannels, int32_t* measuredChannels,
                                           int32_t* deviceType, int32_t* measuredType)
{
    if (!correction) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            const VhColorChart& chart = Correction(correction)->GetData().GetChart(0);
            const VhMatrix device = chart.GetData(VhColorClassDevice);
            const VhMatrix measured = chart.GetData(VhColorClassCIE);
            // Samples are columns and channels are rows. The larger count is taken so that a chart
            // with one empty half still reports its size: 0 device and 24 measured columns give
            // 24. Each result pointer may be null.
            if (samples) *samples = std::max(device.GetCols(), measured.GetCols());
            if (deviceChannels) *deviceChannels = device.GetRows();
            if (measuredChannels) *measuredChannels = measured.GetRows();
            if (deviceType) *deviceType = static_cast<int32_t>(device.GetType());
            if (measuredType) *measuredType = static_cast<int32_t>(measured.GetType());
        });
}

extern "C" int32_t VhCorrectionGetDataSample(VhCorrectionRef correction, int32_t index,
                                             int32_t deviceCapacity, int32_t measuredCapacity,
                                             double* deviceValues, double* measuredValues)
{
    if (!correction) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            const VhColorChart& chart = Correction(correction)->GetData().GetChart(0);
            // The device half is copied first; if the measured buffer then proves too small, the
            // device values have already been written although the call answers an error.
            CopyCorrectionSample(chart.GetData(VhColorClassDevice), index, deviceCapacity,
                                 deviceValues);
            CopyCorrectionSample(chart.GetData(VhColorClassCIE), index, measuredCapacity,
                                 measuredValues);
        });
}

extern "C" int32_t VhCorrectionReadData(VhCorrectionRef correction, VhFileSpecRef spec)
{
    if (!correction || !spec) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            // Going through the command also stores the path as the option "AddFile". Without a
            // progress function the tool runs with no callback.
            Correction(correction)->CorrectionCommand(
                "AddFile", static_cast<VhFileSpec*>(spec)->GetPath(), nullptr, nullptr);
        });
}

extern "C" int32_t VhCorrectionWriteData(VhCorrectionRef correction, VhFileSpecRef spec)
{
    if (!correction || !spec) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            Correction(correction)->CorrectionCommand(
                "SaveFile", static_cast<VhFileSpec*>(spec)->GetPath(), nullptr, nullptr);
        });
}

extern "C" void* VhCorrectionWriteToMemory(VhCorrectionRef correction, int32_t* length)
{
    // Cleared first, so that every null answer comes with a length of 0.
    if (length) *length = 0;
    if (!correction) return nullptr;
    try
    {
        const VhString text = CorrectionText(*Correction(correction));
        // An unknown "Format" ends here too: the caller gets null, not an error code.
        if (text.IsEmpty()) return nullptr;
        // The length leaves out the terminating zero, and the block has no room for one, so
        // callers must go by length and not treat the block as a C string.
        const int32_t size = text.Length();
        // The block passes to the caller, who returns it through VhFreeMemory.
        void* block = VhNewMemory(size);
        std::memcpy(block, text.CStr(), static_cast<size_t>(size));
        if (length) *length = size;
        return block;
    }
    catch (...)
    {
        // Null stands for every failure here.
        return nullptr;
    }
}

extern "C" int32_t VhDoCorrection(VhCorrectionRef correction, const char* keyword,
                                  const char* value, VhProgressFunc progress, void* userData)
{
    if (!correction) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            // The progress function is passed on as ProgressCallBack, which is declared with an
            // int result; the two types match only where int32_t is int.
            Correction(correction)->CorrectionCommand(keyword ? keyword : "", value ? value : "",
                                                      progress, userData);
        });
}
