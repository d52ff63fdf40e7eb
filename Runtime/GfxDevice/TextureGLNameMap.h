#pragma once

// The process-wide map from a texture ID to the native texture behind it (a GL texture name, or a
// pooled texture entry), shared by the back ends and the shell's surface entry points. Keys
// 0xFFFFFFFF and 0xFFFFFFFE are the map's reserved empty and deleted keys and can never be stored.
// Main thread (or the thread that owns the device) only.

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct TextureIDHash
{
    size_t operator()(TextureID id) const
    {
        // Robert Jenkins' 32-bit integer mix: texture IDs are consecutive.
        uint32_t a = id;
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

using TextureGLNameMap = google::dense_hash_map<TextureID, NativeTextureHandle, TextureIDHash>;

enum : TextureID
{
    kTextureGLNameMapEmptyKey = TextureID(-1),
    kTextureGLNameMapDeletedKey = TextureID(-2)
};

// Sets the map up once per process; later calls do nothing.
void InitTextureGLNameMap();
// The map (set up on first use).
TextureGLNameMap& GetTextureGLNameMap();
// Whether an ID may be a key of the map.
inline bool IsValidTextureGLNameKey(TextureID id)
{
    return id != kTextureGLNameMapEmptyKey && id != kTextureGLNameMapDeletedKey;
}
