#pragma once

// The fixed texts of the camera image effects: the five log messages of the effect base and the shader
// property names the effects set (their shaders, in ImageEffectShaders.cpp, declare the same names).
// A message is built as the lead, the object's text form, then the tail.

namespace game::texts
{
// CameraEffectBase.PrepareMaterial / CreateMaterialIfSupported: no shader set (the effect follows).
inline constexpr const char* kEffectMissingShader = "Image effect without its shader: ";
// PrepareMaterial: the shader cannot run here (lead, shader, middle, effect, tail).
inline constexpr const char* kEffectUnsupportedShaderLead = "Image effect shader ";
inline constexpr const char* kEffectUnsupportedShaderMiddle = " used by ";
inline constexpr const char* kEffectUnsupportedShaderTail = " cannot run on this device.";
// EnsureResources of the base: an effect that did not replace the resource check.
inline constexpr const char* kEffectBaseCheckLead = "Image effect ";
inline constexpr const char* kEffectBaseCheckTail = " has no resource check of its own.";
// ReportDisabled: the effect switched itself off.
inline constexpr const char* kEffectDisabledLead = "Image effect ";
inline constexpr const char* kEffectDisabledTail = " is switched off: this device cannot run it.";
// CheckLegacyShader (lead, shader, middle, effect, tail).
inline constexpr const char* kEffectLegacyShaderLead = "Legacy image effect shader ";
inline constexpr const char* kEffectLegacyShaderMiddle = " of ";
inline constexpr const char* kEffectLegacyShaderTail = " is not checked any more.";

// ColorCorrectionLookup.ConvertStripToLookup: no strip given (an error), and a strip whose height is not
// the whole square root of its width (a warning: lead, the texture's name, tail).
inline constexpr const char* kLookupConversionError = "Colour lookup: no strip texture to convert.";
inline constexpr const char* kLookupInvalidStripLead = "Colour lookup: the strip ";
inline constexpr const char* kLookupInvalidStripTail =
    " is not a row of square slices (its height must be the square root of its width).";

// Shader properties. The source of every blit is the shader's "_MainTex" (set by the blit itself).
inline constexpr const char* kBlurOffsetsProperty = "_BlurOffsets";         // vector: offsets in UV
inline constexpr const char* kThresholdProperty = "_ThresholdVector";       // vector: bright-pass threshold
inline constexpr const char* kFlareTintProperty = "_FlareTint";             // colour: streak tint
inline constexpr const char* kFlareSaturationProperty = "_FlareSaturation"; // float
inline constexpr const char* kStreakWidthProperty = "_StreakWidth";         // float: stretch width
inline constexpr const char* kBlendAmountProperty = "_BlendAmount";         // float: screen/additive blend
inline constexpr const char* kBaseImageProperty = "_BaseImage";             // texture: picture or edge mask
inline constexpr const char* kGhostColorProperties[4] = {"_GhostColor0", "_GhostColor1", "_GhostColor2",
                                                         "_GhostColor3"}; // vectors of the lens flare
inline constexpr const char* kAlphaMaskProperty = "_AlphaMaskAmount";     // float: bright pass alpha mask
inline constexpr const char* kVignetteAmountProperty = "_VignetteAmount"; // float
inline constexpr const char* kBloomParamsProperty = "_BloomParams";       // vector: optimized bloom
inline constexpr const char* kBloomImageProperty = "_BloomImage";         // texture: optimized bloom
inline constexpr const char* kRampTextureProperty = "_RampImage";         // texture: colour ramp
inline constexpr const char* kDistortionMatrixProperty = "_DistortionRotation"; // matrix
inline constexpr const char* kDistortionCentreProperty = "_DistortionCentre";   // vector: centre, radius
inline constexpr const char* kDistortionAngleProperty = "_DistortionAngle";     // float: radians
inline constexpr const char* kRgbRampProperty = "_RgbRamp";                     // texture: curve ramps
inline constexpr const char* kDepthBlendRampProperty = "_DepthBlendRamp";       // texture: depth blend ramp
inline constexpr const char* kDepthRgbRampProperty = "_DepthRgbRamp";           // texture: depth curve ramps
inline constexpr const char* kSaturationProperty = "_CurveSaturation";          // float
inline constexpr const char* kKeyColorProperty = "_KeyColor";                   // colour: selective key
inline constexpr const char* kTargetColorProperty = "_TargetColor";             // colour: selective target
inline constexpr const char* kLookupScaleProperty = "_LookupScale";             // float: (size - 1) / size
inline constexpr const char* kLookupOffsetProperty = "_LookupOffset";           // float: 1 / (2 size)
inline constexpr const char* kLookupTextureProperty = "_LookupVolume";          // 3D texture
inline constexpr const char* kDofCurveProperty = "_FocusCurve";     // vector: 1, zone, aperture / 10, depth
inline constexpr const char* kDofOffsetsProperty = "_FocusOffsets"; // vector
inline constexpr const char* kDofForegroundProperty = "_ForegroundImage"; // texture
inline constexpr const char* kDofLowResProperty = "_LowResImage";         // texture
inline constexpr const char* kBokehSpawnProperty = "_BokehSpawn";         // float: spawn heuristic
inline constexpr const char* kBokehParamsProperty =
    "_BokehParams"; // vector: scale, intensity, threshold, width
inline constexpr const char* kBokehPointsProperty = "_BokehPoints"; // buffer: the append buffer
inline constexpr const char* kBokehSpriteProperty = "_BokehSprite"; // texture
inline constexpr const char* kBokehScreenProperty = "_BokehScreen"; // vector: 1 / width, 1 / height, width
} // namespace game::texts
