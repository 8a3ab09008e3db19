/*
 * Keeps a matrix of doubles in one row-major buffer that copies share through an atomic count.
 * Allocate takes the buffer and its count from two caches, and ReleaseBuffer gives both back once
 * the last holder lets go. Members that write in place call Unshare before the first write, so
 * that no other matrix sees the change; Resize and the two Remove methods build a fresh matrix and
 * move it in. A matrix with a dimension of zero or less has a shape but no buffer, hence the many
 * tests of the data pointer. The free arithmetic functions leave their operands alone and return a
 * matrix of their own, which may share the operand's buffer when nothing changes.
 */
#include "VhMatrix.h"

#include "VhError.h"
#include "VhMathText.h"
#include "VhMemoryCache.h"
#include "VhObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>

namespace
{
// Compares the dimensions, not the element count: 2 x 3 and 3 x 2 are refused. The types may
// differ.
void CheckSameShape(const VhMatrix& a, const VhMatrix& b)
{
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("matrices of %d x %d and %d x %d", a.GetRows(),
                                                     a.GetCols(), b.GetRows(), b.GetCols())
                                        .CStr());
}

// Out of line, so the callers' frames hold no message and the sanitizers need not guard them.
[[noreturn, gnu::cold]] void ThrowLineIndexError(const char* line, int32_t index, int32_t count)
{
    VH_THROW_MSG(VhIndexError,
                 VhString::Format("%s %d outside 0..%d", line, index, count - 1).CStr());
}
} // namespace

VhMatrix::VhMatrix(int32_t rows, int32_t cols, VhColorType type)
{
    m_Type = type;
    Allocate(rows, cols);
}

// Reads element by element through the source's Get, so the source need not store its values as
// this class does.
VhMatrix::VhMatrix(const VhMatrixData& source)
{
    m_Type = source.GetType();
    Allocate(source.GetRows(), source.GetCols());
    for (int32_t r = 0; m_Data && r < m_Rows; ++r)
        for (int32_t c = 0; c < m_Cols; ++c)
            (*this)(r, c) = source.Get(r, c);
}

// A vector of n values becomes an n x 1 column, whose layout equals the vector's, so one block
// copy is enough.
VhMatrix::VhMatrix(const VhVector& v)
{
    m_Type = v.GetType();
    Allocate(v.GetSize(), 1);
    if (m_Data) std::memcpy(m_Data, v.GetData(), sizeof(double) * m_Rows);
}

VhMatrix::VhMatrix(const VhMatrix& other)
    : VhMatrixData(), m_Shared(other.m_Shared), m_Data(other.m_Data), m_Type(other.m_Type),
      m_Rows(other.m_Rows), m_Cols(other.m_Cols)
{
    // No element is copied here; the new matrix is one more holder of the buffer until one of them
    // calls Unshare.
    if (m_Shared) VhAtomicIncrement(m_Shared);
}

VhMatrix::VhMatrix(VhMatrix&& other) noexcept : VhMatrixData()
{
    MoveFrom(other);
}

VhMatrix::~VhMatrix()
{
    ReleaseBuffer();
}

VhMatrix& VhMatrix::operator=(const VhMatrix& other)
{
    if (this == &other) return *this;
    // Equal pointers mean the buffer is already shared or both matrices have none, so the count
    // must stay as it is.
    if (m_Data != other.m_Data)
    {
        if (other.m_Shared) VhAtomicIncrement(other.m_Shared);
        // Must come before the new shape is stored: ReleaseBuffer works out the buffer's size from
        // the old m_Rows and m_Cols.
        ReleaseBuffer();
        m_Shared = other.m_Shared;
        m_Data = other.m_Data;
    }
    m_Type = other.m_Type;
    m_Rows = other.m_Rows;
    m_Cols = other.m_Cols;
    return *this;
}

VhMatrix& VhMatrix::operator=(VhMatrix&& other) noexcept
{
    if (this != &other)
    {
        // MoveFrom overwrites the pointers without releasing them, so the old buffer has to go
        // first.
        ReleaseBuffer();
        MoveFrom(other);
    }
    return *this;
}

