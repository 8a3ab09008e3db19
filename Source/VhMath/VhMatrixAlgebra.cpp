#include "VhMatrix.h"

#include "VhError.h"
#include "VhMemoryCache.h"
#include "VhProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// sqrt(a^2 + b^2) without overflow or destructive underflow.
double Hypotenuse(double a, double b)
{
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB)
    {
        const double q = absB / absA;
        return absA * std::sqrt(1.0 + q * q);
    }
    if (absB == 0.0) return 0.0;
    const double q = absA / absB;
    return absB * std::sqrt(1.0 + q * q);
}

// |a| with the sign of b, plus for b = 0.
double WithSignOf(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// The work vector of the decomposition, from the matrix module's cache and back on every exit.
class WorkVector
{
public:
    explicit WorkVector(int32_t count)
        : m_Count(static_cast<uint32_t>(count)), m_Data(VhMatrixDataCache().Take(m_Count))
    {
        std::fill(m_Data, m_Data + m_Count, 0.0);
    }
    ~WorkVector() { VhMatrixDataCache().Give(m_Data, m_Count); }
    WorkVector(const WorkVector&) = delete;
    WorkVector& operator=(const WorkVector&) = delete;
    double& operator[](int32_t i) { return m_Data[i]; }
    double* Data() { return m_Data; }

private:
    uint32_t m_Count;
    double* m_Data;
};

// Dot products of column x with columns first .. last - 1 of a column-major block of m rows, over
// rows from .. m - 1, into dots[first .. last - 1]. Four sums are in flight at once instead of one
// waiting on the last addition; each still adds its terms in row order.
void ColumnDots(const double* data, int32_t m, int32_t x, int32_t from, int32_t first, int32_t last,
                double* dots)
{
    const double* cx = data + static_cast<size_t>(x) * m;
    int32_t j = first;
    for (; j + 4 <= last; j += 4)
    {
        const double* c0 = data + static_cast<size_t>(j) * m;
        const double* c1 = c0 + m;
        const double* c2 = c1 + m;
        const double* c3 = c2 + m;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int32_t k = from; k < m; ++k)
        {
            const double v = cx[k];
            s0 += v * c0[k];
            s1 += v * c1[k];
            s2 += v * c2[k];
            s3 += v * c3[k];
        }
        dots[j] = s0;
        dots[j + 1] = s1;
        dots[j + 2] = s2;
        dots[j + 3] = s3;
    }
    for (; j < last; ++j)
    {
        const double* c = data + static_cast<size_t>(j) * m;
        double sum = 0.0;
        for (int32_t k = from; k < m; ++k)
            sum += cx[k] * c[k];
        dots[j] = sum;
    }
}

// Reports fractions rising by 1 / (2n): once per Householder step, once per singular value.
class SvdProgress
{
public:
    SvdProgress(VhProgress* progress, int32_t n) : m_Progress(progress), m_Step(0.5 / n) {}
    void Step()
    {
        if (!m_Progress) return;
        m_Fraction += m_Step;
        m_Progress->SetProgress(m_Fraction);
    }

private:
    VhProgress* m_Progress;
    double m_Step;
    double m_Fraction = 0.0;
};

// Divides row i of both matrices by b(i, i), then clears column i of b outside row i.
void EliminateColumn(VhMatrix& b, VhMatrix& inverse, int32_t i)
{
    const int32_t n = b.GetRows();
    const double g = b(i, i);
    for (int32_t c = 0; c < n; ++c)
    {
        b(i, c) /= g;
        inverse(i, c) /= g;
    }
    for (int32_t k = 0; k < n; ++k)
    {
        if (k == i) continue;
        const double h = b(k, i);
        for (int32_t c = 0; c < n; ++c)
        {
            b(k, c) -= h * b(i, c);
            inverse(k, c) -= h * inverse(i, c);
        }
    }
}

