// The image filters headless: the order of the two lists, removal, the target choice, the refusal on a
// device without render textures of any size, the ping-pong through the temporary pool (nothing held
// after the frame), the HDR-to-LDR switch, a filter removing filters while it draws, and the Blit pass
// checks on the recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace cameratest;

namespace
{
struct Draw
{
    std::string filter;
    RenderTexture* source;
    RenderTexture* destination;
};

std::vector<Draw>& Draws()
{
    static std::vector<Draw> s_Draws;
    return s_Draws;
}

// Called from a filter while it draws (removal tests).
void (*s_OnDraw)(Object* behaviour) = nullptr;

// The fixture's components by index ("c<index>"), anything else "loose".
std::vector<Object*>& Known()
{
    static std::vector<Object*> s_Known;
    return s_Known;
}

std::string NameOfBehaviour(Object* behaviour)
{
    const auto found = std::find(Known().begin(), Known().end(), behaviour);
    if (found == Known().end())
        return "loose";
    // One formatted write: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal added to a string.
    char name[24];
    std::snprintf(name, sizeof(name), "c%d", int(found - Known().begin()));
    return name;
}

bool Logged(const ScopedLogCapture& log, const std::string& text)
{
    const std::vector<std::string> texts = log.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.rfind(text, 0) == 0; });
}

void RecordA(Object* behaviour, Object* source, Object* destination)
{
    Draws().push_back(Draw{std::string("A:").append(NameOfBehaviour(behaviour)), static_cast<RenderTexture*>(source),
                           static_cast<RenderTexture*>(destination)});
    if (s_OnDraw != nullptr)
        s_OnDraw(behaviour);
}

void RecordB(Object* behaviour, Object* source, Object* destination)
{
    Draws().push_back(Draw{std::string("B:").append(NameOfBehaviour(behaviour)), static_cast<RenderTexture*>(source),
                           static_cast<RenderTexture*>(destination)});
}

class ImageFilterTest : public CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterShaderClasses(); }
    void SetUp() override
    {
        CameraTest::SetUp();
        Draws().clear();
        Known().clear();
        s_OnDraw = nullptr;
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[0] = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        caps.shaderFlags[0] = true;
        caps.shaderLevel = 30;
        for (bool& format : caps.supportsRenderTextureFormat)
            format = true;
        shell.screenWidth = 32;
        shell.screenHeight = 16;
        manager->SetWindowRect(Rectf{0, 0, 32, 16});
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        CreateTemporaryRenderTexturePool();
        // The components give the filters their indices 0 (Transform) to 4.
        GameObject* gameObject = CreateGameObjectWithHideFlags("Effects", false, 0, "Transform", "Camera",
                                                               "Light", "Skybox", "WindZone", nullptr);
        gameObject->Activate();
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            components.push_back(&component);
            Known().push_back(&component);
        }
        camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
        manager->SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        s_OnDraw = nullptr;
        ReleaseTemporaryRenderTexturePool();
        Surfex::SetShaderBuilder(nullptr);
        CameraTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
        Draws().clear();
    }

    ImageFilter Filter(int component, ImageFilterRenderFunction render = &RecordA, bool opaque = false,
                       bool toLDR = false)
    {
        return ImageFilter{components[size_t(component)], render, toLDR, opaque};
    }

    static std::string Names(const DynamicArray<ImageFilter>& list)
    {
        std::string text;
        for (const ImageFilter& f : list)
            text += NameOfBehaviour(f.behaviour) + (f.render == &RecordA ? "a " : "b ");
        return text;
    }

    static TemporaryRenderTexturePool& Pool() { return *GetTemporaryRenderTexturePool(); }

    std::vector<Component*> components;
    Camera* camera = nullptr;
};

