#pragma once

// A UI scene of the kit's tests, the same on the pixel rig and on the recording device: an orthographic
// UI camera of size 1 looking at a UIRoot of manual height 64 (on a 64-pixel-high screen one unit per
// pixel, the origin at the centre), a panel under the root, a white 8 x 8 texture and its atlas, and the
// helpers that build sprites and atlases over textures made here.

#include <cmath>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitTestSupport.h"
#include "Platform/UiKit/UiLabel.h"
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

    // A bitmap font on its own object over the sheet: the glyph records given, size, line height and
    // baseline in pixels, the solid texel at (sx, sy) (-1: none).
    uikit::UIFont* MakeFont(Texture2D& sheet, const std::vector<uikit::UIGlyph*>& glyphs, int size, int lineHeight,
                            int baseline, int sx = -1, int sy = -1)
    {
        GameObject& holder = MakeObject("Font");
        uikit::UIFont* font = AddKit<uikit::UIFont>(holder);
        font->mTexture = Wrap<kavraengine::Texture2D>(sheet);
        font->mSize = size;
        font->mLineHeight = lineHeight;
        font->mBaseline = baseline;
        font->mSolidX = sx;
        font->mSolidY = sy;
        for (uikit::UIGlyph* glyph : glyphs)
            font->mGlyphs->Add(vantor::Ref<uikit::UIGlyph>(glyph));
        return font;
    }

    static uikit::UIGlyph* Glyph(int codePoint, int x, int y, int width, int height, int offsetX, int offsetY,
                                 int advance)
    {
        auto* glyph = vantor::New<uikit::UIGlyph>();
        glyph->codePoint = codePoint;
        glyph->x = x;
        glyph->y = y;
        glyph->width = width;
        glyph->height = height;
        glyph->offsetX = offsetX;
        glyph->offsetY = offsetY;
        glyph->advance = advance;
        return glyph;
    }

    // The fixed-metric font: every printable ASCII glyph a 10 x 20 cell of a white 16 x 32 sheet, advance
    // 10, line height 20.
    uikit::UIFont* MakeCellFont()
    {
        Texture2D& sheet = MakeTexture(16, 32, {ColorRGBAf(1, 1, 1, 1)});
        std::vector<uikit::UIGlyph*> glyphs;
        for (int c = 32; c < 127; ++c)
            glyphs.push_back(Glyph(c, 0, 0, 10, 20, 0, 0, 10));
        return MakeFont(sheet, glyphs, 20, 20, 16, 12, 24);
    }

    // A label under parent at (x, y), w x h, in the font, with the text.
    uikit::UILabel* MakeLabel(const char* name, GameObject& parent, float x, float y, int w, int h, uikit::UIFont* font,
                              const char* text, uikit::LabelOverflow overflow = uikit::LabelOverflow::ClampContent,
                              uikit::Pivot pivot = uikit::Pivot::Center)
    {
        GameObject& object = MakeObject(name, &parent, parent.GetLayer());
        object.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        uikit::UILabel* made = AddKit<uikit::UILabel>(object);
        made->SetPivot(pivot);
        made->SetOverflow(overflow);
        made->SetDimensions(float(w), float(h));
        made->SetBitmapFont(font);
        made->SetText(S(text));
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
