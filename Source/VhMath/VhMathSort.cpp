/*
 * Supplies the count, compare and swap steps through which a sort class orders a vector, a key
 * vector with its companion, or the columns of a matrix, working in place on objects the caller
 * owns.
 */
#include "VhMathSort.h"

namespace
{
// A NaN on either side makes both tests false, so it compares as equal to everything.
int32_t CompareValues(double a, double b)
{
    if (a < b) return -1;
    return a > b ? 1 : 0;
}
} // namespace

int32_t VhSortVector::Count()
{
    return m_Vector->GetSize();
}

int32_t VhSortVector::Compare(int32_t i, int32_t j)
{
    int32_t r = CompareValues(m_Vector->GetValue(i), m_Vector->GetValue(j));
    return m_Descending ? -r : r;
}

void VhSortVector::Swap(int32_t i, int32_t j)
{
    double& a = m_Vector->GetValueRef(i);
    double& b = m_Vector->GetValueRef(j);
    double t = a;
    a = b;
    b = t;
}

void VhSortRefVector::Swap(int32_t i, int32_t j)
{
    // The companion is checked first, so a short companion leaves both vectors unchanged.
    double& c = m_Companion->GetValueRef(i);
    double& d = m_Companion->GetValueRef(j);
    VhSortVector::Swap(i, j);
    double t = c;
    c = d;
    d = t;
}

int32_t VhSortMatrixColsByLength::Count()
{
    return m_Matrix->GetCols();
}

int32_t VhSortMatrixColsByLength::Compare(int32_t i, int32_t j)
{
    return CompareValues(m_Matrix->GetColumn(i).Norm(), m_Matrix->GetColumn(j).Norm());
}

void VhSortMatrixColsByLength::Swap(int32_t i, int32_t j)
{
    // Column i is overwritten next, so its old values are held here for column j.
    VhVector a = m_Matrix->GetColumn(i);
    m_Matrix->SetColumn(i, m_Matrix->GetColumn(j));
    m_Matrix->SetColumn(j, a);
}
