/*
 * Turns a linked program's active uniforms into a parameter layout, then uploads that layout's
 * values before each draw. Reflection runs once per program and records a GL location, or a block
 * offset, for each parameter. The cache is then sized from the finished layout, with slot i
 * standing for value parameter i. At draw time the values are read in layout order from one packed
 * stream, or from built-in values when there is no stream. Vectors pass through the cache,
 * matrices go straight to GL, and block members go to the uniform buffer set. The program must be
 * in use during uploads, since the glUniform calls act on the current program.
 */
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES30/UniformBufferSetGLES.h"

namespace
{
// One exact-match pair; glName is compared whole, so a name with a different suffix or array index
// finds nothing.
struct BuiltinNameRow
{
    std::string glName;
    std::string engineName;
};

// GL-side names of the fixed-function state and the engine's names for them, searched front to back.
const std::vector<BuiltinNameRow>& BuiltinNameTable()
{
    // Built on the first lookup and not changed afterwards, so the c_str pointers that
    // LookupGLBuiltinName hands out stay valid.
    static const std::vector<BuiltinNameRow> s_Table = [] {
        std::vector<BuiltinNameRow> rows = {
            {"gl_ProjectionMatrix", "glstate_matrix_projection"},
            {"gl_NormalMatrix", "_glesNormalMatrix"},
            {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
            {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
            {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
            {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        };
        // Unit 3 gives "gl_TextureMatrix3" -> "glstate_matrix_texture3".
        for (int unit = 0; unit < 8; ++unit)
            rows.push_back({"gl_TextureMatrix" + std::to_string(unit), "glstate_matrix_texture" + std::to_string(unit)});
        const char* const members[][2] = {{"diffuse", "kavra_LightColor"},
                                          {"position", "kavra_LightPosition"},
                                          {"spotDirection", "kavra_SpotDirection"},
                                          {"atten", "kavra_LightAtten"}};
        // The light number moves from the middle of the GL name to the end of the engine name:
        // "position" of light 2 turns "_glesLightSource[2].position" into "kavra_LightPosition2".
        for (const auto& member : members)
            for (int light = 0; light < 4; ++light)
                rows.push_back({"_glesLightSource[" + std::to_string(light) + "]." + member[0],
                                member[1] + std::to_string(light)});
        rows.push_back({"_glesLightModel.ambient", "glstate_lightmodel_ambient"});
        return rows;
    }();
    return s_Table;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The size test has to come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap and compare would throw.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// What a GL uniform type becomes: a vector (kind, components), a matrix (rows x columns), a sampler
// (dimension), or nothing.
struct UniformShape
{
    enum Class
    {
        kNone,
        kVector,
        kMatrix,
        kSampler
    } shape = kNone;
    // Value kind of the components, used for vectors; AddOne registers matrices as float whatever
    // is here.
    int kind = kGlslValueFloat;
    // Length of a vector, or the side of a square matrix; 0 for samplers.
    int components = 0;
    int dimension = 0;
};

// The braces fill class, kind, components and dimension in that order. Types not in the list, such
// as GL_FLOAT_MAT2 or the non-square matrices, come back as kNone, and FillParamsFromProgramGLES
// then registers nothing for them, without a message.
UniformShape ShapeOf(GLenum type)
{
    UniformShape result;
    switch (type)
    {
    case GL_FLOAT: return {UniformShape::kVector, kGlslValueFloat, 1, 0};
    case GL_FLOAT_VEC2: return {UniformShape::kVector, kGlslValueFloat, 2, 0};
    case GL_FLOAT_VEC3: return {UniformShape::kVector, kGlslValueFloat, 3, 0};
    case GL_FLOAT_VEC4: return {UniformShape::kVector, kGlslValueFloat, 4, 0};
    case GL_INT: return {UniformShape::kVector, kGlslValueInt, 1, 0};
    case GL_INT_VEC2: return {UniformShape::kVector, kGlslValueInt, 2, 0};
    case GL_INT_VEC3: return {UniformShape::kVector, kGlslValueInt, 3, 0};
    case GL_INT_VEC4: return {UniformShape::kVector, kGlslValueInt, 4, 0};
    case GL_BOOL: return {UniformShape::kVector, kGlslValueBool, 1, 0};
    case GL_BOOL_VEC2: return {UniformShape::kVector, kGlslValueBool, 2, 0};
    case GL_BOOL_VEC3: return {UniformShape::kVector, kGlslValueBool, 3, 0};
    case GL_BOOL_VEC4: return {UniformShape::kVector, kGlslValueBool, 4, 0};
    case GL_FLOAT_MAT3: return {UniformShape::kMatrix, kGlslValueFloat, 3, 0};
    case GL_FLOAT_MAT4: return {UniformShape::kMatrix, kGlslValueFloat, 4, 0};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return {UniformShape::kSampler, 0, 0, 2};
    case GL_SAMPLER_3D: return {UniformShape::kSampler, 0, 0, 3};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return {UniformShape::kSampler, 0, 0, 4};
    default: return result;
    }
}

// Takes only vectors and matrices: anything that is not a vector is added as a square matrix. With
// cbIndex at 0 or above, location holds a byte offset within that block instead of a GL location.
void AddOne(GpuProgramParameters& layout, const UniformShape& shape, GLint location, const char* name, int cbIndex,
            PropertyNamesSet* names)
{
    if (shape.shape == UniformShape::kVector)
        layout.AddVectorParam(location, shape.kind, shape.components, name, cbIndex, names);
    else
        layout.AddMatrixParam(location, kGlslValueFloat, name, shape.components, shape.components, cbIndex, names);
}

// One parameter, or one per element for an array: element i is looked up as "<base>[i]" and registered
// as "<base>i". Members of a uniform block have no location: their element i sits at the block offset
// plus i array strides.
void AddVectorOrMatrixParams(GpuProgramParameters& layout, const UniformShape& shape, GLuint program,
                             const std::string& base, bool isArray, int arraySize, GLint location,
                             const std::string& engineName, int cbIndex, GLint arrayStride,
                             PropertyNamesSet* names)
{
    if (!isArray || arraySize < 2)
    {
        // An array of one element still gets its number, so "C[0]" of size 1 becomes "C0" and not
        // "C". The location found for the whole name already is that of element 0. Only a
        // non-array uses the engine name, which may differ from its GL name.
        AddOne(layout, shape, location, isArray ? (base + "0").c_str() : engineName.c_str(), cbIndex, names);
        return;
    }
    for (int element = 0; element < arraySize; ++element)
    {
        const std::string number = std::to_string(element);
        // A block member at offset 32 with stride 16 has element 2 at 32 + 2 * 16 = 64. Outside a
        // block GL is asked for each element by name, because consecutive element locations are
        // not something to count on in ES 2.0; an element the linker dropped yields -1.
        const GLint elementLocation = cbIndex >= 0 ? location + element * arrayStride
                                                   : glGetUniformLocation(program, (base + "[" + number + "]").c_str());
        AddOne(layout, shape, elementLocation, (base + number).c_str(), cbIndex, names);
    }
}

void FillUniformBlocks(GLuint program, GpuProgramParameters& layout, const GLESEntryPoints& table)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    DynamicArray<GpuProgramParameters::ConstantBuffer>& blocks = layout.GetConstantBuffers();
    // Entries left from an earlier fill would shift the positions that the members' block indices
    // refer to.
    blocks.clear();
    blocks.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (GLint block = 0; block < count; ++block)
    {
        char name[1024] = {};
        table.getActiveUniformBlockName(program, static_cast<GLuint>(block), sizeof(name), nullptr, name);
        GLint size = 0;
        table.getActiveUniformBlockiv(program, static_cast<GLuint>(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        GpuProgramParameters::ConstantBuffer entry;
        entry.nameID = ShaderPropertyName::Init(name);
        entry.size = size;
        entry.bindIndex = block;
        // Each block is bound to the binding point of its own index, so list position, GL block
        // index and bindIndex start out as the same number: block 2 is entry 2 and reads from
        // binding point 2.
        table.uniformBlockBinding(program, static_cast<GLuint>(block), static_cast<GLuint>(block));
        blocks.push_back(std::move(entry));
    }
}
} // namespace

const char* LookupGLBuiltinName(const char* glName)
{
    if (glName == nullptr)
        return nullptr;
    for (const BuiltinNameRow& row : BuiltinNameTable())
        if (row.glName == glName)
            return row.engineName.c_str();
    return nullptr;
}

void FillParamsFromProgramGLES(GLuint program, GpuProgramParameters& layout, PropertyNamesSet* names,
                               bool registerTextures)
{
    const GLESEntryPoints* table = g_GLESEntryPoints;
    // The capability flag alone is not enough: every entry point used here and in
    // FillUniformBlocks must have been loaded. Otherwise the program is reflected as if it had no
    // blocks.
    const bool blocks = GetGraphicsCaps().useUniformBuffers && table != nullptr &&
                        table->getActiveUniformBlockiv != nullptr && table->getActiveUniformBlockName != nullptr &&
                        table->uniformBlockBinding != nullptr && table->getActiveUniformsiv != nullptr;
    // Runs before the uniform loop because the block index given to each member below is the
    // position of its block's entry in this list.
    if (blocks)
        FillUniformBlocks(program, layout, *table);

    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index)
    {
        char buffer[1024] = {};
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), sizeof(buffer), &length, &size, &type, buffer);
        const std::string name(buffer, static_cast<size_t>(length > 0 ? length : 0));
        // The fog uniforms have their own cache slots, whose locations are passed to Allocate
        // separately, so they must not become value parameters as well.
        if (name == "_kavra_FogParams" || name == "_kavra_FogColor")
            continue;
        const char* builtin = LookupGLBuiltinName(name.c_str());
        const std::string engineName = builtin != nullptr ? builtin : name;
        // The test is on the translated name. "gl_ModelViewMatrix" has already become
        // "glstate_matrix_modelview0" and is kept, while a "gl_" name without a table row is still
        // unchanged here and is dropped.
        if (engineName.compare(0, 3, "gl_") == 0)
            continue;

        GLint location = glGetUniformLocation(program, name.c_str());
        int blockIndex = -1;
        GLint arrayStride = 0;
        // GL reports location -1 for members of a named uniform block. For them the byte offset
        // takes the location's place, and a block index of 0 or above tells later code which of
        // the two it holds.
        if (location == -1 && blocks)
        {
            const GLuint uniform = static_cast<GLuint>(index);
            GLint offset = -1;
            GLint block = -1;
            table->getActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_OFFSET, &offset);
            table->getActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_BLOCK_INDEX, &block);
            table->getActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_ARRAY_STRIDE, &arrayStride);
            location = offset;
            blockIndex = block;
        }

        const bool endsWithIndex = EndsWith(name, "[0]");
        // Drivers differ in whether they append "[0]" to an array's name, so either sign is
        // enough: the suffix, or a size above 1.
        const bool isArray = endsWithIndex || size > 1;
        // An array's elements are named from its base name: "C[0]" -> "C", and a name the driver gave
        // without "[0]" is the base itself.
        const std::string base = endsWithIndex ? name.substr(0, name.size() - 3) : name;
        int arraySize = size;
        // A uniform of 120 elements logs the message and registers elements 0 to 98; the remaining
        // 21 get no parameter.
        if (isArray && arraySize > kMaxGlslArrayElements)
        {
            LogEngineMessage("GLSL: array sizes larger than 99 not supported", 0, "", __LINE__, kLogError, 0);
            arraySize = kMaxGlslArrayElements;
        }

        const UniformShape shape = ShapeOf(type);
        if (shape.shape == UniformShape::kVector || shape.shape == UniformShape::kMatrix)
            AddVectorOrMatrixParams(layout, shape, program, base, isArray, arraySize, location, engineName, blockIndex,
                                    arrayStride, names);
        else if (shape.shape == UniformShape::kSampler && registerTextures)
        {
            // Units are handed out in the order samplers are met: the count of textures registered
            // so far is the next free unit, so the first gets 0 and the second 1. The sampler
            // keeps its unit from here on, so the uniform need not be set again per draw.
            const int unit = static_cast<int>(layout.GetTextureParams().size());
            glUniform1i(location, unit);
            layout.AddTextureParam(unit, -1, engineName.c_str(), shape.dimension, names);
        }
    }
}