// Closed forms for n <= 3, Gauss-Jordan above; false when the matrix is singular.
bool InvertSquare(const VhMatrix& a, VhMatrix& inverse)
{
    const int32_t n = a.GetRows();
    inverse = VhMatrix(n, n);
    if (n == 1)
    {
        if (a(0, 0) == 0.0) return false;
        inverse(0, 0) = 1.0 / a(0, 0);
        return true;
    }
    if (n == 2)
    {
        const double det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
        if (det == 0.0) return false;
        inverse(0, 0) = a(1, 1) / det;
        inverse(0, 1) = -a(0, 1) / det;
        inverse(1, 0) = -a(1, 0) / det;
        inverse(1, 1) = a(0, 0) / det;
        return true;
    }
    if (n == 3)
    {
        // Cofactors of the first row, then the determinant expanded along it.
        const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
        const double c01 = -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0));
        const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
        const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
        if (det == 0.0) return false;
        // The adjugate is the transposed cofactor matrix: inverse(c, r) = cofactor(r, c) / det.
        inverse(0, 0) = c00 / det;
        inverse(1, 0) = c01 / det;
        inverse(2, 0) = c02 / det;
        inverse(0, 1) = -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1)) / det;
        inverse(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det;
        inverse(2, 1) = -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0)) / det;
        inverse(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det;
        inverse(1, 2) = -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0)) / det;
        inverse(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det;
        return true;
    }
    VhMatrix b = a;
    b.Unshare();
    inverse.SetIdentity();
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t swapped = b.PivotRow(i);
        if (swapped < 0) return false;
        if (swapped > 0)
            for (int32_t c = 0; c < n; ++c)
                std::swap(inverse(i, c), inverse(swapped, c));
        EliminateColumn(b, inverse, i);
    }
    return true;
}
} // namespace

int32_t VhMatrix::PivotRow(int32_t col)
{
    if (col < 0 || col >= m_Cols || col >= m_Rows)
        VH_THROW_MSG(VhIndexError, VhString::Format("pivot column %d outside a %d x %d matrix", col,
                                                    m_Rows, m_Cols)
                                       .CStr());
    int32_t best = col;
    for (int32_t r = col + 1; r < m_Rows; ++r)
        if (std::fabs((*this)(r, col)) > std::fabs((*this)(best, col))) best = r;
    if ((*this)(best, col) == 0.0) return -1;
    if (best == col) return 0;
    Unshare();
    for (int32_t c = 0; c < m_Cols; ++c)
        std::swap((*this)(col, c), (*this)(best, c));
    return best;
}

VhMatrix& VhMatrix::Invert(VhMatrix& out, bool fail) const
{
    if (m_Rows != m_Cols)
    {
        if (fail)
            VH_THROW_MSG(VhDimMismatch,
                         VhString::Format("inverse of a %d x %d matrix", m_Rows, m_Cols).CStr());
        out = VhMatrix();
        return out;
    }
    if (!m_Data)
    {
        out = *this;
        return out;
    }
    VhMatrix inverse;
    if (!InvertSquare(*this, inverse))
    {
        if (fail)
            VH_THROW_MSG(VhSingularMatrixErr,
                         VhString::Format("the %d x %d matrix is singular", m_Rows, m_Cols).CStr());
        out = VhMatrix();
        return out;
    }
    out = std::move(inverse);
    return out;
}

VhMatrix VhInvertMatrix(const VhMatrix& m)
{
    VhMatrix out;
    m.Invert(out, true);
    return out;
}

void VhMatrix::SVD(VhMatrix& u, VhMatrix& w, VhMatrix& v, VhProgress* progress) const
{
    if (m_Rows <= 0 || m_Cols <= 0)
    {
        u = VhMatrix();
        w = VhMatrix();
        v = VhMatrix();
        return;
    }
    // The decomposition works on a private copy, so this matrix stays as it is.
    if (m_Rows >= m_Cols)
    {
        SVDDecompose(u, w, v, progress);
        return;
    }
    // A-transposed = V W U-transposed: the roles of u and v exchange.
    VhTransposeMatrix(*this).SVDDecompose(v, w, u, progress);
}

