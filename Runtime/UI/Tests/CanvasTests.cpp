// Canvases with their renderers and groups on the CPU: gathering into record lists (masks, nested
// canvases, absolute depths), what renderer changes re-batch, canvas-group alpha, screen rects of overlay
// and camera canvases, the canvas list's order, nesting, enabling and disabling, pixel snapping on a
// canvas, the frame hooks and the stored forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;
using UI::RectTransform;

// A number without a material object behind it. Batching needs no more than the ID, but stencil
// variants cannot be made from it, which the mask tests have to allow for.
constexpr int kElementMaterial = 5001;

// The corners go round the square from the lower left by way of the upper left, the order the quad
// indexing expects. The remaining vertex fields stay value-initialised.
std::vector<UIVertex> ElementQuad(float x, float y, float size)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + size, 0), Vector3f(x + size, y + size, 0),
                                 Vector3f(x + size, y, 0)};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)].position = corners[i];
        quad[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
    }
    return quad;
}

// Builds small canvas hierarchies and reads back what Prepare gathered from them. Fields such as
// m_RenderMode are written directly here, without the notifications a setter would send, so tests
// either set them before Activate or ask for the update themselves.
class CanvasTest : public uitest::UITest
{
protected:
    // A canvas on a game object of its own, under parent when given, active.
    Canvas& MakeCanvas(const char* name, int mode = UI::kRenderModeWorld, Transform* parent = nullptr,
                       bool active = true)
    {
        // The list of component names ends with the null pointer. The parent and the render mode
        // are set before Activate, so that the canvas already has both when it is first enabled.
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "Canvas", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(parent, 0);
        auto* canvas = static_cast<Canvas*>(gameObject->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = mode;
        if (active)
            gameObject->Activate();
        return *canvas;
    }
    // An element with a renderer holding one quad of the element material.
    CanvasRenderer& MakeElement(const char* name, Transform& parent, bool mask = false, bool active = true)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "CanvasRenderer", nullptr);
        gameObject->GetTransform().SetParent(&parent, 0);
        auto* renderer =
            static_cast<CanvasRenderer*>(gameObject->FindComponentExactClass(ClassID::CanvasRenderer));
        const std::vector<UIVertex> quad = ElementQuad(0, 0, 10);
        // The quad is a local vector that dies with this call, so the helper relies on the
        // renderer taking its own copy of the vertices.
        renderer->SetVertices(quad.data(), 4);
        renderer->SetMaterial(kElementMaterial, 0);
        if (mask)
            renderer->SetIsMask(true);
        if (active)
            gameObject->Activate();
        // Describe can name just the renderers entered here. The map holds plain pointers and owns
        // nothing, so a renderer must outlive the last Describe of its test.
        m_Names[renderer] = name;
        return *renderer;
    }
    static Transform& T(Component& component) { return component.GetGameObject().GetTransform(); }

    // The list's records by renderer name in record order: "name", "name(mask)", "name(unmask)",
    // "placeholder".
    std::vector<std::string> Describe(Canvas& canvas)
    {
        UI::CanvasRecordList& list = canvas.GetRecordList();
        // Each record starts out as a placeholder and is overwritten once a renderer claims it.
        // Call this after Prepare, when the slots point into the list; renderers of other canvases
        // are skipped by comparing list addresses, so several canvases may share one test.
        std::vector<std::string> out(list.records.size(), "placeholder");
        for (const auto& [renderer, name] : m_Names)
        {
            if (renderer->GetMainSlot().list == &list)
                out[size_t(renderer->GetMainSlot().recordIndex)] =
                    name + (renderer->IsMask() ? "(mask)" : "");
            // A mask owns two records, so one renderer can fill two entries of the result.
            if (renderer->GetUnmaskSlot().list == &list)
                out[size_t(renderer->GetUnmaskSlot().recordIndex)] = name + "(unmask)";
        }
        return out;
    }
    // The instance ID of mesh 0, or 0 without an entry. A re-batch makes a new mesh object, so the
    // tests compare IDs before and after Prepare to see whether the canvas was rebuilt.
    static int MeshID(Canvas& canvas)
    {
        return canvas.GetMeshes().count(0) ? canvas.GetMeshes().at(0).mesh.GetInstanceID() : 0;
    }

    std::map<CanvasRenderer*, std::string> m_Names;
};
} // namespace

