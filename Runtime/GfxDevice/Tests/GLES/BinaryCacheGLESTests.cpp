// The program binary cache in a temporary caches folder: programs load from their files without
// compiling and draw the same pixels; bad files fall back to compiling, silently.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"
#include "Runtime/GfxDevice/Tests/GLES/GLESTestPrograms.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
namespace fs = std::filesystem;

class BinaryCache : public GLTest
{
protected:
    // The caps must be filled first, because the skip depends on hasBinaryShaderCache. A skip here
    // keeps the test body from running.
    void SetUp() override
    {
        GLTest::SetUp();
        FillCaps();
        if (!GetGraphicsCaps().hasBinaryShaderCache)
            GTEST_SKIP() << "the driver offers no program binaries on this context";
        // GL calls made while filling the caps must not count towards a test's own numbers.
        ResetGLCallCounts();
    }

    // Lists every entry, a leftover temporary file included, so the size checks also notice those.
    // The order is whatever the file system gives.
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        // The path is spelled out here instead of asking GetShaderBinaryCacheFolder(), which
        // returns an empty text when the cache is off; the tests can then still prove that nothing
        // was written.
        const fs::path folder = GetCachesRoot() + "/Library/Caches/KavraShaderCache/";
        // A missing folder counts as no files, where directory_iterator would throw.
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                files.push_back(entry.path());
        return files;
    }

    // Creates the colour program, draws with the colour and returns the centre pixel.
    unsigned CreateAndDraw(const std::string& text, const float color[4], int* compiles = nullptr)
    {
        ResetGLCallCounts();
        GpuProgramCreateOutput output;
        // The program is local and goes away on return, so the next call with the same text has to
        // build it anew, from the cache file if there is one.
        GlslGpuProgramGLES program(text.c_str(), output);
        // Read straight after construction, so the count covers the creation of this program and
        // none of the drawing below.
        if (compiles != nullptr)
            *compiles = GetGLCallCount(GLCall::kCompileShader);
        EXPECT_TRUE(program.IsSupported());
        const GLuint name = program.GetGLProgram(0);
        glUseProgram(name);
        glUniform4fv(glGetUniformLocation(name, "_Color"), 1, color);
        glestest::DrawFullScreenQuad(name);
        return glestest::CenterPixel();
    }
};

const float kOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

TEST_F(BinaryCache, TheFolderLiesUnderTheCachesFolder)
{
    EXPECT_EQ(GetShaderBinaryCacheFolder(), GetCachesRoot() + "/Library/Caches/KavraShaderCache/");
    EXPECT_TRUE(fs::is_directory(GetShaderBinaryCacheFolder()));
}