// Golub-Reinsch: Householder reduction to bidiagonal form, accumulation of both transformations,
// then implicit-shift QR sweeps on the bidiagonal until every super-diagonal element vanishes.
void VhMatrix::SVDDecompose(VhMatrix& u, VhMatrix& w, VhMatrix& v, VhProgress* progress) const
{
    const int32_t m = m_Rows;
    const int32_t n = m_Cols;
    if (m < n)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("decomposition of a %d x %d matrix needs rows >= cols", m, n).CStr());
    if (m <= 0 || n <= 0)
    {
        u = VhMatrix();
        w = VhMatrix();
        v = VhMatrix();
        return;
    }
    // The work copy is held column by column: every loop below runs down a column, which then
    // lies in consecutive memory. a(r, c) is row r, column c as in the matrix.
    WorkVector columns(m * n);
    const auto a = [&columns, m](int32_t r, int32_t c) -> double& { return columns[c * m + r]; };
    for (int32_t r = 0; r < m; ++r)
        for (int32_t c = 0; c < n; ++c)
            a(r, c) = (*this)(r, c);
    VhMatrix values(n, n);
    VhMatrix right(n, n);
    WorkVector e(m); // the super-diagonal, e[i] left of diagonal element i
    WorkVector dots(m);
    SvdProgress report(progress, n);

    // 1. Householder reduction. g carries the last reflection's diagonal value into the next step.
    double g = 0.0;
    double scale = 0.0;
    double anorm = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t l = i + 1;
        e[i] = scale * g;
        g = 0.0;
        scale = 0.0;
        double s = 0.0;
        for (int32_t k = i; k < m; ++k)
            scale += std::fabs(a(k, i));
        if (scale != 0.0)
        {
            for (int32_t k = i; k < m; ++k)
            {
                a(k, i) /= scale;
                s += a(k, i) * a(k, i);
            }
            const double f = a(i, i);
            g = -WithSignOf(std::sqrt(s), f);
            const double h = f * g - s;
            a(i, i) = f - g;
            ColumnDots(columns.Data(), m, i, i, l, n, dots.Data());
            for (int32_t j = l; j < n; ++j)
            {
                const double factor = dots[j] / h;
                for (int32_t k = i; k < m; ++k)
                    a(k, j) += factor * a(k, i);
            }
            for (int32_t k = i; k < m; ++k)
                a(k, i) *= scale;
        }
        values(i, i) = scale * g;

        g = 0.0;
        scale = 0.0;
        s = 0.0;
        if (i < m && i != n - 1)
        {
            for (int32_t k = l; k < n; ++k)
                scale += std::fabs(a(i, k));
            if (scale != 0.0)
            {
                for (int32_t k = l; k < n; ++k)
                {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                const double f = a(i, l);
                g = -WithSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a(i, l) = f - g;
                for (int32_t k = l; k < n; ++k)
                    e[k] = a(i, k) / h;
                // Row by row, but a column at a time, so that the rows run down consecutive
                // memory; each row's dot product still adds its terms in column order.
                for (int32_t j = l; j < m; ++j)
                    dots[j] = 0.0;
                for (int32_t k = l; k < n; ++k)
                {
                    const double f = a(i, k);
                    const double* column = &a(0, k);
                    for (int32_t j = l; j < m; ++j)
                        dots[j] += column[j] * f;
                }
                for (int32_t k = l; k < n; ++k)
                {
                    const double f = e[k];
                    double* column = &a(0, k);
                    for (int32_t j = l; j < m; ++j)
                        column[j] += dots[j] * f;
                }
                for (int32_t k = l; k < n; ++k)
                    a(i, k) *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(values(i, i)) + std::fabs(e[i]));
        report.Step();
    }

    // 2. Right-hand transformations into V, last column first.
    for (int32_t i = n - 1, l = n; i >= 0; --i)
    {
        if (i < n - 1)
        {
            if (g != 0.0)
            {
                // Divided twice on purpose: a(i, l) * g might underflow.
                for (int32_t j = l; j < n; ++j)
                    right(j, i) = (a(i, j) / a(i, l)) / g;
                for (int32_t j = l; j < n; ++j)
                {
                    double dot = 0.0;
                    for (int32_t k = l; k < n; ++k)
                        dot += a(i, k) * right(k, j);
                    for (int32_t k = l; k < n; ++k)
                        right(k, j) += dot * right(k, i);
                }
            }
            for (int32_t j = l; j < n; ++j)
            {
                right(i, j) = 0.0;
                right(j, i) = 0.0;
            }
        }
        right(i, i) = 1.0;
        g = e[i];
        l = i;
    }

    // 3. Left-hand transformations into U (overwriting a), last column first.
    for (int32_t i = std::min(m, n) - 1; i >= 0; --i)
    {
        const int32_t l = i + 1;
        double diag = values(i, i);
        for (int32_t j = l; j < n; ++j)
            a(i, j) = 0.0;
        if (diag != 0.0)
        {
            diag = 1.0 / diag;
            ColumnDots(columns.Data(), m, i, l, l, n, dots.Data());
            for (int32_t j = l; j < n; ++j)
            {
                const double factor = (dots[j] / a(i, i)) * diag;
                for (int32_t k = i; k < m; ++k)
                    a(k, j) += factor * a(k, i);
            }
            for (int32_t j = i; j < m; ++j)
                a(j, i) *= diag;
        }
        else
        {
            for (int32_t j = i; j < m; ++j)
                a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }

    // 4. Diagonalisation of the bidiagonal form, from the last singular value up.
    const auto negligible = [&anorm](double x) { return std::fabs(x) + anorm == anorm; };
    for (int32_t k = n - 1; k >= 0; --k)
    {
        for (int32_t iteration = 1;; ++iteration)
        {
            // Split point: e[l] negligible, or w[l-1] negligible (then e[l] is chased away).
            // e[0] is always 0, so the search stops at l = 0 at the latest.
            int32_t l = k;
            bool cancel = false;
            for (; l > 0; --l)
            {
                if (negligible(e[l])) break;
                if (negligible(values(l - 1, l - 1)))
                {
                    cancel = true;
                    break;
                }
            }
            if (cancel)
            {
                // Rotations in the planes (l-1, i) zero e[l] .. e[k] against w[i].
                const int32_t nm = l - 1;
                double c = 0.0;
                double s = 1.0;
                for (int32_t i = l; i <= k; ++i)
                {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (negligible(f)) break;
                    const double gi = values(i, i);
                    const double h = Hypotenuse(f, gi);
                    values(i, i) = h;
                    c = gi / h;
                    s = -f / h;
                    for (int32_t j = 0; j < m; ++j)
                    {
                        const double y = a(j, nm);
                        const double z = a(j, i);
                        a(j, nm) = y * c + z * s;
                        a(j, i) = z * c - y * s;
                    }
                }
            }
            const double z = values(k, k);
            if (l == k)
            {
                // Converged: the singular value is made non-negative.
                if (z < 0.0)
                {
                    values(k, k) = -z;
                    for (int32_t j = 0; j < n; ++j)
                        right(j, k) = -right(j, k);
                }
                break;
            }
            if (iteration >= 30)
                VH_THROW_MSG(
                    VhMatrixSVDErr,
                    VhString::Format("singular value %d did not converge in 30 sweeps", k).CStr());

            // Shift from the bottom 2 x 2 minor.
            double x = values(l, l);
            double y = values(k - 1, k - 1);
            double gk = e[k - 1];
            double h = e[k];
            double f = ((y - z) * (y + z) + (gk - h) * (gk + h)) / (2.0 * h * y);
            gk = Hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(gk, f))) - h)) / x;

            // Chase the bulge from l down to k with Givens rotations on both sides.
            double c = 1.0;
            double s = 1.0;
            for (int32_t j = l; j < k; ++j)
            {
                const int32_t i = j + 1;
                gk = e[i];
                y = values(i, i);
                h = s * gk;
                gk = c * gk;
                double r = Hypotenuse(f, h);
                e[j] = r;
                c = f / r;
                s = h / r;
                f = x * c + gk * s;
                gk = gk * c - x * s;
                h = y * s;
                y *= c;
                for (int32_t row = 0; row < n; ++row)
                {
                    const double p = right(row, j);
                    const double q = right(row, i);
                    right(row, j) = p * c + q * s;
                    right(row, i) = q * c - p * s;
                }
                r = Hypotenuse(f, h);
                values(j, j) = r;
                if (r != 0.0)
                {
                    c = f / r;
                    s = h / r;
                }
                f = c * gk + s * y;
                x = c * y - s * gk;
                for (int32_t row = 0; row < m; ++row)
                {
                    const double p = a(row, j);
                    const double q = a(row, i);
                    a(row, j) = p * c + q * s;
                    a(row, i) = q * c - p * s;
                }
            }
            e[l] = 0.0;
            e[k] = f;
            values(k, k) = x;
        }
        report.Step();
    }
    u = VhMatrix::Unfilled(m, n);
    for (int32_t r = 0; r < m; ++r)
        for (int32_t c = 0; c < n; ++c)
            u(r, c) = a(r, c);
    w = std::move(values);
    v = std::move(right);
}

VhMatrix& VhMatrix::PseudoInverse(VhMatrix& out, double tol, VhProgress* progress) const
{
    if (m_Rows <= 0 || m_Cols <= 0)
    {
        out = *this;
        return out;
    }
    VhMatrix u;
    VhMatrix w;
    VhMatrix v;
    SVD(u, w, v, progress);
    const int32_t k = w.GetRows();
    double wmax = w(0, 0);
    for (int32_t j = 1; j < k; ++j)
        wmax = std::max(wmax, w(j, j));
    const double cut = tol * wmax;
    for (int32_t j = 0; j < k; ++j)
        w(j, j) = w(j, j) > cut ? 1.0 / w(j, j) : 0.0;
    out = VhMultiplyMatrices(VhMultiplyMatrices(v, w), VhTransposeMatrix(u));
    return out;
}
