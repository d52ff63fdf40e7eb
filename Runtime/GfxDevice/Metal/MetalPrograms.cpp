/*
 * Compiles Metal shader text into entry functions and fills each stage's constant block with
 * parameter values. A program keeps its plain function in slot 0. The fog modes use slots 1 to 3,
 * filled on first request by patching a copy of the source and compiling it, with slot 0 as the
 * fallback. Translated programs get their values from a packed buffer that is read strictly in
 * sequence, generated ones from the device's built-in vectors. Both paths share one bounds-checked
 * writer, which converts floats to the type each constant declares.
 */
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"

namespace
{
constexpr const char* kTranslatedEntry = "xlatMtlMain";

// Takes the result of a find directly, so a missing marker turns into false with the text
// untouched.
bool InsertBefore(std::string& text, size_t at, const std::string& insertion)
{
    if (at == std::string::npos)
        return false;
    text.insert(at, insertion);
    return true;
}

// The field goes before the first "};" after the struct's opening text, making it the last member.
// A missing struct or a missing end both give false.
bool AddFogVarToStruct(std::string& text, const char* structStart)
{
    const size_t start = text.find(structStart);
    if (start == std::string::npos)
        return false;
    return InsertBefore(text, text.find("};", start), "  half fogVar;\n");
}

// Ends in a comma and a space because it is inserted in front of an existing argument.
std::string BufferArgument(int index)
{
    char text[64];
    std::snprintf(text, sizeof(text), "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", index);
    return text;
}

int16_t ToInt16(float value)
{
    // Only NaN differs from itself. It becomes 0 here because clamp would let it through and
    // converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // Clamping comes before the cast, which then truncates: 40000.0 gives 32767 and -2.7 gives -2.
    return int16_t(std::clamp(value, -32768.0f, 32767.0f));
}

int32_t ToInt32(float value)
{
    if (!(value == value))
        return 0;
    // Clamped as double because 2147483647 has no exact float; it would round up to 2147483648 and
    // overflow the cast.
    return int32_t(std::clamp(double(value), -2147483648.0, 2147483647.0));
}

// Writes the constant-buffer values of a layout, each taken by take(parameter, out floats, out count).
template <class Take>
void WriteValues(const GpuProgramParameters& params, uint8_t* block, int32_t blockBytes, Take take)
{
    if (block == nullptr)
        return;
    for (const GpuProgramParameters::ConstantBuffer& cb : params.GetConstantBuffers())
        for (const GpuProgramParameters::ValueParameter& p : cb.valueParams)
        {
            float values[16];
            int count = 0;
            if (!take(p, values, count))
                continue;
            const size_t bytes = ConstantBytes(p.type, count);
            // Checked after take, so a value that does not fit has still been consumed from a
            // sequential source and the next one is read from the right place. The sum is 64-bit
            // so that a large index cannot wrap. With a 64-byte block, a four-float value at index
            // 60 would end at 76 and is skipped.
            if (p.index < 0 || int64_t(p.index) + int64_t(bytes) > int64_t(blockBytes))
                continue;
            WriteConstant(block + p.index, p.type, values, count);
        }
}
} // namespace

MetalFunction GetMetalProgramFunction(const GpuProgram* program, int fogMode)
{
    // A cross-cast between two unrelated bases. A null program, or one without the interface,
    // yields a null function.
    const auto* functions = dynamic_cast<const IMetalProgramFunctions*>(program);
    return functions != nullptr ? functions->GetMetalFunction(fogMode) : MetalFunction();
}

GpuProgramMetal::GpuProgramMetal(int stage, std::string source) : m_Stage(stage), m_Source(std::move(source))
{
    m_ProgramType = stage;
    m_ImplementationKind = 3;
}

GpuProgramMetal::~GpuProgramMetal() = default;

MetalFunction GpuProgramMetal::GetMetalFunction(int fogMode) const
{
    // The request may compile a variant and store it, or record its failure, so a const call can
    // change the object.
    return const_cast<GpuProgramMetal*>(this)->GetFunctionForFog(fogMode);
}

bool GpuProgramMetal::LoadFunction(const MetalLibrary& library, const char* entry, int index)
{
    MetalFunction function = library.newFunctionWithName(entry);
    // The slot is overwritten even on failure, which leaves it null; GetFunctionForFog then does
    // not take it for a finished variant.
    m_Functions[index & 3] = function;
    if (!function)
    {
        PrintfConsole("Metal: Failed to get shader entry point '%s'\n", entry);
        return false;
    }
    return true;
}

MetalFunction GpuProgramMetal::GetFunctionForFog(int fogMode)
{
    if (fogMode < 1 || fogMode > 3)
        return m_Functions[0];
    if (m_Functions[fogMode])
        return m_Functions[fogMode];
    // Bit n stands for mode n, so a failed mode 2 sets mask 4. Without this test a failing variant
    // would be patched and compiled again on every request.
    if ((m_FailedVariants >> fogMode & 1u) != 0)
        return m_Functions[0];
    return CreateFogVariant(fogMode);
}