// Gathering
// ---------------------------------------------------------------------------------------------------------

TEST_F(CanvasTest, MasksCloseWithAnUnmaskRecordAfterTheirDescendants)
{
    Canvas& canvas = MakeCanvas("Canvas");
    // B and C are parented to A and not to the canvas; this is what puts them between A's mask
    // record and its unmask record, while D comes after both.
    CanvasRenderer& a = MakeElement("A", T(canvas), true);
    MakeElement("B", T(a));
    MakeElement("C", T(a));
    MakeElement("D", T(canvas));
    canvas.Prepare();
    EXPECT_EQ(Describe(canvas), (std::vector<std::string>{"A(mask)", "B", "C", "A(unmask)", "D"}));
    const UI::CanvasRecordList& list = canvas.GetRecordList();
    EXPECT_EQ(list.records[0].kind, UI::kCanvasRecordMask);
    EXPECT_EQ(list.records[3].kind, UI::kCanvasRecordUnmask);
    // Record 3 is the unmask of record 0 and repeats its order, while ordinary records have their
    // own index, as D has 4.
    EXPECT_EQ(list.records[3].order, 0) << "the unmask record carries its mask's index";
    EXPECT_EQ(list.records[4].order, 4);
    // Prepare also has to clear the list's dirty state, or the next frame would gather again.
    EXPECT_EQ(list.dirty, 0);

    Canvas& nested = MakeCanvas("Nested masks");
    CanvasRenderer& outer = MakeElement("Outer", T(nested), true);
    CanvasRenderer& inner = MakeElement("Inner", T(outer), true);
    MakeElement("Leaf", T(inner));
    CanvasRenderer& last = MakeElement("Last", T(nested), true);
    (void)last;
    nested.Prepare();
    // Masks close like brackets, the inner one first. Last has no children, so its unmask record
    // follows its mask record directly.
    EXPECT_EQ(Describe(nested),
              (std::vector<std::string>{"Outer(mask)", "Inner(mask)", "Leaf", "Inner(unmask)",
                                        "Outer(unmask)", "Last(mask)", "Last(unmask)"}));
}

TEST_F(CanvasTest, NestedCanvasesStandAsPlaceholdersAndNumberTheirRenderersInPlace)
{
    Canvas& canvas = MakeCanvas("Canvas");
    CanvasRenderer& e1 = MakeElement("E1", T(canvas));
    Canvas& nested = MakeCanvas("N", UI::kRenderModeWorld, &T(canvas));
    CanvasRenderer& f1 = MakeElement("F1", T(nested));
    CanvasRenderer& f2 = MakeElement("F2", T(nested));
    CanvasRenderer& e2 = MakeElement("E2", T(canvas));
    // An inactive renderer still gets its record.
    CanvasRenderer& off = MakeElement("Off", T(canvas), false, false);
    ASSERT_EQ(nested.GetParentCanvas(), &canvas);
    // GetRenderOrder returns the number of listed canvases for one it does not find. This nested
    // canvas is drawn through its parent and so is not in the list.
    EXPECT_EQ(UI::GetCanvasManager()->GetRenderOrder(nested),
              int(UI::GetCanvasManager()->GetCanvases().size()));
    canvas.Prepare();
    EXPECT_EQ(Describe(canvas), (std::vector<std::string>{"E1", "placeholder", "E2", "Off"}));
    EXPECT_EQ(canvas.GetRecordList().records[1].placeholder, 1);
    EXPECT_EQ(nested.GetPlaceholderOrder(), 0.0f);
    nested.Prepare();
    EXPECT_EQ(Describe(nested), (std::vector<std::string>{"F1", "F2"}));
    // The depths count renderers through the whole hierarchy. F1 and F2 take 1 and 2 at the
    // position of the nested canvas, and E2 goes on with 3; the placeholder itself uses up no
    // number.
    EXPECT_EQ(e1.GetAbsoluteDepth(), 0);
    EXPECT_EQ(f1.GetAbsoluteDepth(), 1);
    EXPECT_EQ(f2.GetAbsoluteDepth(), 2);
    EXPECT_EQ(e2.GetAbsoluteDepth(), 3);
    EXPECT_EQ(off.GetAbsoluteDepth(), 4);
    // The placeholder's rect is the nested canvas's rectangle in the parent's space.
    const Rectf& rect = canvas.GetRecordList().records[1].rect;
    // A rectangle 100 wide with its pivot in the middle begins at -50.
    EXPECT_FLOAT_EQ(rect.width, 100.0f);
    EXPECT_FLOAT_EQ(rect.x, -50.0f);
    // A renderer outside any canvas: no record, depth -1.
    GameObject* loose =
        CreateGameObjectWithHideFlags("Loose", false, 0, "RectTransform", "CanvasRenderer", nullptr);
    loose->Activate();
    EXPECT_EQ(static_cast<CanvasRenderer*>(loose->FindComponentExactClass(ClassID::CanvasRenderer))
                  ->GetAbsoluteDepth(),
              -1);
}

