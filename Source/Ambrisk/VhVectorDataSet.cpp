#include "VhVectorDataSet.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhString.h"

VhVectorDataSet* VhInitVectorDataSetFromMatrix(VhVectorDataSet* set, const VhMatrix* matrix)
{
    if (!set) return nullptr;
    if (matrix && matrix->GetCols() > 0)
    {
        set->type = matrix->GetType();
        set->sampleFunc = VhMatrixColumnSample;
        set->userData = const_cast<VhMatrix*>(matrix);
    }
    else
    {
        set->type = 0;
        set->sampleFunc = nullptr;
        set->userData = nullptr;
    }
    return set;
}

int32_t VhMatrixColumnSample(int32_t index, double* values, void* matrix)
{
    if (!matrix || !values) return VhArgErr;
    const VhMatrix& m = *static_cast<const VhMatrix*>(matrix);
    if (index < 0 || index >= m.GetCols())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("sample %d of a matrix of %d columns", index, m.GetCols()).CStr());
    for (int32_t row = 0; row < m.GetRows(); ++row)
        values[row] = m(row, index);
    return 0;
}

VhMatrix VhMatrixFromDataSet(int32_t count, const VhVectorDataSet* set)
{
    if (!set || !set->sampleFunc || count <= 0) return VhMatrix();
    const int32_t channels = VhColorTypeChannels(set->type);
    if (channels > VhVectorDataSetMaxChannels)
        throw VhError(VhDimMismatch,
                      VhString::Format("data set of type %s has %d channels (at most %d)",
                                       VhColorTypeName(set->type).CStr(), channels,
                                       VhVectorDataSetMaxChannels)
                          .CStr(),
                      "AmbrixTools", __LINE__);
    VhMatrix out(channels, count, set->type);
    double values[VhVectorDataSetMaxChannels] = {};
    int32_t delivered = 0;
    while (delivered < count)
    {
        if (set->sampleFunc(delivered, values, set->userData) != 0) break;
        for (int32_t row = 0; row < channels; ++row)
            out(row, delivered) = values[row];
        ++delivered;
    }
    if (delivered < count)
    {
        VhMatrix shortened(channels, delivered, set->type);
        for (int32_t col = 0; col < delivered; ++col)
            for (int32_t row = 0; row < channels; ++row)
                shortened(row, col) = out(row, col);
        return shortened;
    }
    return out;
}
