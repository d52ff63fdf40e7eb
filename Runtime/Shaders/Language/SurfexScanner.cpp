#include "Runtime/Shaders/Language/SurfexScanner.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Runtime/Shaders/ShaderErrors.h"

namespace Surfex
{
namespace
{
// Keyword groups; each scanner state activates some of them.
enum : uint16_t
{
    kGroupCommon = 1 << 0,        // ScanInitial and the four inclusive states
    kGroupCommonColor = 1 << 1,   // "Color": the common keyword except in ScanBindTarget
    kGroupInitialTexture = 1 << 2,
    kGroupTexture = 1 << 3,
    kGroupFog = 1 << 4,
    kGroupStencil = 1 << 5,
    kGroupCompare = 1 << 6,
    kGroupTexGen = 1 << 7,
    kGroupBind = 1 << 8,
    kGroupColorMaterial = 1 << 9,
    kGroupBlockEnd = 1 << 10   // `}` of the texture, fog and stencil blocks
};

constexpr uint16_t kStateGroups[kScanStateCount] = {
    /* kScanInitial */ kGroupCommon | kGroupCommonColor | kGroupInitialTexture,
    /* kScanTextureBlock */ kGroupInitialTexture | kGroupTexture | kGroupBlockEnd,
    /* kScanFogBlock */ kGroupFog | kGroupBlockEnd,
    /* kScanColorMaterial */ kGroupColorMaterial,
    /* kScanStencilBlock */ kGroupStencil | kGroupBlockEnd,
    /* kScanTexGenMode */ kGroupCommon | kGroupCommonColor | kGroupTexGen,
    /* kScanBindTarget */ kGroupCommon | kGroupBind,
    /* kScanCompareFunction */ kGroupCommon | kGroupCommonColor | kGroupCompare,
    /* kScanColorMask */ kGroupCommon | kGroupCommonColor};

constexpr int kStay = -1;

struct Keyword
{
    const char* spelling;
    int token;
    int32_t value;
    int nextState;
    uint16_t groups;
};

// In rule order: of two keywords matching the same length, the earlier one wins.
const Keyword kKeywords[] = {
    // Common keywords.
    {"Properties", kTokenProperties, 0, kStay, kGroupCommon},
    {"Range", kTokenRange, 0, kStay, kGroupCommon | kGroupFog},
    {"Bind", kTokenBind, 0, kScanBindTarget, kGroupCommon},
    {"BindChannels", kTokenBindChannels, 0, kStay, kGroupCommon},
    {"Tags", kTokenTags, 0, kStay, kGroupCommon},
    {"LOD", kTokenLOD, 0, kStay, kGroupCommon},
    {"Shader", kTokenShader, 0, kStay, kGroupCommon},
    {"SubShader", kTokenSubShader, 0, kStay, kGroupCommon},
    {"Category", kTokenCategory, 0, kStay, kGroupCommon},
    {"Fallback", kTokenFallback, 0, kStay, kGroupCommon},
    {"Dependency", kTokenDependency, 0, kStay, kGroupCommon},
    {"CustomEditor", kTokenCustomEditor, 0, kStay, kGroupCommon},
    {"On", kTokenOnValue, 0, kStay, kGroupCommon},
    {"True", kTokenOnValue, 0, kStay, kGroupCommon},
    {"Off", kTokenOffValue, 0, kStay, kGroupCommon},
    {"False", kTokenOffValue, 0, kStay, kGroupCommon},
    {"SeparateSpecular", kTokenSeparateSpecular, 0, kStay, kGroupCommon},
    {"Offset", kTokenOffset, 0, kStay, kGroupCommon},
    {"Name", kTokenName, 0, kStay, kGroupCommon},
    {"ZWrite", kTokenZWrite, 0, kStay, kGroupCommon},
    {"ZTest", kTokenZTest, 0, kScanCompareFunction, kGroupCommon},
    {"AlphaTest", kTokenAlphaTest, 0, kScanCompareFunction, kGroupCommon},
    {"Fog", kTokenFog, 0, kScanFogBlock, kGroupCommon},
    {"Stencil", kTokenStencil, 0, kScanStencilBlock, kGroupCommon},
    {"ColorMask", kTokenColorMask, 0, kScanColorMask, kGroupCommon},
    {"AlphaToMask", kTokenAlphaToMask, 0, kStay, kGroupCommon},
    {"Cull", kTokenCull, 0, kStay, kGroupCommon},
    {"Front", kTokenCullFace, 1, kStay, kGroupCommon},
    {"Back", kTokenCullFace, 2, kStay, kGroupCommon},
    {"Material", kTokenMaterial, 0, kStay, kGroupCommon},
    {"Ambient", kTokenAmbient, 0, kStay, kGroupCommon},
    {"Diffuse", kTokenDiffuse, 0, kStay, kGroupCommon},
    {"Specular", kTokenSpecular, 0, kStay, kGroupCommon},
    {"Emission", kTokenEmission, 0, kStay, kGroupCommon},
    {"Shininess", kTokenShininess, 0, kStay, kGroupCommon},
    {"Blend", kTokenBlend, 0, kScanInitial, kGroupCommon},
    {"Zero", kTokenBlendFactor, 0, kStay, kGroupCommon},
    {"One", kTokenBlendFactor, 1, kStay, kGroupCommon},
    {"DstColor", kTokenBlendFactor, 2, kStay, kGroupCommon},
    {"SrcColor", kTokenBlendFactor, 3, kStay, kGroupCommon},
    {"OneMinusDstColor", kTokenBlendFactor, 4, kStay, kGroupCommon},
    {"SrcAlpha", kTokenBlendFactor, 5, kStay, kGroupCommon},
    {"OneMinusSrcColor", kTokenBlendFactor, 6, kStay, kGroupCommon},
    {"DstAlpha", kTokenBlendFactor, 7, kStay, kGroupCommon},
    {"OneMinusDstAlpha", kTokenBlendFactor, 8, kStay, kGroupCommon},
    {"SrcAlphaSaturate", kTokenBlendFactor, 9, kStay, kGroupCommon},
    {"OneMinusSrcAlpha", kTokenBlendFactor, 10, kStay, kGroupCommon},
    {"ConstantColor", kTokenBlendFactor, 1, kStay, kGroupCommon},
    {"OneMinusConstantColor", kTokenBlendFactor, 0, kStay, kGroupCommon},
    {"ConstantAlpha", kTokenBlendFactor, 1, kStay, kGroupCommon},
    {"OneMinusConstantAlpha", kTokenBlendFactor, 0, kStay, kGroupCommon},
    {"BlendOp", kTokenBlendOp, 0, kScanInitial, kGroupCommon},
    {"Add", kTokenBlendOperation, 0, kStay, kGroupCommon},
    {"Sub", kTokenBlendOperation, 1, kStay, kGroupCommon},
    {"RevSub", kTokenBlendOperation, 2, kStay, kGroupCommon},
    {"Min", kTokenBlendOperation, 3, kStay, kGroupCommon},
    {"Max", kTokenBlendOperation, 4, kStay, kGroupCommon},
    {"LogicalClear", kTokenBlendOperation, 5, kStay, kGroupCommon},
    {"LogicalSet", kTokenBlendOperation, 6, kStay, kGroupCommon},
    {"LogicalCopy", kTokenBlendOperation, 7, kStay, kGroupCommon},
    {"LogicalCopyInverted", kTokenBlendOperation, 8, kStay, kGroupCommon},
    {"LogicalNoop", kTokenBlendOperation, 9, kStay, kGroupCommon},
    {"LogicalInvert", kTokenBlendOperation, 10, kStay, kGroupCommon},
    {"LogicalAnd", kTokenBlendOperation, 11, kStay, kGroupCommon},
    {"LogicalNand", kTokenBlendOperation, 12, kStay, kGroupCommon},
    {"LogicalOr", kTokenBlendOperation, 13, kStay, kGroupCommon},
    {"LogicalNor", kTokenBlendOperation, 14, kStay, kGroupCommon},
    {"LogicalXor", kTokenBlendOperation, 15, kStay, kGroupCommon},
    {"LogicalEquiv", kTokenBlendOperation, 16, kStay, kGroupCommon},
    {"LogicalAndReverse", kTokenBlendOperation, 17, kStay, kGroupCommon},
    {"LogicalAndInverted", kTokenBlendOperation, 18, kStay, kGroupCommon},
    {"LogicalOrReverse", kTokenBlendOperation, 19, kStay, kGroupCommon},
    {"LogicalOrInverted", kTokenBlendOperation, 20, kStay, kGroupCommon},
    {"ColorMaterial", kTokenColorMaterial, 0, kScanColorMaterial, kGroupCommon},
    {"Color", kTokenColor, 0, kStay, kGroupCommonColor | kGroupFog},
    {"Lighting", kTokenLighting, 0, kStay, kGroupCommon},
    {"Pass", kTokenPass, 0, kScanInitial, kGroupCommon},
    {"GrabPass", kTokenGrabPass, 0, kScanInitial, kGroupCommon},
    {"UsePass", kTokenUsePass, 0, kScanInitial, kGroupCommon},
    {"Program", kTokenProgram, 0, kScanInitial, kGroupCommon},
    {"SubProgram", kTokenSubProgram, 0, kScanInitial, kGroupCommon},
    {"GpuProgramID", kTokenGpuProgramID, 0, kStay, kGroupCommon},
    // Shared by ScanInitial and ScanTextureBlock.
    {"SetTexture", kTokenSetTexture, 0, kScanTextureBlock, kGroupInitialTexture},
    {"2D", kTokenTextureDim, 2, kScanTextureBlock, kGroupInitialTexture},
    {"3D", kTokenTextureDim, 3, kScanTextureBlock, kGroupInitialTexture},
    {"Cube", kTokenTextureDim, 4, kScanTextureBlock, kGroupInitialTexture},
    {"Rect", kTokenTextureDim, 2, kScanTextureBlock, kGroupInitialTexture},
    {"Any", kTokenTextureDim, 5, kScanTextureBlock, kGroupInitialTexture},
    {"Float", kTokenFloat, 0, kStay, kGroupInitialTexture},
    {"Int", kTokenFloat, 0, kStay, kGroupInitialTexture},
    {"Vector", kTokenVector, 0, kStay, kGroupInitialTexture},
    {"Matrix", kTokenMatrix, 0, kStay, kGroupInitialTexture},
    {"MatrixHalf", kTokenMatrixHalf, 0, kStay, kGroupInitialTexture},
    {"Keywords", kTokenKeywords, 0, kStay, kGroupInitialTexture},
    {"ConstBuffer", kTokenConstBuffer, 0, kStay, kGroupInitialTexture},
    {"BindCB", kTokenBindCB, 0, kStay, kGroupInitialTexture},
    {"SetBuffer", kTokenSetBuffer, 0, kStay, kGroupInitialTexture},
    {"VectorInt", kTokenVectorInt, 0, kStay, kGroupInitialTexture},
    {"ScalarInt", kTokenScalarInt, 0, kStay, kGroupInitialTexture},
    {"VectorBool", kTokenVectorBool, 0, kStay, kGroupInitialTexture},
    {"ScalarBool", kTokenScalarBool, 0, kStay, kGroupInitialTexture},
    {"VectorHalf", kTokenVectorHalf, 0, kStay, kGroupInitialTexture},
    {"ScalarHalf", kTokenScalarHalf, 0, kStay, kGroupInitialTexture},
    {"VectorShort", kTokenVectorShort, 0, kStay, kGroupInitialTexture},
    {"ScalarShort", kTokenScalarShort, 0, kStay, kGroupInitialTexture},
    // ScanTextureBlock only.
    {"Bind", kTokenBind, 0, kStay, kGroupTexture},
    {"ConstantColor", kTokenConstantColor, 0, kStay, kGroupTexture},
    {"Combine", kTokenCombine, 0, kStay, kGroupTexture},
    {"Previous", kTokenCombinerSource, 0, kStay, kGroupTexture},
    {"Texture", kTokenCombinerSource, 1, kStay, kGroupTexture},
    {"Constant", kTokenCombinerSource, 2, kStay, kGroupTexture},
    {"Primary", kTokenCombinerSource, 3, kStay, kGroupTexture},
    {"Previous Alpha", kTokenCombinerSource, 4, kStay, kGroupTexture},
    {"Texture Alpha", kTokenCombinerSource, 5, kStay, kGroupTexture},
    {"Constant Alpha", kTokenCombinerSource, 6, kStay, kGroupTexture},
    {"Primary Alpha", kTokenCombinerSource, 7, kStay, kGroupTexture},
    {"One", kTokenOne, 0, kStay, kGroupTexture},
    {"Quad", kTokenQuad, 0, kStay, kGroupTexture},
    {"Double", kTokenDouble, 0, kStay, kGroupTexture},
    {"Lerp", kTokenLerp, 0, kStay, kGroupTexture},
    {"Dot3", kTokenDot3, 0, kStay, kGroupTexture},
    {"Dot3RGBA", kTokenDot3RGBA, 0, kStay, kGroupTexture},
    {"LightmapMode", kTokenLightmapMode, 0, kStay, kGroupTexture},
    {"TexGen", kTokenTexGen, 0, kScanTexGenMode, kGroupTexture},
    {"}", '}', 0, kScanInitial, kGroupBlockEnd},
    // ScanFogBlock ("Color" and "Range" above).
    {"Mode", kTokenMode, 0, kStay, kGroupFog},
    {"Density", kTokenDensity, 0, kStay, kGroupFog},
    {"Off", kTokenFogMode, 0, kStay, kGroupFog},
    {"Linear", kTokenFogMode, 1, kStay, kGroupFog},
    {"Exp", kTokenFogMode, 2, kStay, kGroupFog},
    {"Exp2", kTokenFogMode, 3, kStay, kGroupFog},
    {"Global", kTokenFogMode, -1, kStay, kGroupFog},
    // ScanStencilBlock.
    {"Ref", kTokenRef, 0, kStay, kGroupStencil},
    {"ReadMask", kTokenReadMask, 0, kStay, kGroupStencil},
    {"WriteMask", kTokenWriteMask, 0, kStay, kGroupStencil},
    {"Comp", kTokenComp, 0, kStay, kGroupStencil},
    {"CompFront", kTokenCompFront, 0, kStay, kGroupStencil},
    {"CompBack", kTokenCompBack, 0, kStay, kGroupStencil},
    {"Pass", kTokenStencilPass, 0, kStay, kGroupStencil},
    {"Fail", kTokenFail, 0, kStay, kGroupStencil},
    {"ZFail", kTokenZFail, 0, kStay, kGroupStencil},
    {"PassFront", kTokenPassFront, 0, kStay, kGroupStencil},
    {"FailFront", kTokenFailFront, 0, kStay, kGroupStencil},
    {"ZFailFront", kTokenZFailFront, 0, kStay, kGroupStencil},
    {"PassBack", kTokenPassBack, 0, kStay, kGroupStencil},
    {"FailBack", kTokenFailBack, 0, kStay, kGroupStencil},
    {"ZFailBack", kTokenZFailBack, 0, kStay, kGroupStencil},
    {"Keep", kTokenStencilOp, 0, kStay, kGroupStencil},
    {"Zero", kTokenStencilOp, 1, kStay, kGroupStencil},
    {"Replace", kTokenStencilOp, 2, kStay, kGroupStencil},
    {"IncrSat", kTokenStencilOp, 3, kStay, kGroupStencil},
    {"DecrSat", kTokenStencilOp, 4, kStay, kGroupStencil},
    {"Invert", kTokenStencilOp, 5, kStay, kGroupStencil},
    {"IncrWrap", kTokenStencilOp, 6, kStay, kGroupStencil},
    {"DecrWrap", kTokenStencilOp, 7, kStay, kGroupStencil},
    // Comparison words: no state change in ScanStencilBlock, back to ScanInitial in ScanCompareFunction.
    {"Never", kTokenCompareFunc, 1, kStay, kGroupStencil},
    {"Less", kTokenCompareFunc, 2, kStay, kGroupStencil},
    {"Equal", kTokenCompareFunc, 3, kStay, kGroupStencil},
    {"LEqual", kTokenCompareFunc, 4, kStay, kGroupStencil},
    {"Greater", kTokenCompareFunc, 5, kStay, kGroupStencil},
    {"NotEqual", kTokenCompareFunc, 6, kStay, kGroupStencil},
    {"GEqual", kTokenCompareFunc, 7, kStay, kGroupStencil},
    {"Always", kTokenCompareFunc, 8, kStay, kGroupStencil},
    {"Never", kTokenCompareFunc, 1, kScanInitial, kGroupCompare},
    {"Less", kTokenCompareFunc, 2, kScanInitial, kGroupCompare},
    {"Equal", kTokenCompareFunc, 3, kScanInitial, kGroupCompare},
    {"LEqual", kTokenCompareFunc, 4, kScanInitial, kGroupCompare},
    {"Greater", kTokenCompareFunc, 5, kScanInitial, kGroupCompare},
    {"NotEqual", kTokenCompareFunc, 6, kScanInitial, kGroupCompare},
    {"GEqual", kTokenCompareFunc, 7, kScanInitial, kGroupCompare},
    {"Always", kTokenCompareFunc, 8, kScanInitial, kGroupCompare},
    // ScanTexGenMode.
    {"SphereMap", kTokenTexGenMode, 1, kScanTextureBlock, kGroupTexGen},
    {"ObjectLinear", kTokenTexGenMode, 2, kScanTextureBlock, kGroupTexGen},
    {"EyeLinear", kTokenTexGenMode, 3, kScanTextureBlock, kGroupTexGen},
    {"CubeReflect", kTokenTexGenMode, 4, kScanTextureBlock, kGroupTexGen},
    {"CubeNormal", kTokenTexGenMode, 5, kScanTextureBlock, kGroupTexGen},
    // ScanBindTarget.
    {"Vertex", kTokenBindTarget, 1, kScanInitial, kGroupBind},
    {"Color", kTokenBindTarget, 2, kScanInitial, kGroupBind},
    {"Color0", kTokenBindTarget, 2, kScanInitial, kGroupBind},
    {"Normal", kTokenBindTarget, 3, kScanInitial, kGroupBind},
    {"TexCoord", kTokenBindTarget, 4, kScanInitial, kGroupBind},
    {"TexCoord0", kTokenBindTarget, 5, kScanInitial, kGroupBind},
    {"TexCoord1", kTokenBindTarget, 6, kScanInitial, kGroupBind},
    {"TexCoord2", kTokenBindTarget, 7, kScanInitial, kGroupBind},
    {"TexCoord3", kTokenBindTarget, 8, kScanInitial, kGroupBind},
    {"TexCoord4", kTokenBindTarget, 9, kScanInitial, kGroupBind},
    {"TexCoord5", kTokenBindTarget, 10, kScanInitial, kGroupBind},
    {"TexCoord6", kTokenBindTarget, 11, kScanInitial, kGroupBind},
    {"TexCoord7", kTokenBindTarget, 12, kScanInitial, kGroupBind},
    {"ATTR0", kTokenBindTarget, 13, kScanInitial, kGroupBind},
    {"ATTR1", kTokenBindTarget, 14, kScanInitial, kGroupBind},
    {"ATTR2", kTokenBindTarget, 15, kScanInitial, kGroupBind},
    {"ATTR3", kTokenBindTarget, 16, kScanInitial, kGroupBind},
    {"ATTR4", kTokenBindTarget, 17, kScanInitial, kGroupBind},
    {"ATTR5", kTokenBindTarget, 18, kScanInitial, kGroupBind},
    {"ATTR6", kTokenBindTarget, 19, kScanInitial, kGroupBind},
    {"ATTR7", kTokenBindTarget, 20, kScanInitial, kGroupBind},
    {"ATTR8", kTokenBindTarget, 21, kScanInitial, kGroupBind},
    {"ATTR9", kTokenBindTarget, 22, kScanInitial, kGroupBind},
    {"ATTR10", kTokenBindTarget, 23, kScanInitial, kGroupBind},
    {"ATTR11", kTokenBindTarget, 24, kScanInitial, kGroupBind},
    {"ATTR12", kTokenBindTarget, 25, kScanInitial, kGroupBind},
    {"ATTR13", kTokenBindTarget, 26, kScanInitial, kGroupBind},
    {"ATTR14", kTokenBindTarget, 27, kScanInitial, kGroupBind},
    {"ATTR15", kTokenBindTarget, 28, kScanInitial, kGroupBind},
    // ScanColorMaterial.
    {"Emission", kTokenColorMaterialMode, 1, kScanInitial, kGroupColorMaterial},
    {"AmbientAndDiffuse", kTokenColorMaterialMode, 2, kScanInitial, kGroupColorMaterial},
};
constexpr int kKeywordCount = int(sizeof(kKeywords) / sizeof(kKeywords[0]));

constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameStart(char c) { return c == '#' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Character classes for the hot loops: one table read instead of a chain of comparisons.
enum : uint8_t
{
    kClassNameStart = 1,
    kClassDigit = 2,
    kClassName = kClassNameStart | kClassDigit,
    kClassBlank = 4, // ' ' and '\t'
    kClassBreak = 8  // '\r' and '\n'
};

struct CharacterClasses
{
    uint8_t of[256] = {};
    constexpr CharacterClasses()
    {
        for (int c = 0; c < 256; ++c)
        {
            if (IsNameStart(char(c)))
                of[c] = kClassNameStart;
            else if (IsDigit(char(c)))
                of[c] = kClassDigit;
            else if (c == ' ' || c == '\t')
                of[c] = kClassBlank;
            else if (c == '\r' || c == '\n')
                of[c] = kClassBreak;
        }
    }
};
constexpr CharacterClasses kClasses;

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

// A word of at most 32 characters as the keyword table keys it: folded to lower case, zero after its end,
// in four 64-bit words (compared and hashed whole rather than a character at a time).
struct WordKey
{
    static constexpr size_t kBytes = 32;
    uint64_t words[kBytes / 8];

    uint32_t Hash(size_t length) const
    {
        // Two independent products; the long words (past 16 characters) only add to the second.
        const uint64_t mixed = (words[0] * 0x9E3779B97F4A7C15ull) ^
                               ((words[1] + (words[2] ^ words[3]) + length) * 0xC2B2AE3D27D4EB4Full);
        return static_cast<uint32_t>(mixed >> 40) ^ static_cast<uint32_t>(mixed >> 20);
    }
    bool operator==(const WordKey& other) const
    {
        return ((words[0] ^ other.words[0]) | (words[1] ^ other.words[1]) | (words[2] ^ other.words[2]) |
                (words[3] ^ other.words[3])) == 0;
    }
};

#if defined(__SSE2__)
// Bytes 16 * half .. 16 * half + 15 of a word of `length` characters as its key holds them: zero from the
// word's end on, 'A'..'Z' folded to lower case.
inline __m128i FoldedHalf(__m128i chunk, int half, size_t length)
{
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i position = _mm_add_epi8(index, _mm_set1_epi8(static_cast<char>(16 * half)));
    chunk = _mm_and_si128(chunk, _mm_cmplt_epi8(position, _mm_set1_epi8(static_cast<char>(length))));
    // 'A'..'Z' as the signed range -128..-103 after the shift; those get 0x20 added.
    const __m128i shifted = _mm_add_epi8(chunk, _mm_set1_epi8(static_cast<char>(128 - 'A')));
    const __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
    return _mm_add_epi8(chunk, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}

// The key of a word of at most 16 characters from the 16 bytes it starts.
inline WordKey ShortWordKey(__m128i chunk, size_t length)
{
    WordKey key;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(key.words), FoldedHalf(chunk, 0, length));
    key.words[2] = key.words[3] = 0;
    return key;
}

// One bit per byte of the chunk that is a name character.
[[gnu::always_inline]] inline unsigned NameBits(__m128i chunk)
{
    const __m128i lower = _mm_or_si128(chunk, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(static_cast<char>(128 - 'a'))),
                                          _mm_set1_epi8(static_cast<char>(-128 + 26)));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(chunk, _mm_set1_epi8(static_cast<char>(128 - '0'))),
                                         _mm_set1_epi8(static_cast<char>(-128 + 10)));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('_')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('#')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)));
}
#endif