TEST_F(CanvasTest, NestedCanvasesSortBySortingOrderThenPlaceholderOrder)
{
    Canvas& canvas = MakeCanvas("Canvas");
    // Empty comes first in the hierarchy but sorts last: it has no renderer and gets no
    // placeholder, so it has no position among the parent's records.
    Canvas& empty = MakeCanvas("Empty", UI::kRenderModeWorld, &T(canvas));
    Canvas& first = MakeCanvas("First", UI::kRenderModeWorld, &T(canvas));
    MakeElement("F", T(first));
    Canvas& second = MakeCanvas("Second", UI::kRenderModeWorld, &T(canvas));
    MakeElement("S", T(second));
    canvas.Prepare();
    // Equal keys keep the placeholders' order; without a placeholder last.
    EXPECT_EQ(std::vector<Canvas*>(canvas.GetNestedCanvases().begin(), canvas.GetNestedCanvases().end()),
              (std::vector<Canvas*>{&first, &second, &empty}));
    second.m_SortingOrder = -1;
    // m_SortingOrder was written directly, so the parent is told by hand that its order is out of
    // date. The -1 then puts Second ahead of First, against the order of their placeholders.
    canvas.SetDirty();
    canvas.Prepare();
    EXPECT_EQ(canvas.GetNestedCanvases()[0], &second);
    EXPECT_FALSE(Canvas::CompareNestedCanvases(&empty, &first));
}

// Renderers and groups
// ---------------------------------------------------------------------------------------------------------

TEST_F(CanvasTest, RendererChangesRebatchButACanvasMovingWholeDoesNot)
{
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& panel = MakeRect("Panel", static_cast<RectTransform*>(&T(canvas)));
    CanvasRenderer& image = MakeElement("Image", panel);
    canvas.Prepare();
    // The ID of the first build is the reference for the steps below: the same ID means that the
    // mesh was kept, another ID that it was made again.
    const int built = MeshID(canvas);
    ASSERT_NE(built, 0);
    canvas.Prepare();
    EXPECT_EQ(MeshID(canvas), built) << "nothing changed: no rebuild";

    // The same colour twice still re-batches.
    image.SetColor(image.GetColor());
    // The setter does not compare with the old colour. Both bits of 0x440 are set even though the
    // value is the same.
    EXPECT_EQ(image.GetDirtyBits() & 0x440, 0x440);
    canvas.Prepare();
    EXPECT_NE(MeshID(canvas), built);

    // The canvas moving as a whole: matrices and rects rewritten, no re-batch.
    int before = MeshID(canvas);
    // A copy and not a reference, because Prepare rewrites the record in place and the comparison
    // would otherwise be with itself.
    const Matrix4x4f matrix = canvas.GetRecordList().records[0].matrix;
    T(canvas).SetLocalPosition(Vector3f(30, 40, 0));
    canvas.Prepare();
    EXPECT_EQ(MeshID(canvas), before);
    // Record matrices are relative to the canvas. Moving the canvas by 30 in x leaves the
    // translation entry (0, 3) as it was, which is why the built mesh can be kept.
    EXPECT_EQ(canvas.GetRecordList().records[0].matrix(0, 3), matrix(0, 3));

    // Moving the element, or a parent panel without a renderer, re-batches.
    T(image).SetLocalPosition(Vector3f(5, 0, 0));
    canvas.Prepare();
    EXPECT_NE(MeshID(canvas), before);
    before = MeshID(canvas);
    // The quad starts at x 0 of the element, so the rect follows the element's local x of 5.
    EXPECT_FLOAT_EQ(canvas.GetRecordList().records[0].rect.x, 5.0f);
    panel.SetAnchoredPosition(Vector2f(7, 0));
    canvas.Prepare();
    EXPECT_NE(MeshID(canvas), before);
    // The panel's 7 adds to the element's 5. The panel has no renderer to mark as changed, so the
    // move has to reach the renderers below it.
    EXPECT_FLOAT_EQ(canvas.GetRecordList().records[0].rect.x, 12.0f);
}

