// The capability rules on Mesa's software renderer: the ES 2.0 rule on the ES 2.0 context, the ES 3.0
// rule on the ES 3 context, and the pure parts (driver text, video memory, clamps) as tables.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

namespace
{
using GLESCaps = GLTest;

// The text must start with "OpenGL ES", may carry a profile suffix such as "-CM", and needs a
// numeric version followed by a blank; what remains is the driver version. "OpenGL ES 3.2 " has
// nothing left after the blank and gives "n/a", as do desktop texts and a doubled blank.
TEST(GLESCapsRules, DriverVersionComesFromAnOpenGLESVersionText)
{
    const struct
    {
        const char* version;
        const char* driver;
    } kCases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0 IMGSGX543-63.14.2", "IMGSGX543-63.14.2"},
        {"OpenGL ES 2.0 Apple A7 GPU - 53.13", "Apple A7 GPU - 53.13"},
        {"OpenGL ES-CM 1.1 driver", "driver"},
        {"4.6 (Core Profile) Mesa 22.3.6", "n/a"},
        {"OpenGL 4.6 Mesa", "n/a"},
        {"OpenGL ES x.0 Mesa", "n/a"},
        {"OpenGL ES 3.2", "n/a"},
        {"OpenGL ES 3.2 ", "n/a"},
        {"OpenGL  ES 3.2 Mesa", "n/a"},
        {"", "n/a"},
        {"<unknown>", "n/a"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(ParseGLDriverVersion(test.version), test.driver) << test.version;
    // Null stands apart from the table, whose failure message streams the version text.
    EXPECT_EQ(ParseGLDriverVersion(nullptr), "n/a");
}

// 1000 MB rounds up to 1024 and gives 256, while 1025 rounds up to 2048 and gives 512. The result
// is a float, so 1 MB gives 0.25 instead of zero. Zero or negative memory yields a fixed 16.
TEST(GLESCapsRules, VideoMemoryIsAQuarterOfThePhysicalMemoryRoundedUpToAPowerOfTwo)
{
    const struct
    {
        int physical;
        float video;
    } kCases[] = {{1000, 256.0f}, {1024, 256.0f}, {1025, 512.0f}, {512, 128.0f}, {1, 0.25f}, {0, 16.0f}, {-5, 16.0f}};
    for (const auto& test : kCases)
        EXPECT_EQ(VideoMemoryFromPhysicalMB(test.physical), test.video) << test.physical;
}

// A driver's zero or negative answer is raised to one unit, and larger counts such as 64 and 192
// are cut to 32.
TEST(GLESCapsRules, CombinedTextureUnitsStayWithinOneToThirtyTwo)
{
    const int kCases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {16, 16}, {32, 32}, {64, 32}, {192, 32}};
    for (const auto& test : kCases)
        EXPECT_EQ(ClampTextureImageUnits(test[0]), test[1]) << test[0];
}

TEST(GLESCapsRules, ExtensionsAreWholeBlankSeparatedWords)
{
    // "GL_AGL_A" holds "GL_A" twice: at its start, where a G follows, and at its end, where an A
    // stands before it. A search must test both sides of a hit and go on after a rejected one. The
    // cube map name likewise begins with the shorter depth texture name.
    const char* kText = "GL_OES_depth_texture_cube_map GL_EXT_a GL_OES_rgb8_rgba8 GL_AGL_A GL_EXT_last";
    const struct
    {
        const char* name;
        bool found;
    } kCases[] = {
        {"GL_OES_depth_texture", false},  {"GL_OES_depth_texture_cube_map", true}, {"GL_EXT_a", true},
        {"GL_OES_rgb8_rgba8", true},       {"GL_EXT_last", true},                   {"GL_EXT_las", false},
        {"GL_AGL_A", true},                {"GL_A", false},                         {"EXT_a", false},
        {"GL_EXT_a GL_OES_rgb8_rgba8", false}, {"", false},                         {nullptr, false},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(FindGLExtensionInString(kText, test.name), test.found) << (test.name ? test.name : "(null)");
    // A word found only inside a longer one, right after a rejected candidate, is not there.
    EXPECT_FALSE(FindGLExtensionInString("GL_AGL_A", "GL_A"));
    // The same name is found when it is the whole text, so the ends of the text count as word
    // boundaries.
    EXPECT_TRUE(FindGLExtensionInString("GL_A", "GL_A"));
    EXPECT_FALSE(FindGLExtensionInString(nullptr, "GL_A"));
}

TEST_F(GLESCaps, QueryReadsTheExtensionTextOnceAndAsksAgainAfterANullAnswer)
{
    // A null answer must not be kept as an empty list, or extensions would stay missing for good
    // once the driver can answer.
    SetGLStringAnswer(GL_EXTENSIONS, nullptr);
    EXPECT_FALSE(QueryGLExtension("GL_KHR_debug"));
    EXPECT_EQ(GetGLCallCount(GLCall::kGetString), 1);
    ClearGLAnswers();
    EXPECT_TRUE(QueryGLExtension("GL_KHR_debug"));
    EXPECT_FALSE(QueryGLExtension("GL_KHR_no_such_extension"));
    // One read for the null answer and one for the real text, which the last two queries share.
    EXPECT_EQ(GetGLCallCount(GLCall::kGetString), 2);

    // A name with a blank, or an empty one, is refused without reading the text.
    ResetGLExtensionCache();
    // With both the cached text and the counters cleared, a count of zero proves that the names
    // were refused before any read.
    ResetGLCallCounts();
    EXPECT_FALSE(QueryGLExtension("GL_KHR_debug GL_OES_depth24"));
    EXPECT_FALSE(QueryGLExtension(""));
    EXPECT_FALSE(QueryGLExtension(nullptr));
    EXPECT_EQ(GetGLCallCount(GLCall::kGetString), 0);
}

TEST_F(GLESCaps, EveryWordOfMesasExtensionTextIsFoundAndNoCutOrLongerWordIs)
{
    // Drops a text kept from earlier queries, so that QueryGLExtension and the raw text below come
    // from the same driver answer.
    ResetGLExtensionCache();
    const char* raw = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(raw, nullptr);
    const std::string text = raw;
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();)
    {
        // After the last word find gives npos, which min turns into the text's length; at then
        // moves past the end and the loop stops.
        const size_t end = std::min(text.find(' ', at), text.size());
        // Skips the empty pieces that doubled, leading or trailing blanks would give.
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Guards the loops below against passing on an almost empty list.
    ASSERT_GT(words.size(), 10u);
    const std::set<std::string> listed(words.begin(), words.end());
    size_t prefixPairs = 0;
    for (const std::string& word : words)
    {
        EXPECT_TRUE(FindGLExtensionInString(raw, word.c_str())) << word;
        EXPECT_TRUE(QueryGLExtension(word.c_str())) << word;
        // Every cut of the word that is not itself listed stands only inside a longer word.
        for (size_t length = 1; length < word.size(); ++length)
        {
            const std::string cut = word.substr(0, length);
            // A cut can be an extension in its own right, as a listed name may be the beginning of
            // another. Finding it is then correct, so it is counted and not tested as absent.
            if (listed.count(cut) != 0)
            {
                ++prefixPairs;
                continue;
            }
            EXPECT_FALSE(FindGLExtensionInString(raw, cut.c_str())) << cut;
        }
        // Neither a longer word nor one with a second "GL_" in front may match, which covers both
        // ends of the comparison.
        EXPECT_FALSE(QueryGLExtension((word + "_more").c_str())) << word;
        EXPECT_FALSE(QueryGLExtension(("GL_" + word).c_str())) << word;
    }
    // Two names at once, with a blank, and blank-only names are never found.
    EXPECT_FALSE(QueryGLExtension((words[0] + " " + words[1]).c_str()));
    EXPECT_FALSE(QueryGLExtension((" " + words[0]).c_str()));
    EXPECT_FALSE(QueryGLExtension(" "));
    EXPECT_FALSE(FindGLExtensionInString(raw, ""));
    EXPECT_FALSE(FindGLExtensionInString(raw, nullptr));
    std::printf("%zu extension names, %zu of them prefixes of listed names\n", words.size(), prefixPairs);
}

TEST_F(GLESCaps, TheRendererTextsAndTheConsoleLines)
{
    ScopedLogCapture log;
    // The capability rule is called directly with the log capture already open, so its first
    // console lines are the first lines captured.
    if (IsES2())
        InitGfxDeviceCapsGLES20(GetGraphicsCaps());
    else
        InitGfxDeviceCapsGLES30(GetGraphicsCaps());
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_NE(caps.rendererString.find("llvmpipe"), std::string::npos) << caps.rendererString;
    EXPECT_EQ(caps.vendorString, "Mesa/X.org");
    // The version number depends on the context, 2.0 or 3.2, so only this beginning is compared
    // and the Mesa release stays free.
    const char* version = IsES2() ? "OpenGL ES 2.0 Mesa " : "OpenGL ES 3.2 Mesa ";
    EXPECT_EQ(caps.versionString.compare(0, std::strlen(version), version), 0) << caps.versionString;
    EXPECT_EQ(caps.displayVersionString, caps.versionString);
    // The driver version is the rest of the text from "Mesa" on, so "OpenGL ES 3.2 Mesa 22.3.6"
    // gives "Mesa 22.3.6".
    EXPECT_EQ(caps.driverVersionString, caps.versionString.substr(caps.versionString.find("Mesa")));

    const std::vector<std::string> lines = log.Texts();
    // Three lines for the texts and at least one for the extensions; the assertion also protects
    // the indexing below.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Renderer: " + caps.rendererString + "\n");
    EXPECT_EQ(lines[1], "Vendor:   Mesa/X.org\n");
    EXPECT_EQ(lines[2], "Version:  " + caps.versionString + "\n");
    // Then the extension text, one line per piece.
    EXPECT_NE(log.All().find("GL_KHR_debug"), std::string::npos);
}

TEST_F(GLESCaps, NullDriverTextsReadUnknown)
{
    // All four texts fail at once, so none of them can supply what another lacks.
    SetGLStringAnswer(GL_RENDERER, nullptr);
    SetGLStringAnswer(GL_VENDOR, nullptr);
    SetGLStringAnswer(GL_VERSION, nullptr);
    SetGLStringAnswer(GL_EXTENSIONS, nullptr);
    ScopedLogCapture log;
    if (IsES2())
        InitGfxDeviceCapsGLES20(GetGraphicsCaps());
    else
        InitGfxDeviceCapsGLES30(GetGraphicsCaps());
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererString, "<unknown>");
    EXPECT_EQ(caps.vendorString, "<unknown>");
    EXPECT_EQ(caps.versionString, "<unknown>");
    // "<unknown>" is not an OpenGL ES version text, so parsing it gives "n/a".
    EXPECT_EQ(caps.driverVersionString, "n/a");
    EXPECT_NE(log.All().find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos);
    // Without an extension text nothing that needs one is claimed.
    EXPECT_FALSE(caps.hasDebugOutput);
    EXPECT_FALSE(caps.hasAnisoFilter);
    // The PowerVR flag holds even with an unknown renderer, so it does not depend on the driver's
    // text.
    EXPECT_TRUE(caps.isPvrGpu);
}

TEST_F(GLESCaps, LimitsAndVendorFlagsOnMesa)
{
    // The shell's memory and the driver's answer must be in place before FillCaps reads them: 1000
    // MB gives 256, and 192 units are cut to 32.
    shell.physicalMemoryMB = 1000;
    SetGLIntegerAnswer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 192);
    FillCaps();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.videoMemoryMB, 256.0f);
    EXPECT_EQ(caps.maxTexImageUnits, 32);
    // The coordinate and unit counts come out at the same limited 32, not at the 192 reported.
    EXPECT_EQ(caps.maxTexCoords, 32);
    EXPECT_EQ(caps.maxTexUnits, 32);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    // OpenGL ES 2.0 guarantees at least eight vertex attributes, so this holds on either context.
    EXPECT_GE(caps.maxAttributes, 8);
    EXPECT_GT(caps.maxVaryings, 0);
    EXPECT_GT(caps.maxVertexTextureUnits, 0);
    EXPECT_GE(caps.maxTextureSize, 2048);
    // llvmpipe is none of the named vendors, yet the PowerVR workarounds hold on this platform.
    EXPECT_TRUE(caps.isPvrGpu);
    EXPECT_FALSE(caps.isMaliGpu || caps.isAdrenoGpu || caps.isTegraGpu || caps.isIntelGpu || caps.isVivanteGpu);
    EXPECT_TRUE(caps.clearTargetsWhenBound);
    EXPECT_TRUE(caps.hasDebugOutput);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.hasScreenSpaceShadowPass);
    if (IsES2())
    {
        // The OES extension and ES 3.0 define different values for the half-float type, so the
        // record must carry the one its context accepts.
        EXPECT_EQ(caps.halfFloatPixelType, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
        EXPECT_FALSE(caps.useUniformBuffers);
        EXPECT_FALSE(caps.useHighpDefaultFSPrec);
        EXPECT_TRUE(caps.skipTrivialAlphaTest);
        EXPECT_TRUE(caps.useClientSideVertexArrays);
        EXPECT_TRUE(caps.useClientSideIndexArrays);
        EXPECT_FALSE(caps.has3DTexture);
        // Filling the caps also selects the table of entry points, which has to fit the context.
        EXPECT_EQ(g_GLESEntryPoints, &g_GLESEntryPoints20);
    }
    else
    {
        EXPECT_EQ(caps.halfFloatPixelType, static_cast<uint32_t>(GL_HALF_FLOAT));
        EXPECT_TRUE(caps.useUniformBuffers);
        EXPECT_TRUE(caps.useHighpDefaultFSPrec);
        EXPECT_TRUE(caps.has3DTexture);
        // The ES 3.0 rule keeps the attribute count at 11 or below, even when the driver reports
        // more.
        EXPECT_LE(caps.maxAttributes, 11);
        EXPECT_TRUE(caps.hasMultiSample);
        EXPECT_GT(caps.maxSamples, 0);
        EXPECT_GT(caps.maxUniformBlockSize, 0);
        EXPECT_EQ(g_GLESEntryPoints, &g_GLESEntryPoints30);
    }
}

