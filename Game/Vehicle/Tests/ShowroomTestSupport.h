#pragma once

// The rig of the menu and showroom pieces: the game services' rig (resources the tests set, behaviours of
// any image) with the scripted device of the driver-input tests for touches, the engine's mouse as the
// touch emulation leaves it (button 0 and the position in the input manager), a window of 1136 x 640
// pixels, cameras and box colliders built in code, and the managed exception a call raises.

#include <functional>
#include <string>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Vehicle/Tests/InputTestSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Platform/Vantor/VantorException.h"

namespace showroomtest
{
inline constexpr float kScreenWidth = 1136.0f;
inline constexpr float kScreenHeight = 640.0f;
inline constexpr int kMouseButton0 = 323;

inline std::string Raised(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

inline std::string Utf8(vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

class ShowroomTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        device.Install();
        savedWindow = GetRenderManager()->GetWindowRect();
        GetRenderManager()->SetWindowRect(Rectf{0.0f, 0.0f, kScreenWidth, kScreenHeight});
        Input().SetKeyState(kMouseButton0, false);
        Input().SetMousePosition(0.0f, 0.0f);
        // Every frame of a test is one step of 1/60 s from here on.
        RunFrame();
    }
    void TearDown() override
    {
        GetRenderManager()->SetWindowRect(savedWindow);
        inputtest::ScriptedDevice::Uninstall();
        ServicesTest::TearDown();
    }

    template <class T> static T* Managed(::Object& object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(&object));
    }
    static kavraengine::Transform* ManagedTransform(::GameObject& object)
    {
        return Managed<kavraengine::Transform>(object.GetTransform());
    }

    // An orthographic camera at (0, 0, -10) looking along +z, one world unit per pixel, the screen's centre
    // on the world origin.
    kavraengine::Camera* MakeOrthographicCamera(const char* name)
    {
        ::GameObject& holder = MakeObject(name);
        holder.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        auto* camera = static_cast<::Camera*>(AddComponent(holder, ClassID::Camera, nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kScreenHeight * 0.5f);
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
        return Managed<kavraengine::Camera>(*camera);
    }

    // A box collider of size w x h x 1 on a new object at (x, y, 0).
    ::BoxCollider* MakeBox(const char* name, float x, float y, float w, float h)
    {
        ::GameObject& object = MakeObject(name);
        object.GetTransform().SetPosition(Vector3f(x, y, 0.0f));
        auto* box = static_cast<::BoxCollider*>(AddComponent(object, ClassID::BoxCollider, nullptr, nullptr));
        box->SetSize(Vector3f(w, h, 1.0f));
        return box;
    }

    // The engine's mouse for the next frame: button 0 held or not at a screen point.
    void Mouse(bool held, float x, float y)
    {
        Input().SetMousePosition(x, y);
        Input().SetKeyState(kMouseButton0, held);
    }
    // Screen pixels of the world point (x, y) under MakeOrthographicCamera's camera.
    static float ScreenX(float worldX) { return worldX + kScreenWidth * 0.5f; }
    static float ScreenY(float worldY) { return worldY + kScreenHeight * 0.5f; }

    inputtest::ScriptedDevice device;
    Rectf savedWindow;
};
} // namespace showroomtest