TEST_F(CanvasTest, SwitchingToMaskAddsTheUnmaskRecordAndEmptyVerticesExclude)
{
    Canvas& canvas = MakeCanvas("Canvas");
    CanvasRenderer& frame = MakeElement("Frame", T(canvas));
    MakeElement("Child", T(frame));
    canvas.Prepare();
    EXPECT_EQ(Describe(canvas), (std::vector<std::string>{"Frame", "Child"}));
    // The switch changes how many records there are, so the list must be gathered anew; updating
    // the existing record would leave the mask without its closing one.
    frame.SetIsMask(true);
    canvas.Prepare();
    EXPECT_EQ(Describe(canvas), (std::vector<std::string>{"Frame(mask)", "Child", "Frame(unmask)"}));
    // No stencil variants from a material that is no material object: mask and unmask are not drawn.
    EXPECT_EQ(frame.GetMaskMaterialID(), 0);
    // Frame's two records are left out for want of variant materials, so the one sub-mesh is the
    // child's.
    EXPECT_EQ(canvas.CountSubMeshes(), 1u);

    frame.SetIsMask(false);
    frame.SetVertices(nullptr, 0);
    EXPECT_EQ(frame.GetVertexCount(), 0);
    EXPECT_EQ(frame.GetVertices(), nullptr);
    canvas.Prepare();
    // A renderer without vertices keeps its record and its place in the order. It is excluded when
    // the batches are built, not when the list is gathered.
    EXPECT_EQ(canvas.GetRecordList().records[0].vertexCount, 0);
    EXPECT_EQ(canvas.CountSubMeshes(), 1u) << "only the child draws";
    frame.Clear();
    // All bits of 0x66D must be set, not just one of them; that is why the masked value is
    // compared with the mask.
    EXPECT_EQ(frame.GetDirtyBits() & 0x66D, 0x66D);
}

