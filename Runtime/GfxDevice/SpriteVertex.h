#pragma once

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// One vertex of a sprite's generated quad list: position and texture coordinate (20 bytes), the record
// the sprite kernels read.
struct SpriteVertex
{
    Vector3f position;
    Vector2f uv;
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are 20-byte records");
