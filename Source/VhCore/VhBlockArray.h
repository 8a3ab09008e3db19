#pragma once

#include "VhError.h"
#include "VhRefArray.h"

#include <cstdint>

// A large array kept as a list of fixed-size blocks: growing appends blocks and never moves
// the elements already stored. Block size 0 means one block holding everything.
template <class T> class VhBlockArray
{
public:
    VhBlockArray() = default;
    VhBlockArray(const VhBlockArray&) = delete;
    VhBlockArray& operator=(const VhBlockArray&) = delete;

    ~VhBlockArray()
    {
        for (int32_t k = 0; k < m_Blocks.GetCount(); ++k)
            delete m_Blocks.GetAt(k);
    }

    int32_t GetCount() const { return m_Count; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBlockCount() const { return m_Blocks.GetCount(); }

    void SetBlockSize(int32_t n)
    {
        if (m_Count > 0) VH_THROW(VhUndefProc);
        m_BlockSize = n;
    }

    void Reserve(int32_t n)
    {
        int32_t b = m_BlockSize;
        int32_t k = m_Blocks.GetCount();
        if (b > 0)
        {
            int32_t d = static_cast<int32_t>((static_cast<int64_t>(n) + b - 1) / b);
            if (d < 0) d = 0;
            if (k > 0)
            {
                VhRefArray<T>* first = m_Blocks.GetAt(0);
                if (!first || first->GetCount() != b) VH_THROW(VhUndefProc);
            }
            if (k < d)
            {
                m_Blocks.SetCount(d);
                for (int32_t i = k; i < d; ++i)
                    m_Blocks.At(i) = NewBlock(b);
            }
            else if (k > d)
            {
                for (int32_t i = k - 1; i >= d; --i)
                {
                    delete m_Blocks.GetAt(i);
                    m_Blocks.At(i) = nullptr;
                }
                m_Blocks.SetCount(d);
            }
        }
        else if (k == 0)
        {
            m_Blocks.Append(NewBlock(n));
        }
        else
        {
            m_Blocks.At(0)->SetCount(n);
        }
    }

    void SetCount(int32_t n)
    {
        if (n == m_Count) return;
        Reserve(n);
        m_Count = n < 0 ? 0 : n;
    }

    T& At(int32_t i)
    {
        if (i < 0 || i >= m_Count) VH_THROW(VhIndexError);
        int32_t block = 0;
        int32_t offset = i;
        if (m_BlockSize > 0)
        {
            block = i / m_BlockSize;
            offset = i - block * m_BlockSize;
        }
        if (block >= m_Blocks.GetCount()) VH_THROW(VhIndexError);
        m_Blocks.MakeUnique();
        VhRefArray<T>* slots = m_Blocks.GetAt(block);
        if (!slots) VH_THROW(VhIndexError);
        return slots->At(offset);
    }

    // Growing access: an index beyond the end first extends the array to reach it.
    T& operator[](int32_t i)
    {
        if (i >= m_Count)
        {
            if (i == INT32_MAX) VH_THROW(VhIndexError);
            SetCount(i + 1);
        }
        return At(i);
    }

private:
    static VhRefArray<T>* NewBlock(int32_t n)
    {
        auto* block = new VhRefArray<T>(n);
        block->SetGrowthStep(0);
        return block;
    }

    int32_t m_Count = 0;
    int32_t m_BlockSize = 0;
    VhRefArray<VhRefArray<T>*> m_Blocks;
};
