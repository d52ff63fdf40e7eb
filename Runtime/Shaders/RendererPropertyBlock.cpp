/*
 * Builds and queries a block of shader property overrides kept as descriptors beside one flat run
 * of floats. Adding ends in Append, which grows both arrays and records where the new floats
 * start; replacing looks for an existing descriptor first and falls back to adding. In linear
 * colour space, colours are converted on the way in and back again on the way out. Pointers into
 * the value array, as returned by Append and the finds, hold only until the array next grows or is
 * cleared.
 */
#include "Runtime/Shaders/RendererPropertyBlock.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"

namespace
{
// Logged when the stored rows, columns or count differ from what is being written; refusing the
// write keeps a larger value from spilling into the floats of the next property.
const char* const kShapeClash = "The material property is different from already stored property.";

// Asked anew at each call and not stored with the values, so a colour reads back as it was added
// only while the colour space stays the same.
bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}
} // namespace

RendererPropertyBlock::RendererPropertyBlock() : m_Descriptors(kMemDynamicArray), m_Values(kMemDynamicArray)
{
}

RendererPropertyBlock::RendererPropertyBlock(RendererPropertyDescriptor* descriptors, size_t descriptorCount,
                                             float* values, size_t valueCount)
    : m_Descriptors(kMemDynamicArray), m_Values(kMemDynamicArray)
{
    // The caller must keep both buffers alive while the block refers to them, and the descriptors'
    // offsets must index into this same values buffer.
    m_Descriptors.assign_external(descriptors, descriptorCount);
    m_Values.assign_external(values, valueCount);
}

void RendererPropertyBlock::Clear()
{
    m_Descriptors.clear_dealloc();
    m_Values.clear_dealloc();
}

float* RendererPropertyBlock::Append(ShaderPropertyNameID name, int rows, int columns, int count)
{
    // The old size becomes the offset: with 5 floats stored, a 4 x 4 matrix gets offset 5 and the
    // array grows to 21. An index survives a move of the array, which a pointer would not.
    const size_t offset = m_Values.size();
    const size_t floats = size_t(rows) * size_t(columns) * size_t(count);
    // The value array grows to exactly what it needs; the descriptors double (DynamicArray's rule).
    m_Values.reserve(offset + floats);
    // ReplaceFloatComponent relies on this zero fill, as it writes a single component of a new
    // property.
    m_Values.resize(offset + floats, 0.0f);
    RendererPropertyDescriptor descriptor;
    descriptor.name = name;
    descriptor.rows = uint8_t(rows);
    descriptor.columns = uint8_t(columns);
    descriptor.textureDimension = 0;
    descriptor.count = count;
    descriptor.offset = int32_t(offset);
    m_Descriptors.push_back(descriptor);
    return m_Values.data() + offset;
}

void RendererPropertyBlock::AddProperty(ShaderPropertyNameID name, const float* data, int rows, int columns,
                                        int count)
{
    // Append may move the value array before the copy, so data must not point into this block's
    // own values.
    float* values = Append(name, rows, columns, count);
    std::memcpy(values, data, size_t(rows) * size_t(columns) * size_t(count) * sizeof(float));
}

