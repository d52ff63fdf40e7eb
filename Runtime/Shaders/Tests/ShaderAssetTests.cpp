/*
 * Takes Shader assets through their life inside a small object model: their text is parsed and
 * built, stored and read back, waited for after loading, released at the end of a frame and parsed
 * again after a device reset. The fixture replaces the device, the program maker, the built-in
 * resources and the material hooks with fakes, so a test decides which programs are refused and
 * which built-ins exist. Shaders that others must find by name also go into the ScriptMapper.
 * Results are judged by runtime shaders, passes, log lines and counts of builds, look-ups and
 * releases. Much of this state is global, so the fixture sets it up and undoes it around each
 * test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderServices.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

namespace
{
// The pass names no programs, so it can run only while fixed function is allowed, as the fixture
// sets it up.
const char* const kErrorShaderText =
    "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Name \"ERR\" } } }";
const char* const kGoodText = "Shader \"Test/Good\" { SubShader { Pass { Name \"P\" } } }";
// Its only pass cannot run while the fake maker refuses its vertex program, so no sub-shader can.
const char* const kBadText =
    "Shader \"Test/Bad\" { SubShader { Pass { Name \"BAD\" Program \"vp\" { SubProgram "
    "\"gles \" { \"!!GLES refusable\" } } Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
// Ends inside an open pass, after the shader's name: a builder rejects it yet has already learnt
// the name, while without a builder the name stays empty.
const char* const kBrokenText = "Shader \"Test/Broken\" { SubShader { Pass { ";
// Starts with a space so that it can be spliced into a pass after an opening brace or a tag block.
// These programs are accepted even while "refusable" ones are refused.
const char* const kProgramPair = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } } Program \"fp\" { "
                                 "SubProgram \"gles \" { \"!!GLES\" } }";
// Refused while the fake maker refuses "refusable" programs.
const char* const kRefusablePair =
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES refusable\" } } Program "
    "\"fp\" { SubProgram \"gles \" { \"!!GLES\" } }";

// Built-in resources by name, held by instance ID; counts the look-ups.
class FakeLoadingServices : public ILoadingServices
{
public:
    // Only the built-in look-up matters to these tests; the rest of the interface is stubbed to do
    // nothing.
    void ResetLoadedLevelState(int) override {}
    AsyncOperation* PreloadLevel(const char*, const char*, int, int, bool) override { return nullptr; }
    void WaitForAllAsyncOperationsToComplete() override {}
    void UpdatePreloading() override {}
    void StopPreloadManager() override {}
    void DeletePreloadManager() override {}
    void InitializeBuiltinResources() override {}
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        // Counted before any check, so a look-up that finds nothing shows up in the tests as well.
        ++lookups[name];
        auto found = resources.find(name);
        if (classID != ClassID::Shader || found == resources.end())
            return nullptr;
        // Resolved anew on each call, so a shader destroyed after it was offered is reported as
        // missing instead of coming back as a dangling pointer.
        return Object::LookupInstanceID(found->second);
    }

    std::map<std::string, int> resources;
    std::map<std::string, int> lookups;
};

// These counters live outside the fixture because the hook lambdas capture nothing. SetUp sets
// them to zero before each test.
int s_ClearedPasses = 0;
int s_UpdatedHashes = 0;
const ShaderMaterialHooks kCountingHooks = {[] { ++s_ClearedPasses; }, [] { ++s_UpdatedHashes; }};

// The object model with the shader classes and a ScriptMapper, a recording ES 2.0 device with fake
// programs ("refusable" ones refused), the runtime shader builder behind a counting one as the shader
// assets' builder, fixed function allowed, the shader layer's services and counting material hooks
// installed.
class ShaderAssetTest : public ::testing::Test
{
protected:
    // Order matters here: the classes are registered and their callbacks run before the
    // ScriptMapper is created by class ID, and the counting builder goes in after the shader
    // layer's services so that it is the builder the parses reach.
    void SetUp() override
    {
        // The caps are global and some tests change them, so the whole struct is copied before the
        // first change and put back by TearDown.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderFlags[1] = true;
        GetGraphicsCaps().maxTexUnits = 4;
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
        // A fatal failure here makes gtest skip the test body, which would otherwise use the
        // mapper unchecked.
        ASSERT_NE(mapper, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        previousLoading = GetLoadingServices();
        SetLoadingServices(&loading);
        InstallShaderLayerServices();
        // The runtime builder, its calls counted.
        builder.Reinstall();
        SetShaderMaterialHooks(&kCountingHooks);
        s_ClearedPasses = 0;
        s_UpdatedHashes = 0;
    }

    // Undoes SetUp roughly in reverse. The objects go first, while the shader layer, the loading
    // services and the object model they may need for their destruction are still in place.
    void TearDown() override
    {
        // The objects are gathered into a separate list first, because destroying them changes the
        // set of live objects that the search walks.
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        Shader::Cleanup();
        SetShaderMaterialHooks(nullptr);
        UninstallShaderLayerServices();
        SetLoadingServices(previousLoading);
        objectmodeltest::StopObjectModel();
        // The name of the shader being built is global and some tests set it by hand, so it is
        // emptied before the next test.
        Surfex::SetBuildingShaderName("");
        GetGraphicsCaps() = savedCaps;
    }

    // Makes a shader without any text, for tests that read a stored form into it or only need a
    // new object to exist.
    static Shader* NewShader(bool baked = false, const Surfex::ShaderReferenceIDs& dependencies = {})
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetShaderIsBaked(baked);
        shader->GetDependencies() = dependencies;
        return shader;
    }

    static Shader* MakeShader(const std::string& text, bool baked = false,
                              const Surfex::ShaderReferenceIDs& dependencies = {})
    {
        Shader* shader = NewShader(baked, dependencies);
        // Parses at once, using whatever builder is installed. The baked flag and the dependencies
        // must be set by now, because they decide how the names in the text are looked up during
        // this parse.
        shader->SetScript(EngineString(text.c_str()));
        return shader;
    }

    // Shaders made waiting for parse (as after loading) and listed in the name map, in order.
    std::vector<Shader*> MakeWaitingShaders(const std::vector<std::pair<std::string, std::string>>& sources)
    {
        // Without a builder the text cannot be built when it is set. The shader is left without a
        // runtime shader of its own, which is what makes the loading step below mark it as
        // waiting.
        Surfex::SetShaderBuilder(nullptr);
        std::vector<Shader*> shaders;
        for (const auto& source : sources)
        {
            Shader* shader = MakeShader(source.second);
            shader->OnAfterLoadThreaded();
            // The mapper gets the name given by the caller, which must match the one declared in
            // the text if the other shaders are to find it.
            mapper->AddShader(shader->GetInstanceID(), source.first.c_str());
            shaders.push_back(shader);
        }
        // This puts in the plain runtime builder, not the counting one, so parses after this call
        // no longer raise builder.builds().
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        return shaders;
    }

    // The built-in error shader, parsed, offered by the built-in resources and looked up.
    Shader* InstallErrorShader()
    {
        Shader* error = MakeShader(kErrorShaderText);
        // Must be offered before the first look-up, since the answer is cached even when nothing
        // is found; a later offer would go unnoticed until Shader::Cleanup.
        loading.resources["Internal-ErrorShader.shader"] = error->GetInstanceID();
        EXPECT_EQ(Shader::GetErrorShader(), error);
        EXPECT_NE(Shader::GetErrorRuntimeShader(), nullptr);
        return error;
    }

    GraphicsCaps savedCaps;
    // As members, the device, the program maker and the builder exist before SetUp runs and
    // outlast TearDown, so they are still there while the remaining shaders are destroyed. C++
    // then destroys them in reverse order of declaration.
    ShaderTestDevice device;
    Surfex::ScopedFakeProgramMaker maker;
    Surfex::ScopedCountingShaderBuilder builder;
    FakeLoadingServices loading;
    // The services that were installed before the test, put back by TearDown because the fake ones
    // die with the fixture.
    ILoadingServices* previousLoading = nullptr;
    ScriptMapper* mapper = nullptr;
};

// A shader that builds gets a runtime shader of its own. One that fails shares the error shader's,
// so it can still be drawn, but it reports itself unsupported and logs a warning.
TEST_F(ShaderAssetTest, ShadersThatParseOwnTheirRuntimeShaderAndFailuresTakeTheErrorShader)
{
    Shader* error = InstallErrorShader();
    // The error shader runs on what it built, which is the error runtime shader.
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
    // Having a runtime shader does not make a shader supported: the error shader answers false
    // like the shaders that fall back to it.
    EXPECT_FALSE(error->IsSupported());

    struct Case
    {
        const char* text;
        bool supported;
        // Expected both from GetName and between the quotes of the warning.
        const char* name;
    };
    const Case cases[] = {
        {kGoodText, true, "Test/Good"},
        {kBadText, false, "Test/Bad"},
        // A source rejected after its name keeps the name.
        {kBrokenText, false, "Test/Broken"},
        // The source ends before its name is known: reported without the name of the shader built before.
        {"Shader ", false, ""},
    };
    for (const Case& c : cases)
    {
        // Leaves another shader's name in the global on purpose: a case that failed to replace it
        // would report 'Test/Earlier'.
        Surfex::SetBuildingShaderName("Test/Earlier");
        ScopedLogCapture log;
        Shader* shader = MakeShader(c.text);
        EXPECT_EQ(shader->IsSupported(), c.supported) << c.text;
        EXPECT_STREQ(shader->GetName(), c.name) << c.text;
        // The text is kept even when it is rejected, so the shader can be parsed again later.
        EXPECT_EQ(std::string(shader->GetScript().c_str()), c.text);
        EXPECT_FALSE(shader->IsWaitingForParse());
        // For kBadText this gives "WARNING: Shader Unsupported: 'Test/Bad' - Setting to default
        // shader." and a line break.
        const std::string line =
            std::string("WARNING: Shader Unsupported: '") + c.name + "' - Setting to default shader.\n";
        if (c.supported)
        {
            ASSERT_NE(shader->GetRuntimeShader(), nullptr);
            EXPECT_NE(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
            EXPECT_EQ(shader->GetRuntimeShader()->GetName(), c.name);
            EXPECT_EQ(shader->GetActiveSubShaderPassCount(), 1);
            EXPECT_EQ(log.All().find("Setting to default shader"), std::string::npos) << log.All();
        }
        else
        {
            EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
            EXPECT_NE(log.All().find(line), std::string::npos) << log.All();
            // Materials still get the error shader's properties and pass.
            EXPECT_EQ(shader->GetActiveSubShaderPassCount(), 1);
        }
    }

    // A new text is parsed at once and answers whether the shader runs.
    Shader* changing = MakeShader(kBadText);
    // Goes from failed to running and back, so the shader must let go of the shared error runtime
    // shader for its own and then take the shared one again.
    EXPECT_TRUE(changing->SetScript(EngineString(kGoodText)));
    EXPECT_STREQ(changing->GetName(), "Test/Good");
    EXPECT_FALSE(changing->SetScript(EngineString(kBadText)));
    EXPECT_EQ(changing->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
}

// Neither a builder nor an error shader exists here, so an unsupported shader ends up with no
// runtime shader at all.
TEST_F(ShaderAssetTest, WithoutABuilderEveryShaderTakesTheErrorShader)
{
    Surfex::SetShaderBuilder(nullptr);
    ScopedLogCapture log;
    // The text is still read for the name it declares.
    Shader* shader = MakeShader(kGoodText);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    EXPECT_STREQ(shader->GetName(), "Test/Good");
    // The whole log is compared, so the missing error shader must not cause a second message.
    EXPECT_EQ(log.All(), "WARNING: Shader Unsupported: 'Test/Good' - Setting to default shader.\n");
    log.Clear();
    Shader* broken = MakeShader(kBrokenText);
    // Compare the first test, where the builder had already learnt 'Test/Broken' from the same
    // text. Without a builder a text that breaks off yields no name.
    EXPECT_STREQ(broken->GetName(), "");
    EXPECT_NE(log.All().find("WARNING: Shader Unsupported: '' - Setting to default shader.\n"),
              std::string::npos);
}

// The refused BAD pass is dropped and CASTER alone remains. The error shader's first pass then
// goes in at index 0, and the shader still counts as supported.
TEST_F(ShaderAssetTest, ASubShaderLeftWithOnlyShadowPassesGetsTheErrorShadersPassInFront)
{
    InstallErrorShader();
    Surfex::Pass* errorPass = &Surfex::FirstPass(*Shader::GetErrorRuntimeShader());
    // Read before the shader is made, so that the inserted pass can be seen as exactly one more
    // reference.
    const int references = errorPass->GetRefCount();

    // Without fixed function every pass needs programs.
    GetGraphicsCaps().shaderFlags[0] = false;
    ScopedLogCapture log;
    Shader* shader = MakeShader(
        std::string("Shader \"Test/Shadowy\" { SubShader {") +
        " Pass { Name \"BAD\" Tags { \"LightMode\"=\"ForwardBase\" }" + kRefusablePair + " }" +
        " Pass { Name \"CASTER\" Tags { \"LightMode\"=\"ShadowCaster\" }" + kProgramPair + " } } }");
    ASSERT_TRUE(shader->IsSupported()) << log.All();
    EXPECT_NE(log.All().find("WARNING: Shader Unsupported: 'Test/Shadowy' - Inserting default pass.\n"),
              std::string::npos)
        << log.All();
    const Surfex::SubShader& active = shader->GetRuntimeShader()->GetActiveSubShader();
    // The very same pass object is expected, not a copy; the reference count below shows that the
    // sub-shader holds a share in it.
    EXPECT_EQ(active.GetPass(0), errorPass);
    EXPECT_EQ(errorPass->GetRefCount(), references + 1);

    // A shader whose passes all run gets nothing inserted.
    log.Clear();
    // Fixed function is still off, so this pass needs its programs to run.
    Shader* full =
        MakeShader(std::string("Shader \"Test/Full\" { SubShader { Pass {") + kProgramPair + " } } }");
    EXPECT_TRUE(full->IsSupported());
    EXPECT_EQ(log.All().find("Inserting default pass"), std::string::npos) << log.All();
    EXPECT_NE(full->GetRuntimeShader()->GetActiveSubShader().GetPass(0), errorPass);
}

// Covers the state with no error shader: a failed shader then has a null runtime shader, and its
// public methods must give a neutral answer without touching it.
TEST_F(ShaderAssetTest, AMissingBuiltinErrorShaderLeavesNothingToDereference)
{
    EXPECT_EQ(Shader::GetErrorShader(), nullptr);
    EXPECT_EQ(Shader::GetErrorShader(), nullptr);
    // Looked up once.
    EXPECT_EQ(loading.lookups["Internal-ErrorShader.shader"], 1);
    EXPECT_EQ(Shader::GetErrorRuntimeShader(), nullptr);
    EXPECT_EQ(Shader::GetClearShader(), nullptr);

    // From here to ReleaseMainThreadResources the methods are called on a shader without a runtime
    // shader. Pointers come back null, the index and the pass count are 0, the queue is the
    // geometry queue and a tag search gives -1.
    Shader* bad = MakeShader(kBadText);
    EXPECT_FALSE(bad->IsSupported());
    EXPECT_EQ(bad->GetRuntimeShader(), nullptr);
    EXPECT_EQ(bad->MakePropertySheet(), nullptr);
    EXPECT_EQ(bad->ApplyPass(0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(bad->GetShadowCasterPass(0), nullptr);
    EXPECT_EQ(bad->GetShadowCollectorPass(0), nullptr);
    EXPECT_EQ(bad->GetActiveSubShaderIndex(), 0);
    EXPECT_EQ(bad->GetActiveSubShaderPassCount(), 0);
    EXPECT_EQ(bad->GetRenderQueue(), int(Surfex::kQueueGeometry));
    EXPECT_EQ(bad->FindSubShaderWithTag(Surfex::GetShaderTagID("Queue"), Surfex::GetShaderTagID("Geometry")),
              -1);
    EXPECT_EQ(bad->FindDependencyShader("Anything"), nullptr);
    // There is no result to check; the call only has to return although there is nothing to create
    // state objects for.
    bad->CreateStateObjects(7, nullptr);
    EXPECT_FALSE(bad->ReleaseMainThreadResources());

    Shader* good = MakeShader(kGoodText);
    EXPECT_TRUE(good->IsSupported());
    // Queues a running and a failed shader together. With no error runtime shader to move to, the
    // running one is left with a null runtime shader after the release.
    Shader::QueueRelease(good);
    Shader::QueueRelease(bad);
    Shader::ReleasePendingShaders();
    EXPECT_EQ(good->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(good->IsSupported());
    // The release keeps the text, so the reload can build the runtime shader again from it.
    Shader::ReloadAll();
    EXPECT_TRUE(good->IsSupported());
    // The change of level goes over the living shaders, and "bad" among them has no sub-shaders to
    // choose from. The second call puts the initial level back.
    Shader::SetGlobalMaximumLOD(50);
    Shader::SetGlobalMaximumLOD(INT32_MAX);

    // An error shader whose own source fails: found, but there is still no error runtime shader.
    Shader* failingError = MakeShader(kBadText);
    loading.resources["Internal-ErrorShader.shader"] = failingError->GetInstanceID();
    DestroySingleObject(MakeShader(kGoodText)); // unrelated shaders come and go
    // Forgets the cached miss from the start of the test; without this the shader offered above
    // would not be looked up.
    Shader::Cleanup();
    EXPECT_EQ(Shader::GetErrorShader(), failingError);
    EXPECT_EQ(Shader::GetErrorRuntimeShader(), nullptr);
}

// Follows the release queue through duplicates, a destroyed entry, a null and the error shader
// itself, none of which may upset the release at the end of the frame.
TEST_F(ShaderAssetTest, QueuedShadersAreReleasedAtTheEndOfTheFrameOnce)
{
    Shader* error = InstallErrorShader();
    Shader* shader = MakeShader(std::string("Shader \"Test/Lit\" { SubShader { Pass { } Pass { Tags { ") +
                                "\"LightMode\"=\"ShadowCaster\" } } } }");
    Shader* gone = MakeShader(kGoodText);
    // The shader remembers its shadow caster pass, so the release has to clear that pointer along
    // with the runtime shader it points into.
    ASSERT_NE(shader->GetShaderShadowCasterPass(), nullptr);
    Shader::QueueRelease(shader);
    Shader::QueueRelease(shader);
    Shader::QueueRelease(gone);
    Shader::QueueRelease(error);
    Shader::QueueRelease(nullptr);
    // Five calls give 4: the null is ignored, while the shader queued twice takes two places.
    EXPECT_EQ(Shader::GetPendingReleaseCount(), 4u);
    // Destroyed while still queued, so the release must cope with an entry whose shader no longer
    // exists.
    DestroySingleObject(gone);
    // Nothing changes before the end of the frame.
    EXPECT_TRUE(shader->IsSupported());

    GetShaderLayerServices().ReleasePendingShaderPrograms();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
    EXPECT_EQ(shader->GetShaderShadowCasterPass(), nullptr);
    // Queuing the error shader does not cost it its runtime shader, which the failed and released
    // shaders share.
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
    EXPECT_EQ(Shader::GetPendingReleaseCount(), 0u);
    // The materials are told once for the whole queue, not once per shader.
    EXPECT_EQ(s_ClearedPasses, 1);

    // An empty frame still tells the materials.
    Shader::ReleasePendingShaders();
    EXPECT_EQ(s_ClearedPasses, 2);
}

// A reset rebuilds the ordinary shaders from their kept text, including those that failed before.
// The error runtime shader must survive unchanged, because other shaders point to it.
TEST_F(ShaderAssetTest, ADeviceResetReparsesEveryShaderButTheErrorShader)
{
    // Installed by this test itself and taken out again at its end, as the fixture does not do it.
    InstallGraphicsServices();
    Shader* error = InstallErrorShader();
    Surfex::RuntimeShader* errorRuntime = Shader::GetErrorRuntimeShader();
    Shader* first = MakeShader(kGoodText);
    Shader* second = MakeShader("Shader \"Test/Second\" { SubShader { Pass { } } }");
    Shader* failing = MakeShader(kBadText);
    // Taken after all four shaders were made, so the later counts show reparses alone.
    const int builds = builder.builds();

    // The source of the failing shader runs on the device after the reset.
    Surfex::ScopedFakeProgramMaker::RefuseRefusable(false);
    ReloadGfxResources(kGfxReloadShaders);
    // The three are first, second and failing; a fourth build would mean that the error shader had
    // been parsed again.
    EXPECT_EQ(builder.builds(), builds + 3);
    for (Shader* shader : {first, second, failing})
    {
        EXPECT_TRUE(shader->IsSupported()) << shader->GetName();
        EXPECT_FALSE(shader->IsWaitingForParse()) << shader->GetName();
    }
    EXPECT_STREQ(failing->GetName(), "Test/Bad");
    EXPECT_EQ(error->GetRuntimeShader(), errorRuntime);
    EXPECT_EQ(Shader::GetErrorRuntimeShader(), errorRuntime);
    // Both material hooks run once per reload, however many shaders were parsed.
    EXPECT_EQ(s_ClearedPasses, 1);
    EXPECT_EQ(s_UpdatedHashes, 1);

    // Without the shader layer's function the reload leaves the shaders alone.
    SetShaderReloadFunction(nullptr);
    ReloadGfxResources(kGfxReloadShaders);
    EXPECT_EQ(builder.builds(), builds + 3);
    UninstallGraphicsServices();
}

// A sub-shader can be chosen when its LOD is not above the limit in force, and the first that fits
// wins. With 300 and 100, no limit gives index 0 and a limit of 200 gives index 1.
TEST_F(ShaderAssetTest, TheGlobalMaximumLevelOfDetailReselectsOnlyOnAChange)
{
    Shader* shader =
        MakeShader("Shader \"Test/LOD\" { SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } }");
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), INT32_MAX);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    Shader::SetGlobalMaximumLOD(200);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 200);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);

    // The shader's own limit is only read when sub-shaders are selected again: the same global level does
    // not select again, another one does.
    shader->GetRuntimeShader()->SetMaximumLOD(500);
    // Setting 200 again is no change, so the shader's own limit of 500 is not read yet and index 1
    // stays.
    Shader::SetGlobalMaximumLOD(200);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    Shader::SetGlobalMaximumLOD(150);
    // The own limit of 500 takes precedence over the global 150, and since 300 is within 500 the
    // first sub-shader is chosen again.
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);

    // A shader made while the level is low selects by it.
    shader->GetRuntimeShader()->SetMaximumLOD(-1);
    // With -1 the shader follows the global level once more. The limit is inclusive: at 100 the
    // sub-shader with LOD 100 still fits and the one with 300 does not.
    Shader::SetGlobalMaximumLOD(100);
    Shader* later =
        MakeShader("Shader \"Test/LOD2\" { SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } }");
    EXPECT_EQ(later->GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
}

// Builds a string the way the stored form holds it: a 4-byte length, then the characters, padded
// with zeros to a multiple of 4. "Stored" has 6 characters, padded to 8, so it takes 12 bytes; an
// empty string takes just the 4 bytes of its length.
std::vector<uint8_t> StoredString(const std::string& text)
{
    std::vector<uint8_t> bytes(4 + (text.size() + 3) / 4 * 4, 0);
    const int32_t length = int32_t(text.size());
    std::memcpy(bytes.data(), &length, 4);
    if (!text.empty())
        std::memcpy(bytes.data() + 4, text.data(), text.size());
    return bytes;
}

// Adds the value in the machine's own byte order. The tests call it where the data is already a
// multiple of 4 long, so it adds no padding.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
}

// Builds the expected bytes by hand, so a change to the order, padding or width of a field breaks
// this test even if writer and reader still agree with each other.
TEST_F(ShaderAssetTest, StoredFormIsAlwaysWrittenBakedAndReadAsStored)
{
    Shader* a = MakeShader(kGoodText);
    Shader* b = MakeShader("Shader \"Test/B\" { SubShader { Pass { } } }");
    mapper->AddShader(a->GetInstanceID(), "Test/Good");
    mapper->AddShader(b->GetInstanceID(), "Test/B");
    // Not baked: the build lists the shaders it finds by name, in the order of the look-ups.
    Shader* shader =
        MakeShader("Shader \"Test/Stored\" { SubShader { UsePass \"Test/Good/P\" } Fallback \"Test/B\" }");
    // UsePass is resolved before the fallback, hence a before b. The order counts because the list
    // is stored as it stands.
    ASSERT_EQ(shader->GetDependencies(),
              (Surfex::ShaderReferenceIDs{a->GetInstanceID(), b->GetInstanceID()}));
    // Differs from the name in the text, which shows that the stored name is the object's own and
    // not the one declared there.
    shader->SetName("Stored");
    shader->SetPathName(EngineString("Assets/Stored.shader"));
    ASSERT_FALSE(shader->GetShaderIsBaked());

    std::vector<uint8_t> expected;
    for (const std::string& text : {std::string("Stored"), std::string(shader->GetScript().c_str()),
                                    std::string("Assets/Stored.shader")})
    {
        const std::vector<uint8_t> part = StoredString(text);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    // The number of dependencies, followed below by 8 bytes for each one.
    AppendInt(expected, 2);
    for (int id : {a->GetInstanceID(), b->GetInstanceID()})
    {
        // A reference is two ints: the instance ID goes into the first, which the type tree calls
        // m_FileID, and 0 into the second, m_PathID.
        AppendInt(expected, id);
        AppendInt(expected, 0);
    }
    // Remembers where the baked flag begins, so that it can be cleared further down.
    const size_t bakedAt = expected.size();
    // The flag is one byte with three bytes of padding. It is written as 1 although this shader is
    // not baked.
    expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*shader), expected);

    Shader* copy = NewShader();
    // The reader returns how far it got, so equality means that the whole input was used and
    // nothing beyond it.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, expected), expected.size());
    EXPECT_EQ(copy->GetDependencies(), (Surfex::ShaderReferenceIDs{a->GetInstanceID(), b->GetInstanceID()}));
    EXPECT_TRUE(copy->GetShaderIsBaked());
    EXPECT_EQ(std::string(copy->GetScript().c_str()), std::string(shader->GetScript().c_str()));
    // Writing the copy gives the same bytes again, so nothing was lost or altered in reading.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), expected);

    // The reader takes the byte as it is.
    std::vector<uint8_t> unbaked = expected;
    unbaked[bakedAt] = 0;
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, unbaked), unbaked.size());
    EXPECT_FALSE(copy->GetShaderIsBaked());

    TypeTreeNode root;
    GenerateTypeTree(*shader, root, kTransferNone);
    // The paths join node names with dots and go down into the elements of the dependency vector.
    // They follow the order of the fields in the bytes above.
    const std::pair<const char*, const char*> nodes[] = {
        {"m_Name", "string"},
        {"m_Script", "string"},
        {"m_PathName", "string"},
        {"m_Dependencies", "vector"},
        {"m_Dependencies.Array.data", "PPtr<Shader>"},
        {"m_Dependencies.Array.data.m_FileID", "int"},
        {"m_Dependencies.Array.data.m_PathID", "int"},
        {"m_ShaderIsBaked", "bool"},
    };
    for (const auto& [path, type] : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
        // The node is read on the next line, so the test has to stop here if the path is missing.
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), type) << path;
    }
    EXPECT_EQ(std::string(root.m_Type.c_str()), "Shader");
}

// Records the IDs it is given and answers with the ID plus 1000, so a test can see both which
// references were visited and whether the answers were written back.
class OffsetRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int> seen;
};

TEST_F(ShaderAssetTest, TheReferencePassVisitsEveryDependency)
{
    // The IDs belong to no shader and the list has a null reference in the middle. Since the
    // shader is baked, the build leaves the list as given.
    Shader* shader = MakeShader(kGoodText, true, {30, 0, 20});
    OffsetRemap remap;
    RemapPPtrTransfer transfer(kTransferNone, true);
    transfer.SetGenerateIDFunctor(&remap);
    shader->VirtualTransferRemapPPtrs(transfer);
    EXPECT_EQ(remap.seen, (std::vector<int>{30, 0, 20}));
    // The null reference is passed through the functor like the others, so 0 becomes 1000 and does
    // not stay null.
    EXPECT_EQ(shader->GetDependencies(), (Surfex::ShaderReferenceIDs{1030, 1000, 1020}));
    EXPECT_TRUE(shader->GetShaderIsBaked());
    EXPECT_STREQ(shader->GetName(), "Test/Good");
}

// Feeds the reader inputs that end too early or claim an impossible number of dependencies. It
// must stay within the input and must not make the list as large as the false count says.
TEST_F(ShaderAssetTest, TruncatedOrOversizedStoredFormsAreRefused)
{
    Shader* a = MakeShader(kGoodText);
    Shader* shader =
        MakeShader("Shader \"Test/Stored\" { SubShader { Pass { } } }", true, {a->GetInstanceID()});
    const std::vector<uint8_t> stored = objectmodeltest::WriteStoredForm(*shader);
    // Counts back from the end: 4 bytes for the baked flag and its padding, 8 for the single
    // dependency and 4 for the count itself.
    const size_t countAt = stored.size() - 4 - 8 - 4;

    std::vector<std::vector<uint8_t>> inputs;
    // The cuts leave nothing at all, part of the first length, everything before the count, the
    // count with 2 bytes of the first dependency, and everything except the baked flag.
    for (size_t cut : {size_t(0), size_t(3), countAt, countAt + 6, stored.size() - 4})
        inputs.emplace_back(stored.begin(), stored.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> huge = stored;
    // The largest int32_t. At 8 bytes each these elements would need about 17 GB, and their total
    // size does not fit in 32 bits.
    const int32_t tooMany = 0x7fffffff;
    std::memcpy(huge.data() + countAt, &tooMany, 4);
    inputs.push_back(huge);
    std::vector<uint8_t> negative = stored;
    // As an unsigned number this is larger than any real count, so a reader that skips the sign
    // check would ask for a huge list.
    const int32_t below = -1;
    std::memcpy(negative.data() + countAt, &below, 4);
    inputs.push_back(negative);

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        Shader* copy = NewShader();
        ScopedLogCapture log;
        const uint64_t reached = objectmodeltest::ReadStoredForm(*copy, inputs[i]);
        EXPECT_LE(reached, inputs[i].size()) << i;
        // Whatever was read, the dependency list never holds more than the input could.
        EXPECT_LE(copy->GetDependencies().size() * 8, inputs[i].size()) << i;
        DestroySingleObject(copy);
    }
}

// The threaded loading step marks a shader as waiting only if it has no working build of its own.
// A later ParseIfWaiting builds it once and leaves the name of the shader being built as it was.
TEST_F(ShaderAssetTest, ThreadedLoadsWaitForParseAndParseIfWaitingKeepsTheBuildingName)
{
    InstallErrorShader();
    Shader* waiting = MakeShader(kBadText);
    Shader* parsed = MakeShader(kGoodText);
    waiting->OnAfterLoadThreaded();
    parsed->OnAfterLoadThreaded();
    EXPECT_TRUE(waiting->IsWaitingForParse());
    // While waiting it has given up even the shared error runtime shader, so callers must expect
    // null at this stage.
    EXPECT_EQ(waiting->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(parsed->IsWaitingForParse());
    EXPECT_TRUE(parsed->IsSupported());

    // Lets the text that failed before succeed now, so that the coming parse can be told apart
    // from the earlier one by its result.
    Surfex::ScopedFakeProgramMaker::RefuseRefusable(false);
    const int builds = builder.builds();
    // Stands for a shader in the middle of its own build, whose name must still be there after
    // another one has been parsed.
    Surfex::SetBuildingShaderName("Test/Outer");
    parsed->ParseIfWaiting();
    // A shader that is not waiting is left alone.
    EXPECT_EQ(builder.builds(), builds);
    waiting->ParseIfWaiting();
    EXPECT_EQ(builder.builds(), builds + 1);
    EXPECT_TRUE(waiting->IsSupported());
    EXPECT_FALSE(waiting->IsWaitingForParse());
    EXPECT_STREQ(waiting->GetName(), "Test/Bad");
    EXPECT_EQ(Surfex::GetBuildingShaderName(), "Test/Outer");
    waiting->ParseIfWaiting();
    EXPECT_EQ(builder.builds(), builds + 1);

    // The main-thread step after loading parses again.
    waiting->OnAfterLoad(0);
    // Unlike ParseIfWaiting, this step builds again even though the shader is already parsed and
    // running.
    EXPECT_EQ(builder.builds(), builds + 2);
    EXPECT_TRUE(waiting->IsSupported());
}

// A sub-shader's own shadow pass comes first, then the first one found in the whole shader. The
// tags are spelt "shadowcaster" and "LIGHTMODE" here, so the match must ignore case.
TEST_F(ShaderAssetTest, ShadowPassesByLightModeAndForcedNoShadowCasting)
{
    Shader* shader = MakeShader(
        "Shader \"Test/Shadows\" {"
        " SubShader { Tags { \"ForceNoShadowCasting\"=\"true\" } Pass { Name \"NOCAST\" } }"
        " SubShader { Pass { Name \"BASE\" } Pass { Name \"CASTER\" Tags { \"LightMode\"=\"shadowcaster\" } }"
        "   Pass { Name \"COLLECTOR\" Tags { \"LIGHTMODE\"=\"ShadowCollector\" } } }"
        " SubShader { Pass { Name \"PLAIN\" } } }");
    ASSERT_TRUE(shader->IsSupported());
    // The passes chosen for the whole shader; both come from the second sub-shader and serve as
    // the fallback in the cases below.
    Surfex::Pass* caster = shader->GetShaderShadowCasterPass();
    Surfex::Pass* collector = shader->GetShaderShadowCollectorPass();
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(caster->GetName(), "CASTER");
    EXPECT_EQ(collector->GetName(), "COLLECTOR");

    struct Case
    {
        int subShader;
        Surfex::Pass* caster;
        Surfex::Pass* collector;
    };
    const Case cases[] = {
        {0, nullptr, collector}, // casts no shadows; collects through the shader's pass
        {1, caster, collector},  // its own passes
        {2, caster, collector},  // the shader's passes
        {3, nullptr, collector}, // past the end
        {-1, nullptr, collector},
    };
    // An index outside 0 to 2 must be harmless: it gives no caster, but still the shader's
    // collector pass.
    for (const Case& c : cases)
    {
        EXPECT_EQ(shader->GetShadowCasterPass(c.subShader), c.caster) << c.subShader;
        EXPECT_EQ(shader->GetShadowCollectorPass(c.subShader), c.collector) << c.subShader;
    }
    // The answer is the index of the first sub-shader with that tag and value. Below, the tag
    // exists but its value differs, which counts as not found.
    EXPECT_EQ(shader->FindSubShaderWithTag(Surfex::GetShaderTagID("ForceNoShadowCasting"),
                                           Surfex::GetShaderTagID("true")),
              0);
    EXPECT_EQ(shader->FindSubShaderWithTag(Surfex::GetShaderTagID("ForceNoShadowCasting"),
                                           Surfex::GetShaderTagID("false")),
              -1);

    // A shader without shadow passes has none.
    Shader* plain = MakeShader(kGoodText);
    EXPECT_EQ(plain->GetShaderShadowCasterPass(), nullptr);
    EXPECT_EQ(plain->GetShadowCasterPass(0), nullptr);
    EXPECT_EQ(plain->GetShadowCollectorPass(0), nullptr);
}

// An unbaked shader resolves names through the ScriptMapper while it is built and notes what it
// finds, so that its dependency list can be stored.
TEST_F(ShaderAssetTest, UnbakedShadersFindByTheNameMapAndRecordTheShaderOnce)
{
    Shader* base = MakeShader("Shader \"Test/Base\" { SubShader { Pass { Name \"B\" } } }");
    mapper->AddShader(base->GetInstanceID(), "Test/Base");
    Shader* specular = MakeShader("Shader \"Specular\" { SubShader { Pass { } } }");
    mapper->AddShader(specular->GetInstanceID(), "Specular");

    // " Glossy" with its leading space is a superseded name that resolves to "Specular".
    // "Test/Base" is named twice but must be recorded once.
    Shader* user = MakeShader("Shader \"Test/User\" { SubShader { Pass { } } Fallback \"Test/Base\""
                              " Dependency \"Helper\" = \"Test/Base\" Dependency \"Old\" = \" Glossy\" }");
    ASSERT_TRUE(user->IsSupported());
    // One sub-shader of its own and one taken from the fallback.
    EXPECT_EQ(user->GetRuntimeShader()->GetSubShaderCount(), 2u);
    EXPECT_EQ(user->GetDependencies(),
              (Surfex::ShaderReferenceIDs{base->GetInstanceID(), specular->GetInstanceID()}));
    EXPECT_EQ(user->FindDependencyShader("Helper"), base);
    EXPECT_EQ(user->FindDependencyShader("Old"), specular);
    EXPECT_EQ(user->FindDependencyShader("Missing"), nullptr);
    // Asking for a dependency afterwards does not add to the list, whether it is found or not.
    EXPECT_EQ(user->GetDependencies().size(), 2u);
    EXPECT_STREQ(user->GetName(), "Test/User");

    // Absent names, and no dependency list to record into.
    EXPECT_EQ(FindShaderReference("Glossy", nullptr, false), nullptr);
    EXPECT_EQ(FindShaderReference("Test/Base", nullptr, false), base);
    // With the baked flag set the name map is not consulted, so a null list finds nothing although
    // the name was found through the map just above.
    EXPECT_EQ(FindShaderReference("Test/Base", nullptr, true), nullptr);
}

// For a baked shader the stored list is the only source of names. It is searched by shader name
// and not by position, which is why the wanted entry comes second in three of the cases.
TEST_F(ShaderAssetTest, BakedShadersFindOnlyThroughTheirDependencyList)
{
    Shader* base = MakeShader("Shader \"Test/Base\" { SubShader { Pass { Name \"B\" } } }");
    mapper->AddShader(base->GetInstanceID(), "Test/Base");
    Shader* specular = MakeShader("Shader \"Specular\" { SubShader { Pass { } } }");
    const char* const text = "Shader \"Test/Baked\" { SubShader { Pass { } } Fallback \"Test/Base\" }";

    struct Case
    {
        const char* what;
        const char* text;
        std::vector<int> dependencies;
        // One for the shader's own sub-shader and one more if the fallback was found, so 1 means
        // that the look-up failed.
        size_t subShaders;
    };
    const Case cases[] = {
        {"in the name map but not in the list", text, {}, 1},
        {"in the list", text, {specular->GetInstanceID(), base->GetInstanceID()}, 2},
        {"a superseded name",
         "Shader \"Test/Baked\" { SubShader { Pass { } } Fallback \" Glossy\" }",
         {base->GetInstanceID(), specular->GetInstanceID()},
         2},
        {"a stale reference", text, {987654, base->GetInstanceID()}, 2},
    };
    // The stale case holds an ID that matches no object. The search has to step over it and go on
    // to the next entry.
    for (const Case& c : cases)
    {
        Shader* baked = MakeShader(c.text, true, c.dependencies);
        ASSERT_TRUE(baked->IsSupported()) << c.what;
        EXPECT_EQ(baked->GetRuntimeShader()->GetSubShaderCount(), c.subShaders) << c.what;
        // A baked list is never added to.
        EXPECT_EQ(baked->GetDependencies(), c.dependencies) << c.what;
    }
}

// A shader found by reference may not be built yet. It has to be parsed before it is handed over,
// or the one asking would find no sub-shaders or passes in it.
TEST_F(ShaderAssetTest, AReferencedShaderWaitingForParseIsParsedOnDemand)
{
    InstallErrorShader();
    Shader* waiting = MakeShader(std::string("Shader \"Test/Waiting\" { SubShader { Pass { Name \"BAD\"") +
                                 kRefusablePair + " } } }");
    // This shader is deliberately kept out of the name map, so it can be reached only through the
    // dependency list.
    waiting->OnAfterLoadThreaded();
    Shader* mapped = MakeShader(std::string("Shader \"Test/Mapped\" { SubShader { Pass { Name \"BAD\"") +
                                kRefusablePair + " } } }");
    mapped->OnAfterLoadThreaded();
    mapper->AddShader(mapped->GetInstanceID(), "Test/Mapped");
    ASSERT_TRUE(waiting->IsWaitingForParse());
    ASSERT_TRUE(mapped->IsWaitingForParse());
    // Both shaders failed while refusable programs were refused. From here on their parse can
    // succeed, which shows that it takes place on demand.
    Surfex::ScopedFakeProgramMaker::RefuseRefusable(false);

    // Baked: parsed while the user is being built; the user keeps its own name.
    Shader* user = MakeShader("Shader \"Test/User\" { SubShader { Pass { } } Fallback \"Test/Waiting\" }",
                              true, {waiting->GetInstanceID()});
    EXPECT_FALSE(waiting->IsWaitingForParse());
    EXPECT_TRUE(waiting->IsSupported());
    EXPECT_STREQ(user->GetName(), "Test/User");
    // The second sub-shader comes from the waiting one, so its parse was finished before the
    // fallback was taken over.
    EXPECT_EQ(user->GetRuntimeShader()->GetSubShaderCount(), 2u);

    // Unbaked, through the name map.
    Surfex::SetBuildingShaderName("Test/Outer");
    EXPECT_EQ(FindShaderReference("Test/Mapped", nullptr, false), mapped);
    EXPECT_FALSE(mapped->IsWaitingForParse());
    EXPECT_TRUE(mapped->IsSupported());
    EXPECT_EQ(Surfex::GetBuildingShaderName(), "Test/Outer");
}

// Runs the services through start-up, use, shutdown and a second start. The built-ins are cached
// between start-up and shutdown and looked up again afterwards.
TEST_F(ShaderAssetTest, TheShaderLayerServicesLoadReleaseAndShutDown)
{
    Shader* error = MakeShader(kErrorShaderText);
    loading.resources["Internal-ErrorShader.shader"] = error->GetInstanceID();
    Shader* clear = MakeShader("Shader \"Hidden/Internal-Clear\" { SubShader { Pass { } } }");
    loading.resources["Internal-Clear.shader"] = clear->GetInstanceID();
    IShaderServices& services = GetShaderLayerServices();
    services.CreateShaderGlobals();
    services.LoadErrorShader();
    EXPECT_EQ(Shader::GetErrorShader(), error);
    EXPECT_EQ(Shader::GetClearShader(), clear);
    EXPECT_EQ(Shader::GetClearShader(), clear);
    // The two calls above cost a single look-up.
    EXPECT_EQ(loading.lookups["Internal-Clear.shader"], 1);
    // The default material is made once (without a "Diffuse" shader it has no shader reference).
    const int defaultMaterial = services.GetDefaultDiffuseMaterial();
    EXPECT_NE(defaultMaterial, 0);
    EXPECT_EQ(services.GetDefaultDiffuseMaterial(), defaultMaterial);
    // Kept alive across the shutdown, so that a second shader besides the error shader holds the
    // error runtime shader when it is freed.
    Shader* failed = MakeShader(kBadText);
    ASSERT_EQ(failed->GetRuntimeShader(), Shader::GetErrorRuntimeShader());

    // Installed by the start-up: the build-time look-up and the device's shader reload.
    EXPECT_EQ(GetShaderServices(), &services);
    EXPECT_EQ(Surfex::GetFindShaderReferenceFunction(), &FindRuntimeShaderReference);
    EXPECT_EQ(GetShaderReloadFunction(), &Shader::ReloadAll);

    // Shutdown frees the error runtime shader; the shaders still alive forget it (their destruction later
    // frees nothing twice).
    services.ReleaseShaderGlobals();
    EXPECT_EQ(Shader::GetErrorRuntimeShader(), nullptr);
    EXPECT_EQ(error->GetRuntimeShader(), nullptr);
    EXPECT_EQ(failed->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(Surfex::IsShaderSystemInitialized());

    // A new shader starts the shader system again; the built-ins are looked up afresh after a shutdown,
    // and destroying a cached one forgets it.
    Shader* later = NewShader();
    // Creating the shader object is enough to start the system; no text has been set yet.
    EXPECT_TRUE(Surfex::IsShaderSystemInitialized());
    EXPECT_EQ(later->GetRuntimeShader(), nullptr);
    EXPECT_EQ(Shader::GetClearShader(), clear);
    // One look-up from before the shutdown and one after it.
    EXPECT_EQ(loading.lookups["Internal-Clear.shader"], 2);
    DestroySingleObject(clear);
    EXPECT_EQ(Shader::GetClearShader(), nullptr);
    // The destroyed shader was dropped from the cache, so it is looked up a third time. Its ID no
    // longer resolves, and the answer is null.
    EXPECT_EQ(loading.lookups["Internal-Clear.shader"], 3);
}
} // namespace

// These shaders build without trouble and fail only when a pass picks its programs. The draw then
// uses the error shader's programs, and the shader is queued for release once, however often it is
// drawn.
TEST_F(ShaderAssetTest, PassesWhoseProgramsCannotBeChosenDrawWithTheErrorShaderAndQueueTheirShaderOnce)
{
    // This error shader needs real programs, unlike kErrorShaderText, because the test compares
    // the chosen programs with its variants.
    Shader* error = MakeShader(std::string("Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Name \"ERR\" "
                                           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES normal\" } }"
                                           " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"));
    loading.resources["Internal-ErrorShader.shader"] = error->GetInstanceID();
    ASSERT_EQ(Shader::GetErrorShader(), error);
    const Surfex::PassState& errorState = *Surfex::FirstPass(*error->GetRuntimeShader()).GetState();
    Surfex::SubProgram* errorVertex = errorState.GetProgram(kShaderVertex)->GetVariant(0);
    Surfex::SubProgram* errorFragment = errorState.GetProgram(kShaderFragment)->GetVariant(0);
    ASSERT_NE(errorVertex, nullptr);

    struct Case
    {
        const char* what;
        const char* text;
        bool emptyVertexProgram; // a usable program with no variant: its look-up fails
    };
    const Case cases[] = {
        {"a combined fragment program without a vertex one",
         "Shader \"Test/Combined\" { SubShader { Pass { Program \"fp\" { SubProgram \"gles \" { \"!!GLES combined\" } } } } }",
         false},
        {"a failed look-up", "Shader \"Test/Lookup\" { SubShader { Pass { Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }",
         true},
    };
    for (const Case& c : cases)
    {
        Shader* shader = MakeShader(c.text);
        // Makes sure that the shader has its own runtime shader, so that the error programs seen
        // below come from the choice at draw time and not from a failed parse.
        ASSERT_NE(shader->GetRuntimeShader(), Shader::GetErrorRuntimeShader()) << c.what;
        Surfex::Pass& pass = Surfex::FirstPass(*shader->GetRuntimeShader());
        if (c.emptyVertexProgram)
        {
            Surfex::Program* empty = KAVRA_NEW(Surfex::Program, kMemShader)(0, kShaderVertex);
            empty->SetSourceValue(0);
            pass.GetState()->SetProgram(kShaderVertex, empty);
            // Gives up the reference held since creation; the pass state keeps the program alive
            // through its own.
            empty->Release();
        }
        // Nothing is released between the cases, so the count keeps growing and has to be compared
        // with its value before the draws.
        const size_t pending = Shader::GetPendingReleaseCount();
        for (int draw = 0; draw < 3; ++draw)
            EXPECT_EQ(shader->ApplyPass(0, 0, 0, nullptr), &errorVertex->GetChannelBindings()) << c.what;
        // Three draws add a single entry. The direct ChoosePrograms call below must not add
        // another.
        EXPECT_EQ(Shader::GetPendingReleaseCount(), pending + 1) << c.what;
        Surfex::SubProgram* chosen[kShaderTypeCount];
        // Answers true, because the error shader's programs count as a usable choice.
        EXPECT_TRUE(pass.GetState()->ChoosePrograms(shader, chosen));
        EXPECT_EQ(chosen[kShaderVertex], errorVertex) << c.what;
        EXPECT_EQ(chosen[kShaderFragment], errorFragment) << c.what;
        EXPECT_EQ(Shader::GetPendingReleaseCount(), pending + 1) << c.what;
    }
    // At the end of the frame the queued shaders take the error runtime shader.
    Shader::ReleasePendingShaders();
    EXPECT_EQ(Shader::GetPendingReleaseCount(), 0u);
}

// With no error shader to stand in, the pass must leave the device untouched and choose no
// programs, yet its shader is still queued.
TEST_F(ShaderAssetTest, WithoutAnErrorShaderAPassWhoseProgramsCannotBeChosenDrawsNothing)
{
    Shader* shader = MakeShader("Shader \"Test/Combined\" { SubShader { Pass { Program \"fp\" { SubProgram \"gles \" "
                                "{ \"!!GLES combined\" } } } } }");
    ASSERT_EQ(Shader::GetErrorShader(), nullptr);
    // Drops what was recorded while the shader was made, so the counts below cover the two draws
    // alone.
    device.ClearCalls();
    EXPECT_EQ(shader->ApplyPass(0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(shader->ApplyPass(0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(CountCalls(device, "SetShaders"), 0u);
    // Not even the blend state is set: the programs are chosen before any state reaches the
    // device.
    EXPECT_EQ(CountCalls(device, "SetBlendState"), 0u);
    // Two failed draws still make one entry in the queue.
    EXPECT_EQ(Shader::GetPendingReleaseCount(), 1u);
    Surfex::SubProgram* chosen[kShaderTypeCount];
    EXPECT_FALSE(Surfex::FirstPass(*shader->GetRuntimeShader()).GetState()->ChoosePrograms(shader, chosen));
    // The array starts uninitialised, so a failed choice has to write null into all its entries.
    for (Surfex::SubProgram* subProgram : chosen)
        EXPECT_EQ(subProgram, nullptr);
}

TEST_F(ShaderAssetTest, ALongChainOfFallbacksParsesWithoutDeepNesting)
{
    InstallErrorShader();
    // 4,000 shaders, each falling back to the next; only the last has a sub-shader of its own, which every
    // shader of the chain ends up with. Nested parses would need thousands of frames of stack.
    const int count = 4000;
    std::vector<std::pair<std::string, std::string>> sources;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "Chain/" + std::to_string(i);
        const std::string next = "Chain/" + std::to_string(i + 1);
        sources.emplace_back(name, i + 1 < count ? "Shader \"" + name + "\" { Fallback \"" + next + "\" }"
                                                 : "Shader \"" + name + "\" { SubShader { Pass { Name \"END\" } } }");
    }
    // Baked, each listing the next as its dependency (made last to first; the name map would cost more
    // than the parse).
    std::vector<Shader*> chain(size_t(count), nullptr);
    Surfex::SetShaderBuilder(nullptr);
    // The test comes before the decrement, so i runs from 3999 down to 0. Going backwards, the
    // next shader already exists and its instance ID can be listed.
    for (int i = count; i-- > 0;)
    {
        const Surfex::ShaderReferenceIDs next =
            i + 1 < count ? Surfex::ShaderReferenceIDs{chain[size_t(i + 1)]->GetInstanceID()}
                          : Surfex::ShaderReferenceIDs{};
        chain[size_t(i)] = MakeShader(sources[size_t(i)].second, true, next);
        chain[size_t(i)]->OnAfterLoadThreaded();
    }
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    ScopedLogCapture log;
    // Only the first shader is asked for; all the others have to be parsed because of it.
    chain.front()->ParseIfWaiting();
    // With 4,000 shaders the log could be very long, so a failure prints only its first 400
    // characters.
    EXPECT_EQ(log.All().find("not found"), std::string::npos) << log.All().substr(0, 400);
    for (int i = 0; i < count; ++i)
    {
        const Shader& shader = *chain[size_t(i)];
        // Both states must be over: a shader waiting for its text to be parsed, and one waiting
        // for the rest of its chain. ASSERT stops at the first bad shader and so avoids thousands
        // of messages.
        ASSERT_FALSE(shader.IsWaitingForParse()) << i;
        ASSERT_FALSE(shader.IsWaitingForChain()) << i;
        ASSERT_TRUE(shader.IsSupported()) << i;
        ASSERT_EQ(shader.GetRuntimeShader()->GetSubShaderCount(), 1u) << i;
        EXPECT_STREQ(shader.GetName(), sources[size_t(i)].first.c_str());
    }
    // Every one of them shares the last shader's pass.
    EXPECT_EQ(chain.front()->GetRuntimeShader()->GetSubShader(0)->GetPass(0),
              chain.back()->GetRuntimeShader()->GetSubShader(0)->GetPass(0));
}

TEST_F(ShaderAssetTest, ALongCycleOfFallbacksIsReportedOnce)
{
    InstallErrorShader();
    // Longer than the parses nest: the cycle closes across the list of waiting shaders.
    const int count = 50;
    std::vector<std::pair<std::string, std::string>> sources;
    // The remainder closes the ring: for i = 49, (49 + 1) % 50 is 0, so Ring/49 falls back to
    // Ring/0.
    for (int i = 0; i < count; ++i)
        sources.emplace_back("Ring/" + std::to_string(i),
                             "Shader \"Ring/" + std::to_string(i) + "\" { SubShader { Pass { } } Fallback \"Ring/" +
                                 std::to_string((i + 1) % count) + "\" }");
    const std::vector<Shader*> ring = MakeWaitingShaders(sources);
    ScopedLogCapture log;
    ring.front()->ParseIfWaiting();
    const std::string all = log.All();
    const size_t first = all.find("not found");
    ASSERT_NE(first, std::string::npos) << all;
    EXPECT_EQ(all.find("not found", first + 1), std::string::npos) << all;
    // The missing name is Ring/0, which is still unfinished when the ring comes back round to it.
    EXPECT_NE(all.find("fallback shader 'Ring/0' not found"), std::string::npos) << all;
    // Each shader has its own sub-shader and those of the shaders after it up to the one that closed the ring.
    for (int i = 0; i < count; ++i)
    {
        ASSERT_FALSE(ring[size_t(i)]->IsWaitingForParse()) << i;
        // Ring/0 collects all 50 sub-shaders, Ring/1 has 49, and Ring/49, whose fallback was not
        // found, keeps just its own.
        EXPECT_EQ(ring[size_t(i)]->GetRuntimeShader()->GetSubShaderCount(), size_t(count - i)) << i;
    }
}

TEST_F(ShaderAssetTest, TheRuntimeBuilderEndsCyclesThroughShadersStillBeingBuilt)
{
    InstallErrorShader();
    // Made without a builder, the shaders take the error shader and wait for a parse after loading.
    Surfex::SetShaderBuilder(nullptr);
    struct Source
    {
        const char* name;
        const char* text;
    };
    const Source sources[] = {
        // Fallbacks in a cycle.
        {"Test/A", "Shader \"Test/A\" { SubShader { Pass { } } Fallback \"Test/B\" }"},
        {"Test/B", "Shader \"Test/B\" { SubShader { Pass { } } Fallback \"Test/A\" }"},
        // Borrowed passes in a cycle.
        {"Test/C",
         "Shader \"Test/C\" { SubShader { UsePass \"Test/D/P\" } SubShader { Pass { Name \"P\" } } }"},
        {"Test/D",
         "Shader \"Test/D\" { SubShader { UsePass \"Test/C/P\" } SubShader { Pass { Name \"P\" } } }"},
        // A shader that depends on itself.
        {"Test/E", "Shader \"Test/E\" { SubShader { Pass { } } Dependency \"Self\" = \"Test/E\" }"},
    };
    std::map<std::string, Shader*> shaders;
    for (const Source& source : sources)
    {
        Shader* shader = MakeShader(source.text);
        shader->OnAfterLoadThreaded();
        ASSERT_TRUE(shader->IsWaitingForParse()) << source.name;
        // The shaders are unbaked, so the name map is how they find each other once their parse
        // starts.
        mapper->AddShader(shader->GetInstanceID(), source.name);
        shaders[source.name] = shader;
    }
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    ScopedLogCapture log;
    // Starting with A makes B the shader that closes the cycle: A asks for B, B is parsed and asks
    // for A, and A is still being built.
    shaders["Test/A"]->ParseIfWaiting();
    shaders["Test/C"]->ParseIfWaiting();
    shaders["Test/E"]->ParseIfWaiting();
    // The fallback cycle is reported once, by the shader that closes it, as a missing fallback; the
    // borrowed passes and the dependency quietly find nothing.
    const std::string all = log.All();
    const std::string cycle = "Shader 'Test/B': fallback shader 'Test/A' not found";
    ASSERT_NE(all.find(cycle), std::string::npos) << all;
    EXPECT_EQ(all.find(cycle, all.find(cycle) + 1), std::string::npos) << all;
    // Searches the rest of the log after the one report, so neither the borrowed passes of C and D
    // nor E's reference to itself may have added a message.
    EXPECT_EQ(all.find("not found", all.find(cycle) + cycle.size()), std::string::npos) << all;

    // A has its own and B's sub-shader; B found A under construction and added nothing.
    EXPECT_EQ(shaders["Test/A"]->GetRuntimeShader()->GetSubShaderCount(), 2u);
    EXPECT_EQ(shaders["Test/B"]->GetRuntimeShader()->GetSubShaderCount(), 1u);
    EXPECT_EQ(shaders["Test/A"]->GetDependencies(),
              Surfex::ShaderReferenceIDs{shaders["Test/B"]->GetInstanceID()});
    // D's borrowing sub-shader found nothing in C and was dropped; C borrowed D's pass.
    const Surfex::RuntimeShader& c = *shaders["Test/C"]->GetRuntimeShader();
    const Surfex::RuntimeShader& d = *shaders["Test/D"]->GetRuntimeShader();
    ASSERT_EQ(d.GetSubShaderCount(), 1u);
    ASSERT_EQ(c.GetSubShaderCount(), 2u);
    // The borrowed pass is the same object in both shaders, not a copy.
    EXPECT_EQ(c.GetSubShader(0)->GetPass(0), d.GetSubShader(0)->GetPass(0));
    EXPECT_TRUE(shaders["Test/E"]->IsSupported());
    // The mark that a shader is being built must be cleared afterwards, or later look-ups would
    // treat a finished shader as part of a cycle.
    for (const auto& entry : shaders)
        EXPECT_FALSE(entry.second->IsBeingBuilt()) << entry.first;
}
