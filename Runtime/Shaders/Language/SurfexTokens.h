#pragma once

// Token codes of the shader-description language. Codes 1-255 are single characters (the character is
// the code); 0 is the end of the text.

#include <cstdint>
#include <string_view>

namespace Surfex
{
enum Token : int
{
    kTokenEnd = 0,
    kTokenFirstKind = 256,
    // Text and number tokens.
    kTokenIdent = kTokenFirstKind,
    kTokenStringLit,
    kTokenBracketName,
    kTokenNumber,
    // Value-carrying keyword kinds.
    kTokenCompareFunc,
    kTokenBlendFactor,
    kTokenBlendOperation,
    kTokenStencilOp,
    kTokenCullFace,
    kTokenFogMode,
    kTokenTextureDim,
    kTokenTexGenMode,
    kTokenCombinerSource,
    kTokenColorMaterialMode,
    kTokenBindTarget,
    kTokenColorMaskBits,
    kTokenOnValue,
    kTokenOffValue,
    // Plain keywords (named by their spelling).
    kTokenProperties,
    kTokenRange,
    kTokenBind,
    kTokenBindChannels,
    kTokenTags,
    kTokenLOD,
    kTokenShader,
    kTokenSubShader,
    kTokenCategory,
    kTokenFallback,
    kTokenDependency,
    kTokenCustomEditor,
    kTokenSeparateSpecular,
    kTokenOffset,
    kTokenName,
    kTokenZWrite,
    kTokenZTest,
    kTokenAlphaTest,
    kTokenFog,
    kTokenStencil,
    kTokenColorMask,
    kTokenAlphaToMask,
    kTokenCull,
    kTokenMaterial,
    kTokenAmbient,
    kTokenDiffuse,
    kTokenSpecular,
    kTokenEmission,
    kTokenShininess,
    kTokenBlend,
    kTokenBlendOp,
    kTokenColorMaterial,
    kTokenColor,
    kTokenLighting,
    kTokenPass,
    kTokenGrabPass,
    kTokenUsePass,
    kTokenProgram,
    kTokenSubProgram,
    kTokenGpuProgramID,
    kTokenSetTexture,
    kTokenFloat,
    kTokenVector,
    kTokenMatrix,
    kTokenMatrixHalf,
    kTokenKeywords,
    kTokenConstBuffer,
    kTokenBindCB,
    kTokenSetBuffer,
    kTokenVectorInt,
    kTokenScalarInt,
    kTokenVectorBool,
    kTokenScalarBool,
    kTokenVectorHalf,
    kTokenScalarHalf,
    kTokenVectorShort,
    kTokenScalarShort,
    kTokenConstantColor,
    kTokenCombine,
    kTokenOne,
    kTokenQuad,
    kTokenDouble,
    kTokenLerp,
    kTokenDot3,
    kTokenDot3RGBA,
    kTokenLightmapMode,
    kTokenTexGen,
    kTokenMode,
    kTokenDensity,
    kTokenRef,
    kTokenReadMask,
    kTokenWriteMask,
    kTokenComp,
    kTokenCompFront,
    kTokenCompBack,
    kTokenStencilPass,
    kTokenFail,
    kTokenZFail,
    kTokenPassFront,
    kTokenFailFront,
    kTokenZFailFront,
    kTokenPassBack,
    kTokenFailBack,
    kTokenZFailBack,
    kTokenKindEnd
};

// The value of the last token: text tokens view the scanned text (valid while it is), numbers
// carry a float, value keywords an integer.
struct TokenValue
{
    std::string_view text;
    float number = 0.0f;
    int32_t integer = 0;
};

// A readable name of a token code (for messages and tests): the keyword spelling, the kind name, or the
// character.
const char* GetTokenName(int token);
} // namespace Surfex
