#pragma once

// A program's parameter layout: the named values, textures and buffers it reads, optionally grouped in
// constant buffers, and where it takes the per-draw built-in matrices. The back end fills it while it
// creates the program; before a draw PrepareValues turns a property sheet into the flat parameter buffer
// the program applies, and, while a draw is being recorded, notes which values must be refreshed when the
// recording is replayed (GfxPatchInfo).
//
// Parameter buffer, in the layout's order (value lists sorted by name ID):
//   a float       16 bytes: (f, 0, 0, 0)
//   a vector      16 bytes
//   a matrix      a 32-bit count n, then the n floats delivered (at most 16)
//   a texture     an 88-byte ResolvedTextureBinding
//   a buffer      a 64-bit handle
// bufferSize bounds what PrepareValues writes: 16 per vector, 68 per matrix, 88 per texture, 8 per buffer.

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class IShaderPropertySheet;
class GfxPatchInfo;

// The names a shader's programs read, shared across the programs of one shader, with the bytes their
// values take (16 per vector, 68 per matrix, 88 per texture, 8 per buffer); built-in names are not kept.
struct PropertyNamesSet
{
    std::set<ShaderPropertyNameID> names;
    uint32_t valueSize = 0;
};

class GpuProgramParameters
{
public:
    // A float, vector or matrix.
    struct ValueParameter
    {
        ShaderPropertyNameID nameID; // -1 unnamed
        int32_t index;               // the back end's location (or byte offset in its constant buffer)
        int32_t arraySize;           // 1
        int32_t type;                // the back end's value kind; 0 for matrices
        uint8_t rows;                // 1 for floats and vectors
        uint8_t columns;             // components of a vector
    };
    using ValueParameterArray = DynamicArray<ValueParameter>;

    struct TextureParameter
    {
        ShaderPropertyNameID nameID;
        int32_t index;        // texture unit
        int32_t samplerIndex; // -1 none
        int32_t dimension;
    };

    struct ConstantBuffer
    {
        ShaderPropertyNameID nameID = -1;
        ValueParameterArray valueParams;
        // The back end's: the block's size in bytes and its binding index.
        int32_t size = 0;
        int32_t bindIndex = -1;
    };

    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1, // parameters added since the last MakeReady
        kStatusReady = 2
    };

    // Inline: shader building makes one layout per program variant, hundreds per shader.
    GpuProgramParameters() = default;

    // The per-draw vector goes to builtinIndices and nothing else; otherwise appends (name ID, location, 1,
    // type, 1 row, columns) to the main list (cbIndex -1) or to constant buffer cbIndex's list. A cbIndex
    // that names no constant buffer is refused with an error.
    void AddVectorParam(int index, int type, int columns, const char* name, int cbIndex,
                        PropertyNamesSet* outNames);
    // The same for matrices; per-draw matrices go to builtinIndices.
    void AddMatrixParam(int index, int type, const char* name, int rows, int columns, int cbIndex,
                        PropertyNamesSet* outNames);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension, PropertyNamesSet* outNames);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* outNames);

    // After parameters were added: sorts each value list by name ID and rebuilds the name index. Lazy and
    // idempotent, so it may run through a const layout; not thread-safe while the layout is changing.
    void MakeReady() const;
    // The value parameter of that name and the constant buffer holding it (-1: the main list); null (and -1)
    // when the program has none.
    const ValueParameter* FindParam(ShaderPropertyNameID name, int* outCBIndex) const;
    // Linear search by name and dimension.
    const TextureParameter* FindTextureParam(ShaderPropertyNameID name, int dimension) const;

    // Writes the layout's values from the sheet at write (at most bufferSize bytes) and returns the new write
    // position. With patches: every value, texture and buffer whose source may change (global sheet,
    // built-in, missing) is recorded with its offset from bufferStart, and a missing texture sets
    // *outMissingTexture (which may be null).
    uint8_t* PrepareValues(const IShaderPropertySheet& sheet, uint8_t* write, const uint8_t* bufferStart,
                           GfxPatchInfo* patches, bool* outMissingTexture) const;

    const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
    // Bits 0-31 name ID, 32-47 constant buffer (0xFFFF none), 48-63 position in that buffer's value list.
    const DynamicArray<uint64_t>& GetNameIndex() const { return m_NameIndex; }
    const DynamicArray<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    // Bits 0-31 name ID, 32-63 bind index.
    const DynamicArray<uint64_t>& GetBufferParams() const { return m_BufferParams; }
    // The back end lists its constant buffers here before adding their values.
    DynamicArray<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const DynamicArray<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    BuiltinShaderParamIndices& GetBuiltinIndices() { return m_BuiltinIndices; }
    const BuiltinShaderParamIndices& GetBuiltinIndices() const { return m_BuiltinIndices; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    int GetStatus() const { return m_Status; }
    // Marks a finished layout as waiting to be finished again (a fog mode's record before its variant exists).
    void MarkUnfinished() { m_Status = kStatusChanged; }
    bool HasNoParameters() const;

private:
    ValueParameterArray* ValueListFor(int cbIndex);
    void MarkChanged() { m_Status = kStatusChanged; }

    // Sorted in place by MakeReady.
    mutable ValueParameterArray m_ValueParams;
    mutable DynamicArray<uint64_t> m_NameIndex;
    DynamicArray<TextureParameter> m_TextureParams;
    DynamicArray<uint64_t> m_BufferParams;
    mutable DynamicArray<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinIndices;
    uint32_t m_BufferSize = 0;
    mutable int m_Status = kStatusNew;
};

