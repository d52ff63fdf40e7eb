/*
 * Builds small meshes and draws the probe scenes through the device interface, by vertex buffer,
 * immediate mode or the streaming buffer. GetScenes pairs each draw function with the pixels to
 * read afterwards. A scene sets just the state it needs on top of ResetState, and some leave
 * matrices, depth state or colour behind, so ResetState has to run before each one. With identity
 * matrices, clip coordinate c falls on pixel (c + 1) * 32 of the 64 pixel drawable.
 */
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace draw_scenes
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Takes +z to (sin, 0, cos), so a face looking along +z turns towards +x for a positive angle.
Matrix4x4f RotationY(float radians)
{
    Matrix4x4f m = Identity();
    m.Get(0, 0) = std::cos(radians);
    m.Get(0, 2) = std::sin(radians);
    m.Get(2, 0) = -std::sin(radians);
    m.Get(2, 2) = std::cos(radians);
    return m;
}

// Packs the positions and then the optional colours into the block, one stream after the other.
// The result points into the block, which must outlive it and stay unchanged. The vertex count
// comes from the positions alone, so colours must be empty or hold one entry per vertex.
VertexBufferData Mesh::Vertices(std::vector<uint8_t>& block) const
{
    const uint32_t count = uint32_t(positions.size() / 3);
    block.assign(reinterpret_cast<const uint8_t*>(positions.data()),
                 reinterpret_cast<const uint8_t*>(positions.data() + positions.size()));
    VertexBufferData data;
    data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
    data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
    if (!colors.empty())
    {
        // The colour stream starts where the positions end: one quad has 4 * 12 = 48 bytes of
        // positions, so its 16 bytes of colours begin at offset 48.
        const uint32_t offset = uint32_t(block.size());
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(colors.data()),
                     reinterpret_cast<const uint8_t*>(colors.data() + colors.size()));
        data.channels[kVertexChannelColor] = ChannelInfo{1, 0, 2, 4};
        data.streams[1] = StreamInfo{1u << kVertexChannelColor, offset, 4};
    }
    // Taken after the colours are appended, because the insert can reallocate the block and move
    // its bytes.
    data.data = block.data();
    data.dataSize = uint32_t(block.size());
    data.vertexCount = count;
    return data;
}

void AddQuad(Mesh& mesh, float x0, float y0, float x1, float y1, float z)
{
    // Indices count from the vertices already in the mesh, so quads can be added one after
    // another: the second gets base 4 and indices 4, 5, 6, 4, 6, 7. Being 16 bits wide, they reach
    // no further than vertex 65535.
    const uint16_t base = uint16_t(mesh.positions.size() / 3);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners)
        mesh.positions.insert(mesh.positions.end(), {c[0], c[1], z});
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        mesh.indices.push_back(uint16_t(base + i));
}

VBO* MakeVBO(GfxDevice& device, const Mesh& mesh, int streamMode)
{
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, streamMode);
    // The block lives until this function returns, and so does the pointer that the vertex data
    // carries.
    std::vector<uint8_t> block;
    vbo->UpdateVertexData(mesh.Vertices(block));
    IndexBufferData indices;
    indices.indices = mesh.indices.data();
    indices.count = int32_t(mesh.indices.size());
    vbo->UpdateIndexData(indices);
    return vbo;
}

// The corners go out in the order the arguments give; nothing is sorted, so x0 greater than x1
// reverses the winding.
void Quad(GfxDevice& d, float x0, float y0, float x1, float y1, float z)
{
    d.ImmediateBegin(kPrimitiveQuads);
    d.ImmediateVertex(x0, y0, z);
    d.ImmediateVertex(x1, y0, z);
    d.ImmediateVertex(x1, y1, z);
    d.ImmediateVertex(x0, y1, z);
    d.ImmediateEnd();
}

// The corners are meant as clip coordinates, so the caller must have identity matrices set. Apart
// from the clear and the colour, all state is the caller's too.
void DiagonalEdgeTriangle(GfxDevice& device)
{
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device.ImmediateVertex(1.0f, -1.0f, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.0f);
    device.ImmediateEnd();
}

