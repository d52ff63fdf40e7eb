// Mouse messages to scripts over the real 3D and 2D physics modules, cameras and the GUI layer: press, drag,
// exit and release; release over the pressed object; hover and enter; layer 2 and an event mask of 0; two
// cameras; the GUI taking the mouse, no camera and a pointer that is not a number; a rigid body's object
// taking the messages of its child colliders; GUI elements under the layer. Then the GUI element and layer
// calls themselves: destroyed receivers, screen rects, the material instance, text, alignment and anchor.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/SendMouseEvents.h"
#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/Physics3DTestImage.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"

namespace mouseeventstest
{
namespace
{
namespace ke = kavraengine;
using Messages = std::vector<std::string>;
using enginetest::Catch;
using physics3dapitest::MouseMessages;

constexpr int kMouse0 = 323;
constexpr float kWidth = 200.0f;
constexpr float kHeight = 100.0f;
// The screen's centre looks along +z from a camera at the origin; the corner misses a box 2 wide at z 10.
constexpr float kCentreX = 100.0f, kCentreY = 50.0f;
constexpr float kCornerX = 10.0f, kCornerY = 10.0f;

class MouseEvents : public enginetest::EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<InputManager>(&InputManager::InitializeClass, nullptr,
                                               &InputManager::CleanupClass);
        RegisterShaderClasses();
        RegisterCameraClasses();
        RegisterIMGUIClasses();
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterPhysics2DModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        enginetest::StartSceneWithScripts("Physics3DTest.dll");
        InstallComponentScriptingHooks();
        SetManagerPtrInContext(ManagerContext::kInputManager, CreateManagerFromCode(ClassID::InputManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings,
                               CreateManagerFromCode(ClassID::Physics2DSettings));
        ASSERT_NE(GetRenderManagerPtr(), nullptr);
        GetRenderManagerPtr()->SetWindowRect(Rectf(0.0f, 0.0f, kWidth, kHeight));
        input = &GetInputManager();
        MouseMessages().clear();
    }

    void TearDown() override
    {
        // Releases and exits while the objects live; then no slot keeps a wrapper into the next test's
        // object model, which hands out the same instance IDs again.
        Frame(-1000.0f, -1000.0f, false);
        MouseMessages().clear();
        for (auto* hits : {ke::SendMouseEvents::m_LastHit.Get(), ke::SendMouseEvents::m_MouseDownHit.Get(),
                           ke::SendMouseEvents::m_CurrentHit.Get()})
            for (int32_t i = 0; i < ke::SendMouseEvents::kHitCount; ++i)
                (*hits)[i] = ke::SendMouseEvents::HitInfo{};
        DestroyEveryGameObjectHierarchy();
        SetComponentScriptingHooks(nullptr);
        EngineTest::TearDown();
        ResetEngineModules();
    }

    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        return enginetest::MakeSceneObject(name, position);
    }
    template <class T> static T& Add(GameObject& gameObject)
    {
        return enginetest::AddSceneComponent<T>(gameObject);
    }
    static void AddRecorder(GameObject& target)
    {
        ScriptingClassPtr klass = FindScriptingClass("Physics3DTest.dll", "Game", "MouseRecorder");
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName("MouseRecorder");
        EngineString error;
        EXPECT_NE(AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), &error), nullptr)
            << error.c_str();
    }
    // A 2-unit box with the recorder; on `layer`.
    static GameObject& MakeBox(const char* name, const Vector3f& position, int layer = 0)
    {
        GameObject& object = MakeObject(name, position);
        Add<::BoxCollider>(object).SetSize(Vector3f(2.0f, 2.0f, 2.0f));
        object.SetLayer(layer);
        AddRecorder(object);
        return object;
    }
    static ::Camera& MakeCamera(const char* name, const Vector3f& position, float depth)
    {
        GameObject& object = MakeObject(name, position);
        ::Camera& camera = Add<::Camera>(object);
        camera.SetDepth(depth);
        return camera;
    }

    // One frame: the pointer and the left button as given, the messages sent, the input frame ended.
    void Frame(float x, float y, bool held, int mouseUsed = 0)
    {
        input->SetMousePosition(x, y);
        if (held != input->GetKey(kMouse0))
            input->SetKeyState(kMouse0, held);
        ke::SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        input->InputEndFrame();
    }
    static Messages Take()
    {
        Messages taken;
        taken.swap(MouseMessages());
        return taken;
    }

    InputManager* input = nullptr;
};