void UniformValueCacheGLES::Allocate(const GpuProgramParameters& layout, GLint fogParamsLocation,
                                     GLint fogColorLocation)
{
    // Releases the slots of an earlier layout, so calling Allocate again does not leak them.
    Free();
    layout.MakeReady();
    const int values = static_cast<int>(layout.GetValueParams().size());
    count = values + 3;
    slots = static_cast<Slot*>(AllocateLabeled(sizeof(Slot) * static_cast<size_t>(count), 16, kMemGfxDevice,
                                               kAllocateOptionNone, "", __LINE__));
    // The allocation is raw memory, so every slot must be written before use. 0xFF in all bytes is
    // a NaN pattern that ordinary values do not match, and location -1 makes SetUniformCached
    // ignore the slot until a real location is stored.
    for (int slot = 0; slot < count; ++slot)
    {
        std::memset(slots[slot].words, 0xFF, sizeof(slots[slot].words));
        slots[slot].location = -1;
    }
    // ApplyParamsGLES uses a parameter's position as its slot number, so this order must stay that
    // of GetValueParams. Matrices take a slot too, though their uploads bypass it, which keeps the
    // numbering aligned.
    for (int slot = 0; slot < values; ++slot)
        slots[slot].location = layout.GetValueParams()[static_cast<size_t>(slot)].index;
    // With 5 value parameters count is 8: slots 0 to 4 are theirs, 5 is the per-draw vector, 6 the
    // fog parameters and 7 the fog colour.
    perDrawVectorSlot = values;
    fogParamsSlot = values + 1;
    fogColorSlot = values + 2;
    slots[perDrawVectorSlot].location = layout.GetBuiltinIndices().vec[0].gpuIndex;
    slots[fogParamsSlot].location = fogParamsLocation;
    slots[fogColorSlot].location = fogColorLocation;
}