TEST_F(GLESCaps, CombinedTextureUnitsReportedAsZeroGiveOne)
{
    SetGLIntegerAnswer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 0);
    FillCaps();
    // The zero passes through the same limits as any other answer, so the record never holds zero
    // units here.
    EXPECT_EQ(GetGraphicsCaps().maxTexImageUnits, 1);
}

TEST_F(GLESCaps, RenderTextureFormatsFromFramebufferTests)
{
    GLint framebuffer = 0;
    GLint texture = 0;
    // Starts from a known binding, so a texture left bound by the framebuffer tests would show as
    // a non-zero name below.
    glBindTexture(GL_TEXTURE_2D, 0);
    FillCaps();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    // The bindings in use are put back.
    EXPECT_EQ(static_cast<GLuint>(framebuffer), EglTestContext::Get().GetLayerFramebuffer());
    EXPECT_EQ(texture, 0);
    // Indexed by render texture format number; the messages below name the formats where the
    // number alone says little.
    const bool* rt = GetGraphicsCaps().supportsRenderTextureFormat;
    EXPECT_TRUE(rt[0]);
    EXPECT_TRUE(rt[7]);
    EXPECT_TRUE(rt[9]);
    EXPECT_FALSE(rt[10]);
    EXPECT_TRUE(rt[1]) << "depth textures";
    if (IsES2())
    {
        // Mesa's ES 2.0 context has half-float colour buffers but no float ones.
        EXPECT_FALSE(QueryGLExtension("GL_EXT_color_buffer_float"));
        EXPECT_TRUE(rt[2]) << "half-float RGBA";
        EXPECT_FALSE(rt[11]) << "float RGBA";
        EXPECT_TRUE(rt[4] && rt[5] && rt[6]) << "565, 4444, 5551";
        EXPECT_FALSE(rt[8]);
        // The expected value follows the driver's extension list, so the check holds whether or
        // not the extension is offered.
        EXPECT_EQ(rt[16], QueryGLExtension("GL_EXT_texture_rg"));
    }
    else
    {
        // The ES 3.0 rule must accept all three formats here, including the float one that the ES
        // 2.0 context lacks.
        EXPECT_TRUE(rt[2] && rt[11] && rt[16]);
    }
}