// Entries sorted by component index; equal indices keep their order of registration; a behaviour off any
// game object counts as -1 and goes before all.
TEST_F(ImageFilterTest, FiltersAreOrderedByComponentIndexStably)
{
    struct Case
    {
        std::vector<int> added; // component index, 10 + index for the second render function
        const char* expected;
    };
    const Case cases[] = {
        {{3, 1}, "c1a c3a "},         {{1, 3}, "c1a c3a "},  {{4, 2, 3, 2}, "c2a c2a c3a c4a "},
        {{2, 12, 1}, "c1a c2a c2b "}, {{12, 2}, "c2b c2a "}, {{4, 0, 4, 1}, "c0a c1a c4a c4a "},
    };
    for (const Case& c : cases)
    {
        ImageFilters filters;
        for (int added : c.added)
            filters.AddImageFilter(added >= 10 ? Filter(added - 10, &RecordB) : Filter(added));
        EXPECT_EQ(Names(filters.GetAfterEverythingFilters()), c.expected);
        EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    }
    // Off a game object: index -1.
    Object* loose = Object::CreateByClassID(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault);
    ImageFilters filters;
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(ImageFilter{loose, &RecordA, false, false});
    EXPECT_EQ(Names(filters.GetAfterEverythingFilters()), "loosea c0a ");
}

// Removal matches behaviour and function in both lists and leaves the rest.
TEST_F(ImageFilterTest, RemovalTakesEveryMatchingEntryOfBothLists)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(2, &RecordA, true));
    filters.AddImageFilter(Filter(2, &RecordA, false));
    filters.AddImageFilter(Filter(2, &RecordB, false));
    filters.AddImageFilter(Filter(3, &RecordA, true));
    filters.RemoveImageFilter(components[2], &RecordA);
    EXPECT_EQ(Names(filters.GetAfterOpaqueFilters()), "c3a ");
    EXPECT_EQ(Names(filters.GetAfterEverythingFilters()), "c2b ");
    filters.RemoveImageFilter(components[4], &RecordA);
    EXPECT_EQ(Names(filters.GetAfterOpaqueFilters()), "c3a ");
}

// The scripting bridge's entries reach the camera of the game object.
TEST_F(ImageFilterTest, TheBridgeEntriesFillTheCamerasFilters)
{
    const ScriptBehaviourServices& bridge = GetBridgeBehaviourServices();
    ASSERT_NE(bridge.addImageFilter, nullptr);
    ASSERT_NE(bridge.removeImageFilter, nullptr);
    bridge.addImageFilter(*camera, Filter(3, &RecordA, true));
    bridge.addImageFilter(*camera, Filter(2));
    ImageFilters& filters = camera->GetRenderLoop().GetImageFilters();
    EXPECT_EQ(Names(filters.GetAfterOpaqueFilters()), "c3a ");
    EXPECT_EQ(Names(filters.GetAfterEverythingFilters()), "c2a ");
    EXPECT_TRUE(camera->NeedsIntermediateTarget());
    bridge.removeImageFilter(*camera, components[3], &RecordA);
    EXPECT_FALSE(filters.HasAfterOpaqueFilters());
    EXPECT_FALSE(camera->NeedsIntermediateTarget());
    // Not a camera: nothing.
    bridge.addImageFilter(*components[2], Filter(2));
}

TEST_F(ImageFilterTest, TheTargetAfterTheOpaqueFiltersFollowsTheTable)
{
    struct Case
    {
        bool opaque, everything, intermediate, grab;
        bool second;
    };
    const Case cases[] = {
        {false, false, false, false, false}, {false, true, true, false, false},
        {true, false, false, false, false},  {true, false, true, false, true},
        {true, true, false, false, true},    {true, true, false, true, false},
        {true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.opaque << c.everything << c.intermediate << c.grab);
        ImageFilters filters;
        if (c.opaque)
            filters.AddImageFilter(Filter(1, &RecordA, true));
        if (c.everything)
            filters.AddImageFilter(Filter(2));
        filters.Prepare(true, false, 1);
        ASSERT_NE(filters.GetFirstTarget(), nullptr);
        ASSERT_NE(filters.GetSecondTarget(), nullptr);
        EXPECT_NE(filters.GetFirstTarget(), filters.GetSecondTarget());
        EXPECT_GT(filters.GetFirstTarget()->GetDepthFormat(), 0);
        EXPECT_EQ(filters.GetSecondTarget()->GetDepthFormat(), 0);
        EXPECT_EQ(filters.GetFirstTarget()->GetWidth(), 32);
        EXPECT_EQ(filters.GetFirstTarget()->GetHeight(), 16);
        EXPECT_EQ(filters.GetTargetTexture(c.intermediate, c.grab),
                  c.second ? filters.GetSecondTarget() : filters.GetFirstTarget());
        filters.DoRender(nullptr, true, false, false, false);
        EXPECT_EQ(Pool().GetHandedOutCount(), 0u);
    }
}

