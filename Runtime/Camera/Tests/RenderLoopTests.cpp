// The render loop headless: queue building and the sort orders as tables, camera renderables, the
// forward loop's "ALWAYS" passes, and one camera's render traced on the recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace cameratest;

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// A renderer outside any component: its materials, layer, bounds and sort inputs are set directly; a draw
// logs its name, subset and what the device holds at that moment.
class FakeRenderer : public BaseRenderer
{
public:
    explicit FakeRenderer(std::string n) : BaseRenderer(kRendererMesh), name(std::move(n)) {}
    void Render(int subsetIndex, const ChannelAssignments&) override
    {
        std::string line = "draw " + name + " " + std::to_string(subsetIndex);
        if (onDraw)
            line += onDraw();
        Log().push_back(line);
    }
    void UpdateTransformInfo() override
    {
        TransformInfo& info = GetTransformInfoForWriting();
        info.worldMatrix.SetIdentity();
        info.worldMatrix(0, 3) = centre.x;
        info.worldMatrix(1, 3) = centre.y;
        info.worldMatrix(2, 3) = centre.z;
        info.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        info.invScale = invScale;
    }
    int GetLayer() const override { return layer; }
    float GetSortingDepthBias() const override { return bias; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Kavra::Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    int GetStaticBatchIndex() const override { return staticBatch; }
    uint16_t GetDistanceSortingOrder() const override { return distanceOrder; }
    void SetSceneHandle(SceneHandle h) override { handle = h; }
    SceneHandle GetSceneHandle() const override { return handle; }

    std::string name;
    std::vector<PPtr<Kavra::Material>> materials;
    int layer = 0;
    Vector3f centre{0, 0, 0};
    float invScale = 1.0f;
    float bias = 0.0f;
    int staticBatch = 0;
    uint16_t distanceOrder = 0;
    SceneHandle handle = kInvalidSceneHandle;
    std::function<std::string()> onDraw;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.GetPtr()[i] != b.GetPtr()[i])
            return false;
    return true;
}

const char* const kTransparentShader =
    "Shader \"Test/Transparent\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Color (1,1,1,1) } } }";
const char* const kTwoPassShader = "Shader \"Test/TwoPass\" { SubShader { Pass { Color (1,1,1,1) } Pass { Color "
                                   "(1,1,1,1) } Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }";

// Logs the camera callbacks its game object receives (standing in as class 75, which the camera tests
// do not use otherwise).
class CallbackRecorder : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = ClassID::ConstantForce;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<CallbackRecorder>(); }
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kPreRender, [](Object*, int, MessageData&) { Log().push_back("OnPreRender"); },
            0);
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kPostRender, [](Object*, int, MessageData&) { Log().push_back("OnPostRender"); },
            0);
    }
    CallbackRecorder(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class RenderLoopTest : public CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterShaderClasses();
        RegisterClassCallbacksOf<QualitySettings>();
        RegisterClassCallbacks(CallbackRecorder::kClassID, &CallbackRecorder::RegisterClass,
                               &CallbackRecorder::InitializeClass, nullptr, nullptr);
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        Log().clear();
        // A device that runs fixed-function passes at shader level 30 (the forward path).
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        shell.screenWidth = 64;
        shell.screenHeight = 64;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        // The pipeline steps of the renderer scene and culling and the camera frame, as the player installs
        // them.
        CreateRendererScene();
        manager->SetWindowRect(Rectf{0, 0, 64, 64});
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        for (FakeRenderer* renderer : renderers)
        {
            if (renderer->handle != kInvalidSceneHandle && GetRendererScenePtr() != nullptr)
                GetRendererScene().RemoveRenderer(renderer->handle);
            delete renderer;
        }
        renderers.clear();
        Surfex::SetShaderBuilder(nullptr);
        CameraTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
        Log().clear();
    }

    Shader* MakeShader(const char* text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        ScopedLogCapture log;
        shader->SetScript(EngineString(text));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
        return shader;
    }
    Kavra::Material* MakeMaterial(Shader* shader, int customQueue = -1)
    {
        Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
        material->SetCustomRenderQueue(customQueue);
        return material;
    }
    FakeRenderer& MakeRenderer(const char* name, std::vector<Kavra::Material*> materials,
                               const Vector3f& centre = Vector3f(0, 0, 5), bool inScene = false)
    {
        auto* renderer = new FakeRenderer(name);
        for (Kavra::Material* m : materials)
            renderer->materials.push_back(PPtr<Kavra::Material>(m));
        renderer->centre = centre;
        renderers.push_back(renderer);
        if (inScene)
            renderer->handle = GetRendererScene().AddRenderer(*renderer);
        return *renderer;
    }
    // A camera at the origin looking along +z.
    Camera& MakeViewCamera(const char* name = "Main")
    {
        Camera& camera = MakeCamera(name);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetRenderingPath(1);
        camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        return camera;
    }
    // Visible nodes of the renderers, in order, for the loop's queue building.
    static void FillNodes(CullResults& results, const std::vector<FakeRenderer*>& list)
    {
        for (FakeRenderer* renderer : list)
        {
            VisibleNode& node = results.nodes.push_back();
            node.renderer = renderer;
            node.SetTransformInfo(renderer->GetTransformInfo());
        }
    }
    static std::string Describe(const RenderObjectList& list)
    {
        std::string text;
        for (const RenderObject& o : list)
            text += static_cast<FakeRenderer*>(o.node->renderer)->name + "/" + std::to_string(o.materialIndex) + ":" +
                    std::to_string(o.queue) + " ";
        return text;
    }

    RenderSettings* settings = nullptr;
    std::vector<FakeRenderer*> renderers;
};

// Slots split at queue 2500; an empty slot draws with the default material; a node of zero scale is left
// out; the depth bias lowers the sort distance.
TEST_F(RenderLoopTest, QueuesSplitAtTwentyFiveHundredWithDefaultMaterialsForEmptySlots)
{
    Shader* opaque = MakeShader(kOpaqueShader);
    Shader* transparent = MakeShader(kTransparentShader);
    Kavra::Material* a = MakeMaterial(opaque);
    Kavra::Material* b = MakeMaterial(transparent);
    FakeRenderer& first = MakeRenderer("R1", {a, nullptr, b}, Vector3f(0, 0, 5));
    FakeRenderer& second = MakeRenderer("R2", {MakeMaterial(opaque, 2500), MakeMaterial(opaque, 2501)},
                                        Vector3f(3, 0, 4));
    second.bias = 2.0f;
    FakeRenderer& flat = MakeRenderer("Flat", {a});
    flat.invScale = std::numeric_limits<float>::infinity();
    FakeRenderer& nan = MakeRenderer("NaN", {a});
    nan.invScale = std::numeric_limits<float>::quiet_NaN();

    Camera& camera = MakeViewCamera();
    CullResults results;
    FillNodes(results, {&first, &second, &flat, &nan});
    RenderLoop& loop = camera.GetRenderLoop();
    loop.Prepare(results, false);
    loop.BuildQueues();
    EXPECT_EQ(Describe(loop.opaqueObjects), "R1/0:2000 R1/1:2000 R2/0:2500 ");
    EXPECT_EQ(Describe(loop.transparentObjects), "R1/2:3000 R2/1:2501 ");
    EXPECT_EQ(loop.opaqueObjects[1].material, Kavra::Material::GetDefaultMaterial());
    // Perspective sort (mode 0): minus the squared distance, minus the bias; the view depth negated.
    EXPECT_FLOAT_EQ(loop.opaqueObjects[0].sortDistance, -25.0f);
    EXPECT_FLOAT_EQ(loop.opaqueObjects[2].sortDistance, -25.0f - 2.0f);
    // Camera space looks down -z: the view depth of a point 4 ahead is -4.
    EXPECT_FLOAT_EQ(loop.opaqueObjects[2].negViewDepth, 4.0f);
    EXPECT_EQ(loop.opaqueObjects[0].shader, opaque);
    EXPECT_EQ(loop.opaqueObjects[0].subShaderIndex, -1);

    // Sort mode 2 sorts by view depth.
    camera.SetTransparencySortMode(2);
    loop.Prepare(results, false);
    loop.BuildQueues();
    EXPECT_FLOAT_EQ(loop.opaqueObjects[0].sortDistance, -5.0f);
    EXPECT_FLOAT_EQ(loop.opaqueObjects[2].sortDistance, -4.0f - 2.0f);
    // The lists keep their capacity from render to render.
    EXPECT_GE(loop.opaqueObjects.capacity(), 3u);
}

// With a replacement shader: an empty tag takes sub-shader 0; a tag the material's shader lacks, or whose
// value the replacement has no sub-shader for, leaves the slot out silently.
TEST_F(RenderLoopTest, ReplacementTagsPickSubShadersOrSkipSlotsSilently)
{
    Shader* replacement = MakeShader("Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\"=\"Other\" } Pass "
                                     "{ } } SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } } }");
    Kavra::Material* tagged = MakeMaterial(MakeShader(kOpaqueShader));
    Kavra::Material* untagged = MakeMaterial(MakeShader(kTransparentShader));
    Kavra::Material* unmatched = MakeMaterial(MakeShader(
        "Shader \"Test/Cutout\" { SubShader { Tags { \"RenderType\"=\"TransparentCutout\" } Pass { } } }"));
    FakeRenderer& renderer = MakeRenderer("R", {tagged, untagged, unmatched});
    Camera& camera = MakeViewCamera();
    CullResults results;
    FillNodes(results, {&renderer});
    results.replacementShader = replacement;
    results.replacementTagID = Surfex::GetShaderTagID("RenderType");
    results.replacementTagSet = true;
    RenderLoop& loop = camera.GetRenderLoop();
    ScopedLogCapture log;
    loop.Prepare(results, false);
    loop.BuildQueues();
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_EQ(loop.opaqueObjects.size(), 1u);
    EXPECT_EQ(loop.opaqueObjects[0].subShaderIndex, 1);
    EXPECT_EQ(loop.opaqueObjects[0].shader, replacement);
    EXPECT_EQ(loop.opaqueObjects[0].material, tagged);
    EXPECT_TRUE(loop.transparentObjects.empty());

    // Without a tag every slot takes sub-shader 0 and the replacement's queue, whatever its own shader's.
    results.replacementTagSet = false;
    loop.Prepare(results, false);
    loop.BuildQueues();
    EXPECT_TRUE(loop.transparentObjects.empty());
    ASSERT_EQ(loop.opaqueObjects.size(), 3u);
    EXPECT_EQ(loop.opaqueObjects[1].subShaderIndex, 0);
    EXPECT_EQ(loop.opaqueObjects[1].queue, 2000);
}

