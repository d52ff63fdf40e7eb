/*
 * Builds dynamic fonts in memory from a font file on disk, inside an object model that lives as
 * long as an Engine. The constructor starts the model, registers the classes and sets the graphics
 * limits; NewFont needs all of that in place, and the destructor takes it down.
 */
#pragma once

// The object model with the graphics and text classes for the text benchmarks, and dynamic fonts on the
// DejaVu face with a texture of their own.

#include <cstdint>
#include <fstream>
#include <iterator>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontSystem.h"

namespace textbenchmark
{
inline const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Has no data members: what it sets up is global, so destroying one of two overlapping instances
// stops the object model for both.
struct Engine
{
    Engine()
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RegisterTextClasses();
        RunClassRegisterCallbacks();
        RunClassInitializeCallbacks();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().fontTexturesReadable = true;
    }
    ~Engine()
    {
        objectmodeltest::StopObjectModel();
        ResetGraphicsCaps();
    }
    // The Engine keeps no pointer to the returned font or its texture.
    Font* NewFont(int32_t size)
    {
        std::ifstream in(kFace, std::ios::binary);
        auto* font =
            static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"DejaVu Sans"};
        font->m_FontSize = size;
        // A file that can't be opened yields an empty range, leaving m_FontData empty.
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reads the bytes just stored, so it must follow the assignment.
        GetFontFileMetricsAtSize(font->m_FontData, size, font->m_LineSpacing, font->m_Ascent);
        font->m_Texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        font->OnAfterLoad(1);
        return font;
    }
};
} // namespace textbenchmark
