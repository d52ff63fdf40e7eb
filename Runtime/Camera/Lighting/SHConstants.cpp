/*
 * Turns nine coefficients per colour channel into the polynomial in the normal that shaders
 * evaluate, and writes it into the device's built-in values: linear and constant terms in the A
 * vectors, quadratic ones in the B vectors and C.
 */
#include "Runtime/Camera/Lighting/SHConstants.h"

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVector(name, index);
    return index;
}

void Store(GfxDevice& device, int index, float x, float y, float z, float w)
{
    // A name that was not found keeps index -1 and is skipped.
    if (index >= 0)
        device.GetBuiltinParamValues().GetVector(index) = Vector4f(x, y, z, w);
}
} // namespace

void SetSHConstants(GfxDevice& device, const float sh[kSHFloatCount])
{
    static const int kA[3] = {BuiltinVectorIndex("kavra_SHAr"), BuiltinVectorIndex("kavra_SHAg"),
                              BuiltinVectorIndex("kavra_SHAb")};
    static const int kB[3] = {BuiltinVectorIndex("kavra_SHBr"), BuiltinVectorIndex("kavra_SHBg"),
                              BuiltinVectorIndex("kavra_SHBb")};
    static const int kC = BuiltinVectorIndex("kavra_SHC");

    const float a = 1.7724539f; // sqrt(pi)
    const float c1 = 1.7320508f / (3.0f * a);
    const float c2 = 2.236068f / (16.0f * a);
    const float c3 = 3.8729835f / (8.0f * a);
    for (int channel = 0; channel < 3; ++channel)
    {
        auto coefficient = [sh, channel](int k) { return sh[k * 3 + channel]; };
        // Coefficient 6 stands for 3z² - 1: the -1 part goes into w here, the 3z² part into B's z.
        // A constant coefficient of 0.2 * 3.5449078 alone gives w = 0.2.
        Store(device, kA[channel], -c1 * coefficient(3), -c1 * coefficient(1), c1 * coefficient(2),
              coefficient(0) / (2.0f * a) - c2 * coefficient(6));
        Store(device, kB[channel], c3 * coefficient(4), -c3 * coefficient(5), 3.0f * c2 * coefficient(6),
              -c3 * coefficient(7));
    }
    const float half = c3 / 2.0f;
    Store(device, kC, half * sh[8 * 3 + 0], half * sh[8 * 3 + 1], half * sh[8 * 3 + 2], 1.0f);
}
