/*
 * Turns the device's fixed-function state into a compact key and supplies the three orderings
 * under which shader and program maps look that key up. BuildFixedFunctionStateKeyGLES normalises
 * as it goes: state that cannot affect a draw, such as light types while lighting is off, leaves
 * no trace in the key, so equivalent draws meet in one cache entry. The orderings read chosen
 * fields and then the per-unit words, which makes equality mean "same generated result" rather
 * than "same bytes". The texture unit methods at the end maintain the records the key is built
 * from, and their reset values decide where the stages stop.
 */
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

namespace
{
// Compare-function codes that make no alpha test in the shader: never set, disabled, always.
bool IsTrivialAlphaTest(uint8_t function)
{
    return function == 255 || function == 0 || function == 8;
}

// -1, 0 or 1 as a compares with b.
template <class T> int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The per-unit part of every ordering: texgen (signed), colour word, alpha word of each unit in use.
// Callers have compared the unit counts already, so both keys have the same count here.
int CompareUnits(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b)
{
    // The cap keeps the walk inside the arrays even if a count is above 8, as in a key that still
    // holds the 0xFF fill.
    const int count = std::min<int>(a.unitCount, kFixedFunctionMaxUnits);
    for (int unit = 0; unit < count; ++unit)
    {
        if (int c = Compare(a.texGen[unit], b.texGen[unit]))
            return c;
        if (int c = Compare(a.colorCombiners[unit], b.colorCombiners[unit]))
            return c;
        if (int c = Compare(a.alphaCombiners[unit], b.alphaCombiners[unit]))
            return c;
    }
    return 0;
}
} // namespace

void BuildFixedFunctionStateKeyGLES(const DeviceStateGLES& state, int fogMode, FixedFunctionStateKey& key)
{
    // Every byte gets a known value first, the spare one included. The fields cleared next are
    // those built up by setting bits, or read as signed modes, which cannot start from all ones.
    std::memset(&key, 0xFF, sizeof(key));
    std::fill(std::begin(key.texGen), std::end(key.texGen), 0);
    key.cubeMask = 0;
    key.textureMatrixBits = 0;

    key.flags = state.lighting ? kFFFlagLighting : 0;
    if (state.lighting)
    {
        // The clamp matches the eight nibbles of lightTypes; a larger count would shift past the
        // 32-bit word.
        const int lightCount = std::clamp(state.lightCount, 0, int(kFixedFunctionMaxLights));
        key.lightCount = uint8_t(lightCount);
        bool allDirectional = true;
        for (int light = 0; light < lightCount; ++light)
        {
            const uint32_t type = uint32_t(state.lightTypes[light]) & 15u;
            // The nibble still holds the fill, so it is cleared before the type goes in. With a
            // directional light (1) followed by a point light (2), the word goes from 0xFFFFFFFF
            // to 0xFFFFFFF1 and then to 0xFFFFFF21.
            key.lightTypes &= ~(15u << (4 * light));
            key.lightTypes |= type << (4 * light);
            allDirectional = allDirectional && type == 1;
        }
        // Lighting with no lights also ends up here, because the loop found nothing to contradict
        // the flag.
        if (allDirectional)
            key.flags |= kFFFlagAllLightsDirectional;
        if (state.separateSpecular)
            key.flags |= kFFFlagSpecular;
        switch (state.colorMaterial)
        {
        case 0:
            break;
        case 1:
            key.flags |= kFFFlagColorMaterialEmission;
            break;
        case 2:
            key.flags |= kFFFlagColorMaterialAmbientDiffuse;
            break;
        default:
            ErrorString("Unsupported color material mode");
            break;
        }
    }
    else
    {
        // The light types keep the fill here, so unlit draws share a key whatever lights were left
        // in the device state.
        key.lightCount = 0;
    }

    if (!state.meshHasVertexColors)
        key.flags |= kFFFlagNoVertexColor;

    // Stages come from the texture combiners: a unit that only had a texture bound (an upload binds on
    // unit 0) or was reset since has no combiner and ends the stages, rather than becoming a stage of
    // an unset combiner word.
    int unitCount = std::clamp(state.unitsInUse, 0, int(kFixedFunctionMaxUnits));
    for (int unit = 0; unit < unitCount; ++unit)
        if (state.units[unit].colorCombiner == -1 || state.units[unit].alphaCombiner == -1)
        {
            unitCount = unit;
            break;
        }
    // Stages are contiguous from unit 0: with combiners on units 0 and 2 but not on 1, the count
    // is 1 and unit 2 is ignored.
    key.unitCount = uint8_t(unitCount);
    for (int unit = 0; unit < unitCount; ++unit)
    {
        const TextureUnitStateGLES& record = state.units[unit];
        if (record.dimension == 4)
            key.cubeMask |= uint8_t(1u << unit);
        key.colorCombiners[unit] = uint32_t(record.colorCombiner);
        key.alphaCombiners[unit] = uint32_t(record.alphaCombiner);
        key.texGen[unit] = record.texGen;
        // Generated coordinates count as needing the matrix even when it is the identity. For unit
        // 1 with mode 3 and projection, bits 2 and 3 are set, which is 0xC.
        if (!record.identityMatrix || record.texGen > 0)
            key.textureMatrixBits |= 1u << (2 * unit);
        if (record.projected)
            key.textureMatrixBits |= 1u << (2 * unit + 1);
    }

    key.fogMode = int8_t(fogMode == -1 ? 0 : fogMode);

    const uint8_t alpha = state.alphaFunc;
    // With the driver's own alpha test the shader needs none, so the function is dropped from the
    // key and does not multiply the fragment shaders.
    key.alphaTest = IsTrivialAlphaTest(alpha) || GetGraphicsCaps().hasAlphaTestQCOM ? 0 : int8_t(alpha);

    if (state.primitiveType == 5)
        key.flags |= kFFFlagPoints;
}

