#pragma once

// The 8-lane form of SimdSkinKernels (see SkinKernels.h), same entry points and results; only for
// processors where simd::ProcessorHasAvx2() holds. SkinKernels.cpp chooses between the forms.

#include "Runtime/Foundation/Math/SimdAvx2.h"
#include "Runtime/Foundation/Math/SkinKernels.h"

#if KAVRA_SIMD_AVX2
// Indexed [SkinBonesRow(bones per vertex)][channel set].
extern const SimdSkinKernel SimdSkinKernelsAvx2[3][kSkinChannelSetCount];
#endif
