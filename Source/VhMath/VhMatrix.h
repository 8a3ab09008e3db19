#pragma once

#include "VhVector.h"

#include <cstdint>

class VhProgress;

// The interface through which transforms take or give a matrix.
class VhMatrixData
{
public:
    virtual ~VhMatrixData() = default;
    virtual VhMatrixData& Assign(const VhMatrixData& source) = 0;
    virtual int32_t GetRows() const = 0;
    virtual int32_t GetCols() const = 0;
    virtual void Resize(int32_t rows, int32_t cols) = 0;
    // Both check the indices; GetRef makes the buffer private first.
    virtual double Get(int32_t row, int32_t col) const = 0;
    virtual double& GetRef(int32_t row, int32_t col) = 0;
    virtual VhColorType GetType() const = 0;
    virtual void SetType(VhColorType type) = 0;
};

// A rectangular block of doubles in row order, tagged with a colour type. As a colour set it holds
// one colour per column and one channel per row. Copies share one reference-counted buffer that is
// copied before the first write; a matrix with a non-positive dimension has no buffer.
class VhMatrix : public VhMatrixData
{
public:
    VhMatrix() = default;
    // The elements are 0.
    VhMatrix(int32_t rows, int32_t cols, VhColorType type = 0);
    // The elements are left unset, for a caller that writes every one before reading any: a large
    // result joined over the workers was zeroed first on the calling thread alone.
    static VhMatrix Unfilled(int32_t rows, int32_t cols, VhColorType type = 0);
    explicit VhMatrix(const VhMatrixData& source);
    // One column holding the vector.
    explicit VhMatrix(const VhVector& v);
    VhMatrix(const VhMatrix& other);
    VhMatrix(VhMatrix&& other) noexcept;
    ~VhMatrix() override;
    VhMatrix& operator=(const VhMatrix& other);
    VhMatrix& operator=(VhMatrix&& other) noexcept;

    VhMatrix& Assign(const VhMatrixData& source) override;
    int32_t GetRows() const override { return m_Rows; }
    int32_t GetCols() const override { return m_Cols; }
    // Elements inside the old shape keep their values, the others are 0.
    void Resize(int32_t rows, int32_t cols) override;
    double Get(int32_t row, int32_t col) const override;
    double& GetRef(int32_t row, int32_t col) override;
    VhColorType GetType() const override { return m_Type; }
    void SetType(VhColorType type) override { m_Type = type; }

    // Flag 1 leaves the header "rows cols type" out, flag 2 adds line breaks.
    static constexpr int32_t NoHeader = 1;
    static constexpr int32_t LineBreaks = 2;
    virtual VhString& Format(VhString& out, const char* format = nullptr, int32_t flags = 0) const;
    // Values are read in single precision; without a header the matrix keeps its shape and type.
    virtual void Parse(const VhString& text, int32_t flags = 0);

    // Raw access for inner loops over matrices the caller has just built or made unique: no bounds
    // check and no unsharing.
    const double* GetData() const { return m_Data; }
    double& operator()(int32_t row, int32_t col) { return m_Data[col + row * m_Cols]; }
    double operator()(int32_t row, int32_t col) const { return m_Data[col + row * m_Cols]; }
    void Unshare();

    VhVector GetRow(int32_t r) const;
    VhVector GetColumn(int32_t c) const;
    void SetRow(int32_t r, const VhVector& v);
    void SetColumn(int32_t c, const VhVector& v);
    void AssignVector(const VhVector& v);
    void RemoveRow(int32_t r);
    void RemoveColumn(int32_t c);

    // rows x cols double arguments, row by row.
    void SetValues(int32_t rows, int32_t cols, ...);
    void Fill(double value);
    void SetIdentity();
    void Clip(double low, double high);

    VhMatrix& AddScalar(double x);
    VhMatrix& SubtractScalar(double x);
    VhMatrix& Scale(double f);
    VhMatrix& Divide(double d);
    // this = this x m, of colour type 0.
    VhMatrix& MultiplyBy(const VhMatrix& m);

    double Sum() const;
    double Mean() const;
    double Min() const;
    double Max() const;
    double MaxAbsValue() const;
    bool IsZero(double tol) const;
    bool IsDiagonal(double tol) const;
    bool IsScalar(double tol) const;
    bool IsIdentity(double tol) const;

    // out = inverse of this square matrix, of type 0. With fail, a non-square matrix is
    // VhDimMismatch and a singular one VhSingularMatrixErr; without, out becomes empty.
    VhMatrix& Invert(VhMatrix& out, bool fail) const;
    // this = u w v-transposed with k = min(rows, cols): u rows x k, w k x k diagonal, v cols x k.
    // The singular values are not negative and not sorted.
    void SVD(VhMatrix& u, VhMatrix& w, VhMatrix& v, VhProgress* progress = nullptr) const;
    // Singular values at or below tol times the largest count as 0.
    VhMatrix& PseudoInverse(VhMatrix& out, double tol = 1e-6, VhProgress* progress = nullptr) const;
    // The decomposition proper, for rows >= cols.
    void SVDDecompose(VhMatrix& u, VhMatrix& w, VhMatrix& v, VhProgress* progress) const;
    // Partial pivoting for column col: swaps the row of the largest |element| at or below col into
    // row col. Answers the row swapped in, 0 when none was swapped, -1 when the column is all 0.
    int32_t PivotRow(int32_t col);

private:
    void Allocate(int32_t rows, int32_t cols, bool zero = true);
    void ReleaseBuffer() noexcept;
    void MoveFrom(VhMatrix& other) noexcept;
    int32_t Count() const { return m_Data ? m_Rows * m_Cols : 0; }
    void CheckIndex(int32_t row, int32_t col) const;

    int32_t* m_Shared = nullptr;
    double* m_Data = nullptr;
    VhColorType m_Type = 0;
    int32_t m_Rows = 0;
    int32_t m_Cols = 0;
};

// Same shape and equal numbers (+0 equals -0, NaN equals nothing); the type is not compared.
bool VhMatricesEqual(const VhMatrix& a, const VhMatrix& b);

// Results of the element-wise operations keep the first matrix's type; products and transposes
// have type 0.
VhMatrix VhAddMatrices(const VhMatrix& a, const VhMatrix& b);
VhMatrix VhSubtractMatrices(const VhMatrix& a, const VhMatrix& b);
VhMatrix VhMultiplyMatrices(const VhMatrix& a, const VhMatrix& b);
VhMatrix VhTransposeMatrix(const VhMatrix& m);
// m's rows values of m's type.
VhVector VhMultiplyMatrixVector(const VhMatrix& m, const VhVector& v);
// Every column of m plus x times v.
VhMatrix VhAddScaledVectorToColumns(const VhMatrix& m, double x, const VhVector& v);
VhMatrix VhAddScalarToMatrix(const VhMatrix& m, double x);
VhMatrix VhSubtractScalarFromMatrix(const VhMatrix& m, double x);
VhMatrix VhScaleMatrix(double f, const VhMatrix& m);
VhMatrix VhScaleMatrix(const VhMatrix& m, double f);
VhMatrix VhDivideMatrix(const VhMatrix& m, double d);
// The standard pow of every element.
VhMatrix VhPowMatrix(const VhMatrix& m, double e);

// The inverse, failing on a non-square or singular matrix.
VhMatrix VhInvertMatrix(const VhMatrix& m);
