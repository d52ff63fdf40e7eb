#include "Runtime/GfxDevice/TextureGLNameMap.h"

namespace
{
TextureGLNameMap* s_Map = nullptr;
}

void InitTextureGLNameMap()
{
    if (s_Map != nullptr)
        return;
    // Lives until the process ends: device code may look textures up during static destruction.
    static TextureGLNameMap s_Storage;
    s_Storage.set_empty_key(kTextureGLNameMapEmptyKey);
    s_Storage.set_deleted_key(kTextureGLNameMapDeletedKey);
    s_Map = &s_Storage;
}

TextureGLNameMap& GetTextureGLNameMap()
{
    InitTextureGLNameMap();
    return *s_Map;
}