// The key of the `length` (at most WordKey::kBytes) characters at `text`, of which `available` may be read.
inline WordKey MakeWordKey(const char* text, size_t length, size_t available)
{
    WordKey key;
#if defined(__SSE2__)
    alignas(16) char bytes[WordKey::kBytes];
    const char* source = text;
    if (available < WordKey::kBytes) // near the end of the text: never read past it
    {
        std::memset(bytes, 0, sizeof(bytes));
        std::memcpy(bytes, text, length);
        source = bytes;
    }
    const int halves = length <= 16 ? 1 : 2;
    if (halves == 1)
        key.words[2] = key.words[3] = 0;
    for (int half = 0; half < halves; ++half)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source) + half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(key.words) + half, FoldedHalf(chunk, half, length));
    }
    (void)available;
#else
    (void)available;
    char bytes[WordKey::kBytes] = {};
    for (size_t i = 0; i < length; ++i)
        bytes[i] = FoldCase(text[i]);
    std::memcpy(key.words, bytes, sizeof(bytes));
#endif
    return key;
}

// The length of the run of name characters at `text` (its first character is one), at most `available`.
inline size_t NameRunLength(const char* text, size_t available)
{
    size_t i = 1;
#if defined(__SSE2__)
    if (available >= 17)
    {
        for (; i + 16 <= available; i += 16)
        {
            const unsigned name = NameBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
            if (name != 0xFFFFu)
                return i + static_cast<size_t>(__builtin_ctz(~name));
        }
    }
#endif
    while (i < available && (ClassOf(text[i]) & kClassName) != 0)
        ++i;
    return i;
}