// Expects no buffer of its own; leaves other as an empty 0 x 0 matrix.
void VhMatrix::MoveFrom(VhMatrix& other) noexcept
{
    m_Shared = other.m_Shared;
    m_Data = other.m_Data;
    m_Type = other.m_Type;
    m_Rows = other.m_Rows;
    m_Cols = other.m_Cols;
    other.m_Shared = nullptr;
    other.m_Data = nullptr;
    other.m_Type = 0;
    other.m_Rows = 0;
    other.m_Cols = 0;
}

// For results that are written completely: the elements hold whatever the cached buffer held
// before, so each must be set before it is read.
VhMatrix VhMatrix::Unfilled(int32_t rows, int32_t cols, VhColorType type)
{
    VhMatrix m;
    m.m_Type = type;
    m.Allocate(rows, cols, false);
    return m;
}

// A buffer, zeroed unless asked not to, when both dimensions are positive; expects no buffer of
// its own.
void VhMatrix::Allocate(int32_t rows, int32_t cols, bool zero)
{
    m_Rows = rows;
    m_Cols = cols;
    // The shape is kept even without a buffer, so a 3 x 0 matrix still reports three rows.
    if (rows <= 0 || cols <= 0) return;
    // Multiplied in 64 bits, as 50000 x 50000 = 2,500,000,000 would overflow an int32_t. The limit
    // below also keeps the plain 32-bit m_Rows * m_Cols in ReleaseBuffer in range.
    const int64_t count = static_cast<int64_t>(rows) * cols;
    if (count > INT32_MAX)
        VH_THROW_MSG(
            VhMemFullErr,
            VhString::Format("matrix of %d x %d elements is too large", rows, cols).CStr());
    double* data = VhMatrixDataCache().Take(static_cast<uint32_t>(count));
    int32_t* shared = nullptr;
    try
    {
        shared = VhMatrixCountCache().Take(1);
    }
    catch (...)
    {
        // The members do not own the data yet, so no destructor would return it if taking the
        // count fails.
        VhMatrixDataCache().Give(data, static_cast<uint32_t>(count));
        throw;
    }
    *shared = 1;
    // All bits 0 is 0.0; one call instead of a loop over every element.
    if (zero) std::memset(data, 0, sizeof(double) * static_cast<size_t>(count));
    // Stored only once both blocks are held, so a failure above never leaves a data pointer
    // without its count.
    m_Data = data;
    m_Shared = shared;
}

// Drops one hold on the buffer; the holder that brings the count to 0 returns both blocks. The
// size handed back must equal the one taken, so m_Rows and m_Cols must still describe the buffer.
// Calling it again does nothing, as the pointers are null by then.
void VhMatrix::ReleaseBuffer() noexcept
{
    if (m_Shared && VhAtomicDecrement(m_Shared) == 0)
    {
        VhMatrixDataCache().Give(m_Data, static_cast<uint32_t>(m_Rows * m_Cols));
        VhMatrixCountCache().Give(m_Shared, 1);
    }
    m_Shared = nullptr;
    m_Data = nullptr;
}

// Gives this matrix a buffer of its own before a write. Pointers into the old buffer must be
// fetched again afterwards, since the elements may have moved.
void VhMatrix::Unshare()
{
    // One plain read of the count: a buffer held by us alone cannot gain a sharer meanwhile, as
    // only its holders can copy it.
    if (!m_Shared || std::atomic_ref<int32_t>(*m_Shared).load(std::memory_order_acquire) <= 1)
        return;
    // The move below drops our hold on the old buffer. Should the other holders have let go in the
    // meantime, that release is the last one and returns it.
    VhMatrix copy(m_Rows, m_Cols, m_Type);
    std::memcpy(copy.m_Data, m_Data, sizeof(double) * Count());
    *this = std::move(copy);
}

