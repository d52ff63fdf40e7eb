// KavraEngine.Sprite, KavraEngine.SpriteRenderer and KavraEngine.Sprites.DataUtility over the engine's
// sprites and sprite renderers on a recording device: rectangles, border, texture, the UI's texture
// coordinates and sizes, tight packing, and the refusals of null and destroyed objects. (The shader and
// material members are tested on a real device, in GLMaterial.)

#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Rendering/Sprite.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Runs each test with the graphics, shader and camera classes registered and a recording device
// installed, so native sprites and renderers can be created without a real graphics context.
class ManagedSpriteTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGraphicsClasses();
        RegisterShaderClasses();
        RegisterCameraClasses();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        Texture::ResetProcessState();
        SetGfxDevice(&device);
    }
    // The base tear-down runs while the recorder is still installed, so anything it releases still
    // finds a device. The global pointer must then be cleared, because the recorder is a member
    // and dies with the fixture.
    void TearDown() override
    {
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        Texture::ResetProcessState();
    }

    // The cast is unchecked: T must match the native object's managed class, which is why some
    // tests compare klass before using the wrapper.
    template <class T> static T* W(::Object* object) { return static_cast<T*>(ScriptingWrapperForObject(object)); }
    // A sprite of rectangle (0, 0, 40, 24) in a 64x32 texture at (8, 4), trimmed to 32x20 at offset (4, 2),
    // with the border and packing mode given.
    ::Sprite* MakeSprite(const Vector4f& border, uint32_t settings = 0)
    {
        auto* texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitImages(64, 32, kTexFormatRGBA32, 0, 1);
        auto* sprite = static_cast<::Sprite*>(
            ::Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->SetRect(Rectf(0, 0, 40, 24));
        sprite->SetBorder(border);
        sprite->SetPixelsToUnits(50.0f);
        SpriteRenderData& data = sprite->GetRenderDataForWriting();
        // The sprite refers to its texture and does not own it; a test can destroy the texture
        // alone, after which the reference resolves to null.
        data.texture = PPtr<Texture2D>(texture);
        data.textureRect = Rectf(8, 4, 32, 20);
        data.textureRectOffset = Vector2f(4, 2);
        // The raw word is stored as given, so tests can set bits beside the packing mode, which is
        // the low two.
        data.settingsRaw = settings;
        return sprite;
    }

    GfxDeviceRecorder device;
};