TEST_F(CanvasTest, GroupAlphaMultipliesStopsAtAnIgnoringGroupAndSkipsDisabledOnes)
{
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject* outerObject =
        CreateGameObjectWithHideFlags("Outer", false, 0, "RectTransform", "CanvasGroup", nullptr);
    outerObject->GetTransform().SetParent(&T(canvas), 0);
    outerObject->Activate();
    auto* outer = static_cast<CanvasGroup*>(outerObject->FindComponentExactClass(ClassID::CanvasGroup));
    GameObject* innerObject =
        CreateGameObjectWithHideFlags("Inner", false, 0, "RectTransform", "CanvasGroup", nullptr);
    innerObject->GetTransform().SetParent(&outerObject->GetTransform(), 0);
    innerObject->Activate();
    auto* inner = static_cast<CanvasGroup*>(innerObject->FindComponentExactClass(ClassID::CanvasGroup));
    CanvasRenderer& element = MakeElement("Element", innerObject->GetTransform());
    outer->m_Alpha = 0.5f;
    inner->m_Alpha = 0.5f;
    // The alphas were written directly, so the renderer is told by hand to look up its groups
    // again. The result is 0.5 x 0.5 = 0.25.
    element.OnCanvasGroupChanged();
    canvas.Prepare();
    EXPECT_FLOAT_EQ(canvas.GetRecordList().records[0].alpha, 0.25f);
    inner->m_IgnoreParentGroups = true;
    // Called on the group this time, which passes the change on to the renderer below. An ignoring
    // group still applies its own alpha and cuts off what lies above, so the outer 0.5 drops out.
    inner->NotifyChanged();
    canvas.Prepare();
    EXPECT_FLOAT_EQ(canvas.GetRecordList().records[0].alpha, 0.5f);
    // Disabled: neither fades nor cuts.
    inner->SetEnabled(false);
    canvas.Prepare();
    // The number is the same as before but has another source: the disabled inner group is passed
    // over, and its ignore flag with it, so the 0.5 is now the outer group's.
    EXPECT_FLOAT_EQ(canvas.GetRecordList().records[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::GetGroupAlpha(&T(element), nullptr, 1.0f), 0.5f);
    // Stored alpha outside [0, 1] or NaN.
    for (auto [stored, repaired] :
         {std::pair{2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}})
    {
        outer->m_Alpha = stored;
        outer->CheckConsistency();
        // Out-of-range values go to the nearest bound, 2 to 1 and -1 to 0. NaN has no nearest
        // bound and becomes 1, so a damaged group leaves its elements visible.
        EXPECT_EQ(outer->m_Alpha, repaired);
    }
    // A group above the canvas fades the canvas itself: at 0 nothing is drawn.
    GameObject* fader =
        CreateGameObjectWithHideFlags("Fader", false, 0, "RectTransform", "CanvasGroup", nullptr);
    fader->Activate();
    Canvas& faded = MakeCanvas("Faded", UI::kRenderModeWorld, &fader->GetTransform());
    MakeElement("Faded image", T(faded));
    // A first build at the full alpha shows that the image does draw; otherwise the zero
    // sub-meshes below would prove nothing.
    faded.Prepare();
    EXPECT_EQ(faded.CountSubMeshes(), 1u);
    auto* faderGroup = static_cast<CanvasGroup*>(fader->FindComponentExactClass(ClassID::CanvasGroup));
    for (float alpha : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        faderGroup->m_Alpha = alpha;
        // The group's field is written without a notification, so the canvas is made to rebuild
        // explicitly in each round.
        faded.SetRebuild();
        faded.Prepare();
        EXPECT_EQ(faded.CountSubMeshes(), 0u) << alpha;
        EXPECT_EQ(faded.GetMeshes().count(0), 1u);
    }
}

// Canvases
// ---------------------------------------------------------------------------------------------------------

TEST_F(CanvasTest, AnOverlayCanvasIsSizedToTheScreenAtItsScaleFactor)
{
    shell.screenWidth = 1024;
    shell.screenHeight = 768;
    Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    // An overlay canvas owns its transform. This rotation is put on so that the checks below can
    // see it replaced by the identity when the scale factor lays the canvas out again.
    T(canvas).SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.3f)));
    canvas.SetScaleFactor(2.0f);
    RectTransform& rect = *canvas.GetRectTransform();
    // The size is the screen divided by the scale factor, 1024 / 2 = 512 and 768 / 2 = 384. The
    // equal numbers in the anchored position are the centre of the screen and do not depend on the
    // scale.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
    const Quaternionf rotation = rect.GetRotation();
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(rotation.z, 0.0f);
    // The scale factor is the root's, whichever canvas sets it; below 1e-4 raised, NaN ignored.
    Canvas& nested = MakeCanvas("Nested", UI::kRenderModeWorld, &T(canvas));
    nested.SetScaleFactor(4.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 4.0f);
    EXPECT_EQ(nested.GetScaleFactor(), 4.0f);
    nested.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(canvas.GetScaleFactor(), 4.0f);
    // 0 would make the size a division by zero, so the factor is held at 1e-4, whereas NaN leaves
    // the previous value in place.
    canvas.SetScaleFactor(0.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 1e-4f);
    // Pixel snapping on the canvas (scale 2, corner (-256, -192)).
    canvas.SetScaleFactor(2.0f);
    RectTransform& element = MakeRect("Element", &rect);
    const Vector2f snapped =
        UI::RectTransformUtility::PixelAdjustPoint(Vector2f(10.3f, 7.6f), &element, &canvas);
    // At 2 pixels per unit 10.3 is pixel 20.6, which rounds to 21 and gives 10.5; 7.6 is 15.2,
    // which rounds to 15 and gives 7.5. The corner lies on a whole pixel, (-512, -384), and so
    // adds no shift.
    EXPECT_FLOAT_EQ(snapped.x, 10.5f);
    EXPECT_FLOAT_EQ(snapped.y, 7.5f);
    Canvas& world = MakeCanvas("World");
    EXPECT_EQ(UI::RectTransformUtility::PixelAdjustPoint(Vector2f(10.3f, 7.6f), &element, &world),
              Vector2f(10.3f, 7.6f));
}

