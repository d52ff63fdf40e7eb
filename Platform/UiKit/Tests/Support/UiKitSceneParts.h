#pragma once

// A UI scene of the kit's tests, the same on the pixel rig and on the recording device: an orthographic
// UI camera of size 1 looking at a UIRoot of manual height 64 (on a 64-pixel-high screen one unit per
// pixel, the origin at the centre), a panel under the root, a white 8 x 8 texture and its atlas, and the
// helpers that build sprites and atlases over textures made here.

#include <cmath>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"

namespace uikittest
{
class UiKitSceneParts
{
public:
    // The runtime, the scripting classes and the 3D physics module (for the box colliders widgets fit):
    // from a fixture's class registration.
    static void RegisterKitClasses()
    {
        StartRuntimeOnce();
        RegisterScriptingClasses();
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAllModuleClasses();
    }

    // Once the object model is up: the script manager, the layers, the UI camera given, root and panel.
    void BuildScene(Camera& uiCamera)
    {
        StartScriptManager();
        ResetDefaultTagsAndLayers();
        camera = &uiCamera;
        camera->GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 0, -10));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetCullingMask(1u << kUiLayer);
        rootObject = &MakeObject("UI Root", nullptr, kUiLayer);
        root = AddKit<uikit::UIRoot>(*rootObject);
        root->manualHeight = 64;
        Send(root, "Start");
        panelObject = &MakeObject("Panel", rootObject, kUiLayer);
        panel = AddKit<uikit::UIPanel>(*panelObject);
        white = &MakeTexture(8, 8, {ColorRGBAf(1, 1, 1, 1)});
        atlas = MakeAtlas(*white, {SpriteData("white", 0, 0, 8, 8)});
    }

    // Every game-object hierarchy destroyed (the kit's components with them), the renderer out, the script
    // manager's record cleared.
    void DestroyScene()
    {
        std::vector<::Object*> gameObjects;
        ::Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> roots;
        for (::Object* object : gameObjects)
        {
            ::Transform* transform = static_cast<::GameObject*>(object)->GetTransformPtr();
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(object->GetInstanceID());
        }
        for (int id : roots)
            if (auto* object = ObjectDynamicCast<::GameObject>(::Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*object);
        uikit::StopUiKitRenderer();
        StopScriptManager();
    }

    // A texture of the size whose pixels repeat the colours row by row (one colour: all of it).
    Texture2D& MakeTexture(int width, int height, const std::vector<ColorRGBAf>& colors)
    {
        auto* texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(width, height, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = texture->GetRawImageData();
        for (size_t i = 0; i < size_t(width * height); ++i)
        {
            const ColorRGBAf& color = colors[i % colors.size()];
            const float channels[4] = {color.r, color.g, color.b, color.a};
            for (int c = 0; c < 4; ++c)
                texels[i * 4 + size_t(c)] = uint8_t(std::lround(channels[c] * 255.0f));
        }
        texture->UploadImageData(true);
        // Point sampling and clamped edges, applied through the device once the texture is on it (the
        // setters skip a mode the texture has already, and a texture without applied settings keeps the
        // GL default, a mipmapped minification, which an ES 2.0 context without mipmaps samples as black).
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->ApplySettings();
        return *texture;
    }

    // An atlas component of its own object over the texture, with the sprite records.
    uikit::UIAtlas* MakeAtlas(Texture2D& texture, const std::vector<uikit::UISpriteData*>& sprites)
    {
        GameObject& holder = MakeObject("Atlas");
        uikit::UIAtlas* made = AddKit<uikit::UIAtlas>(holder);
        made->texture = Wrap<kavraengine::Texture2D>(texture);
        for (uikit::UISpriteData* sprite : sprites)
            made->sprites->Add(vantor::Ref<uikit::UISpriteData>(sprite));
        return made;
    }

    // A sprite of the atlas under parent at (x, y) in units, w x h, depth.
    uikit::UISprite* MakeSprite(const char* name, GameObject& parent, float x, float y, int w, int h,
                                int depth = 0, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1),
                                uikit::UIAtlas* from = nullptr, const char* sprite = "white")
    {
        GameObject& object = MakeObject(name, &parent, parent.GetLayer());
        object.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        uikit::UISprite* made = AddKit<uikit::UISprite>(object);
        made->SetAtlas(from != nullptr ? from : atlas);
        made->SetSpriteName(S(sprite));
        made->SetDimensions(float(w), float(h));
        made->SetDepth(depth);
        made->SetColor(kavraengine::Color{color.r, color.g, color.b, color.a});
        return made;
    }

    static constexpr int kUiLayer = 5;
    Camera* camera = nullptr;
    GameObject* rootObject = nullptr;
    uikit::UIRoot* root = nullptr;
    GameObject* panelObject = nullptr;
    uikit::UIPanel* panel = nullptr;
    Texture2D* white = nullptr;
    uikit::UIAtlas* atlas = nullptr;
};
} // namespace uikittest
