/*
 * Turns a draw's channel bindings into enabled and pointed GL attribute arrays, and keeps a shadow
 * of that GL state so that calls which would change nothing are skipped. Setup feeds the bound
 * shader inputs first, then points generated texture coordinates at positions or normals, and last
 * disables what the previous draw used and this one does not. The shadow holds only while code
 * that changes these arrays or deletes a buffer elsewhere calls the matching Forget function.
 */
#include "Runtime/GfxDevice/OpenGLES20/VertexAttributesGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
uint32_t s_EnabledAttributes = 0;

// The last glVertexAttribPointer of each attribute: a draw that points it the same way skips the call.
struct AttributePointer
{
    const void* pointer;
    GLuint buffer;
    GLsizei stride;
    GLint components;
    GLenum type;
    GLboolean normalized;
    bool known;
};
AttributePointer s_Pointers[kMaxVertexAttributesGLES] = {};

// GL stores the buffer bound to GL_ARRAY_BUFFER along with the pointer, so the caller must have
// bound the given buffer already. The name is compared too, because offset 0 in two buffers means
// two different sources.
void PointAttribute(int attribute, GLint components, GLenum type, GLboolean normalized, GLsizei stride,
                    const void* pointer, GLuint buffer)
{
    AttributePointer& last = s_Pointers[attribute];
    if (last.known && last.pointer == pointer && last.buffer == buffer && last.stride == stride &&
        last.components == components && last.type == type && last.normalized == normalized)
        return;
    glVertexAttribPointer(GLuint(attribute), components, type, normalized, stride, pointer);
    last = AttributePointer{pointer, buffer, stride, components, type, normalized, true};
}

// The standard shader input of each vertex channel (dropped when the channel is missing).
const int kStandardTarget[kVertexChannelCount] = {1, 3, 2, 5, 6, 7};

// Shader inputs with a GL attribute: 1 position, 2 colour, 3 normal, 5-12 texture coordinates 0-7.
int AttributeOfTarget(int target)
{
    switch (target)
    {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    // Targets 5 to 12 become attributes 3 to 10, so target 7 gives 5; target 4 gives -1 and is
    // skipped.
    default: return target >= 5 && target <= 12 ? target - 2 : -1;
    }
}

void EnableArray(uint32_t& enabled, int attribute)
{
    // The test reads the previous draw's mask, which stays unchanged until setup ends, while
    // enabled gathers the new set.
    const uint32_t bit = 1u << attribute;
    if ((s_EnabledAttributes & bit) == 0)
        glEnableVertexAttribArray(GLuint(attribute));
    enabled |= bit;
}
} // namespace

GLenum GetVertexChannelTypeGLES(int format)
{
    switch (format)
    {
    case 0: return GL_FLOAT;
    case 1: return GetGraphicsCaps().halfFloatPixelType != 0 ? GetGraphicsCaps().halfFloatPixelType : GL_HALF_FLOAT_OES;
    case 2: return GL_UNSIGNED_BYTE;
    case 3: return GL_BYTE;
    default: return 0;
    }
}

