#pragma once

// Pass and program building against a real OpenGL ES device (GLSL compiled by the driver), shared by the
// ES 2.0 and the ES 3.0 test programs: each calls these from its own fixture with the program-text prefix
// of its device ("!!GLES" or "!!GLES3") while the device is the main device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PassBuilding.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace passbuildinggl
{
// Positions only; a constant colour.
inline const char* GoodBody()
{
    return "\n#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "void main() { gl_Position = _glesVertex; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "void main() { gl_FragColor = vec4(1.0); }\n"
           "#endif\n";
}

// Does not compile.
inline const char* BrokenBody()
{
    return "\n#ifdef VERTEX\n"
           "void main() { gl_Position = not_declared_anywhere; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "void main() { gl_FragColor = vec4(1.0) }\n"
           "#endif\n";
}

inline std::unique_ptr<ParsedSubProgram> Variant(const std::string& text, ShaderKeywordSet keywords = 0)
{
    auto subProgram = std::make_unique<ParsedSubProgram>();
    subProgram->text = text;
    subProgram->keywordMask = keywords;
    return subProgram;
}

inline void RendererExclusionTable()
{
    struct Case
    {
        int renderer;
        const char* platforms;
        bool excluded;
    };
    const Case cases[] = {
        {8, "gles ", false}, {8, "glesdesktop ", true}, {8, "d3d9 gles ", false},
        {8, nullptr, false}, {11, "d3d9 ", false},      {16, "opengl ", false},
        {0, "gles ", true},  {4, "d3d9 ", false},       {10, "gles glesdesktop ", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Surfex::IsRendererExcluded(c.renderer, c.platforms), c.excluded)
            << c.renderer << " " << (c.platforms != nullptr ? c.platforms : "(null)");
        if (c.platforms != nullptr)
        {
            EXPECT_EQ(Surfex::IsRendererExcluded(c.renderer, std::string_view(c.platforms)), c.excluded)
                << c.renderer << " " << c.platforms;
        }
    }
    // A text given by its bytes: only its own bytes count, and it ends at a NUL byte as a C string would.
    EXPECT_TRUE(Surfex::IsRendererExcluded(8, std::string_view("gles ", 4)));
    EXPECT_FALSE(Surfex::IsRendererExcluded(8, std::string_view("gles x", 5)));
    EXPECT_TRUE(Surfex::IsRendererExcluded(8, std::string_view("d3d9\0gles ", 10)));
    EXPECT_FALSE(Surfex::IsRendererExcluded(8, std::string_view("gles \0d3d9", 10)));
}

inline void VariantsCompiledByTheDriver(const std::string& prefix)
{
    const std::string good = prefix + GoodBody();
    const std::string broken = prefix + BrokenBody();
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    ShaderErrors errors;
    PropertyNamesSet used;
    ScopedLogCapture quiet;

    // A set whose first variant fails and second compiles uses the second.
    ParsedProgram recovered;
    recovered.subPrograms.push_back(Variant(broken));
    recovered.subPrograms.push_back(Variant(good));
    Surfex::Program* program = Surfex::BuildProgram(recovered, Surfex::kProgramVertex, -1, errors, used);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_EQ(program->GetVariantCount(), 1u);
    EXPECT_TRUE(program->GetVariant(0)->IsGpuProgramSupported());
    program->Release();

    // A set with only a failing variant makes the program and the pass unusable while the other set builds.
    ParsedRenderState state;
    Surfex::InitDefaultRenderState(state);
    Surfex::ParserPass parsed(state);
    parsed.programs[Surfex::kProgramVertex] = std::make_unique<ParsedProgram>();
    parsed.programs[Surfex::kProgramVertex]->subPrograms.push_back(Variant(good));
    parsed.programs[Surfex::kProgramVertex]->subPrograms.push_back(Variant(broken, spot));
    parsed.programs[Surfex::kProgramFragment] = std::make_unique<ParsedProgram>();
    parsed.programs[Surfex::kProgramFragment]->subPrograms.push_back(Variant(good));
    DynamicArray<ShaderPropertyNameID> subShaderList;
    Surfex::Pass* pass = Surfex::BuildPass(parsed, errors, subShaderList);
    EXPECT_FALSE(pass->GetState()->IsSupported());
    EXPECT_EQ(pass->GetState()->GetProgram(kShaderVertex), nullptr);
    EXPECT_NE(pass->GetState()->GetProgram(kShaderFragment), nullptr);
    pass->Release();

    // Native shadow variants are left out on a device without native shadow maps.
    const bool savedNative = GetGraphicsCaps().hasNativeShadowMap;
    GetGraphicsCaps().hasNativeShadowMap = false;
    ParsedProgram shadows;
    shadows.subPrograms.push_back(Variant(good));
    shadows.subPrograms.push_back(Variant(good, ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_NATIVE"))));
    program = Surfex::BuildProgram(shadows, Surfex::kProgramVertex, -1, errors, used);
    EXPECT_EQ(program->GetVariantCount(), 1u);
    EXPECT_EQ(program->GetVariantKeywords(0), 0u);
    program->Release();
    GetGraphicsCaps().hasNativeShadowMap = savedNative;

    // Three samplers on two texture units.
    const int savedUnits = GetGraphicsCaps().maxTexImageUnits;
    GetGraphicsCaps().maxTexImageUnits = 2;
    ParsedProgram samplers;
    samplers.subPrograms.push_back(Variant(good));
    for (int unit = 0; unit < 3; ++unit)
        samplers.subPrograms[0]->AddTextureParam(unit, "_Sampler" + std::to_string(unit), 2, unit);
    program = Surfex::BuildProgram(samplers, Surfex::kProgramVertex, -1, errors, used);
    EXPECT_FALSE(program->IsSupported());
    program->Release();
    GetGraphicsCaps().maxTexImageUnits = savedUnits;

    // Constant buffer sizes round up to 16 bytes.
    const int32_t sizes[][2] = {{20, 32}, {16, 16}, {1, 16}};
    for (const auto& size : sizes)
    {
        ParsedProgram buffered;
        buffered.subPrograms.push_back(Variant(good));
        buffered.subPrograms[0]->AddConstantBuffer("Globals", size[0]);
        program = Surfex::BuildProgram(buffered, Surfex::kProgramVertex, -1, errors, used);
        ASSERT_TRUE(program->IsSupported()) << size[0];
        const auto& buffers = program->GetVariant(0)->GetParams()->GetConstantBuffers();
        ASSERT_FALSE(buffers.empty()) << size[0];
        EXPECT_EQ(buffers[buffers.size() - 1].size, size[1]) << size[0];
        program->Release();
    }
}
} // namespace passbuildinggl