// Fog and fixed-function lighting are not reset here, so a scene that turns them on has to turn
// them off itself.
void ResetState(GfxDevice& device)
{
    device.SetViewMatrix(Identity());
    device.SetProjectionMatrix(Identity());
    device.SetWorldMatrix(Identity());
    device.SetRasterState(device.CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device.SetBlendState(device.CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetStencilState(nullptr, 0);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

namespace
{
VertexChannelBindings PositionBindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, 1);
    return bindings;
}

void FixedColourQuad(GfxDevice& device)
{
    // The mesh has no colours and the bindings name just the position, so this colour is what the
    // quad shows. It covers pixels 16 to 48 each way: the probe at (32, 32) is red and the one at
    // (4, 4) keeps the clear colour.
    device.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f);
    VBO* vbo = MakeVBO(device, mesh);
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    device.DeleteVBO(vbo);
}

void VertexColourQuads(GfxDevice& device)
{
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 0.0f, 1.0f);
    AddQuad(mesh, 0.0f, -1.0f, 1.0f, 1.0f);
    // One colour per vertex, four for each quad. The low byte is red on a little-endian machine:
    // 0xFF0000FF lies in memory as FF 00 00 FF, opaque red, and 0xFF00FF00 is opaque green.
    mesh.colors = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu,
                   0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    VBO* vbo = MakeVBO(device, mesh);
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(kVertexChannelColor, 2);
    vbo->DrawVBO(bindings, 0, 12, kPrimitiveTriangles, 0, 8);
    device.DeleteVBO(vbo);
}

void DirectionalLight(GfxDevice& device)
{
    // The box's faces overlap on screen and are sent in a fixed order, so the depth test must
    // choose the visible ones.
    DepthStateDesc depth{};
    depth.depthWrite = true;
    depth.depthFunc = kFuncLess;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetFFLighting(true, false, 0);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    device.SetMaterial(black, white, black, black, 0.0f);
    // With black ambient light the probes see the directional light alone: 0.766 * 255 = 195 on
    // the front face and 0.643 * 255 = 164 on the side.
    device.SetAmbient(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    GfxVertexLight light{};
    light.position = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
    light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.type = kGfxLightDirectional;
    device.SetLight(0, light);
    device.DisableLights(1);
    Matrix4x4f projection = Identity();
    // Negating z brings the faces with larger z nearer: z = 0.5 becomes -0.5 and wins the
    // less-than test. With plain identity the back of the box would cover the front.
    projection.Get(2, 2) = -1.0f;
    device.SetProjectionMatrix(projection);
    // Turned 40 degrees about y: the front face gets cos 40 = 0.766 of the light, the side face 0.643.
    device.SetWorldMatrix(RotationY(0.6981317f));
    const float s = 0.5f;
    struct Face
    {
        float normal[3];
        float corners[4][3];
    };
    // Top and bottom are left out: the box turns about y and the projection has no perspective, so
    // both would be seen edge-on. After the turn, the front face and the one with normal -x are
    // visible.
    const Face faces[] = {
        {{0, 0, 1}, {{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}}},
        {{1, 0, 0}, {{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}}},
        {{0, 0, -1}, {{s, -s, -s}, {-s, -s, -s}, {-s, s, -s}, {s, s, -s}}},
        {{-1, 0, 0}, {{-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-s, s, s}}},
    };
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const Face& face : faces)
    {
        device.ImmediateNormal(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& c : face.corners)
            device.ImmediateVertex(c[0], c[1], c[2]);
    }
    device.ImmediateEnd();
    device.SetFFLighting(false, false, 0);
}