// A value of a recorded draw that must be refreshed at replay: the source pointer is where the value lives
// now (null when it was missing: the replay looks it up again), the offset where it sits in the recorded
// bytes.
struct ParameterPatch
{
    ShaderPropertyNameID nameID;
    const void* source;
    uint64_t offset;
};

struct TexturePatch
{
    enum
    {
        kPatchBinding = 1,  // the texture binding must be refreshed
        kPatchTexelSize = 2 // the texel-size vector must be refreshed
    };
    ShaderPropertyNameID textureName;
    ShaderPropertyNameID texelSizeName;
    const BuiltinTextureBinding* binding;
    int32_t dimension;
    uint64_t offset;
    uint32_t flags;
};

// What a recorded pass must refresh at replay.
class GfxPatchInfo
{
public:
    void Clear();
    bool IsEmpty() const;

    void AddFloatPatch(ShaderPropertyNameID name, const void* source, uint64_t offset);
    void AddVectorPatch(ShaderPropertyNameID name, const void* source, uint64_t offset);
    void AddMatrixPatch(ShaderPropertyNameID name, const void* source, uint64_t offset);
    void AddBufferPatch(ShaderPropertyNameID name, const void* source, uint64_t offset);
    void AddTexturePatch(const TexturePatch& patch) { m_TexturePatches.push_back(patch); }

    const DynamicArray<ParameterPatch>& GetFloatPatches() const { return m_FloatPatches; }
    const DynamicArray<ParameterPatch>& GetVectorPatches() const { return m_VectorPatches; }
    const DynamicArray<ParameterPatch>& GetMatrixPatches() const { return m_MatrixPatches; }
    const DynamicArray<ParameterPatch>& GetBufferPatches() const { return m_BufferPatches; }
    const DynamicArray<TexturePatch>& GetTexturePatches() const { return m_TexturePatches; }

private:
    DynamicArray<ParameterPatch> m_FloatPatches;
    DynamicArray<ParameterPatch> m_VectorPatches;
    DynamicArray<ParameterPatch> m_MatrixPatches;
    DynamicArray<ParameterPatch> m_BufferPatches;
    DynamicArray<TexturePatch> m_TexturePatches;
};

// The recording forms' value writers. A value with name ID -1 is its literal; otherwise it is looked up
// in the sheet (no sheet: missing, 0), and a patch is recorded (when patches is given) for a value from
// the global sheet, a built-in or nowhere, at the output's offset from bufferStart.
void ResolveFloatValue(const Surfex::FloatValue& value, float& output, GfxPatchInfo* patches,
                       const uint8_t* bufferStart, const IShaderPropertySheet* sheet);
// A named vector is one lookup (and one vector patch); an unnamed one is four float values.
void ResolveVectorValue(const Surfex::VectorValue& value, Vector4f& output, GfxPatchInfo* patches,
                        const uint8_t* bufferStart, const IShaderPropertySheet* sheet);

// Binds a resolved texture binding on the real device (GetRealGfxDevice): the fragment stage's texture at
// unit / samplerUnit, and for units 0-7 its texture transform. Nothing without a device.
void ApplyTextureBinding(int unit, int samplerUnit, const ResolvedTextureBinding& binding);
