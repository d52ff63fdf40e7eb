// A warm internal call through the managed API (KavraEngine.GameObject::get_layer) beside the direct
// engine call, a C++ virtual call and a std::function; the script null test on live, destroyed and
// never-linked wrappers beside a raw pointer compare; the first and later ScriptingWrapperForObject;
// FindObjectsOfType over 10 000 game objects.
// Time.deltaTime through its internal call beside the time manager read directly.
// Material.SetFloat(id, v), SetColor(id, c) and GetColor(id) through the managed wrappers beside the
// direct Kavra::Material calls, and SetFloat(name, v) beside ShaderPropertyName::Init and the direct call.
// Camera.fieldOfView, Camera.WorldToScreenPoint (its INTERNAL_CALL_ form) and Screen.width through the
// wrappers beside the direct engine calls; GL.Vertex3 3000 times a frame beside the device's ImmediateVertex.
// Goals: a warm internal call within about 2 ns of the direct call, with no look-up after warm-up; the
// by-name SetFloat within 1.2x of its direct peer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
namespace ke = kavraengine;

// The engine with its object model, the runtime on KavraEngine.dll and a script manager, once.
void StartEngine()
{
    // The initialiser runs once, at the first call. The benchmarks here all reach this function,
    // directly or through a helper, so any one of them can be run alone by a filter.
    static bool s_Started = []
    {
        kavraengine::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        // The callback adds the engine classes that the helpers below create by class ID or by
        // name: the time manager, the camera, and the shader classes behind BenchMaterial.
        StartScriptingEngine(
            []
            {
                RegisterClassCallbacksOf<TimeManager>();
                RegisterClassCallbacksOf<::Camera>();
                RegisterShaderClasses();
            });
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        // The class table keeps only classes derived from the engine's Object class.
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Comes after the image and the common classes are in the record, because the rebuild
        // depends on them to decide which classes enter the table.
        manager->RebuildClassIDToScriptingClass();
        return true;
    }();
    (void)s_Started;
}

::GameObject* NewGameObject()
{
    // The null ends the variable list of component names. The caller owns the result and releases
    // it with DestroyGameObjectHierarchy.
    return CreateGameObjectWithComponents("Bench", "Transform", nullptr);
}

// Gives BM_VirtualCall a getter that is reached through a vtable, as a known cost to set beside
// the internal call.
struct LayerSource
{
    virtual ~LayerSource() = default;
    virtual uint32_t Layer() const = 0;
};
// Keeps a plain pointer and does not own the game object, which has to outlive the timed loop.
struct GameObjectLayer final : LayerSource
{
    explicit GameObjectLayer(::GameObject* g) : gameObject(g) {}
    uint32_t Layer() const override { return gameObject->GetLayer(); }
    ::GameObject* gameObject;
};

// The base line for the layer getters. Passing the pointer to DoNotOptimize makes the compiler
// assume that it may have changed, so the getter cannot be moved out of the loop; passing the
// result keeps the call from being dropped. The other loops use the same pattern.
void BM_DirectEngineCall(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(gameObject->GetLayer());
    }
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_DirectEngineCall);

// The same getter as in BM_DirectEngineCall, but through the managed wrapper, so the difference
// between the two is the cost of the crossing.
void BM_WarmInternalCall(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    auto* wrapper = static_cast<ke::GameObject*>(ScriptingWrapperForObject(gameObject));
    benchmark::DoNotOptimize(wrapper->get_layer()); // warm-up: resolves the name once
    // Read after the warm-up, so the one expected look-up is already in the count and any later
    // one shows as a difference.
    const uint64_t lookups = vantor::GetInternalCallLookupCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(wrapper->get_layer());
    }
    // Tested after the loop, so the check adds nothing to the time.
    if (vantor::GetInternalCallLookupCount() != lookups)
        state.SkipWithError("a warm call looked its name up again");
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_WarmInternalCall);