// The sort orders, one row per key: two objects differing in that key only (and in their index, which
// would put them the other way round), and which of them the order puts first.
TEST_F(RenderLoopTest, SortOrdersFollowTheirKeyTables)
{
    // A with the lower instance ID of each pair.
    Shader* shaderA = MakeShader(kOpaqueShader);
    Shader* shaderB = MakeShader(kOpaqueShader);
    if (shaderB->GetInstanceID() < shaderA->GetInstanceID())
        std::swap(shaderA, shaderB);
    Kavra::Material* materialA = MakeMaterial(shaderA);
    Kavra::Material* materialB = MakeMaterial(shaderA);
    if (materialB->GetInstanceID() < materialA->GetInstanceID())
        std::swap(materialA, materialB);
    auto base = [&] {
        RenderObject o{};
        o.material = materialA;
        o.shader = shaderA;
        o.queue = 2000;
        o.lightmapIndex = 255;
        return o;
    };
    struct Row
    {
        const char* key;
        PassSortOrder order;
        std::function<void(RenderObject&, RenderObject&, uint32_t&, uint32_t&)> make;
        bool firstWins; // whether object 0 sorts first (object 1 has the lower index otherwise)
    };
    auto layer = [](RenderObject& o, int16_t layerValue, int16_t order) {
        o.sortingKey = int32_t(uint32_t(uint16_t(layerValue)) | (uint32_t(uint16_t(order)) << 16));
    };
    const std::vector<Row> rows = {
        {"signed sorting layer", kSortForwardOpaque, [&](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { layer(a, -1, 0); layer(b, 1, 0); }, true},
        {"signed sorting order", kSortForwardOpaque, [&](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { layer(a, 0, -3); layer(b, 0, 2); }, true},
        {"queue", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.queue = 1000; b.queue = 2000; }, true},
        {"first pass first", kSortForwardOpaque, [](RenderObject&, RenderObject&, uint32_t& fa, uint32_t&) { fa |= kPassEntryFirstPass; }, true},
        {"lightmap up", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.lightmapIndex = 1; b.lightmapIndex = 2; }, true},
        {"static batch down (forward)", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.staticBatchIndex = 9; b.staticBatchIndex = 3; }, true},
        {"static batch up (vertex-lit)", kSortVertexLitOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.staticBatchIndex = 3; b.staticBatchIndex = 9; }, true},
        {"material index when not batched", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.materialIndex = 0; b.materialIndex = 1; }, true},
        {"material index ignored when batched", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.staticBatchIndex = b.staticBatchIndex = 5; a.materialIndex = 0; b.materialIndex = 1; }, false},
        {"shader ID", kSortForwardOpaque, [&](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.shader = shaderA; b.shader = shaderB; }, true},
        {"no shader key (vertex-lit)", kSortVertexLitOpaque, [&](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.shader = shaderA; b.shader = shaderB; }, false},
        {"material ID", kSortForwardOpaque, [&](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.material = materialA; b.material = materialB; }, true},
        {"pass number", kSortForwardOpaque, [](RenderObject&, RenderObject&, uint32_t& fa, uint32_t& fb) { fa |= 1; fb |= 2; }, true},
        {"opaque: nearer first", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.sortDistance = -1; b.sortDistance = -9; }, true},
        {"opaque: higher distance order first", kSortForwardOpaque, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.distanceSortingOrder = 7; b.distanceSortingOrder = 2; }, true},
        {"transparent: farther first", kSortForwardTransparent, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.sortDistance = -9; b.sortDistance = -1; }, true},
        {"transparent: lower distance order first", kSortForwardTransparent, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.distanceSortingOrder = 2; b.distanceSortingOrder = 7; }, true},
        {"transparent: distance before lightmap", kSortForwardTransparent, [](RenderObject& a, RenderObject& b, uint32_t&, uint32_t&) { a.sortDistance = -9; b.sortDistance = -1; a.lightmapIndex = 5; b.lightmapIndex = 1; }, true},
        {"object index closes the order", kSortForwardOpaque, [](RenderObject&, RenderObject&, uint32_t&, uint32_t&) {}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        RenderObjectList list(kMemTempAlloc);
        RenderObject a = base(), b = base();
        uint32_t fa = 0, fb = 0;
        row.make(a, b, fa, fb);
        // b is object 0 and a object 1: index order alone would put b first.
        list.push_back(b);
        list.push_back(a);
        PassEntry entries[2] = {MakePassEntry(0, fb), MakePassEntry(1, fa)};
        SortPassEntries(list, entries, 2, row.order);
        EXPECT_EQ(PassEntryObject(entries[0]), row.firstWins ? 1u : 0u);
    }
}

// The packed-key sort (entries in object order, varying keys within 64 bits) and the comparison sort
// (the same entries shuffled) give the same order, for every order. The lists are made to pack each way:
// every varying field by its differing bits; some fields only by their offset from the minimum (values
// either side of a power of two: sorting keys -1 and 0, static batches -1 to 1); and not at all (lightmap
// indices over 16 bits and distances over many exponents), where both are the comparison sort.
TEST_F(RenderLoopTest, PackedAndComparedSortsAgree)
{
    Shader* shaders[3] = {MakeShader(kOpaqueShader), MakeShader(kOpaqueShader), MakeShader(kOpaqueShader)};
    std::vector<Kavra::Material*> materials;
    for (Shader* shader : shaders)
        for (int i = 0; i < 3; ++i)
            materials.push_back(MakeMaterial(shader));
    struct Row
    {
        const char* name;
        bool signedKeys;
        bool wideKeys;
    };
    const Row rows[] = {
        {"differing bits", false, false},
        {"offsets from the minimum", true, false},
        {"too wide to pack", true, true},
    };
    for (const Row& row : rows)
    {
        uint32_t seed = 99u;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        RenderObjectList list(kMemTempAlloc);
        std::vector<PassEntry> entries;
        for (uint32_t i = 0; i < 300; ++i)
        {
            RenderObject o{};
            o.material = materials[next(uint32_t(materials.size()))];
            o.shader = o.material->GetShader();
            o.queue = int16_t(1990 + next(3) * 10);
            o.lightmapIndex = uint16_t(row.wideKeys ? next(65536) : next(3));
            if (row.signedKeys)
                o.staticBatchIndex = next(4) == 0 ? int32_t(next(3)) - 1 : 0;
            else
                o.staticBatchIndex = next(4) == 0 ? int32_t(next(3)) : 0;
            o.materialIndex = uint16_t(next(2));
            // One exponent keeps the distances' key narrow; the wide list spreads them over many.
            o.sortDistance = row.wideKeys ? -std::ldexp(1.0f + float(next(1000)) * 0.001f, int(next(40)) - 20)
                                               : -1.0f - float(next(4)) * 0.25f;
            o.distanceSortingOrder = uint16_t(next(2));
            o.sortingKey = row.signedKeys ? int32_t(next(2)) - 1 : int32_t(next(2)) << 16;
            list.push_back(o);
            const uint32_t passes = 1 + next(2);
            for (uint32_t p = 0; p < passes; ++p)
                entries.push_back(MakePassEntry(i, p | (p == 0 ? kPassEntryFirstPass : 0u) |
                                                       (passes == 2 ? kPassEntryMultiPass : 0u)));
        }
        for (PassSortOrder order :
             {kSortForwardOpaque, kSortForwardTransparent, kSortVertexLitOpaque, kSortVertexLitTransparent})
        {
            std::vector<PassEntry> packed = entries;
            SortPassEntries(list, packed.data(), packed.size(), order);
            std::vector<PassEntry> compared = entries;
            for (size_t i = compared.size(); i > 1; --i)
                std::swap(compared[i - 1], compared[next(uint32_t(i))]);
            SortPassEntries(list, compared.data(), compared.size(), order);
            EXPECT_EQ(packed, compared) << row.name << ", order " << int(order);
            EXPECT_NE(packed, entries) << row.name << ", order " << int(order);
        }
    }
}

TEST_F(RenderLoopTest, ForwardPassFilterTable)
{
    struct Row
    {
        uint32_t quality, required;
        int mode;
        bool lightmapped, rgbm, fallback, addLights, expected;
    };
    const Row rows[] = {
        {0, 0, 0, false, false, false, false, true},  {0, 1, 0, false, false, false, false, false},
        {1, 1, 0, false, false, false, false, true},  {0, 0, 4, false, false, false, false, true},
        {0, 0, 5, false, false, false, false, false}, {0, 0, 5, false, false, false, true, true},
        {0, 0, 1, false, false, false, false, false}, {0, 0, 1, false, false, true, false, true},
        {0, 0, 1, true, false, true, false, false},   {0, 0, 2, true, false, true, false, true},
        {0, 0, 2, true, true, true, false, false},    {0, 0, 3, true, true, true, false, true},
        {0, 0, 3, false, true, true, false, false},   {0, 0, 4, false, false, true, false, false},
        {0, 0, 0, true, false, true, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ForwardPassApplies(r.quality, r.required, r.mode, r.lightmapped, r.rgbm, r.fallback, r.addLights),
                  r.expected)
            << r.mode << " " << r.required << " " << r.lightmapped << r.rgbm << r.fallback << r.addLights;
}

// Two "ALWAYS" passes and the "FORWARDBASE" pass listed; bit 24 on the first, bit 25 on all.
TEST_F(RenderLoopTest, TheForwardLoopListsTheAlwaysAndBasePasses)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kTwoPassShader));
    FakeRenderer& renderer = MakeRenderer("R", {material});
    Camera& camera = MakeViewCamera();
    CullResults results;
    FillNodes(results, {&renderer});
    RenderLoop& loop = camera.GetRenderLoop();
    loop.Prepare(results, false);
    loop.BuildQueues();
    DynamicArray<PassEntry> entries(kMemTempAlloc);
    DynamicArray<int> subShaders(kMemTempAlloc);
    ListForwardPasses(loop.opaqueObjects, true, entries, subShaders);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<uint32_t> flags;
    for (const PassEntry entry : entries)
        flags.push_back(PassEntryFlags(entry));
    std::sort(flags.begin(), flags.end());
    EXPECT_EQ(flags, (std::vector<uint32_t>{1u | kPassEntryMultiPass, 0x402u | kPassEntryMultiPass,
                                            0u | kPassEntryFirstPass | kPassEntryMultiPass}));
    EXPECT_EQ(subShaders[0], 0);
}

TEST_F(RenderLoopTest, LODFadeKeywordIsOffOnlyAtExactlyPoint999)
{
    const int keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    for (const float fade : {0.0f, 0.5f, 0.999f, 1.0f})
    {
        SetObjectScaleAndLODFade(device, fade, 0.5f);
        EXPECT_EQ(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), keyword), fade != 0.999f) << fade;
        EXPECT_EQ(device.GetBuiltinParamValues().scale, Vector4f(0, 0, fade, 0.5f));
    }
    DisableShaderKeyword(GetGlobalShaderKeywords(), keyword);
}

class RecordingRenderable : public CameraRenderable
{
public:
    explicit RecordingRenderable(std::string n) : name(std::move(n)) {}
    void RenderRenderable(const CullResults&) override { Log().push_back("renderable " + name); }
    std::string name;
};