int MaskBit(char c)
{
    switch (c)
    {
    case 'R': case 'r': return 8;
    case 'G': case 'g': return 4;
    case 'B': case 'b': return 2;
    case 'A': case 'a': return 1;
    case '0': return 0;
    default: return -1;
    }
}

// Per length 0..16: 0xFF in the bytes below it, zero from it on.
struct PrefixMasks
{
    alignas(16) uint8_t bytes[17][16] = {};
    constexpr PrefixMasks()
    {
        for (int length = 0; length <= 16; ++length)
            for (int i = 0; i < length; ++i)
                bytes[length][i] = 0xFF;
    }
};
constexpr PrefixMasks kPrefixMasks;

// What a matched keyword gives, in one 8-byte word: its token (0: no keyword), its value and the state it
// leads to (kHitStays: none).
struct KeywordHit
{
    static constexpr uint8_t kHitStays = 0xFF;
    int32_t value = 0;
    uint16_t token = 0;
    uint8_t nextState = kHitStays;

    static KeywordHit Of(const Keyword& keyword)
    {
        KeywordHit hit;
        hit.value = keyword.value;
        hit.token = static_cast<uint16_t>(keyword.token);
        hit.nextState = keyword.nextState == kStay ? kHitStays : static_cast<uint8_t>(keyword.nextState);
        return hit;
    }
};
static_assert(sizeof(KeywordHit) == 8 && kTokenKindEnd <= 0xFFFF && kScanStateCount < KeywordHit::kHitStays);