// On a device without render textures of any size the filters refuse once per process and never run.
TEST_F(ImageFilterTest, ADeviceWithoutAnySizeRenderTexturesRefusesOnce)
{
    ResetImageFiltersForTests();
    GetGraphicsCaps().npotRenderTextureSupport = 0;
    ScopedLogCapture log;
    for (int round = 0; round < 2; ++round)
    {
        ImageFilters filters;
        filters.AddImageFilter(Filter(1));
        filters.Prepare(false, false, 1);
        EXPECT_EQ(filters.GetFirstTarget(), nullptr);
        filters.DoRender(nullptr, false, false, false, false);
    }
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(
        Logged(log, "can't use image filters (npot-RT are not supported or RT are disabled completely)"));
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(Pool().GetCreatedCount(), 0);
    // Nothing to run and no intermediate target: not even the check.
    ResetImageFiltersForTests();
    ImageFilters none;
    none.Prepare(false, false, 1);
    EXPECT_EQ(log.Count(), 1u);
}

// One, two and three after-everything filters: the first target, one temporary A alternating with it,
// and the final target last. Every temporary is back in the pool after the frame, and a second frame
// makes no new texture.
TEST_F(ImageFilterTest, ChainsPingPongThroughThePoolAndHoldNothingAfterTheFrame)
{
    RenderTexture& final = MakeRenderTexture(32, 16);
    for (int count = 1; count <= 3; ++count)
    {
        SCOPED_TRACE(count);
        ImageFilters filters;
        for (int i = 0; i < count; ++i)
            filters.AddImageFilter(Filter(i + 1));
        int created = -1;
        for (int frame = 0; frame < 2; ++frame)
        {
            Draws().clear();
            filters.Prepare(false, false, 1);
            RenderTexture* first = filters.GetFirstTarget();
            ASSERT_NE(first, nullptr);
            filters.DoRender(&final, false, false, false, false);
            ASSERT_EQ(Draws().size(), size_t(count));
            EXPECT_EQ(Draws()[0].source, first);
            EXPECT_EQ(Draws().back().destination, &final);
            for (size_t i = 0; i + 1 < Draws().size(); ++i)
                EXPECT_EQ(Draws()[i].destination, Draws()[i + 1].source);
            if (count == 3)
            {
                EXPECT_NE(Draws()[0].destination, first);
                EXPECT_EQ(Draws()[1].destination, first);
            }
            for (const Draw& d : Draws())
                EXPECT_NE(d.source, d.destination);
            EXPECT_EQ(filters.GetResultTarget(), &final);
            EXPECT_EQ(filters.GetFirstTarget(), nullptr);
            EXPECT_EQ(filters.GetSecondTarget(), nullptr);
            EXPECT_EQ(Pool().GetHandedOutCount(), 0u);
            if (frame == 0)
                created = Pool().GetCreatedCount();
            else
                EXPECT_EQ(Pool().GetCreatedCount(), created);
        }
    }
}

// An HDR chain with a filter that turns HDR into LDR in the middle: the filters after it draw into LDR
// targets, and no filter reads the texture it draws into.
TEST_F(ImageFilterTest, AfterAnLDRTransformTheChainDrawsIntoLDRTargets)
{
    const int ldr = device.GetDefaultRTFormat();
    const int hdr = device.GetDefaultHDRRTFormat();
    ASSERT_NE(ldr, hdr);
    RenderTexture& final = MakeRenderTexture(32, 16);
    ImageFilters filters;
    filters.AddImageFilter(Filter(1));
    filters.AddImageFilter(Filter(2, &RecordA, false, true));
    filters.AddImageFilter(Filter(3));
    filters.AddImageFilter(Filter(4));
    filters.Prepare(false, true, 1);
    ASSERT_NE(filters.GetFirstTarget(), nullptr);
    EXPECT_EQ(filters.GetFirstTarget()->GetColorFormat(), hdr);
    filters.DoRender(&final, false, false, false, true);
    ASSERT_EQ(Draws().size(), 4u);
    EXPECT_EQ(Draws()[0].destination->GetColorFormat(), hdr);
    EXPECT_EQ(Draws()[1].destination->GetColorFormat(), ldr);
    EXPECT_EQ(Draws()[2].destination->GetColorFormat(), ldr);
    EXPECT_EQ(Draws()[3].destination, &final);
    for (size_t i = 0; i < Draws().size(); ++i)
    {
        EXPECT_NE(Draws()[i].source, Draws()[i].destination) << i;
        if (i + 1 < Draws().size())
        {
            EXPECT_EQ(Draws()[i].destination, Draws()[i + 1].source) << i;
        }
    }
    EXPECT_EQ(Pool().GetHandedOutCount(), 0u);
}

