/*
 * Sets up the game's managed runtime and a small engine around each test, then takes the engine
 * down again. The runtime starts once per process and stays, while the object model, managers and
 * hooks are made anew by SetUp and removed by TearDown. Tests add objects and scripts and move
 * time on with RunFrame, which drives the real player loop from a clock the fixture controls.
 * RenderedObjects is a separate helper for code that reads materials and colours: Begin installs a
 * device and the shader system, and End removes them.
 */
#include "Game/Tests/Support/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/GameImage.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace gametest
{
// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer looks this function up by its fixed name at start-up, hence the C linkage,
    // the default visibility and the attribute that keeps it although nothing calls it.
    return "detect_stack_use_after_return=0";
}

// The flag is set before the work, so a start that fails is reported once and not tried again. The
// assertions leave only this function, and a caller that must stop has to check HasFatalFailure.
void StartRuntimeOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    // The images and the internal call list have to be registered before the runtime initialises
    // at the end.
    ASSERT_TRUE(game::HandOverGameImage());
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    // Static, so the folder is made once and its path lives as long as the process. The metadata
    // is written there before the runtime is pointed at it.
    static const std::string folder = MakeProcessTemporaryFolder("kavra-game-tests");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(folder.c_str()));
    ASSERT_TRUE(ScriptingRuntimeInitialize(folder.c_str(), folder.c_str(), 0, nullptr));
}

// Fills the script manager's record and installs the component hooks. Both fixtures use it, and
// TearDown undoes it by clearing the hooks and the record.
void InstallGameScriptManager()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
    {
        // The images hold only some of the classes the start looks up; it reports the others.
        ScopedLogCapture startReports;
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The names go in before OnAfterLoad, the step that does the class look-ups.
        manager->SetAssemblyNames({"KavraEngine.dll", game::kGameImageName});
        manager->OnAfterLoad(0);
    }
    InstallComponentScriptingHooks();
}

// For fixtures that already run an object model and a device: it adds only the manager context,
// the scripts and the default tags, without physics start or frames.
void InstallGameOverPixelScene()
{
    InitializeManagerContext();
    InstallGameScriptManager();
    ResetDefaultTagsAndLayers();
}

namespace
{
// Handed to the physics start as a callback, so it runs inside that start and not when SetUp
// mentions it.
void RegisterGameTestClasses()
{
    RegisterScriptingClasses();
    // Meshes, materials and renderers, for the game's colour and material code (nothing is drawn).
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
    // SetUp creates an input manager by class ID, so the class has to be known by then.
    RegisterClassCallbacksOf<InputManager>(&InputManager::InitializeClass, nullptr,
                                           &InputManager::CleanupClass);
    // Fonts and the resources' entries, for the game's labels and its resource look-ups.
    RegisterTextClasses();
    // The legacy GUI elements (a frame-rate read-out's text) and the GUI state, after the text classes.
    RegisterIMGUIClasses();
    RegisterParticleClasses();
    // Audio sources and clips, as the player has them (a test that plays makes its own audio manager). The
    // module's classes register here, after the physics start registered the other modules' classes.
    RegisterAudioModule();
    GetEngineModule(kAudioModule).registerClasses();
    RegisterClassCallbacksOf<ResourceManager>();
    // The legacy animation component and its clips, for the game's clip players; sampling binds through
    // the binding caches, which the engine's static start-up makes.
    InitializeAnimationBindingCaches();
    RegisterClassCallbacksOf<Motion>();
    RegisterClassCallbacksOf<AnimationClip>();
    RegisterClassCallbacksOf<Animation>(&Animation::InitializeClass, nullptr, &Animation::CleanupClass);
}
} // namespace

// The order matters: the runtime comes first, then the engine with its classes, then the managers
// made from those classes, and last the frames that need all of it.
void GameTest::SetUp()
{
    StartRuntimeOnce();
    physicstest::StartPhysicsEngine(&RegisterGameTestClasses);
    ResetDefaultTagsAndLayers();
    InstallGameScriptManager();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                           CreateManagerFromCode(ClassID::DelayedCallManager));
    SetManagerPtrInContext(ManagerContext::kInputManager, CreateManagerFromCode(ClassID::InputManager));
    SetPlayerScriptingServices(&GetScriptingPlayerServices());
    // The fixed step is as long as a frame, so the time added by RunFrame equals one physics step.
    GetTimeManager().SetFixedDeltaTime(float(kFrameSeconds));
    // The first two frames after a reset do not follow the clock.
    RunFrame();
    RunFrame();
}

// Scene objects go first, while scripts, hooks and managers still exist to handle their
// destruction. The engine stops only after the collections, because finalizers still release
// native records.
void GameTest::TearDown()
{
    DestroyEveryGameObjectHierarchy();
    GetDelayedCallManager().ClearAll();
    // Managed objects the test left behind free their native records now rather than never.
    for (int pass = 0; pass < 3; ++pass)
    {
        // One pass is not enough: a finalizer can drop the last reference to another object, which
        // only the next collection finds.
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
    }
    // Cleared before the engine stops, so that its shutdown no longer calls into the scripting
    // side.
    SetPlayerScriptingServices(nullptr);
    SetComponentScriptingHooks(nullptr);
    physicstest::StopPhysicsEngine();
    ClearScriptManagerRecord();
    ResetEngineModules();
}

