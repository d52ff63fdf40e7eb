#pragma once

// What the canvas pixel tests share: the UI module's classes entered through the module table (with the
// field-name table and the script mapper the canvas shaders need) and taken out again, and the 2 × 2 white
// texture the canvas materials draw with.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/UI/UIModule.h"

namespace canvasframe
{
inline void RegisterCanvasClasses()
{
    CreateFieldNameConversionTable();
    RegisterClassCallbacksOf<ScriptMapper>();
    RegisterUIModule();
    RegisterAllModuleClasses();
}

inline void CleanupCanvasClasses()
{
    ResetEngineModules();
    DestroyFieldNameConversionTable();
}

// Null when the texture cannot be made.
inline Texture2D* MakeWhiteTexture()
{
    auto* white = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (!white->InitImages(2, 2, kTexFormatRGBA32, 0, 1))
        return nullptr;
    uint8_t* texels = white->GetRawImageData();
    for (int i = 0; i < 16; ++i)
        texels[i] = 255;
    white->UploadImageData(true);
    return white;
}
} // namespace canvasframe