TEST_F(GLESCaps, MultisamplingOnTheES20ContextNeedsOneOfItsTwoPaths)
{
    if (!IsES2())
        GTEST_SKIP() << "the ES 2.0 rule";
    FillCaps();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Mesa offers neither the APPLE nor the IMG/EXT path: no multisampling on ES 2.0 here.
    EXPECT_FALSE(QueryGLExtension("GL_APPLE_framebuffer_multisample"));
    EXPECT_FALSE(caps.hasAppleMSAA);
    EXPECT_FALSE(caps.hasImgMSAA);
    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_FALSE(caps.hasMultiSampleRTT);
    // Without a multisampling path the count stays at zero, and the matching storage function
    // below stays null, so it must not be called without testing the caps first.
    EXPECT_EQ(caps.maxSamples, 0);
    EXPECT_EQ(caps.samplesQueryEnum, 0x8D57u);
    EXPECT_EQ(g_GLESEntryPoints20.renderbufferStorageMultisample, nullptr);
}

// The table pins the edges: 4.3 is inside the range, 4.3.5 still is, and 4.2 and 5.0 are outside.
// The same OS version on generation 11 is not affected.
TEST_F(GLESCaps, PartialColourMaskRuleFollowsTheDeviceGenerationAndOSRange)
{
    if (!IsES2())
        GTEST_SKIP() << "the ES 2.0 rule";
    const struct
    {
        int generation;
        const char* os;
        bool buggy;
    } kCases[] = {{10, "4.3", true}, {10, "4.3.5", true}, {10, "5.0", false}, {10, "4.2", false}, {11, "4.3", false}};
    for (const auto& test : kCases)
    {
        shell.deviceGeneration = test.generation;
        shell.osVersion = test.os;
        // Each row starts from a reset record, so a true from the row before can't carry over.
        ResetGraphicsCaps();
        FillCaps();
        EXPECT_EQ(GetGraphicsCaps().buggyPartialColorMaskWithMSAA, test.buggy) << test.generation << " " << test.os;
    }
}