void BM_VirtualCall(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    std::unique_ptr<LayerSource> source = std::make_unique<GameObjectLayer>(gameObject);
    // The loop calls through the base pointer, which DoNotOptimize makes opaque. Otherwise the
    // compiler could see the final type and inline Layer, leaving no virtual call to measure.
    LayerSource* pointer = source.get();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pointer);
        benchmark::DoNotOptimize(pointer->Layer());
    }
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_VirtualCall);

void BM_StdFunction(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    // The closure holds a single pointer, so the loop measures the indirect call and not the
    // copying of captured data.
    std::function<uint32_t()> layer = [gameObject] { return gameObject->GetLayer(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(layer());
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_StdFunction);

// 0 live, 1 destroyed, 2 never linked.
void BM_ScriptNullTest(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    // Taken while the game object is alive. In case 1 the object is destroyed next, and the
    // wrapper that remains is the one under test.
    ke::Object* wrapper = static_cast<ke::Object*>(ScriptingWrapperForObject(gameObject));
    if (state.range(0) == 1)
        DestroyGameObjectHierarchy(*gameObject);
    // This wrapper is created directly and belongs to no engine object. The game object made above
    // is still alive in this case and is destroyed at the end.
    if (state.range(0) == 2)
        wrapper = vantor::New<ke::Object>();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(wrapper);
        // Calls the managed inequality operator and not a C++ pointer compare.
        // BM_RawPointerCompare measures the latter.
        benchmark::DoNotOptimize(ke::Object::NotEqual(wrapper, nullptr));
    }
    // Case 1 destroyed the game object before the loop, so doing it again here would use a
    // dangling pointer.
    if (state.range(0) != 1)
        DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_ScriptNullTest)->Arg(0)->Arg(1)->Arg(2);

// The lower limit for the null test. Without DoNotOptimize on the wrapper, the compiler could work
// out the compare once and empty the loop.
void BM_RawPointerCompare(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    ke::Object* wrapper = static_cast<ke::Object*>(ScriptingWrapperForObject(gameObject));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(wrapper != nullptr);
    }
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_RawPointerCompare);

// Each iteration needs an object that has no wrapper yet, so a new one is made while the clock is
// stopped. The objects are kept and destroyed after the loop.
void BM_FirstWrapper(benchmark::State& state)
{
    StartEngine();
    std::vector<::GameObject*> gameObjects;
    for (auto _ : state)
    {
        state.PauseTiming();
        gameObjects.push_back(NewGameObject());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ScriptingWrapperForObject(gameObjects.back()));
    }
    for (::GameObject* gameObject : gameObjects)
        DestroyGameObjectHierarchy(*gameObject);
}
// The count is fixed because each iteration leaves one more live game object. At 20000 the memory
// is bounded, while a count chosen by the library could grow much further.
BENCHMARK(BM_FirstWrapper)->Iterations(20000);

void BM_LaterWrapper(benchmark::State& state)
{
    StartEngine();
    ::GameObject* gameObject = NewGameObject();
    // Makes the wrapper before timing, so each timed call asks for one that already exists.
    ScriptingWrapperForObject(gameObject);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(ScriptingWrapperForObject(gameObject));
    }
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_LaterWrapper);

// KavraEngine.Object.FindObjectsOfType(typeof(GameObject)) over 10 000 live game objects (wrappers made
// once before timing, so the run measures the search and the result array).
void BM_FindObjectsOfType(benchmark::State& state)
{
    StartEngine();
    std::vector<::GameObject*> gameObjects;
    for (int i = 0; i < 10000; ++i)
        gameObjects.push_back(NewGameObject());
    // The search takes the managed System.Type object, as typeof gives it in a script, so it is
    // fetched once from the class.
    vantor::Object* type = vantor::ClassGetSystemType(vantor::ClassOf<ke::GameObject>());
    benchmark::DoNotOptimize(ke::Object::FindObjectsOfType(type));
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Object::FindObjectsOfType(type));
    // Items are game objects searched: 100 iterations over 10 000 objects count as 1,000,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(gameObjects.size()));
    for (::GameObject* gameObject : gameObjects)
        DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_FindObjectsOfType)->Unit(benchmark::kMicrosecond);

