// Mouse messages in a player run on the sample bundle: in the first frame a box with a mouse logger is put
// in front of level 0's camera, and a nearer one on layer 2 between them; a scripted touch (the touch
// layer's mouse emulation) presses on the far box, drags a little, drags off to a corner and ends there.
// The far box sees press, enter and hover in the press's frame, a drag with a hover every frame while the
// pointer stays on it, the exit, then the release without the release-as-button; the layer-2 box is never
// hit, though it lies nearer. The player's internal-call table holds the GUI element and layer calls, and a
// GUIText without a material answers a script with its own instance of the built-in "Font.mat".

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
int s_MouseFrame = 0;
bool s_BoxesPlaced = false;
int s_ButtonID = 0;
int s_DecoyID = 0;
// The GUI element and layer calls of the main list, and those the player's table does not resolve.
size_t s_GUICallRows = 0;
std::vector<std::string> s_GUICallsMissing;
// A GUIText without a material of its own, asked twice for its material by a script.
struct LabelMaterial
{
    int32_t first = 0;
    int32_t second = 0;
    int32_t builtin = 0;
    int32_t elementMaterial = 0;
    std::string name;
};
LabelMaterial s_Label;

void AskALabelForItsMaterial()
{
    GameObject* label = CreateGameObjectWithComponents("Label", "Transform", "GUIText", nullptr);
    auto* native = static_cast<GUIText*>(label->FindComponentExactClass(ClassID::GUIText));
    auto* managed = static_cast<kavraengine::GUIText*>(ScriptingWrapperForObject(native));
    kavraengine::Material* first = managed->get_material();
    kavraengine::Material* second = managed->get_material();
    s_Label.first = first != nullptr ? first->GetInstanceID() : 0;
    s_Label.second = second != nullptr ? second->GetInstanceID() : 0;
    Object* builtin = GetBuiltinResourceRegistry().GetResource(ClassID::Material, "Font.mat");
    s_Label.builtin = builtin != nullptr ? builtin->GetInstanceID() : 0;
    s_Label.elementMaterial = native->m_Material.GetInstanceID();
    if (Object* instance = Object::LookupInstanceID(s_Label.first))
        s_Label.name = instance->GetName();
}

void AddMouseBox(const char* name, const Transform& eye, float distance, float size, int layer)
{
    GameObject* box = CreateGameObjectWithComponents(name, "Transform", nullptr);
    box->GetTransform().SetPosition(eye.GetPosition() + eye.TransformDirection(Vector3f(0, 0, 1)) * distance);
    box->GetTransform().SetRotation(eye.GetRotation());
    EngineString error;
    auto* collider = static_cast<BoxCollider*>(AddComponent(*box, ClassID::BoxCollider, nullptr, &error));
    ASSERT_NE(collider, nullptr) << error.c_str();
    collider->SetSize(Vector3f(size, size, size));
    box->SetLayer(layer);
    if (std::string(name) == "Button")
        s_ButtonID = box->GetInstanceID();
    if (std::string(name) == "Decoy")
        s_DecoyID = box->GetInstanceID();
    ScriptingClassPtr logger = ScriptingClassFromName(ScriptingFindAssemblyImage(samplescripts::kImageName),
                                                      samplescripts::kNamespace, "MouseLogger");
    ScriptAsset* script = CreateScriptAssetForClass(logger);
    box->Deactivate();
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    box->AttachComponent(*behaviour);
    box->Activate();
}

// In the first frame: the boxes in front of the last on-screen camera (the one whose hits win).
void PlaceMouseBoxesInTheFirstFrame()
{
    if (++s_MouseFrame != 1)
        return;
    const std::set<std::string> groups = {"GUIElement", "GUITexture", "GUIText", "GUILayer"};
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    for (size_t i = 0; i < count; ++i)
        if (groups.count(rows[i].group) != 0)
        {
            ++s_GUICallRows;
            if (vantor::ResolveInternalCall(rows[i].name) == nullptr)
                s_GUICallsMissing.push_back(rows[i].name);
        }
    const RenderManager::CameraList& cameras = GetRenderManager()->GetOnscreenCameras();
    ASSERT_FALSE(cameras.empty());
    auto* camera = static_cast<Camera*>(Object::LookupInstanceID(cameras[cameras.size() - 1]));
    ASSERT_NE(camera, nullptr);
    const Transform& eye = camera->GetGameObject().GetTransform();
    AskALabelForItsMaterial();
    AddMouseBox("Button", eye, 4.0f, 1.5f, 0);
    AddMouseBox("Shield", eye, 2.0f, 1.0f, 2);
    s_BoxesPlaced = true;
}

struct MouseLine
{
    int frame;
    std::string message;
    std::string target;
};

