/*
 * Converts XYZ to lightness J, chroma C and hue angle h and back, for one white and one set of
 * viewing conditions. Setup turns the conditions into constants that both directions share, so it
 * has to run again after a change to them. FromXYZ adapts the colour to the white in CAT02 space,
 * moves it to cone space, compresses it and forms the opponent values a and b. ToXYZ undoes those
 * stages in reverse order.
 */
#include "VhCIECAM02Model.h"

#include "VhMathTools.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.141592653589793;
// 50000 / 13: the chroma scale of the eccentricity.
constexpr double ChromaScale = 3846.153846153846;

VhMatrix Matrix3(double a, double b, double c, double d, double e, double f, double g, double h,
                 double i)
{
    VhMatrix m(3, 3);
    m.SetValues(3, 3, a, b, c, d, e, f, g, h, i);
    return m;
}

// in and out must be different arrays: later rows still read all of in after out[0] is written.
void Multiply(const VhMatrix& m, const double in[3], double out[3])
{
    for (int32_t r = 0; r < 3; ++r)
        out[r] = m(r, 0) * in[0] + m(r, 1) * in[1] + m(r, 2) * in[2];
}

// A hue angle in degrees, 0 to 360.
double HueAngle(double a, double b)
{
    // atan2 gives -180 to 180, so a = 0, b = -1 comes out as -90 and is returned as 270.
    const double h = std::atan2(b, a) * VhRadiansToDegrees;
    return h < 0.0 ? h + 360.0 : h;
}

double Eccentricity(double hueDegrees)
{
    // The cosine takes its offset of 2 in radians. The result stays between 0.7 and 1.2, so it is
    // never 0.
    return (std::cos(hueDegrees * Pi / 180.0 + 2.0) + 3.8) / 4.0;
}
} // namespace

const VhMatrix& VhCAT02Matrix()
{
    static const VhMatrix m =
        Matrix3(0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.003, 0.0136, 0.9834);
    return m;
}

const VhMatrix& VhCAT02InverseMatrix()
{
    static const VhMatrix m = VhInvertMatrix(VhCAT02Matrix());
    return m;
}

const VhMatrix& VhHPEFromCAT02Matrix()
{
    // The product of Hunt-Pointer-Estevez and the published six-decimal inverse of CAT02, kept
    // unrounded: rounded to the usual seven decimals (0.7409792, 0.218025, ...) it moves C by up
    // to 1e-5 against other implementations of the model.
    static const VhMatrix m =
        VhMultiplyMatrices(Matrix3(0.38971, 0.68898, -0.07868, -0.22981, 1.1834, 0.04641, 0, 0, 1),
                           Matrix3(1.096124, -0.278869, 0.182745, 0.454369, 0.473533, 0.072098,
                                   -0.009628, -0.005698, 1.015326));
    return m;
}

const VhMatrix& VhCAT02FromHPEMatrix()
{
    // Inverted from the very matrix FromXYZ uses, so ToXYZ undoes the cone step up to rounding.
    static const VhMatrix m = VhInvertMatrix(VhHPEFromCAT02Matrix());
    return m;
}

const VhMatrix& VhHPEMatrix()
{
    static const VhMatrix m = Matrix3(0.3897, 0.689, -0.0787, -0.2298, 1.1834, 0.0464, 0, 0, 1);
    return m;
}

const VhMatrix& VhHPED65Matrix()
{
    static const VhMatrix m =
        Matrix3(0.40024, 0.7076, -0.08081, -0.2263, 1.16532, 0.0457, 0, 0, 0.91822);
    return m;
}

const VhMatrix& VhBradfordMatrix()
{
    static const VhMatrix m =
        Matrix3(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296);
    return m;
}

VhCIECAM02Model::VhCIECAM02Model(const VhVector& white, const VhVector& viewingConditions)
    : m_White(white)
{
    // The order here is the order of the values in the vector. Two values set LA and Yb only, and
    // values after the fifth are ignored.
    double* const fields[] = {&m_LA, &m_Yb, &m_F, &m_C, &m_Nc};
    const int32_t count = viewingConditions.GetSize() < 5 ? viewingConditions.GetSize() : 5;
    for (int32_t i = 0; i < count; ++i)
        *fields[i] = viewingConditions.GetValue(i);
    Setup();
}