VhMatrix& VhMatrix::Assign(const VhMatrixData& source)
{
    // Built aside, so the source may be this matrix or share its buffer.
    VhMatrix fresh(source);
    *this = std::move(fresh);
    return *this;
}

// Keeps the upper left part common to both shapes and sets the rest to 0: from 2 x 3 to 3 x 2 the
// first two columns of both rows stay and the third row is zero. With an unchanged shape it
// returns at once and the buffer may still be shared, so callers that write next must call Unshare
// themselves.
void VhMatrix::Resize(int32_t rows, int32_t cols)
{
    if (rows == m_Rows && cols == m_Cols) return;
    VhMatrix fresh(rows, cols, m_Type);
    if (fresh.m_Data && m_Data)
    {
        const int32_t keepRows = std::min(rows, m_Rows);
        const int32_t keepCols = std::min(cols, m_Cols);
        for (int32_t r = 0; r < keepRows; ++r)
            std::memcpy(&fresh(r, 0), &(*this)(r, 0), sizeof(double) * keepCols);
    }
    *this = std::move(fresh);
}

void VhMatrix::CheckIndex(int32_t row, int32_t col) const
{
    if (row < 0 || row >= m_Rows || col < 0 || col >= m_Cols || !m_Data)
        VH_THROW_MSG(VhIndexError, VhString::Format("element (%d, %d) outside a %d x %d matrix",
                                                    row, col, m_Rows, m_Cols)
                                       .CStr());
}

double VhMatrix::Get(int32_t row, int32_t col) const
{
    CheckIndex(row, col);
    return (*this)(row, col);
}

// The index is checked before Unshare, so a bad one costs no copy. Use the reference before the
// matrix is copied or reshaped: a later copy shares the buffer, and a write through the old
// reference would show in both.
double& VhMatrix::GetRef(int32_t row, int32_t col)
{
    CheckIndex(row, col);
    Unshare();
    return (*this)(row, col);
}

// Writes the values row by row, after the header of rows, columns and type that Parse expects
// under the same flags. A caller's format must take exactly one double and bring its own
// separator, as the default does with its trailing space.
VhString& VhMatrix::Format(VhString& out, const char* format, int32_t flags) const
{
    std::string text;
    if (!(flags & NoHeader))
    {
        text += VhString::Format("%d %d %d ", m_Rows, m_Cols, m_Type).CStr();
        if (flags & LineBreaks) text += '\n';
    }
    for (int32_t r = 0; r < m_Rows; ++r)
    {
        for (int32_t c = 0; c < m_Cols; ++c)
            text += VhString::Format(format ? format : "%f ", Get(r, c)).CStr();
        if (flags & LineBreaks) text += '\n';
    }
    out = VhString(text.data(), static_cast<int32_t>(text.size()));
    return out;
}

// Reads the layout Format writes. With NoHeader the text must fill the matrix's present shape, and
// the type stays. Values are stored as they are read, so an exception at a later value leaves the
// earlier ones in place. Text after the last value is not looked at.
void VhMatrix::Parse(const VhString& text, int32_t flags)
{
    const char* p = text.CStr();
    const int32_t length = text.Length();
    int32_t pos = 0;
    if (!(flags & NoHeader))
    {
        int32_t header[3] = {};
        for (int32_t& field : header)
        {
            int32_t consumed = 0;
            if (!VhScanInt(p + pos, field, consumed))
                VH_THROW_MSG(VhFormatErr, "matrix text without the header rows, cols and type");
            pos += consumed;
        }
        // Every value takes at least one character, so a header that announces more values than
        // the text holds characters is corrupt; refused before anything is allocated.
        const int64_t count =
            header[0] > 0 && header[1] > 0 ? static_cast<int64_t>(header[0]) * header[1] : 0;
        if (count > length - pos)
            VH_THROW_MSG(VhFormatErr, VhString::Format("matrix text too short for %d x %d values",
                                                       header[0], header[1])
                                          .CStr());
        Resize(header[0], header[1]);
        m_Type = header[2];
    }
    // Needed even after Resize, which leaves a shared buffer alone when the shape does not change.
    Unshare();
    for (int32_t r = 0; m_Data && r < m_Rows; ++r)
    {
        for (int32_t c = 0; c < m_Cols; ++c)
        {
            double value = 0.0;
            int32_t consumed = 0;
            if (pos >= length || !VhScanFloat(p + pos, value, consumed))
                VH_THROW_MSG(
                    VhFormatErr,
                    VhString::Format("matrix value (%d, %d) missing or malformed", r, c).CStr());
            (*this)(r, c) = value;
            pos += consumed;
        }
    }
}

