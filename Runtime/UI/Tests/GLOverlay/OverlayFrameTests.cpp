// Overlay canvases drawn by the canvas manager's overlay pass with the built-in canvas shaders on the
// engine's OpenGL ES device after a camera cleared the frame, read back in pixels: an image under a mask
// whose child is larger than the mask (the child only inside the mask's rect through the stencil), three
// overlapping overlay canvases whose sorting orders show in the overlap colours, vertex colours under the
// canvas scale, and the font shader taking only the texture's alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasShaders.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/CanvasFrameSupport.h"
#include "Runtime/UI/UIModule.h"

namespace
{
using pixeltest::PixelRect;
using pixeltest::Rgb;

constexpr int kSize = EglTestContext::kWidth;
constexpr int kTolerance = 3;
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

// A quad of canvas units in the given colour, corners (x0, y0) and (x1, y1).
std::vector<UIVertex> Quad(float x0, float y0, float x1, float y1, ColorRGBA32 color)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {Vector3f(x0, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0),
                                 Vector3f(x1, y0, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    for (size_t i = 0; i < 4; ++i)
    {
        quad[i].position = corners[i];
        quad[i].normal = Vector3f(0, 0, -1);
        quad[i].color = color;
        quad[i].uv0 = uvs[i];
    }
    return quad;
}

class OverlayCanvasFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        canvasframe::RegisterCanvasClasses();
    }
    void CleanupMore() override { canvasframe::CleanupCanvasClasses(); }
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(UI::GetCanvasManager(), nullptr);
        shader = MakeShader(UI::DefaultCanvasShaderSource());
        ASSERT_NE(shader, nullptr);
        fontShader = MakeShader(UI::DefaultCanvasFontShaderSource());
        ASSERT_NE(fontShader, nullptr);
        white = canvasframe::MakeWhiteTexture();
        ASSERT_NE(white, nullptr);
        MakeCamera("Camera", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
    }

    Kavra::Material* Material(Shader* from = nullptr)
    {
        return Kavra::Material::CreateMaterial(from != nullptr ? from : shader, 0);
    }
    // A root overlay canvas on a game object of its own, active, with the sorting order given.
    UI::Canvas& MakeCanvas(const char* name, int sortingOrder = 0)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "Canvas", nullptr);
        auto* canvas = static_cast<UI::Canvas*>(gameObject->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = UI::kRenderModeOverlay;
        canvas->m_SortingOrder = int16_t(sortingOrder);
        gameObject->Activate();
        return *canvas;
    }
    // An element under parent drawing one quad (canvas units about the canvas's centre) with material.
    UI::CanvasRenderer& MakeElement(const char* name, Transform& parent, const std::vector<UIVertex>& quad,
                                    Kavra::Material* material, bool mask = false,
                                    Texture2D* texture = nullptr)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "CanvasRenderer", nullptr);
        gameObject->GetTransform().SetParent(&parent, 0);
        auto* renderer =
            static_cast<UI::CanvasRenderer*>(gameObject->FindComponentExactClass(ClassID::CanvasRenderer));
        renderer->SetVertices(quad.data(), int(quad.size()));
        renderer->SetMaterial(material->GetInstanceID(),
                              (texture != nullptr ? texture : white)->GetInstanceID());
        if (mask)
            renderer->SetIsMask(true);
        gameObject->Activate();
        return *renderer;
    }
    // The camera's clear, then the frame's overlay canvases, as the player's render step runs them.
    pixeltest::Image OverlayFrame()
    {
        UI::CanvasManager& canvases = *UI::GetCanvasManager();
        RenderManager& manager = *GetRenderManager();
        device->BeginFrame();
        canvases.UpdateScreenRects();
        manager.UpdateAllRenderers();
        manager.RenderCameras();
        canvases.DrawOverlayCanvases();
        device->EndFrame();
        return ReadBackBuffer();
    }
    // The screen rectangle of canvas units [x0, x1) x [y0, y1) on an overlay canvas of scale 1.
    static PixelRect Screen(int x0, int y0, int x1, int y1)
    {
        return PixelRect{x0 + kSize / 2, y0 + kSize / 2, x1 + kSize / 2, y1 + kSize / 2};
    }

    Shader* shader = nullptr;
    Shader* fontShader = nullptr;
    Texture2D* white = nullptr;
};