// Transform.position of a child one level down: the engine getter called directly, and the same through
// the wrapper's internal call (warm, so no name look-up inside the timed loop).
struct PosedChild
{
    ::GameObject* parent = NewGameObject();
    ::GameObject* child = NewGameObject();
    // The member initialisers have already created both game objects when this body runs, so
    // StartEngine must be called before a PosedChild is declared.
    PosedChild()
    {
        parent->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // The four components have a squared length of 0.95, hence the Normalize. With a parent
        // that is both moved and rotated, the child's world position differs from its local one
        // and takes a real transform to compute.
        parent->GetTransform().SetLocalRotation(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)));
        child->GetTransform().SetParent(parent->GetTransformPtr());
        // Set after SetParent, so the child ends at this local position whatever the re-parenting
        // did to its pose.
        child->GetTransform().SetLocalPosition(Vector3f(0.5f, -1.0f, 2.0f));
    }
    // Destroying the parent's hierarchy takes the child with it, so the child must not be
    // destroyed separately.
    ~PosedChild() { DestroyGameObjectHierarchy(*parent); }
};

void BM_TransformGetPositionDirect(benchmark::State& state)
{
    StartEngine();
    PosedChild rig;
    ::Transform* transform = rig.child->GetTransformPtr();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        benchmark::DoNotOptimize(transform->GetPosition());
    }
}
BENCHMARK(BM_TransformGetPositionDirect);

// Reads the same pose as the direct benchmark. The rig is destroyed when the function returns,
// after the look-up check.
void BM_TransformGetPositionInternalCall(benchmark::State& state)
{
    StartEngine();
    PosedChild rig;
    auto* wrapper = static_cast<ke::Transform*>(ScriptingWrapperForObject(rig.child->GetTransformPtr()));
    benchmark::DoNotOptimize(wrapper->get_position()); // warm-up: resolves the name once
    const uint64_t lookups = vantor::GetInternalCallLookupCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(wrapper->get_position());
    }
    if (vantor::GetInternalCallLookupCount() != lookups)
        state.SkipWithError("a warm call looked its name up again");
}
BENCHMARK(BM_TransformGetPositionInternalCall);
} // namespace

// Time.deltaTime through its warm internal call beside the time manager read directly.
void StartTimeManager()
{
    StartEngine();
    // The manager is created only when the context has none, so both time benchmarks, and their
    // repetitions, share one.
    if (GetTimeManagerPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
}

void BM_DirectDeltaTime(benchmark::State& state)
{
    StartTimeManager();
    // Fetched once before the loop, so the direct side times the read alone and not the look-up of
    // the manager.
    const TimeManager* time = GetTimeManagerPtr();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(time->GetDeltaTime());
    }
}
BENCHMARK(BM_DirectDeltaTime);

// A static property: no wrapper is passed, so unlike the getters above there is no object to hide
// from the compiler in the loop.
void BM_TimeGetDeltaTime(benchmark::State& state)
{
    StartTimeManager();
    benchmark::DoNotOptimize(ke::Time::get_deltaTime()); // warm-up: resolves the name once
    const uint64_t lookups = vantor::GetInternalCallLookupCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Time::get_deltaTime());
    if (vantor::GetInternalCallLookupCount() != lookups)
        state.SkipWithError("a warm call looked its name up again");
}
BENCHMARK(BM_TimeGetDeltaTime);

