/*
 * Collects the parameters of a GPU program, indexes them by name and writes their current values
 * into a byte buffer. The Add methods append entries and raise m_BufferSize by the largest room
 * each can take; MakeReady later sorts the value lists and builds the name index that FindParam
 * searches. PrepareValues looks the listed parameters up in a property sheet, writes the values
 * one after another and, given a GfxPatchInfo, notes the offsets of patchable ones. The Resolve
 * functions do the same for single values that are either constants or names.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

namespace
{
const uint32_t kVectorValueBytes = 16;
// A matrix entry is an int32 count followed by up to sixteen floats, 68 bytes at most. A shorter
// matrix takes less: twelve floats write 4 + 48 = 52 bytes, so the sum in m_BufferSize is an upper
// bound and a reader has to go by the count to find the next entry.
const uint32_t kMatrixValueBytes = 4 + 16 * 4;
const uint32_t kTextureValueBytes = sizeof(ResolvedTextureBinding);
const uint32_t kBufferValueBytes = 8;
// What a matrix (or array) entry may hold: the floats that kMatrixValueBytes leaves room for.
const int kMaxValueFloats = 16;
const uint64_t kNoConstantBuffer = 0xFFFF;

bool IsBuiltinName(ShaderPropertyNameID name)
{
    return (uint32_t(name) & kShaderPropertyTagMask) != 0;
}

// Name IDs are ordered as unsigned 32-bit values, like the low half of a name-index entry.
bool NameLess(const GpuProgramParameters::ValueParameter& a, const GpuProgramParameters::ValueParameter& b)
{
    return uint32_t(a.nameID) < uint32_t(b.nameID);
}

// Bits 0 to 31 hold the name, 32 to 47 the constant buffer and 48 to 63 the position in its list:
// name 5 at position 3 of buffer 2 gives 0x0003000200000005. Both indices must fit in 16 bits, and
// a real buffer index must stay below 0xFFFF, which marks the list outside the buffers.
uint64_t PackNameIndex(ShaderPropertyNameID name, uint64_t cbIndex, uint64_t position)
{
    return uint64_t(uint32_t(name)) | (cbIndex << 32) | (position << 48);
}

void AddToNamesSet(PropertyNamesSet* names, ShaderPropertyNameID name, uint32_t bytes)
{
    if (names == nullptr || IsBuiltinName(name))
        return;
    if (names->names.insert(name).second)
        names->valueSize += bytes;
}

uint64_t OffsetFrom(const uint8_t* start, const void* at)
{
    return uint64_t(static_cast<const uint8_t*>(at) - start);
}

// The write position need not suit the alignment of T: after a 68-byte matrix entry an 8-byte
// handle can start at an odd multiple of four. memcpy allows that, a cast and assignment would
// not.
template <class T> uint8_t* WriteBytes(uint8_t* write, const T& value)
{
    std::memcpy(write, &value, sizeof(T));
    return write + sizeof(T);
}

// Each patch is recorded before write moves past the value, so that its offset names the value's
// start. The float and vector lookups are dereferenced even when source says missing, so a sheet
// has to return a readable value in that case too.
uint8_t* PrepareValueList(const GpuProgramParameters::ValueParameterArray& list, const IShaderPropertySheet& sheet,
                          uint8_t* write, const uint8_t* start, GfxPatchInfo* patches)
{
    for (const GpuProgramParameters::ValueParameter& param : list)
    {
        int source = kPropertySourceMissing;
        if (param.rows == 1 && param.columns == 1 && param.arraySize < 2)
        {
            const float* value = sheet.LookupFloat(param.nameID, source);
            if (patches != nullptr && IsPatchablePropertySource(source))
                patches->AddFloatPatch(param.nameID, source == kPropertySourceMissing ? nullptr : value,
                                       OffsetFrom(start, write));
            // A scalar still fills the 16 bytes that AddVectorParam reserved for it.
            const float padded[4] = {*value, 0.0f, 0.0f, 0.0f};
            write = WriteBytes(write, padded);
        }
        else if (param.rows == 1 && param.arraySize < 2)
        {
            const Vector4f* value = sheet.LookupVector(param.nameID, source);
            if (patches != nullptr && IsPatchablePropertySource(source))
                patches->AddVectorPatch(param.nameID, source == kPropertySourceMissing ? nullptr : value,
                                        OffsetFrom(start, write));
            write = WriteBytes(write, *value);
        }
        else
        {
            const int wanted = std::max(std::max(param.arraySize, 1) * int(param.rows) * int(param.columns),
                                        kMaxValueFloats);
            int count = 0;
            const float* values = sheet.LookupFloatArray(param.nameID, wanted, count, source);
            // The entry's room in bufferSize is 16 floats: a sheet that delivers more is cut there.
            count = std::clamp(count, 0, kMaxValueFloats);
            write = WriteBytes(write, int32_t(count));
            // Recorded after the count has been written, so the offset points at the floats, past
            // the four count bytes.
            if (patches != nullptr && IsPatchablePropertySource(source))
                patches->AddMatrixPatch(param.nameID, source == kPropertySourceMissing ? nullptr : values,
                                        OffsetFrom(start, write));
            if (count > 0)
                std::memcpy(write, values, size_t(count) * sizeof(float));
            write += size_t(count) * sizeof(float);
        }
    }
    return write;
}
} // namespace

// A negative index selects the list outside the constant buffers. For an index past the end the
// callers get null and drop the parameter, leaving the buffer size and the names set as they were.
GpuProgramParameters::ValueParameterArray* GpuProgramParameters::ValueListFor(int cbIndex)
{
    if (cbIndex < 0)
        return &m_ValueParams;
    if (size_t(cbIndex) < m_ConstantBuffers.size())
        return &m_ConstantBuffers[size_t(cbIndex)].valueParams;
    ErrorString(FormatString("GpuProgramParameters: constant buffer %d does not exist (%d listed)", cbIndex,
                             int(m_ConstantBuffers.size())));
    return nullptr;
}

void GpuProgramParameters::AddVectorParam(int index, int type, int columns, const char* name, int cbIndex,
                                          PropertyNamesSet* outNames)
{
    if (m_BuiltinIndices.SetVector(name, index, columns, cbIndex))
        return;
    ValueParameterArray* list = ValueListFor(cbIndex);
    if (list == nullptr)
        return;
    const ShaderPropertyNameID nameID = ShaderPropertyName::Init(name);
    list->push_back(ValueParameter{nameID, index, 1, type, 1, uint8_t(columns)});
    m_BufferSize += kVectorValueBytes;
    MarkChanged();
    AddToNamesSet(outNames, nameID, kVectorValueBytes);
}

void GpuProgramParameters::AddMatrixParam(int index, int type, const char* name, int rows, int columns,
                                          int cbIndex, PropertyNamesSet* outNames)
{
    if (m_BuiltinIndices.SetMatrix(name, index, rows, columns, cbIndex))
        return;
    ValueParameterArray* list = ValueListFor(cbIndex);
    if (list == nullptr)
        return;
    const ShaderPropertyNameID nameID = ShaderPropertyName::Init(name);
    list->push_back(ValueParameter{nameID, index, 1, type, uint8_t(rows), uint8_t(columns)});
    m_BufferSize += kMatrixValueBytes;
    MarkChanged();
    AddToNamesSet(outNames, nameID, kMatrixValueBytes);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           PropertyNamesSet* outNames)
{
    const ShaderPropertyNameID nameID = ShaderPropertyName::Init(name);
    m_TextureParams.push_back(TextureParameter{nameID, index, samplerIndex, dimension});
    m_BufferSize += kTextureValueBytes;
    MarkChanged();
    AddToNamesSet(outNames, nameID, kTextureValueBytes);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* outNames)
{
    const ShaderPropertyNameID nameID = ShaderPropertyName::Init(name);
    // The name sits in the low half and the index in the high half. Without the uint32_t cast a
    // negative name ID would be sign-extended and overwrite the index.
    m_BufferParams.push_back(uint64_t(uint32_t(nameID)) | (uint64_t(uint32_t(index)) << 32));
    m_BufferSize += kBufferValueBytes;
    MarkChanged();
    AddToNamesSet(outNames, nameID, kBufferValueBytes);
}

// Reorders the lists in place although it is const, so entry pointers from FindParam must not be
// kept across an Add call, and the first call after a change must not overlap with other readers.
void GpuProgramParameters::MakeReady() const
{
    if (m_Status != kStatusChanged)
        return;
    m_NameIndex.clear();
    std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(), NameLess);
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_NameIndex.push_back(PackNameIndex(m_ValueParams[i].nameID, kNoConstantBuffer, i));
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
    {
        ValueParameterArray& list = m_ConstantBuffers[cb].valueParams;
        std::stable_sort(list.begin(), list.end(), NameLess);
        for (size_t i = 0; i < list.size(); ++i)
            m_NameIndex.push_back(PackNameIndex(list[i].nameID, cb, i));
    }
    // Stability decides between equal names: loose entries were pushed first and the buffers
    // follow in order, so for a name that is both loose and in buffer 1, the lower_bound in
    // FindParam meets the loose entry.
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](uint64_t a, uint64_t b) { return uint32_t(a) < uint32_t(b); });
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(ShaderPropertyNameID name,
                                                                             int* outCBIndex) const
{
    MakeReady();
    // -1 stands both for a name that is not found and for one outside the constant buffers; the
    // returned pointer tells them apart.
    if (outCBIndex != nullptr)
        *outCBIndex = -1;
    const uint32_t key = uint32_t(name);
    const uint64_t* found = std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), key,
                                             [](uint64_t entry, uint32_t k) { return uint32_t(entry) < k; });
    if (found == m_NameIndex.end() || uint32_t(*found) != key)
        return nullptr;
    const uint64_t cb = (*found >> 32) & 0xFFFF;
    const size_t position = size_t(*found >> 48);
    if (cb == kNoConstantBuffer)
        return &m_ValueParams[position];
    if (outCBIndex != nullptr)
        *outCBIndex = int(cb);
    return &m_ConstantBuffers[size_t(cb)].valueParams[position];
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(ShaderPropertyNameID name,
                                                                                     int dimension) const
{
    for (const TextureParameter& param : m_TextureParams)
        if (param.nameID == name && param.dimension == dimension)
            return &param;
    return nullptr;
}

// Constant buffers with empty lists do not count as parameters, and the names taken by
// m_BuiltinIndices are not looked at.
bool GpuProgramParameters::HasNoParameters() const
{
    if (!m_ValueParams.empty() || !m_TextureParams.empty() || !m_BufferParams.empty())
        return false;
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        if (!cb.valueParams.empty())
            return false;
    return true;
}

// The layout is loose values, then the constant buffers in order, then textures, then buffers;
// whoever reads the result must walk it in the same order. write needs room for what the Add
// methods summed in m_BufferSize, while bufferStart is only the base of the patch offsets and can
// lie before write.
uint8_t* GpuProgramParameters::PrepareValues(const IShaderPropertySheet& sheet, uint8_t* write,
                                             const uint8_t* bufferStart, GfxPatchInfo* patches,
                                             bool* outMissingTexture) const
{
    MakeReady();
    write = PrepareValueList(m_ValueParams, sheet, write, bufferStart, patches);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        write = PrepareValueList(cb.valueParams, sheet, write, bufferStart, patches);

    for (const TextureParameter& param : m_TextureParams)
    {
        int source = kPropertySourceMissing;
        const BuiltinTextureBinding* binding = sheet.LookupTexture(param.nameID, param.dimension, source);
        ResolvedTextureBinding resolved;
        resolved.Resolve(*binding);
        if (patches != nullptr)
        {
            // The flag is only ever raised, so the caller has to clear it beforehand, and it is
            // left alone when no patches are asked for.
            if (source == kPropertySourceMissing && outMissingTexture != nullptr)
                *outMissingTexture = true;
            uint32_t flags = 0;
            if (source == kPropertySourceGlobal || source == kPropertySourceBuiltin)
                flags |= TexturePatch::kPatchBinding;
            // The texel size is checked apart from the texture, since the two can come from
            // different sources. The lookup serves only to learn that source; when it alone is
            // patchable, the patch carries just kPatchTexelSize.
            if (binding->texelSizeName != -1)
            {
                int texelSource = kPropertySourceMissing;
                sheet.LookupVector(binding->texelSizeName, texelSource);
                if (IsPatchablePropertySource(texelSource))
                    flags |= TexturePatch::kPatchTexelSize;
            }
            if (flags != 0)
                patches->AddTexturePatch(TexturePatch{param.nameID, binding->texelSizeName, binding, param.dimension,
                                                      OffsetFrom(bufferStart, write), flags});
        }
        write = WriteBytes(write, resolved);
    }

    for (uint64_t entry : m_BufferParams)
    {
        const ShaderPropertyNameID name = ShaderPropertyNameID(uint32_t(entry));
        int source = kPropertySourceMissing;
        const uint64_t* handle = sheet.LookupBuffer(name, source);
        if (patches != nullptr && IsPatchablePropertySource(source))
            patches->AddBufferPatch(name, source == kPropertySourceMissing ? nullptr : handle,
                                    OffsetFrom(bufferStart, write));
        write = WriteBytes(write, *handle);
    }
    return write;
}

void GfxPatchInfo::Clear()
{
    m_FloatPatches.clear();
    m_VectorPatches.clear();
    m_MatrixPatches.clear();
    m_BufferPatches.clear();
    m_TexturePatches.clear();
}

bool GfxPatchInfo::IsEmpty() const
{
    return m_FloatPatches.empty() && m_VectorPatches.empty() && m_MatrixPatches.empty() && m_BufferPatches.empty() &&
           m_TexturePatches.empty();
}

// Appends without looking for duplicates, as the other Add methods do: a name written at two
// offsets needs both patched.
void GfxPatchInfo::AddFloatPatch(ShaderPropertyNameID name, const void* source, uint64_t offset)
{
    m_FloatPatches.push_back(ParameterPatch{name, source, offset});
}

void GfxPatchInfo::AddVectorPatch(ShaderPropertyNameID name, const void* source, uint64_t offset)
{
    m_VectorPatches.push_back(ParameterPatch{name, source, offset});
}

void GfxPatchInfo::AddMatrixPatch(ShaderPropertyNameID name, const void* source, uint64_t offset)
{
    m_MatrixPatches.push_back(ParameterPatch{name, source, offset});
}

void GfxPatchInfo::AddBufferPatch(ShaderPropertyNameID name, const void* source, uint64_t offset)
{
    m_BufferPatches.push_back(ParameterPatch{name, source, offset});
}

// A name ID of -1 marks a constant, which is copied and never patched. With patches given, output
// must lie inside the buffer that starts at bufferStart, because the offset is taken from its
// address. Without a sheet a named value becomes 0 and its source stays missing.
void ResolveFloatValue(const Surfex::FloatValue& value, float& output, GfxPatchInfo* patches,
                       const uint8_t* bufferStart, const IShaderPropertySheet* sheet)
{
    if (value.nameID == -1)
    {
        output = value.val;
        return;
    }
    int source = kPropertySourceMissing;
    const float* found = sheet != nullptr ? sheet->LookupFloat(value.nameID, source) : nullptr;
    output = found != nullptr ? *found : 0.0f;
    if (patches != nullptr && IsPatchablePropertySource(source))
        patches->AddFloatPatch(value.nameID, source == kPropertySourceMissing ? nullptr : found,
                               OffsetFrom(bufferStart, &output));
}

void ResolveVectorValue(const Surfex::VectorValue& value, Vector4f& output, GfxPatchInfo* patches,
                        const uint8_t* bufferStart, const IShaderPropertySheet* sheet)
{
    if (value.nameID == -1)
    {
        // Each component can be a constant or have a name of its own. If only the second is named,
        // the one possible patch is a float patch at the address of output.y.
        ResolveFloatValue(value.components[0], output.x, patches, bufferStart, sheet);
        ResolveFloatValue(value.components[1], output.y, patches, bufferStart, sheet);
        ResolveFloatValue(value.components[2], output.z, patches, bufferStart, sheet);
        ResolveFloatValue(value.components[3], output.w, patches, bufferStart, sheet);
        return;
    }
    int source = kPropertySourceMissing;
    const Vector4f* found = sheet != nullptr ? sheet->LookupVector(value.nameID, source) : nullptr;
    output = found != nullptr ? *found : Vector4f();
    if (patches != nullptr && IsPatchablePropertySource(source))
        patches->AddVectorPatch(value.nameID, source == kPropertySourceMissing ? nullptr : found,
                                OffsetFrom(bufferStart, &output));
}

void ApplyTextureBinding(int unit, int samplerUnit, const ResolvedTextureBinding& binding)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetRealGfxDevice();
    const int dimension = binding.GetDimension();
    device.SetTexture(kShaderFragment, unit, samplerUnit, binding.textureID, dimension, binding.mipBias);
    // Units 0 to 7 also get a texture transform; unit 8 and up get the texture alone.
    if (unit >= 0 && unit < 8)
        device.SetTextureTransform(unit, dimension, binding.GetTexGen(), binding.IsIdentityMatrix(), binding.matrix);
}