MetalFunction GpuProgramMetal::CreateFogVariant(int fogMode)
{
    // Patching works on a copy, since a failed patch can leave earlier insertions behind and the
    // other modes need the unpatched source. Generated programs have an empty source, so their
    // first search fails and they keep the plain function.
    std::string copy = m_Source;
    // Only the vertex text depends on the mode; the fragment stage blends by the interpolated
    // factor whatever formula produced it.
    const bool patched = m_Stage == 1 ? PatchVertexFog(copy, fogMode) : PatchFragmentFog(copy);
    if (patched)
    {
        const MetalLibrary library = CreateMetalLibrary(MetalSourceAfterFirstLine(copy));
        if (library && LoadFunction(library, kTranslatedEntry, fogMode))
            return m_Functions[fogMode];
    }
    m_FailedVariants |= 1u << fogMode;
    return m_Functions[0];
}

// The buffer carries no tags or offsets, so the reads must follow the parameter lists exactly:
// main values, constant-buffer values, then textures. One wrong size shifts everything after it.
void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (device == nullptr || buffer == nullptr)
        return;
    params.MakeReady();
    int32_t blockBytes = 0;
    uint8_t* block = device->GetStageConstants(m_Stage, blockBytes);
    const uint8_t* read = buffer;
    auto next = [&](const GpuProgramParameters::ValueParameter& p, float* values, int& count) {
        // Matrices are stored as a 32-bit count followed by that many floats, so 16 values take 68
        // bytes. Anything else takes 16 bytes whatever its column count: a two-column vector
        // advances the reader by 16 but reports a count of 2.
        if (p.rows > 1)
        {
            int32_t n = 0;
            std::memcpy(&n, read, sizeof(n));
            read += sizeof(n);
            n = std::clamp(n, 0, 16);
            std::memcpy(values, read, size_t(n) * sizeof(float));
            read += size_t(n) * sizeof(float);
            count = n;
        }
        else
        {
            std::memcpy(values, read, 16);
            read += 16;
            count = std::clamp<int>(p.columns, 1, 4);
        }
        return true;
    };
    // The buffer holds the main list first, then each constant buffer's list; Metal values all live in
    // constant buffers, so the main list is stepped over.
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        // Still decoded, because the record size depends on the parameter and, for matrices, on
        // the stored count.
        float skip[16];
        int count = 0;
        next(p, skip, count);
    }
    WriteValues(params, block, blockBytes, next);
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        ResolvedTextureBinding binding;
        std::memcpy(&binding, read, sizeof(binding));
        read += sizeof(binding);
        const int dimension = binding.GetDimension();
        // The mip bias is passed on for the fragment stage only; the vertex stage gets 0.
        device->SetTexture(ShaderType(m_Stage), t.index, t.samplerIndex, binding.textureID, dimension,
                           m_Stage == 2 ? binding.mipBias : 0.0f);
        if (m_Stage == 2 && t.index >= 0 && t.index < 8)
            device->SetTextureTransform(t.index, dimension, binding.GetTexGen(), binding.IsIdentityMatrix(),
                                        binding.matrix);
    }
}

void GpuProgramMetal::ApplyFixedFunctionParams(const GpuProgramParameters& params,
                                               const BuiltinShaderParamValues& values, uint8_t* block,
                                               int32_t blockBytes) const
{
    // Nothing is read in sequence here, so a refused parameter simply leaves its bytes in the
    // block as they were.
    WriteValues(params, block, blockBytes,
                [&](const GpuProgramParameters::ValueParameter& p, float* out, int& count) {
                    const uint32_t id = uint32_t(p.nameID);
                    // Only built-in vectors are supplied. The tag bits of the name ID select the
                    // kind and the remaining bits index the vector table.
                    if ((id & kShaderPropertyTagMask) != kShaderPropertyBuiltinVectorTag || p.rows > 1)
                        return false;
                    const uint32_t index = id & kShaderPropertyIndexMask;
                    if (index >= uint32_t(kBuiltinVectorCount))
                        return false;
                    const Vector4f& v = values.GetVector(int(index));
                    out[0] = v.x;
                    out[1] = v.y;
                    out[2] = v.z;
                    out[3] = v.w;
                    count = std::clamp<int>(p.columns, 1, 4);
                    return true;
                });
}