// A material of a shader whose properties are a float and a colour (one pass of fixed-function state, which
// the null device the benchmark installs accepts: it draws nothing), its sheet built, and its wrapper.
struct BenchMaterial
{
    BenchMaterial()
    {
        StartEngine();
        // Each material benchmark builds its own BenchMaterial, but the device and the shader
        // system are set up only for the first one.
        static bool s_ShaderSystem = []
        {
            // Static because the graphics layer keeps using the device after this constructor has
            // returned.
            static NullGfxDevice s_Device;
            SetGfxDevice(&s_Device);
            GetGraphicsCaps().shaderFlags[0] = true;
            Surfex::InitializeShaderSystem();
            // The builder is set before the first SetScript below, which hands over shader source
            // as text.
            Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
            return true;
        }();
        (void)s_ShaderSystem;
        shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(
            EngineString("Shader \"Bench/Paint\" { Properties { _Gloss (\"Gloss\", Float) = 0.5 "
                         "_Color (\"Main\", Color) = (1, 1, 1, 1) } SubShader { Pass { Cull Off } } }"));
        native = Kavra::Material::CreateMaterial(shader, 0);
        wrapper = static_cast<ke::Material*>(ScriptingWrapperForObject(native));
        // The IDs are resolved once here, so the benchmarks that set or get by ID time no name
        // look-up. The by-name pair does that work inside its loop.
        gloss = ShaderPropertyName::Init("_Gloss");
        color = ShaderPropertyName::Init("_Color");
        glossName = vantor::StringNew("_Gloss");
        // The struct's plain pointer lies in native memory, so the handle keeps the managed string
        // referenced until the destructor frees it.
        handle = vantor::HandleNew(glossName);
    }
    ~BenchMaterial()
    {
        vantor::HandleFree(handle);
        // The material goes before the shader that it was created from.
        DestroySingleObject(native);
        DestroySingleObject(shader);
    }
    // Sets the benchmark's error when the material has no sheet (the calls would measure a rebuild).
    bool Check(benchmark::State& state) const
    {
        if (native->GetPropertySheetIfBuilt() == nullptr)
            state.SkipWithError("the material has no property sheet");
        // On false the callers return before their timed loop, and BenchMaterial's destructor
        // still cleans up.
        return native->GetPropertySheetIfBuilt() != nullptr;
    }

    // The shader and the native material are owned here and destroyed together with the struct.
    // The wrapper only refers to the native material.
    Shader* shader = nullptr;
    Kavra::Material* native = nullptr;
    ke::Material* wrapper = nullptr;
    ShaderPropertyNameID gloss = -1;
    ShaderPropertyNameID color = -1;
    vantor::ManagedString* glossName = nullptr;
    vantor::GCHandle handle = 0;
};

// Checks that the timed loop resolved no internal-call name.
struct NoLookups
{
    // Has to be declared after the warm-up call, or the first resolution of the name would count
    // as a failure.
    explicit NoLookups(benchmark::State& s) : state(s), lookups(vantor::GetInternalCallLookupCount()) {}
    // The check runs at the end of the scope. Declared after the bench object, it is destroyed
    // first, so look-ups during that object's clean-up are not counted.
    ~NoLookups()
    {
        if (vantor::GetInternalCallLookupCount() != lookups)
            state.SkipWithError("a warm call looked its name up again");
    }
    benchmark::State& state;
    uint64_t lookups;
};

void BM_MaterialSetFloatDirect(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        bench.native->SetFloat(bench.gloss, value);
        // A running value instead of a constant. The internal-call version has the same addition,
        // so it weighs equally on both sides.
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatDirect);

void BM_MaterialSetFloatInternalCall(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    bench.wrapper->SetFloat(bench.gloss, 0.0f); // warm-up: resolves the name once
    float value = 0.0f;
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        bench.wrapper->SetFloat(bench.gloss, value);
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatInternalCall);

void BM_MaterialSetColorDirect(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    // The same components as in the internal-call version, so both sides store the same colours.
    ColorRGBAf value(0.5f, 0.25f, 0.125f, 1.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        bench.native->SetColor(bench.color, value);
        value.a += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetColorDirect);

void BM_MaterialSetColorInternalCall(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    ke::Color value{0.5f, 0.25f, 0.125f, 1.0f};
    // The first call resolves the name of the colour setter, which is a different internal call
    // from the float setter and needs its own warm-up.
    bench.wrapper->SetColor(bench.color, value);
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        bench.wrapper->SetColor(bench.color, value);
        value.a += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetColorInternalCall);

void BM_MaterialGetColorDirect(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        // The returned colour is handed to DoNotOptimize, so the read cannot be removed as unused.
        benchmark::DoNotOptimize(bench.native->GetColor(bench.color));
    }
}
BENCHMARK(BM_MaterialGetColorDirect);