void VhCIECAM02Model::Setup()
{
    // Must be above 0, since it divides. With Yb 20 and a white of Y 100, m_N is 0.2 and m_Z about
    // 1.927.
    const double yw = m_White.GetValue(1);
    m_N = m_Yb / yw;
    m_Z = 1.48 + std::sqrt(m_N);
    m_FL = ComputeFL();
    m_Nbb = 0.725 * std::pow(1.0 / m_N, 0.2);
    m_Ncb = m_Nbb;
    // Not clipped into [0, 1].
    m_D = m_F * (1.0 - 0.2777777777777778 * std::exp((-m_LA - 42.0) / 92.0));
    // Reads m_FL, m_Nbb and m_D, so it comes after them. With LA 4 and F 1, D is 1 - 0.2778 *
    // exp(-0.5), about 0.83.
    m_Aw = ComputeAw();
    // Fixed by the conditions: taken once here rather than per colour.
    AdaptationFactors(m_Factors);
    m_ChromaFactor = std::pow(1.64 - std::pow(0.29, m_N), 0.73);
}

double VhCIECAM02Model::ComputeFL() const
{
    // LA 4 gives k = 1/21 and a k4 near 0, so the cube root term decides and FL is about 0.271. LA
    // must be above 0: at 0 FL is 0, and Expand divides by it.
    const double k = 1.0 / (5.0 * m_LA + 1.0);
    const double k4 = k * k * k * k;
    return 0.2 * k4 * (5.0 * m_LA) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * m_LA);
}

void VhCIECAM02Model::AdaptationFactors(double factors[3]) const
{
    const double white[3] = {m_White.GetValue(0), m_White.GetValue(1), m_White.GetValue(2)};
    double rgbw[3];
    Multiply(VhCAT02Matrix(), white, rgbw);
    // D mixes full adaptation with none. A white channel of 95 under Y 100 and D 0.8 gets the
    // factor 1.042 and becomes 99, which is 0.8 * 100 + 0.2 * 95.
    for (int32_t i = 0; i < 3; ++i)
        factors[i] = white[1] * m_D / rgbw[i] + 1.0 - m_D;
}

double VhCIECAM02Model::ComputeAw() const
{
    const double white[3] = {m_White.GetValue(0), m_White.GetValue(1), m_White.GetValue(2)};
    double rgbw[3];
    Multiply(VhCAT02Matrix(), white, rgbw);
    double factors[3];
    // Computed locally because Setup calls this function before it fills m_Factors.
    AdaptationFactors(factors);
    double adapted[3];
    for (int32_t i = 0; i < 3; ++i)
        adapted[i] = rgbw[i] * factors[i];
    double cone[3];
    Multiply(VhHPEFromCAT02Matrix(), adapted, cone);
    // 0.305 takes out the offset of 0.1 that Compress adds: 2 * 0.1 + 0.1 + 0.05 * 0.1. A black
    // therefore gives 0.
    return (2.0 * Compress(cone[0]) + Compress(cone[1]) + 0.05 * Compress(cone[2]) - 0.305) * m_Nbb;
}

double VhCIECAM02Model::Compress(double x) const
{
    // A power of a negative number would be NaN. Both branches meet at 0.1 for x = 0.
    if (x <= 0.0) return 4.0 * m_FL * x / 27.13 + 0.1;
    const double p = std::pow(m_FL * x / 100.0, 0.42);
    return 400.0 * p / (p + 27.13) + 0.1;
}

double VhCIECAM02Model::Expand(double compressed) const
{
    // Undoes Compress branch by branch; the exponent below is 1 / 0.42. The curve approaches
    // 400.1, so compressed has to stay under that.
    const double v = compressed - 0.1;
    if (compressed <= 0.1) return v * 27.13 / (4.0 * m_FL);
    const double u = std::fabs(v);
    return (100.0 / m_FL) * std::pow(27.13 * u / (400.0 - u), 2.380952380952381);
}

