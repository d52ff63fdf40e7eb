#pragma once

// A compact list of shader property overrides that one draw carries beside its materials: floats, vectors,
// colours, matrices and textures, each under a property name ID. Blocks are copied as plain memory into
// the graphics device and its command stream, so a descriptor holds no pointers: it names a run of floats
// in the value array. A texture takes one float slot holding its 32-bit TextureID bit for bit. Colours are
// held in the active colour space (converted to linear on the way in when that space is linear).
//
// Lookups scan the descriptors in order of addition. Replace operations look only at the first descriptor
// of a name, whatever its shape; finds skip descriptors of the right name and the wrong shape.
// Main thread (the owner's thread); the device's worker only reads views over its command stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct RendererPropertyDescriptor
{
    ShaderPropertyNameID name;
    uint8_t rows;             // 1, or 4 for matrices
    uint8_t columns;          // 1 for floats and textures, 4 for vectors, colours and matrices
    uint8_t textureDimension; // the dimension of a texture entry, 0 for every other kind
    int32_t count;            // rows x columns groups; always 1
    int32_t offset;           // index of the property's first float in the value array
};

struct RendererPropertyBlock
{
    // Empty; both arrays grow under the DynamicArray label.
    RendererPropertyBlock();
    // A view over n descriptors and m floats it does not own; growing it first copies it into owned memory.
    RendererPropertyBlock(RendererPropertyDescriptor* descriptors, size_t descriptorCount, float* values,
                          size_t valueCount);

    // Appends a descriptor (dimension 0, offset = the current value count) and rows x columns x count floats.
    void AddProperty(ShaderPropertyNameID name, const float* data, int rows, int columns, int count);
    void AddFloat(ShaderPropertyNameID name, float value);
    void AddVector(ShaderPropertyNameID name, const float vector[4]);
    // r, g and b converted from gamma to linear when the active colour space is linear.
    void AddColor(ShaderPropertyNameID name, const ColorRGBAf& color);
    void AddMatrix(ShaderPropertyNameID name, const float matrix[16]);
    void AddTexture(ShaderPropertyNameID name, int textureDimension, TextureID texture);

    // The first descriptor of the name must have the operation's shape: its values are overwritten; of
    // another shape, "The material property is different from already stored property." is logged and
    // nothing changes; no descriptor of that name: the property is added.
    void ReplaceTexture(ShaderPropertyNameID name, int textureDimension, TextureID texture);
    void ReplaceVector(ShaderPropertyNameID name, const float vector[4]);
    // Component `component` of a 1 x columns property; a new one is all zeros but that component.
    // [Limit: 0 <= component < columns <= 4; outside that nothing changes and an error is logged]
    void ReplaceFloatComponent(ShaderPropertyNameID name, int columns, int component, float value);
    void ReplaceFloat(ShaderPropertyNameID name, float value) { ReplaceFloatComponent(name, 1, 0, value); }
    // The value converted from gamma to linear in linear colour space, whichever component it is.
    void ReplaceColorComponent(ShaderPropertyNameID name, int columns, int component, float value);

    // The floats of the first descriptor with that name and shape; null when none.
    const float* FindProperty(ShaderPropertyNameID name, int rows, int columns) const;
    const float* FindFloat(ShaderPropertyNameID name) const { return FindProperty(name, 1, 1); }
    const float* FindVector(ShaderPropertyNameID name) const { return FindProperty(name, 1, 4); }
    // False when no 1 x 4 property has the name; else its value, r, g and b converted back to gamma when
    // the active colour space is linear.
    bool GetColor(ShaderPropertyNameID name, ColorRGBAf& out) const;

    // Empties both arrays and frees their own memory.
    void Clear();
    bool IsEmpty() const { return m_Descriptors.empty(); }

    const DynamicArray<RendererPropertyDescriptor>& GetDescriptors() const { return m_Descriptors; }
    const DynamicArray<float>& GetValues() const { return m_Values; }

private:
    // The first descriptor of the name, or null.
    RendererPropertyDescriptor* FindFirst(ShaderPropertyNameID name);
    // Appends the descriptor and count zero floats; returns the new descriptor's floats.
    float* Append(ShaderPropertyNameID name, int rows, int columns, int count);

    DynamicArray<RendererPropertyDescriptor> m_Descriptors;
    DynamicArray<float> m_Values;
};