void BM_MaterialGetColorInternalCall(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    // The getter has its own name to resolve, so it is called once before the look-up count is
    // taken.
    benchmark::DoNotOptimize(bench.wrapper->GetColor(bench.color));
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        benchmark::DoNotOptimize(bench.wrapper->GetColor(bench.color));
    }
}
BENCHMARK(BM_MaterialGetColorInternalCall);

// By name: the name's ID from its text each time, then the call.
void BM_MaterialSetFloatByNameDirect(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        // Unlike bench.gloss in the by-ID benchmark, the ID is worked out from the text in each
        // iteration, so the name look-up is part of the time.
        bench.native->SetFloat(ShaderPropertyName::Init("_Gloss"), value);
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatByNameDirect);

// Passes the managed string where the direct peer passes a C string. The string was made once in
// BenchMaterial, so its allocation is not timed.
void BM_MaterialSetFloatByNameInternalCall(benchmark::State& state)
{
    BenchMaterial bench;
    if (!bench.Check(state))
        return;
    // The overload that takes a name is warmed up itself, since warming the one that takes an ID
    // would not show that this path is resolved.
    bench.wrapper->SetFloat(bench.glossName, 0.0f);
    float value = 0.0f;
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        bench.wrapper->SetFloat(bench.glossName, value);
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatByNameInternalCall);

// A camera on a game object at (1, 2, -10), and its wrapper.
struct BenchCamera
{
    // Starts the engine itself, so a benchmark only has to declare a BenchCamera and call Check.
    BenchCamera()
    {
        StartEngine();
        gameObject = CreateGameObjectWithComponents("BenchCamera", "Transform", "Camera", nullptr);
        gameObject->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, -10.0f));
        native = gameObject->QueryComponent<::Camera>();
        wrapper = static_cast<ke::Camera*>(ScriptingWrapperForObject(native));
    }
    // The camera is a component of the game object and goes with it, so native and wrapper must
    // not be used afterwards.
    ~BenchCamera() { DestroyGameObjectHierarchy(*gameObject); }
    // Callers return on false, so the timed loops do not use a null camera or wrapper.
    bool Check(benchmark::State& state) const
    {
        if (native == nullptr || wrapper == nullptr)
            state.SkipWithError("no camera");
        return native != nullptr && wrapper != nullptr;
    }

    ::GameObject* gameObject = nullptr;
    ::Camera* native = nullptr;
    ke::Camera* wrapper = nullptr;
};

void BM_CameraFieldOfViewDirect(benchmark::State& state)
{
    BenchCamera bench;
    if (!bench.Check(state))
        return;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        // Reads the field of view from the engine camera. The wrapper version asks the same
        // camera, so the two differ only in the path taken.
        benchmark::DoNotOptimize(bench.native->GetFov());
    }
}
BENCHMARK(BM_CameraFieldOfViewDirect);

void BM_CameraFieldOfViewInternalCall(benchmark::State& state)
{
    BenchCamera bench;
    if (!bench.Check(state))
        return;
    benchmark::DoNotOptimize(bench.wrapper->get_fieldOfView());
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        benchmark::DoNotOptimize(bench.wrapper->get_fieldOfView());
    }
}
BENCHMARK(BM_CameraFieldOfViewInternalCall);

void BM_CameraWorldToScreenPointDirect(benchmark::State& state)
{
    BenchCamera bench;
    if (!bench.Check(state))
        return;
    Vector3f point(0.5f, 0.25f, 3.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.native);
        // Makes the compiler treat the point as changed in each pass, so the projection is
        // computed again instead of once before the loop.
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(bench.native->WorldToScreenPoint(point));
    }
}
BENCHMARK(BM_CameraWorldToScreenPointDirect);