VhVector& VhCIECAM02Model::FromXYZ(VhVector& out, const VhVector& xyz) const
{
    const double in[3] = {xyz.GetValue(0), xyz.GetValue(1), xyz.GetValue(2)};
    double rgb[3];
    Multiply(VhCAT02Matrix(), in, rgb);
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] *= m_Factors[i];
    double cone[3];
    Multiply(VhHPEFromCAT02Matrix(), rgb, cone);
    const double ra = Compress(cone[0]);
    const double ga = Compress(cone[1]);
    const double ba = Compress(cone[2]);

    // Equal responses cancel in both sums, so a neutral colour has a and b of 0.
    const double a = ra - 12.0 * ga / 11.0 + ba / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    const double h = HueAngle(a, b);
    const double A = (2.0 * ra + ga + 0.05 * ba - 0.305) * m_Nbb;
    // The white itself has A equal to m_Aw and so gets J 100.
    const double J = A > 0.0 ? 100.0 * std::pow(A / m_Aw, m_C * m_Z) : 100.0 * A / m_Aw;
    const double t = ChromaScale * m_Nc * m_Ncb * Eccentricity(h) * std::sqrt(a * a + b * b) /
                     (ra + ga + 1.05 * ba);
    const double q = m_ChromaFactor;
    double C = t > 0.0 ? std::pow(t, 0.9) * q : -t * q;
    C *= J > 0.0 ? std::sqrt(J / 100.0) : 0.1;
    // Written last, after xyz has been read, so out and xyz may be the same vector.
    out = VhVector(3, VhColorTypeJCh, J, C, h);
    return out;
}

void VhCIECAM02Model::ResponsesFromAab(double out[3], double A, double a, double b) const
{
    // Solves the sums for A, a and b in FromXYZ. With a and b at 0 all three responses equal u.
    const double u = (A / m_Nbb + 0.305) * 0.32787;
    out[0] = u + 0.32145 * a + 0.20527 * b;
    out[1] = u - 0.63507 * a - 0.18603 * b;
    out[2] = u - 0.15681 * a - 4.49038 * b;
}

VhVector& VhCIECAM02Model::ToXYZ(VhVector& out, const VhVector& jch) const
{
    const double J = jch.GetValue(0);
    const double C = jch.GetValue(1);
    const double h = jch.GetValue(2);

    const double A = J > 0.0 ? m_Aw * std::pow(J / 100.0, 1.0 / (m_C * m_Z)) : m_Aw * 0.01 * J;
    const double q = m_ChromaFactor;
    // The same substitute of 0.1 as in FromXYZ, which also keeps the next division away from 0.
    const double s = J > 0.0 ? std::sqrt(J / 100.0) : 0.1;
    double t = C / q / s;
    if (t > 0.0) t = std::pow(t, 1.1111111111111112);

    const double p2 = A / m_Nbb + 0.305;
    const double hr = h * Pi / 180.0;
    const double sinH = std::sin(hr);
    const double cosH = std::cos(hr);
    double a = 0.0;
    double b = 0.0;
    // No chroma: p1 would be infinite and both opponent values 0.
    if (t != 0.0)
    {
        const double p1 = Eccentricity(h) * ChromaScale * m_Nc * m_Ncb / t;
        const double scale = p2 * 3.05 * 0.32786885245901637;
        // Dividing by the larger of sine and cosine keeps every hue finite: at 90 degrees the
        // cosine is about 0, so b is solved first and a follows from it.
        if (std::fabs(sinH) >= std::fabs(cosH))
        {
            // The last two constants add up to 4.69565, the factor of sinH / cosH in the other
            // branch, so both solve the same equation.
            b = scale / (p1 / sinH + (cosH / sinH) * 0.47826086956521735 - 0.01924447612259444 +
                         4.714896650035638);
            a = b * cosH / sinH;
        }
        else
        {
            a = scale / (p1 / cosH + 0.47826086956521735 + (sinH / cosH) * 4.695652173913044);
            b = a * sinH / cosH;
        }
    }

    double compressed[3];
    ResponsesFromAab(compressed, A, a, b);
    double cone[3];
    for (int32_t i = 0; i < 3; ++i)
        cone[i] = Expand(compressed[i]);
    double rgb[3];
    Multiply(VhCAT02FromHPEMatrix(), cone, rgb);
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] /= m_Factors[i];
    double xyz[3];
    Multiply(VhCAT02InverseMatrix(), rgb, xyz);
    out = VhVector(3, VhColorTypeXYZ, xyz[0], xyz[1], xyz[2]);
    return out;
}

VhVector& VhXYZToJCh(VhVector& out, const VhVector& xyz, const VhVector& white,
                     const VhVector& viewingConditions)
{
    // Setup runs for each call, so a caller with many colours under one white does better to keep
    // a model.
    return VhCIECAM02Model(white, viewingConditions).FromXYZ(out, xyz);
}

VhVector& VhJChToXYZ(VhVector& out, const VhVector& jch, const VhVector& white,
                     const VhVector& viewingConditions)
{
    return VhCIECAM02Model(white, viewingConditions).ToXYZ(out, jch);
}