TEST_F(ManagedSpriteTest, RectanglesBorderAndTexture)
{
    ::Sprite* native = MakeSprite(Vector4f(2, 3, 4, 5));
    ke::Sprite* sprite = W<ke::Sprite>(native);
    // Stops the test if the wrapper has another class, since the calls below would then read the
    // wrong object layout.
    ASSERT_EQ(sprite->klass, vantor::ClassOf<ke::Sprite>());
    const ke::Rect rect = sprite->get_rect();
    EXPECT_EQ(rect.width, 40.0f);
    EXPECT_EQ(rect.height, 24.0f);
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 50.0f);
    const ke::Rect textureRect = sprite->get_textureRect();
    EXPECT_EQ(textureRect.x, 8.0f);
    EXPECT_EQ(textureRect.y, 4.0f);
    EXPECT_EQ(textureRect.width, 32.0f);
    EXPECT_EQ(sprite->get_textureRectOffset().x, 4.0f);
    EXPECT_EQ(sprite->get_textureRectOffset().y, 2.0f);
    const ke::Vector4 border = sprite->get_border();
    EXPECT_EQ(border.x, 2.0f);
    EXPECT_EQ(border.w, 5.0f);
    ke::Texture2D* texture = sprite->get_texture();
    ASSERT_NE(texture, nullptr);
    // The managed texture and the native one are different objects, so their shared instance ID is
    // what identifies them.
    EXPECT_EQ(texture->GetInstanceID(), native->GetRenderData().texture.GetInstanceID());
    EXPECT_EQ(texture->get_width(), 64);

    // The UI's sizes: the border's sums, and the texture coordinates by the formulas of the sprite data.
    const ke::Vector2 minSize = ke::sprites::DataUtility::GetMinSize(sprite);
    // The border is (2, 3, 4, 5), so the width is 2 + 4 and the height 3 + 5.
    EXPECT_EQ(minSize.x, 6.0f);
    EXPECT_EQ(minSize.y, 8.0f);
    const ke::Vector4 outer = ke::sprites::DataUtility::GetOuterUV(sprite);
    // The first two numbers are the lower corner of the texture rectangle and the last two its
    // upper corner, (8 + 32, 4 + 20), each divided by the texture size. The divisors are powers of
    // two, so the floats compare exactly.
    EXPECT_EQ(outer.x, 8.0f / 64.0f);
    EXPECT_EQ(outer.y, 4.0f / 32.0f);
    EXPECT_EQ(outer.z, 40.0f / 64.0f);
    EXPECT_EQ(outer.w, 24.0f / 32.0f);
    // Padding (ox, oy, w - (ox + tw), h - (oy + th)) = (4, 2, 4, 2).
    const ke::Vector4 padding = ke::sprites::DataUtility::GetPadding(sprite);
    EXPECT_EQ(padding.x, 4.0f);
    EXPECT_EQ(padding.y, 2.0f);
    EXPECT_EQ(padding.z, 4.0f);
    EXPECT_EQ(padding.w, 2.0f);
    // Inner: ((8 + 2 - 4) / 64, (4 + 3 - 2) / 32, (8 + 32 - (4 - 4)) / 64, (4 + 20 - (5 - 2)) / 32).
    const ke::Vector4 inner = ke::sprites::DataUtility::GetInnerUV(sprite);
    // The border is measured from the untrimmed rectangle, so the trimmed margin comes off it. A
    // left border of 2 inside a margin of 4 puts the inner edge at 6, left of the outer edge at 8.
    EXPECT_EQ(inner.x, 6.0f / 64.0f);
    EXPECT_EQ(inner.y, 5.0f / 32.0f);
    EXPECT_EQ(inner.z, 40.0f / 64.0f);
    EXPECT_EQ(inner.w, 21.0f / 32.0f);

    // Without a texture the coordinates cover the whole of it, and the texture is null.
    DestroySingleObject(native->GetRenderData().texture.Get());
    EXPECT_EQ(sprite->get_texture(), nullptr);
    const ke::Vector4 whole = ke::sprites::DataUtility::GetOuterUV(sprite);
    EXPECT_EQ(std::vector<float>({whole.x, whole.y, whole.z, whole.w}), std::vector<float>({0, 0, 1, 1}));
    const ke::Vector4 wholeInner = ke::sprites::DataUtility::GetInnerUV(sprite);
    EXPECT_EQ(std::vector<float>({wholeInner.x, wholeInner.y, wholeInner.z, wholeInner.w}),
              std::vector<float>({0, 0, 1, 1}));
}

TEST_F(ManagedSpriteTest, TightlyPackedSpritesHaveNoTextureRectangle)
{
    // Packing mode 1 (the low two bits), whatever the other bits.
    for (uint32_t settings : {1u, 1u | 0x80u, 5u})
    {
        ke::Sprite* sprite = W<ke::Sprite>(MakeSprite(Vector4f(0, 0, 0, 0), settings));
        // Reading the rectangle raises instead of returning stale numbers, although MakeSprite did
        // fill in textureRect.
        const Raised rect = Catch([&] { sprite->get_textureRect(); });
        EXPECT_EQ(rect.className, "KavraException") << settings;
        EXPECT_EQ(rect.message, "Sprite is not rectangle-packed. TextureRect is invalid.");
        const Raised offset = Catch([&] { sprite->get_textureRectOffset(); });
        EXPECT_EQ(offset.className, "KavraException");
        EXPECT_EQ(offset.message, "Sprite is not rectangle-packed. TextureRectOffset is invalid.");
        // The rest still answers.
        EXPECT_EQ(sprite->get_rect().width, 40.0f);
    }
    // Mode 3 also has the lowest bit set and 4 has both mode bits clear, so a test of one bit, or
    // of the whole word, would give wrong answers here.
    for (uint32_t settings : {0u, 2u, 3u, 4u})
        EXPECT_EQ(W<ke::Sprite>(MakeSprite(Vector4f(0, 0, 0, 0), settings))->get_textureRect().width, 32.0f)
            << settings;
}