void BM_CameraWorldToScreenPointInternalCall(benchmark::State& state)
{
    BenchCamera bench;
    if (!bench.Check(state))
        return;
    // The same coordinates as in the direct version. This form takes the point by address, so it
    // has to be a named variable.
    ke::Vector3 point{0.5f, 0.25f, 3.0f};
    benchmark::DoNotOptimize(ke::Camera::INTERNAL_CALL_WorldToScreenPoint(bench.wrapper, &point));
    NoLookups check(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.wrapper);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(ke::Camera::INTERNAL_CALL_WorldToScreenPoint(bench.wrapper, &point));
    }
}
BENCHMARK(BM_CameraWorldToScreenPointInternalCall);

// The screen host's width answer, installed as the player's start-up would.
int BenchScreenWidth()
{
    // Volatile forces a real load at each call. With a plain constant the compiler could fold the
    // answer and leave the direct side with almost nothing to do.
    static volatile int s_Width = 750;
    return s_Width;
}

// Both width benchmarks call this first, so each can run alone. Only the width function is
// assigned; the other members keep their initial values.
void InstallBenchScreen()
{
    StartEngine();
    ScreenHostFunctions screen;
    screen.width = &BenchScreenWidth;
    SetScreenHostFunctions(&screen);
}

// The host function table is fetched inside the loop, so the direct side pays for that access and
// for the indirect call.
void BM_ScreenWidthDirect(benchmark::State& state)
{
    InstallBenchScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetScreenHostFunctions().width());
}
BENCHMARK(BM_ScreenWidthDirect);

void BM_ScreenWidthInternalCall(benchmark::State& state)
{
    InstallBenchScreen();
    benchmark::DoNotOptimize(ke::Screen::get_width());
    NoLookups check(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Screen::get_width());
}
BENCHMARK(BM_ScreenWidthInternalCall);

// 3000 immediate-mode vertices a frame on the null device, directly and through GL.Vertex3.
constexpr int kVerticesPerFrame = 3000;

// Keeps a device that is already installed, such as the one from BenchMaterial, and otherwise
// installs its own. Which instance is used depends on the benchmarks that ran before; both are
// null devices.
GfxDevice& BenchDevice()
{
    static NullGfxDevice s_Device;
    if (!IsGfxDevicePresent())
        SetGfxDevice(&s_Device);
    return GetGfxDevice();
}

void BM_ImmediateVertexDirect(benchmark::State& state)
{
    StartEngine();
    GfxDevice& device = BenchDevice();
    // One iteration is a frame of 3000 vertices and no item count is set, so the reported time has
    // to be divided: 30 µs a frame is 10 ns a vertex.
    for (auto _ : state)
        for (int i = 0; i < kVerticesPerFrame; ++i)
        {
            benchmark::DoNotOptimize(&device);
            device.ImmediateVertex(float(i), 1.0f, 2.0f);
        }
}
BENCHMARK(BM_ImmediateVertexDirect);

void BM_GLVertex3InternalCall(benchmark::State& state)
{
    StartEngine();
    // Called for its effect only: GL.Vertex3 takes no device argument, so one has to be installed
    // before the first vertex.
    BenchDevice();
    // One extra vertex as warm-up, sent before the count is taken and outside the timed frames.
    ke::GL::Vertex3(0.0f, 0.0f, 0.0f);
    NoLookups check(state);
    for (auto _ : state)
        for (int i = 0; i < kVerticesPerFrame; ++i)
            ke::GL::Vertex3(float(i), 1.0f, 2.0f);
}
BENCHMARK(BM_GLVertex3InternalCall);

// The plain main reports times only, without a ratio table, so each wrapper benchmark has to be
// compared by hand with its direct peer.
BENCHMARK_MAIN();