TEST_F(CanvasTest, ACameraCanvasIsPlacedAndScaledInFrontOfItsCamera)
{
    manager->SetWindowRect(Rectf{0, 0, 1024, 768});
    Camera& camera = MakeCamera("Eye");
    camera.SetFov(60);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    Canvas& canvas = MakeCanvas("Screen", UI::kRenderModeCamera);
    canvas.m_Camera = PPtr<Camera>(&camera);
    EXPECT_EQ(canvas.GetEffectiveRenderMode(), UI::kRenderModeCamera);
    // m_Camera was assigned after activation and without a setter, so the layout is asked for
    // directly.
    canvas.UpdateScreenRect(true);
    RectTransform& rect = *canvas.GetRectTransform();
    // At distance 100 a field of view of 60 degrees shows a height of 2 x 100 x tan(30) = 115.47
    // units. Spread over 768 pixels that is 0.150352 units per pixel.
    EXPECT_NEAR(rect.GetLocalScale().x, 0.150352f, 1e-6f);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(1024, 768));
    // The camera looks along z from 3, and the plane distance of 100 puts the canvas at 103.
    EXPECT_NEAR(rect.GetPosition().z, 103.0f, 1e-4f);
    EXPECT_NEAR(rect.GetPosition().x, 1.0f, 1e-4f);
    // Field of view 180: no NaN, the plain scale factor.
    camera.SetFov(180);
    canvas.UpdateScreenRect(true);
    EXPECT_FALSE(std::isnan(rect.GetLocalScale().x));
    // A camera below the canvas is not moved with it.
    camera.SetFov(60);
    // The camera keeps its world position but becomes a child of the canvas. Following it would
    // then feed back: moving the canvas would move the camera, which would move the canvas again.
    camera.GetGameObject().GetTransform().SetParent(&rect, Transform::kWorldPositionStays);
    const Vector3f placed = rect.GetPosition();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(50, 0, 0));
    // Nothing is placed, which the 0 reports, and the canvas stays where it was although the
    // camera has moved.
    EXPECT_EQ(canvas.PlaceInFrontOfCamera(), 0u);
    EXPECT_EQ(rect.GetPosition(), placed);
    // Without a camera the canvas behaves as an overlay canvas.
    canvas.m_Camera = PPtr<Camera>();
    // m_RenderMode still says camera. Code that chooses by mode should therefore ask for the
    // effective mode and not read the field.
    EXPECT_EQ(canvas.GetEffectiveRenderMode(), UI::kRenderModeOverlay);
}

TEST_F(CanvasTest, OverlayCanvasesAreListedBySortingOrderAndNestedOnesBySorting)
{
    UI::CanvasManager& canvases = *UI::GetCanvasManager();
    auto make = [&](const char* name, int16_t order) -> Canvas&
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "Canvas", nullptr);
        auto* canvas = static_cast<Canvas*>(gameObject->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = UI::kRenderModeOverlay;
        // Set before Activate, because the canvas takes its place in the list by this value when
        // it is enabled. The three are made in the order 5, -1, 0, so sorting and not creation
        // gives the expected positions.
        canvas->m_SortingOrder = order;
        gameObject->Activate();
        return *canvas;
    };
    Canvas& five = make("Five", 5);
    Canvas& minus = make("Minus", -1);
    Canvas& zero = make("Zero", 0);
    EXPECT_EQ(canvases.GetRenderOrder(minus), 0);
    EXPECT_EQ(canvases.GetRenderOrder(zero), 1);
    EXPECT_EQ(canvases.GetRenderOrder(five), 2);
    // A nested canvas that overrides sorting is listed by itself.
    GameObject* child = CreateGameObjectWithHideFlags("Own", false, 0, "RectTransform", "Canvas", nullptr);
    child->GetTransform().SetParent(&T(zero), 0);
    auto* own = static_cast<Canvas*>(child->FindComponentExactClass(ClassID::Canvas));
    own->m_OverrideSorting = true;
    child->Activate();
    EXPECT_EQ(own->GetParentCanvas(), &zero);
    // A result below the list's size means that the canvas was found. It still has zero as its
    // parent canvas, but it is not among the parent's nested canvases, so it is not drawn twice.
    EXPECT_LT(canvases.GetRenderOrder(*own), int(canvases.GetCanvases().size()));
    EXPECT_TRUE(zero.GetNestedCanvases().empty());
}