// Plain-word keywords (names that the identifier rule matches as well) in an open-addressed table by their
// folded spelling; each slot holds, per scanner state, the first keyword of the table with that spelling
// whose groups the state activates (-1: none, the word is an identifier there). The other keywords
// ("Previous Alpha", "2D", "}") are listed by their folded first character.
struct KeywordIndex
{
    static constexpr size_t kMaxPlainLength = 32;
    static constexpr size_t kSlotCount = 1024; // a power of two, well above twice the plain keywords
    static_assert(kMaxPlainLength == WordKey::kBytes);
    struct Slot
    {
        WordKey key = {};
        uint8_t length = 0; // 0: empty
        int16_t byState[kScanStateCount] = {};
    };
    Slot slots[kSlotCount];
    std::vector<int> otherByFirst[256];
    // Per state and first character (unfolded): what can start there. kStartWord: only the identifier rule
    // and plain keywords; kStartCharacter: only the one-character rule; kStartNumber: only the number rule
    // (or the character when no number follows); kStartBracket: only a bracket name or the character;
    // kStartCharKeyword: a one-character keyword (it beats the one-character rule); kStartDigitKeyword: a
    // digit that begins one two-character keyword of a digit and a letter ("2D"), else only the number rule.
    enum : uint8_t
    {
        kStartAny = 0,
        kStartWord = 1,
        kStartCharacter = 2,
        kStartNumber = 3,
        kStartBracket = 4,
        kStartCharKeyword = 5,
        kStartDigitKeyword = 6,
        // Only in `ahead`: a blank, a line break, the '"' of a string.
        kAheadBlank = 7,
        kAheadBreak = 8,
        kAheadString = 9,
        // In ScanColorMask: a mask letter no keyword but a plain one starts (a keyword, a mask or a name).
        kAheadMask = 10,
        // Every kind is below this (the read-ahead loop's dispatch covers them all without a range check).
        kKindLimit = 16
    };
    uint8_t start[kScanStateCount][256] = {};
    // What the read-ahead loop does at a character, by state: `start`, blanks and line breaks skipped
    // there, strings and the words of colour masks read there; kStartAny (and every character of
    // ScanColorMaterial, which skips blanks by its own rule) ends the run.
    uint8_t ahead[kScanStateCount][256] = {};
    // Every start kAny: each token read by the whole rule set.
    uint8_t rulesOnly[kScanStateCount][256] = {};
    // For kStartCharKeyword and kStartDigitKeyword: the keyword.
    int16_t charKeywords[kScanStateCount][256] = {};

    KeywordIndex()
    {
        for (int i = 0; i < kKeywordCount; ++i)
        {
            const char* spelling = kKeywords[i].spelling;
            const size_t length = std::strlen(spelling);
            bool plain = IsNameStart(spelling[0]) && length <= kMaxPlainLength;
            for (size_t c = 1; c < length; ++c)
                plain = plain && IsNameChar(spelling[c]);
            if (!plain)
            {
                otherByFirst[static_cast<unsigned char>(FoldCase(spelling[0]))].push_back(i);
                continue;
            }
            const WordKey key = MakeWordKey(spelling, length, length);
            Slot* slot = nullptr;
            for (size_t probe = key.Hash(length);; ++probe)
            {
                Slot& candidate = slots[probe & (kSlotCount - 1)];
                if (candidate.length == 0)
                {
                    candidate.key = key;
                    candidate.length = static_cast<uint8_t>(length);
                    for (int16_t& winner : candidate.byState)
                        winner = -1;
                    slot = &candidate;
                    break;
                }
                if (candidate.length == length && candidate.key == key)
                {
                    slot = &candidate;
                    break;
                }
            }
            // In table order: the first keyword a state activates wins there.
            for (int state = 0; state < kScanStateCount; ++state)
                if (slot->byState[state] < 0 && (kKeywords[i].groups & kStateGroups[state]) != 0)
                    slot->byState[state] = static_cast<int16_t>(i);
            if (length <= kMaxShortLength)
            {
                char bytes[16] = {};
                for (size_t c = 0; c < length; ++c)
                    bytes[c] = static_cast<char>(spelling[c] | 0x20);
                uint64_t shortKey[2];
                std::memcpy(shortKey, bytes, sizeof(shortKey));
                size_t probe = ShortHash(shortKey[0], shortKey[1]);
                for (;; ++probe)
                {
                    ShortSlot& candidate = shortSlots[probe & (kShortSlotCount - 1)];
                    if (candidate.key[0] == 0)
                    {
                        candidate.key[0] = shortKey[0];
                        candidate.key[1] = shortKey[1];
                        break;
                    }
                    if (candidate.key[0] == shortKey[0] && candidate.key[1] == shortKey[1])
                        break;
                }
                for (int state = 0; state < kScanStateCount; ++state)
                    if (slot->byState[state] >= 0)
                        shortSlots[probe & (kShortSlotCount - 1)].byState[state] =
                            KeywordHit::Of(kKeywords[slot->byState[state]]);
            }
        }
        for (int state = 0; state < kScanStateCount; ++state)
        {
            for (int c = 0; c < 256; ++c)
            {
                bool otherKeyword = false;
                int charKeyword = -1; // the first active one-character keyword
                bool onlyCharKeywords = true;
                int digitKeyword = -1; // the one active keyword of this digit and a letter
                int otherCount = 0;
                for (int index : otherByFirst[static_cast<unsigned char>(FoldCase(char(c)))])
                {
                    if ((kKeywords[index].groups & kStateGroups[state]) == 0)
                        continue;
                    otherKeyword = true;
                    ++otherCount;
                    const char* spelling = kKeywords[index].spelling;
                    if (spelling[1] != '\0')
                        onlyCharKeywords = false;
                    else if (charKeyword < 0)
                        charKeyword = index;
                    if (IsDigit(spelling[0]) && IsNameStart(spelling[1]) && spelling[1] != '#' &&
                        spelling[1] != '_' && spelling[2] == '\0')
                        digitKeyword = index;
                }
                const bool mask = state == kScanColorMask && MaskBit(char(c)) >= 0;
                if (IsDigit(char(c)) && otherCount == 1 && digitKeyword >= 0 && state != kScanColorMask &&
                    state != kScanColorMaterial)
                {
                    // The keyword (two characters) or the number (only the digit when a letter follows it;
                    // else longer than the keyword could be): no other rule starts with a digit.
                    start[state][c] = kStartDigitKeyword;
                    charKeywords[state][c] = static_cast<int16_t>(digitKeyword);
                    continue;
                }
                const bool plainCharacter = !IsNameStart(char(c)) && !IsDigit(char(c)) &&
                                            std::strchr("[-./\" \t\r\n", c) == nullptr && c != 0;
                if (otherKeyword && onlyCharKeywords && !mask && plainCharacter &&
                    state != kScanColorMaterial)
                {
                    // Such a keyword and the one-character rule both match one character: the keyword is
                    // the earlier rule.
                    start[state][c] = kStartCharKeyword;
                    charKeywords[state][c] = static_cast<int16_t>(charKeyword);
                    continue;
                }
                if (otherKeyword || mask || state == kScanColorMaterial)
                    continue;
                if (IsNameStart(char(c)) && c != '#')
                    start[state][c] = kStartWord;
                else if ((IsDigit(char(c)) || c == '-' || c == '.') && state != kScanColorMask)
                    start[state][c] = kStartNumber;
                else if (c == '[')
                    start[state][c] = kStartBracket;
                else if (plainCharacter)
                    start[state][c] = kStartCharacter;
            }
        }
        for (int state = 0; state < kScanStateCount; ++state)
        {
            if (state == kScanColorMaterial)
                continue;
            for (int c = 0; c < 256; ++c)
            {
                uint8_t& what = ahead[state][c];
                what = start[state][c];
                if ((ClassOf(char(c)) & kClassBlank) != 0)
                    what = kAheadBlank;
                else if ((ClassOf(char(c)) & kClassBreak) != 0)
                    what = kAheadBreak;
                else if (c == '"' && what == kStartAny)
                    what = kAheadString;
                else if (state == kScanColorMask && IsNameStart(char(c)) && MaskBit(char(c)) >= 0 &&
                         what == kStartAny)
                {
                    bool otherKeyword = false;
                    for (int index : otherByFirst[static_cast<unsigned char>(FoldCase(char(c)))])
                        otherKeyword = otherKeyword || (kKeywords[index].groups & kStateGroups[state]) != 0;
                    if (!otherKeyword)
                        what = kAheadMask;
                }
            }
        }
    }

    // The keyword the state gives the word of `length` characters at `text` (of which `available` may be
    // read), or -1.
    int Find(const char* text, size_t length, size_t available, ScanState state) const
    {
        if (length > kMaxPlainLength)
            return -1;
        return FindKey(MakeWordKey(text, length, available), length, state);
    }
    // The same for the word's key.
    int FindKey(const WordKey& key, size_t length, ScanState state) const
    {
        for (size_t probe = key.Hash(length);; ++probe)
        {
            const Slot& slot = slots[probe & (kSlotCount - 1)];
            if (slot.length == 0)
                return -1;
            if (slot.length == length && slot.key == key)
                return slot.byState[state];
        }
    }

    // Plain keywords of at most 16 characters once more, in a smaller table for the read-ahead loop: keyed
    // by their characters with bit 5 set (which folds 'A'..'Z' and keeps every name character apart), zero
    // after the end, in two 64-bit words; the same winner per state as in `slots`.
    static constexpr size_t kMaxShortLength = 16;
    static constexpr size_t kShortSlotCount = 512;
    struct ShortSlot
    {
        uint64_t key[2] = {0, 0}; // key[0] 0: empty
        // Per state, what the keyword that wins there gives, in the slot itself (no look-up in the keyword
        // table behind the match).
        KeywordHit byState[kScanStateCount] = {};
    };
    ShortSlot shortSlots[kShortSlotCount];