// One frame of a forward camera: renderables at their queue positions, once each; the skybox between the
// lists; the draw state of every "ALWAYS" pass.
TEST_F(RenderLoopTest, AForwardFrameDrawsEachObjectAndRenderableOnceInQueueOrder)
{
    Shader* opaque = MakeShader(kOpaqueShader);
    Kavra::Material* geometry = MakeMaterial(opaque);
    Kavra::Material* overlay = MakeMaterial(opaque, 3500);
    FakeRenderer& nearer = MakeRenderer("Near", {geometry}, Vector3f(0, 0, 3), true);
    MakeRenderer("Far", {geometry}, Vector3f(0, 0, 8), true);
    MakeRenderer("Overlay", {overlay}, Vector3f(0, 0, 4), true);
    const int sh = [] {
        int index = -1;
        FindBuiltinVector("kavra_SHAr", index);
        return index;
    }();
    nearer.onDraw = [&] {
        const Vector4f v = device.GetBuiltinParamValues().GetVector(sh);
        return std::string(" sh ") + std::to_string(int(v.x + v.y + v.z + v.w)) + " lodfade " +
               std::to_string(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), GetShaderKeywordIndex("ENABLE_LOD_FADE")));
    };
    RecordingRenderable early("1000"), middle("2000"), late("3000"), last("4500");
    manager->AddCameraRenderable(&early, 1000);
    manager->AddCameraRenderable(&middle, 2000);
    manager->AddCameraRenderable(&late, 3000);
    manager->AddCameraRenderable(&last, 4500);
    MakeViewCamera();
    // The recording device keeps no viewport: the camera's clear takes the clear shader's path.
    FakeClearShader clear(8);
    OverrideClearShaderForTests(&clear);
    device.ClearCalls();
    manager->RenderCameras();
    EXPECT_EQ(clear.appliedPasses, std::vector<int>{7});
    EXPECT_EQ(Log(), (std::vector<std::string>{"renderable 1000", "renderable 2000", "draw Near 0 sh 0 lodfade 1",
                                               "draw Far 0", "renderable 3000", "draw Overlay 0", "renderable 4500"}));
    const std::string calls = device.GetCallText();
    EXPECT_NE(calls.find("ImmediateColor(0.25, 0.5, 0.75, 1)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SetScissorRect((0, 0, 64, 64))"), std::string::npos);
    EXPECT_NE(calls.find("DisableLights(0)"), std::string::npos);
    EXPECT_NE(calls.find("SetAmbient((0.1, 0.1, 0.1, 0.5))"), std::string::npos);
    for (RecordingRenderable* r : {&early, &middle, &late, &last})
        manager->RemoveCameraRenderable(r);
}

// The callbacks of one render in order, and a render started from inside the same camera's render.
TEST_F(RenderLoopTest, ARenderFromInsideTheSameCameraIsRefusedWithAWarning)
{
    FakeRenderer& renderer = MakeRenderer("R", {MakeMaterial(MakeShader(kOpaqueShader))}, Vector3f(0, 0, 5), true);
    Camera& camera = MakeViewCamera();
    int nested = 0;
    ScopedLogCapture log;
    renderer.onDraw = [&] {
        if (nested++ == 0)
        {
            CullResults inner;
            inner.culled = 1;
            camera.Render(inner, 2);
        }
        return std::string();
    };
    manager->RenderCameras();
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0"}));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.All().find("Attempting to render from a camera that is currently rendering. Create a copy of the "
                             "camera (Camear.CopyFrom) if you wish to do this."),
              std::string::npos);
    EXPECT_FALSE(camera.IsRendering());
}

// The built-in camera values after the camera's set-up.
TEST_F(RenderLoopTest, SetupRenderWritesTheCameraValues)
{
    Camera& camera = MakeViewCamera();
    camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    camera.SetupRender(kRenderFlagSetupTarget);
    auto vec = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index));
        return device.GetBuiltinParamValues().GetVector(index);
    };
    EXPECT_EQ(vec("_WorldSpaceCameraPos"), Vector4f(1, 2, 3, 0));
    EXPECT_EQ(vec("_ProjectionParams"), Vector4f(1, 0.5f, 100, 0.01f));
    const Vector4f screen = vec("_ScreenParams");
    EXPECT_FLOAT_EQ(screen.x, 64.0f);
    EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / 64.0f);
    const Vector4f z = vec("_ZBufferParams");
    EXPECT_FLOAT_EQ(z.x, 1.0f - 200.0f);
    EXPECT_FLOAT_EQ(z.y, 200.0f);
    EXPECT_FLOAT_EQ(z.w, 2.0f);
    EXPECT_EQ(vec("kavra_ColorSpaceGrey"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    // Without a time manager the delta times clamp to their lower bound.
    EXPECT_FLOAT_EQ(vec("kavra_DeltaTime").x, 0.005f);
    EXPECT_FLOAT_EQ(vec("kavra_DeltaTime").y, 200.0f);
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), camera.GetWorldToCameraMatrix()));
    EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), camera.GetProjectionMatrix()));
}

// The clear-flags table: 1 and 2 clear everything, 3 depth and stencil, 4 nothing; colour only keeps
// the colour bit.
TEST_F(RenderLoopTest, ClearFlagsTable)
{
    Camera& camera = MakeViewCamera();
    struct Row
    {
        uint32_t flags;
        bool colourOnly;
        const char* expected;
    };
    const Row rows[] = {{1, false, "Clear(7,"}, {2, false, "Clear(7,"}, {3, false, "Clear(6,"}, {4, false, ""},
                        {9, false, "Clear(7,"}, {3, true, ""},          {2, true, "Clear(1,"}};
    for (const Row& row : rows)
    {
        camera.SetClearFlags(row.flags);
        device.ClearCalls();
        camera.Clear(row.colourOnly);
        const std::string calls = device.GetCallText();
        if (row.expected[0] == '\0')
        {
            EXPECT_EQ(calls.find("Clear("), std::string::npos) << row.flags << "\n" << calls;
        }
        else
        {
            EXPECT_NE(calls.find(row.expected), std::string::npos) << row.flags << "\n" << calls;
        }
        // Through the scissor, which is off again afterwards.
        if (row.expected[0] != '\0')
        {
            EXPECT_LT(calls.find("SetScissorRect"), calls.find("DisableScissor"));
        }
    }
    // In linear space the background's r, g, b are linearised.
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    SetManagerPtrInContext(ManagerContext::kPlayerSettings,
                           Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    SetLinearRenderingSupportQuery([] { return true; });
    SetColorSpaceSettingReader([](Object&) { return 1; });
    device.ClearCalls();
    camera.Clear(false);
    EXPECT_NE(device.GetCallText().find("Clear(7, (0.214041, 0.214041, 0.214041, 0.5), 1, 0)"), std::string::npos)
        << device.GetCallText();
    SetColorSpaceSettingReader(nullptr);
    SetLinearRenderingSupportQuery(nullptr);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
}

// A script's explicit render of a disabled camera renders fully, inside a frame it begins and ends, and
// puts the device state back.
TEST_F(RenderLoopTest, StandaloneRenderSavesAndRestoresAndBeginsItsFrame)
{
    MakeRenderer("R", {MakeMaterial(MakeShader(kOpaqueShader))}, Vector3f(0, 0, 5), true);
    Camera& camera = MakeViewCamera();
    camera.SetEnabled(false);
    Matrix4x4f view;
    view.SetIdentity();
    view(0, 3) = 7.0f;
    device.SetViewMatrix(view);
    device.SetViewport(GfxRect{1, 2, 3, 4});
    device.ClearCalls();
    camera.StandaloneRender(2, nullptr, "");
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0"}));
    const std::vector<std::string>& calls = device.GetCalls();
    // Saved (viewport first) before the frame begins, restored before it ends, the frame ended last.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("GetViewport", 0), 0u);
    const auto begin = std::find(calls.begin(), calls.end(), "BeginFrame()");
    const auto firstTarget = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("SetRenderTargets(", 0) == 0;
    });
    EXPECT_LT(begin, firstTarget);
    EXPECT_EQ(calls.back(), "EndFrame()");
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), view));

    // Inside a frame no second one is begun; flag 8 saves and restores nothing.
    device.BeginFrame();
    device.ClearCalls();
    camera.StandaloneRender(2 | kRenderFlagDontRestoreState, nullptr, "");
    EXPECT_EQ(std::count(device.GetCalls().begin(), device.GetCalls().end(), "BeginFrame()"), 0);
    EXPECT_EQ(std::count(device.GetCalls().begin(), device.GetCalls().end(), "EndFrame()"), 0);
    EXPECT_NE(device.GetCalls().front().rfind("GetViewport", 0), 0u);
    device.EndFrame();
}

TEST_F(RenderLoopTest, RenderToCubemapRefusesAFlatTextureAndAnUnsupportedDevice)
{
    Camera& camera = MakeViewCamera();
    RenderTexture& flat = MakeRenderTexture(16, 16);
    ScopedLogCapture log;
    EXPECT_FALSE(camera.RenderToCubemap(&flat, 63));
    EXPECT_NE(log.All().find("Render texture must be a cubemap"), std::string::npos);
    EXPECT_FALSE(camera.RenderToCubemap(nullptr, 63));
    // A cube texture on a device without cube rendering: false, nothing changed.
    flat.Release();
    flat.SetDimension(4);
    GetGraphicsCaps().hasRenderToCubemap = false;
    EXPECT_FALSE(camera.RenderToCubemap(&flat, 63));
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
}

// The skybox: none for clear flags other than 1 or without a material; the camera's enabled Skybox
// before the render settings'; a six-pass material draws six quads, another pass count the whole cube
// per pass.
TEST_F(RenderLoopTest, SkyboxMaterialChoiceAndPassCounts)
{
    Camera& camera = MakeViewCamera();
    camera.SetClearFlags(kCameraClearSkybox);
    device.ClearCalls();
    camera.RenderSkybox();
    EXPECT_EQ(device.GetCallText().find("Immediate"), std::string::npos);

    Kavra::Material* scene = MakeMaterial(MakeShader("Shader \"Test/Sky2\" { SubShader { Pass { } Pass { } } }"));
    settings->SetSkyboxMaterial(scene);
    EXPECT_EQ(camera.GetSkyboxMaterial(), scene);
    auto* skybox = static_cast<Skybox*>(AddComponent(camera.GetGameObject(), ClassID::Skybox, nullptr, nullptr));
    ASSERT_NE(skybox, nullptr);
    Kavra::Material* own = MakeMaterial(MakeShader(
        "Shader \"Test/Sky6\" { SubShader { Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }"));
    skybox->SetMaterial(own);
    EXPECT_EQ(camera.GetSkyboxMaterial(), own);
    skybox->SetEnabled(false);
    EXPECT_EQ(camera.GetSkyboxMaterial(), scene);

    device.ClearCalls();
    camera.RenderSkybox();
    std::string calls = device.GetCallText();
    size_t begins = 0;
    for (size_t at = calls.find("ImmediateBegin"); at != std::string::npos; at = calls.find("ImmediateBegin", at + 1))
        ++begins;
    EXPECT_EQ(begins, 2u) << calls;

    camera.SetClearFlags(kCameraClearSolidColor);
    device.ClearCalls();
    camera.RenderSkybox();
    EXPECT_EQ(device.GetCallText().find("Immediate"), std::string::npos);
}