void GameTest::RunFrame()
{
    // The clock moves before the loop runs, so that this frame already sees the added time.
    clock.AdvanceSeconds(kFrameSeconds);
    ASSERT_TRUE(PlayerLoop());
}

void GameTest::RunFrames(int count)
{
    // A failed frame does not end the loop, since the assertion returns only from RunFrame. A
    // count of zero or less runs nothing.
    for (int i = 0; i < count; ++i)
        RunFrame();
}

::GameObject& GameTest::MakeObject(const char* name)
{
    return *CreateGameObjectWithComponents(name, "Transform", nullptr);
}

// Adds a game script by class name, looked up in the game's image under the empty namespace.
// Returns the managed instance, or null after a recorded failure when the component could not be
// added.
vantor::Object* GameTest::AddScript(::GameObject& target, const char* className)
{
    ScriptingClassPtr klass = FindScriptingClass(game::kGameImageName, "", className);
    EXPECT_NE(klass, nullptr) << className;
    // One script asset serves all components of a class, so a second call for the same class
    // reuses the first one's.
    if (FindScriptForClass(klass) == nullptr)
        CreateScriptAssetForClass(klass)->SetName(className);
    EngineString error;
    // On failure the error text ends up in the test's message below.
    auto* behaviour = static_cast<ScriptBehaviour*>(
        AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), &error));
    EXPECT_NE(behaviour, nullptr) << error.c_str();
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

void RenderedObjects::Begin()
{
    // The device is installed before the shader system and the builder; End takes it away last.
    SetGfxDevice(&device);
    Surfex::InitializeShaderSystem();
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
}

void RenderedObjects::End()
{
    // A mapper exists only if one was installed, for instance by MakeShader. It leaves the context
    // before it is destroyed, so the context never points at a dead object.
    if (::Object* mapper = GetScriptMapperPtr())
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(mapper);
    }
    Surfex::SetShaderBuilder(nullptr);
    Kavra::Material::CleanupClass();
    CleanupShaderKeywords();
    Shader::Cleanup();
    SetGfxDevice(nullptr);
}

// Makes an object with a mesh renderer and a new shader and material of its own, sets the colour
// and returns the managed transform. Begin must have run, since the shader is built here.
kavraengine::Transform* RenderedObjects::Make(const char* name, kavraengine::Color color)
{
    namespace ke = kavraengine;
    ::GameObject* object =
        CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // A shader that declares the main colour: a material keeps only the properties its shader declares.
    auto* shader = static_cast<Shader*>(
        ::Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    // The smallest script that builds: one property and one pass with bare program headers. White
    // is only the default, and the call to SetColor below replaces it.
    shader->SetScript(
        EngineString("Shader \"Game/MainColour\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) }"
                     " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                     " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"));
    // A null runtime shader means the script text could not be built.
    EXPECT_NE(shader->GetRuntimeShader(), nullptr);
    Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
    material->SetName(name);
    auto* transform =
        static_cast<ke::Transform*>(ScriptingWrapperForObject(object->QueryComponent<::Transform>()));
    vantor::Ref<ke::Renderer> renderer(vantor::Cast<ke::Renderer>(transform->get_renderer()));
    renderer->set_material(static_cast<ke::Material*>(ScriptingWrapperForObject(material)));
    // Set through the renderer's material and not the pointer made above, which is the same path
    // MaterialOf reads back.
    vantor::Ref<ke::Material>(renderer->get_material())->SetColor(vantor::StringNew("_Color"), color);
    return transform;
}

// Registers two stand-alone shaders that declare the properties the car's material code writes.
// The programs are bare headers, enough for setting and reading values.
void RenderedObjects::MakeCarShaders()
{
    MakeShader(
        game::texts::kRimBlurShader,
        "Shader \"Kavra/RimBlur\" { Properties { _MainTex (\"Main\", 2D) = \"white\" {} _BlurTex "
        "(\"Blur\", 2D) = \"white\" {} _Cube (\"Reflection\", Cube) = \"\" {} _Shininess (\"Shininess\", "
        "Float) = 0.5 _ReflectAmount (\"Reflect\", Float) = 0.5 _BlurAmount (\"Blur amount\", Float) = 0 "
        "}"
        " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
        " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    MakeShader(
        "Test/Paint", "Shader \"Test/Paint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) "
                      "_BrakeLevel (\"Brake\", Float) = 0 _EnvMap (\"Env\", 2D) = \"white\" {} }"
                      " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                      " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
}

// Builds a shader and makes it findable by name. Nothing is returned: code under test gets it
// through the script mapper.
void RenderedObjects::MakeShader(const char* name, const char* script)
{
    auto* shader = static_cast<Shader*>(
        ::Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(EngineString(script));
    EXPECT_NE(shader->GetRuntimeShader(), nullptr);
    // The first shader creates the mapper, and later ones share it until End.
    if (GetScriptMapperPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kScriptMapper, CreateManagerFromCode(ClassID::ScriptMapper));
    // The entry uses the name passed in, not the one written in the script, so the caller has to
    // keep the two in step.
    GetScriptMapperPtr()->AddShader(shader->GetInstanceID(), name);
}

kavraengine::Material* RenderedObjects::MaterialOf(kavraengine::Transform* transform)
{
    namespace ke = kavraengine;
    // The transform's object must have a renderer, as those from Make do.
    return vantor::Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(transform->get_renderer()))->get_material();
}
} // namespace gametest