// A filter that removes itself and the next filter while it draws: the chain still ends in the final
// target (the removed filter passes its image on) and later frames run only what is left.
TEST_F(ImageFilterTest, AFilterRemovingFiltersWhileItDrawsLeavesAWholeChain)
{
    RenderTexture& final = MakeRenderTexture(32, 16);
    ImageFilters filters;
    static ImageFilters* s_Filters;
    static Component* s_Next;
    s_Filters = &filters;
    s_Next = components[3];
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(3, &RecordB));
    filters.AddImageFilter(Filter(4, &RecordB));
    s_OnDraw = [](Object* behaviour)
    {
        s_Filters->RemoveImageFilter(behaviour, &RecordA);
        s_Filters->RemoveImageFilter(s_Next, &RecordB);
    };
    filters.Prepare(false, false, 1);
    filters.DoRender(&final, false, false, false, false);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].filter, "A:c2");
    EXPECT_EQ(Draws()[1].filter, "B:c4");
    EXPECT_EQ(Draws()[1].destination, &final);
    EXPECT_EQ(Pool().GetHandedOutCount(), 0u);
    EXPECT_EQ(Names(filters.GetAfterEverythingFilters()), "c4b ");
}

// Pass -1 draws every pass, a pass in range that pass alone; -2 and the pass count are refused with the
// error and draw nothing; a blit outside a frame begins one and ends it, also when refused.
TEST_F(ImageFilterTest, BlitPassNumbersAndTheFrameAroundIt)
{
    auto* shader = static_cast<Shader*>(
        Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    {
        ScopedLogCapture log;
        shader->SetScript(EngineString("Shader \"Test/TwoPasses\" { SubShader { Pass { } Pass { } } }"));
        ASSERT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
    }
    Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
    ASSERT_EQ(material->GetPassCount(), 2);
    RenderTexture& destination = MakeRenderTexture(32, 16);
    struct Case
    {
        int pass;
        int quads;
        bool refused;
    };
    for (const Case c :
         {Case{-1, 2, false}, Case{0, 1, false}, Case{1, 1, false}, Case{-2, 0, true}, Case{2, 0, true}})
    {
        SCOPED_TRACE(c.pass);
        device.ClearCalls();
        ScopedLogCapture log;
        ImageFilters::BlitMaterial(nullptr, &destination, material, c.pass, true);
        const std::vector<std::string>& calls = device.GetCalls();
        const auto count = [&](const char* name)
        { return std::count(calls.begin(), calls.end(), std::string(name)); };
        EXPECT_EQ(count("ImmediateEnd()"), c.quads);
        EXPECT_EQ(count("BeginFrame()"), 1);
        EXPECT_EQ(count("EndFrame()"), 1);
        EXPECT_FALSE(device.IsInsideFrame());
        EXPECT_EQ(log.Count(), c.refused ? 1u : 0u) << log.All();
        EXPECT_EQ(Logged(log, "Invalid pass number for Graphics.Blit"), c.refused);
        EXPECT_EQ(RenderTexture::GetActive(), &destination);
    }
    // Inside a frame no frame of its own.
    device.BeginFrame();
    device.ClearCalls();
    ImageFilters::BlitMaterial(nullptr, nullptr, material, 0, true);
    const std::vector<std::string>& calls = device.GetCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("EndFrame()")), 0);
    EXPECT_TRUE(device.IsInsideFrame());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    device.EndFrame();
}
} // namespace
