#pragma once

// What the pixel tests of texts share: the glyph shader (vertex colour times the font texture's alpha,
// blended over the target) and a dynamic DejaVu Sans font of a size with a point-sampled texture of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"

namespace textpixels
{
inline std::string TextShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesColor;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
                             "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { lowp vec4 c = xlv_COLOR; c.a *= texture2D(_MainTex, xlv_TEXCOORD0).a; "
                             "gl_FragColor = c; }\n"
                             "#endif\n";
    return "Shader \"Test/Text\" { Properties { _MainTex (\"Font Texture\", 2D) = \"white\" {} } SubShader { Pass { "
           "Tags { \"LightMode\"=\"Always\" } Cull Off ZTest Always ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " +
           pixeltest::Program(body) + " } } }";
}

// The font with its texture (point sampled), or null after a failure when the face does not open.
inline Font* MakeDejaVuFont(int32_t size, Texture2D*& texture, float pixelScale = 0.0f)
{
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = size;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!GetFontFileMetricsAtSize(font->m_FontData, size, font->m_LineSpacing, font->m_Ascent))
    {
        ADD_FAILURE() << "DejaVu Sans does not open";
        return nullptr;
    }
    if (pixelScale > 0.0f)
        font->m_PixelScale = pixelScale;
    texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    font->m_Texture = texture;
    font->OnAfterLoad(1);
    texture->SetFilterMode(0);
    texture->ApplySettings();
    return font;
}
} // namespace textpixels