// The struct has no destructor, so its owner must call this. Calling it twice does nothing more,
// and with count 0 and the slot numbers at -1 SetUniformCached turns every later upload away.
void UniformValueCacheGLES::Free()
{
    if (slots != nullptr)
        FreeLabeled(slots, kMemGfxDevice);
    slots = nullptr;
    count = 0;
    perDrawVectorSlot = fogParamsSlot = fogColorSlot = -1;
}

GLint ToIntegerGLES(float value)
{
    // Only NaN differs from itself. It must be caught first, because it fails both range tests
    // below and casting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up is 2^31 itself, which GLint
    // cannot hold. Pinning from here up keeps the cast below within range.
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<GLint>(value);
}

// Reads only the first components floats of value. The cache stands for what GL holds, so an
// upload to the same location that goes around it would leave the slot stale and a needed upload
// could be skipped.
void SetUniformCached(UniformValueCacheGLES& cache, int slot, int components, bool isInteger, const float* value)
{
    if (slot < 0 || slot >= cache.count || components < 1 || components > 4)
        return;
    UniformValueCacheGLES::Slot& entry = cache.slots[slot];
    if (entry.location == -1)
        return;
    // Word by word (bits, so -0 and NaN payloads count as changes): this runs for every vector of every
    // draw, and a library compare of a few bytes costs more than the loop.
    uint32_t bits[4] = {};
    bool same = true;
    for (int component = 0; component < components; ++component)
    {
        std::memcpy(&bits[component], value + component, sizeof(uint32_t));
        same = same && bits[component] == entry.words[component];
    }
    if (same)
        return;
    // The float bits are stored even for integer uniforms, so a change from 1.2 to 1.7 uploads
    // again although both convert to 1.
    for (int component = 0; component < components; ++component)
        entry.words[component] = bits[component];
    if (isInteger)
    {
        const GLint integers[4] = {ToIntegerGLES(value[0]), components > 1 ? ToIntegerGLES(value[1]) : 0,
                                   components > 2 ? ToIntegerGLES(value[2]) : 0, components > 3 ? ToIntegerGLES(value[3]) : 0};
        switch (components)
        {
        case 1: glUniform1iv(entry.location, 1, integers); break;
        case 2: glUniform2iv(entry.location, 1, integers); break;
        case 3: glUniform3iv(entry.location, 1, integers); break;
        default: glUniform4iv(entry.location, 1, integers); break;
        }
        return;
    }
    switch (components)
    {
    case 1: glUniform1fv(entry.location, 1, value); break;
    case 2: glUniform2fv(entry.location, 1, value); break;
    case 3: glUniform3fv(entry.location, 1, value); break;
    default: glUniform4fv(entry.location, 1, value); break;
    }
}