TEST_F(ManagedSpriteTest, SpriteRendererSpriteAndColour)
{
    ::GameObject* object = CreateGameObjectWithComponents("Car", "Transform", "SpriteRenderer", nullptr);
    auto* native = object->QueryComponent<::SpriteRenderer>();
    ASSERT_NE(native, nullptr);
    ke::SpriteRenderer* renderer = W<ke::SpriteRenderer>(native);
    ASSERT_EQ(renderer->klass, vantor::ClassOf<ke::SpriteRenderer>());
    ::Sprite* sprite = MakeSprite(Vector4f(0, 0, 0, 0));
    renderer->set_sprite(W<ke::Sprite>(sprite));
    EXPECT_EQ(native->GetSprite().GetInstanceID(), sprite->GetInstanceID());
    // Null is a valid sprite for a live renderer: it clears the reference, leaving instance ID 0.
    renderer->set_sprite(nullptr);
    EXPECT_EQ(native->GetSprite().GetInstanceID(), 0);
    renderer->set_color(ke::Color{0.25f, 0.5f, 0.75f, 0.5f});
    // One channel is read from the native renderer and another through the managed getter, so both
    // directions of the conversion are covered.
    EXPECT_EQ(native->GetColor().b, 0.75f);
    EXPECT_EQ(renderer->get_color().a, 0.5f);
}

TEST_F(ManagedSpriteTest, NullAndDestroyedSpritesAndRenderersRaise)
{
    ::GameObject* object = CreateGameObjectWithComponents("Car", "Transform", "SpriteRenderer", nullptr);
    // The wrappers are taken while the native objects still exist, because they are needed after
    // the destruction below.
    ke::SpriteRenderer* renderer = W<ke::SpriteRenderer>(object->QueryComponent<::SpriteRenderer>());
    ::Sprite* native = MakeSprite(Vector4f(1, 1, 1, 1));
    ke::Sprite* sprite = W<ke::Sprite>(native);
    DestroySingleObject(native);
    // Destroying the game object takes its renderer component with it, so the renderer's wrapper
    // is left without a native object too.
    DestroyObjectImmediateChecked(object, true);
    // Each call is wrapped in a lambda so that Catch handles its exception separately and one
    // failure does not hide the rest. Setting a null sprite is accepted on a live renderer, so the
    // last row can raise only because the renderer is gone.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"rect", [&] { sprite->get_rect(); }},
        {"pixelsPerUnit", [&] { sprite->get_pixelsPerUnit(); }},
        {"texture", [&] { sprite->get_texture(); }},
        {"border", [&] { sprite->get_border(); }},
        {"inner", [&] { ke::sprites::DataUtility::GetInnerUV(sprite); }},
        {"min size", [&] { ke::sprites::DataUtility::GetMinSize(sprite); }},
        {"null sprite", [&] { ke::sprites::DataUtility::GetPadding(nullptr); }},
        {"renderer colour", [&] { renderer->get_color(); }},
        {"renderer sprite", [&] { renderer->set_sprite(nullptr); }},
    };
    for (const auto& [what, call] : calls)
    {
        const Raised raised = Catch(call);
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        // The message is empty, so destroyed objects and a plain null argument look the same to
        // the script.
        EXPECT_EQ(raised.message, "") << what;
    }
}
} // namespace
} // namespace enginetest