TEST_F(OverlayCanvasFrame, AMaskedChildShowsOnlyInsideItsMaskOverTheImage)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Transform& root = canvas.GetGameObject().GetTransform();
    MakeElement("Image", root, Quad(-24, -24, 24, 24, ColorRGBA32(255, 0, 0, 255)), Material());
    UI::CanvasRenderer& mask =
        MakeElement("Mask", root, Quad(-8, -8, 8, 8, ColorRGBA32(0, 0, 255, 255)), Material(), true);
    // The child's material passes where the mask wrote its stencil bit, as masked elements' materials do.
    Kavra::Material* masked = Material();
    masked->SetFloat(ShaderPropertyName::Init("_Stencil"), 1.0f);
    masked->SetFloat(ShaderPropertyName::Init("_StencilReadMask"), 1.0f);
    masked->SetFloat(ShaderPropertyName::Init("_StencilComp"), 3.0f);
    MakeElement("Child", mask.GetGameObject().GetTransform(),
                Quad(-16, -16, 16, 16, ColorRGBA32(0, 255, 0, 255)), masked);

    const pixeltest::Image image = OverlayFrame();
    ExpectRegion(image, Screen(-7, -7, 7, 7), kGreen, kTolerance);
    // The image where the child is cut away and beyond it.
    ExpectRegion(image, Screen(-15, -15, -9, 15), kRed, kTolerance);
    ExpectRegion(image, Screen(9, -15, 15, 15), kRed, kTolerance);
    ExpectRegion(image, Screen(-23, -23, -17, 23), kRed, kTolerance);
    ExpectRegion(image, Screen(17, 17, 23, 23), kRed, kTolerance);
    ExpectOutside(image, Screen(-24, -24, 24, 24), 1, pixeltest::kBackgroundBytes, kTolerance);

    // The unmask record cleared the stencil: a second frame looks the same.
    const pixeltest::Image again = OverlayFrame();
    ExpectRegion(again, Screen(-7, -7, 7, 7), kGreen, kTolerance);
    ExpectRegion(again, Screen(-15, -15, -9, 15), kRed, kTolerance);
}

TEST_F(OverlayCanvasFrame, SortingOrdersShowInTheOverlaps)
{
    // Order 5 is drawn last, -1 first, and 0 (added last) between them.
    MakeElement("Red", MakeCanvas("Five", 5).GetGameObject().GetTransform(),
                Quad(-24, -24, 8, 8, ColorRGBA32(255, 0, 0, 255)), Material());
    MakeElement("Green", MakeCanvas("MinusOne", -1).GetGameObject().GetTransform(),
                Quad(-8, -8, 24, 24, ColorRGBA32(0, 255, 0, 255)), Material());
    MakeElement("Blue", MakeCanvas("Zero", 0).GetGameObject().GetTransform(),
                Quad(-16, 0, 16, 24, ColorRGBA32(0, 0, 255, 255)), Material());

    const pixeltest::Image image = OverlayFrame();
    // All three overlap in [-8, 8) x [0, 8): red on top.
    ExpectRegion(image, Screen(-7, 1, 7, 7), kRed, kTolerance);
    // Green and blue overlap above the red quad: blue over green.
    ExpectRegion(image, Screen(-7, 9, 15, 23), kBlue, kTolerance);
    // Red and green overlap below the blue quad: red over green.
    ExpectRegion(image, Screen(-7, -7, 7, -1), kRed, kTolerance);
    // Green alone.
    ExpectRegion(image, Screen(17, -7, 23, 23), kGreen, kTolerance);
    ExpectRegion(image, Screen(9, -7, 15, -1), kGreen, kTolerance);
    // Red alone and the background below and left of everything.
    ExpectRegion(image, Screen(-23, -23, -9, -9), kRed, kTolerance);
    ExpectPixel(image, 2, 62, pixeltest::kBackgroundBytes, kTolerance);
    ExpectPixel(image, 62, 2, pixeltest::kBackgroundBytes, kTolerance);
}

TEST_F(OverlayCanvasFrame, VertexColoursAndTheCanvasScaleReachThePixels)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetScaleFactor(2.0f);
    // 8 canvas units at scale 2 cover 16 pixels each side of the centre.
    MakeElement("Half", canvas.GetGameObject().GetTransform(),
                Quad(-8, -8, 8, 8, ColorRGBA32(128, 64, 255, 255)), Material());
    const pixeltest::Image image = OverlayFrame();
    ExpectRegion(image, PixelRect{17, 17, 47, 47}, Rgb{128, 64, 255}, kTolerance);
    ExpectOutside(image, PixelRect{16, 16, 48, 48}, 1, pixeltest::kBackgroundBytes, kTolerance);
}

TEST_F(OverlayCanvasFrame, TheFontShaderTakesOnlyTheTexturesAlpha)
{
    // Black texels, opaque on the left and clear on the right, sampled by the nearest texel.
    auto* glyphs = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(glyphs->InitImages(2, 1, kTexFormatRGBA32, 0, 1));
    const uint8_t texels[8] = {0, 0, 0, 255, 0, 0, 0, 0};
    std::copy(texels, texels + 8, glyphs->GetRawImageData());
    glyphs->UploadImageData(true);
    glyphs->SetFilterMode(0);
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Transform& root = canvas.GetGameObject().GetTransform();
    MakeElement("Text", root, Quad(-16, 0, 16, 16, ColorRGBA32(0, 255, 0, 255)), Material(fontShader), false,
                glyphs);
    // The default shader multiplies the texels' black in.
    MakeElement("Image", root, Quad(-16, -16, 16, 0, ColorRGBA32(0, 255, 0, 255)), Material(), false, glyphs);

    const pixeltest::Image image = OverlayFrame();
    ExpectRegion(image, Screen(-15, 1, -1, 15), kGreen, kTolerance);
    ExpectRegion(image, Screen(1, 1, 15, 15), pixeltest::kBackgroundBytes, kTolerance);
    ExpectRegion(image, Screen(-15, -15, -1, -1), Rgb{0, 0, 0}, kTolerance);
    ExpectRegion(image, Screen(1, -15, 15, -1), pixeltest::kBackgroundBytes, kTolerance);
}
} // namespace
