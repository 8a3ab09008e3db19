#pragma once

#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>

// The shape of a colour lookup grid in memory owned by someone else, with the conversion of its
// node values between the stored form (8-bit, 16-bit or double) and doubles 0..1. Node n holds
// output-count values from value n x output count; the last input channel varies fastest.
// Copies share the grid sizes (copy on write) and point to the same data.
class VhCLUT
{
public:
    static constexpr int32_t Precision8 = 1;
    static constexpr int32_t Precision16 = 2;
    static constexpr int32_t PrecisionDouble = 8;

    VhCLUT();

    void Init();
    void SetInputCount(int32_t n);
    int32_t GetInputCount() const { return m_GridSizes.GetCount(); }
    void SetGridSize(int32_t channel, int32_t size);
    int32_t GetGridSize(int32_t channel) const;
    void SetGridSizes(const VhRefArray<int32_t>& sizes);
    const VhRefArray<int32_t>& GetGridSizes() const { return m_GridSizes; }
    // 0 without input channels; VhMemFullErr beyond 32 bits.
    int32_t GetNodeCount() const;
    void SetOutputCount(int32_t n) { m_OutputCount = n; }
    int32_t GetOutputCount() const { return m_OutputCount; }
    // Bytes per stored value: 1, 2 or 8.
    void SetPrecision(int32_t precision) { m_Precision = precision; }
    int32_t GetPrecision() const { return m_Precision; }
    // Nothing is freed or copied.
    void SetData(void* data) { m_Data = data; }
    void* GetData() const { return m_Data; }

    int32_t NodeIndex(const VhRefArray<int32_t>& coordinates) const;
    void NodeCoordinates(int32_t node, VhRefArray<int32_t>& coordinates) const;
    void GetNodeBytes(int32_t node, uint8_t* out) const;
    void GetNodeWords(int32_t node, uint16_t* out) const;
    void SetNodeBytes(int32_t node, const uint8_t* values);
    void SetNodeWords(int32_t node, const uint16_t* values);
    // Doubles 0..1 (8-bit / 255, 16-bit / 65535, doubles as stored) into a vector that already
    // holds at least the output count; another precision leaves it untouched.
    void GetNode(int32_t node, VhVector& out) const;
    // 8-bit and 16-bit values are clipped to 0..1 and truncated; doubles are stored as they are.
    void SetNode(int32_t node, const VhVector& values);

private:
    // The node's first value; checks the node, the precision and the data.
    template <class T> T* Node(int32_t node, int32_t precision) const;
    void CheckVector(const VhVector& v) const;
    void CountNodes();

    int32_t m_OutputCount = 0;
    VhRefArray<int32_t> m_GridSizes;
    // The product of the grid sizes, kept with them: every node read checks its index against it.
    // Beyond 32 bits it stops at INT32_MAX + 1, which GetNodeCount refuses.
    int64_t m_NodeCount = 0;
    int32_t m_Precision = 0;
    void* m_Data = nullptr;
};