std::string MetalSourceAfterFirstLine(const std::string& text)
{
    const size_t newline = text.find('\n');
    return newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

MetalLibrary CreateMetalLibrary(const std::string& text)
{
    MetalDevice device = MetalGetFrameDevice();
    MetalError error;
    MetalLibrary library = device.newLibraryWithSource(text, nullptr, &error);
    if (!library)
    {
        PrintfConsole("%s\n%s\n\n",
                      error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
        // The source with line numbers, so that the diagnostics can be matched to it.
        std::string numbered;
        int line = 1;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            char number[16];
            std::snprintf(number, sizeof(number), "%4i: ", line++);
            numbered += number;
            numbered.append(text, start, end - start);
            numbered += '\n';
            start = end + 1;
        }
        PrintLongTextToConsole(numbered.c_str(), 1023);
    }
    return library;
}

GpuProgramMetal* CreateGpuProgramMetal(const char* text)
{
    const std::string source = text != nullptr ? text : "";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    const int stage = source.rfind("metal_vs", 0) == 0 ? 1 : 2;
    auto* program = new GpuProgramMetal(stage, source);
    const MetalLibrary library = CreateMetalLibrary(MetalSourceAfterFirstLine(source));
    // The object is returned even on failure, so callers must look at the not-supported mark
    // rather than test for null.
    if (!library || !program->LoadFunction(library, kTranslatedEntry, 0))
        program->MarkNotSupported();
    return program;
}

GpuProgram* MakeGpuProgramMetal(const char* text, GpuProgramCreateOutput& output)
{
    output.programKind = 3;
    return CreateGpuProgramMetal(text);
}

GpuProgramMetal* CreateFixedFunctionProgramFromLibrary(int stage, const MetalLibrary& library, const char* entry)
{
    if (!library)
        return nullptr;
    auto* program = new GpuProgramMetal(stage, std::string());
    if (!program->LoadFunction(library, entry, 0))
    {
        // Unlike a translated program, a generated one without its entry is discarded, and the
        // caller gets null.
        delete program;
        return nullptr;
    }
    return program;
}

GpuProgramMetal* CreateFixedFunctionProgramMetal(int stage, const std::string& text, const char* entry)
{
    return CreateFixedFunctionProgramFromLibrary(stage, CreateMetalLibrary(text), entry);
}

bool PatchVertexFog(std::string& source, int fogMode)
{
    // The struct is placed ahead of the entry function because the argument added next names its
    // type. When a later search fails, this insertion remains, so the caller must drop the text on
    // false.
    if (!InsertBefore(source, source.find("vertex xlatMtlShaderOutput"),
                      "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    // The fog constants must be bound at buffer 6 for the vertex stage; the fragment patch uses
    // buffer 1.
    if (!InsertBefore(source, source.find("constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]"), BufferArgument(6)))
        return false;
    if (!AddFogVarToStruct(source, "struct xlatMtlShaderOutput {"))
        return false;
    if (source.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    const char* fog = "";
    // The factor is 1 for no fog and 0 for full fog. Linear: with z = -0.01 and w = 2, a position
    // z of 150 gives 0.5. With a density of 0.01, position z 200 gives exp2(-2) = 0.25 in mode 2
    // and exp2(-4) = 0.0625 in mode 3, where the product is squared.
    switch (fogMode)
    {
    case 1:
        fog = "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
        break;
    case 2:
        fog = "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
              "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    case 3:
        fog = "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
              "  _patchFog = _patchFog * _patchFog;\n"
              "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    default:
        break;
    }
    return InsertBefore(source, source.find("return _mtl_o;"), fog);
}

bool PatchFragmentFog(std::string& source)
{
    if (!InsertBefore(source, source.find("fragment xlatMtlShaderOutput"),
                      "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBefore(source, source.find("constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]"), BufferArgument(1)))
        return false;
    if (!AddFogVarToStruct(source, "struct xlatMtlShaderInput {"))
        return false;
    // The blend added below writes to this output by name, so a shader that declares it
    // differently cannot be patched.
    if (source.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // Only rgb is blended, which keeps the shader's alpha. A factor of 1 leaves the colour
    // unchanged and 0 replaces it with the fog colour.
    return InsertBefore(source, source.find("return _mtl_o;"),
                        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                        "_mtl_i.fogVar);\n");
}

size_t ConstantBytes(int dataType, int count)
{
    // A negative count is treated as 0. Sizes are tightly packed: three components take 6 bytes as
    // halves, 3 as single bytes and 12 as floats.
    count = std::max(count, 0);
    switch (dataType)
    {
    case 3:
    case 4:
        return size_t(count) * 2;
    case 2:
        return size_t(count);
    default:
        return size_t(count) * 4;
    }
}

// Does no bounds check of its own; the destination must have ConstantBytes of room, which
// WriteValues verifies first. Values go through memcpy because the destination need not be aligned
// for the type.
size_t WriteConstant(uint8_t* destination, int dataType, const float* values, int count)
{
    count = std::max(count, 0);
    switch (dataType)
    {
    case 0:
        std::memcpy(destination, values, size_t(count) * 4);
        break;
    case 3:
        for (int i = 0; i < count; ++i)
        {
            const uint16_t h = FloatToHalf(GetFloatToHalfTables(), values[i]);
            std::memcpy(destination + 2 * i, &h, 2);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i)
        {
            const int16_t v = ToInt16(values[i]);
            std::memcpy(destination + 2 * i, &v, 2);
        }
        break;
    case 2:
        for (int i = 0; i < count; ++i)
            destination[i] = values[i] != 0.0f ? 1 : 0;
        break;
    default:
        for (int i = 0; i < count; ++i)
        {
            const int32_t v = ToInt32(values[i]);
            std::memcpy(destination + 4 * i, &v, 4);
        }
        break;
    }
    return ConstantBytes(dataType, count);
}
