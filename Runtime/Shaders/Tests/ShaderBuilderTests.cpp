/*
 * Checks building runtime shaders from text, from the error list and UsePass name splitting on
 * their own up to whole builds through ParseAndBuildShaderText. The fixture starts the shader
 * system on a recording device, widens the graphics caps, and deletes the shaders it has collected
 * before shutting the system down. Names a text refers to by UsePass, Fallback or Dependency are
 * answered by FindInTable from the running test's table, reached through a file-level pointer that
 * SetUp sets and TearDown clears. Further tests start a build inside such a look-up, count the
 * allocations under one memory label, and post-process sub-shaders on two threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

using namespace Surfex;

namespace
{
// Both texts start with a space so that they can be pasted straight after "Pass {" or a pass name.
const char kSupported[] = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } } Program \"fp\" { "
                          "SubProgram \"gles \" { \"!!GLES\" } }";
// The word "unsupported" inside the program literal is what makes the fake program fail, and with
// it the pass that holds it.
const char kUnsupported[] = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES unsupported\" } }";

// Shaders found by name while building: a fixed table of built shaders, each with an instance ID that an
// unfixed look-up appends to the dependency list once (as the shader name map does). Every name asked for
// is recorded.
struct LookUpTable
{
    // Holds plain pointers: the shaders belong to the fixture's list, which deletes them.
    std::map<std::string, std::pair<int32_t, const RuntimeShader*>> shaders;
    // In the order of asking and with repeats, so a test can see how often a build looked a name
    // up. Names that are not found are recorded too.
    std::vector<std::string> asked;
    // Called during a look-up, before answering (nested builds).
    void (*during)(const std::string& name) = nullptr;
};
// The look-up is installed as a plain function and carries no state of its own, so it reaches the
// current test's table through this pointer. It must be set before a build looks up a name, since
// FindInTable does not check it for null.
LookUpTable* s_Table = nullptr;

// The list changes only for a name that is found: a missing shader leaves no ID behind. With ID 11
// in the table, an unfixed look-up turns {} into {11} and a second one leaves it so, while a fixed
// look-up with {} returns null even though the shader exists.
const RuntimeShader* FindInTable(const std::string& name, ShaderReferenceIDs* references, bool fixed)
{
    s_Table->asked.push_back(name);
    // Runs after the name is recorded and before the table is searched, so look-ups made by a
    // nested build are recorded after the outer one.
    if (s_Table->during != nullptr)
        s_Table->during(name);
    auto found = s_Table->shaders.find(name);
    if (found == s_Table->shaders.end())
        return nullptr;
    const int32_t id = found->second.first;
    // A caller that passes no list gets the shader even when fixed is set, as there is nothing to
    // check against.
    if (references != nullptr)
    {
        const bool listed = std::find(references->begin(), references->end(), id) != references->end();
        if (fixed && !listed)
            return nullptr;
        if (!fixed && !listed)
            references->push_back(id);
    }
    return found->second.second;
}

// The shader system on a recording ES 2.0 device with fake programs (see RuntimeShaderTestSupport.h),
// fixed function on, the look-up table installed.
class ShaderBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything is changed, so that TearDown can put back the global caps for the
        // tests that run after this one.
        savedCaps = GetGraphicsCaps();
        InitializeShaderSystem();
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderFlags[1] = true;
        GetGraphicsCaps().maxTexUnits = 4;
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        // The pointer is set before the function that uses it is installed; TearDown undoes the
        // two in the opposite order.
        s_Table = &table;
        SetFindShaderReferenceFunction(&FindInTable);
    }
    void TearDown() override
    {
        SetFindShaderReferenceFunction(nullptr);
        s_Table = nullptr;
        // Shaders go while the shader system, the device and the fake program maker still exist.
        // Passes may be shared between shaders through UsePass and are reference counted, so the
        // order within the list does not matter.
        for (RuntimeShader* shader : shaders)
            KAVRA_DELETE(shader, kMemShader);
        // Keywords are global state, so bits set during a test are cleared here rather than
        // carried into the next one.
        GetGlobalShaderKeywords() = 0;
        CleanupShaderSystem();
        GetGraphicsCaps() = savedCaps;
    }

    // The entry; a built shader is kept for the end of the test.
    RuntimeShader* Build(const std::string& text, ShaderErrors& errors, std::string* name = nullptr,
                         ShaderReferenceIDs* dependencies = nullptr, bool fixed = false)
    {
        // Takes the dependencies when the caller has no interest in them; it starts empty, so a
        // fixed build without a list of its own finds no shader in the table.
        ShaderReferenceIDs own;
        std::string parsedName;
        // Data and length are passed separately, so texts with zero bytes inside reach the parser
        // whole.
        RuntimeShader* shader =
            ParseAndBuildShaderText(text.data(), text.size(), dependencies != nullptr ? *dependencies : own,
                                    fixed, kGfxRendererOpenGLES20, errors, parsedName);
        // Copied before the null check on the shader: a build that fails after reading the name
        // still hands the name back.
        if (name != nullptr)
            *name = parsedName;
        if (shader != nullptr)
            shaders.push_back(shader);
        return shader;
    }
    // Builds a shader and enters it in the table, so that later builds in the same test can refer
    // to it. The table key comes from the argument and not from the text, so the caller has to
    // keep the two equal.
    RuntimeShader* Keep(const std::string& name, const std::string& text, int32_t id)
    {
        ShaderErrors errors;
        RuntimeShader* shader = Build(text, errors);
        EXPECT_NE(shader, nullptr) << text;
        table.shaders[name] = {id, shader};
        return shader;
    }

    GraphicsCaps savedCaps;
    // The members outlive TearDown, because gtest destroys the fixture object only after it. The
    // device and the program maker are therefore still there when the shaders are deleted.
    ShaderTestDevice device;
    ScopedFakeProgramMaker maker;
    LookUpTable table;
    std::vector<RuntimeShader*> shaders;
};

// Flattens the errors into tuples of message, line and warning flag, in list order, so that one
// comparison checks content, order and the absence of extras.
std::vector<std::tuple<std::string, int, bool>> Listed(const ShaderErrors& errors)
{
    std::vector<std::tuple<std::string, int, bool>> listed;
    for (const ShaderError& error : errors.GetErrors())
        listed.emplace_back(error.message, error.line, error.warning);
    return listed;
}
} // namespace

TEST(ShaderErrorOrder, ErrorsFirstThenLineThenMessageEachOnce)
{
    ShaderErrors errors;
    errors.AddShaderError("b", 5, true);
    errors.AddShaderError("a", 7, false);
    errors.AddShaderError("a", -1, false);
    errors.AddShaderError("a", 7, false);
    errors.AddShaderError("ab", 7, false);
    const std::vector<std::tuple<std::string, int, bool>> expected = {
        {"a", -1, false}, {"a", 7, false}, {"ab", 7, false}, {"b", 5, true}};
    EXPECT_EQ(Listed(errors), expected);
    EXPECT_TRUE(errors.HasErrors());
}

TEST(UsePassNames, SplitAtTheLastSlash)
{
    struct Case
    {
        const char* text;
        bool splits;
        const char* shader;
        const char* pass;
    };
    // "A//B" splits at index 2, which leaves "A/" and "B". "X/" splits with an empty pass part,
    // but "/X" does not split, as the shader part would be empty.
    const Case cases[] = {
        {"A/B/C", true, "A/B", "C"}, {"Other/SHADOWCASTER", true, "Other", "SHADOWCASTER"},
        {"X/", true, "X", ""},       {"NoSlash", false, "", ""},
        {"/X", false, "", ""},       {"", false, "", ""},
        {"A//B", true, "A/", "B"},
    };
    for (const Case& c : cases)
    {
        std::string shader;
        std::string pass;
        EXPECT_EQ(SplitUsePassName(c.text, shader, pass), c.splits) << c.text;
        // The two output strings are compared only after a successful split; their content after a
        // failed one is left open.
        if (c.splits)
        {
            EXPECT_EQ(shader, c.shader) << c.text;
            EXPECT_EQ(pass, c.pass) << c.text;
        }
    }
    // No fixed limit on the shader part.
    std::string shader;
    std::string pass;
    ASSERT_TRUE(SplitUsePassName(std::string(300, 'S') + "/P", shader, pass));
    EXPECT_EQ(shader, std::string(300, 'S'));
}

// Each row gives the full expected message list, so an extra message fails the test as much as a
// missing one. Errors and a built shader can go together: the row with "NoSlash" reports an error
// and still builds from its second sub-shader.
TEST_F(ShaderBuilderTest, EntryOutcomesAndMessages)
{
    struct Case
    {
        const char* label;
        std::string text;
        bool built;
        const char* name;
        std::vector<std::tuple<std::string, int, bool>> messages; // exactly these
    };
    // The three bytes of the UTF-8 byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"plain", "Shader \"S\" { SubShader { Pass { } } }", true, "S", {}},
        {"a byte-order mark changes nothing", bom + "Shader \"S\" { SubShader { Pass { } } }", true, "S", {}},
        {"self fallback builds with the line-0 warning",
         "Shader \"S\" { SubShader { Pass { } } Fallback \"S\" }",
         true,
         "S",
         {{"can't fallback to the same shader name 'S'", 0, true}}},
        {"no sub-shader left",
         std::string("Shader \"S\" { SubShader { Pass {") + kUnsupported + " } } }",
         false,
         "S",
         {{"No subshaders can run on this graphics card", -1, true}}},
        {"no sub-shader left, fallback off",
         std::string("Shader \"S\" { SubShader { Pass {") + kUnsupported + " } } Fallback Off }",
         false,
         "S",
         {}},
        {"only the runnable sub-shader stays",
         std::string("Shader \"S\" { SubShader { Pass {") + kUnsupported + " } } SubShader { Pass {" +
             kSupported + " } } }",
         true,
         "S",
         {}},
        {"use-pass without a slash",
         "Shader \"S\" { SubShader { UsePass \"NoSlash\" } SubShader { Pass { } } }",
         true,
         "S",
         {{"UsePass: unable to separate shader/passname part in 'NoSlash'", -1, false}}},
        {"use-pass with only a leading slash",
         "Shader \"S\" { SubShader { UsePass \"/X\" } }",
         false,
         "S",
         {{"UsePass: unable to separate shader/passname part in '/X'", -1, false},
          {"No subshaders can run on this graphics card", -1, true}}},
        {"use-pass of a missing shader drops its sub-shader",
         "Shader \"S\" { SubShader { UsePass \"Missing/P\" } SubShader { Pass { } } }",
         true,
         "S",
         {}},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        // No row expects this entry, so the build has to empty the list it is given before it adds
        // its own messages.
        errors.AddShaderError("left over", 1, false);
        std::string name = "previous";
        RuntimeShader* shader = Build(c.text, errors, &name);
        EXPECT_EQ(shader != nullptr, c.built) << c.label;
        EXPECT_EQ(name, c.name) << c.label;
        EXPECT_EQ(Listed(errors), c.messages) << c.label;
        if (shader != nullptr)
        {
            EXPECT_EQ(shader->GetName(), c.name) << c.label;
        }
    }
}

// A null result must come with at least one error, so that a caller can tell the user why there is
// no shader. The texts include a cut-off and a lone byte-order mark, an empty text, zero bytes and
// a pass that is never closed.
TEST_F(ShaderBuilderTest, BadTextsGiveNullWithoutACrash)
{
    // The strings with zero bytes are made with an explicit length, because construction from a
    // bare literal would stop at the first zero.
    const std::string texts[] = {std::string("\xEF\xBB", 2),
                                 std::string("\xEF\xBB\xBF", 3),
                                 std::string(),
                                 std::string("Shader \"N\0L\" { }", 15),
                                 std::string("\0\0\0", 3),
                                 "Shader \"Half\" { SubShader { Pass {"};
    for (const std::string& text : texts)
    {
        ShaderErrors errors;
        std::string name;
        EXPECT_EQ(Build(text, errors, &name), nullptr) << text;
        EXPECT_TRUE(errors.HasErrors()) << text;
    }
    // A text rejected after its name still reports the name.
    ShaderErrors errors;
    std::string name;
    EXPECT_EQ(Build("Shader \"Half\" { SubShader { Pass {", errors, &name), nullptr);
    EXPECT_EQ(name, "Half");
}

// UsePass takes every pass of that name from the first sub-shader and shares the pass objects
// instead of copying them. "A/B" has passes C, D, C and an unnamed one, so the user ends up with
// its own pass, the two C passes and the grab pass: four in all, in the order of the text.
TEST_F(ShaderBuilderTest, UsePassSharesTheNamedPassesOfTheFirstSubShader)
{
    RuntimeShader* other =
        Keep("A/B",
             "Shader \"A/B\" { SubShader { Pass { Name \"C\" } Pass { Name \"D\" } Pass { Name \"C\" }"
             " Pass { } } SubShader { Pass { Name \"E\" } } }",
             7);
    ASSERT_NE(other, nullptr);
    Pass* c = other->GetSubShader(0)->GetPass(0);

    ShaderErrors errors;
    RuntimeShader* user =
        Build("Shader \"U\" { SubShader { Pass { } UsePass \"A/B/C\" GrabPass { } } }", errors);
    ASSERT_NE(user, nullptr);
    const SubShader& sub = *user->GetSubShader(0);
    ASSERT_EQ(sub.GetPassArraySize(), 4u);
    EXPECT_EQ(sub.GetPassCount(), 4);
    // Pointer comparison: the very same pass object has to be in both shaders.
    EXPECT_EQ(sub.GetPass(1), c);
    EXPECT_EQ(sub.GetPass(2), other->GetSubShader(0)->GetPass(2));
    // One reference from the shader that declares the pass and one from the shader that uses it.
    EXPECT_EQ(c->GetRefCount(), 2);
    // One look-up serves both matching passes.
    EXPECT_EQ(table.asked, std::vector<std::string>{"A/B"});

    // An empty pass part matches the unnamed passes; a lower-case part or a pass of another sub-shader none.
    struct Case
    {
        const char* usePass;
        size_t passes; // 0: the sub-shader was dropped
    };
    // "A/B/" has an empty pass part and finds the one unnamed pass. "A/B/E" finds nothing because
    // E is in the second sub-shader of "A/B", and a sub-shader whose UsePass finds nothing is
    // dropped.
    const Case cases[] = {{"A/B/", 1}, {"A/B/c", 0}, {"A/B/E", 0}, {"A/B/D", 1}};
    for (const Case& k : cases)
    {
        ShaderErrors caseErrors;
        // The second sub-shader keeps the build from failing when the first is dropped, and its
        // LOD of 5 shows which of the two is left at index 0.
        RuntimeShader* shader = Build(std::string("Shader \"K\" { SubShader { UsePass \"") + k.usePass +
                                          "\" } SubShader { LOD 5 Pass { } } }",
                                      caseErrors);
        ASSERT_NE(shader, nullptr) << k.usePass;
        if (k.passes == 0)
        {
            EXPECT_EQ(shader->GetSubShaderCount(), 1u) << k.usePass;
            EXPECT_EQ(shader->GetSubShader(0)->GetLOD(), 5) << k.usePass;
        }
        else
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 2u) << k.usePass;
            EXPECT_EQ(shader->GetSubShader(0)->GetPassCount(), int32_t(k.passes)) << k.usePass;
        }
        // A pass that is not found is no error and no warning; the sub-shader just disappears.
        EXPECT_FALSE(caseErrors.HasErrorsOrWarnings()) << k.usePass;
    }
}

TEST_F(ShaderBuilderTest, DependencyListRecordsEachShaderOnceUnlessFixed)
{
    Keep("Base", "Shader \"Base\" { SubShader { Pass { Name \"P\" } } }", 11);
    Keep("Other", "Shader \"Other\" { SubShader { Pass { Name \"P\" } } }", 12);
    const std::string text =
        "Shader \"S\" { SubShader { UsePass \"Base/P\" UsePass \"Base/P\" } Fallback \"Other\""
        " Dependency \"D\" = \"Base\" Dependency \"M\" = \"Missing\" }";
    ScopedLogCapture log;
    ShaderErrors errors;
    // An unfixed build starts the list afresh: 99 is gone afterwards. ID 11 appears once although
    // two UsePass lines and a Dependency name "Base", and 12 comes from the fallback.
    ShaderReferenceIDs dependencies = {99, 11};
    RuntimeShader* shader = Build(text, errors, nullptr, &dependencies);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(dependencies, (ShaderReferenceIDs{11, 12}));
    // One sub-shader of its own and one taken from the fallback "Other".
    EXPECT_EQ(shader->GetSubShaderCount(), 2u);
    EXPECT_EQ(shader->GetSubShader(0)->GetPassCount(), 2);
    EXPECT_NE(log.All().find("Shader 'S': dependency 'M' shader 'Missing' not found\n"), std::string::npos)
        << log.All();

    // Fixed: only what is listed is found, the list stays.
    log.Clear();
    // With only 11 listed, "Base" is found and "Other" is not, so the fallback adds no sub-shader
    // and the count falls from two to one. The shader still builds.
    ShaderReferenceIDs fixed = {11};
    shader = Build(text, errors, nullptr, &fixed, true);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(fixed, ShaderReferenceIDs{11});
    EXPECT_EQ(shader->GetSubShaderCount(), 1u);
    EXPECT_NE(log.All().find("Shader 'S': fallback shader 'Other' not found\n"), std::string::npos)
        << log.All();
}

TEST_F(ShaderBuilderTest, PropertySheetFilledByKind)
{
    ShaderErrors errors;
    RuntimeShader* shader =
        Build("Shader \"P\" { Properties { _Color (\"C\", Color) = (0.8, 0.2, 0.4, 1) _V (\"V\", Vector) = "
              "(1, 2, 3, 4)"
              " _F (\"F\", Float) = 0.5 _R (\"R\", Range(0, 2)) = 1.5"
              " _Cube (\"Cube\", Cube) = \"\" { TexGen CubeReflect } _Main (\"M\", 2D) = \"white\" { } }"
              " SubShader { Pass { } } }",
              errors);
    ASSERT_NE(shader, nullptr) << Listed(errors).size();
    const PropertySheet& sheet = *shader->GetPropertySheet();
    const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
    ASSERT_NE(sheet.GetVector(color), nullptr);
    // Compared exactly, so the parsed numbers must come out as the same floats as the literals
    // here, with no colour conversion on the way into the sheet.
    EXPECT_EQ(*sheet.GetVector(color), Vector4f(0.8f, 0.2f, 0.4f, 1));
    EXPECT_TRUE(sheet.IsColorProperty(color));
    const ShaderPropertyNameID vector = ShaderPropertyName::Init("_V");
    ASSERT_NE(sheet.GetVector(vector), nullptr);
    EXPECT_EQ(*sheet.GetVector(vector), Vector4f(1, 2, 3, 4));
    // Colours and vectors are both read through GetVector, so this flag is what tells them apart.
    EXPECT_FALSE(sheet.IsColorProperty(vector));
    ASSERT_NE(sheet.GetFloat(ShaderPropertyName::Init("_F")), nullptr);
    EXPECT_EQ(*sheet.GetFloat(ShaderPropertyName::Init("_F")), 0.5f);
    ASSERT_NE(sheet.GetFloat(ShaderPropertyName::Init("_R")), nullptr);
    EXPECT_EQ(*sheet.GetFloat(ShaderPropertyName::Init("_R")), 1.5f);

    const TexEnv* cube = sheet.FindTexEnv(ShaderPropertyName::Init("_Cube"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDeclaredDimension(), kTexDimCube);
    EXPECT_NE(cube->GetTexGen(), 0);
    const TexEnv* main = sheet.FindTexEnv(ShaderPropertyName::Init("_Main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetDeclaredDimension(), kTexDim2D);
    // The scale/offset and texel-size companions.
    ASSERT_NE(sheet.GetVector(ShaderPropertyName::Init("_Main_ST")), nullptr);
    // A texture property starts with scale (1, 1) and offset (0, 0), although the text sets
    // neither.
    EXPECT_EQ(*sheet.GetVector(ShaderPropertyName::Init("_Main_ST")), Vector4f(1, 1, 0, 0));
    EXPECT_NE(sheet.GetVector(ShaderPropertyName::Init("_Main_TexelSize")), nullptr);
}

namespace
{
// The look-up hook is a plain function with no room for a context argument, so its results go out
// through this pointer. The test sets it before the build and clears it after.
std::vector<std::string>* s_InnerMessages = nullptr;
// Runs a complete build while the outer one is waiting for its look-up. The inner text falls back
// to its own name, which is refused with a warning; a look-up of "Inner" from here would enter
// this function again.
void BuildInnerShader(const std::string& name)
{
    if (name != "Inner")
        return;
    ShaderErrors inner;
    ShaderReferenceIDs dependencies;
    std::string innerName;
    const std::string text = "Shader \"Inner\" { SubShader { Pass { } } Fallback \"Inner\" }";
    RuntimeShader* shader = ParseAndBuildShaderText(text.data(), text.size(), dependencies, false,
                                                    kGfxRendererOpenGLES20, inner, innerName);
    for (const ShaderError& error : inner.GetErrors())
        s_InnerMessages->push_back(error.message);
    s_InnerMessages->push_back(innerName);
    // Deleted here because this build bypasses the fixture, which would otherwise clean up.
    if (shader != nullptr)
        KAVRA_DELETE(shader, kMemShader);
}
} // namespace

TEST_F(ShaderBuilderTest, ANestedBuildLeavesTheOuterNameAndErrorsAlone)
{
    std::vector<std::string> innerMessages;
    s_InnerMessages = &innerMessages;
    // "Inner" is never entered in the table, so after the nested build the outer look-up still
    // returns null. The outer build logs the missing fallback and keeps its own sub-shader.
    table.during = &BuildInnerShader;
    ShaderErrors errors;
    std::string name;
    ScopedLogCapture log;
    RuntimeShader* shader =
        Build("Shader \"Outer\" { SubShader { Pass { } } Fallback \"Inner\" }", errors, &name);
    s_InnerMessages = nullptr;
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(name, "Outer");
    EXPECT_FALSE(errors.HasErrorsOrWarnings());
    EXPECT_EQ(innerMessages,
              (std::vector<std::string>{"can't fallback to the same shader name 'Inner'", "Inner"}));
    EXPECT_NE(log.All().find("Shader 'Outer': fallback shader 'Inner' not found\n"), std::string::npos)
        << log.All();
}

// The build keeps the parse's program texts as views of the shader text: each program gets exactly its own
// literal, though the text goes on after it (with words that would change the program) and has no byte
// after its end (an exact-size buffer: a read past it is caught).
TEST_F(ShaderBuilderTest, ProgramsGetExactlyTheirLiteralsFromAnExactSizeText)
{
    const std::string text = "Shader \"Exact\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
                             "\"!!GLES\" } } Program \"fp\" { SubProgram \"gles \" { \"!!GLES tex\" } } "
                             "Name \"unsupported normal\" } } }";
    // A std::string keeps a zero byte after its text, which would hide a read one past the end.
    // This buffer has none, and for the same reason the entry is called directly here and not
    // through Build.
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::memcpy(exact.get(), text.data(), text.size());
    ShaderErrors errors;
    ShaderReferenceIDs dependencies;
    std::string name;
    RuntimeShader* shader = ParseAndBuildShaderText(exact.get(), text.size(), dependencies, false,
                                                    kGfxRendererOpenGLES20, errors, name);
    ASSERT_NE(shader, nullptr); // a program that read on to "unsupported" would leave no sub-shader
    // Handed to the fixture by hand, as Build was bypassed. The buffer is freed when the test body
    // ends, before TearDown, so deleting the shader must not read the text.
    shaders.push_back(shader);
    EXPECT_FALSE(errors.HasErrorsOrWarnings());
    EXPECT_EQ(name, "Exact");
    ASSERT_EQ(shader->GetSubShaderCount(), 1u);
    // The same channels as with a pass name that steers nothing (a program that read on to "normal" would
    // bind the normal too).
    ShaderErrors plainErrors;
    // Cuts the text at the pass name and closes it again, so the two shaders differ in that name
    // alone.
    const std::string plainText = text.substr(0, text.find("unsupported")) + "plain\" } } }";
    RuntimeShader* plain = Build(plainText, plainErrors);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(shader->GetSubShader(0)->GetChannelMask(), plain->GetSubShader(0)->GetChannelMask());
    EXPECT_EQ(shader->GetSubShader(0)->GetPassCount(), 1);
}

TEST_F(ShaderBuilderTest, GrabPassesTakeTheirTextureName)
{
    ShaderErrors errors;
    RuntimeShader* shader =
        Build("Shader \"G\" { SubShader { GrabPass { } GrabPass { \"_Grabbed\" } Pass { } } }", errors);
    ASSERT_NE(shader, nullptr);
    const SubShader& sub = *shader->GetSubShader(0);
    ASSERT_EQ(sub.GetPassArraySize(), 3u);
    // A grab pass without a name reports -1; one with a name reports the property ID of that name.
    EXPECT_EQ(sub.GetPass(0)->GetGrabTextureName(), -1);
    EXPECT_EQ(sub.GetPass(1)->GetGrabTextureName(), ShaderPropertyName::Init("_Grabbed"));
    EXPECT_EQ(sub.GetPassCount(), 3);
}

TEST_F(ShaderBuilderTest, QueueTagsAndForcedNoShadowCasting)
{
    struct Case
    {
        const char* tags;
        int32_t subShaderQueue;
        int32_t shaderQueue;
        size_t undefinedLogs;
        bool castsShadows;
    };
    // The name is matched without regard to case and an offset may follow it: "GEOMETRY 5" gives
    // 2000 + 5 and "Geometry-10" gives 2000 - 10. An unknown or empty name leaves the sub-shader
    // at -1 while the shader as a whole reports 2000. Of the two ForceNoShadowCasting values,
    // "True" takes effect and "yes" does not.
    const Case cases[] = {
        {"\"Queue\"=\"Transparent+1\"", 3001, 3001, 0, true},
        {"\"Queue\"=\"Geometry-10\"", 1990, 1990, 0, true},
        {"\"Queue\"=\"GEOMETRY 5\"", 2005, 2005, 0, true},
        {"\"Queue\"=\"Overlay\"", 4000, 4000, 0, true},
        {"\"Queue\"=\"Transparentx\"", -1, 2000, 1, true},
        {"\"Queue\"=\"\"", -1, 2000, 1, true},
        {"\"ForceNoShadowCasting\"=\"True\"", -1, 2000, 0, false},
        {"\"ForceNoShadowCasting\"=\"yes\"", -1, 2000, 0, true},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        RuntimeShader* shader =
            Build(std::string("Shader \"Q\" { SubShader { Tags { ") + c.tags + " } Pass { } } }", errors);
        ASSERT_NE(shader, nullptr) << c.tags;
        // Opened after the build, so only messages from selecting the sub-shaders and the calls
        // below are counted.
        ScopedLogCapture log;
        shader->SelectSubShaders();
        const SubShader& sub = *shader->GetSubShader(0);
        EXPECT_EQ(sub.GetQueue(), c.subShaderQueue) << c.tags;
        EXPECT_EQ(shader->GetQueue(), c.shaderQueue) << c.tags;
        EXPECT_EQ(sub.CastsShadows(), c.castsShadows) << c.tags;
        size_t undefined = 0;
        for (const std::string& text : log.Texts())
            if (text.find("Undefined Queue: '") != std::string::npos)
                ++undefined;
        EXPECT_EQ(undefined, c.undefinedLogs) << c.tags << "\n" << log.All();
    }
}

TEST_F(ShaderBuilderTest, UnsupportedSubShadersAreDroppedWithoutFixedFunction)
{
    // No fixed function: every unsupported pass is removed with its warning, then its sub-shader.
    GetGraphicsCaps().shaderFlags[0] = false;
    std::string text = "Shader \"Many\" {";
    for (int i = 0; i < 200; ++i)
        text += std::string(" SubShader { Pass { Name \"P\"") + kUnsupported + " } }";
    const std::string program = kSupported;
    // The two sub-shaders that survive come last in the text and must move up to indices 0 and 1
    // once the 200 before them are gone.
    text += " SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" }" + program +
            " } Pass { Tags { \"LightMode\"=\"Always\" }" + program +
            " } } SubShader { Pass { Tags { \"LightMode\"=\"Always\" }" + program +
            " } Pass { Tags { \"LightMode\"=\"Always\" }" + program + " } } }";
    ScopedLogCapture log;
    ShaderErrors errors;
    RuntimeShader* shader = Build(text, errors);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetSubShaderCount(), 2u);
    // The removals are reported in the log and not in the error list, which stays empty.
    EXPECT_FALSE(errors.HasErrorsOrWarnings());
    size_t removed = 0;
    for (const std::string& text : log.Texts())
        if (text.find("Unsupported: 'Many' - Pass 'P' removed.") != std::string::npos)
            ++removed;
    EXPECT_EQ(removed, 200u);
    shader->SelectSubShaders();
    // A Vertex pass limits its sub-shader to the vertex-lit path, even next to an Always pass.
    // With Always passes alone, both vertex-lit and forward remain possible.
    EXPECT_EQ(shader->GetSubShader(0)->GetRenderPathFlags(), uint32_t(kRenderPathVertexLit));
    EXPECT_EQ(shader->GetSubShader(1)->GetRenderPathFlags(),
              uint32_t(kRenderPathVertexLit | kRenderPathForward));
    EXPECT_EQ(shader->GetSubShader(1)->GetPassCount(), 2);
}

namespace
{
// Stands in for the allocator of one label and counts what passes through it.
class CountingAllocator : public BaseAllocator
{
public:
    explicit CountingAllocator(BaseAllocator& inner) : BaseAllocator("Counting"), m_Inner(inner) {}
    // Counts only allocations that succeed, at the size the inner allocator reports. Deallocate
    // subtracts the size from the same source, so rounding up inside the allocator cannot
    // unbalance the sum.
    void* Allocate(size_t size, size_t alignment) override
    {
        void* ptr = m_Inner.Allocate(size, alignment);
        if (ptr != nullptr)
        {
            ++allocations;
            live += int64_t(m_Inner.GetPtrSize(ptr));
        }
        return ptr;
    }
    void Deallocate(void* ptr) override
    {
        if (ptr != nullptr)
            live -= int64_t(m_Inner.GetPtrSize(ptr));
        m_Inner.Deallocate(ptr);
    }
    bool Contains(const void* ptr) override { return m_Inner.Contains(ptr); }
    size_t GetPtrSize(const void* ptr) const override { return m_Inner.GetPtrSize(ptr); }

    int64_t allocations = 0;
    int64_t live = 0;

private:
    BaseAllocator& m_Inner;
};
} // namespace

// A build whose temporary texts do not fit the parse's stack spills them to the TempOverflow label and gives
// every byte back before it returns; the built shader keeps nothing there (the label's allocator is shared
// with other labels, so its traffic is counted through a stand-in).
TEST_F(ShaderBuilderTest, TemporaryTextsLeaveNothingUnderTheOverflowLabel)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* previous = memory.GetAllocator(kMemTempOverflow);
    CountingAllocator counting(previous != nullptr ? *previous : *memory.GetFallbackAllocator());
    memory.SetLabelAllocator(kMemTempOverflow, &counting);

    // 40000 characters in a single tag value, long enough to push the temporary text off the
    // parse's stack; the allocation count below confirms that it did.
    const std::string longName(40000, 'N');
    const std::string text = "Shader \"Long\" { SubShader { Tags { \"RenderType\"=\"" + longName +
                             "\" } Pass { Blend [_Src] [_Dst]" + kSupported +
                             " SetTexture [_MainTex] { combine texture } } } }";
    ShaderErrors errors;
    RuntimeShader* shader = Build(text, errors);
    // Put back before any ASSERT can leave the test, since the label would otherwise point at a
    // destroyed stack object. The previous value goes back as it was, null included.
    memory.SetLabelAllocator(kMemTempOverflow, previous);

    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(errors.HasErrorsOrWarnings());
    EXPECT_GE(counting.allocations, 1) << "the long text went to the overflow label";
    // Traffic stopped being counted when the label was restored, so this is the balance at the end
    // of the build, with the shader still alive.
    EXPECT_EQ(counting.live, 0);
    // The tag carries the same ID as the full 40000-character name, so the value came through the
    // spilled text intact.
    EXPECT_EQ(shader->GetSubShader(0)->GetTags().at(GetShaderTagID("RenderType")),
              GetShaderTagID(longName.c_str()));
}

namespace
{
// The sub-shader's tag IDs are taken from the tag registry on first use, under a lock: two threads that
// post-process sub-shaders of their own at once.
class SubShaderTagThreads : public ShaderBuilderTest
{
};

// The starting values of the first four fields differ from what the test expects, so a thread that
// never stored its results cannot pass.
struct LightModeResults
{
    uint32_t renderPathFlags = 0;
    int32_t queue = 0;
    int32_t shadowCasterPass = 0;
    bool castsShadows = true;
    int mismatches = 0;
};

// The first round stores the results and the other 199 compare render path flags and queue against
// them. Differences are only counted here; the checks run on the main thread after both joins.
void PostProcessRepeatedly(SubShader* subShader, LightModeResults* results)
{
    for (int round = 0; round < 200; ++round)
    {
        subShader->UpdateLightModeFlags();
        if (round == 0)
        {
            results->renderPathFlags = subShader->GetRenderPathFlags();
            results->queue = subShader->GetQueue();
            results->shadowCasterPass = subShader->GetShadowCasterPass();
            results->castsShadows = subShader->CastsShadows();
        }
        else if (subShader->GetRenderPathFlags() != results->renderPathFlags ||
                 subShader->GetQueue() != results->queue)
        {
            ++results->mismatches;
        }
    }
}
} // namespace

TEST_F(SubShaderTagThreads, TwoThreadsTakeTheTagIDsAtOnce)
{
    // Sub-shaders as the builder's sub-shader step makes them: nothing has asked for the tag IDs yet.
    const std::string text =
        "Shader \"T\" { SubShader { Tags { \"Queue\"=\"Transparent+1\" \"ForceNoShadowCasting\"=\"True\" }"
        " Pass { Tags { \"LightMode\"=\"Always\" } } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } } }";
    SubShader* first = BuildSubShaderFromText(text);
    SubShader* second = BuildSubShaderFromText(text);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LightModeResults firstResults;
    LightModeResults secondResults;
    // Each thread gets its own sub-shader and its own results, so what they share is the tag
    // registry behind them.
    std::thread a(PostProcessRepeatedly, first, &firstResults);
    std::thread b(PostProcessRepeatedly, second, &secondResults);
    // Both joins come before the results are read, which makes the threads' writes visible without
    // a lock.
    a.join();
    b.join();
    for (const LightModeResults* results : {&firstResults, &secondResults})
    {
        // The ShadowCaster pass does not narrow the paths left open by the Always pass, and its
        // index, 1, is reported separately.
        EXPECT_EQ(results->renderPathFlags, uint32_t(kRenderPathVertexLit | kRenderPathForward));
        EXPECT_EQ(results->queue, 3001);
        EXPECT_EQ(results->shadowCasterPass, 1);
        EXPECT_FALSE(results->castsShadows);
        EXPECT_EQ(results->mismatches, 0);
    }
    // These were not built through the fixture, so the test deletes them itself, after both
    // threads have ended.
    KAVRA_DELETE(first, kMemShader);
    KAVRA_DELETE(second, kMemShader);
}