VhVector VhMatrix::GetRow(int32_t r) const
{
    if (r < 0 || r >= m_Rows) ThrowLineIndexError("row", r, m_Rows);
    VhVector row(m_Cols, m_Type);
    for (int32_t c = 0; m_Data && c < m_Cols; ++c)
        row[c] = (*this)(r, c);
    return row;
}

VhVector VhMatrix::GetColumn(int32_t c) const
{
    if (c < 0 || c >= m_Cols) ThrowLineIndexError("column", c, m_Cols);
    VhVector column(m_Rows, m_Type);
    // Neighbours in a column lie m_Cols elements apart in the row-major buffer.
    for (int32_t r = 0; m_Data && r < m_Rows; ++r)
        column[r] = m_Data[c + r * m_Cols];
    return column;
}

void VhMatrix::SetRow(int32_t r, const VhVector& v)
{
    // Checked before Unshare, so a refused call neither copies the buffer nor changes a value.
    if (r < 0 || r >= m_Rows || v.GetSize() != m_Cols)
        VH_THROW_MSG(VhIndexError, VhString::Format("row %d of %d values into a %d x %d matrix", r,
                                                    v.GetSize(), m_Rows, m_Cols)
                                       .CStr());
    Unshare();
    for (int32_t c = 0; m_Data && c < m_Cols; ++c)
        (*this)(r, c) = v[c];
}

void VhMatrix::SetColumn(int32_t c, const VhVector& v)
{
    if (c < 0 || c >= m_Cols || v.GetSize() != m_Rows)
        VH_THROW_MSG(VhIndexError, VhString::Format("column %d of %d values into a %d x %d matrix",
                                                    c, v.GetSize(), m_Rows, m_Cols)
                                       .CStr());
    Unshare();
    if (!m_Data) return;
    const double* from = v.GetData();
    for (int32_t r = 0; r < m_Rows; ++r)
        m_Data[c + r * m_Cols] = from[r];
}

void VhMatrix::AssignVector(const VhVector& v)
{
    ReleaseBuffer();
    VhMatrix column(v);
    *this = std::move(column);
}

// Removing the only row leaves a matrix of 0 rows that keeps its column count and has no buffer.
void VhMatrix::RemoveRow(int32_t r)
{
    if (r < 0 || r >= m_Rows) ThrowLineIndexError("row", r, m_Rows);
    VhMatrix fresh(m_Rows - 1, m_Cols, m_Type);
    // The target row advances only for rows that are kept: without row 1 of three, row 0 goes to 0
    // and row 2 to 1.
    for (int32_t i = 0, to = 0; fresh.m_Data && i < m_Rows; ++i)
        if (i != r) std::memcpy(&fresh(to++, 0), &(*this)(i, 0), sizeof(double) * m_Cols);
    *this = std::move(fresh);
}

void VhMatrix::RemoveColumn(int32_t c)
{
    if (c < 0 || c >= m_Cols) ThrowLineIndexError("column", c, m_Cols);
    VhMatrix fresh(m_Rows, m_Cols - 1, m_Type);
    for (int32_t r = 0; fresh.m_Data && r < m_Rows; ++r)
        for (int32_t i = 0, to = 0; i < m_Cols; ++i)
            if (i != c) fresh(r, to++) = (*this)(r, i);
    *this = std::move(fresh);
}

