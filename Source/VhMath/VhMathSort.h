#pragma once

#include "VhMatrix.h"
#include "VhSort.h"
#include "VhVector.h"

#include <cstdint>

// Sorts the values of a vector in place (ascending unless descending is set). The vector is not
// owned and must outlive the sort object.
class VhSortVector : public VhSortClass
{
public:
    explicit VhSortVector(VhVector* vector, bool descending = false)
        : m_Vector(vector), m_Descending(descending)
    {
    }

    int32_t Count() override;
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

protected:
    VhVector* m_Vector;
    bool m_Descending;
};

// Sorts keys ascending and applies every swap to a companion vector too.
class VhSortRefVector : public VhSortVector
{
public:
    VhSortRefVector(VhVector* keys, VhVector* companion)
        : VhSortVector(keys, false), m_Companion(companion)
    {
    }

    void Swap(int32_t i, int32_t j) override;

private:
    VhVector* m_Companion;
};

// Orders the columns of a matrix by their Euclidean length, shortest first.
class VhSortMatrixColsByLength : public VhSortClass
{
public:
    explicit VhSortMatrixColsByLength(VhMatrix* matrix) : m_Matrix(matrix) {}

    int32_t Count() override;
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

private:
    VhMatrix* m_Matrix;
};
