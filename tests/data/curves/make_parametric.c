/* Evaluates ICC parametric curves with LittleCMS 2 and prints one line per sample:
 * "icc-type g a b c d e f x y". Build and run:
 *   cc make_parametric.c -o /tmp/make_parametric -llcms2 && /tmp/make_parametric > parametric.txt
 */
#include <lcms2.h>
#include <stdio.h>

struct Curve
{
    int iccType;
    double p[7];
};

static const struct Curve curves[] = {
    {0, {2.2}},
    {0, {1.0}},
    {0, {0.45}},
    /* sRGB power segment alone, and one that starts at x = 1/6 */
    {1, {2.4, 1 / 1.055, 0.055 / 1.055}},
    {1, {2.2, 1.2, -0.2}},
    /* an offset that lifts the top above 1 */
    {2, {2.2, 1.1, -0.1, 0.05}},
    {2, {1.8, 0.9, 0.1, 0.02}},
    /* sRGB and Rec. 709 decoding */
    {3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}},
    {3, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081}},
    /* offsets that push part of the curve below 0 */
    {4, {2.2, 0.9, 0.1, 0.2, 0.1, -0.05, 0.01}},
    {4, {2.0, 0.95, 0.05, 0.5, 0.2, 0.02, 0.0}},
    /* a = 0: the power segment alone is constant */
    {1, {2.0, 0.0, 0.5}},
    {2, {2.0, 0.0, 0.5, 0.1}},
};

int main(void)
{
    const int steps = 64;
    for (size_t k = 0; k < sizeof curves / sizeof curves[0]; ++k)
    {
        const struct Curve* c = &curves[k];
        cmsToneCurve* curve = cmsBuildParametricToneCurve(NULL, c->iccType + 1, c->p);
        if (!curve) return 1;
        for (int i = 0; i <= steps; ++i)
        {
            const float x = (float)i / steps;
            printf("%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.9g %.9g\n", c->iccType,
                   c->p[0], c->p[1], c->p[2], c->p[3], c->p[4], c->p[5], c->p[6], x,
                   cmsEvalToneCurveFloat(curve, x));
        }
        cmsFreeToneCurve(curve);
    }
    return 0;
}