// Expects rows * cols further arguments in row order, each a double: write 1.0, not 1, since an
// int read as a double is undefined behaviour.
void VhMatrix::SetValues(int32_t rows, int32_t cols, ...)
{
    Resize(rows, cols);
    Unshare();
    va_list args;
    va_start(args, cols);
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] = va_arg(args, double);
    va_end(args);
}

void VhMatrix::Fill(double value)
{
    Unshare();
    std::fill(m_Data, m_Data + Count(), value);
}

// The shape stays; a matrix that is not square gets ones where row and column agree and zeros
// elsewhere.
void VhMatrix::SetIdentity()
{
    Unshare();
    for (int32_t r = 0; m_Data && r < m_Rows; ++r)
        for (int32_t c = 0; c < m_Cols; ++c)
            (*this)(r, c) = r == c ? 1.0 : 0.0;
}

// A NaN fails both comparisons and stays as it is.
void VhMatrix::Clip(double low, double high)
{
    Unshare();
    for (int32_t i = 0; i < Count(); ++i)
    {
        if (m_Data[i] < low)
            m_Data[i] = low;
        else if (m_Data[i] > high)
            m_Data[i] = high;
    }
}

VhMatrix& VhMatrix::AddScalar(double x)
{
    Unshare();
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] += x;
    return *this;
}

VhMatrix& VhMatrix::SubtractScalar(double x)
{
    Unshare();
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] -= x;
    return *this;
}

VhMatrix& VhMatrix::Scale(double f)
{
    Unshare();
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] *= f;
    return *this;
}

// Divides each element itself, while VhDivideMatrix multiplies by 1 / d, so the last bits can
// differ: 49 / 49 is 1, but 49 * (1.0 / 49) falls just below it.
VhMatrix& VhMatrix::Divide(double d)
{
    if (d == 0.0) VH_THROW_MSG(VhDivZero, "matrix divided by 0");
    Unshare();
    for (int32_t i = 0; i < Count(); ++i)
        m_Data[i] /= d;
    return *this;
}

// A 0 x 0 matrix stays as it is, whatever the shape of m. Otherwise the product is built apart
// before it replaces this matrix, so m may be this matrix itself.
VhMatrix& VhMatrix::MultiplyBy(const VhMatrix& m)
{
    if (m_Rows == 0 && m_Cols == 0) return *this;
    *this = VhMultiplyMatrices(*this, m);
    return *this;
}

double VhMatrix::Sum() const
{
    double sum = 0.0;
    for (int32_t i = 0; i < Count(); ++i)
        sum += m_Data[i];
    return sum;
}

double VhMatrix::Mean() const
{
    return Count() > 0 ? Sum() / Count() : 0.0;
}

namespace
{
// The first element in row order that no later one beats.
template <typename F> double FindElement(const double* data, int32_t count, F better)
{
    // There is no first element to start from, so Min, Max and MaxAbsValue throw on an empty
    // matrix, whereas Mean answers 0.
    if (count == 0) VH_THROW_MSG(VhDimMismatch, "empty matrix");
    double best = data[0];
    // Comparisons with NaN are false: a NaN in first place is the result, and one further on is
    // passed over.
    for (int32_t i = 1; i < count; ++i)
        if (better(data[i], best)) best = data[i];
    return best;
}
} // namespace

double VhMatrix::Min() const
{
    return FindElement(m_Data, Count(), [](double a, double b) { return a < b; });
}

double VhMatrix::Max() const
{
    return FindElement(m_Data, Count(), [](double a, double b) { return a > b; });
}

// Returns the element with its sign, not its magnitude: -3 for the values 2 and -3. Of 3 and -3
// the one that comes first wins.
double VhMatrix::MaxAbsValue() const
{
    return FindElement(m_Data, Count(),
                       [](double a, double b) { return std::fabs(a) > std::fabs(b); });
}

bool VhMatrix::IsZero(double tol) const
{
    // Written as a negated <= so that a NaN counts as not zero; a plain > would let it pass.
    // IsDiagonal and IsScalar do the same.
    for (int32_t i = 0; i < Count(); ++i)
        if (!(std::fabs(m_Data[i]) <= tol)) return false;
    return true;
}