TEST_F(RenderLoopTest, SkyboxMatricesForBothProjections)
{
    Camera& camera = MakeViewCamera();
    camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);
    Matrix4x4f world, projection, current;
    current.SetIdentity();
    GetSkyboxMatrices(camera, current, world, projection);
    EXPECT_FLOAT_EQ(world(0, 0), 1000.0f);
    EXPECT_FLOAT_EQ(world(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(projection(2, 2), -0.999999f);
    EXPECT_FLOAT_EQ(projection(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(projection(2, 3), -1.999999f * 0.003f);
    EXPECT_FLOAT_EQ(projection(0, 0), camera.GetProjectionWithNear(0.003f)(0, 0));
    camera.SetOrthographic(true);
    GetSkyboxMatrices(camera, current, world, projection);
    EXPECT_FLOAT_EQ(projection(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(projection(2, 2), -0.999999f);
    EXPECT_FLOAT_EQ(projection(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(projection(2, 3), -1.999999f * 0.003f);
    EXPECT_FLOAT_EQ(projection(3, 3), 1.0f);
}
} // namespace

namespace
{
class InvalidDevice : public GfxDeviceRecorder
{
public:
    bool IsValidState() override { return false; }
};

// A device that is not in a valid state: the explicit render and the cube render end the frame they
// began and draw nothing; the cube render leaves the camera's settings as they were and answers false.
TEST_F(RenderLoopTest, AnInvalidDeviceDrawsNothingInExplicitAndCubeRenders)
{
    MakeRenderer("R", {MakeMaterial(MakeShader(kOpaqueShader))}, Vector3f(0, 0, 5), true);
    Camera& camera = MakeViewCamera();
    GetGraphicsCaps().hasRenderToCubemap = true;
    RenderTexture& cube = MakeRenderTexture(16, 16);
    cube.Release();
    cube.SetDimension(4);
    InvalidDevice invalid;
    SetGfxDevice(&invalid);
    camera.StandaloneRender(2, nullptr, "");
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(std::count(invalid.GetCalls().begin(), invalid.GetCalls().end(), "EndFrame()"), 1);
    invalid.ClearCalls();
    EXPECT_FALSE(camera.RenderToCubemap(&cube, 63));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(std::count(invalid.GetCalls().begin(), invalid.GetCalls().end(), "EndFrame()"), 1);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_TRUE(camera.IsImplicitAspect());
    SetGfxDevice(&device);
}

// Face mask 63 renders the six faces in order +X, -X, +Y, -Y, +Z, -Z, each seeing the renderer in its
// direction; mask 0 renders nothing; both put the camera's settings back.
TEST_F(RenderLoopTest, RenderToCubemapRendersTheMaskedFacesInOrder)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kOpaqueShader));
    Camera& camera = MakeViewCamera();
    camera.SetEnabled(false);
    const Vector3f p(0, 0, 5);
    camera.GetGameObject().GetTransform().SetLocalPosition(p);
    std::vector<std::string> faces;
    const char* const names[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    const Vector3f directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        FakeRenderer& r = MakeRenderer(names[i], {material},
                                       Vector3f(p.x + directions[i].x * 5, p.y + directions[i].y * 5,
                                                p.z + directions[i].z * 5),
                                       true);
        r.onDraw = [&faces, &camera, &r] {
            faces.push_back(std::to_string(camera.GetCurrentCubemapFace()) + " " + r.name);
            return std::string();
        };
    }
    GetGraphicsCaps().hasRenderToCubemap = true;
    RenderTexture& cube = MakeRenderTexture(16, 16);
    cube.Release();
    cube.SetDimension(4);
    EXPECT_TRUE(camera.RenderToCubemap(&cube, 0));
    EXPECT_TRUE(faces.empty());
    EXPECT_TRUE(camera.RenderToCubemap(&cube, 63));
    EXPECT_EQ(faces, (std::vector<std::string>{"0 +X", "1 -X", "2 +Y", "3 -Y", "4 +Z", "5 -Z"}));
    faces.clear();
    EXPECT_TRUE(camera.RenderToCubemap(&cube, (1 << 2) | (1 << 5)));
    EXPECT_EQ(faces, (std::vector<std::string>{"2 +Y", "5 -Z"}));
    EXPECT_EQ(camera.GetCurrentCubemapFace(), -1);
    EXPECT_TRUE(camera.IsImplicitWorldToCamera());
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
}

// The path fallbacks and HDR in effect.
TEST_F(RenderLoopTest, RenderingPathFallbacksAndHDR)
{
    Camera& camera = MakeViewCamera();
    GraphicsCaps& caps = GetGraphicsCaps();
    struct Row
    {
        int asked;
        bool prePass, ortho;
        int level;
        int expected;
    };
    caps.hasRenderToTexture = true;
    const Row rows[] = {{2, true, false, 30, 2}, {2, false, false, 30, 1}, {2, true, true, 30, 1},
                        {2, false, false, 10, 0}, {1, true, false, 10, 0}, {0, true, false, 30, 0},
                        {1, false, false, 20, 1}};
    for (const Row& row : rows)
    {
        camera.SetRenderingPath(row.asked);
        caps.hasPrePassRenderLoop = row.prePass;
        camera.SetOrthographic(row.ortho);
        caps.shaderLevel = row.level;
        EXPECT_EQ(camera.CalculateRenderingPath(), row.expected) << row.asked << row.prePass << row.ortho << row.level;
    }
    camera.SetOrthographic(false);
    caps.shaderLevel = 30;
    camera.SetRenderingPath(1);
    camera.SetHDR(true);
    const int hdr = device.GetDefaultHDRRTFormat();
    ASSERT_GE(hdr, 0);
    caps.supportsRenderTextureFormat[hdr] = false;
    EXPECT_FALSE(camera.CalculateUsingHDR());
    caps.supportsRenderTextureFormat[hdr] = true;
    EXPECT_TRUE(camera.CalculateUsingHDR());
    camera.SetHDR(false);
    EXPECT_FALSE(camera.CalculateUsingHDR());
}

// A renderable at queue 3000 with no transparent object is drawn once, after the pass; one at 1000 in
// the opaque pass even without opaque objects.
TEST_F(RenderLoopTest, RenderablesOfEmptyPassesAreDrawnOnce)
{
    RecordingRenderable early("1000"), late("3000");
    manager->AddCameraRenderable(&early, 1000);
    manager->AddCameraRenderable(&late, 3000);
    MakeViewCamera();
    manager->RenderCameras();
    EXPECT_EQ(Log(), (std::vector<std::string>{"renderable 1000", "renderable 3000"}));
    manager->RemoveCameraRenderable(&early);
    manager->RemoveCameraRenderable(&late);
}

// The fixed state's properties of the block reach the material by their shape.
TEST_F(RenderLoopTest, PropertyBlockValuesReachTheMaterialByShape)
{
    Shader* shader = MakeShader("Shader \"Test/State\" { Properties { _Tint (\"Tint\", Color) = (1,1,1,1) _Cut "
                                "(\"Cut\", Float) = 0.5 } SubShader { Pass { Color [_Tint] AlphaTest Greater [_Cut] } "
                                "} }");
    Kavra::Material* material = MakeMaterial(shader);
    FakeRenderer& renderer = MakeRenderer("R", {material});
    RendererPropertyBlock block;
    const ShaderPropertyNameID tint = ShaderPropertyName::Init("_Tint");
    const ShaderPropertyNameID cut = ShaderPropertyName::Init("_Cut");
    const ShaderPropertyNameID other = ShaderPropertyName::Init("_Other");
    block.AddColor(tint, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    block.AddFloat(cut, 0.125f);
    block.AddFloat(other, 9.0f);
    // The properties the pass's fixed state reads, as the shader build lists them.
    shader->GetRuntimeShader()->GetStateProperties().push_back(tint);
    shader->GetRuntimeShader()->GetStateProperties().push_back(cut);
    renderer.SetPropertyBlockPointer(&block);
    renderer.ApplyPropertyBlockToMaterial(*material, shader, 0);
    EXPECT_EQ(material->GetColor(tint), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(material->GetFloat(cut), 0.125f);
    EXPECT_FALSE(material->HasProperty(other));
    renderer.SetPropertyBlockPointer(nullptr);
}

// "SOFTPARTICLES_ON": on for a pre-pass camera with soft particles, off for a forward camera without a
// depth texture, on for a forward camera that asks for one, off without soft particles.
TEST_F(RenderLoopTest, SoftParticlesKeywordFollowsThePathAndDepthMode)
{
    Camera& camera = MakeViewCamera();
    auto* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(quality, nullptr);
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.hasPrePassRenderLoop = true;
    caps.supportsRenderTextureFormat[1] = true;
    const int keyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    struct Row
    {
        bool soft;
        int path;
        int depthMode;
        bool expected;
    };
    const Row rows[] = {{true, 2, 0, true}, {true, 1, 0, false}, {true, 1, 1, true}, {false, 1, 1, false},
                        {false, 2, 0, false}};
    CullResults results;
    for (const Row& row : rows)
    {
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].softParticles = row.soft;
        camera.SetRenderingPath(row.path);
        camera.SetDepthTextureMode(row.depthMode);
        EnableShaderKeyword(GetGlobalShaderKeywords(), keyword);
        camera.UpdateDepthTextures(results);
        EXPECT_EQ(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), keyword), row.expected)
            << row.soft << " " << row.path << " " << row.depthMode;
    }
    DisableShaderKeyword(GetGlobalShaderKeywords(), keyword);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}
} // namespace

namespace
{
// A stereo camera renders each eye into its stereo target with its view moved by half the separation,
// the left eye first and keeping the intermediate renderers; the camera's matrices are implicit again.
TEST_F(RenderLoopTest, AStereoCameraRendersBothEyes)
{
    FakeRenderer& renderer = MakeRenderer("R", {MakeMaterial(MakeShader(kOpaqueShader))}, Vector3f(0, 0, 5), true);
    Camera& camera = MakeViewCamera();
    shell.stereo = true;
    renderer.onDraw = [&] { return " x " + std::to_string(device.GetViewMatrix()(0, 3)); };
    device.ClearCalls();
    manager->RenderCameras();
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0 x -0.011000", "draw R 0 x 0.011000"}));
    std::vector<std::string> targets;
    for (const std::string& call : device.GetCalls())
        if (call.rfind("SetStereoTarget", 0) == 0)
            targets.push_back(call);
    EXPECT_EQ(targets, (std::vector<std::string>{"SetStereoTarget(0)", "SetStereoTarget(1)", "SetStereoTarget(0)"}));
    EXPECT_TRUE(camera.IsImplicitWorldToCamera());
    EXPECT_TRUE(camera.IsImplicitProjection());
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix()(0, 3), 0.0f);
    shell.stereo = false;
}
} // namespace

namespace
{
// "OnPreRender" before the camera's objects, "OnPostRender" after them; a replacement-shader render
// sends neither.
TEST_F(RenderLoopTest, PreAndPostRenderFrameTheObjectsExceptInReplacementRenders)
{
    MakeRenderer("R", {MakeMaterial(MakeShader(kOpaqueShader))}, Vector3f(0, 0, 5), true);
    Camera& camera = MakeViewCamera();
    ASSERT_NE(AddComponent(camera.GetGameObject(), CallbackRecorder::kClassID, nullptr, nullptr), nullptr);
    manager->RenderCameras();
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnPreRender", "draw R 0", "OnPostRender"}));
    Log().clear();
    Shader* replacement = MakeShader("Shader \"Test/Replace\" { SubShader { Pass { Color (1,1,1,1) } } }");
    camera.StandaloneRender(2, replacement, "");
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0"}));
}

// The lit forward passes -----------------------------------------------------------------------------
const char* const kLitShader =
    "Shader \"Test/Lit\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } "
    "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Color (1,1,1,1) } } }";
const char* const kBaseOnlyShader =
    "Shader \"Test/BaseOnly\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }";
const char* const kVertexOnlyShader =
    "Shader \"Test/VertexOnly\" { SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } Color (1,1,1,1) } "
    "Pass { Tags { \"LightMode\"=\"VertexLM\" } Color (1,1,1,1) } } }";

class ForwardLitLoopTest : public RenderLoopTest
{
protected:
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        RenderLoopTest::TearDown();
    }
    // A light record of the cull results for a fresh light (not in the manager).
    ActiveLight& AddLight(CullResults& results, int type, float intensity, const Rectf& screenRect = Rectf{0, 0, 1, 1})
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("L", false, 0, "Transform", "Light", nullptr);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
        light->SetType(type);
        light->SetIntensity(intensity);
        light->RefreshTransform();
        ActiveLight& record = results.activeLights.lights.push_back();
        record = ActiveLight();
        record.light = light;
        record.type = type;
        record.cullingMask = 0xFFFFFFFFu;
        record.screenRect = screenRect;
        record.visibleOnScreen = true;
        if (type == kLightDirectional)
        {
            results.activeLights.hasMainLight = results.activeLights.lights.size() == 1;
            results.activeLights.numDirLights++;
        }
        else
            results.activeLights.numPointLights++;
        return record;
    }
    // Every node lit by every light.
    static void LightEveryNode(CullResults& results)
    {
        results.objectLightIndices.clear();
        results.objectLightOffsets.clear();
        for (size_t n = 0; n < results.nodes.size(); ++n)
        {
            results.objectLightOffsets.push_back(int(results.objectLightIndices.size()));
            for (size_t l = 0; l < results.activeLights.lights.size(); ++l)
                results.objectLightIndices.push_back(int(l));
        }
        results.objectLightOffsets.push_back(int(results.objectLightIndices.size()));
    }
    QualitySettings& UseQuality(int pixelLightCount)
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].pixelLightCount = pixelLightCount;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        return *quality;
    }
    // What each draw saw: the main or additive light colour and the scissor.
    std::string DrawState()
    {
        const Vector4f color = device.GetBuiltinParamValues().GetVector(Index("_LightColor0"));
        std::string text = " light " + std::to_string(int(std::lround(color.x * 100.0f)));
        if (device.IsScissorEnabled())
        {
            GfxRect rect;
            device.GetScissorRect(rect);
            text += " scissor " + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                    std::to_string(rect.width) + "," + std::to_string(rect.height);
        }
        return text;
    }
    static int Index(const char* name)
    {
        int index = -1;
        FindBuiltinVector(name, index);
        return index;
    }
    static std::vector<int> LightModes(const DynamicArray<PassEntry>& entries)
    {
        std::vector<int> modes;
        for (const PassEntry entry : entries)
            modes.push_back(int((PassEntryFlags(entry) >> kPassEntryLightModeShift) & 0xFFu));
        return modes;
    }
};