    static size_t ShortHash(uint64_t low, uint64_t high)
    {
        return static_cast<size_t>(((low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full)) >> 40);
    }
    // What the state makes of the word of `length` (1..16) characters that begins the 16 bytes in `chunk`:
    // the keyword's answer, or none (an identifier).
#if defined(__SSE2__)
    KeywordHit FindShort(__m128i chunk, size_t length, ScanState state) const
    {
        // Folded, and cut after the word with the mask of its length (no branch on the length).
        const __m128i folded =
            _mm_and_si128(_mm_or_si128(chunk, _mm_set1_epi8(0x20)),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(kPrefixMasks.bytes[length])));
        const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(folded));
        const uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(folded, folded)));
        for (size_t probe = ShortHash(low, high);; ++probe)
        {
            const ShortSlot& slot = shortSlots[probe & (kShortSlotCount - 1)];
            if (slot.key[0] == 0)
                return KeywordHit();
            if (slot.key[0] == low && slot.key[1] == high)
                return slot.byState[state];
        }
    }
#endif
};

const KeywordIndex& GetKeywordIndex()
{
    static const KeywordIndex index; // thread-safe construction
    return index;
}

// The value of a number token: the same digits-then-fraction arithmetic as StringToFloat, bounded by the
// token's length (the text need not be terminated).
float NumberValue(const char* text, size_t length)
{
    const char* p = text;
    const char* const end = text + length;
    bool negative = false;
    if (p < end && *p == '-')
    {
        negative = true;
        ++p;
    }
    double value = 0.0;
    while (p < end && IsDigit(*p))
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (p < end && *p == '.')
    {
        ++p;
        double scale = 0.1;
        while (p < end && IsDigit(*p))
        {
            value += double(*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }
    return static_cast<float>(negative ? -value : value);
}

// The first '"' or NUL of a string body from `p` one byte at a time (or `end`).
inline const char* FindStringStopBytes(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p == '"' || *p == '\0')
            break;
    return p;
}

// Line feeds in [p, end) one byte at a time.
inline size_t CountLineFeedsBytes(const char* p, const char* end, size_t feeds)
{
    for (; p < end; ++p)
        feeds += *p == '\n' ? 1 : 0;
    return feeds;
}

#if defined(__SSE2__)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVRA_SCAN_AVX2 1
// Zero exactly in the lanes that hold a '"' or a NUL (the smaller of a byte and the byte XOR '"').
__attribute__((target("avx2"))) inline __m256i StopsAvx2(__m256i bytes)
{
    return _mm256_min_epu8(bytes, _mm256_xor_si256(bytes, _mm256_set1_epi8('"')));
}

// The string body's stop with 32-byte vectors: its first 32 bytes as they lie, then from a 32-byte boundary
// (no load splits a cache line) 128-byte blocks with one test for their four vectors, then 32 bytes at a
// time to the exact stop, the last bytes one by one.
__attribute__((target("avx2"))) const char* FindStringStopAvx2(const char* p, const char* end)
{
    const __m256i zero = _mm256_setzero_si256();
    if (end - p >= 64)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const unsigned stops =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(StopsAvx2(bytes), zero)));
        if (stops != 0)
            return p + __builtin_ctz(stops);
        p += 32 - (reinterpret_cast<uintptr_t>(p) & 31); // 1..32
        while (end - p >= 128)
        {
            const __m256i* const at = reinterpret_cast<const __m256i*>(p);
            const __m256i stopsAB = _mm256_min_epu8(StopsAvx2(_mm256_load_si256(at)), StopsAvx2(_mm256_load_si256(at + 1)));
            const __m256i stopsCD =
                _mm256_min_epu8(StopsAvx2(_mm256_load_si256(at + 2)), StopsAvx2(_mm256_load_si256(at + 3)));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(stopsAB, stopsCD), zero)) != 0)
                break; // the block is read again below, 32 bytes at a time
            p += 128;
        }
    }
    for (; end - p >= 32; p += 32)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const unsigned stops =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(StopsAvx2(bytes), zero)));
        if (stops != 0)
            return p + __builtin_ctz(stops);
    }
    return FindStringStopBytes(p, end);
}

// Line feeds in [p, end) with 32-byte vectors, two at a time.
__attribute__((target("avx2,popcnt"))) size_t CountLineFeedsAvx2(const char* p, const char* end)
{
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    size_t feeds = 0;
    for (; end - p >= 64; p += 64)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const uint64_t bits = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lineFeed)))) |
                              (uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lineFeed)))) << 32);
        feeds += static_cast<size_t>(__builtin_popcountll(bits));
    }
    return CountLineFeedsBytes(p, end, feeds);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
    return has;
}
#endif
#endif

// The end of a string literal's body from `p`: the first '"' or NUL before `end`, or `end`. Lines are not
// counted here: the scanner counts them only where one is asked for.
const char* FindStringStop(const char* p, const char* end)
{
#if defined(KAVRA_SCAN_AVX2)
    if (HasAvx2())
        return FindStringStopAvx2(p, end);
#endif
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned stops = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, zero))));
        if (stops != 0)
            return p + __builtin_ctz(stops);
    }
#endif
    return FindStringStopBytes(p, end);
}
} // namespace

namespace
{
// The last '"' of a text (null: none).
const char* FindLastQuote(const char* text, size_t length)
{
#if defined(__GLIBC__)
    return length != 0 ? static_cast<const char*>(memrchr(text, '"', length)) : nullptr;
#else
    for (size_t i = length; i > 0; --i)
        if (text[i - 1] == '"')
            return text + i - 1;
    return nullptr;
#endif
}

// The first '"' or NUL from `p`, where one is known to lie before the text's end (the text's last quote is
// at or after `p`): the C library's search for a character or the end of a C string, which stops at the
// same place as FindStringStop and, with such a stop ahead, reads nothing past the text.
[[gnu::always_inline]] inline const char* FindStringStopBefore(const char* p, const char* lastQuote)
{
#if defined(__GLIBC__)
    (void)lastQuote;
    return strchrnul(p, '"');
#else
    return FindStringStop(p, lastQuote + 1);
#endif
}
} // namespace

size_t CountLineFeeds(const char* begin, const char* end)
{
    if (end <= begin)
        return 0;
#if defined(KAVRA_SCAN_AVX2)
    if (HasAvx2())
        return CountLineFeedsAvx2(begin, end);
#endif
    size_t feeds = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; end - begin >= 16; begin += 16)
    {
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin)), lineFeed)));
        feeds += static_cast<size_t>(__builtin_popcount(bits));
    }
#endif
    return CountLineFeedsBytes(begin, end, feeds);
}

namespace
{
// The name inside a bracket name at `text` ('[' first): "[Name]", or a name followed by blanks, parentheses,
// commas, points and more name characters up to ']'; 0 when there is none.
size_t BracketNameInner(const char* text, size_t available)
{
    if (available < 2 || !IsNameStart(text[1]))
        return 0;
    size_t i = 1 + NameRunLength(text + 1, available - 1);
    if (i < available && text[i] == ']')
        return i - 1;
    if (i < available && (text[i] == ' ' || text[i] == '(' || text[i] == ')' || text[i] == ',' || text[i] == '.'))
    {
        while (i < available && (IsNameChar(text[i]) || text[i] == ' ' || text[i] == '(' || text[i] == ')' ||
                                 text[i] == ',' || text[i] == '.'))
            ++i;
        if (i < available && text[i] == ']')
            return i - 1;
    }
    return 0;
}

// The length of the number at `text` (an optional '-', digits with an optional fraction, or a point and
// digits; no exponent), 0 when there is none.
size_t NumberLength(const char* text, size_t available)
{
    size_t i = text[0] == '-' ? 1 : 0;
    if (i < available && IsDigit(text[i]))
    {
        while (i < available && IsDigit(text[i]))
            ++i;
        if (i < available && text[i] == '.')
        {
            ++i;
            while (i < available && IsDigit(text[i]))
                ++i;
        }
        return i;
    }
    if (i + 1 < available && text[i] == '.' && IsDigit(text[i + 1]))
    {
        i += 1;
        while (i < available && IsDigit(text[i]))
            ++i;
        return i;
    }
    return 0;
}

size_t MatchKeyword(const char* text, size_t available, const char* spelling)
{
    size_t i = 0;
    for (; spelling[i] != '\0'; ++i)
    {
        if (i >= available || FoldCase(text[i]) != FoldCase(spelling[i]))
            return 0;
    }
    return i;
}

enum Rule
{
    kRuleNone,
    kRuleKeyword,
    kRuleMask,
    kRuleBracketName,
    kRuleNumber,
    kRuleLine,
    kRuleWarning,
    kRuleError,
    kRuleIdent,
    kRuleBlank,
    kRuleLineComment,
    kRuleLineBreak,
    kRuleBlockComment,
    kRuleCharacter
};
} // namespace