bool VhMatrix::IsDiagonal(double tol) const
{
    if (m_Rows != m_Cols) return false;
    for (int32_t r = 0; m_Data && r < m_Rows; ++r)
        for (int32_t c = 0; c < m_Cols; ++c)
            if (r != c && !(std::fabs((*this)(r, c)) <= tol)) return false;
    return true;
}

bool VhMatrix::IsScalar(double tol) const
{
    if (!IsDiagonal(tol)) return false;
    // Each entry is compared with the first, not with its neighbour, so small steps cannot add up:
    // with tol 0.1 the diagonal 1.0, 1.08, 1.16 fails at the third entry.
    for (int32_t i = 1; m_Data && i < m_Rows; ++i)
        if (!(std::fabs((*this)(i, i) - (*this)(0, 0)) <= tol)) return false;
    return true;
}

// Unlike the other tests it is false without a buffer. Only the first diagonal entry is compared
// with 1, the rest with that entry, so they may lie up to twice tol from 1: 1.08 and 1.16 pass
// with tol 0.1.
bool VhMatrix::IsIdentity(double tol) const
{
    return m_Data && IsScalar(tol) && std::fabs((*this)(0, 0) - 1.0) <= tol;
}

// Exact comparison without a tolerance; the types are not compared. A NaN makes a matrix unequal
// even to itself, which a shortcut for shared buffers would change.
bool VhMatricesEqual(const VhMatrix& a, const VhMatrix& b)
{
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols()) return false;
    if (!a.GetData() || !b.GetData()) return a.GetData() == b.GetData();
    const int32_t count = a.GetRows() * a.GetCols();
    for (int32_t i = 0; i < count; ++i)
        if (!(a.GetData()[i] == b.GetData()[i])) return false;
    return true;
}

VhMatrix VhAddMatrices(const VhMatrix& a, const VhMatrix& b)
{
    CheckSameShape(a, b);
    // The result takes the type of a; that of b is ignored. Subtraction does the same.
    VhMatrix result(a.GetRows(), a.GetCols(), a.GetType());
    for (int32_t r = 0; result.GetData() && r < a.GetRows(); ++r)
        for (int32_t c = 0; c < a.GetCols(); ++c)
            result(r, c) = a(r, c) + b(r, c);
    return result;
}

VhMatrix VhSubtractMatrices(const VhMatrix& a, const VhMatrix& b)
{
    CheckSameShape(a, b);
    VhMatrix result(a.GetRows(), a.GetCols(), a.GetType());
    for (int32_t r = 0; result.GetData() && r < a.GetRows(); ++r)
        for (int32_t c = 0; c < a.GetCols(); ++c)
            result(r, c) = a(r, c) - b(r, c);
    return result;
}

VhMatrix VhMultiplyMatrices(const VhMatrix& a, const VhMatrix& b)
{
    if (a.GetCols() != b.GetRows())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("product of %d x %d and %d x %d matrices", a.GetRows(),
                                      a.GetCols(), b.GetRows(), b.GetCols())
                         .CStr());
    const int32_t rows = a.GetRows();
    const int32_t inner = a.GetCols();
    const int32_t cols = b.GetCols();
    // Starts at zero, which the += below relies on; a matrix from Unfilled would not do. The type
    // of a is not passed on.
    VhMatrix result(rows, cols);
    // With an inner dimension of 0 the sums are empty: 2 x 0 times 0 x 3 gives a 2 x 3 matrix of
    // zeros.
    if (!result.GetData() || !a.GetData() || !b.GetData()) return result;
    // Row by row, so that each element still sums its products in the order k = 0, 1, ...
    for (int32_t i = 0; i < rows; ++i)
    {
        double* out = &result(i, 0);
        for (int32_t k = 0; k < inner; ++k)
        {
            // For rows (1, 2), (3, 4) times (5, 6), (7, 8), output row 0 is (5, 6) after k = 0 and
            // (19, 22) after k = 1. A zero factor is not skipped, so an infinity or NaN in b still
            // reaches the result.
            const double aik = a(i, k);
            const double* bk = b.GetData() + static_cast<ptrdiff_t>(k) * cols;
            for (int32_t j = 0; j < cols; ++j)
                out[j] += aik * bk[j];
        }
    }
    return result;
}

