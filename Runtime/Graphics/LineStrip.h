#pragma once

// Camera-facing ribbons for the line and trail renderers: a polyline becomes one triangle strip of two
// vertices per point, offset sideways in camera space, with width and colour interpolated along it. Also
// the colour table lookup the trail renderer's five-colour gradient uses. No state; any thread.

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// One strip vertex: the layout of channels position, colour and uv0 (24 bytes).
struct LineStripVertex
{
    Vector3f position;
    uint32_t color; // ColorRGBA32 packed
    float u;
    float v;
};
static_assert(sizeof(LineStripVertex) == 24);

// What BuildLineStrip reads and where it writes. The renderers keep one of these as a member and fill
// the per-draw fields (outputs, camera matrix) before each draw.
struct LineStripParameters
{
    // 2 x count vertices are written here.
    LineStripVertex* vertexOutput = nullptr;
    // Widened by every finite input point (never by the side offsets); may be null.
    MinMaxBox* boundsOutput = nullptr;
    // Five packed colours at t = 0, 0.25, 0.5, 0.75 and 1, or null for the start/end blend.
    const ColorRGBA32* colorTable = nullptr;
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;
    // Points are drawn in this space (the camera's world-to-camera matrix); the first three rows are used.
    Matrix4x4f cameraMatrix = Matrix4x4f::Identity();
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// For point i of count: t = i / (count - 1); Q = the point through the camera matrix; the side vector is
// the x, y part of Q x (Q(i) - Q(i+1)) (the last point reuses the previous direction), normalised, times
// half the width at t; vertices Q - side with uv (t, 1) and Q + side with uv (t, 0). Coincident
// neighbours give a zero side vector (both vertices at Q). A single point gets t = 0 and no offset.
// Nothing at all for count <= 0.
void BuildLineStrip(const LineStripParameters& parameters, const Vector3f* points, int count);

// The colour at a 16.16 fixed-point position in a table of five packed colours: entries position >> 16
// and the one after it, blended with the 8-bit fraction (position >> 8) & 255 over 256, two channels at
// a time. [Limit: 0 <= position <= 262143; the entry index is held at 3]
ColorRGBA32 LerpColorTable(const ColorRGBA32* table, int position);