void LinearFog(GfxDevice& device)
{
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.start = 0.0f;
    fog.end = 1.0f;
    device.EnableFog(fog);
    device.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Clip z = 0.5 with identity matrices: half the surface colour, half the fog colour.
    Quad(device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    device.DisableFog();
}

// Exponential fog (mode 2) and its square (mode 3) at density 1 and clip z = 0.5 with identity matrices:
// the surface keeps exp(-0.5) = 0.6065 or exp(-0.25) = 0.7788 of its colour, the fog colour the rest.
// The device hands the shader density x 1.442695 for the one and density x 1.2011224 for the other, each
// in its own component of the fog parameters: the two fogs mixed up give 0.6594 and 0.6972 instead.
void ExponentialFog(GfxDevice& device, int mode)
{
    GfxFogParams fog{};
    fog.mode = mode;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.density = 1.0f;
    device.EnableFog(fog);
    device.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Quad(device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    device.DisableFog();
}

void AlphaTest(GfxDevice& device)
{
    BlendStateDesc blend = BlendStateDesc::Default();
    blend.alphaTest = kFuncGreater;
    device.SetBlendState(device.CreateBlendState(blend), 0.5f);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        // Alpha runs from 0 at the left edge to 1 at the right and crosses the 0.5 reference in
        // the middle. The probe at x = 16 has alpha of about 0.26 and is dropped; the one at x =
        // 48 has about 0.76 and stays. Blending is opaque, so the kept pixel is full red.
        device.ImmediateColor(1.0f, 0.0f, 0.0f, c[0] < 0.0f ? 0.0f : 1.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetBlendState(device.CreateBlendState(BlendStateDesc::Default()), 0.0f);
}

// The front face never passes the stencil test; the back face's test is off (always). The devices render
// with clockwise front faces, so the counter-clockwise quad on the left is a back face and is drawn, the
// clockwise one on the right is not.
void DisabledStencilFace(GfxDevice& device)
{
    StencilStateDesc stencil{};
    stencil.stencilEnable = true;
    stencil.readMask = 0xFF;
    stencil.writeMask = 0xFF;
    stencil.stencilFuncFront = kFuncNever;
    stencil.stencilFuncBack = kFuncDisabled;
    device.SetStencilState(device.CreateStencilState(stencil), 0);
    device.SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Quad(device, -1.0f, -1.0f, 0.0f, 1.0f);
    // Starting at x = 1 and going to 0 makes this quad clockwise. Culling is off after ResetState,
    // so the stencil test alone keeps it off the screen.
    Quad(device, 1.0f, -1.0f, 0.0f, 1.0f);
    device.SetStencilState(nullptr, 0);
}

} // namespace

Vector4f FogParametersOfADraw(GfxDevice& device, int mode, float density)
{
    GfxFogParams fog{};
    fog.mode = mode;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.start = 0.0f;
    fog.end = 1.0f;
    fog.density = density;
    device.EnableFog(fog);
    device.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Quad(device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    int index = -1;
    // Returned unchanged when the device knows no vector of that name, which a caller can tell
    // apart from real parameters.
    Vector4f values(-1.0f, -1.0f, -1.0f, -1.0f);
    // Read while fog is still enabled, so the values are those used for the quad.
    if (FindBuiltinVector("_glesFogParams", index))
        values = device.GetBuiltinParamValues().GetVector(index);
    device.DisableFog();
    return values;
}

void DrawStreamedQuads(GfxDevice& device)
{
    device.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    // Without a chunk nothing is drawn, and the scene's probes then find the cleared background.
    if (!dynamic.GetChunk(mask, 8, 0, 2, &vertices, &indices) || vertices == nullptr)
        return;
    // Must match the channel mask byte for byte: 12 bytes of position and then 4 of colour, 16 per
    // vertex.
    struct Vertex
    {
        float p[3];
        uint32_t color;
    };
    auto* out = static_cast<Vertex*>(vertices);
    const float quads[2][4] = {{-1.0f, -1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    // Again the low byte is red: 0xFFFF0000 is blue and 0xFF00FFFF is yellow.
    const uint32_t colors[2] = {0xFFFF0000u, 0xFF00FFFFu};
    for (int q = 0; q < 2; ++q)
    {
        const float* r = quads[q];
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        for (int c = 0; c < 4; ++c)
            out[4 * q + c] = Vertex{{corners[c][0], corners[c][1], 0.0f}, colors[q]};
    }
    // The chunk is released with the 8 vertices written and no indices before it is drawn, and the
    // draw uses the same mask as GetChunk.
    dynamic.ReleaseChunk(8, 0);
    dynamic.DrawChunk(mask);
}

const std::vector<Scene>& GetScenes()
{
    // Built on the first call and kept, so the reference stays good. A probe reads x, y, red,
    // green, blue, tolerance, with y counted from the bottom. The fog tolerance of 4 still
    // separates the two exponential fogs: swapped factors would give red near 168 and 178 instead
    // of 155 and 199.
    static const std::vector<Scene> scenes = {
        {"FixedFunctionColour", FixedColourQuad, {{32, 32, 255, 0, 0, 2}, {4, 4, 0, 0, 0, 2}}},
        {"VertexColoursFromASecondStream", VertexColourQuads, {{16, 32, 255, 0, 0, 2}, {48, 32, 0, 255, 0, 2}}},
        {"DirectionalLight", DirectionalLight, {{44, 32, 195, 195, 195, 4}, {18, 32, 164, 164, 164, 4}}},
        {"LinearFog", LinearFog, {{32, 32, 128, 0, 128, 4}}},
        {"ExpFog", [](GfxDevice& device) { ExponentialFog(device, 2); }, {{32, 32, 155, 0, 100, 4}}},
        {"Exp2Fog", [](GfxDevice& device) { ExponentialFog(device, 3); }, {{32, 32, 199, 0, 56, 4}}},
        {"AlphaGreaterThanHalf", AlphaTest, {{16, 32, 0, 0, 0, 2}, {48, 32, 255, 0, 0, 2}}},
        {"DisabledStencilFace", DisabledStencilFace, {{16, 32, 0, 255, 0, 2}, {48, 32, 0, 0, 0, 2}}},
        {"StreamedQuadsWithVertexColours", DrawStreamedQuads, {{16, 16, 0, 0, 255, 2}, {48, 48, 255, 255, 0, 2}}},
    };
    return scenes;
}
} // namespace draw_scenes