VhMatrix VhTransposeMatrix(const VhMatrix& m)
{
    VhMatrix result(m.GetCols(), m.GetRows());
    for (int32_t r = 0; result.GetData() && r < m.GetRows(); ++r)
        for (int32_t c = 0; c < m.GetCols(); ++c)
            result(c, r) = m(r, c);
    return result;
}

VhVector VhMultiplyMatrixVector(const VhMatrix& m, const VhVector& v)
{
    if (v.GetSize() != m.GetCols())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d x %d matrix times a vector of %d",
                                                     m.GetRows(), m.GetCols(), v.GetSize())
                                        .CStr());
    VhVector result(m.GetRows(), m.GetType());
    for (int32_t i = 0; m.GetData() && i < m.GetRows(); ++i)
    {
        double sum = 0.0;
        for (int32_t j = 0; j < m.GetCols(); ++j)
            sum += m(i, j) * v[j];
        result[i] = sum;
    }
    return result;
}

// Adds x * v[r] to every element of row r, so each column receives the same scaled vector.
VhMatrix VhAddScaledVectorToColumns(const VhMatrix& m, double x, const VhVector& v)
{
    if (v.GetSize() != m.GetRows())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("vector of %d added to columns of %d",
                                                     v.GetSize(), m.GetRows())
                                        .CStr());
    VhMatrix result(m.GetRows(), m.GetCols(), m.GetType());
    for (int32_t r = 0; result.GetData() && r < m.GetRows(); ++r)
        for (int32_t c = 0; c < m.GetCols(); ++c)
            result(r, c) = m(r, c) + x * v[r];
    return result;
}

namespace
{
// Input and output have the same shape and row-major layout, so one flat index serves both.
template <typename F> VhMatrix MapElements(const VhMatrix& m, F f)
{
    VhMatrix result(m.GetRows(), m.GetCols(), m.GetType());
    const int32_t count = result.GetData() ? m.GetRows() * m.GetCols() : 0;
    double* out = count ? &result(0, 0) : nullptr;
    for (int32_t i = 0; i < count; ++i)
        out[i] = f(m.GetData()[i]);
    return result;
}
} // namespace

VhMatrix VhAddScalarToMatrix(const VhMatrix& m, double x)
{
    // Returns a copy that shares m's buffer, so nothing is computed or allocated for a zero
    // summand.
    if (x == 0.0 || !m.GetData()) return m;
    return MapElements(m, [x](double e) { return e + x; });
}

VhMatrix VhSubtractScalarFromMatrix(const VhMatrix& m, double x)
{
    // Adding -x gives the same rounded result as subtracting x.
    return VhAddScalarToMatrix(m, -x);
}

VhMatrix VhScaleMatrix(double f, const VhMatrix& m)
{
    if (f == 1.0 || !m.GetData()) return m;
    return MapElements(m, [f](double e) { return f * e; });
}

VhMatrix VhScaleMatrix(const VhMatrix& m, double f)
{
    return VhScaleMatrix(f, m);
}

VhMatrix VhDivideMatrix(const VhMatrix& m, double d)
{
    if (d == 0.0) VH_THROW_MSG(VhDivZero, "matrix divided by 0");
    if (d == 1.0) return m;
    // One division for the whole matrix, then a product per element.
    return VhScaleMatrix(1.0 / d, m);
}

// Raises each element by itself and is no repeated matrix product: (1, 2), (3, 4) with e = 2 gives
// (1, 4), (9, 16). A negative element with a fractional exponent gives NaN.
VhMatrix VhPowMatrix(const VhMatrix& m, double e)
{
    if (e == 1.0 || !m.GetData()) return m;
    return MapElements(m, [e](double x) { return std::pow(x, e); });
}