TEST_F(MouseEvents, PressDragExitAndReleaseOutside)
{
    MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    MakeBox("Box", Vector3f(0, 0, 10));
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseEnter Box", "OnMouseOver Box"}));
    Frame(kCentreX, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDown Box", "OnMouseOver Box"}));
    Frame(kCentreX + 1, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDrag Box", "OnMouseOver Box"}));
    Frame(kCornerX, kCornerY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDrag Box", "OnMouseExit Box"}));
    Frame(kCornerX, kCornerY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseUp Box"}));
    Frame(kCornerX, kCornerY, false);
    EXPECT_EQ(Take(), Messages{});
}

TEST_F(MouseEvents, ReleaseOverThePressedObjectIsAButtonRelease)
{
    MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    MakeBox("Box", Vector3f(0, 0, 10));
    Frame(kCentreX, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDown Box", "OnMouseEnter Box", "OnMouseOver Box"}));
    for (int i = 0; i < 3; ++i)
    {
        Frame(kCentreX, kCentreY, true);
        EXPECT_EQ(Take(), (Messages{"OnMouseDrag Box", "OnMouseOver Box"})) << i;
    }
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseUpAsButton Box", "OnMouseUp Box", "OnMouseOver Box"}));
    // A press over nothing starts no drag.
    Frame(kCornerX, kCornerY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseExit Box"}));
    Frame(kCentreX, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseEnter Box", "OnMouseOver Box"}));
}

TEST_F(MouseEvents, LayerTwoAndAnEmptyEventMaskAreNeverHit)
{
    ::Camera& camera = MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    MakeBox("Ignored", Vector3f(0, 0, 10), 2);
    GameObject& behind = MakeBox("Behind", Vector3f(0, 0, 20));
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseEnter Behind", "OnMouseOver Behind"}));
    // Layer 3 left out of the event mask, then nothing in it.
    behind.SetLayer(3);
    camera.SetEventMask(~(1u << 3));
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseExit Behind"}));
    behind.SetLayer(0);
    camera.SetEventMask(0);
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), Messages{});
}

TEST_F(MouseEvents, TheLaterCameraWinsAndAMissKeepsEarlierHitsUnlessItClears)
{
    MakeCamera("First", Vector3f(0, 0, 0), 0);
    ::Camera& second = MakeCamera("Second", Vector3f(100, 0, 0), 1);
    MakeBox("Near", Vector3f(0, 0, 10));
    GameObject& far = MakeBox("Far", Vector3f(100, 0, 10));
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseEnter Far", "OnMouseOver Far"}));
    // The later camera sees nothing: clearing with a colour it empties the slot; clearing only depth it
    // leaves the first camera's hit.
    far.Deactivate();
    second.SetClearFlags(2);
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), Messages{});
    second.SetClearFlags(3);
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseEnter Near", "OnMouseOver Near"}));
    // A camera outside whose pixel rect the pointer lies takes no part.
    second.SetClearFlags(2);
    second.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    Frame(kCentreX - 1, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseOver Near"}));
}

TEST_F(MouseEvents, TwoDimensionalCollidersFillTheirOwnSlotAfterTheThreeDimensionalOne)
{
    MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    MakeBox("Box", Vector3f(0, 0, 10));
    GameObject& crate = MakeObject("Crate", Vector3f(0, 0, 20));
    Add<::BoxCollider2D>(crate).SetSize(Vector2f(2.0f, 2.0f));
    AddRecorder(crate);
    GameObject& ghost = MakeObject("Ghost", Vector3f(0, 0, 15));
    Add<::BoxCollider2D>(ghost).SetSize(Vector2f(2.0f, 2.0f));
    ghost.SetLayer(2);
    AddRecorder(ghost);
    Frame(kCentreX, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDown Box", "OnMouseEnter Box", "OnMouseOver Box", "OnMouseDown Crate",
                                "OnMouseEnter Crate", "OnMouseOver Crate"}));
    Frame(kCornerX, kCornerY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseUp Box", "OnMouseExit Box", "OnMouseUp Crate", "OnMouseExit Crate"}));
}

TEST_F(MouseEvents, GuiUseNoCameraAndANonNumberPointerStillSendExitsAndReleases)
{
    ::Camera& camera = MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    MakeBox("Box", Vector3f(0, 0, 10));
    Frame(kCentreX, kCentreY, true);
    Take();
    Frame(kCentreX, kCentreY, false, 1);
    EXPECT_EQ(Take(), (Messages{"OnMouseUp Box", "OnMouseExit Box"}));

    Frame(kCentreX, kCentreY, true);
    Take();
    camera.SetEnabled(false);
    Frame(kCentreX, kCentreY, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseUp Box", "OnMouseExit Box"}));

    camera.SetEnabled(true);
    Frame(kCentreX, kCentreY, false);
    Take();
    Frame(NAN, NAN, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseExit Box"}));
    Frame(INFINITY, -INFINITY, true);
    EXPECT_EQ(Take(), Messages{});
}

TEST_F(MouseEvents, ABodyTakesTheMessagesOfItsChildColliders)
{
    MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    GameObject& car = MakeObject("Car", Vector3f(0, 0, 10));
    Add<::Rigidbody>(car).SetIsKinematic(true);
    AddRecorder(car);
    GameObject& wheel = MakeObject("Wheel", Vector3f(0, 0, 10));
    wheel.GetTransform().SetParent(&car.GetTransform());
    Add<::BoxCollider>(wheel).SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    AddRecorder(wheel);
    Frame(kCentreX, kCentreY, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDown Car", "OnMouseEnter Car", "OnMouseOver Car"}));
}

TEST_F(MouseEvents, TheGuiLayerFindsTheElementUnderThePointer)
{
    ::Camera& camera = MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    Add<::GUILayer>(camera.GetGameObject());
    GameObject& button = MakeObject("Button", Vector3f(0, 0, 0));
    ::GUITexture& texture = Add<::GUITexture>(button);
    button.GetTransform().SetLocalScale(Vector3f(0, 0, 1));
    texture.m_PixelInset = Rectf(40.0f, 20.0f, 30.0f, 30.0f);
    AddRecorder(button);
    GetGUIElementRegistry()->ApplyPending();
    Frame(50.0f, 30.0f, true);
    EXPECT_EQ(Take(), (Messages{"OnMouseDown Button", "OnMouseEnter Button", "OnMouseOver Button"}));
    Frame(150.0f, 30.0f, false);
    EXPECT_EQ(Take(), (Messages{"OnMouseUp Button", "OnMouseExit Button"}));

    auto* layer = static_cast<ke::GUILayer*>(
        ScriptingWrapperForObject(camera.GetGameObject().QueryComponent<::GUILayer>()));
    EXPECT_EQ(layer->HitTest(ke::Vector3{50.0f, 30.0f, 0.0f}),
              static_cast<ke::GUIElement*>(ScriptingWrapperForObject(&texture)));
    EXPECT_EQ(layer->HitTest(ke::Vector3{150.0f, 30.0f, 0.0f}), nullptr);
    EXPECT_EQ(layer->HitTest(ke::Vector3{NAN, 30.0f, 0.0f}), nullptr);
}

TEST_F(MouseEvents, HitInfoPresenceAndEquality)
{
    ::Camera& camera = MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    GameObject& box = MakeBox("Box", Vector3f(0, 0, 10));
    auto* eye = static_cast<ke::Camera*>(ScriptingWrapperForObject(&camera));
    auto* target = static_cast<ke::GameObject*>(ScriptingWrapperForObject(&box));
    ke::SendMouseEvents::HitInfo both{target, eye}, noCamera{target, nullptr}, none{};
    EXPECT_TRUE(bool(both));
    EXPECT_FALSE(bool(noCamera));
    EXPECT_FALSE(bool(none));
    EXPECT_TRUE(ke::SendMouseEvents::HitInfo::Compare(both, both));
    EXPECT_FALSE(ke::SendMouseEvents::HitInfo::Compare(both, noCamera));
    EXPECT_TRUE(ke::SendMouseEvents::HitInfo::Compare(none, none));
    DestroyObjectImmediateChecked(&box, true);
    EXPECT_FALSE(bool(both));
    // A destroyed target equals none (engine-object equality).
    EXPECT_TRUE(ke::SendMouseEvents::HitInfo::Compare(ke::SendMouseEvents::HitInfo{target, nullptr}, none));
    const enginetest::Raised raised = Catch([&] { none.SendMessage(vantor::StringNew("OnMouseOver")); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

// The element and layer calls on the same engine (cameras, the GUI classes, a 200 x 100 window).
using GUIElementCalls = MouseEvents;

TEST_F(GUIElementCalls, ReceiversThatAreNotElementsOfTheClassRaiseWithAnEmptyMessage)
{
    GameObject& object = MakeObject("Text", Vector3f(0.5f, 0.5f, 0));
    ::GUIText& native = Add<::GUIText>(object);
    auto* text = static_cast<ke::GUIText*>(ScriptingWrapperForObject(&native));
    // A GUIText is no GUITexture and no GUILayer.
    auto* asTexture = reinterpret_cast<ke::GUITexture*>(text);
    auto* asLayer = reinterpret_cast<ke::GUILayer*>(text);
    EXPECT_EQ(Catch(
                  [&] {
                      asTexture->set_color(ke::Color{1, 0, 0, 1});
                  })
                  .className,
              "NullReferenceException");
    EXPECT_EQ(Catch([&] { asTexture->set_texture(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { asLayer->HitTest(ke::Vector3{}); }).className, "NullReferenceException");
    DestroyObjectImmediateChecked(&object, true);
    const std::vector<std::function<void()>> calls = {
        [&] { text->GetScreenRect(); },
        [&] { text->set_text(vantor::StringNew("x")); },
        [&] { text->get_material(); },
        [&] { text->set_alignment(ke::TextAlignment::Center); },
        [&] { text->set_anchor(static_cast<ke::TextAnchor>(8)); },
        [&]
        {
            ke::Vector3 position{};
            ke::GUILayer::INTERNAL_CALL_HitTest(nullptr, &position);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const enginetest::Raised raised = Catch(calls[i]);
        EXPECT_EQ(raised.className, "NullReferenceException") << i;
        EXPECT_EQ(raised.message, "") << i;
    }
}

TEST_F(GUIElementCalls, ScreenRectOnTheCameraOrTheWholeScreen)
{
    GameObject& object = MakeObject("Panel", Vector3f(0.5f, 0.5f, 0));
    object.GetTransform().SetLocalScale(Vector3f(0, 0, 1));
    ::GUITexture& native = Add<::GUITexture>(object);
    native.m_PixelInset = Rectf(-10.0f, -5.0f, 20.0f, 10.0f);
    auto* panel = static_cast<ke::GUITexture*>(ScriptingWrapperForObject(&native));
    const ke::Rect full = panel->GetScreenRect();
    EXPECT_EQ((std::vector<float>{full.x, full.y, full.width, full.height}),
              (std::vector<float>{90.0f, 45.0f, 20.0f, 10.0f}));
    ::Camera& camera = MakeCamera("Eye", Vector3f(0, 0, 0), 0);
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    const ke::Rect onCamera =
        panel->GetScreenRect(static_cast<ke::Camera*>(ScriptingWrapperForObject(&camera)));
    EXPECT_EQ((std::vector<float>{onCamera.x, onCamera.y, onCamera.width, onCamera.height}),
              (std::vector<float>{40.0f, 45.0f, 20.0f, 10.0f}));

    panel->set_color(ke::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(native.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    panel->set_texture(nullptr);
    EXPECT_EQ(native.GetTexture(), nullptr);
}

TEST_F(GUIElementCalls, TextAlignmentAnchorAndTheOwnMaterialInstance)
{
    GameObject& object = MakeObject("Label", Vector3f(0.5f, 0.5f, 0));
    ::GUIText& native = Add<::GUIText>(object);
    auto* label = static_cast<ke::GUIText*>(ScriptingWrapperForObject(&native));
    label->set_text(vantor::StringNew("Zeit f\xC3\xBCr \xE2\x82\xAC"));
    EXPECT_EQ(native.m_Text, "Zeit f\xC3\xBCr \xE2\x82\xAC");
    label->set_text(nullptr);
    EXPECT_EQ(native.m_Text, "");
    // Kept in 16 bits.
    label->set_alignment(static_cast<ke::TextAlignment>(0x10002));
    label->set_anchor(static_cast<ke::TextAnchor>(-1));
    EXPECT_EQ(native.m_Alignment, 2);
    EXPECT_EQ(native.m_Anchor, -1);

    auto* own = static_cast<Kavra::Material*>(
        ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    own->SetName("Glyphs");
    native.SetMaterial(own);
    ScopedLogCapture outsidePlayMode;
    ke::Material* first = label->get_material();
    ke::Material* second = label->get_material();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    auto* instance = static_cast<Kavra::Material*>(::Object::LookupInstanceID(first->GetInstanceID()));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, own);
    EXPECT_STREQ(instance->GetName(), "Glyphs (Instance)");
    EXPECT_EQ(static_cast<Kavra::Material*>(native.m_Material), instance);
}
} // namespace
} // namespace mouseeventstest