// A main directional light and two point lights: the base pass with the directional light, then one
// additive draw per point light, each scissored to its light's rectangle; the scissor is off again after.
TEST_F(ForwardLitLoopTest, TwoPointLightsGiveTwoScissoredAdditiveDrawsAfterTheBasePass)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kLitShader));
    FakeRenderer& renderer = MakeRenderer("R", {material});
    renderer.onDraw = [this] { return DrawState(); };
    Camera& camera = MakeViewCamera();
    CullResults results;
    FillNodes(results, {&renderer});
    AddLight(results, kLightDirectional, 0.5f);
    AddLight(results, kLightPoint, 3.0f, Rectf{0.25f, 0.25f, 0.5f, 0.25f});
    AddLight(results, kLightPoint, 2.0f, Rectf{0.0f, 0.5f, 0.125f, 0.5f});
    LightEveryNode(results);
    RenderLoop& loop = camera.GetRenderLoop();
    loop.Prepare(results, false);
    loop.BuildQueues();

    ForwardLightBlocks blocks;
    DynamicArray<PassEntry> entries(kMemTempAlloc);
    DynamicArray<int> subShaders(kMemTempAlloc);
    ListForwardPasses(loop.opaqueObjects, true, entries, subShaders, &results, &blocks);
    EXPECT_EQ(LightModes(entries), (std::vector<int>{4, 5}));
    EXPECT_EQ(PassEntryFlags(entries[0]) & (kPassEntryFirstPass | kPassEntryMultiPass),
              kPassEntryFirstPass | kPassEntryMultiPass);
    const ForwardLightBlock* block = blocks.Get(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mainLight, &results.activeLights.lights[0]);
    EXPECT_EQ(block->addLightCount, 2);

    device.SetViewport(GfxRect{0, 0, 64, 64});
    device.DisableScissor();
    Log().clear();
    RenderForward(loop, loop.opaqueObjects, true, false, nullptr, false, false);
    // The recording device's origin is at the top: rectangles are flipped in y.
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0 light 50", "draw R 0 light 300 scissor 16,32,32,16",
                                               "draw R 0 light 200 scissor 0,0,8,32"}));
    EXPECT_FALSE(device.IsScissorEnabled());
    loop.cullResults = nullptr;
}

// Per-pixel light counts: with 0 the point lights become vertex lights of the base pass and no additive
// pass is listed; a shader without additive passes lists only its base pass whatever the count.
TEST_F(ForwardLitLoopTest, PixelLightCountZeroLeavesOnlyTheBasePass)
{
    Kavra::Material* lit = MakeMaterial(MakeShader(kLitShader));
    Kavra::Material* baseOnly = MakeMaterial(MakeShader(kBaseOnlyShader));
    FakeRenderer& a = MakeRenderer("A", {lit});
    FakeRenderer& b = MakeRenderer("B", {baseOnly}, Vector3f(0, 0, 6));
    Camera& camera = MakeViewCamera();
    struct Row
    {
        int pixelLights;
        std::vector<int> modesA, modesB;
        int vertexLightsA;
    };
    const Row rows[] = {{0, {4}, {4}, 2}, {1, {4, 5}, {4}, 1}, {4, {4, 5}, {4}, 0}};
    for (const Row& row : rows)
    {
        UseQuality(row.pixelLights);
        CullResults results;
        FillNodes(results, {&a, &b});
        AddLight(results, kLightPoint, 3.0f);
        AddLight(results, kLightPoint, 2.0f);
        LightEveryNode(results);
        RenderLoop& loop = camera.GetRenderLoop();
        loop.Prepare(results, false);
        loop.BuildQueues();
        ForwardLightBlocks blocks;
        DynamicArray<PassEntry> entries(kMemTempAlloc);
        DynamicArray<int> subShaders(kMemTempAlloc);
        ListForwardPasses(loop.opaqueObjects, true, entries, subShaders, &results, &blocks);
        std::vector<int> modesA, modesB;
        for (const PassEntry entry : entries)
        {
            const int mode = int((PassEntryFlags(entry) >> kPassEntryLightModeShift) & 0xFFu);
            (loop.opaqueObjects[PassEntryObject(entry)].node->renderer == &a ? modesA : modesB).push_back(mode);
        }
        EXPECT_EQ(modesA, row.modesA) << row.pixelLights;
        EXPECT_EQ(modesB, row.modesB) << row.pixelLights;
        for (size_t i = 0; i < loop.opaqueObjects.size(); ++i)
        {
            if (loop.opaqueObjects[i].node->renderer == &a)
            {
                EXPECT_EQ(blocks.Get(i)->vertexLightCount, row.vertexLightsA) << row.pixelLights;
            }
        }
        loop.cullResults = nullptr;
    }
}

// A shader without a forward sub-shader falls back to its vertex-lit one: "VERTEX" for an object without
// lightmap, "VERTEXLM" for a lightmapped one only without RGBM lightmaps (three texture units).
TEST_F(ForwardLitLoopTest, TheVertexLitFallbackAndRGBMWithThreeUnits)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kVertexOnlyShader));
    FakeRenderer& plain = MakeRenderer("Plain", {material});
    FakeRenderer& mapped = MakeRenderer("Mapped", {material}, Vector3f(0, 0, 6));
    mapped.SetLightmapIndex(3);
    Camera& camera = MakeViewCamera();
    for (const int units : {2, 3})
    {
        GetGraphicsCaps().maxTexUnits = units;
        EXPECT_EQ(UseRGBMLightmaps(), units >= 3);
        CullResults results;
        FillNodes(results, {&plain, &mapped});
        RenderLoop& loop = camera.GetRenderLoop();
        loop.Prepare(results, false);
        loop.BuildQueues();
        DynamicArray<PassEntry> entries(kMemTempAlloc);
        DynamicArray<int> subShaders(kMemTempAlloc);
        ListForwardPasses(loop.opaqueObjects, true, entries, subShaders);
        std::vector<std::string> listed;
        for (const PassEntry entry : entries)
            listed.push_back(static_cast<FakeRenderer*>(loop.opaqueObjects[PassEntryObject(entry)].node->renderer)->name +
                             " " + std::to_string((PassEntryFlags(entry) >> kPassEntryLightModeShift) & 0xFFu));
        std::sort(listed.begin(), listed.end());
        if (units >= 3)
            EXPECT_EQ(listed, (std::vector<std::string>{"Plain 1"}));
        else
            EXPECT_EQ(listed, (std::vector<std::string>{"Mapped 2", "Plain 1"}));
        loop.cullResults = nullptr;
    }
}

// Two objects under the same lights share one batch state: the base pass is applied once; a different
// light block (another main light) applies it again.
TEST_F(ForwardLitLoopTest, EqualLightBlocksShareTheBasePassState)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kBaseOnlyShader));
    FakeRenderer& a = MakeRenderer("A", {material});
    FakeRenderer& b = MakeRenderer("B", {material}, Vector3f(0, 0, 6));
    Camera& camera = MakeViewCamera();
    for (const bool sameLights : {true, false})
    {
        CullResults results;
        FillNodes(results, {&a, &b});
        AddLight(results, kLightDirectional, 1.0f);
        AddLight(results, kLightDirectional, 0.25f);
        results.objectLightIndices = DynamicArray<int>(kMemTempAlloc);
        for (const int index : {0, sameLights ? 0 : 1})
            results.objectLightIndices.push_back(index);
        results.objectLightOffsets.clear();
        for (const int offset : {0, 1, 2})
            results.objectLightOffsets.push_back(offset);
        RenderLoop& loop = camera.GetRenderLoop();
        loop.Prepare(results, false);
        loop.BuildQueues();
        device.ClearCalls();
        RenderForward(loop, loop.opaqueObjects, true, false, nullptr, false, false);
        const std::string calls = device.GetCallText();
        size_t applied = 0;
        for (size_t at = calls.find("SetWorldMatrix("); at != std::string::npos; at = calls.find("SetWorldMatrix(", at + 1))
            ++applied;
        // Each applied base pass sets the identity world matrix before its lights; each draw sets its own.
        EXPECT_EQ(applied, sameLights ? 3u : 4u) << calls;
        loop.cullResults = nullptr;
    }
}