std::vector<MouseLine> MouseLines(const std::string& all)
{
    std::vector<MouseLine> lines;
    std::istringstream log(all);
    for (std::string line; std::getline(log, line);)
    {
        if (line.rfind("Mouse: ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(7));
        MouseLine parsed;
        fields >> parsed.frame >> parsed.message >> parsed.target;
        lines.push_back(parsed);
    }
    return lines;
}

using SampleMouseRun = sampletest::SampleRunTest;

TEST_F(SampleMouseRun, PressDragOffAndReleaseReachTheBoxUnderThePointer)
{
    s_MouseFrame = 0;
    s_BoxesPlaced = false;
    s_GUICallRows = 0;
    s_GUICallsMissing.clear();
    s_Label = LabelMaterial();
    // The default device is 375 x 667 points: (187, 333) is the screen's centre.
    const std::string script = folder / "mouse.script";
    {
        std::ofstream file(script);
        file << "@0.3s touch 0 began 187 333\n"
                "@0.5s touch 0 moved 189 335\n"
                "@0.7s touch 0 moved 10 10\n"
                "@0.9s touch 0 ended 10 10\n";
    }
    options.frames = 40;
    options.extra = {"--script", script};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &PlaceMouseBoxesInTheFirstFrame;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_BoxesPlaced);
    EXPECT_EQ(s_GUICallRows, 8u);
    EXPECT_EQ(s_GUICallsMissing, std::vector<std::string>());
    // The label's own instance of the built-in "Font.mat", made once and kept as its material.
    EXPECT_NE(s_Label.builtin, 0);
    EXPECT_NE(s_Label.first, 0);
    EXPECT_NE(s_Label.first, s_Label.builtin);
    EXPECT_EQ(s_Label.second, s_Label.first);
    EXPECT_EQ(s_Label.elementMaterial, s_Label.first);
    EXPECT_EQ(s_Label.name, "Font (Instance)");
    const std::vector<MouseLine> lines = MouseLines(log.All());
    ASSERT_GE(lines.size(), 6u) << log.All();
    for (const MouseLine& line : lines)
        EXPECT_EQ(line.target, "Button") << line.frame << " " << line.message;

    // Press, enter and hover in one frame.
    ASSERT_EQ(lines[0].message, "OnMouseDown");
    EXPECT_EQ(lines[1].message, "OnMouseEnter");
    EXPECT_EQ(lines[2].message, "OnMouseOver");
    EXPECT_EQ(lines[1].frame, lines[0].frame);
    EXPECT_EQ(lines[2].frame, lines[0].frame);
    int exitFrame = -1, upFrame = -1, drags = 0;
    for (const MouseLine& line : lines)
    {
        if (line.message == "OnMouseExit")
            exitFrame = line.frame;
        if (line.message == "OnMouseUp")
            upFrame = line.frame;
        drags += line.message == "OnMouseDrag" ? 1 : 0;
        EXPECT_NE(line.message, "OnMouseUpAsButton") << line.frame;
    }
    ASSERT_GT(exitFrame, lines[0].frame);
    EXPECT_GT(upFrame, exitFrame);
    EXPECT_GE(drags, exitFrame - lines[0].frame);
    // A hover in every frame from the press to the exit.
    for (int frame = lines[0].frame; frame < exitFrame; ++frame)
    {
        int hovers = 0;
        for (const MouseLine& line : lines)
            hovers += line.frame == frame && line.message == "OnMouseOver" ? 1 : 0;
        EXPECT_EQ(hovers, 1) << frame;
    }
    // Nothing after the release.
    EXPECT_EQ(lines.back().message, "OnMouseUp");
}

// In the first frame of the second run: a box with a mouse logger, far behind the camera, made so that its
// game object takes the instance ID the first run's button had.
bool s_DecoyPlaced = false;
void PlaceADecoyUnderTheOldButtonID()
{
    if (++s_MouseFrame != 1)
        return;
    while (Object::GetRunTimeInstanceIDCounter() > s_ButtonID + 2)
        DestroySingleObject(
            Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    const RenderManager::CameraList& cameras = GetRenderManager()->GetOnscreenCameras();
    ASSERT_FALSE(cameras.empty());
    auto* camera = static_cast<Camera*>(Object::LookupInstanceID(cameras[cameras.size() - 1]));
    ASSERT_NE(camera, nullptr);
    AddMouseBox("Decoy", camera->GetGameObject().GetTransform(), -50.0f, 1.0f, 0);
    s_DecoyPlaced = true;
}

// The mouse messages keep what was under the pointer in statics, which outlive a run in this process;
// the next run's object registry starts its IDs again. The first run ends with the pointer held on the
// button; the second sees no touch at all, so nothing may be told the pointer left it, least of all an
// unrelated object that now holds the button's old ID.
TEST_F(SampleMouseRun, WhatWasUnderThePointerInAnEarlierRunIsGoneInTheNext)
{
    s_MouseFrame = 0;
    s_ButtonID = 0;
    const std::string script = folder / "hold.script";
    {
        std::ofstream file(script);
        file << "@0.3s touch 0 began 187 333\n"
                "@0.5s touch 0 moved 188 334\n";
    }
    options.frames = 40;
    options.extra = {"--script", script};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &PlaceMouseBoxesInTheFirstFrame;
    {
        ScopedLogCapture log;
        ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
        const std::vector<MouseLine> lines = MouseLines(log.All());
        ASSERT_FALSE(lines.empty()) << log.All();
        EXPECT_EQ(lines.back().message, "OnMouseOver");
        EXPECT_EQ(lines.back().target, "Button");
    }
    ASSERT_LT(s_ButtonID, 0);

    // What the next test's tear-down and set-up do in this process: the player is unpaused, the object
    // model stopped and started again.
    GetPlayerState().pauseState = 0;
    ASSERT_NO_FATAL_FAILURE(sampletest::WriteSampleBundle(folder / "Bundle"));
    s_MouseFrame = 0;
    s_DecoyPlaced = false;
    options.extra.clear();
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &PlaceADecoyUnderTheOldButtonID;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    ASSERT_TRUE(s_DecoyPlaced);
    ASSERT_EQ(s_DecoyID, s_ButtonID);
    EXPECT_EQ(MouseLines(log.All()).size(), 0u) << log.All();
    EXPECT_EQ(log.All().find("NullReferenceException"), std::string::npos) << log.All();
}
} // namespace