namespace
{
void UploadMatrix(const GpuProgramParameters::ValueParameter& param, const float* matrix)
{
    if (param.rows == 3 && param.columns == 3)
    {
        // The source is a 4x4 of four consecutive columns; leaving out elements 3, 7 and 11 and
        // the whole last column gives the nine tightly packed floats that glUniformMatrix3fv
        // reads.
        const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                matrix[6], matrix[8], matrix[9], matrix[10]};
        glUniformMatrix3fv(param.index, 1, GL_FALSE, upper);
    }
    else
        glUniformMatrix4fv(param.index, 1, GL_FALSE, matrix);
}

// Skips the packed values of one value list (as PrepareValues wrote them).
const uint8_t* SkipValues(const GpuProgramParameters::ValueParameterArray& list, const uint8_t* cursor)
{
    for (const GpuProgramParameters::ValueParameter& param : list)
    {
        // Must step exactly as ReadParamValue does, or everything after the block is read from the
        // wrong place. A vector takes 16 bytes whatever its component count; a matrix takes a
        // 4-byte count plus its floats, so 4 + 64 = 68 bytes for a full 4x4.
        if (param.rows == 1 && param.arraySize < 2)
            cursor += 16;
        else
        {
            uint32_t count = 0;
            std::memcpy(&count, cursor, sizeof(count));
            cursor += sizeof(count) + sizeof(float) * (count > 16 ? 16 : count);
        }
    }
    return cursor;
}
} // namespace