TEST_F(GLESCaps, TheOverrideHookRunsAfterTheRecordIsFilled)
{
    // The hook is installed before FillCaps and must have the last word. Three attributes is less
    // than any conforming driver reports, so the value can come only from the hook.
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) {
        caps.maxAttributes = 3;
        caps.supportsTextureFormat[34] = false;
    });
    FillCaps();
    EXPECT_EQ(GetGraphicsCaps().maxAttributes, 3);
    EXPECT_FALSE(GetGraphicsCaps().supportsTextureFormat[34]);
}

TEST_F(GLESCaps, TheES20FactorySetsUpRenderingThroughTheShellThenFillsTheRecord)
{
    // The factory needs an ES 2.0 context, so the ES 3 run has nothing to test here.
    if (!IsES2())
        GTEST_SKIP() << "the ES 2.0 factory";
    ScopedLogCapture log;
    // The shell's set-up, the capability rule, then the device.
    GfxDevice* device = CreateGfxDeviceGLES20();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), 8);
    // The caller owns the device the factory returns. The record and the shell's counters outlive
    // it and are read afterwards.
    delete device;
    // Exactly one set-up call, asking for API 2, and the filled record below shows that the
    // capability rule ran too.
    EXPECT_EQ(shell.setupCalls, 1);
    EXPECT_EQ(shell.lastSetupAPI, 2);
    EXPECT_EQ(GetGraphicsCaps().shaderLevel, 30);
    EXPECT_NE(log.All().find("Renderer: "), std::string::npos);

    // Without a shell there is no context to read: the record stays as it is.
    ResetGraphicsCaps();
    // With the shell gone the factory must return null before it touches the record: the shader
    // level stays at the reset value of 20 and does not become the 30 seen above.
    SetGfxShellServices(nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES20(), nullptr);
    EXPECT_EQ(GetGraphicsCaps().shaderLevel, 20);
}

