/*
 * Sorts program texts by their leading characters and hands the ones a device can build to a maker
 * function installed for their family. RouteProgramText takes that decision for the support query
 * and for both creation overloads, and CreateRouted acts on its verdict. The support query never
 * looks at the maker table, so a text it accepts can still create nothing. The table is shared by
 * the whole process and starts out empty, so makers have to be installed before programs are
 * created.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
GpuProgramMaker s_Makers[kGpuProgramFamilyCount] = {};

bool IsDesktopGLText(std::string_view text)
{
    return text.starts_with("!!ARBvp1.0") || text.starts_with("3.0-!!ARBvp1.0") ||
           text.starts_with("!!ARBfp1.0") || text.starts_with("3.0-!!ARBfp1.0") || text.starts_with("!!GLSL");
}

// Program texts of platforms this system does not run on.
bool IsOtherPlatformText(std::string_view text)
{
    static const char* const kPrefixes[] = {
        "vs_1_1",         "vs_2_0",         "vs_3_0",      "ps_2_0",      "ps_3_0",     "vs_4_0_level_9",
        "ps_4_0_level_9", "vs_dx11",        "vs_4_0",      "vs_5_0",      "ps_dx11",    "ps_4_0",
        "ps_5_0",         "gs_4_0",         "gs_5_0",      "hs_5_0",      "ds_5_0",     "vs_360",
        "ps_360",         "sce_vp_rsx",     "sce_fp_rsx",  "agal_vs",     "agal_ps",    "sce_vp_psp2",
        "sce_fp_psp2",    "sce_vs",         "sce_ps",      "sce_hs",      "sce_ds",     "sce_gs"};
    for (const char* prefix : kPrefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

bool IsMetalText(std::string_view text)
{
    return text.starts_with("metal_vs") || text.starts_with("metal_fs");
}

const char kATIfsLine[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

// Indexes the table without a range check, so family must be a real one; the routes that reach
// this name only GLSLES or Metal.
GpuProgram* Make(GpuProgramFamily family, const char* text, GpuProgramCreateOutput& output)
{
    GpuProgramMaker maker = s_Makers[family];
    return maker != nullptr ? maker(text, output) : nullptr;
}

void AddCreationError(GpuProgramCreateOutput& output, const EngineString& message)
{
    if (output.errors != nullptr)
        output.errors->AddError(message.c_str(), -1, 0, 0);
    else
        ErrorString(message);
}
} // namespace

// Defined here, where GpuProgramParameters and VertexChannelBindings are complete types: the
// header only declares them, and unique_ptr needs the full type to delete its object.
GpuProgramCreateOutput::GpuProgramCreateOutput() = default;
GpuProgramCreateOutput::~GpuProgramCreateOutput() = default;

GpuProgramParameters& GpuProgramCreateOutput::CreateParams()
{
    if (params == nullptr)
        params = std::make_unique<GpuProgramParameters>();
    return *params;
}

VertexChannelBindings& GpuProgramCreateOutput::CreateChannelBindings()
{
    if (channelBindings == nullptr)
        channelBindings = std::make_unique<VertexChannelBindings>();
    return *channelBindings;
}

void SetGpuProgramMaker(GpuProgramFamily family, GpuProgramMaker maker)
{
    if (family >= 0 && family < kGpuProgramFamilyCount)
        s_Makers[family] = maker;
}

GpuProgramMaker GetGpuProgramMaker(GpuProgramFamily family)
{
    return family >= 0 && family < kGpuProgramFamilyCount ? s_Makers[family] : nullptr;
}

bool IsGpuProgramTextSupported(const char* text)
{
    // A string_view must not be built from a null pointer, so null is answered here, before the
    // device is asked.
    if (text == nullptr)
        return true;
    return IsGpuProgramTextSupported(std::string_view(text));
}

namespace
{
// Where a program text goes on a device of the given kind: made by a family's maker (its body starting past
// the family's prefix), refused without a word (another platform's text, or a family this device does not
// build), or neither (the caller's own reports). Decided on the prefix alone, which holds no NUL, so a
// counted text and its terminated copy go the same way.
struct ProgramTextRoute
{
    enum Verdict
    {
        kMake,
        kRefused,
        kOther
    } verdict;
    // family and bodyOffset are read only when the verdict is kMake; in the other routes they are
    // fillers.
    GpuProgramFamily family;
    size_t bodyOffset;
};

ProgramTextRoute RouteProgramText(std::string_view text, int kind)
{
    constexpr ProgramTextRoute kRefusedRoute{ProgramTextRoute::kRefused, kGpuProgramFamilyGLSLES, 0};
    if (IsDesktopGLText(text))
        return kRefusedRoute;
    // This test has to come before the one for "!!GLES", which also matches "!!GLES3": in the
    // other order an ES 3 text would be taken for an ES 2 one and its body would start at the "3".
    // The offsets 7 and 6 are the lengths of the two prefixes.
    if (text.starts_with("!!GLES3"))
        return kind == kGfxRendererOpenGLES30 ? ProgramTextRoute{ProgramTextRoute::kMake, kGpuProgramFamilyGLSLES, 7}
                                              : kRefusedRoute;
    if (text.starts_with("!!GLES"))
        return kind == kGfxRendererOpenGLES20 || kind == kGfxRendererOpenGLES20Compatible
                   ? ProgramTextRoute{ProgramTextRoute::kMake, kGpuProgramFamilyGLSLES, 6}
                   : kRefusedRoute;
    // kOther rather than kRefused, so that CreateRouted gets to print its console line for this
    // text.
    if (text.starts_with("!!ATIfs1.0"))
        return ProgramTextRoute{ProgramTextRoute::kOther, kGpuProgramFamilyGLSLES, 0};
    if (IsOtherPlatformText(text))
        return kRefusedRoute;
    if (IsMetalText(text))
        return kind == kGfxRendererMetal ? ProgramTextRoute{ProgramTextRoute::kMake, kGpuProgramFamilyMetal, 0}
                                         : kRefusedRoute;
    return ProgramTextRoute{ProgramTextRoute::kOther, kGpuProgramFamilyGLSLES, 0};
}
} // namespace

bool IsGpuProgramTextSupported(std::string_view text)
{
    const int kind = GetGfxDevice().GetRenderer();
    // Asked before the ATIfs1.0 test, so with the null renderer even such a text answers true and
    // prints nothing.
    if (kind == kGfxRendererNull)
        return true;
    if (text.starts_with("!!ATIfs1.0"))
    {
        PrintfConsole("%s", kATIfsLine);
        return false;
    }
    return RouteProgramText(text, kind).verdict != ProgramTextRoute::kRefused;
}

namespace
{
// The text's way on from its route: text is terminated and routed as route says.
GpuProgram* CreateRouted(const ProgramTextRoute& route, const char* text, GpuProgramCreateOutput& output)
{
    if (route.verdict == ProgramTextRoute::kMake)
        return Make(route.family, text + route.bodyOffset, output);
    if (route.verdict == ProgramTextRoute::kRefused)
        return nullptr;
    if (std::string_view(text).starts_with("!!ATIfs1.0"))
    {
        PrintfConsole("%s", kATIfsLine);
        return nullptr;
    }
    // The whole text must equal the marker: "!!error" followed by anything else goes on to the
    // unrecognized report below.
    if (std::strcmp(text, "!!error") == 0)
    {
        PrintfConsole("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (text[0] == '\0')
        AddCreationError(output, "Empty program string");
    else
        AddCreationError(output, FormatString("Unrecognized program string: %.10s ...", text));
    return nullptr;
}
} // namespace

GpuProgram* CreateGpuProgramFromSource(std::string_view text, GpuProgramCreateOutput& output)
{
    // A text refused without a word is refused before any copy.
    const ProgramTextRoute route = RouteProgramText(text, GetRealGfxDevice().GetRenderer());
    if (route.verdict == ProgramTextRoute::kRefused)
        return nullptr;
    // Most texts are short: their copy stays on the stack.
    char shortCopy[1024];
    // The strict comparison leaves a byte for the terminator: 1023 bytes still fit, 1024 go to the
    // std::string. Either copy is gone once this function returns, so a maker must not keep the
    // pointer it is given.
    if (text.size() < sizeof(shortCopy))
    {
        std::memcpy(shortCopy, text.data(), text.size());
        shortCopy[text.size()] = '\0';
        return CreateRouted(route, shortCopy, output);
    }
    const std::string copy(text);
    return CreateRouted(route, copy.c_str(), output);
}

GpuProgram* CreateGpuProgramFromSource(const char* text, GpuProgramCreateOutput& output)
{
    // Null is treated like an empty text: it matches no prefix, routes to kOther and is reported
    // as an empty program string.
    if (text == nullptr)
        text = "";
    return CreateRouted(RouteProgramText(text, GetRealGfxDevice().GetRenderer()), text, output);
}