TEST_F(BinaryCache, TheSecondCreationLoadsTheBinaryWithoutCompilingAndDrawsTheSame)
{
    int compiles = -1;
    const unsigned first = CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    // One compile each for the vertex and the fragment shader.
    EXPECT_EQ(compiles, 2);
    ASSERT_EQ(Files().size(), 1u);
    // The pixel reads red, green, blue, alpha from the high byte down: 1.0 gives FF, 0.5 gives 80,
    // 0.0 gives 00 and the alpha FF.
    EXPECT_EQ(first, 0xFF8000FFu);

    const unsigned second = CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    EXPECT_EQ(compiles, 0);
    // CreateAndDraw resets the counters on entry, so this still speaks of the second creation
    // alone.
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(BinaryCache, TwoSourcesMakeTwoFilesAndNeverShareABinary)
{
    CreateAndDraw(glestest::ColorProgram("_Color"), kOrange);
    // This program has no "_Color", so the lookup in CreateAndDraw gives -1 and GL ignores the
    // uniform call. The pixel doesn't matter here, only the file does.
    CreateAndDraw(glestest::ColorProgram("_Tint"), kBlue);
    EXPECT_EQ(Files().size(), 2u);
    // Each loads its own binary: the second program's uniform is "_Tint", the first's "_Color".
    GpuProgramCreateOutput output;
    GlslGpuProgramGLES tint(glestest::ColorProgram("_Tint").c_str(), output);
    EXPECT_NE(glGetUniformLocation(tint.GetGLProgram(0), "_Tint"), -1);
    EXPECT_EQ(glGetUniformLocation(tint.GetGLProgram(0), "_Color"), -1);
}

TEST_F(BinaryCache, DamagedFilesAreRecompiledAndRewritten)
{
    CreateAndDraw(glestest::ColorProgram(), kOrange);
    ASSERT_EQ(Files().size(), 1u);
    // With a single file in the folder its position in the list is certain; once the second
    // program is cached it no longer is, hence the search below.
    const fs::path file = Files()[0];
    const uintmax_t goodSize = fs::file_size(file);

    // Another program's (whole, valid) file under this program's name.
    CreateAndDraw(glestest::ColorProgram("_Other"), kBlue);
    fs::path otherFile;
    for (const fs::path& candidate : Files())
        if (candidate != file)
            otherFile = candidate;
    ASSERT_FALSE(otherFile.empty());

    const struct
    {
        const char* label;
        std::function<void()> damage;
    } kCases[] = {
        {"empty", [&] { std::ofstream(file, std::ios::binary | std::ios::trunc); }},
        {"truncated", [&] { fs::resize_file(file, goodSize / 2); }},
        {"four bytes", [&] { fs::resize_file(file, 4); }},
        {"random bytes", [&] {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             // A repeating pattern of the right length (7, 138, 13, ...), so the size alone can't
             // give the file away.
             for (uintmax_t i = 0; i < goodSize; ++i)
                 out.put(static_cast<char>((i * 131 + 7) & 0xFF));
         }},
        {"another program's binary", [&] { fs::copy_file(otherFile, file, fs::copy_options::overwrite_existing); }},
        // Whole and of this program, but a binary the driver rejects (a driver update, another GPU).
        {"rejected by the driver", [&] {
             std::vector<char> bytes(goodSize);
             std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(goodSize));
             // The first four bytes and the last 16 stay as they were and the length is unchanged;
             // every byte between differs, since the XOR value isn't zero. Writing i + 16 on the
             // left keeps a short file from wrapping the unsigned size.
             for (size_t i = 4; i + 16 < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
             std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(goodSize));
         }},
    };
    // A rejected binary may be reported by the driver's debug output.
    AllowGLDebugErrors();
    for (const auto& test : kCases)
    {
        test.damage();
        // Opened after the damage and once per case, so a message is charged to the case that
        // caused it.
        ScopedLogCapture log;
        int compiles = -1;
        // The program draws its own colour: orange, never the other program's blue.
        EXPECT_EQ(CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles), 0xFF8000FFu) << test.label;
        // Two compiles show that the damaged file was not used; the right pixel alone would not.
        EXPECT_EQ(compiles, 2) << test.label;
        // The length must be back to that of the first good file, which the shortened cases could
        // not pass without a rewrite.
        EXPECT_EQ(fs::file_size(file), goodSize) << test.label << ": rewritten";
        EXPECT_EQ(log.Count(), 0u) << test.label << ": silently\n" << log.All();
        // And the rewritten file is used next time.
        CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
        EXPECT_EQ(compiles, 0) << test.label;
    }
    // No temporary file is left behind.
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(BinaryCache, AnUnusableFolderOnlyCostsTheCache)
{
    // The folder text ends in a slash, so parent_path() only strips that slash and names the
    // folder itself. The stream below therefore creates a plain file with the folder's name.
    const fs::path folder = GetShaderBinaryCacheFolder();
    fs::remove_all(folder);
    // A file where the folder should be.
    std::ofstream(folder.parent_path()).put('x');
    int compiles = -1;
    EXPECT_EQ(CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles), 0xFF8000FFu);
    EXPECT_EQ(compiles, 2);
    // The second creation compiles as well, since the first had nowhere to save its binary.
    CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    EXPECT_EQ(compiles, 2);
    // The blocking file has to go before create_directories can make the folder again.
    fs::remove(folder.parent_path());

    // A read-only folder (unless this process may write anywhere).
    fs::create_directories(folder);
    chmod(folder.c_str(), 0555);
    CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    EXPECT_EQ(compiles, 2);
    // Permission bits don't bind a process running as root, which may write the file after all;
    // the check holds only where writing is really refused.
    if (access(folder.c_str(), W_OK) != 0)
    {
        EXPECT_TRUE(Files().empty());
    }
    // Write permission returns so that entries can again be created and removed in the folder.
    chmod(folder.c_str(), 0755);
}