// The vertex-lit loop -------------------------------------------------------------------------------
TEST_F(ForwardLitLoopTest, VertexLitPassFilterTable)
{
    struct Row
    {
        uint32_t quality, required;
        int mode;
        bool lightmapped, rgbm, expected;
    };
    const Row rows[] = {
        {0, 0, 0, false, false, true}, {0, 1, 0, false, false, false}, {0, 0, 1, false, false, true},
        {0, 0, 1, true, false, false}, {0, 0, 2, true, false, true},   {0, 0, 2, true, true, false},
        {0, 0, 3, true, true, true},   {0, 0, 3, false, true, false},  {0, 0, 4, false, false, false},
        {0, 0, 5, false, false, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(VertexLitPassApplies(r.quality, r.required, r.mode, r.lightmapped, r.rgbm), r.expected)
            << r.mode << " " << r.required << r.lightmapped << r.rgbm;

    // Lightmapped only below the count and with a texture in the entry.
    const LightmapEntry entries[2] = {{7, 0, 0}, {0, 0, 0}};
    const LightmapSet set{entries, 2, 0};
    EXPECT_TRUE(IsVertexLitLightmapped(0, set));
    EXPECT_FALSE(IsVertexLitLightmapped(1, set));
    EXPECT_FALSE(IsVertexLitLightmapped(2, set));
    EXPECT_FALSE(IsVertexLitLightmapped(254, set));
}

// A renderer whose lightmap slot has no texture lists only its "VERTEX" pass; with the texture, only
// "VERTEXLM" (no RGBM on two units). One pass each: bit 16 alone.
TEST_F(ForwardLitLoopTest, VertexLitListingFollowsTheLightmapTexture)
{
    GetGraphicsCaps().maxTexUnits = 2;
    Kavra::Material* material = MakeMaterial(MakeShader(kVertexOnlyShader));
    FakeRenderer& renderer = MakeRenderer("R", {material});
    renderer.SetLightmapIndex(1);
    Camera& camera = MakeViewCamera();
    const LightmapEntry entries[2] = {{0, 0, 0}, {0, 0, 0}};
    for (const TextureID texture : {TextureID(0), TextureID(9)})
    {
        LightmapEntry withTexture[2] = {entries[0], entries[1]};
        withTexture[1].lightmap = texture;
        CullResults results;
        FillNodes(results, {&renderer});
        RenderLoop& loop = camera.GetRenderLoop();
        loop.Prepare(results, false);
        loop.BuildQueues();
        DynamicArray<PassEntry> listed(kMemTempAlloc);
        DynamicArray<int> subShaders(kMemTempAlloc);
        ListVertexLitPasses(loop.opaqueObjects, true, LightmapSet{withTexture, 2, 0}, listed, subShaders);
        ASSERT_EQ(listed.size(), 1u) << texture;
        EXPECT_EQ(PassEntryFlags(listed[0]), (texture != 0 ? 1u : 0u) | kVertexLitEntryFirstPass) << texture;
        loop.cullResults = nullptr;
    }
}

// The camera class installs the vertex-lit loop: a camera of path 0 draws its objects through it, with
// the object's vertex lights on the device.
TEST_F(ForwardLitLoopTest, APathZeroCameraDrawsThroughTheVertexLitLoop)
{
    ASSERT_NE(GetRenderLoopPathHooks(), nullptr);
    EXPECT_EQ(GetRenderLoopPathHooks()->renderVertexLit, &RenderVertexLit);
    Kavra::Material* material = MakeMaterial(MakeShader(kVertexOnlyShader));
    FakeRenderer& renderer = MakeRenderer("R", {material});
    Camera& camera = MakeViewCamera();
    camera.SetRenderingPath(0);
    CullResults results;
    FillNodes(results, {&renderer});
    AddLight(results, kLightPoint, 2.0f);
    AddLight(results, kLightPoint, 1.0f);
    LightEveryNode(results);
    RenderLoop& loop = camera.GetRenderLoop();
    loop.Prepare(results, false);
    loop.BuildQueues();
    Log().clear();
    device.ClearCalls();
    RenderVertexLit(loop, loop.opaqueObjects, false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw R 0"}));
    // Two vertex lights on, the rest switched off from index 2.
    EXPECT_NE(device.GetCallText().find("DisableLights(2)"), std::string::npos) << device.GetCallText();
    loop.cullResults = nullptr;
}

// LOD fades within 0.0625 share the base pass state (0.50 and 0.55); 0.50 and 0.60 apply it again.
TEST_F(ForwardLitLoopTest, LODFadesCloserThanOneSixteenthShareAState)
{
    Kavra::Material* material = MakeMaterial(MakeShader(kBaseOnlyShader));
    FakeRenderer& a = MakeRenderer("A", {material});
    FakeRenderer& b = MakeRenderer("B", {material}, Vector3f(0, 0, 6));
    Camera& camera = MakeViewCamera();
    for (const float secondFade : {0.55f, 0.60f})
    {
        CullResults results;
        FillNodes(results, {&a, &b});
        AddLight(results, kLightDirectional, 1.0f);
        LightEveryNode(results);
        RenderLoop& loop = camera.GetRenderLoop();
        loop.Prepare(results, false);
        results.nodes[0].lodFade = 0.50f;
        results.nodes[1].lodFade = secondFade;
        loop.BuildQueues();
        device.ClearCalls();
        RenderForward(loop, loop.opaqueObjects, true, false, nullptr, false, false);
        const std::string calls = device.GetCallText();
        size_t applied = 0;
        for (size_t at = calls.find("SetWorldMatrix("); at != std::string::npos; at = calls.find("SetWorldMatrix(", at + 1))
            ++applied;
        EXPECT_EQ(applied, secondFade < 0.56f ? 3u : 4u) << secondFade;
        loop.cullResults = nullptr;
    }
}
} // namespace

namespace
{
// The replacement order, one row per key: two records differing in that key only, and which comes first.
TEST_F(RenderLoopTest, ReplacementRecordsSortByLayerOrderSubShaderDistanceThenDistanceOrder)
{
    struct Case
    {
        const char* key;
        ReplacementDrawRecord a, b;
        bool aFirst;
    };
    const auto record = [](float distance, int subShader, int layer, int order, int distanceOrder)
    {
        return ReplacementDrawRecord{distance, subShader, nullptr, nullptr, nullptr, 0,
                                     int32_t((uint32_t(uint16_t(order)) << 16) | uint16_t(layer)), distanceOrder};
    };
    const Case cases[] = {
        {"layer", record(0, 0, -1, 0, 0), record(0, 0, 2, 0, 0), true},
        {"order", record(0, 0, 0, 3, 0), record(0, 0, 0, -2, 0), false},
        {"sub-shader", record(0, 1, 0, 0, 0), record(0, 0, 0, 0, 0), false},
        {"distance", record(-2, 0, 0, 0, 0), record(-8, 0, 0, 0, 0), true},
        {"distance order", record(-2, 0, 0, 0, 1), record(-2, 0, 0, 0, 4), false},
        {"layer before distance", record(-9, 0, 1, 0, 0), record(-1, 0, 2, 0, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        for (bool swapped : {false, true})
        {
            DynamicArray<ReplacementDrawRecord> records(kMemTempAlloc);
            records.push_back(swapped ? c.b : c.a);
            records.push_back(swapped ? c.a : c.b);
            SortReplacementRecords(records);
            const ReplacementDrawRecord& first = c.aFirst ? c.a : c.b;
            EXPECT_EQ(records[0].distance, first.distance);
            EXPECT_EQ(records[0].subShaderIndex, first.subShaderIndex);
            EXPECT_EQ(records[0].sortingKey, first.sortingKey);
            EXPECT_EQ(records[0].distanceSortingOrder, first.distanceSortingOrder);
        }
    }
}

// With "RenderType" only the slot whose value the replacement serves is drawn, with that sub-shader;
// an empty tag draws every slot; nearer nodes first.
TEST_F(RenderLoopTest, NodesDrawnWithAReplacementShaderFollowTheTag)
{
    Shader* replacement = MakeShader("Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\"=\"Other\" } Pass "
                                     "{ Color (1,1,1,1) } } SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { "
                                     "Color (1,1,1,1) } } }");
    Kavra::Material* tagged = MakeMaterial(MakeShader(kOpaqueShader));
    Kavra::Material* untagged = MakeMaterial(MakeShader(kTransparentShader));
    FakeRenderer& far = MakeRenderer("Far", {tagged, untagged}, Vector3f(0, 0, 9));
    FakeRenderer& near = MakeRenderer("Near", {untagged, tagged}, Vector3f(0, 0, 3));
    Camera& camera = MakeViewCamera();
    manager->SetCurrentCamera(&camera);
    CullResults results;
    FillNodes(results, {&far, &near});
    Log().clear();
    RenderNodesWithShader(results.nodes, replacement, "RenderType");
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw Near 1", "draw Far 0"}));
    Log().clear();
    RenderNodesWithShader(results.nodes, replacement, "");
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw Near 0", "draw Near 1", "draw Far 0", "draw Far 1"}));
    // The render objects' form: the same slots from the lists.
    RenderLoop& loop = camera.GetRenderLoop();
    loop.Prepare(results, false);
    loop.BuildQueues();
    Log().clear();
    RenderObjectsWithShader(loop.opaqueObjects, replacement, "RenderType");
    RenderObjectsWithShader(loop.transparentObjects, replacement, "RenderType");
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw Near 1", "draw Far 0"}));
    // No shader: nothing.
    Log().clear();
    RenderNodesWithShader(results.nodes, nullptr, "RenderType");
    EXPECT_TRUE(Log().empty());
}
} // namespace

namespace
{
// The light pre-pass headless: the stencil tables, the light shapes and their meshes, and whole pre-pass
// renders of a list traced on the recording device.

const char* const kPrePassShader = "Shader \"Test/PrePass\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } "
                                   "Pass { Tags { \"LightMode\"=\"PrePassBase\" } Color (1,1,1,1) } "
                                   "Pass { Tags { \"LightMode\"=\"PrePassFinal\" } Color (1,1,1,1) } } }";
const char* const kForwardOnlyShader =
    "Shader \"Test/ForwardOnly\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }";
const char* const kLightingShader = "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Color (1,1,1,1) } "
                                    "Pass { Color (0,0,0,0) } } }";

// Answers built-in shader file names with the shaders given.
class PrePassLoadingServices : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int) override {}
    AsyncOperation* PreloadLevel(const char*, const char*, int, int, bool) override { return nullptr; }
    void WaitForAllAsyncOperationsToComplete() override {}
    void UpdatePreloading() override {}
    void StopPreloadManager() override {}
    void DeletePreloadManager() override {}
    void InitializeBuiltinResources() override {}
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        if (classID != ClassID::Shader)
            return nullptr;
        for (const auto& [file, shader] : shaders)
            if (file == name)
                return shader;
        return nullptr;
    }
    std::vector<std::pair<std::string, Shader*>> shaders;
};

class PrePassLoopTest : public ForwardLitLoopTest
{
protected:
    void SetUp() override
    {
        ForwardLitLoopTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.hasPrePassRenderLoop = true;
        caps.supportsRenderTextureFormat[1] = true;
        ResetPrePassResources();
        SetLoadingServices(&loading);
        CreateTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        ReleaseTemporaryRenderTexturePool();
        SetLoadingServices(nullptr);
        ResetPrePassResources();
        ForwardLitLoopTest::TearDown();
    }
    void UseLightingShader() { loading.shaders.push_back({"Internal-PrePassLighting.shader", MakeShader(kLightingShader)}); }

    // One pre-pass render of the renderers' opaque objects with the results' lights; the device calls
    // of the render are kept.
    void RenderList(Camera& camera, CullResults& results, const std::vector<FakeRenderer*>& list,
                    RenderObjectList& leftovers)
    {
        FillNodes(results, list);
        LightEveryNode(results);
        RenderLoop& loop = camera.GetRenderLoop();
        manager->SetCurrentCamera(&camera);
        camera.SetupRender(kRenderFlagSetupTarget);
        loop.Prepare(results, false);
        loop.BuildQueues();
        Log().clear();
        device.ClearCalls();
        RenderPrePass(loop, loop.opaqueObjects, leftovers);
    }
    std::vector<std::string> CallsStartingWith(const char* prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : device.GetCalls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    bool HasCall(const std::string& text) const
    {
        return std::find(device.GetCalls().begin(), device.GetCalls().end(), text) != device.GetCalls().end();
    }
    bool HasCallContaining(const std::string& part) const
    {
        for (const std::string& call : device.GetCalls())
            if (call.find(part) != std::string::npos)
                return true;
        return false;
    }
    static std::string MatrixText(const Matrix4x4f& m)
    {
        std::string text = "[";
        for (int i = 0; i < 16; ++i)
        {
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), i == 0 ? "%g" : " %g", m.GetPtr()[i]);
            text += buffer;
        }
        return text + "]";
    }

    PrePassLoadingServices loading;
};

// The layers that some light leaves out get stencil bits 3, 2, 1, 0 in increasing layer order; a fifth
// excluded layer gets none; lights with an empty mask take no part.
TEST(PrePassStencil, LayerStencilTableGivesTheFirstFourExcludedLayersBitsThreeToZero)
{
    struct Row
    {
        std::vector<uint32_t> masks;
        uint32_t excluded;
        int count;
        std::vector<std::pair<int, int>> bits; // layer, bit
    };
    const uint32_t all = 0xFFFFFFFFu;
    const Row rows[] = {
        {{}, 0u, 0, {}},
        {{all, all}, 0u, 0, {}},
        {{all & ~(1u << 3)}, 1u << 3, 1, {{3, 3}}},
        {{all & ~(1u << 1), all & ~(1u << 6)}, (1u << 1) | (1u << 6), 2, {{1, 3}, {6, 2}}},
        {{0u, all & ~(1u << 4)}, 1u << 4, 1, {{4, 3}}},
        {{all & ~((1u << 2) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 31))},
         (1u << 2) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 31),
         5,
         {{2, 3}, {5, 2}, {7, 1}, {9, 0}, {31, -1}}},
    };
    for (const Row& row : rows)
    {
        LayerStencilTable table;
        BuildLayerStencilTable(table, row.masks.data(), row.masks.size());
        EXPECT_EQ(uint32_t(table[kLayerStencilExcludedMask]), row.excluded);
        EXPECT_EQ(table[kLayerStencilExcludedCount], row.count);
        for (int layer = 0; layer < 32; ++layer)
        {
            int expected = -1;
            for (const auto& [l, bit] : row.bits)
                if (l == layer)
                    expected = bit;
            EXPECT_EQ(table[kLayerStencilFirstLayer + layer], expected) << "layer " << layer << " of " << row.count;
        }
    }
}

