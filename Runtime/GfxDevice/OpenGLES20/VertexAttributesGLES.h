#pragma once

// Feeding a draw's vertex channels to the fixed attribute locations of the ES programs: 0 position,
// 1 colour, 2 normal, 3-10 texture coordinates of units 0-7 (a tangent rides in a free texture-coordinate
// slot). The enabled arrays are remembered between draws, so arrays are only enabled or disabled when the
// set changes. GL context thread only.

#include <cstdint>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class VertexChannelBindings;

// Where each of the six vertex channels is read from for one draw: a pointer (an address in client
// memory, or a byte offset into the bound buffer object), the stride in bytes, the component count and
// the GL type.
struct VertexChannelArraysGLES
{
    const void* pointers[kVertexChannelCount] = {};
    GLsizei strides[kVertexChannelCount] = {};
    GLint components[kVertexChannelCount] = {};
    GLenum types[kVertexChannelCount] = {};
    // The buffer object bound to GL_ARRAY_BUFFER for this draw (0: the pointers are addresses).
    GLuint arrayBuffer = 0;
};

constexpr int kMaxVertexAttributesGLES = 11;

// The GL type of a vertex channel format (0 float, 1 half float, 2 unsigned byte, 3 signed byte), or 0
// for any other format.
GLenum GetVertexChannelTypeGLES(int format);

// Enables and points every attribute the bindings feed (a pointer that is set already is not set again); a source channel in missingChannels drops its
// standard target (position 1, normal 3, colour 2, UV0 5, UV1 6, tangent 7). With a fixed-function
// program whose texture-coordinate generation needs positions or normals, those units' attributes are
// fed from the position or normal channel.
void SetupVertexAttributesGLES(const VertexChannelBindings& bindings, const VertexChannelArraysGLES& arrays,
                               uint32_t missingChannels);

// The attributes enabled by the last draw (bit i: attribute i).
uint32_t GetEnabledVertexAttributesGLES();
// Disables every attribute array the last draw left enabled and forgets them.
void DisableVertexAttributesGLES();
// Forgets the remembered set and pointers without GL calls (the caller disabled every array itself or
// pointed attributes itself).
void ForgetVertexAttributesGLES();
// Forgets the pointers into a buffer object that is being deleted: GL detaches the attributes from it, and
// a later buffer may get the same name, so the next draw from that name must point its attributes again.
void ForgetVertexAttributeBufferGLES(GLuint buffer);
