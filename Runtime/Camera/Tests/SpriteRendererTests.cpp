/*
 * Checks how a sprite renderer turns its sprite, colour and material into property values, bounds,
 * vertices and draw calls, without a real graphics device. The fixture installs a recording device
 * whose streaming buffer lives in CPU memory, so a test renders first and then reads back the
 * written bytes, the released counts and the logged call lines. Helpers build renderers, textures
 * and sprites; each sprite has four vertices, and the number of indices varies by test. Single
 * draws go through Render and batches through RenderSpriteBatches, both with the same vertex
 * bindings. The device log accumulates, so tests clear it before the call they examine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// A streaming buffer in CPU memory that lends chunks of exactly the asked size and keeps what was written.
class CpuDynamicVBO : public DynamicVBO
{
public:
    // Both arrays are resized to exactly the request, so their sizes after a render tell how much
    // was asked for. The lent pointers hold until the next successful GetChunk, which may
    // reallocate the arrays.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode, void** outVertices,
                  void** outIndices) override
    {
        // Refusing returns before anything is touched: the mask, the mode, the arrays and the
        // output pointers keep what they held from the previous chunk.
        if (refuse)
            return false;
        mask = channelMask;
        mode = renderMode;
        // The 0xCD fill makes a byte that the renderer did not write show up as a wrong value
        // instead of passing as zero.
        vertices.assign(size_t(maxVertices) * GetDefaultVertexStride(channelMask), 0xCD);
        indices.assign(maxIndices, 0xCDCD);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // Stores the vertex and index counts the renderer says it used, and leaves the arrays alone so
    // a test can read them after the draw.
    void ReleaseChunk(uint32_t v, uint32_t i) override
    {
        released[0] = v;
        released[1] = i;
    }
    void DrawChunk(uint32_t) override { ++draws; }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t mask = 0;
    // Starts at -1 so that the 0 expected after a render can't come from a buffer that was never
    // asked for a chunk.
    int mode = -1;
    uint32_t released[2] = {};
    int draws = 0;
    bool refuse = false;
};

// Hands out its own CPU buffer as the streaming buffer while the base class logs calls as text
// lines. A test can therefore examine both the call order and the bytes of one render.
class SpriteDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    CpuDynamicVBO dynamic;
};

class SpriteRendererTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterMaterialClass(); }
    // The base set-up runs first, then the sprite device replaces the current one; the objects a
    // test creates afterwards meet the sprite device.
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&spriteDevice);
    }
    // Undoes the settings in reverse: the colour space hooks and the player settings slot go back
    // to null and the base fixture's device is put back before the base tears down. These are set
    // through free functions, so values left behind would carry over into the next test.
    void TearDown() override
    {
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
    }
    // Switches the active colour space to linear until TearDown; nothing switches it back within a
    // test. In a table of cases the gamma ones must therefore come before the first linear one.
    void UseLinearColorSpace()
    {
        // The slot just needs an object in it. A texture will do, because the reader installed
        // below ignores its argument and returns 1.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, Object::CreateByClassID(ClassID::Texture2D, 0,
                                                                                        kMemBaseObject,
                                                                                        kCreateObjectDefault));
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return 1; });
        // A failed ASSERT leaves this helper but not the calling test, which would go on in the
        // wrong colour space with the failure already reported.
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }
    // Builds an active game object with a transform and a sprite renderer and returns the renderer
    // by reference. The lookup result is dereferenced unchecked, so the renderer class has to be
    // registered by then.
    static SpriteRenderer& MakeRenderer(const char* name)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "SpriteRenderer", nullptr);
        gameObject->Activate();
        return *static_cast<SpriteRenderer*>(gameObject->FindComponentExactClass(ClassID::SpriteRenderer));
    }
    Texture2D* MakeTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(width, height, kTexFormatRGBA32, 0, 1));
        texture->Apply(false, false);
        return texture;
    }
    // A quad sprite of 2 x 1 units, or a sprite of indexCount indices over 4 vertices.
    Sprite* MakeSprite(Texture2D* texture, size_t indexCount = 6)
    {
        auto* sprite =
            static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        // 200 x 100 pixels become the 2 x 1 units of the quad at 100 pixels per unit, the scale
        // the bounds test sets explicitly.
        sprite->SetRect(Rectf{0, 0, 200, 100});
        SpriteRenderData& rd = sprite->GetRenderDataForWriting();
        rd.texture = texture;
        // Each row is x, y, u, v, going round the quad from the lower left corner, so vertex 2 is
        // the upper right one with uv (1, 1).
        const float corners[4][4] = {{-1, -0.5f, 0, 0}, {1, -0.5f, 1, 0}, {1, 0.5f, 1, 1}, {-1, 0.5f, 0, 1}};
        for (const auto& c : corners)
        {
            SpriteVertex v;
            v.position = Vector3f(c[0], c[1], 0);
            v.uv = Vector2f(c[2], c[3]);
            rd.vertices.push_back(v);
        }
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        // The six quad indices repeat until the count is reached: 3 gives the single triangle 0 1
        // 2, 0 gives a sprite with vertices but nothing to draw. The vertex count stays four
        // however large the index count is, which lets the batch test vary one without the other.
        for (size_t i = 0; i < indexCount; ++i)
            rd.indices.push_back(quad[i % 6]);
        return sprite;
    }
    // Position, colour and the first uv set are bound in each case; normal and tangent are
    // optional and widen the vertex the renderer writes.
    static VertexChannelBindings SpriteBindings(bool normal = false, bool tangent = false)
    {
        VertexChannelBindings b;
        b.Bind(kVertexChannelPosition, 1);
        b.Bind(kVertexChannelColor, 2);
        b.Bind(kVertexChannelUV0, 5);
        if (normal)
            b.Bind(kVertexChannelNormal, 3);
        if (tangent)
            b.Bind(kVertexChannelTangent, 7);
        return b;
    }

    SpriteDevice spriteDevice;
};

// Creates one renderer before a default material is set and one after, showing that the default is
// picked up when a renderer is made. Without it the renderer still has one material slot, holding
// ID 0.
TEST_F(SpriteRendererTest, RegistrationDefaultsAndStartUpHooks)
{
    EXPECT_EQ(Object::ClassIDToString(212), "SpriteRenderer");
    EXPECT_TRUE(Object::IsDerivedFromClassID(212, 25));
    EXPECT_EQ(GetRendererBatchRoutine(kBatchRendererSprite), &RenderSpriteBatches);

    SpriteRenderer& before = MakeRenderer("Before");
    EXPECT_EQ(before.GetRendererType(), kRendererSprite);
    EXPECT_FALSE(before.GetCastShadows());
    EXPECT_FALSE(before.GetReceiveShadows());
    EXPECT_EQ(before.GetColor(), ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(before.GetMaterialCount(), 1);
    EXPECT_EQ(before.GetMaterialInstanceID(0), 0) << "no default material before engine initialisation";

    // Engine initialisation runs the loader; here the material is handed in as the registry would.
    Kavra::Material* material = Kavra::Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(material, nullptr);
    SpriteRenderer::SetDefaultSpriteMaterial(material);
    SpriteRenderer& after = MakeRenderer("After");
    EXPECT_EQ(after.GetMaterialInstanceID(0), material->GetInstanceID());
    // The default is static state, so it is cleared here; otherwise renderers in later tests would
    // start with this test's material.
    SpriteRenderer::SetDefaultSpriteMaterial(nullptr);
}

// Setting a sprite fills two entries of the property block: the texture, then a vector with the
// texel size in x and y and the texture's width and height in z and w.
TEST_F(SpriteRendererTest, SpriteTextureReachesThePropertyBlock)
{
    Texture2D* texture = MakeTexture(64, 32);
    Sprite* sprite = MakeSprite(texture);
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.SetSprite(sprite);
    const RendererPropertyBlock* block = renderer.GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    const ShaderPropertyNameID mainTex = ShaderPropertyName::Init("_MainTex");
    const ShaderPropertyNameID texelSize = ShaderPropertyName::Init("_MainTex_TexelSize");
    ASSERT_EQ(block->GetDescriptors().size(), 2u);
    EXPECT_EQ(block->GetDescriptors()[0].name, mainTex);
    EXPECT_EQ(block->GetDescriptors()[0].textureDimension, 2);
    uint32_t id;
    // The texture is the first descriptor, so its ID occupies the first four value bytes. Copying
    // them out avoids reading the raw storage through a pointer of another type.
    std::memcpy(&id, block->GetValues().data(), 4);
    EXPECT_EQ(id, texture->GetUnscaledTextureID());
    const float* size = block->FindVector(texelSize);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size[0], texture->GetTexelSizeX());
    EXPECT_EQ(size[1], texture->GetTexelSizeY());
    EXPECT_EQ(size[2], 64.0f);
    EXPECT_EQ(size[3], 32.0f);
    EXPECT_NE(renderer.GetCustomPropertiesHash(), 0u);

    // A sprite that lost its texture: ID 0 and a zero vector at the next SetSprite.
    Sprite* bare = MakeSprite(nullptr);
    renderer.SetSprite(bare);
    // The block pointer from before the second SetSprite is used again: the renderer has to update
    // that same block in place. The descriptor count staying at two shows that the entries are
    // overwritten and not appended.
    std::memcpy(&id, block->GetValues().data(), 4);
    EXPECT_EQ(id, 0u);
    size = block->FindVector(texelSize);
    EXPECT_EQ(size[2], 0.0f);
    EXPECT_EQ(block->GetDescriptors().size(), 2u);
}

// The sprite offset is in pixels: 50 at 100 pixels per unit shifts the local centre by -0.5 in x.
// In the world that gives -0.5 x 2 + 10 = 9, with extents 1 x 2 = 2 and 0.5 x 3 = 1.5.
TEST_F(SpriteRendererTest, BoundsFollowTheSpriteAndTheFullWorldMatrix)
{
    Sprite* sprite = MakeSprite(nullptr);
    sprite->SetPixelsToUnits(100.0f);
    sprite->SetOffset(Vector2f(50, 0));
    SpriteRenderer& renderer = MakeRenderer("R");
    AABB world;
    renderer.GetWorldAABB(world);
    EXPECT_EQ(world.GetExtent(), Vector3f(0, 0, 0)) << "no sprite: zero bounds";

    renderer.SetSprite(sprite);
    Transform& transform = renderer.GetGameObject().GetTransform();
    transform.SetLocalPosition(Vector3f(10, 0, 0));
    transform.SetLocalScale(Vector3f(2, 3, 1));
    // The transform was edited directly, so the test itself tells the renderer about the change
    // before asking for the bounds again.
    renderer.TransformChanged();
    renderer.GetWorldAABB(world);
    // Local: centre (-0.5, 0, 0), extents (1, 0.5, 0.1); scaled by (2, 3, 1) and moved by 10.
    EXPECT_FLOAT_EQ(world.GetCenter().x, 9.0f);
    EXPECT_FLOAT_EQ(world.GetExtent().x, 2.0f);
    EXPECT_FLOAT_EQ(world.GetExtent().y, 1.5f);
    EXPECT_FLOAT_EQ(world.GetExtent().z, 0.1f);
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 0), 2.0f) << "the matrix keeps its full scale";
    // The scale (2, 3, 1) differs between axes, hence the non-uniform flag. As the matrix already
    // carries the whole scale, the inverse scale stays at 1.
    EXPECT_EQ(info.transformType & kNonUniformScaleTransformType, kNonUniformScaleTransformType);
    EXPECT_EQ(info.invScale, 1.0f);

    // The same sprite again changes nothing, the bounds stay clean.
    renderer.SetSprite(sprite);
    EXPECT_FALSE(renderer.IsBoundsDirty());
}

TEST_F(SpriteRendererTest, RenderWritesTintedVerticesAndIndices)
{
    struct Case
    {
        bool linear;
        ColorRGBAf tint;
        uint8_t expected[4];
    };
    // The gamma case has to stay first, since the linear setting holds for the rest of the test
    // once a case turns it on.
    const Case cases[] = {
        {false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {128, 128, 128, 128}},
        // 0.5 is 0.214 linear: 55 after x 255 + 0.5; alpha is never converted.
        {true, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {55, 55, 55, 128}},
        // Above 1 the power is taken unclamped; the byte conversion clamps.
        {true, ColorRGBAf(1.5f, 0.0f, 1.0f, 1.0f), {255, 0, 255, 255}},
    };
    Sprite* sprite = MakeSprite(MakeTexture(4, 4));
    for (const Case& c : cases)
    {
        if (c.linear)
            UseLinearColorSpace();
        SpriteRenderer& renderer = MakeRenderer("R");
        renderer.SetSprite(sprite);
        renderer.SetColor(c.tint);
        // Drops the lines logged so far, so a SetMaterialProperties line found below must come
        // from this Render.
        spriteDevice.ClearCalls();
        renderer.Render(0, SpriteBindings());
        CpuDynamicVBO& vbo = spriteDevice.dynamic;
        EXPECT_EQ(vbo.mask, 0x0Du);
        EXPECT_EQ(vbo.mode, 0);
        EXPECT_EQ(vbo.released[0], 4u);
        EXPECT_EQ(vbo.released[1], 6u);
        // A vertex takes 24 bytes: 12 for position, 4 for colour at offset 12 and 8 for uv at
        // offset 16. Vertex 2 therefore starts at byte 48.
        ASSERT_EQ(vbo.vertices.size(), 4u * 24u);
        // Vertex 2: position (1, 0.5, 0), colour, uv (1, 1).
        float position[3], uv[2];
        std::memcpy(position, vbo.vertices.data() + 48, 12);
        std::memcpy(uv, vbo.vertices.data() + 48 + 16, 8);
        EXPECT_EQ(position[0], 1.0f);
        EXPECT_EQ(position[1], 0.5f);
        EXPECT_EQ(uv[0], 1.0f);
        EXPECT_EQ(uv[1], 1.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(vbo.vertices[48 + 12 + size_t(k)], c.expected[k]) << "component " << k;
        EXPECT_EQ(vbo.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        bool applied = false;
        // Searching backwards from position 0 can match at the start of the line alone, so this is
        // a prefix test.
        for (const std::string& line : spriteDevice.GetCalls())
            applied = applied || line.rfind("SetMaterialProperties", 0) == 0;
        EXPECT_TRUE(applied) << "the property block goes to the device";
    }
}

// Checks which channels the renderer asks for under different bindings, then three situations in
// which it must not draw.
TEST_F(SpriteRendererTest, RenderChannelsAndRefusals)
{
    Sprite* sprite = MakeSprite(nullptr);
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.SetSprite(sprite);
    CpuDynamicVBO& vbo = spriteDevice.dynamic;
    struct Case
    {
        bool normal, tangent;
        uint32_t mask;
        size_t stride;
    };
    // A normal adds 12 bytes (24 to 36) and a tangent 16 more (52). The last case binds the
    // tangent without the normal and still expects the full 0x2F mask and 52 bytes: a tangent
    // brings the normal with it.
    const Case cases[] = {{false, false, 0x0D, 24}, {true, false, 0x0F, 36}, {true, true, 0x2F, 52}, {false, true, 0x2F, 52}};
    for (const Case& c : cases)
    {
        vbo.draws = 0;
        renderer.Render(0, SpriteBindings(c.normal, c.tangent));
        EXPECT_EQ(vbo.mask, c.mask);
        EXPECT_EQ(vbo.vertices.size(), 4 * c.stride);
        EXPECT_EQ(vbo.draws, 1);
    }
    // A refused chunk, a sprite without indices and no sprite draw nothing.
    vbo.draws = 0;
    vbo.refuse = true;
    renderer.Render(0, SpriteBindings());
    // Lending is allowed again before the next two renders, so that these draw nothing because of
    // their sprite and not because of the refusal.
    vbo.refuse = false;
    renderer.SetSprite(MakeSprite(nullptr, 0));
    renderer.Render(0, SpriteBindings());
    renderer.SetSprite(PPtr<Sprite>());
    renderer.Render(0, SpriteBindings());
    EXPECT_EQ(vbo.draws, 0);
}

// A batch takes nodes in order and closes when the next sprite would bring it above 2048 indices.
// 600 then 3000 closes at 600; the 3000 exceeds the limit by itself and gets its own batch, and
// the last 600 starts a third.
TEST_F(SpriteRendererTest, BatchesSplitAtTheIndexLimit)
{
    struct Case
    {
        const char* name;
        std::vector<int> indexCounts; // -1: a renderer whose sprite does not resolve
        std::vector<std::string> batches; // "indices/vertices" per BeginDynamicBatching
    };
    // 999 + 999 = 1998 fits, while another 99 would make 2097 and splits. Renderers without a
    // resolved sprite, or with an empty one, add neither indices nor vertices and don't break the
    // batch around them: 300, -1, 300 gives one batch of 600/8.
    const Case cases[] = {
        {"1000, 1000, 100", {999, 999, 99}, {"1998/8", "99/4"}},
        {"600, 3000, 600", {600, 3000, 600}, {"600/4", "3000/4", "600/4"}},
        {"exactly 2048", {1024, 1024}, {"2048/8"}},
        {"one past 2048", {1024, 1025}, {"1024/4", "1025/4"}},
        {"unresolved in the middle", {300, -1, 300}, {"600/8"}},
        {"only unresolved", {-1, -1}, {}},
        {"sprite without indices", {0, 6}, {"6/4"}},
        {"two oversized", {2049, 4000}, {"2049/4", "4000/4"}},
    };
    for (const Case& c : cases)
    {
        std::vector<BatchInstance> nodes;
        std::vector<Sprite*> sprites;
        for (int count : c.indexCounts)
        {
            SpriteRenderer& renderer = MakeRenderer("R");
            Sprite* sprite = count >= 0 ? MakeSprite(nullptr, size_t(count)) : nullptr;
            sprites.push_back(sprite);
            renderer.SetSprite(sprite);
            BatchInstance node;
            // This test compares counts and call order, so all nodes share the identity matrix.
            node.world = Matrix4x4f::Identity();
            node.renderer = &renderer;
            node.subMesh = 0;
            node.transformType = 0;
            nodes.push_back(node);
        }
        spriteDevice.ClearCalls();
        RenderSpriteBatches(nodes.data(), nodes.size(), SpriteBindings());
        std::vector<std::string> batches;
        for (const std::string& line : spriteDevice.GetCalls())
            if (line.rfind("BeginDynamicBatching", 0) == 0)
            {
                // BeginDynamicBatching(bindings, mask, vertices, indices, topology)
                std::vector<std::string> fields;
                size_t from = line.find('(') + 1;
                // Tracks nesting inside the logged bindings, whose own commas must not split a
                // field. At depth 0 a comma ends a field and the closing bracket ends the whole
                // list.
                int depth = 0;
                std::string field;
                for (size_t i = from; i < line.size(); ++i)
                {
                    const char ch = line[i];
                    if ((ch == ',' || ch == ')') && depth == 0)
                    {
                        fields.push_back(field);
                        field.clear();
                        if (ch == ')')
                            break;
                        continue;
                    }
                    if (ch == '(' || ch == '{')
                        ++depth;
                    if (ch == ')' || ch == '}')
                        --depth;
                    if (ch != ' ')
                        field += ch;
                }
                // Guards the subtractions below: with fewer than three fields the unsigned index
                // would wrap around.
                ASSERT_GE(fields.size(), 4u) << line;
                // Counted from the end, indices are second to last and vertices third to last, so
                // the text of the bindings in front does not matter.
                batches.push_back(fields[fields.size() - 2] + "/" + fields[fields.size() - 3]);
            }
        EXPECT_EQ(batches, c.batches) << c.name;
        // Each renderer that draws adds its sprite once, inside its own batch (four vertices each);
        // unresolved ones and sprites without indices none.
        std::vector<std::string> spritesPerBatch;
        // Counts the sprites added since the last EndDynamicBatching. A remainder after the loop
        // would mean a sprite was added outside a closed batch, which the zero check further down
        // rejects.
        size_t spriteCalls = 0;
        for (const std::string& line : spriteDevice.GetCalls())
        {
            if (line.rfind("DynamicBatchSprite(", 0) == 0)
                ++spriteCalls;
            else if (line.rfind("EndDynamicBatching", 0) == 0)
            {
                spritesPerBatch.push_back(std::to_string(spriteCalls * 4));
                spriteCalls = 0;
            }
        }
        std::vector<std::string> expectedPerBatch;
        for (const std::string& batch : c.batches)
            expectedPerBatch.push_back(batch.substr(batch.find('/') + 1));
        EXPECT_EQ(spritesPerBatch, expectedPerBatch) << c.name;
        EXPECT_EQ(spriteCalls, 0u) << c.name;
        for (Sprite* sprite : sprites)
        {
            // Sprites that were part of a batch must have their render fence set; null entries
            // stand for the -1 cases, and empty sprites were not drawn.
            if (sprite != nullptr && !sprite->GetRenderData().indices.empty())
            {
                EXPECT_TRUE(sprite->IsRenderFencePending()) << c.name;
            }
        }
    }
}

TEST_F(SpriteRendererTest, RenderersSharingASpriteEachDrawTheirOwnPlaceAndTint)
{
    // A A B A in one batch: each node's vertices through its own matrix with its own tint, each sprite's
    // own indices rebased, both sprites' fences set; in gamma and in linear colour space.
    struct Case
    {
        bool linear;
        uint8_t lastTint[4]; // of the fourth node's (0.5, 0.5, 0.5, 0.5)
    };
    // Gamma first, as the linear setting is not undone between cases.
    const Case cases[] = {{false, {128, 128, 128, 128}}, {true, {55, 55, 55, 128}}};
    for (const Case& c : cases)
    {
        if (c.linear)
            UseLinearColorSpace();
        Sprite* quad = MakeSprite(nullptr);
        Sprite* triangle = MakeSprite(nullptr, 3);
        Sprite* const order[4] = {quad, quad, triangle, quad};
        const ColorRGBAf tints[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                     ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)};
        const uint8_t bytes[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                     {c.lastTint[0], c.lastTint[1], c.lastTint[2], c.lastTint[3]}};
        std::vector<BatchInstance> nodes;
        for (int n = 0; n < 4; ++n)
        {
            SpriteRenderer& renderer = MakeRenderer("R");
            renderer.SetSprite(order[n]);
            renderer.SetColor(tints[n]);
            BatchInstance node;
            node.world = Matrix4x4f::Identity();
            // Each node gets its own offset while its game object stays where it was created, so
            // the positions match only if the node's matrix is used. Corner (-1, -0.5) of node 2
            // lands at (2, -2.5, 0.5).
            node.world.SetPosition(Vector3f(float(n + 1), float(-n), 0.5f));
            node.renderer = &renderer;
            node.subMesh = 0;
            node.transformType = 0;
            nodes.push_back(node);
        }
        spriteDevice.ClearCalls();
        RenderSpriteBatches(nodes.data(), nodes.size(), SpriteBindings());
        CpuDynamicVBO& vbo = spriteDevice.dynamic;
        EXPECT_EQ(vbo.released[0], 16u) << c.linear;
        // Indices are rebased by the vertices already in the batch: 0, 4, 8 and 12. The triangle
        // uses three of its vertices but still writes all four, so the last quad starts at 12 and
        // not at 11.
        EXPECT_EQ(vbo.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 12, 13, 14, 12, 14,
                                                      15}))
            << c.linear;
        ASSERT_EQ(vbo.vertices.size(), 16u * 24u);
        for (int n = 0; n < 4; ++n)
            for (int v = 0; v < 4; ++v)
            {
                const SpriteVertex& source = order[n]->GetRenderData().vertices[size_t(v)];
                // Vertices lie in node order, four per node at 24 bytes each, so node 1's vertex 2
                // starts at (4 + 2) x 24 = byte 144.
                const uint8_t* out = vbo.vertices.data() + (size_t(n) * 4 + size_t(v)) * 24;
                float position[3], uv[2];
                std::memcpy(position, out, 12);
                std::memcpy(uv, out + 16, 8);
                EXPECT_EQ(position[0], source.position.x + float(n + 1)) << n << "/" << v;
                EXPECT_EQ(position[1], source.position.y - float(n)) << n << "/" << v;
                EXPECT_EQ(position[2], 0.5f) << n << "/" << v;
                EXPECT_EQ(std::memcmp(out + 12, bytes[n], 4), 0) << n << "/" << v << " linear " << c.linear;
                EXPECT_EQ(uv[0], source.uv.x);
                EXPECT_EQ(uv[1], source.uv.y);
            }
        EXPECT_TRUE(quad->IsRenderFencePending());
        EXPECT_TRUE(triangle->IsRenderFencePending());
    }
}

// Resolving a sprite enters the renderer in the sprite's user list, and destroying the sprite
// makes the renderer's resolved pointer null. Both drawing paths must then skip the renderer.
TEST_F(SpriteRendererTest, ADestroyedSpriteIsForgottenByItsRenderers)
{
    Sprite* sprite = MakeSprite(nullptr);
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.SetSprite(sprite);
    ASSERT_EQ(renderer.GetResolvedSprite(), sprite);
    EXPECT_EQ(sprite->GetUsers().size(), 1u);
    BatchInstance node;
    node.world = Matrix4x4f::Identity();
    node.renderer = &renderer;
    node.subMesh = 0;
    node.transformType = 0;
    // The batch node was filled in before this point and refers to the renderer, not the sprite,
    // so the batch has to notice the loss through the renderer.
    DestroySingleObject(sprite);
    EXPECT_EQ(renderer.GetResolvedSprite(), nullptr);
    spriteDevice.ClearCalls();
    spriteDevice.dynamic.draws = 0;
    RenderSpriteBatches(&node, 1, SpriteBindings());
    renderer.Render(0, SpriteBindings());
    for (const std::string& line : spriteDevice.GetCalls())
        EXPECT_NE(line.rfind("BeginDynamicBatching", 0), 0u) << line;
    EXPECT_EQ(spriteDevice.dynamic.draws, 0);

    // Another sprite is resolved afresh; the renderer leaves the old sprite's users.
    Sprite* first = MakeSprite(nullptr);
    Sprite* second = MakeSprite(nullptr);
    renderer.SetSprite(first);
    // Resolving here registers the renderer with the first sprite; without this call the empty
    // user list checked below would prove nothing.
    renderer.GetResolvedSprite();
    renderer.SetSprite(second);
    EXPECT_EQ(renderer.GetResolvedSprite(), second);
    EXPECT_TRUE(first->GetUsers().empty());
    EXPECT_EQ(second->GetUsers().size(), 1u);
}

// Writes one renderer to bytes and reads them into another that starts white and without a sprite,
// so matching values must come from the data. The sprite is compared as a reference, not by
// content.
TEST_F(SpriteRendererTest, StoredFormRoundTrip)
{
    Sprite* sprite = MakeSprite(nullptr);
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.SetSprite(sprite);
    // These components are exact in binary floating point, so the colour can be compared for
    // equality after the trip.
    renderer.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(renderer, bytes, kTransferNone));
    SpriteRenderer& back = MakeRenderer("Back");
    ASSERT_TRUE(ReadObjectFromByteArray(back, bytes, kTransferNone));
    EXPECT_EQ(back.GetSprite(), PPtr<Sprite>(sprite));
    EXPECT_EQ(back.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
}
} // namespace
