/*
 * Feeds shader program texts to a null device set to a chosen renderer kind and checks which maker
 * receives them, what reaches the console and what reaches the error list. Makers are registered
 * per program family, and each fake one writes the text it was handed into a shared global string,
 * which the tests read back after creation. The maker registrations and the current device are
 * global too, so a test that sets them puts null back before it ends. One further test covers the
 * channel bindings that a creation output makes on demand.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
class KindDevice : public NullGfxDevice
{
public:
    explicit KindDevice(int kind) { SetRendererKind(kind); }
};

class CollectedErrors : public IShaderErrorList
{
public:
    // The vector is borrowed, so it must outlive this list.
    explicit CollectedErrors(std::vector<std::string>* lines) : m_Lines(lines) {}
    void AddError(const char* message, int line, int a, int b) override
    {
        // Joins all four arguments into one string, so a single comparison checks them together:
        // an empty text reported with -1, 0, 0 becomes "Empty program string @-1,0,0".
        m_Lines->push_back(std::string(message) + " @" + std::to_string(line) + "," + std::to_string(a) + "," +
                           std::to_string(b));
    }

private:
    std::vector<std::string>* m_Lines;
};

// Makers that record the text they were given.
std::string g_MadeFrom;
class MadeProgram : public GpuProgramGL
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};
GpuProgram* MakeGLSL(const char* text, GpuProgramCreateOutput& output)
{
    // The tag in front tells which maker ran, and appending a char pointer reads up to the first
    // NUL, so a tail left behind the program text would show up here.
    g_MadeFrom = std::string("glsl:") + text;
    output.programKind = 1;
    return new MadeProgram();
}
GpuProgram* MakeMetal(const char* text, GpuProgramCreateOutput&)
{
    g_MadeFrom = std::string("metal:") + text;
    return new MadeProgram();
}

struct ProgramCase
{
    const char* text;
    int kind;
    // Independent of whether anything is made: "!!GLES3x" on kind 4 counts as supported, yet
    // creates no program.
    bool supported;
    const char* made; // "" when nothing is created
    // The entire captured log, compared exactly, including the trailing newline.
    const char* console;
    const char* error;
};

const char kATI[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
const char kDisabled[] = "Shader had programs with errors, disabling subshader\n";

// The same text can change outcome with the kind: "!!GLESvoid main(){}" is made on 8 and 10 but
// refused on 11. Reports of unrecognized text quote at most its first ten characters, so "unknown
// prefix text" appears as "unknown pr ...", while "abc" is quoted whole.
const ProgramCase kCases[] = {
    {"!!GLES3#version 300 es", 11, true, "glsl:#version 300 es", "", ""},
    {"!!GLES3#version 300 es", 8, false, "", "", ""},
    {"!!GLES3x", 4, true, "", "", ""},
    {"!!GLESvoid main(){}", 8, true, "glsl:void main(){}", "", ""},
    {"!!GLESvoid main(){}", 10, true, "glsl:void main(){}", "", ""},
    {"!!GLESvoid main(){}", 11, false, "", "", ""},
    {"metal_vs body", 16, true, "metal:metal_vs body", "", ""},
    {"metal_fs body", 16, true, "metal:metal_fs body", "", ""},
    {"metal_fs body", 11, false, "", "", ""},
    {"!!ARBvp1.0 x", 11, false, "", "", ""},
    {"3.0-!!ARBfp1.0", 8, false, "", "", ""},
    {"!!GLSL", 11, false, "", "", ""},
    {"!!ARBvp1.0", 4, true, "", "", ""}, // the null device takes every text
    {"vs_2_0", 11, false, "", "", ""},
    {"sce_gs", 16, false, "", "", ""},
    {"!!ATIfs1.0", 11, false, "", kATI, ""},
    {"!!error", 11, true, "", kDisabled, ""},
    {"!!error and more", 11, true, "", "", "Unrecognized program string: !!error an ... @-1,0,0"},
    {"", 11, true, "", "", "Empty program string @-1,0,0"},
    {"abc", 8, true, "", "", "Unrecognized program string: abc ... @-1,0,0"},
    {"unknown prefix text", 16, true, "", "", "Unrecognized program string: unknown pr ... @-1,0,0"},
};
} // namespace

TEST(GpuProgramText, ALongCountedTextReachesTheMakerWhole)
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, MakeGLSL);
    KindDevice device(kGfxRendererOpenGLES20);
    SetGfxDevice(&device);
    std::string body(5000, 'x');
    // Puts line breaks through the body, the first at index 0, directly after the prefix.
    for (size_t i = 0; i < body.size(); i += 64)
        body[i] = '\n';
    const std::string inShader = "!!GLES" + body + "\" }";
    GpuProgramCreateOutput output;
    // Leaves off the three characters of the quote, space and brace, so the view ends at the body
    // with no NUL behind it. The maker must get exactly 5000 characters, neither cut short nor
    // running on into the tail.
    GpuProgram* program = device.CreateGpuProgram(std::string_view(inShader.data(), inShader.size() - 3), output);
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(g_MadeFrom, "glsl:" + body);
    device.DestroyGpuProgram(program);
    // The device is a local object, so the global pointer has to be cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, nullptr);
}

TEST(GpuProgramText, PrefixAndKindTable)
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, MakeGLSL);
    SetGpuProgramMaker(kGpuProgramFamilyMetal, MakeMetal);
    for (const ProgramCase& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " on kind " + std::to_string(c.kind));
        KindDevice device(c.kind);
        SetGfxDevice(&device);
        ScopedLogCapture log;
        EXPECT_EQ(IsGpuProgramTextSupported(c.text), c.supported);
        log.Clear();

        // The text terminated; counted inside a longer one (the byte after it no NUL); counted with a NUL and
        // more bytes after it (read up to the NUL).
        const std::string text = c.text;
        const std::string inShader = text + "\" } junk";
        const std::string withNul = text + std::string(1, '\0') + "!!GLES3 more";
        // For "abc" the sizes are 3, 3 and 16, and all three must behave alike. For the empty text
        // the last form starts with the NUL, so it must still be reported as empty despite the
        // "!!GLES3 more" behind it.
        const std::string_view forms[] = {c.text, std::string_view(inShader.data(), text.size()), withNul};
        for (const std::string_view form : forms)
        {
            SCOPED_TRACE(form.size());
            log.Clear();
            // A maker that isn't called leaves the string untouched, so the previous form's text
            // would otherwise be taken for this one's.
            g_MadeFrom.clear();
            std::vector<std::string> errors;
            GpuProgramCreateOutput output;
            // The errors vector is declared before the output, so it is destroyed after the list
            // that points to it.
            output.errors = std::make_unique<CollectedErrors>(&errors);
            GpuProgram* program = device.CreateGpuProgram(form, output);
            EXPECT_EQ(program != nullptr, c.made[0] != '\0');
            EXPECT_EQ(g_MadeFrom, c.made);
            EXPECT_EQ(log.All(), c.console);
            if (c.error[0] != '\0')
                EXPECT_EQ(errors, std::vector<std::string>{c.error});
            else
                EXPECT_TRUE(errors.empty());
            device.DestroyGpuProgram(program);
        }
        SetGfxDevice(nullptr);
    }
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, nullptr);
    SetGpuProgramMaker(kGpuProgramFamilyMetal, nullptr);
}

TEST(GpuProgramText, WithoutProgramClassesKnownTextsCreateNothing)
{
    // No maker is registered here, so a recognized text has nothing to build it and must give null
    // without logging.
    KindDevice device(kGfxRendererOpenGLES30);
    SetGfxDevice(&device);
    ScopedLogCapture log;
    GpuProgramCreateOutput output;
    EXPECT_EQ(device.CreateGpuProgram("!!GLES3void main(){}", output), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // Without an error list the report goes to the console as an error.
    EXPECT_EQ(device.CreateGpuProgram("", output), nullptr);
    // Stops before the first entry is indexed if nothing was logged.
    ASSERT_EQ(log.Count(), 1u);
    // Only the first line is compared; with no newline, find gives npos and substr keeps the whole
    // text.
    EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')), "Empty program string");
    SetGfxDevice(nullptr);
}

TEST(GpuProgramText, CreateOutputMakesInitialisedChannelBindings)
{
    GpuProgramCreateOutput output;
    EXPECT_EQ(output.channelBindings, nullptr);
    VertexChannelBindings& b = output.CreateChannelBindings();
    EXPECT_TRUE(b.IsDirect());
    EXPECT_EQ(b.GetTargetMask(), 0u);
    // Comparing addresses shows that a second call returns the existing bindings instead of
    // replacing them, which would leave the first reference dangling.
    EXPECT_EQ(&output.CreateChannelBindings(), &b);
}