TEST_F(CanvasTest, DisablingACanvasDropsItsMeshesAndEnablingRebuildsThem)
{
    Canvas& canvas = MakeCanvas("Canvas");
    MakeElement("Image", T(canvas));
    canvas.Prepare();
    ASSERT_EQ(canvas.CountSubMeshes(), 1u);
    canvas.SetEnabled(false);
    // Checked without a Prepare in between: disabling drops the meshes at once and does not wait
    // for the next frame. The canvas also leaves the list, so its render order equals the number
    // of listed canvases.
    EXPECT_EQ(canvas.CountSubMeshes(), 0u);
    EXPECT_EQ(MeshID(canvas), 0);
    EXPECT_EQ(UI::GetCanvasManager()->GetRenderOrder(canvas),
              int(UI::GetCanvasManager()->GetCanvases().size()));
    canvas.SetEnabled(true);
    // Enabling marks the canvas for a rebuild, but the meshes come back with Prepare.
    canvas.Prepare();
    EXPECT_EQ(canvas.CountSubMeshes(), 1u);
    EXPECT_NE(MeshID(canvas), 0);
}

TEST_F(CanvasTest, TheCanvasClassFillsTheSixFrameHooksAndStoresItsForms)
{
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    for (int slot : {kCanvasStartOfFrame, kUpdateScreenSpaceCameraCanvases, kSendWillRenderCanvases,
                     kPrepareWorldSpaceCanvases, kPrepareScreenSpaceCanvases, kDrawScreenOverlayCanvases})
        EXPECT_NE(loop.slots[slot], nullptr) << slot;
    // The hooks run without a device or scripts.
    Canvas& canvas = MakeCanvas("Canvas", UI::kRenderModeOverlay);
    MakeElement("Image", T(canvas));
    // Five of the six hooks are run, in the order they are listed above. The slot that draws
    // overlay canvases is checked for being filled but is not called here.
    for (int slot : {kCanvasStartOfFrame, kUpdateScreenSpaceCameraCanvases, kSendWillRenderCanvases,
                     kPrepareWorldSpaceCanvases, kPrepareScreenSpaceCanvases})
        loop.slots[slot]();
    EXPECT_EQ(canvas.GetRectTransform()->GetSizeDelta(), Vector2f(640, 480));

    // Canvas: the Behaviour's, then 4 + 8 + 4 + 4 bools + the layer ID and a 16-bit order, no padding after.
    auto* plain = static_cast<CanvasGroup*>(
        Object::CreateByClassID(ClassID::CanvasGroup, 0, kMemBaseObject, kCreateObjectDefault));
    // The lowest 16-bit value, so a field stored with fewer bits or read back without its sign
    // would show.
    canvas.m_SortingOrder = -32768;
    canvas.m_PlaneDistance = -1.0f;
    const std::vector<uint8_t> canvasBytes = objectmodeltest::WriteStoredForm(canvas);
    const std::vector<uint8_t> groupBytes = objectmodeltest::WriteStoredForm(*plain);
    // The group: Behaviour's fields, the alpha and three bools, aligned: 8 bytes after the Behaviour's.
    const size_t behaviour = groupBytes.size() - 8;
    EXPECT_EQ(canvasBytes.size(), behaviour + 4 + 8 + 4 + 4 + 4 + 2);
    int16_t order = 0;
    // The order is the last field and no padding follows it, so it is in the final two bytes.
    std::memcpy(&order, canvasBytes.data() + canvasBytes.size() - 2, 2);
    EXPECT_EQ(order, -32768);
    // This group was made without a game object, so no other object here takes it along when
    // destroyed.
    DestroySingleObject(plain);
    // Stored scale factors are raised to 0.001.
    canvas.SetScaleFactor(1e-4f);
    // There are two lower bounds: the setter accepts 1e-4, and the check of stored values raises
    // it to 0.001.
    canvas.CheckConsistency();
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 0.001f);
}

