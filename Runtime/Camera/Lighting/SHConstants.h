#pragma once

// The spherical-harmonics lighting of one object as the shaders read it: nine coefficients per colour
// channel (coefficient k's red at 3k, green at 3k + 1, blue at 3k + 2) turned into the device's seven
// built-in vectors "kavra_SHAr", "kavra_SHAg", "kavra_SHAb", "kavra_SHBr", "kavra_SHBg", "kavra_SHBb" and
// "kavra_SHC". Passes that take no lighting get all 27 values 0.

class GfxDevice;

enum
{
    kSHCoefficientCount = 9,
    kSHFloatCount = 27
};

void SetSHConstants(GfxDevice& device, const float sh[kSHFloatCount]);