void RendererPropertyBlock::AddFloat(ShaderPropertyNameID name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void RendererPropertyBlock::AddVector(ShaderPropertyNameID name, const float vector[4])
{
    AddProperty(name, vector, 1, 4, 1);
}

void RendererPropertyBlock::AddColor(ShaderPropertyNameID name, const ColorRGBAf& color)
{
    float values[4] = {color.r, color.g, color.b, color.a};
    if (IsLinear())
        for (int i = 0; i < 3; ++i)
            values[i] = GammaToLinearSpace(values[i]);
    AddVector(name, values);
}

void RendererPropertyBlock::AddMatrix(ShaderPropertyNameID name, const float matrix[16])
{
    AddProperty(name, matrix, 4, 4, 1);
}

void RendererPropertyBlock::AddTexture(ShaderPropertyNameID name, int textureDimension, TextureID texture)
{
    float slot;
    static_assert(sizeof(slot) == sizeof(texture));
    // Copied as raw bytes, since a numeric conversion to float would round large IDs.
    std::memcpy(&slot, &texture, sizeof(slot));
    AddProperty(name, &slot, 1, 1, 1);
    // Append wrote dimension 0, so the real one is set afterwards, on the descriptor just pushed.
    m_Descriptors.back().textureDimension = uint8_t(textureDimension);
}

RendererPropertyDescriptor* RendererPropertyBlock::FindFirst(ShaderPropertyNameID name)
{
    for (RendererPropertyDescriptor& descriptor : m_Descriptors)
        if (descriptor.name == name)
            return &descriptor;
    return nullptr;
}

void RendererPropertyBlock::ReplaceTexture(ShaderPropertyNameID name, int textureDimension, TextureID texture)
{
    RendererPropertyDescriptor* descriptor = FindFirst(name);
    if (descriptor == nullptr)
    {
        AddTexture(name, textureDimension, texture);
        return;
    }
    // A plain float has this shape too, so a float entry of the name passes and takes on the
    // texture's bits and dimension below.
    if (descriptor->rows != 1 || descriptor->columns != 1 || descriptor->count != 1)
    {
        ErrorString(kShapeClash);
        return;
    }
    std::memcpy(m_Values.data() + descriptor->offset, &texture, sizeof(texture));
    descriptor->textureDimension = uint8_t(textureDimension);
}

void RendererPropertyBlock::ReplaceVector(ShaderPropertyNameID name, const float vector[4])
{
    RendererPropertyDescriptor* descriptor = FindFirst(name);
    if (descriptor == nullptr)
    {
        AddVector(name, vector);
        return;
    }
    // Columns alone would not do: a 4 x 4 matrix has 4 columns as well.
    if (descriptor->rows != 1 || descriptor->columns != 4 || descriptor->count != 1)
    {
        ErrorString(kShapeClash);
        return;
    }
    std::memcpy(m_Values.data() + descriptor->offset, vector, 4 * sizeof(float));
}

void RendererPropertyBlock::ReplaceFloatComponent(ShaderPropertyNameID name, int columns, int component,
                                                  float value)
{
    // A component outside the property would write past its floats (or past the array).
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
    {
        ErrorString("Property component index out of range.");
        return;
    }
    RendererPropertyDescriptor* descriptor = FindFirst(name);
    if (descriptor == nullptr)
    {
        // With columns 4 and component 2, the new property becomes 0, 0, value, 0.
        Append(name, 1, columns, 1)[component] = value;
        return;
    }
    if (descriptor->rows != 1 || descriptor->columns != columns || descriptor->count != 1)
    {
        ErrorString(kShapeClash);
        return;
    }
    // For a vector at offset 5, component 2 is float 7; the checks above keep the index inside
    // this property's run.
    m_Values[size_t(descriptor->offset + component)] = value;
}

void RendererPropertyBlock::ReplaceColorComponent(ShaderPropertyNameID name, int columns, int component,
                                                  float value)
{
    if (IsLinear())
        value = GammaToLinearSpace(value);
    ReplaceFloatComponent(name, columns, component, value);
}

// Adding a name twice does not update it here: the earlier entry of that shape keeps answering, so
// a changed value has to go through the Replace operations.
const float* RendererPropertyBlock::FindProperty(ShaderPropertyNameID name, int rows, int columns) const
{
    for (const RendererPropertyDescriptor& descriptor : m_Descriptors)
        if (descriptor.name == name && descriptor.rows == rows && descriptor.columns == columns)
            return m_Values.data() + descriptor.offset;
    return nullptr;
}

bool RendererPropertyBlock::GetColor(ShaderPropertyNameID name, ColorRGBAf& out) const
{
    const float* values = FindVector(name);
    // On failure out keeps its former contents, so the result must be checked before it is used.
    if (values == nullptr)
        return false;
    out = ColorRGBAf(values[0], values[1], values[2], values[3]);
    if (IsLinear())
    {
        out.r = LinearToGammaSpace(out.r);
        out.g = LinearToGammaSpace(out.g);
        out.b = LinearToGammaSpace(out.b);
    }
    return true;
}