// Leaves out only the alpha test, which is fragment work. The unit counts have to be found equal
// before CompareUnits runs, since that takes its count from the first key.
bool FixedFunctionVertexKeyLess::operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const
{
    int c = Compare(a.lightTypes, b.lightTypes);
    if (c == 0)
        c = Compare(a.textureMatrixBits, b.textureMatrixBits);
    if (c == 0)
        c = Compare(a.cubeMask, b.cubeMask);
    if (c == 0)
        c = Compare(a.unitCount, b.unitCount);
    if (c == 0)
        c = Compare(a.lightCount, b.lightCount);
    if (c == 0)
        c = Compare(a.fogMode, b.fogMode);
    if (c == 0)
        c = Compare(a.flags, b.flags);
    if (c == 0)
        c = CompareUnits(a, b);
    return c < 0;
}

// Lights, matrix bits and flags are left out, so keys that differ only there are equivalent and
// find the same shader. A field the fragment generator starts to read must be added here, or two
// different shaders would fall together.
bool FixedFunctionFragmentKeyLess::operator()(const FixedFunctionStateKey& a,
                                              const FixedFunctionStateKey& b) const
{
    int c = Compare(a.cubeMask, b.cubeMask);
    if (c == 0)
        c = Compare(a.unitCount, b.unitCount);
    if (c == 0)
        c = Compare(a.fogMode, b.fogMode);
    if (c == 0)
        c = Compare(a.alphaTest, b.alphaTest);
    if (c == 0)
        c = CompareUnits(a, b);
    return c < 0;
}

// Covers every field of the vertex and fragment orderings together. Keys equal here are therefore
// equal in both others, and a cached program matches the shaders either lookup would give. A field
// added to one of those belongs here too.
bool FixedFunctionProgramKeyLess::operator()(const FixedFunctionStateKey& a,
                                             const FixedFunctionStateKey& b) const
{
    int c = Compare(a.lightTypes, b.lightTypes);
    if (c == 0)
        c = Compare(a.textureMatrixBits, b.textureMatrixBits);
    if (c == 0)
        c = Compare(a.cubeMask, b.cubeMask);
    if (c == 0)
        c = Compare(a.unitCount, b.unitCount);
    if (c == 0)
        c = Compare(a.lightCount, b.lightCount);
    if (c == 0)
        c = Compare(a.fogMode, b.fogMode);
    if (c == 0)
        c = Compare(a.alphaTest, b.alphaTest);
    if (c == 0)
        c = Compare(a.flags, b.flags);
    if (c == 0)
        c = CompareUnits(a, b);
    return c < 0;
}

// The -1 combiners make the unit end the stage list when a key is built, until both are set again.
// A texgen of -1 counts as no generation, because the key builder tests for values above 0.
void TextureUnitStateGLES::Reset()
{
    textureMatrix.SetIdentity();
    envColor = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    bias = 1000000.0f;
    boundName = -1;
    target = 0;
    colorCombiner = alphaCombiner = -1;
    dimension = 0;
    texGen = -1;
    identityMatrix = true;
    projected = false;
    needsPositions = needsNormals = false;
}

// Records which vertex inputs the mode reads: the two linear modes need positions, the sphere and
// cube modes need normals. Any other value, such as 0 or -1, clears both needs.
void TextureUnitStateGLES::SetTexGen(int mode)
{
    texGen = mode;
    needsPositions = mode == 2 || mode == 3;
    needsNormals = mode == 1 || mode == 4 || mode == 5;
}
