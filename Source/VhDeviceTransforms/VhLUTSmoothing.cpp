#include "VhLUTSmoothing.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhStatistics.h"
#include "VhTrafoList.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kLineMode = 10;

bool IsInner(int32_t coordinate, int32_t size)
{
    return coordinate >= 1 && coordinate <= size - 2;
}
} // namespace

void CalcLUTAverageDstVector::Init(int32_t mode, VhLutTrafo* lut)
{
    m_Mode = mode;
    m_Table = VhMatrix();
    m_GridSizes = VhRefArray<int32_t>();
    if (!lut) return;
    m_GridSizes = lut->GetGridSizes();
    const int32_t nodes = VhLutTrafo::NodeCountOf(m_GridSizes);
    m_Table = VhMatrix(lut->GetDstDim(0), nodes, lut->GetDstType(0));
    for (int32_t k = 0; k < nodes; ++k)
        m_Table.SetColumn(k, lut->GetNodeValue(k));
}

VhVector CalcLUTAverageDstVector::Calc(int32_t node)
{
    const int32_t n = m_GridSizes.GetCount();
    VhRefArray<int32_t> c;
    VhGridIndexToDigits(node, m_GridSizes, c);
    if (m_Mode < 0 || m_Mode > 4)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("smoothing mode %d is not one of 0 to 4", m_Mode).CStr());

    std::vector<VhRefArray<int32_t>> neighbours;
    auto along = [&](int32_t channel, int32_t step)
    {
        VhRefArray<int32_t> d = c;
        d[channel] += step;
        neighbours.push_back(d);
    };
    auto alongIfInner = [&](int32_t channel)
    {
        if (!IsInner(c.GetAt(channel), m_GridSizes.GetAt(channel))) return;
        along(channel, -1);
        along(channel, 1);
    };

    bool special = false;
    if (m_Mode == 2 && n == 3 && c.GetAt(0) == c.GetAt(1) && c.GetAt(1) == c.GetAt(2))
    {
        special = true;
        if (IsInner(c.GetAt(0), m_GridSizes.GetAt(0)))
            for (int32_t step : {-1, 1})
            {
                VhRefArray<int32_t> d = c;
                for (int32_t i = 0; i < 3; ++i)
                    d[i] += step;
                neighbours.push_back(d);
            }
    }
    else if (m_Mode == 3 && n == 3 && m_GridSizes.GetAt(1) == 2 * c.GetAt(1) + 1 &&
             m_GridSizes.GetAt(2) == 2 * c.GetAt(2) + 1)
    {
        special = true;
        alongIfInner(0);
    }
    else if (m_Mode == 4 && n >= 4)
    {
        special = true;
        for (int32_t i = 0; i < n; ++i)
            if (i != 3 && c.GetAt(i) != 0) special = false;
        if (special) alongIfInner(3);
    }
    if (!special)
        for (int32_t i = 0; i < n; ++i)
            alongIfInner(i);

    if (neighbours.empty()) return VhVector();
    VhMatrix selected(m_Table.GetRows(), static_cast<int32_t>(neighbours.size()),
                      m_Table.GetType());
    for (size_t k = 0; k < neighbours.size(); ++k)
        selected.SetColumn(static_cast<int32_t>(k),
                           m_Table.GetColumn(VhDigitsToGridIndex(m_GridSizes, neighbours[k])));
    VhVector mean = VhMatrixRowMeans(selected);
    mean.SetType(m_Table.GetType());
    return mean;
}

int32_t VhSmoothingModeOf(VhColorType srcType)
{
    if (srcType == VhMakeColorType('R', 'G', 'B', ' ')) return 2;
    if (srcType == VhMakeColorType('L', 'a', 'b', ' ') ||
        srcType == VhMakeColorType('L', 'u', 'v', ' ') ||
        srcType == VhMakeColorType('L', 'c', 's', ' '))
        return 3;
    if (VhColorTypeChannels(srcType) >= 4) return 4;
    return 0;
}

void VhSmoothLUT(VhLutTrafo* lut, int32_t mode, double threshold)
{
    if (!lut) return;
    if (mode == kLineMode)
    {
        VhSmoothLUTLines(lut);
        return;
    }
    const VhRefArray<int32_t>& sizes = lut->GetGridSizes();
    double step = 1.0;
    if (sizes.GetCount() > 0 && sizes.GetAt(0) >= 2)
        step = VhColorTypeScale(lut->GetDstType(0)) / (sizes.GetAt(0) - 1);
    if (mode == 0) mode = VhSmoothingModeOf(lut->GetSrcType());

    CalcLUTAverageDstVector average;
    average.Init(mode, lut);
    std::vector<std::pair<int32_t, VhVector>> changes;
    const int32_t nodes = lut->GetNodeCount();
    for (int32_t k = 0; k < nodes; ++k)
    {
        const VhVector avg = average.Calc(k);
        if (avg.GetSize() == 0) continue;
        const VhVector cur = lut->GetNodeValue(k);
        const double t = VhSubtractVectors(cur, avg).Norm() / step;
        if (t <= threshold) continue;
        const double w = std::exp(-(t - threshold) * (t - threshold));
        VhVector blended = VhAddVectors(VhScaleVector(w, cur), VhScaleVector(1.0 - w, avg));
        changes.emplace_back(k, std::move(blended));
    }
    for (const auto& [node, value] : changes)
        lut->SetNodeValue(node, value);
}

void VhSmoothLUTLines(VhLutTrafo* lut)
{
    if (!lut) return;
    const VhRefArray<int32_t> sizes = lut->GetGridSizes();
    const int32_t n = sizes.GetCount();
    const int32_t nodes = lut->GetNodeCount();
    const int32_t rows = lut->GetDstDim(0);
    const VhColorType type = lut->GetDstType(0);
    VhRefArray<int32_t> c;
    for (int32_t k = 0; k < nodes; ++k)
    {
        VhGridIndexToDigits(k, sizes, c);
        for (int32_t i = 0; i < n; ++i)
        {
            if (c.GetAt(i) != 0) continue;
            const int32_t length = sizes.GetAt(i);
            VhRefArray<int32_t> d = c;
            VhMatrix line(rows, length, type);
            for (int32_t j = 0; j < length; ++j)
            {
                d[i] = j;
                line.SetColumn(j, lut->GetNodeValue(VhDigitsToGridIndex(sizes, d)));
            }
            const VhMatrix smooth = VhSmoothMatrixRows(line);
            for (int32_t j = 0; j < length; ++j)
            {
                d[i] = j;
                lut->SetNodeValue(VhDigitsToGridIndex(sizes, d), smooth.GetColumn(j));
            }
        }
    }
}

void VhSmoothLUTTrafos(VhTrafo* trafo, int32_t mode, double threshold)
{
    if (!trafo) return;
    if (mode == 0) mode = VhSmoothingModeOf(trafo->GetSrcType());
    if (auto* lut = static_cast<VhLutTrafo*>(trafo->CastTo("VhLutTrafo")))
    {
        VhSmoothLUT(lut, mode, threshold);
        return;
    }
    if (auto* list = static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList")))
        for (int32_t i = 0; i < list->GetCount(); ++i)
            VhSmoothLUTTrafos(list->GetAt(i), mode, threshold);
}