// The class bits and references of the base pass and the pass plan of the lighting pass.
TEST(PrePassStencil, ClassBitsReferencesAndLightPassPlans)
{
    struct ClassRow
    {
        bool lightmapped, probes, intermediate, usesProbes;
        int expected;
    };
    const ClassRow classes[] = {{true, true, false, true, 128},   {true, false, false, false, 128},
                                {false, false, false, true, 192}, {false, true, true, true, 192},
                                {false, true, false, true, 128},  {false, true, false, false, 192}};
    for (const ClassRow& r : classes)
        EXPECT_EQ(PrePassClassBits(r.lightmapped, r.probes, r.intermediate, r.usesProbes), r.expected)
            << r.lightmapped << r.probes << r.intermediate << r.usesProbes;

    LayerStencilTable table;
    const uint32_t mask = 0xFFFFFFFFu & ~((1u << 8) | (1u << 9));
    BuildLayerStencilTable(table, &mask, 1);
    EXPECT_EQ(PrePassBaseStencilRef(192, false, 0, table), 192);
    EXPECT_EQ(PrePassBaseStencilRef(192, true, 0, table), 224);
    EXPECT_EQ(PrePassBaseStencilRef(128, false, 8, table), 128 | 8);
    EXPECT_EQ(PrePassBaseStencilRef(192, true, 9, table), 224 | 4);
    // The base pass never writes bit 4: the write mask leaves it out.
    EXPECT_EQ(kPrePassStencilWriteMask, 0xFF & ~16);

    struct PlanRow
    {
        int lightmapping;
        bool dual;
        int excluded;
        std::vector<std::pair<int, int>> passes; // extra reference, read mask
    };
    const PlanRow plans[] = {
        {0, false, 0, {{0, 128}}},          {0, true, 8, {{0, 128 | 8}}},
        {1, false, 0, {{64, 192}}},         {1, true, 0, {{64, 192}, {0, 224}}},
        {2, false, 4, {{64, 192 | 4}, {0, 224 | 4}}},
    };
    for (const PlanRow& r : plans)
    {
        PrePassLightPass out[2];
        const int count = PlanPrePassLightPasses(r.lightmapping, r.dual, r.excluded, out);
        ASSERT_EQ(count, int(r.passes.size())) << r.lightmapping << r.dual;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(out[i].extraRef, r.passes[size_t(i)].first) << r.lightmapping << r.dual << i;
            EXPECT_EQ(out[i].readMask, r.passes[size_t(i)].second) << r.lightmapping << r.dual << i;
        }
    }
}

// The generated light meshes enclose their unit shapes: every face plane of both spheres lies at least 1
// from the centre, facing out; every corner of the unit pyramid is inside every face of the pyramid.
TEST(PrePassStencil, LightShapeMeshesEncloseTheUnitSphereAndPyramid)
{
    auto check = [](PrePassLightShape shape, const std::vector<Vector3f>& inside, bool sphere) {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        BuildLightShapeGeometry(shape, positions, indices);
        ASSERT_FALSE(indices.empty());
        ASSERT_EQ(indices.size() % 3, 0u);
        Vector3f centre(0, 0, 0);
        for (const Vector3f& p : positions)
            centre = Vector3f(centre.x + p.x, centre.y + p.y, centre.z + p.z);
        const float n = float(positions.size());
        centre = Vector3f(centre.x / n, centre.y / n, centre.z / n);
        for (size_t i = 0; i < indices.size(); i += 3)
        {
            const Vector3f& a = positions[indices[i]];
            const Vector3f& b = positions[indices[i + 1]];
            const Vector3f& c = positions[indices[i + 2]];
            const Vector3f u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
            Vector3f normal(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            ASSERT_GT(length, 0.0f);
            normal = Vector3f(normal.x / length, normal.y / length, normal.z / length);
            // Counter-clockwise seen from outside: the normal points away from the centre.
            const float facing = normal.x * (a.x - centre.x) + normal.y * (a.y - centre.y) + normal.z * (a.z - centre.z);
            EXPECT_GT(facing, 0.0f) << shape << " face " << i / 3;
            const float planeDistance = normal.x * a.x + normal.y * a.y + normal.z * a.z;
            if (sphere)
            {
                EXPECT_GE(planeDistance, 1.0f) << shape << " face " << i / 3;
            }
            for (const Vector3f& p : inside)
                EXPECT_LE(normal.x * p.x + normal.y * p.y + normal.z * p.z, planeDistance + 1e-5f)
                    << shape << " face " << i / 3;
        }
    };
    const std::vector<Vector3f> axes = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    check(kLightShapeIcosahedron, axes, true);
    check(kLightShapeIcosphere, axes, true);
    check(kLightShapePyramid, {{0, 0, 0}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {0, 0, 1}}, false);
}

// Point lights take the finer sphere only above a quarter of the viewport height; spot lights the
// pyramid; directional lights, and any light drawn as a quad, the quad.
TEST(PrePassStencil, LightShapeByTypeAndScreenHeight)
{
    struct Row
    {
        int type;
        float height;
        bool asQuad;
        PrePassLightShape expected;
    };
    const Row rows[] = {{kLightPoint, 0.25f, false, kLightShapeIcosahedron}, {kLightPoint, 0.26f, false, kLightShapeIcosphere},
                        {kLightPoint, 0.9f, true, kLightShapeQuad},          {kLightSpot, 0.9f, false, kLightShapePyramid},
                        {kLightSpot, 0.1f, true, kLightShapeQuad},           {kLightDirectional, 1.0f, false, kLightShapeQuad}};
    for (const Row& r : rows)
    {
        ActiveLight light;
        light.type = r.type;
        light.screenRect = Rectf{0.0f, 0.0f, 0.5f, r.height};
        EXPECT_EQ(ChoosePrePassLightShape(light, r.asQuad), r.expected) << r.type << " " << r.height << r.asQuad;
    }
}

// The meshes are made once: 12, 162 and 5 corners, the same mesh on the next call.
TEST_F(PrePassLoopTest, GeneratedLightMeshesAreMadeOnce)
{
    const std::pair<PrePassLightShape, uint32_t> shapes[] = {
        {kLightShapeIcosahedron, 12u}, {kLightShapeIcosphere, 162u}, {kLightShapePyramid, 5u}};
    for (const auto& [shape, corners] : shapes)
    {
        Mesh* mesh = GetLightShapeMesh(shape);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), corners);
        EXPECT_EQ(GetLightShapeMesh(shape), mesh);
    }
    EXPECT_EQ(GetLightShapeMesh(kLightShapeQuad), nullptr);
}