TEST_F(BinaryCache, AnImmersionRendererWritesNoFiles)
{
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) {
        caps.rendererString = "Immersion " + caps.rendererString;
        // The hook runs on a filled record, when the cache decision has already been made for the
        // real renderer, so it must be made again for the changed text.
        caps.hasBinaryShaderCache = InitShaderBinaryCache(caps);
    });
    // SetUp has already created the folder with the real renderer, so it is removed to start from
    // nothing.
    fs::remove_all(GetShaderBinaryCacheFolder());
    ResetGraphicsCaps();
    FillCaps();
    EXPECT_FALSE(GetGraphicsCaps().hasBinaryShaderCache);
    EXPECT_EQ(GetShaderBinaryCacheFolder(), "");
    int compiles = -1;
    CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    CreateAndDraw(glestest::ColorProgram(), kOrange, &compiles);
    // Both creations have run, and the second still compiles its two shaders, so nothing was kept.
    EXPECT_EQ(compiles, 2);
    EXPECT_TRUE(Files().empty());

    // A Vivante GPU, or a driver without binary formats, neither.
    GfxDeviceCaps vivante = GetGraphicsCaps();
    // The copied record still carries the "Immersion" text, which would be refused by itself. A
    // plain renderer text leaves the GPU flag as the only cause.
    vivante.rendererString = "llvmpipe";
    vivante.isVivanteGpu = true;
    EXPECT_FALSE(InitShaderBinaryCache(vivante));
    vivante.isVivanteGpu = false;
    SetGLIntegerAnswer(GL_NUM_PROGRAM_BINARY_FORMATS_OES, 0);
    EXPECT_FALSE(InitShaderBinaryCache(vivante));
    ClearGLAnswers();
    // With the flag cleared and the driver's own answer back, the same record is accepted, so each
    // refusal above came from its one changed value.
    EXPECT_TRUE(InitShaderBinaryCache(vivante));
}

TEST_F(BinaryCache, FogVariantsHaveFilesOfTheirOwnAndKeepVariantZerosAttributes)
{
    GpuProgramCreateOutput output;
    {
        GlslGpuProgramGLES program(glestest::ColorProgram().c_str(), output);
        GpuProgramParameters layout;
        VertexChannelBindings bindings;
        // The call returns the variant it provides, and 3 means the request was met. The inner
        // scope then destroys the program, so the second one can get its variants only from the
        // files.
        ASSERT_EQ(program.GetFogVariant(3, layout, bindings), 3);
    }
    // One file for the program as created and one for fog variant 3.
    EXPECT_EQ(Files().size(), 2u);
    ResetGLCallCounts();
    GpuProgramCreateOutput again;
    GlslGpuProgramGLES program(glestest::ColorProgram().c_str(), again);
    GpuProgramParameters layout;
    VertexChannelBindings bindings;
    ASSERT_EQ(program.GetFogVariant(3, layout, bindings), 3);
    // The count spans both the creation and the fog variant, so neither compiled.
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 0);
    // Vertex data is bound by attribute location, so the fog variant must keep the position at 0
    // even when it comes from a file.
    EXPECT_EQ(glGetAttribLocation(program.GetGLProgram(3), "_glesVertex"), 0);
    EXPECT_NE(glGetUniformLocation(program.GetGLProgram(3), "_kavra_FogParams"), -1);
}
} // namespace