TEST_F(CanvasTest, ACameraRenderedOnDemandQueuesItsCanvasesWithTheirSortingWord)
{
    Camera& camera = MakeCamera("Eye");
    Canvas& world = MakeCanvas("World");
    world.m_SortingOrder = 3;
    MakeElement("Image", T(world));
    // A second material keeps the two elements from merging. Both quads cover the same area, so
    // they sort one above the other and give two sub-meshes, one queued node each.
    MakeElement("Other", T(world)).SetMaterial(kElementMaterial + 1, 0);
    ASSERT_EQ(GetCameraBeforeRenderHook(), &UI::BeforeCameraRender);
    // No Prepare comes before this call. The hook has to bring the canvas up to date by itself,
    // since a camera rendered on demand may run outside the frame's usual sequence.
    GetCameraBeforeRenderHook()(camera);
    IntermediateRenderers& queued = camera.GetIntermediateRenderers();
    ASSERT_EQ(queued.nodes.size(), 2u);
    BaseRenderer* first = queued.nodes[0].renderer;
    // The low 32 bits of the key hold the sorting order in their upper half: 3 x 65536 = 196608.
    // The distance order then counts the sub-meshes from 1, which keeps them in their batch order.
    EXPECT_EQ(uint32_t(first->GetSortingKey()), 3u * 65536u);
    EXPECT_EQ(first->GetDistanceSortingOrder(), 1);
    EXPECT_EQ(queued.nodes[1].renderer->GetDistanceSortingOrder(), 2);
    // Emptied before the camera is disabled, so that a size of 0 below means that nothing was
    // queued.
    queued.Clear();
    // An inactive camera is skipped.
    camera.SetEnabled(false);
    UI::GetCanvasManager()->QueueCanvasesForCamera(camera);
    EXPECT_EQ(queued.nodes.size(), 0u);
}

// Vertices whose copy would start just past their source's page offset (where forward copies are slow) are
// placed further on in their block; the copy is whole either way, for every source offset in a page.
TEST_F(CanvasTest, VertexCopiesLieAwayFromTheirSourcesPageOffset)
{
    Canvas& canvas = MakeCanvas("Canvas");
    CanvasRenderer& renderer = MakeElement("Image", T(canvas));
    constexpr int kCount = 300;
    // Room to start the source at any 16-byte offset of the page after the storage's first.
    std::vector<UIVertex> storage(kCount + 2 * 4096 / sizeof(UIVertex) + 2);
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
    for (uintptr_t offset = 0; offset < 4096; offset += 16)
    {
        // Rounds the base up to a page boundary and adds the offset. A base of 5000 gives (5000 +
        // 4095) / 4096 = 2, so the page starts at 8192.
        const uintptr_t first = (base + 4095) / 4096 * 4096 + offset;
        // Reached through a byte pointer: the sources are not UIVertex-aligned in the storage.
        auto* source = reinterpret_cast<UIVertex*>(reinterpret_cast<char*>(storage.data()) + (first - base));
        // x holds the index and y the current offset, so vertices left over from the previous
        // round, or a copy cut short, would not match.
        for (int i = 0; i < kCount; ++i)
            source[i].position = Vector3f(float(i), float(offset), 0.0f);
        renderer.SetVertices(source, kCount);
        // The distance is taken modulo the page size. Unsigned arithmetic wraps, so this also
        // holds when the copy lies below its source in memory.
        const uintptr_t distance = (reinterpret_cast<uintptr_t>(renderer.GetVertices()) - first) & 4095u;
        EXPECT_GE(distance, 128u) << offset;
        EXPECT_EQ(renderer.GetVertices()[kCount - 1].position,
                  Vector3f(float(kCount - 1), float(offset), 0.0f));
        EXPECT_EQ(renderer.GetVertices()[0].position.y, float(offset));
    }
}

TEST_F(CanvasTest, DefaultMaterialsComeFromTheNamedShadersAndAreKept)
{
    // The lookup fails here and succeeds further down once mapper and shader exist, so a failure
    // must not be remembered.
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), nullptr) << "no script mapper";
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    EXPECT_EQ(UI::GetDefaultCanvasTextMaterial(), nullptr) << "no such shader";
    Kavra::Material* made = MakeMaterial("");
    Shader* shader = made->GetShader();
    mapper->AddShader(shader->GetInstanceID(), "UI/Default");
    Kavra::Material* material = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    EXPECT_EQ(material->GetHideFlags(), 13);
    EXPECT_EQ(material->GetShader(), shader);
    // The second call returns the same object; the material is made once and then kept.
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), material);
    DestroySingleObject(material);
    // After the kept material was destroyed, the next call must notice this and make a new one.
    // The pointers are not compared, because the new object may get the old address.
    Kavra::Material* again = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Default UI Material");
    // The context slot is emptied again so that later tests do not find this test's mapper.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}
