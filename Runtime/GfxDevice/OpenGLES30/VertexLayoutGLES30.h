#pragma once

// What one ES 3.0 draw feeds to attribute locations 0-10, and the process-wide record of which attribute
// arrays are enabled. Location i serves program input 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12 for i = 0 ... 10
// (position, colour, normal, texture coordinates 0 and 1, tangent, further inputs); immediate mode feeds
// 0 position, 1 colour, 2 normal, 3-10 texture coordinates 0-7. GL context thread only.

#include <cstdint>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

constexpr int kVertexLocationsGLES30 = 11;

struct VertexAttributeLayoutGLES30
{
    struct Attribute
    {
        uint64_t pointer = 0; // byte offset into the location's buffer, or a client address for buffer 0
        uint8_t format = 0;   // 0 float, 1 half float, 2 unsigned byte, 3 signed byte
        uint8_t dimension = 0;
        uint16_t stride = 0;
    };
    uint32_t enabledMask = 0;
    GLuint buffers[kVertexLocationsGLES30] = {};
    Attribute attributes[kVertexLocationsGLES30];
};

// The program input that location i serves.
int GetVertexLocationInputGLES30(int location);
// Enables, points and disables arrays against the process cache; leaves GL_ARRAY_BUFFER bound to the last
// buffer it bound (or 0). Only enabling and disabling are skipped for unchanged locations; every enabled
// location is pointed again.
void ApplyVertexAttributeLayoutGLES30(const VertexAttributeLayoutGLES30& layout);
// Disables every array below the attribute limit and clears the cache.
void ResetVertexAttributeCacheGLES30();
uint32_t GetEnabledVertexAttributesGLES30();