TEST_F(GLESCaps, EntryPointsComeFromTheImageThenFromEGL)
{
    // Core names come from the GLES library itself; extension functions only through EGL.
    EXPECT_NE(GetGLProcAddress("glDrawArrays"), nullptr);
    // An extension name with its suffix is found as it stands, without the fallback lookup.
    EXPECT_NE(GetGLProcAddress("glGetProgramBinaryOES"), nullptr);
    EXPECT_EQ(GetGLProcAddress(nullptr), nullptr);
    // The function belongs to an extension and carries a suffix there, so the plain name relies on
    // the fallback that tries suffixed names.
    EXPECT_NE(GetGLProcAddressWithSuffixFallback("glDiscardFramebuffer"), nullptr);
    FillCaps();
    if (IsES2())
    {
        EXPECT_NE(g_GLESEntryPoints20.getProgramBinary, nullptr);
        EXPECT_NE(g_GLESEntryPoints20.programBinary, nullptr);
        // Uniform blocks arrive with ES 3.0, so the ES 2.0 table leaves this entry null, and a
        // caller must check for it before use.
        EXPECT_EQ(g_GLESEntryPoints20.getActiveUniformBlockiv, nullptr);
        // Each flag must agree with the extension list, so a function address alone is not enough
        // to claim the feature.
        EXPECT_EQ(GetGraphicsCaps().hasDiscardFramebuffer, QueryGLExtension("GL_EXT_discard_framebuffer"));
        EXPECT_EQ(GetGraphicsCaps().hasMapBufferRange, QueryGLExtension("GL_EXT_map_buffer_range"));
    }
    else
    {
        EXPECT_NE(g_GLESEntryPoints30.getActiveUniformBlockiv, nullptr);
        EXPECT_NE(g_GLESEntryPoints30.bindBufferBase, nullptr);
    }
    // Read through the selected table, so this one check covers whichever context is running.
    EXPECT_NE(g_GLESEntryPoints->debugMessageCallback, nullptr);
}
} // namespace