namespace
{
// The next value of a parameter: 4 floats of a vector, or a matrix padded with the identity's floats.
// From the packed values (read advances), else the built-in value of the parameter's built-in index;
// false when there is neither.
bool ReadParamValue(const GpuProgramParameters::ValueParameter& param, const BuiltinShaderParamValues* builtins,
                    const uint8_t*& read, float value[16])
{
    // For a built-in parameter the name ID itself says where the value lives: the tag bits choose
    // between vectors and matrices, the index bits choose the entry.
    const uint32_t tag = uint32_t(param.nameID) & kShaderPropertyTagMask;
    const uint32_t builtinIndex = uint32_t(param.nameID) & kShaderPropertyIndexMask;
    if (param.rows == 1 && param.arraySize < 2)
    {
        // Packed values win over built-ins. The stream has no names in it, so parameters must be
        // read in exactly the order they were written. memcpy is used because the byte stream
        // promises no float alignment.
        if (read != nullptr)
        {
            std::memcpy(value, read, sizeof(float) * 4);
            read += sizeof(float) * 4;
            return true;
        }
        if (builtins != nullptr && tag == kShaderPropertyBuiltinVectorTag && builtinIndex < kBuiltinVectorCount)
        {
            std::memcpy(value, &builtins->vectors[builtinIndex], sizeof(float) * 4);
            return true;
        }
        return false;
    }
    // A counted entry below 16 floats keeps the identity's remaining ones.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(value, kIdentity, sizeof(kIdentity));
    if (read != nullptr)
    {
        uint32_t count = 0;
        std::memcpy(&count, read, sizeof(count));
        read += sizeof(count);
        // value holds 16 floats, so the count is capped before the copy. A count of 12 replaces
        // the first three columns and leaves the last as 0, 0, 0, 1.
        const uint32_t used = count > 16 ? 16 : count;
        std::memcpy(value, read, sizeof(float) * used);
        read += sizeof(float) * used;
        return true;
    }
    if (builtins != nullptr && tag == kShaderPropertyBuiltinMatrixTag && builtinIndex < kBuiltinMatrixCount)
    {
        std::memcpy(value, &builtins->matrices[builtinIndex], sizeof(float) * 16);
        return true;
    }
    return false;
}
} // namespace

void ApplyParamsGLES(UniformValueCacheGLES& cache, const GpuProgramParameters& layout,
                     const BuiltinShaderParamValues* builtins, const uint8_t** cursor,
                     UniformBufferSetGLES* uniformBuffers)
{
    layout.MakeReady();
    const GpuProgramParameters::ValueParameterArray& params = layout.GetValueParams();
    const uint8_t* read = cursor != nullptr ? *cursor : nullptr;
    for (size_t slot = 0; slot < params.size(); ++slot)
    {
        const GpuProgramParameters::ValueParameter& param = params[slot];
        float value[16];
        // Reached only without packed values, for a parameter that has no matching built-in; its
        // uniform keeps whatever GL holds.
        if (!ReadParamValue(param, builtins, read, value))
            continue;
        // Int and bool parameters both take the integer path. Only param.columns components are
        // uploaded, although four floats were read.
        if (param.rows == 1 && param.arraySize < 2)
            SetUniformCached(cache, static_cast<int>(slot), param.columns, param.type != kGlslValueFloat, value);
        else
            UploadMatrix(param, value); // matrices are not cached
    }
    // Block values follow all the plain ones in the stream, block by block in list order, so this
    // loop has to come after the one above.
    for (const GpuProgramParameters::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        if (uniformBuffers == nullptr)
        {
            // Without uniform buffers the cursor only moves past the block's values to the textures.
            if (read != nullptr)
                read = SkipValues(buffer.valueParams, read);
            continue;
        }
        const int index = uniformBuffers->PrepareBlock(buffer);
        for (const GpuProgramParameters::ValueParameter& param : buffer.valueParams)
        {
            float value[16];
            // The read stands first in the condition so that the cursor moves past the value even
            // when PrepareBlock gave a negative index; swapping the two would misplace every later
            // value.
            if (ReadParamValue(param, builtins, read, value) && index >= 0)
                uniformBuffers->SetParamValue(index, param, value);
        }
    }
    // Leaves the caller's cursor just behind the last block value, where the texture entries
    // begin. read is non-null only if cursor was, so the write needs no check of its own.
    if (read != nullptr)
        *cursor = read;
}