const char* GetTokenName(int token)
{
    static const char* const kKindNames[] = {"Ident", "StringLit", "BracketName", "Number", "CompareFunc",
                                             "BlendFactor", "BlendOperation", "StencilOp", "CullFace",
                                             "FogMode", "TextureDim", "TexGenMode", "CombinerSource",
                                             "ColorMaterialMode", "BindTarget", "ColorMaskBits", "OnValue",
                                             "OffValue"};
    if (token == kTokenEnd)
        return "end of text";
    if (token > 0 && token < 256)
        return "character";
    if (token >= kTokenIdent && token <= kTokenOffValue)
        return kKindNames[token - kTokenIdent];
    if (token == kTokenStencilPass)
        return "Pass";
    for (const Keyword& keyword : kKeywords)
        if (keyword.token == token)
            return keyword.spelling;
    return "unknown";
}

SurfexScanner::SurfexScanner(ShaderErrors* errors) : m_Errors(errors), m_Starts(GetKeywordIndex().start) {}

void SurfexScanner::SetRulesOnly(bool rulesOnly)
{
    const KeywordIndex& index = GetKeywordIndex();
    CatchUp();
    m_Starts = rulesOnly ? index.rulesOnly : index.start;
    m_ReadsAhead = !rulesOnly;
}

void SurfexScanner::BeginText(const char* bytes, size_t length)
{
    m_Text = length != 0 ? bytes : "";
    m_Pos = 0;
    m_End = length;
    m_Line = 1;
    AnchorLines(m_Text);
    m_LastQuote = FindLastQuote(m_Text, length);
    m_State = kScanInitial;
    m_Finished = false;
    EmptyQueue();
}

void SurfexScanner::EndText()
{
    m_LineAnchor = nullptr;
    m_LastQuote = nullptr;
    m_Text = "";
    m_Pos = m_End = 0;
    m_Finished = true;
    EmptyQueue();
}

int SurfexScanner::LineAt(const char* position) const
{
    if (m_LineAnchor == nullptr || position <= m_LineAnchor)
        return m_Line;
    if (position < m_LineCursor)
    {
        m_LineCursor = m_LineAnchor;
        m_FeedsBeforeCursor = 0;
    }
    m_FeedsBeforeCursor += CountLineFeeds(m_LineCursor, position);
    m_LineCursor = position;
    const int64_t line = int64_t(m_Line) + int64_t(m_FeedsBeforeCursor);
    return line < INT_MAX ? static_cast<int>(line) : INT_MAX;
}

void SurfexScanner::ReportParseError(const char* message)
{
    if (m_Errors != nullptr)
        m_Errors->AddShaderError(std::string("Parse error: ") + message, GetLine(), false);
}

void SurfexScanner::NextLine()
{
    if (m_Line < INT_MAX)
        ++m_Line;
}

void SurfexScanner::AddLines(size_t count)
{
    m_Line = count >= size_t(INT_MAX - m_Line) ? INT_MAX : m_Line + static_cast<int>(count);
}

int SurfexScanner::Finish()
{
    m_Finished = true;
    m_Pos = m_End;
    return kTokenEnd;
}

bool SurfexScanner::SkipBlockComment()
{
    // m_Pos is just past the opening "/*". Reads return 0 at the end of the text and at a NUL.
    auto get = [this]() -> char {
        if (m_Pos >= m_End)
            return '\0';
        return m_Text[m_Pos++];
    };
    int depth = 1;
    for (;;)
    {
        char c = get();
        if (c == '\0')
            break;
        if (c == '\n')
        {
            NextLine();
            continue;
        }
        if (c == '\r')
        {
            NextLine();
            char next = get();
            if (next == '\0')
                break;
            if (next == '\r')
                NextLine();
            continue;
        }
        bool afterSlash = false;
        if (c == '*')
        {
            do
                c = get();
            while (c == '*');
            if (c == '\0')
                break;
            if (c != '/')
                continue; // passed over
            if (--depth == 0)
                return true;
            afterSlash = true;
        }
        else if (c == '/')
            afterSlash = true;
        if (afterSlash)
        {
            c = get();
            if (c == '\0')
                break;
            if (c == '*')
                ++depth;
        }
    }
    ReportParseError("Block comment not closed (EOF in comment)");
    return false;
}

void SurfexScanner::ReadLineDirective()
{
    // m_Pos is just past "#line".
    int64_t line = 0;
    int digits = 0;
    while (m_Pos < m_End)
    {
        const char c = m_Text[m_Pos];
        if (c == ' ' || c == '\t')
        {
            ++m_Pos;
            continue;
        }
        if (c == '\0')
        {
            m_Pos = m_End; // a NUL ends the text inside a directive
            break;
        }
        ++m_Pos; // the ending character (or digit) is consumed
        if (!IsDigit(c) || digits == 255)
            break;
        ++digits;
        line = line * 10 + (c - '0');
        if (line > INT_MAX)
            line = INT_MAX;
    }
    m_Line = static_cast<int>(line);
}

bool SurfexScanner::ReadMessageDirective(bool isError)
{
    const char* const notTerminated = isError ? "#error not terminated" : "#warning not terminated";
    while (m_Pos < m_End && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t'))
        ++m_Pos;
    const size_t start = m_Pos;
    while (m_Pos < m_End && m_Text[m_Pos] != '\n' && m_Text[m_Pos] != '\r' && m_Text[m_Pos] != '\0')
        ++m_Pos;
    if (m_Pos == start || m_Pos >= m_End || m_Text[m_Pos] == '\0')
    {
        ReportParseError(notTerminated);
        return false;
    }
    const std::string message(m_Text + start, m_Pos - start);
    ++m_Pos; // the line break, not counted
    if (m_Errors != nullptr)
        m_Errors->AddShaderError(message, m_Line, !isError);
    return true;
}

int SurfexScanner::ScanColorMaterial(TokenValue& value)
{
    static const int kModes[2] = {kKeywordCount - 2, kKeywordCount - 1};
    while (m_Pos < m_End)
    {
        if (m_Text[m_Pos] == '\0')
        {
            ReportParseError("NUL character in shader text");
            return Finish();
        }
        size_t bestLength = 0;
        int best = -1;
        for (int index : kModes)
        {
            const size_t length = MatchKeyword(m_Text + m_Pos, m_End - m_Pos, kKeywords[index].spelling);
            if (length > bestLength)
            {
                bestLength = length;
                best = index;
            }
        }
        if (best >= 0)
        {
            m_Pos += bestLength;
            value.integer = kKeywords[best].value;
            m_State = kScanInitial;
            return kKeywords[best].token;
        }
        ++m_Pos; // anything else, line breaks included, is skipped uncounted
    }
    return Finish();
}

namespace
{
// Past the blanks and line breaks at `text` (they match no other rule), the breaks counted into `lineBreaks`
// ("\r\n" and "\n\r" are one break).
[[gnu::always_inline]] inline const char* SkipBlanks(const char* text, const char* end, size_t& lineBreaks)
{
    while (text < end)
    {
        const uint8_t kind = ClassOf(*text);
        if ((kind & kClassBlank) != 0)
        {
            ++text;
            continue;
        }
        if ((kind & kClassBreak) == 0)
            break;
        const char skipped = *text++;
        if (text < end && ((skipped == '\r' && *text == '\n') || (skipped == '\n' && *text == '\r')))
            ++text;
        ++lineBreaks;
    }
    return text;
}

constexpr int kNotQuick = -1;

// A matched keyword's token: its value set and the state it leads to taken.
[[gnu::always_inline]] inline int TakeKeyword(const Keyword& matched, ScanState& state, TokenValue& value)
{
    if (matched.nextState != kStay)
        state = static_cast<ScanState>(matched.nextState);
    value.integer = matched.value;
    return matched.token;
}

// The token at `text` (`available` > 0 bytes may be read) when the shortcuts for its first character in
// `state` read it, and reading it reports nothing: its code, with its length in `length`, the line feeds
// inside it in `lineFeeds`, its value in `value` and the state after it in `state`. kNotQuick (nothing
// changed) when the whole rule set must read it or it is a NUL.
[[gnu::always_inline]] inline int ReadQuickToken(const uint8_t (*starts)[256], const KeywordIndex& keywordIndex,
                                                 const char* text, size_t available, ScanState& state,
                                                 TokenValue& value, size_t& length, size_t& lineFeeds)
{
    const char c = text[0];
    // The common starts first, where only one or two rules can match.
    switch (starts[state][static_cast<unsigned char>(c)])
    {
    case KeywordIndex::kStartCharacter:
        length = 1;
        return static_cast<unsigned char>(c);
    case KeywordIndex::kStartWord:
    {
        // A plain keyword of the word's exact length (the earlier rule), else the identifier. A word
        // shorter than 16 characters is measured and keyed from one load.
        size_t wordLength = 0;
        int found = -1;
#if defined(__SSE2__)
        const __m128i chunk =
            available >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)) : _mm_setzero_si128();
        const unsigned name = NameBits(chunk);
        if (available >= 16 && name != 0xFFFFu)
        {
            wordLength = static_cast<size_t>(__builtin_ctz(~name));
            found = keywordIndex.FindKey(ShortWordKey(chunk, wordLength), wordLength, state);
        }
        else
#endif
        {
            wordLength = NameRunLength(text, available);
            found = keywordIndex.Find(text, wordLength, available, state);
        }
        length = wordLength;
        if (found < 0)
        {
            value.text = std::string_view(text, wordLength);
            return kTokenIdent;
        }
        return TakeKeyword(kKeywords[found], state, value);
    }
    case KeywordIndex::kStartCharKeyword:
        length = 1;
        return TakeKeyword(kKeywords[keywordIndex.charKeywords[state][static_cast<unsigned char>(c)]], state, value);
    case KeywordIndex::kStartDigitKeyword:
    {
        const Keyword& candidate = kKeywords[keywordIndex.charKeywords[state][static_cast<unsigned char>(c)]];
        if (available >= 2 && FoldCase(text[1]) == FoldCase(candidate.spelling[1]))
        {
            length = 2;
            return TakeKeyword(candidate, state, value);
        }
        [[fallthrough]];
    }
    case KeywordIndex::kStartNumber:
    {
        const size_t numberLength = NumberLength(text, available);
        if (numberLength == 0)
        {
            length = 1;
            return static_cast<unsigned char>(c);
        }
        length = numberLength;
        value.number = NumberValue(text, numberLength);
        return kTokenNumber;
    }
    case KeywordIndex::kStartBracket:
    {
        const size_t inner = BracketNameInner(text, available);
        if (inner == 0)
        {
            length = 1;
            return '[';
        }
        length = inner + 2;
        value.text = std::string_view(text + 1, inner);
        return kTokenBracketName;
    }
    default:
        break;
    }
    if (c == '"')
    {
        // The string, or the one character when no '"' closes it before the end or a NUL.
        const char* stop = FindStringStop(text + 1, text + available);
        if (stop == text + available || *stop != '"')
        {
            length = 1;
            return '"';
        }
        length = size_t(stop - text) + 1;
        value.text = std::string_view(text + 1, size_t(stop - text) - 1);
        lineFeeds = CountLineFeeds(text + 1, stop);
        return kTokenStringLit;
    }
    return kNotQuick;
}

} // namespace