void SetupVertexAttributesGLES(const VertexChannelBindings& bindings, const VertexChannelArraysGLES& arrays,
                               uint32_t missingChannels)
{
    uint32_t targets = bindings.GetTargetMask();
    if (missingChannels != 0)
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            if ((missingChannels & (1u << channel)) != 0)
                targets &= ~(1u << kStandardTarget[channel]);

    const int attributeLimit = std::min(GetGraphicsCaps().maxAttributes, kMaxVertexAttributesGLES);
    uint32_t enabled = 0;
    for (int target = 1; target <= 12; ++target)
    {
        const int attribute = AttributeOfTarget(target);
        if (attribute < 0 || attribute >= attributeLimit || (targets & (1u << target)) == 0)
            continue;
        const int channel = bindings.GetSourceForTarget(target);
        // A channel of a type GL cannot read was reported by the caller: it is left out.
        if (channel < 0 || channel >= kVertexChannelCount || arrays.types[channel] == 0 ||
            arrays.components[channel] == 0)
            continue;
        // The condition is the whole expression before the question mark. An unsigned colour byte
        // of 255 reads as 1.0 and signed bytes from attribute 2 up map to -1 to 1, while positions
        // and unsigned-byte texture coordinates keep their raw values.
        const GLboolean normalized =
            attribute == 1 || (attribute >= 2 && arrays.types[channel] == GL_BYTE) ? GL_TRUE : GL_FALSE;
        EnableArray(enabled, attribute);
        PointAttribute(attribute, arrays.components[channel], arrays.types[channel], normalized,
                       arrays.strides[channel], arrays.pointers[channel], arrays.arrayBuffer);
    }

    // Generated texture coordinates of the fixed-function path read the position or the normal.
    if (IsGfxDevicePresent())
    {
        const GfxDevice& device = GetRealGfxDevice();
        const int units = std::min(GetGraphicsCaps().maxTexImageUnits, 8);
        struct Source
        {
            bool any;
            int channel;
            bool (GfxDevice::*needs)(int) const;
        };
        const Source sources[] = {
            {device.IsPositionRequiredForTexGenAny(), kVertexChannelPosition, &GfxDevice::IsPositionRequiredForTexGen},
            {device.IsNormalRequiredForTexGenAny(), kVertexChannelNormal, &GfxDevice::IsNormalRequiredForTexGen},
        };
        // Running after the loop above, this replaces any pointer the bindings gave the unit.
        // Normals come second in the table, so they win if a unit needs both.
        for (const Source& source : sources)
        {
            const int channel = source.channel;
            if (!source.any || (bindings.GetSourceMask() & (1u << channel)) == 0 ||
                (missingChannels & (1u << channel)) != 0 || arrays.types[channel] == 0)
                continue;
            for (int unit = 0; unit < units; ++unit)
            {
                const int attribute = 3 + unit;
                if (attribute >= attributeLimit || !(device.*source.needs)(unit))
                    continue;
                EnableArray(enabled, attribute);
                PointAttribute(attribute, arrays.components[channel], arrays.types[channel], GL_FALSE,
                               arrays.strides[channel], arrays.pointers[channel], arrays.arrayBuffer);
            }
        }
    }

    // With attributes 0, 1 and 3 left from the last draw (mask 11) and 0 and 1 wanted now (mask
    // 3), the result is 8 and only attribute 3 is disabled. Left on, it would still point at the
    // earlier draw's memory.
    const uint32_t disable = s_EnabledAttributes & ~enabled;
    for (int attribute = 0; attribute < kMaxVertexAttributesGLES; ++attribute)
        if ((disable & (1u << attribute)) != 0)
            glDisableVertexAttribArray(GLuint(attribute));
    s_EnabledAttributes = enabled;
}

uint32_t GetEnabledVertexAttributesGLES()
{
    return s_EnabledAttributes;
}

// The remembered pointers stay usable, since GL keeps an attribute's pointer while its array is
// disabled.
void DisableVertexAttributesGLES()
{
    for (int attribute = 0; attribute < kMaxVertexAttributesGLES; ++attribute)
        if ((s_EnabledAttributes & (1u << attribute)) != 0)
            glDisableVertexAttribArray(GLuint(attribute));
    s_EnabledAttributes = 0;
}

// With the mask cleared, the next setup enables and points what it needs again, but cannot disable
// an array GL still has on.
void ForgetVertexAttributesGLES()
{
    s_EnabledAttributes = 0;
    for (AttributePointer& pointer : s_Pointers)
        pointer.known = false;
}

void ForgetVertexAttributeBufferGLES(GLuint buffer)
{
    if (buffer == 0)
        return;
    for (AttributePointer& pointer : s_Pointers)
        if (pointer.buffer == buffer)
            pointer.known = false;
}
