#pragma once

// The shaders of the camera image effects, in the engine's shader language: every pass a full-screen
// program with a GLSL ES 1.00 sub-program for the ES 2.0 device ("!!GLES") and a GLSL ES 3.00 one for the
// ES 3.0 device ("!!GLES3"); the bokeh shader alone is GLSL ES 3.10. The game's data writes them as shader
// assets; tests build the same texts.
//
// Pass layouts (the numbers the effects blit with):
// - kScreenBlendShader: 0 screen blend of _MainTex x _BlendAmount over _BaseImage, 1 additive blend of
//   the same, 2 and 6 down-samples (one bilinear tap), 3 _MainTex x _BaseImage (the edge mask), 7 the
//   target multiplied by _BaseImage in place, 9 _MainTex x _BlendAmount added onto the target, 10 _MainTex
//   gathered onto the target (screen blend, never above 1 in LDR); 4, 5 and 8 plain copies.
// - kBlurAndFlaresShader: 0 copy, 1 streak along _BlurOffsets x _StreakWidth, 2 flare threshold
//   (max(c - x, 0) x y of _ThresholdVector), 3 saturation (_FlareSaturation) and tint (_FlareTint),
//   4 seven-tap separable blur along _BlurOffsets.
// - kBrightPassShader: 0 by value (the brightest channel above _ThresholdVector.x), 1 by colour (each
//   channel above its component).
// - kLensFlareShader: one additive pass, four ghosts mirrored through the centre tinted by _GhostColor0-3.
// - kSeparableBlurShader: the seven-tap blur along _BlurOffsets. kVignetteShader: darkens towards the
//   corners by _VignetteAmount. kAdditiveShader: _MainTex x _BlendAmount added onto the target.
// - kMaskedBrightPassShader: (c - x) x y of _ThresholdVector, alpha-masked by _AlphaMaskAmount.
// - kOptimizedBloomShader (_BloomParams: blur spread in texels, -, threshold, intensity): 0 picture +
//   _BloomImage x intensity, 1 thresholded down-sample, 2 and 3 vertical and horizontal seven-tap blurs,
//   4 and 5 the wider five-tap variant.
// - kCurvesShader: the picture through the red, green and blue rows of _RgbRamp, then _CurveSaturation.
//   kCurvesDepthShader: the same mixed towards the _DepthRgbRamp curves by _DepthBlendRamp of the camera's
//   depth. kCurvesSelectiveShader: colours near _KeyColor moved towards _TargetColor.
// - kLookupShader: the colour through _LookupVolume (scaled by _LookupScale, offset by _LookupOffset);
//   pass 0 for gamma-space pictures, 1 for linear ones.
// - kDepthOfFieldShader (_FocusCurve: 1, focal zone, aperture / 10, focal depth over the far plane;
//   _FocusOffsets in texels): 0 the circle of confusion into the picture's alpha from the camera's depth,
//   2 and 5 and 21 seven-tap lines along the offsets, 3 a foreground blended over, 4 the foreground part
//   (nearer than the focal plane), 6 and 15 down-samples, 9 the scatter combine with the foreground,
//   11 and 17 disc blurs of 8 and 16 taps, 12 and 18 combines of the low-resolution blur by confusion,
//   13 the dilated foreground confusion added into alpha, 16 the focus shown in red, 19 a three-tap box,
//   20 a copy; 1, 7, 8, 10 and 14 copies.
// - kBokehShader: GLSL ES 3.10 only (shader level 50 with compute): 0 appends the bright blurred pixels
//   to _BokehPoints, 1 and 2 draw them as sprites of _BokehSprite at low and full resolution.

#include <string>

namespace game
{
inline constexpr const char* kScreenBlendShader = "Hidden/Kavra/ScreenBlend";
inline constexpr const char* kBlurAndFlaresShader = "Hidden/Kavra/BlurAndFlares";
inline constexpr const char* kBrightPassShader = "Hidden/Kavra/BrightPass";
inline constexpr const char* kLensFlareShader = "Hidden/Kavra/LensFlare";
inline constexpr const char* kSeparableBlurShader = "Hidden/Kavra/SeparableBlur";
inline constexpr const char* kVignetteShader = "Hidden/Kavra/Vignette";
inline constexpr const char* kAdditiveShader = "Hidden/Kavra/Additive";
inline constexpr const char* kMaskedBrightPassShader = "Hidden/Kavra/MaskedBrightPass";
inline constexpr const char* kOptimizedBloomShader = "Hidden/Kavra/OptimizedBloom";
inline constexpr const char* kCurvesShader = "Hidden/Kavra/CurvesSimple";
inline constexpr const char* kCurvesDepthShader = "Hidden/Kavra/CurvesDepth";
inline constexpr const char* kCurvesSelectiveShader = "Hidden/Kavra/CurvesSelective";
inline constexpr const char* kLookupShader = "Hidden/Kavra/Lookup3D";
inline constexpr const char* kDepthOfFieldShader = "Hidden/Kavra/DepthOfField";
inline constexpr const char* kBokehShader = "Hidden/Kavra/BokehScatter";

// The text of the named shader; empty for a name that is none of the above.
std::string ImageEffectShaderText(const char* name);
} // namespace game