const SurfexScanner::QueuedToken* SurfexScanner::Refill(const QueuedToken* next)
{
    m_QueueNext = next;
    CatchUp();
    const bool readsAhead = m_ReadsAhead && !m_Finished && m_State != kScanColorMaterial;
    if (readsAhead)
    {
        FillQueue();
        if (m_Queue[0].token != kTokenNoneQueued)
            return m_Queue;
    }
    // One token on its own, queued alone with the state and position after it.
    QueuedToken& single = m_Queue[0];
    if (readsAhead && m_OnlyBlanksLeft)
    {
        // The end of the text, its last lines still counted lazily.
        single.value = TokenValue();
        single.token = Finish();
    }
    else
        single.token = ReadOneToken(single.value);
    single.end = m_Text + m_Pos;
    single.state = m_State;
    m_Queue[1].token = kTokenNoneQueued;
    return m_Queue;
}

void SurfexScanner::FillQueue()
{
    // The same reading as ReadOneToken's shortcuts, for a run of tokens with the position and state kept
    // in registers; a token it does not read (and the blanks before it) is left to ReadOneToken.
    const KeywordIndex& keywordIndex = GetKeywordIndex();
    const char* const end = m_Text + m_End;
    const char* p = m_Text + m_Pos;
    const char* const lastQuote = m_LastQuote;
    ScanState state = m_State;
    const uint8_t* what = keywordIndex.ahead[state];
    // A matched keyword's token: its value set, the state it leads to (and that state's table) taken.
    const auto takeHit = [&](KeywordHit hit, TokenValue& value) __attribute__((always_inline)) {
        if (hit.nextState != KeywordHit::kHitStays)
        {
            state = static_cast<ScanState>(hit.nextState);
            what = keywordIndex.ahead[state];
        }
        value.integer = hit.value;
        return int(hit.token);
    };
    const auto takeKeyword = [&](const Keyword& matched, TokenValue& value) __attribute__((always_inline)) {
        return takeHit(KeywordHit::Of(matched), value);
    };
    // The word at `p` (its first character a name character): its length, and what the state's plain
    // keyword of that spelling gives (token 0: none). A word of up to 16 characters is measured a character
    // at a time, each step a branch the processor predicts (so the next token's position waits on no vector
    // compare), and keyed from one load.
    const auto readWord = [&](size_t& wordLength) __attribute__((always_inline)) {
        const size_t available = size_t(end - p);
#if defined(__SSE2__)
        if (available >= 17)
        {
            size_t n = 1;
            while (n < 17 && (ClassOf(p[n]) & kClassName) != 0)
                ++n;
            if (n <= 16)
            {
                wordLength = n;
                return keywordIndex.FindShort(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), n, state);
            }
        }
#endif
        wordLength = NameRunLength(p, available);
        const int found = keywordIndex.Find(p, wordLength, available, state);
        return found >= 0 ? KeywordHit::Of(kKeywords[found]) : KeywordHit();
    };
    QueuedToken* out = m_Queue;
    QueuedToken* const full = m_Queue + kQueueSize;
    // The loop jumps from each token to the code for what the next character starts, through a table of
    // every kind (below kKindLimit): no range check, and each kind's code ends in a jump of its own, so the
    // next kind is predicted from the one just read.
    static_assert(KeywordIndex::kKindLimit == 16);
    static const void* const kinds[KeywordIndex::kKindLimit] = {
        &&stopped,   &&word,   &&character, &&number,  &&bracket, &&charKeyword, &&digitKeyword, &&blank,
        &&lineBreak, &&string, &&mask,      &&stopped, &&stopped, &&stopped,     &&stopped,      &&stopped};
    static_assert(KeywordIndex::kStartWord == 1 && KeywordIndex::kStartCharacter == 2 &&
                  KeywordIndex::kStartNumber == 3 && KeywordIndex::kStartBracket == 4 &&
                  KeywordIndex::kStartCharKeyword == 5 && KeywordIndex::kStartDigitKeyword == 6 &&
                  KeywordIndex::kAheadBlank == 7 && KeywordIndex::kAheadBreak == 8 &&
                  KeywordIndex::kAheadString == 9 && KeywordIndex::kAheadMask == 10);
    unsigned char c = 0;
    int token = 0;
// To the code for the character at p (kStartAny and the end of the text stop the run: ReadOneToken reads on).
#define KAVRA_SCAN_NEXT()                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if (p >= end)                                                                                        \
            goto stopped;                                                                                    \
        c = static_cast<unsigned char>(*p);                                                                  \
        goto* kinds[what[c] & (KeywordIndex::kKindLimit - 1)];                                               \
    } while (0)
// The token read (its code in `token`, its value in out->value) queued with the state and position after it,
// then on to the next one; one blank after a token, the common gap, is passed without the dispatch (it is
// skipped in every state that goes on here; a run that stops next starts its next token from `end`).
#define KAVRA_SCAN_EMIT()                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        out->token = token;                                                                                  \
        out->end = p;                                                                                        \
        out->state = state;                                                                                  \
        if (++out == full)                                                                                   \
            goto stopped;                                                                                    \
        if (p < end && *p == ' ')                                                                            \
            ++p;                                                                                             \
        KAVRA_SCAN_NEXT();                                                                                   \
    } while (0)
    KAVRA_SCAN_NEXT();
blank:
    ++p;
    KAVRA_SCAN_NEXT();
lineBreak:
    // Lines are counted later, as the line feeds before a position: a line feed alone, "\r\n" and
    // "\n\r" are one break and one line feed each. A carriage return alone counts a line without
    // one: ReadOneToken reads it, counting at once.
    if (c == '\r' && (p + 1 == end || p[1] != '\n'))
        goto stopped;
    ++p;
    if (p < end && ((c == '\r' && *p == '\n') || (c == '\n' && *p == '\r')))
        ++p;
    KAVRA_SCAN_NEXT();
character:
    out->value = TokenValue();
    token = c;
    ++p;
    KAVRA_SCAN_EMIT();
word:
{
    size_t wordLength = 0;
    const KeywordHit found = readWord(wordLength);
    out->value = TokenValue();
    if (found.token == 0)
    {
        out->value.text = std::string_view(p, wordLength);
        token = kTokenIdent;
    }
    else
        token = takeHit(found, out->value);
    p += wordLength;
    KAVRA_SCAN_EMIT();
}
charKeyword:
{
    const Keyword& matched = kKeywords[keywordIndex.charKeywords[state][c]];
    out->value = TokenValue();
    token = takeKeyword(matched, out->value);
    ++p;
    KAVRA_SCAN_EMIT();
}
digitKeyword:
{
    const Keyword& candidate = kKeywords[keywordIndex.charKeywords[state][c]];
    if (end - p >= 2 && FoldCase(p[1]) == FoldCase(candidate.spelling[1]))
    {
        out->value = TokenValue();
        token = takeKeyword(candidate, out->value);
        p += 2;
        KAVRA_SCAN_EMIT();
    }
    // Not the keyword: on to the number rule below.
}
number:
{
    if (IsDigit(static_cast<char>(c)) && (end - p < 2 || (!IsDigit(p[1]) && p[1] != '.')))
    {
        // A digit alone, the common number: its value is the digit's.
        out->value = TokenValue();
        out->value.number = static_cast<float>(c - '0');
        token = kTokenNumber;
        ++p;
        KAVRA_SCAN_EMIT();
    }
    const size_t length = NumberLength(p, size_t(end - p));
    out->value = TokenValue();
    if (length == 0)
    {
        token = c;
        ++p;
        KAVRA_SCAN_EMIT();
    }
    out->value.number = NumberValue(p, length);
    token = kTokenNumber;
    p += length;
    KAVRA_SCAN_EMIT();
}
bracket:
{
    out->value = TokenValue();
#if defined(__SSE2__)
    if (end - p >= 17 && (ClassOf(p[1]) & kClassNameStart) != 0)
    {
        // "[Name]" with a name of up to 15 characters, measured from one load.
        const unsigned run = static_cast<unsigned>(
            __builtin_ctz(~NameBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)))));
        if (run < 16 && p[1 + run] == ']')
        {
            out->value.text = std::string_view(p + 1, run);
            token = kTokenBracketName;
            p += run + 2;
            KAVRA_SCAN_EMIT();
        }
    }
