/*
 * Checks lens flares from the image layout arithmetic up to a rendered frame, with quads going to
 * a capture device whose chunks keep vertices, colours and matrices. A Flare asset turns its
 * elements into quads; a LensFlare component or a Light publishes its asset and position into a
 * numbered slot of the shared FlareManager. A camera with a flare layer holds one brightness per
 * slot, which Update moves by visibility and elapsed time. RenderCameraLensFlares then draws the
 * flares in camera space. The last tests cover the stored form of the assets and components.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/EffectsTestSupport.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
using effectstest::CapturedChunk;
using effectstest::ExpectNear;
using effectstest::ScriptedRaycast;

// Drawing a flare takes three pieces: an asset from MakeFlare, a source that holds it, and a
// camera with a flare layer. Fading needs just the last two, so the fade and visibility tests
// leave the asset null.
class FlareTest : public effectstest::EffectsTest
{
protected:
    // Borrowed pointers to one game object and two of its components. The struct frees nothing,
    // and the pointers are valid until that game object is destroyed.
    struct Source
    {
        GameObject* gameObject;
        LensFlare* flare;
        Transform* transform;
    };
    Source MakeSource(const char* name, const Vector3f& position, Flare* asset = nullptr)
    {
        // The object is created inactive, so flare and position are already in place when Activate
        // runs.
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "LensFlare", nullptr);
        Source s{gameObject, static_cast<LensFlare*>(gameObject->FindComponentExactClass(ClassID::LensFlare)),
                 static_cast<Transform*>(gameObject->FindComponentExactClass(ClassID::Transform))};
        // Reset loads the defaults that later expectations rest on: brightness 1, fade speed 3,
        // and ignored layers 6, which is bits 1 and 2.
        s.flare->Reset();
        s.transform->SetPosition(position);
        s.flare->SetFlare(PPtr<Flare>(asset));
        gameObject->Activate();
        return s;
    }
    static Flare& MakeFlare(Texture* texture, int layout = 0)
    {
        auto* flare = static_cast<Flare*>(
            Object::CreateByClassID(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
        // A newly created Flare has no elements. Reset gives it the single default element, which
        // is what lets tests write to GetElements()[0] directly.
        flare->Reset();
        flare->SetTexture(PPtr<Texture>(texture));
        flare->SetTextureLayout(layout);
        // Reset turns fog on. It is switched off here so that vertex colours depend on element
        // colour, light colour and brightness alone until a test asks for fog.
        flare->SetUseFog(false);
        return *flare;
    }
    // A camera at the origin looking down +z with a flare layer.
    Camera& MakeFlareCamera(const char* name = "Eye")
    {
        Camera& camera = UseCameraAtOrigin(name);
        GameObject& gameObject = camera.GetGameObject();
        // The layer is what gives the camera its brightness list in the FlareManager. Without it
        // GetCameraBrightness returns null and BrightnessOf reports -1.
        EXPECT_NE(AddComponentByName(gameObject, "FlareLayer", nullptr), nullptr);
        return camera;
    }
    static float BrightnessOf(const Camera& camera, int slot)
    {
        const std::vector<float>* list = GetFlareManager().GetCameraBrightness(camera.GetInstanceID());
        // A missing list or a slot out of range gives -1, which lies outside the 0 to 1 range of
        // the brightnesses tested, so an absent entry cannot pass for a dark one. The slot >= 0
        // test comes before the cast, since a handle of -1 would otherwise become a huge index.
        return list != nullptr && slot >= 0 && size_t(slot) < list->size() ? (*list)[size_t(slot)] : -1.0f;
    }
    // This is the capture device's own list, not a copy. Chunks pile up over successive Render
    // calls, so a test that draws twice clears it in between.
    std::vector<CapturedChunk>& Chunks() { return captureDevice.dynamic.chunks; }
};

// The names of the stored fields after the base class's last one.
std::vector<std::string> FieldsAfter(const TypeTreeNode& root, const char* lastBaseField)
{
    std::vector<std::string> names;
    bool after = false;
    for (const TypeTreeNode& child : root.m_Children)
    {
        // The flag is tested before it is updated, so the base field itself is left out and
        // collection starts with the next sibling. Nested fields are not visited.
        if (after)
            names.push_back(child.m_Name.c_str());
        after = after || std::string(child.m_Name.c_str()) == lastBaseField;
    }
    // A misspelt or renamed base field would also give an empty list. This check keeps that apart
    // from a type that really adds no fields.
    EXPECT_TRUE(after) << lastBaseField;
    return names;
}

TEST(FlareImages, RectanglesPerLayout)
{
    // The two components differ so that a swap of the u and v insets would show.
    const Vector2f inset(0.01f, 0.02f);
    struct Case
    {
        int layout;
        uint32_t image;
        bool valid;
        FlareImageRect rect;
    };
    // The invalid rows sit one past the last image: 5 for layout 0, 11 for layout 1, and (n - 1)
    // squared for a grid, such as 4 for layout 3 or 1 for layout 2. In layout 5 the cells are a
    // quarter wide, so image 15 is column 3, row 3, and its u runs from 0.75 + 0.01 to 1 - 0.01.
    const Case cases[] = {
        // Layout 0: one large image on top, four below in two columns.
        {0, 0, true, {0.01f, 0.99f, 0.02f, 0.48f}},
        {0, 1, true, {0.01f, 0.49f, 0.52f, 0.73f}},
        {0, 2, true, {0.51f, 0.99f, 0.52f, 0.73f}},
        {0, 4, true, {0.51f, 0.99f, 0.77f, 0.98f}},
        {0, 5, false, {}},
        // Layout 1: one large, two medium at the left, eight small at the right.
        {1, 0, true, {0.0f, 0.99f, 0.0f, 0.48f}},
        {1, 1, true, {0.0f, 0.49f, 0.5f, 0.73f}},
        {1, 2, true, {0.0f, 0.49f, 0.75f, 0.98f}},
        {1, 3, true, {0.51f, 0.74f, 0.52f, 0.605f}},
        {1, 10, true, {0.76f, 0.99f, 0.895f, 0.98f}},
        {1, 11, false, {}},
        // Layout n: an (n - 1) x (n - 1) grid; layout 3 image 3 is the lower-right quarter.
        {3, 3, true, {0.51f, 0.99f, 0.52f, 0.98f}},
        {3, 1, true, {0.51f, 0.99f, 0.02f, 0.48f}},
        {3, 4, false, {}},
        {2, 0, true, {0.01f, 0.99f, 0.02f, 0.98f}},
        {2, 1, false, {}},
        {5, 15, true, {0.76f, 0.99f, 0.77f, 0.98f}},
        {-1, 0, false, {}},
        {std::numeric_limits<int>::max(), 0xFFFFFFFFu, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.layout) + " image " + std::to_string(c.image));
        FlareImageRect rect{};
        ASSERT_EQ(GetFlareImageRect(c.layout, c.image, inset, rect), c.valid);
        // The largest layout has far more cells than a 32-bit image index can reach, so the index
        // is valid, but squaring n - 1 in 32 bits would overflow. That row checks the verdict and
        // skips the rectangle.
        if (!c.valid || c.layout == std::numeric_limits<int>::max())
            continue;
        EXPECT_NEAR(rect.uMin, c.rect.uMin, 1e-6f);
        EXPECT_NEAR(rect.uMax, c.rect.uMax, 1e-6f);
        EXPECT_NEAR(rect.vMin, c.rect.vMin, 1e-6f);
        EXPECT_NEAR(rect.vMax, c.rect.vMax, 1e-6f);
    }
}

TEST_F(FlareTest, ElementVerticesAlongTheLineThroughTheCentre)
{
    // Unequal sides give different insets for u and v, so exchanging the axes would be noticed.
    Texture2D& texture = MakeTexture(64, 32);
    Flare& flare = MakeFlare(&texture, 3);
    DynamicArray<FlareElement>& elements = flare.GetElements();
    elements.clear();
    FlareElement plain; // at the source, image 0, zoomed by the brightness
    plain.m_Size = 10.0f;
    plain.m_Color = ColorRGBAf(1, 1, 1, 1);
    FlareElement centre = plain; // at the screen centre, image 3, rotated
    // An element's position p places it at (1 - p) times the source's x and y: 0 gives (3, 4), 1
    // gives (0, 0) and 2 gives (-3, -4). The depth stays at the source's -20.
    centre.m_Position = 1.0f;
    centre.m_ImageIndex = 3;
    centre.m_Rotate = true;
    centre.m_Zoom = false;
    FlareElement mirrored = plain; // mirrored to the other side
    mirrored.m_Position = 2.0f;
    FlareElement outside = plain; // past the layout: not drawn
    outside.m_ImageIndex = 4;
    elements.push_back(plain);
    elements.push_back(centre);
    // The undrawn element goes before the mirrored one on purpose: the mirrored quad must then
    // move up to vertices 8 to 11 without leaving a gap.
    elements.push_back(outside);
    elements.push_back(mirrored);

    const Vector3f p(3.0f, 4.0f, -20.0f);
    const float brightness = 0.5f;
    VertexChannelBindings channels;
    flare.Render(p, ColorRGBAf(1, 1, 1, 1), channels, brightness);
    ASSERT_EQ(Chunks().size(), 1u);
    const CapturedChunk& chunk = Chunks()[0];
    EXPECT_EQ(chunk.mask, 0x0Du);
    EXPECT_EQ(chunk.mode, int(kPrimitiveQuads));
    // Space is requested for all four elements, 4 x 4 = 16 vertices, before it is known which are
    // drawable. The skipped one brings the released count down to 12.
    EXPECT_EQ(chunk.askedVertices, 16u);
    ASSERT_EQ(chunk.releasedVertices, 12u);
    EXPECT_TRUE(chunk.drawn);

    const Vector2f inset = flare.GetHalfTexelInset();
    EXPECT_FLOAT_EQ(inset.x, texture.GetTexelSizeX() * 0.5f);
    EXPECT_FLOAT_EQ(inset.y, texture.GetTexelSizeY() * 0.5f);
    FlareImageRect image0, image3;
    ASSERT_TRUE(GetFlareImageRect(3, 0, inset, image0));
    ASSERT_TRUE(GetFlareImageRect(3, 3, inset, image3));

    struct Quad
    {
        float x, y, ex, ey;
        FlareImageRect image;
    };
    // Size is a percentage of depth: 10 x -20 x 0.01 = -2, and zooming multiplies by the
    // brightness 0.5 to give -1. The sign comes from the negative camera-space z and decides which
    // corner each vertex becomes.
    const float zoomed = 10.0f * p.z * brightness * 0.01f; // -1
    const float unzoomed = 10.0f * p.z * 0.01f;            // -2
    // A rotated element's extents follow the direction from the centre to the source, (3, 4) / 5 =
    // (0.6, 0.8), scaled by 1.4. Unrotated ones use the same extent on both axes.
    const Quad quads[] = {
        {3.0f, 4.0f, zoomed, zoomed, image0},
        {0.0f, 0.0f, 0.6f * 1.4f * unzoomed, 0.8f * 1.4f * unzoomed, image3},
        {-3.0f, -4.0f, zoomed, zoomed, image0},
    };
    for (int q = 0; q < 3; ++q)
    {
        SCOPED_TRACE(q);
        const Quad& e = quads[q];
        const FlareVertex* v = &chunk.vertices[size_t(q) * 4];
        // With centre (3, 4) and extents of -1 the corners are (4, 5), (2, 5), (2, 3) and (4, 3).
        // Vertices 1 and 3 use the extent vector turned by 90 degrees, which keeps the quad square
        // at any rotation.
        ExpectNear(v[0].position, Vector3f(e.x - e.ex, e.y - e.ey, p.z));
        ExpectNear(v[1].position, Vector3f(e.x + e.ey, e.y - e.ex, p.z));
        ExpectNear(v[2].position, Vector3f(e.x + e.ex, e.y + e.ey, p.z));
        ExpectNear(v[3].position, Vector3f(e.x - e.ey, e.y + e.ex, p.z));
        EXPECT_FLOAT_EQ(v[0].uv.x, e.image.uMax);
        // Layout rectangles measure v from the top of the image while texture coordinates run from
        // the bottom, so v is flipped. Vertex 0, the upper right corner here, gets uMax and 1 -
        // vMin.
        EXPECT_FLOAT_EQ(v[0].uv.y, 1.0f - e.image.vMin);
        EXPECT_FLOAT_EQ(v[1].uv.x, e.image.uMin);
        EXPECT_FLOAT_EQ(v[1].uv.y, 1.0f - e.image.vMin);
        EXPECT_FLOAT_EQ(v[2].uv.x, e.image.uMin);
        EXPECT_FLOAT_EQ(v[2].uv.y, 1.0f - e.image.vMax);
        EXPECT_FLOAT_EQ(v[3].uv.x, e.image.uMax);
        EXPECT_FLOAT_EQ(v[3].uv.y, 1.0f - e.image.vMax);
    }
}

TEST_F(FlareTest, ElementColoursAndFog)
{
    Texture2D& texture = MakeTexture(16, 16);
    Flare& flare = MakeFlare(&texture);
    struct Case
    {
        bool useLightColor, fade;
        ColorRGBA32 expected;
    };
    // Element colour (1, 0.5, 1, 1), slot colour (0.5, 1, 1, 1), brightness 0.5.
    const Case cases[] = {
        {true, true, ColorRGBAf(0.25f, 0.25f, 0.5f, 0.5f).ToColorRGBA32()},
        {true, false, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f).ToColorRGBA32()},
        {false, true, ColorRGBAf(0.5f, 0.25f, 0.5f, 0.5f).ToColorRGBA32()},
        {false, false, ColorRGBAf(0.5f, 0.25f, 0.5f, 0.5f).ToColorRGBA32()},
    };
    for (const Case& c : cases)
    {
        FlareElement& element = flare.GetElements()[0];
        element.m_Color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
        element.m_UseLightColor = c.useLightColor;
        element.m_Fade = c.fade;
        FlareVertex out[4];
        ASSERT_EQ(
            flare.BuildVertices(Vector3f(0, 0, -5), ColorRGBAf(0.5f, 1, 1, 1), 0.5f, Vector2f(0, 0), out), 4);
        for (const FlareVertex& v : out)
            EXPECT_EQ(v.color, c.expected) << c.useLightColor << c.fade;
    }

    // Fog at depth -10 with density 0.1: brightness x exp(-1).
    flare.SetUseFog(true);
    FlareElement& element = flare.GetElements()[0];
    element.m_UseLightColor = false;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);
    settings->SetUseFog(true);
    settings->SetFogDensity(0.1f);
    VertexChannelBindings channels;
    flare.Render(Vector3f(0, 0, -10), ColorRGBAf(1, 1, 1, 1), channels, 1.0f);
    // The BuildVertices calls above write into the caller's array and reach no chunk, so the one
    // captured here comes from Render.
    ASSERT_EQ(Chunks().size(), 1u);
    ASSERT_EQ(Chunks()[0].vertices.size(), 4u);
    const float dimmed = std::exp(-1.0f);
    EXPECT_EQ(Chunks()[0].vertices[0].color, ColorRGBAf(dimmed, dimmed, dimmed, dimmed).ToColorRGBA32());
}

TEST_F(FlareTest, MissingOrEmptyTexturesAndFullBuffersDrawNothing)
{
    Texture2D& empty = MakeTexture(0, 0);
    Flare& noTexture = MakeFlare(nullptr);
    // A texture of zero size is a separate case from a null one: the pointer resolves, yet there
    // are no texels to draw.
    Flare& emptyTexture = MakeFlare(&empty);
    VertexChannelBindings channels;
    noTexture.Render(Vector3f(0, 0, -5), ColorRGBAf(1, 1, 1, 1), channels, 1.0f);
    emptyTexture.Render(Vector3f(0, 0, -5), ColorRGBAf(1, 1, 1, 1), channels, 1.0f);
    EXPECT_TRUE(Chunks().empty());

    Texture2D& texture = MakeTexture(8, 8);
    Flare& full = MakeFlare(&texture);
    // The dynamic buffer now refuses to hand out vertices. Render has to give up without drawing,
    // even though flare and texture are usable.
    captureDevice.dynamic.refuse = true;
    full.Render(Vector3f(0, 0, -5), ColorRGBAf(1, 1, 1, 1), channels, 1.0f);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(FlareTest, SlotsAreReusedAndStaleHandlesIgnored)
{
    FlareManager& flares = GetFlareManager();
    // The camera comes before the flares, so its brightness list must grow with each AddFlare. The
    // second camera further down covers the other order.
    Camera& camera = MakeFlareCamera();
    EXPECT_EQ(flares.AddFlare(), 0);
    EXPECT_EQ(flares.AddFlare(), 1);
    EXPECT_EQ(flares.AddFlare(), 2);
    ASSERT_NE(flares.GetCameraBrightness(camera.GetInstanceID()), nullptr);
    EXPECT_EQ(flares.GetCameraBrightness(camera.GetInstanceID())->size(), 3u);
    // This reference is read before the next AddFlare, which may grow the slot storage and move
    // its entries.
    const FlareEntry& fresh = flares.GetSlots()[2];
    EXPECT_EQ(fresh.layerMask, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.ignoreLayers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_FALSE(fresh.directional);

    flares.DeleteFlare(1);
    // If the second delete counted, slot 1 could be handed out twice. The later AddFlare calls
    // therefore expect 1 and then 3: the freed slot is reused first, then a new one is appended.
    flares.DeleteFlare(1); // twice: nothing more
    flares.UpdateFlare(1, 5, Vector3f(1, 2, 3), true, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    EXPECT_FALSE(flares.GetSlots()[1].used);
    EXPECT_EQ(flares.GetSlots()[1].flare, 0);
    flares.DeleteFlare(-1);
    flares.DeleteFlare(99);
    flares.UpdateFlare(99, 5, Vector3f(1, 2, 3), true, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    EXPECT_EQ(flares.AddFlare(), 1);
    EXPECT_EQ(flares.AddFlare(), 3);
    EXPECT_EQ(flares.GetSlots().size(), 4u);

    // NaN brightness and fade speed count as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    flares.UpdateFlare(0, 5, Vector3f(1, 2, 3), false, ColorRGBAf(1, 1, 1, 1), 1, 0, nan, nan);
    EXPECT_EQ(flares.GetSlots()[0].brightness, 0.0f);
    EXPECT_EQ(flares.GetSlots()[0].fadeSpeed, 0.0f);

    // A second camera gets one 0 per slot; a camera's list leaves with its flare layer.
    Camera& other = MakeFlareCamera("Other");
    EXPECT_EQ(*flares.GetCameraBrightness(other.GetInstanceID()), std::vector<float>(4, 0.0f));
    static_cast<Behaviour*>(other.GetGameObject().FindComponentExactClass(ClassID::FlareLayer))
        ->SetEnabled(false);
    EXPECT_EQ(flares.GetCameraBrightness(other.GetInstanceID()), nullptr);
}

TEST_F(FlareTest, SourceSlotFollowsTheComponent)
{
    Texture2D& texture = MakeTexture(8, 8);
    Flare& asset = MakeFlare(&texture);
    Source s = MakeSource("Sun", Vector3f(1, 2, 3), &asset);
    ASSERT_NE(s.flare->GetFlareHandle(), -1);
    // The pointer stays usable because no slot is added while it is held, and the setters below
    // write into the same entry. After the component is disabled the slot is looked up again by
    // number.
    const FlareEntry* slot = &GetFlareManager().GetSlots()[size_t(s.flare->GetFlareHandle())];
    EXPECT_TRUE(slot->used);
    EXPECT_EQ(slot->flare, asset.GetInstanceID());
    ExpectNear(slot->position, Vector3f(1, 2, 3));
    EXPECT_EQ(slot->ignoreLayers, 6u);
    // The mask is 1 shifted by the object's layer, so layer 0 gives 1 and layer 4 gives 16.
    EXPECT_EQ(slot->layerMask, 1u);
    EXPECT_EQ(slot->brightness, 1.0f);
    EXPECT_EQ(slot->fadeSpeed, 3.0f);

    s.transform->SetPosition(Vector3f(4, 5, 6));
    ExpectNear(slot->position, Vector3f(4, 5, 6));
    s.flare->SetDirectional(true);
    // A quarter turn about y carries forward from (0, 0, 1) to (1, 0, 0). For a directional source
    // the slot's position field holds this direction, no longer the place (4, 5, 6).
    s.transform->SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    EXPECT_TRUE(slot->directional);
    ExpectNear(slot->position, Vector3f(1, 0, 0));
    s.gameObject->SetLayer(4);
    s.flare->SetBrightness(0.25f);
    EXPECT_EQ(slot->layerMask, 1u << 4);
    EXPECT_EQ(slot->brightness, 0.25f);

    // The number is saved first because disabling sets the component's own handle to -1.
    const int handle = s.flare->GetFlareHandle();
    s.flare->SetEnabled(false);
    EXPECT_EQ(s.flare->GetFlareHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetSlots()[size_t(handle)].used);
}

TEST_F(FlareTest, FadesInAtTheFadeSpeedAndOutAtHalfOfIt)
{
    ScriptedRaycast raycast;
    SetIRaycast(&raycast);
    Camera& camera = MakeFlareCamera();
    Source s = MakeSource("Lamp", Vector3f(0, 0, 10));
    s.flare->SetFadeSpeed(2.0f);
    s.flare->SetIgnoreLayers(6u);
    const int slot = s.flare->GetFlareHandle();

    // Each step adds speed x time = 2 x 0.1 = 0.2, and the repeated 1.0 shows that the value stops
    // at 1.
    const float in[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float expected : in)
    {
        GetFlareManager().Update(camera, 0.1f);
        EXPECT_NEAR(BrightnessOf(camera, slot), expected, 1e-5f);
    }
    ASSERT_FALSE(raycast.calls.empty());
    // The ray runs from the camera to the source and no farther, so objects behind the lamp cannot
    // hide it. Its mask is the complement of the ignored layers.
    const ScriptedRaycast::Call& call = raycast.calls.back();
    ExpectNear(call.origin, Vector3f(0, 0, 0));
    ExpectNear(call.direction, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(call.maxDistance, 10.0f);
    EXPECT_EQ(call.layerMask, ~6u);

    raycast.blocked = true;
    // Fading out takes 2 x 0.1 x 0.5 = 0.1 per step. Once unblocked, the value climbs from 0.7 by
    // the full 0.2 to 0.9.
    const float out[] = {0.9f, 0.8f, 0.7f};
    for (float expected : out)
    {
        GetFlareManager().Update(camera, 0.1f);
        EXPECT_NEAR(BrightnessOf(camera, slot), expected, 1e-5f);
    }
    raycast.blocked = false;
    GetFlareManager().Update(camera, 0.1f);
    EXPECT_NEAR(BrightnessOf(camera, slot), 0.9f, 1e-5f);

    // A directional source: a ray of 10000 units against its direction.
    s.flare->SetDirectional(true);
    s.transform->SetRotation(Quaternionf(0, 1, 0, 0)); // forward -z: source at +z
    raycast.calls.clear();
    GetFlareManager().Update(camera, 0.1f);
    ASSERT_EQ(raycast.calls.size(), 1u);
    ExpectNear(raycast.calls[0].direction, Vector3f(0, 0, 1), 1e-5f);
    EXPECT_EQ(raycast.calls[0].maxDistance, 10000.0f);

    // Without a ray-cast module an on-screen flare is visible.
    SetIRaycast(nullptr);
    GetFlareManager().Update(camera, 0.1f);
    // The previous update had already reached 1, so treating the source as hidden would show here
    // as 0.9.
    EXPECT_NEAR(BrightnessOf(camera, slot), 1.0f, 1e-5f);
}

TEST_F(FlareTest, VisibilityStrictlyInsideTheViewportAndTheFarPlane)
{
    ScriptedRaycast raycast;
    SetIRaycast(&raycast);
    manager->SetWindowRect(Rectf{0, 0, 64, 64});
    Camera& camera = MakeFlareCamera();
    // Size 5 with aspect 1 makes the view span -5 to 5 on both axes, so 4.9 lies inside and 5
    // falls exactly on an edge, which counts as outside.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetAspect(1.0f);
    struct Case
    {
        const char* name;
        Vector3f position;
        bool directional;
        uint32_t layer;
        bool visible;
    };
    const Case cases[] = {
        {"inside", Vector3f(4.9f, 0, 10), false, 0, true},
        {"left edge", Vector3f(-5, 0, 10), false, 0, false},
        {"right edge", Vector3f(5, 0, 10), false, 0, false},
        {"bottom edge", Vector3f(0, -5, 10), false, 0, false},
        {"beyond the far plane", Vector3f(0, 0, 150), false, 0, false},
        {"behind the camera", Vector3f(0, 0, -10), false, 0, false},
        {"directional, the sun ahead", Vector3f(0, 0, -1), true, 0, true},
        {"directional, the sun behind", Vector3f(0, 0, 1), true, 0, false},
        {"its own layer ignored", Vector3f(0, 0, 10), false, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source s = MakeSource(c.name, Vector3f(0, 0, 0));
        s.gameObject->SetLayer(int(c.layer));
        s.flare->SetDirectional(c.directional);
        // For directional rows the sign of position.z merely selects the direction of the light.
        // Negative turns the source half round to shine along -z, towards the viewer; positive
        // keeps the default forward, which puts the sun behind.
        if (c.directional && c.position.z < 0.0f)
            s.transform->SetRotation(Quaternionf(0, 1, 0, 0));
        else if (!c.directional)
            s.transform->SetPosition(c.position);
        raycast.calls.clear();
        GetFlareManager().Update(camera, 0.1f);
        // One visible step from zero gives 3 x 0.1 = 0.3. Hidden sources must read exactly 0, so a
        // reused slot may not start with the brightness of the previous case.
        EXPECT_NEAR(BrightnessOf(camera, s.flare->GetFlareHandle()), c.visible ? 0.3f : 0.0f, 1e-5f);
        // Sources outside the view or on an ignored layer are rejected before the ray cast, which
        // saves the physics query.
        EXPECT_EQ(raycast.calls.size(), c.visible ? 1u : 0u);
        // A source left alive would cast its own ray in the next case and spoil the count.
        DestroyGameObjectHierarchy(*s.gameObject);
    }
}

TEST_F(FlareTest, RenderFlaresDrawsOneChunkPerFlareInCameraSpace)
{
    AddHiddenShader("Hidden/Internal-Flare");
    Texture2D& first = MakeTexture(8, 8);
    Texture2D& second = MakeTexture(16, 16);
    Flare& a = MakeFlare(&first);
    Flare& b = MakeFlare(&second);
    Flare& noTexture = MakeFlare(nullptr);
    Camera& camera = MakeFlareCamera();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 0, 0));
    Source one = MakeSource("One", Vector3f(1, 2, 10), &a);
    MakeSource("Two", Vector3f(0, 0, 20), &b);
    MakeSource("Three", Vector3f(0, 0, 20), &noTexture);
    Source sun = MakeSource("Sun", Vector3f(0, 0, 0), &a);
    sun.flare->SetDirectional(true);
    sun.transform->SetRotation(Quaternionf(0, 1, 0, 0)); // shining along -z: the sun ahead of the camera
    one.flare->SetFadeSpeed(1000.0f);
    // A view other than identity makes the final comparison meaningful: it can tell a restored
    // matrix from the identity set for drawing.
    Matrix4x4f savedView;
    savedView.SetTranslate(Vector3f(0, 0, -3));
    GetGfxDevice().SetViewMatrix(savedView);

    // Everything fades in over the first frame (a second without a time manager).
    RenderCameraLensFlares(camera);
    // Four sources give three chunks because the one without a texture is skipped. Chunk 0 is One,
    // chunk 1 is Two and chunk 2 is the sun.
    ASSERT_EQ(Chunks().size(), 3u);
    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (const CapturedChunk& chunk : Chunks())
    {
        EXPECT_TRUE(chunk.drawn);
        EXPECT_TRUE(effectstest::SameMatrix(chunk.viewAtDraw, identity));
        EXPECT_TRUE(effectstest::SameMatrix(chunk.worldAtDraw, identity));
        EXPECT_EQ(chunk.releasedVertices, 4u);
    }
    // The default element sits at the source: its quad is centred on the camera-space position.
    const std::vector<FlareVertex>& v = Chunks()[0].vertices;
    // Opposite corners 0 and 2 average to the quad's centre whatever its size. The camera at x = 1
    // and the flipped z axis take (1, 2, 10) to (0, 2, -10).
    const Vector3f centre((v[0].position.x + v[2].position.x) * 0.5f,
                          (v[0].position.y + v[2].position.y) * 0.5f, v[0].position.z);
    ExpectNear(centre, Vector3f(0, 2, -10));
    // A directional source at twice the near distance toward the sun (against its direction).
    EXPECT_NEAR(Chunks()[2].vertices[0].position.z, -1.0f, 1e-5f);
    EXPECT_TRUE(effectstest::SameMatrix(GetGfxDevice().GetViewMatrix(), savedView));

    // The global texture is the last flare's.
    Surfex::PropertySheet* sheet = Surfex::GetGlobalPropertySheet();
    ASSERT_NE(sheet, nullptr);
    auto it = sheet->GetTextures().find(FlareTextureName());
    ASSERT_NE(it, sheet->GetTextures().end());
    // The sun shares its texture with the first flare, while the one drawn in between uses
    // another, so the texture must have been set again for the last draw.
    EXPECT_EQ(it->second.texEnv->GetTextureID(), first.GetTextureID());

    // A disabled flare layer draws nothing.
    Chunks().clear();
    static_cast<Behaviour*>(camera.GetGameObject().FindComponentExactClass(ClassID::FlareLayer))
        ->SetEnabled(false);
    RenderCameraLensFlares(camera);
    EXPECT_TRUE(Chunks().empty());
}

// The flare is textured and straight ahead, but the hidden shader is not registered as it is in
// the test above, and that alone must stop the drawing.
TEST_F(FlareTest, NoShaderNoFlares)
{
    Texture2D& texture = MakeTexture(8, 8);
    Flare& asset = MakeFlare(&texture);
    Camera& camera = MakeFlareCamera();
    MakeSource("One", Vector3f(0, 0, 10), &asset);
    RenderCameraLensFlares(camera);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(FlareTest, StoredFormsAndDefaults)
{
    auto* constructed =
        static_cast<Flare*>(Object::CreateByClassID(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(constructed->GetElements().empty());
    EXPECT_EQ(constructed->GetHalfTexelInset().x, 0.0f);
    // After Reset this object holds defaults that differ from the asset saved below, so a field
    // missed when reading would keep a visibly wrong value.
    constructed->Reset();
    ASSERT_EQ(constructed->GetElements().size(), 1u);
    const FlareElement& e = constructed->GetElements()[0];
    EXPECT_EQ(e.m_Size, 0.5f);
    EXPECT_EQ(e.m_Color, ColorRGBAf(1, 1, 1, 0));
    EXPECT_TRUE(e.m_UseLightColor && e.m_Zoom && e.m_Fade && !e.m_Rotate);
    EXPECT_EQ(constructed->GetTextureLayout(), 0);
    EXPECT_TRUE(constructed->GetUseFog());

    TypeTreeNode root;
    GenerateTypeTree(*constructed, root, kTransferNone);
    // Names are compared in order, so renaming, adding or moving a stored field fails here. Such a
    // change alters the serialized layout.
    EXPECT_EQ(FieldsAfter(root, "m_Name"),
              (std::vector<std::string>{"m_FlareTexture", "m_TextureLayout", "m_Elements", "m_UseFog"}));
    const char* const fields[][2] = {{"m_FlareTexture", "PPtr<Texture>"},
                                     {"m_Elements.Array.data", "FlareElement"},
                                     {"m_Elements.Array.data.m_ImageIndex", "unsigned int"},
                                     {"m_Elements.Array.data.m_Color", "ColorRGBA"},
                                     {"m_Elements.Array.data.m_Color.a", "float"},
                                     {"m_Elements.Array.data.m_Fade", "bool"}};
    for (const auto& f : fields)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, f[0]);
        ASSERT_NE(node, nullptr) << f[0];
        EXPECT_EQ(std::string(node->m_Type.c_str()), f[1]) << f[0];
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Elements")->m_MetaFlag & 0x800u, 0x800u);

    Texture2D& texture = MakeTexture(8, 8);
    Flare& asset = MakeFlare(&texture, 3);
    asset.GetElements()[0].m_ImageIndex = 2;
    asset.GetElements()[0].m_Rotate = true;
    asset.GetElements()[0].m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(asset, bytes, kTransferNone));
    ASSERT_TRUE(ReadObjectFromByteArray(*constructed, bytes, kTransferNone));
    constructed->OnAfterLoad(1);
    EXPECT_EQ(constructed->GetTexture().GetInstanceID(), texture.GetInstanceID());
    EXPECT_EQ(constructed->GetTextureLayout(), 3);
    EXPECT_FALSE(constructed->GetUseFog());
    // Reading replaces the existing default element. Appending to it would leave two.
    ASSERT_EQ(constructed->GetElements().size(), 1u);
    EXPECT_EQ(constructed->GetElements()[0].m_ImageIndex, 2u);
    EXPECT_TRUE(constructed->GetElements()[0].m_Rotate);
    EXPECT_EQ(constructed->GetElements()[0].m_Color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // After loading, the inset is -1, distinct from the 0 of a new object and from any real half
    // texel.
    EXPECT_EQ(constructed->GetHalfTexelInset().x, -1.0f);

    // LensFlare: defaults and fields.
    Source s = MakeSource("Source", Vector3f(0, 0, 0), &asset);
    EXPECT_EQ(s.flare->GetColor(), ColorRGBAf(1, 1, 1, 0));
    EXPECT_EQ(s.flare->GetIgnoreLayers(), 6u);
    TypeTreeNode lens;
    GenerateTypeTree(*s.flare, lens, kTransferNone);
    EXPECT_EQ(FieldsAfter(lens, "m_Enabled"),
              (std::vector<std::string>{"m_Flare", "m_Color", "m_Brightness", "m_FadeSpeed", "m_IgnoreLayers",
                                        "m_Directional"}));
    EXPECT_EQ(std::string(FindTypeTreeNodeByPath(lens, "m_IgnoreLayers")->m_Type.c_str()), "BitField");
    EXPECT_EQ(std::string(FindTypeTreeNodeByPath(lens, "m_IgnoreLayers.m_Bits")->m_Type.c_str()),
              "unsigned int");
    EXPECT_EQ(std::string(FindTypeTreeNodeByPath(lens, "m_Flare")->m_Type.c_str()), "PPtr<Flare>");
    // Each value here differs from the component's default, so equality after the round trip
    // proves that the field was stored and read.
    s.flare->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    s.flare->SetBrightness(2.0f);
    s.flare->SetFadeSpeed(7.0f);
    s.flare->SetIgnoreLayers(0x10u);
    s.flare->SetDirectional(true);
    ASSERT_TRUE(WriteObjectToByteArray(*s.flare, bytes, kTransferNone));
    Source back = MakeSource("Back", Vector3f(0, 0, 0));
    ASSERT_TRUE(ReadObjectFromByteArray(*back.flare, bytes, kTransferNone));
    EXPECT_EQ(back.flare->GetFlare().GetInstanceID(), asset.GetInstanceID());
    EXPECT_EQ(back.flare->GetColor(), ColorRGBAf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(back.flare->GetBrightness(), 2.0f);
    EXPECT_EQ(back.flare->GetFadeSpeed(), 7.0f);
    EXPECT_EQ(back.flare->GetIgnoreLayers(), 0x10u);
    EXPECT_TRUE(back.flare->GetDirectional());

    // FlareLayer stores Behaviour's fields only.
    Camera& camera = MakeFlareCamera();
    TypeTreeNode layer;
    GenerateTypeTree(*camera.GetGameObject().FindComponentExactClass(ClassID::FlareLayer), layer,
                     kTransferNone);
    ASSERT_FALSE(layer.m_Children.empty());
    EXPECT_TRUE(FieldsAfter(layer, "m_Enabled").empty());
}
} // namespace

namespace
{
TEST_F(FlareTest, ALightWithAFlareOwnsASlot)
{
    Texture2D& texture = MakeTexture(8, 8);
    Flare& asset = MakeFlare(&texture);
    GameObject* gameObject = CreateGameObjectWithHideFlags("Lamp", false, 0, "Transform", "Light", nullptr);
    auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
    light->SetType(kLightPoint);
    gameObject->GetTransform().SetPosition(Vector3f(1, 2, 3));
    gameObject->Activate();
    // A light without a flare holds no slot even when active. Assigning an asset claims one.
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlare(asset.GetInstanceID());
    ASSERT_NE(light->GetFlareHandle(), -1);
    const FlareEntry& slot = GetFlareManager().GetSlots()[size_t(light->GetFlareHandle())];
    EXPECT_TRUE(slot.used);
    EXPECT_EQ(slot.flare, asset.GetInstanceID());
    ExpectNear(slot.position, Vector3f(1, 2, 3));
    EXPECT_FALSE(slot.directional);

    // A flare that no longer resolves gives the slot back.
    const int handle = light->GetFlareHandle();
    DestroySingleObject(&asset);
    // The stored reference keeps its instance ID after the asset is destroyed. Setting the same ID
    // again makes the light resolve it anew, and the failure releases the slot.
    light->SetFlare(light->GetFlare().GetInstanceID());
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetSlots()[size_t(handle)].used);
    DestroyGameObjectHierarchy(*gameObject);
}
} // namespace