// The base pass: the pre-pass object with the real-time class reference 192 (+ its layer's bit for a
// layer a light leaves out), drawn in the base and final passes; the object without a pre-pass
// sub-shader goes to the leftovers undrawn.
TEST_F(PrePassLoopTest, BasePassReferencesAndLeftovers)
{
    UseLightingShader();
    FakeRenderer& lit = MakeRenderer("Lit", {MakeMaterial(MakeShader(kPrePassShader))}, Vector3f(0, 0, 5));
    FakeRenderer& layered = MakeRenderer("Layered", {MakeMaterial(MakeShader(kPrePassShader))}, Vector3f(1, 0, 5));
    layered.layer = 8;
    FakeRenderer& forward = MakeRenderer("Forward", {MakeMaterial(MakeShader(kForwardOnlyShader))}, Vector3f(0, 1, 5));
    Camera& camera = MakeViewCamera();
    camera.SetRenderingPath(2);
    CullResults results;
    ActiveLight& light = AddLight(results, kLightDirectional, 1.0f);
    // The light manager's lights decide the layer groups: this one leaves out layer 8.
    light.light->SetCullingMask(0xFFFFFFFFu & ~(1u << 8));
    light.light->GetGameObject().Activate();
    RenderObjectList leftovers(kMemTempAlloc);
    RenderList(camera, results, {&lit, &layered, &forward}, leftovers);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(static_cast<FakeRenderer*>(leftovers[0].node->renderer)->name, "Forward");
    // Base pass then final pass; the forward object in neither.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "draw Lit 0"), 2);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "draw Layered 0"), 2);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "draw Forward 0"), 0);
    EXPECT_TRUE(HasCall("CreateStencilState(stencil{on 1 read 255 write 239 front 8 2 0 0 back 8 2 0 0})"))
        << device.GetCallText();
    EXPECT_TRUE(HasCall("SetStencilState(ptr, 192)"));
    EXPECT_TRUE(HasCall("SetStencilState(ptr, " + std::to_string(192 | 8) + ")"));
    // The directional light's quad, tested against real-time pixels of the groups it reaches: read mask
    // 128 and its excluded group bit 8.
    EXPECT_TRUE(HasCall("ImmediateBegin(2)"));
    EXPECT_TRUE(HasCall("CreateStencilState(stencil{on 1 read 136 write 255 front 3 0 0 0 back 3 0 0 0})"))
        << device.GetCallText();
    EXPECT_TRUE(HasCall("SetStencilState(ptr, 128)"));
    // The objects' temporary textures: the normals buffer, the light buffer.
    EXPECT_GE(camera.GetRenderLoop().tempTextureCount, 2);
    camera.GetRenderLoop().ReleaseTempTextures();
    camera.GetRenderLoop().cullResults = nullptr;
}

// Point and spot lights: the volume of a light between the clip planes is marked (bit 16, depth-fail
// invert, colour writes off) and the light pass then tests and clears that bit; a point light draws its
// sphere at its position scaled by its range, a spot light its pyramid scaled by (range / cot, range /
// cot, range); a light that cuts only the near plane draws front faces with depth test greater and is
// not marked; one cutting both planes is a quad.
TEST_F(PrePassLoopTest, LightShapesMarkingAndRasterStates)
{
    UseLightingShader();
    FakeRenderer& lit = MakeRenderer("Lit", {MakeMaterial(MakeShader(kPrePassShader))}, Vector3f(0, 0, 5));
    Camera& camera = MakeViewCamera();
    camera.SetRenderingPath(2);
    struct Row
    {
        int type;
        bool cutsNear, cutsFar;
        bool quad, marked, insideOut;
    };
    const Row rows[] = {{kLightPoint, false, false, false, true, false},
                        {kLightSpot, false, false, false, true, false},
                        {kLightPoint, true, false, false, false, true},
                        {kLightPoint, true, true, true, false, false}};
    for (const Row& row : rows)
    {
        CullResults results;
        ActiveLight& light = AddLight(results, row.type, 1.0f, Rectf{0.25f, 0.25f, 0.1f, 0.1f});
        light.intersectsNear = row.cutsNear;
        light.intersectsFar = row.cutsFar;
        light.light->SetRange(4.0f);
        light.light->SetSpotAngle(60.0f);
        light.light->GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
        light.light->RefreshTransform();
        light.light->Precalc();
        RenderObjectList leftovers(kMemTempAlloc);
        RenderList(camera, results, {&lit}, leftovers);
        const std::string where = std::to_string(row.type) + (row.cutsNear ? " near" : "") + (row.cutsFar ? " far" : "");
        EXPECT_EQ(HasCall("ImmediateBegin(2)"), row.quad) << where;
        const bool marking = HasCall("CreateStencilState(stencil{on 1 read 255 write 16 front 8 0 0 5 back 8 0 0 5})");
        EXPECT_EQ(marking, row.marked) << where << "\n" << device.GetCallText();
        if (row.marked)
        {
            EXPECT_TRUE(HasCall("SetStencilState(ptr, 192)")) << where;
            EXPECT_TRUE(HasCall("CreateStencilState(stencil{on 1 read 144 write 16 front 3 1 1 1 back 3 1 1 1})")) << where;
            EXPECT_TRUE(HasCall("SetStencilState(ptr, 144)")) << where;
        }
        else
            EXPECT_TRUE(HasCall("SetStencilState(ptr, 128)")) << where;
        const std::string frontGreater = "CreateRasterState(raster{cull 1";
        EXPECT_EQ(HasCallContaining(frontGreater), row.insideOut) << where << "\n" << device.GetCallText();
        if (!row.quad)
        {
            Matrix4x4f expected;
            if (row.type == kLightPoint)
            {
                expected.SetTranslate(Vector3f(1, 2, 3));
                expected.Scale(Vector3f(4, 4, 4));
            }
            else
            {
                const float side = 4.0f / light.light->GetCotanHalfSpotAngle();
                expected.SetTranslate(Vector3f(1, 2, 3));
                expected.Scale(Vector3f(side, side, 4));
            }
            EXPECT_TRUE(HasCallContaining("SetWorldMatrixAndType(" + MatrixText(expected))) << where << "\n"
                                                                                           << device.GetCallText();
        }
        camera.GetRenderLoop().ReleaseTempTextures();
        camera.GetRenderLoop().cullResults = nullptr;
    }
}

// Without any light the final pass reads a 16 x 16 buffer cleared white (LDR); 200 point lights are all
// drawn into one light buffer; without the lighting shader no light is drawn and the objects still get
// their final pass. The temporary textures all go back to the pool.
TEST_F(PrePassLoopTest, NoLightsManyLightsAndAMissingLightingShader)
{
    FakeRenderer& lit = MakeRenderer("Lit", {MakeMaterial(MakeShader(kPrePassShader))}, Vector3f(0, 0, 5));
    Camera& camera = MakeViewCamera();
    camera.SetRenderingPath(2);
    RenderLoop& loop = camera.GetRenderLoop();
    auto smallBuffers = [&loop] {
        int count = 0;
        for (int i = 0; i < loop.tempTextureCount; ++i)
            if (loop.tempTextures[i]->GetWidth() == 16 && loop.tempTextures[i]->GetHeight() == 16)
                ++count;
        return count;
    };
    {
        UseLightingShader();
        CullResults results;
        RenderObjectList leftovers(kMemTempAlloc);
        RenderList(camera, results, {&lit}, leftovers);
        EXPECT_EQ(smallBuffers(), 1);
        EXPECT_TRUE(HasCallContaining("Clear(1, (1, 1, 1, 1)")) << device.GetCallText();
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "draw Lit 0"), 2);
        loop.ReleaseTempTextures();
        loop.cullResults = nullptr;
    }
    {
        CullResults results;
        for (int i = 0; i < 200; ++i)
            AddLight(results, kLightPoint, 1.0f, Rectf{0.0f, 0.0f, 0.1f, 0.1f}).intersectsNear = true;
        RenderObjectList leftovers(kMemTempAlloc);
        RenderList(camera, results, {&lit}, leftovers);
        EXPECT_EQ(smallBuffers(), 0);
        // One lighting draw per light, front faces culled (each cuts the near plane).
        EXPECT_EQ(CallsStartingWith("SetStencilState(ptr, 128)").size(), 200u);
        EXPECT_LE(loop.tempTextureCount, 8);
        loop.ReleaseTempTextures();
        loop.cullResults = nullptr;
    }
    {
        ResetPrePassResources();
        loading.shaders.clear();
        CullResults results;
        AddLight(results, kLightDirectional, 1.0f);
        RenderObjectList leftovers(kMemTempAlloc);
        ScopedLogCapture log;
        RenderList(camera, results, {&lit}, leftovers);
        EXPECT_FALSE(HasCall("ImmediateBegin(2)"));
        EXPECT_EQ(CallsStartingWith("SetStencilState(ptr, 128)").size(), 0u);
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "draw Lit 0"), 2);
        EXPECT_EQ(smallBuffers(), 1);
        loop.ReleaseTempTextures();
        loop.cullResults = nullptr;
    }
}

// HDR: without lights the 16 x 16 buffer is cleared black and the final pass turns "HDR_LIGHT_PREPASS_ON"
// on; a device without an HDR render-texture format renders LDR (white buffer, keyword off).
TEST_F(PrePassLoopTest, HDRClearsBlackAndFallsBackWithoutAnHDRFormat)
{
    UseLightingShader();
    FakeRenderer& lit = MakeRenderer("Lit", {MakeMaterial(MakeShader(kPrePassShader))}, Vector3f(0, 0, 5));
    Camera& camera = MakeViewCamera();
    camera.SetRenderingPath(2);
    camera.SetHDR(true);
    const int hdrFormat = device.GetDefaultHDRRTFormat();
    ASSERT_GE(hdrFormat, 0);
    const int keyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    for (const bool formatSupported : {true, false})
    {
        GetGraphicsCaps().supportsRenderTextureFormat[hdrFormat] = formatSupported;
        CullResults results;
        RenderObjectList leftovers(kMemTempAlloc);
        RenderList(camera, results, {&lit}, leftovers);
        EXPECT_EQ(camera.IsUsingHDR(), formatSupported);
        EXPECT_EQ(HasCallContaining("Clear(1, (0, 0, 0, 0)"), formatSupported) << device.GetCallText();
        EXPECT_EQ(HasCallContaining("Clear(1, (1, 1, 1, 1)"), !formatSupported);
        EXPECT_EQ(IsShaderKeywordEnabled(GetGlobalShaderKeywords(), keyword), formatSupported);
        camera.GetRenderLoop().ReleaseTempTextures();
        camera.GetRenderLoop().cullResults = nullptr;
    }
    DisableShaderKeyword(GetGlobalShaderKeywords(), keyword);
}

// The camera class installs the pre-pass loop and its depth textures.
TEST_F(PrePassLoopTest, TheCameraClassInstallsThePrePassHooks)
{
    ASSERT_NE(GetRenderLoopPathHooks(), nullptr);
    EXPECT_EQ(GetRenderLoopPathHooks()->renderPrePass, &RenderPrePass);
    EXPECT_EQ(GetRenderLoopPathHooks()->renderCameraDepthTextures, &RenderPrePassCameraDepthTextures);
}
} // namespace