#endif
    const size_t inner = BracketNameInner(p, size_t(end - p));
    if (inner == 0)
    {
        token = '[';
        ++p;
        KAVRA_SCAN_EMIT();
    }
    out->value.text = std::string_view(p + 1, inner);
    token = kTokenBracketName;
    p += inner + 2;
    KAVRA_SCAN_EMIT();
}
mask:
{
    // A plain keyword of the word's whole length, else the mask when the word is all mask letters,
    // else the name.
    const size_t available = size_t(end - p);
    size_t wordLength = 0;
    const KeywordHit found = readWord(wordLength);
    size_t run = 0;
    int bits = 0;
    while (run < available && MaskBit(p[run]) >= 0)
        bits |= MaskBit(p[run++]);
    out->value = TokenValue();
    if (found.token != 0)
        token = takeHit(found, out->value);
    else if (run == wordLength)
    {
        state = kScanInitial;
        what = keywordIndex.ahead[state];
        out->value.integer = bits;
        token = kTokenColorMaskBits;
    }
    else
    {
        out->value.text = std::string_view(p, wordLength);
        token = kTokenIdent;
    }
    p += wordLength;
    KAVRA_SCAN_EMIT();
}
string:
{
    // The string, or the one character when no '"' closes it before the end or a NUL.
#if defined(__SSE2__)
    if (end - p >= 17)
    {
        // A body of up to 15 bytes (names, platforms, keywords): found in the 16 bytes after the quote.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))));
        if (stops != 0)
        {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(stops));
            out->value = TokenValue();
            if (p[1 + at] == '"')
            {
                out->value.text = std::string_view(p + 1, at);
                token = kTokenStringLit;
                p += at + 2;
            }
            else
            {
                token = '"'; // a NUL before the closing quote
                ++p;
            }
            KAVRA_SCAN_EMIT();
        }
    }
#endif
    const char* const stop = lastQuote != nullptr && p + 1 <= lastQuote
                                 ? FindStringStopBefore(p + 1, lastQuote)
                                 : FindStringStop(p + 1, end);
    out->value = TokenValue();
    if (stop == end || *stop != '"')
    {
        token = '"';
        ++p;
        KAVRA_SCAN_EMIT();
    }
    out->value.text = std::string_view(p + 1, size_t(stop - p) - 1);
    token = kTokenStringLit;
    p = stop + 1;
    KAVRA_SCAN_EMIT();
}
#undef KAVRA_SCAN_EMIT
#undef KAVRA_SCAN_NEXT
stopped:
    m_OnlyBlanksLeft = out == m_Queue && p >= end;
    out->token = kTokenNoneQueued;
    m_QueueNext = m_Queue;
}

int SurfexScanner::ReadOneToken(TokenValue& value)
{
    // Lines are counted at once here (the rules for comments, directives and lone carriage returns are not
    // the line feeds'), from the line of the position reached; the count goes on lazily after the token.
    m_Line = LineAt(m_Text + m_Pos);
    m_LineAnchor = nullptr;
    const int token = ReadOneTokenCounted(value);
    AnchorLines(m_Text + m_Pos);
    return token;
}

int SurfexScanner::ReadOneTokenCounted(TokenValue& value)
{
    value = TokenValue();
    const KeywordIndex& keywordIndex = GetKeywordIndex();
    while (!m_Finished)
    {
        if (m_State == kScanColorMaterial)
            return ScanColorMaterial(value);
        const char* const end = m_Text + m_End;
        size_t lineBreaks = 0;
        const char* const text = SkipBlanks(m_Text + m_Pos, end, lineBreaks);
        m_Pos = size_t(text - m_Text);
        if (lineBreaks != 0)
            AddLines(lineBreaks);
        if (text == end)
            return Finish();
        const size_t available = size_t(end - text);
        size_t length = 0;
        size_t lineFeeds = 0;
        ScanState state = m_State;
        const int quick = ReadQuickToken(m_Starts, keywordIndex, text, available, state, value, length, lineFeeds);
        if (quick != kNotQuick)
        {
            m_Pos += length;
            m_State = state;
            AddLines(lineFeeds);
            return quick;
        }
        if (text[0] == '\0')
        {
            ReportParseError("NUL character in shader text");
            return Finish();
        }

        const int token = ScanByRules(text, available, value);
        if (token != kScanOn)
            return token;
    }
    return kTokenEnd;
}

int SurfexScanner::ScanByRules(const char* text, size_t available, TokenValue& value)
{
    const KeywordIndex& keywordIndex = GetKeywordIndex();
    const char c = text[0];
    Rule rule = kRuleNone;
    size_t length = 0;
    int keyword = -1;
    auto consider = [&](Rule candidate, size_t candidateLength) {
        if (candidateLength > length)
        {
            rule = candidate;
            length = candidateLength;
        }
    };

    // The identifier run at this point: a plain-word keyword can only win with exactly its length (a
    // shorter one loses to the identifier).
    size_t wordLength = 0;
    if ((ClassOf(c) & kClassNameStart) != 0)
    {
        wordLength = NameRunLength(text, available);
        const int found = keywordIndex.Find(text, wordLength, available, m_State);
        if (found >= 0)
        {
            rule = kRuleKeyword;
            length = wordLength;
            keyword = found;
        }
    }
    const uint16_t groups = kStateGroups[m_State];
    for (int index : keywordIndex.otherByFirst[static_cast<unsigned char>(FoldCase(c))])
    {
        const Keyword& candidate = kKeywords[index];
        if ((candidate.groups & groups) == 0)
            continue;
        const size_t matched = MatchKeyword(text, available, candidate.spelling);
        if (matched > length)
        {
            rule = kRuleKeyword;
            length = matched;
            keyword = index;
        }
    }
    int maskBits = 0;
    if (m_State == kScanColorMask)
    {
        size_t run = 0;
        while (run < available && MaskBit(text[run]) >= 0)
            maskBits |= MaskBit(text[run++]);
        consider(kRuleMask, run);
    }
    const size_t bracketInner = c == '[' ? BracketNameInner(text, available) : 0;
    if (bracketInner != 0)
        consider(kRuleBracketName, bracketInner + 2);
    consider(kRuleNumber, NumberLength(text, available));
    if (c == '#')
    {
        consider(kRuleLine, MatchKeyword(text, available, "#line"));
        consider(kRuleWarning, MatchKeyword(text, available, "#warning"));
        consider(kRuleError, MatchKeyword(text, available, "#error"));
    }
    if (wordLength != 0)
        consider(kRuleIdent, wordLength);
    if (c == ' ' || c == '\t')
    {
        size_t i = 1;
        while (i < available && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        consider(kRuleBlank, i);
    }
    if (c == '/' && available > 1 && text[1] == '/')
    {
        size_t i = 2;
        while (i < available && text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
            ++i;
        consider(kRuleLineComment, i);
    }
    if (c == '\r' || c == '\n')
    {
        const bool pair = available > 1 && ((c == '\r' && text[1] == '\n') || (c == '\n' && text[1] == '\r'));
        consider(kRuleLineBreak, pair ? 2 : 1);
    }
    if (c == '/' && available > 1 && text[1] == '*')
        consider(kRuleBlockComment, 2);
    consider(kRuleCharacter, 1);

    m_Pos += length;
    switch (rule)
    {
    case kRuleKeyword:
        return TakeKeyword(kKeywords[keyword], m_State, value);
    case kRuleMask:
        m_State = kScanInitial;
        value.integer = maskBits;
        return kTokenColorMaskBits;
    case kRuleBracketName:
        value.text = std::string_view(text + 1, bracketInner);
        return kTokenBracketName;
    case kRuleNumber:
        value.number = NumberValue(text, length);
        return kTokenNumber;
    case kRuleLine:
        ReadLineDirective();
        return kScanOn;
    case kRuleWarning:
    case kRuleError:
        if (!ReadMessageDirective(rule == kRuleError))
            return Finish();
        return kScanOn;
    case kRuleIdent:
        value.text = std::string_view(text, length);
        return kTokenIdent;
    case kRuleBlank:
        return kScanOn;
    case kRuleLineComment:
        if (m_Pos < m_End && m_Text[m_Pos] == '\0')
            return Finish(); // a NUL ends the text inside a comment
        return kScanOn;
    case kRuleLineBreak:
        NextLine();
        return kScanOn;
    case kRuleBlockComment:
        if (!SkipBlockComment())
            return Finish();
        return kScanOn;
    case kRuleCharacter:
    case kRuleNone:
        break;
    }
    return static_cast<unsigned char>(c);
}
} // namespace Surfex
