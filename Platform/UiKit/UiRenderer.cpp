// The kit's renderer: a camera renderable at queue 4000 that draws, for the camera rendering, every panel
// on a layer the camera sees, batch by batch through the device's dynamic buffer with the kit's shader,
// clipped by the scissor rectangle.

#include <algorithm>
#include <cmath>

#include "Platform/UiKit/UiKit.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace uikit
{
// UiPanels.cpp.
void ForEachDrawnPanel(const ::Camera& camera, void (*visit)(UIPanel*, PanelDraw&, void*), void* context);
// Must match the definition in UiPanels.cpp exactly; a differing parameter would declare another
// overload and fail at link time.
void ClipToPixels(const ::Camera& camera, UIPanel* panel, const PanelDraw& draw, float (&out)[4]);

namespace
{
// Texture times vertex colour, alpha blended, no depth, both faces.
const char* const kProgram =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "attribute vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "varying mediump vec2 xlv_TEXCOORD0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
    "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _MainTex;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "varying mediump vec2 xlv_TEXCOORD0;\n"
    "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n"
    "#endif\n";

// Wraps the one program twice, once for GLES and once for GLES3, so an edit to kProgram reaches
// both.
std::string ShaderText()
{
    const std::string program = kProgram;
    return "Shader \"Hidden/KavraUiKit\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
           "SubShader { "
           "Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off ZTest Always Blend SrcAlpha "
           "OneMinusSrcAlpha Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
           program + "\" } SubProgram \"gles \" { \"!!GLES3\n" + program + "\" } } } } }";
}

// Built once and kept for the life of the process, so the C string handed out by
// GetUiKitShaderText stays valid.
const std::string& ShaderTextStored()
{
    static const std::string s_Text = ShaderText();
    return s_Text;
}

// Shader and material are remembered by instance ID instead of by pointer. If the engine destroys
// one, the lookup yields null and KitMaterial makes it again.
int s_ShaderID = 0;
int s_MaterialID = 0;

class UiKitRenderer : public CameraRenderable
{
public:
    void RenderRenderable(const CullResults& cullResults) override;
    bool installed = false;
};

// One instance for the whole process: its address is what the render manager stores and what the
// installed check compares.
UiKitRenderer& Renderer()
{
    static UiKitRenderer s_Renderer;
    return s_Renderer;
}

// Returns the material ready for use, creating shader and material when they are missing. Null
// means that the kit cannot draw now; the next call tries again.
Kavra::Material* KitMaterial()
{
    Shader* shader = GetUiKitShader();
    if (shader == nullptr)
    {
        shader = static_cast<Shader*>(
            ::Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        if (shader == nullptr)
            return nullptr;
        shader->SetHideFlags(13);
        shader->SetScript(EngineString(ShaderTextStored().c_str()));
        // A device without its programs reports the shader unsupported; the kit then draws nothing.
        s_ShaderID = shader->GetInstanceID();
    }
    // Asked on each call, while the shader itself is kept, so an unsupported shader is not created
    // over and over.
    if (!shader->IsSupported())
        return nullptr;
    auto* material = PPtr<Kavra::Material>::Dereference(s_MaterialID);
    // A material left over from an earlier shader is replaced too, because it would set up passes
    // for a shader the kit no longer uses.
    if (material == nullptr || material->GetShader() != shader)
    {
        material = Kavra::Material::CreateMaterial(shader, 13);
        s_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

// Borrowed pointers for a single RenderRenderable call; none of them may be kept after it.
struct DrawContext
{
    const ::Camera* camera;
    Kavra::Material* material;
    Shader* shader;
    GfxDevice* device;
    ShaderPropertyNameID mainTex;
};

void DrawPanel(UIPanel* panel, PanelDraw& draw, void* raw)
{
    DrawContext& ctx = *static_cast<DrawContext*>(raw);
    GfxDevice& device = *ctx.device;
    ::Transform* transform = NativeTransform(panel);
    if (transform == nullptr)
        return;
    const bool scissor = draw.clipped;
    if (scissor)
    {
        float clip[4];
        ClipToPixels(*ctx.camera, panel, draw, clip);
        GfxRect rect;
        // Edges are rounded to the nearest pixel, and the width is taken from the rounded edges:
        // 10.4 to 20.6 becomes 10 to 21, width 11. Two panels sharing an edge therefore meet
        // without a gap. The limits of one million keep far-off edges within the integer range.
        rect.x = int32_t(std::floor(std::max(clip[0], -1e6f) + 0.5f));
        rect.y = int32_t(std::floor(std::max(clip[1], -1e6f) + 0.5f));
        rect.width = std::max(0, int32_t(std::floor(std::min(clip[2], 1e6f) + 0.5f)) - rect.x);
        rect.height = std::max(0, int32_t(std::floor(std::min(clip[3], 1e6f) + 0.5f)) - rect.y);
        // Leaves before the scissor is switched on, so there is nothing to undo.
        if (rect.width == 0 || rect.height == 0)
            return;
        device.SetScissorRect(rect);
    }
    // Batch vertices are in the panel's space, so the panel's matrix alone places them all.
    device.SetWorldMatrix(transform->GetLocalToWorldMatrix());
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (const PanelBatch& batch : draw.batches)
    {
        // Batches hold a texture ID, and the texture may have been destroyed since they were
        // built; that batch is then skipped and the others still draw.
        auto* texture = dynamic_cast<::Texture*>(::Object::LookupInstanceID(batch.textureID));
        if (texture == nullptr)
            continue;
        // The texture has to be in the material before the pass is applied on the next line, which
        // is what hands it to the device.
        ctx.material->SetTexture(ctx.mainTex, texture);
        const VertexChannelBindings* channels =
            ctx.material->SetPassWithShader(0, ctx.shader, ctx.shader->GetActiveSubShaderIndex());
        if (channels == nullptr)
            continue;
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.GetChunk(kUiVertexChannels, batch.vertexCount, batch.indexCount, kPrimitiveTriangles,
                          &vertices, &indices))
            continue;
        std::copy(draw.vertices.begin() + batch.firstVertex,
                  draw.vertices.begin() + batch.firstVertex + batch.vertexCount,
                  static_cast<UiVertex*>(vertices));
        // The indices count from the batch's first vertex, and the chunk starts with that vertex,
        // so they are copied unchanged.
        std::copy(draw.indices.begin() + batch.firstIndex,
                  draw.indices.begin() + batch.firstIndex + batch.indexCount,
                  static_cast<uint16_t*>(indices));
        // The chunk is given back with its final counts before it is drawn; the two mapped
        // pointers must not be used afterwards.
        vbo.ReleaseChunk(batch.vertexCount, batch.indexCount);
        vbo.DrawChunk(channels->GetSourceMask());
    }
    // Without this the last panel's rectangle would go on clipping whatever is drawn next.
    if (scissor)
        device.DisableScissor();
}

void UiKitRenderer::RenderRenderable(const CullResults& cullResults)
{
    // A camera rendering with a replacement shader gets no kit panels, and without a device there
    // is nothing to draw to.
    if (cullResults.replacementShader != nullptr || !IsGfxDevicePresent())
        return;
    RenderManager* manager = GetRenderManager();
    const ::Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    Kavra::Material* material = KitMaterial();
    if (material == nullptr)
        return;
    // Runs once for each camera that renders, after the checks that might make it pointless.
    // Panels that did not change keep their batches, so a second camera costs little more than the
    // comparisons.
    UpdatePanels();
    GfxDevice& device = GetGfxDevice();
    // DrawPanel overwrites the world matrix for each panel; it is put back at the end for the
    // renderables that follow.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Looked up per pass: the property name table starts again with the engine.
    DrawContext context{camera, material, GetUiKitShader(), &device, ShaderPropertyName::Init("_MainTex")};
    ForEachDrawnPanel(*camera, &DrawPanel, &context);
    device.SetWorldMatrix(savedWorld);
}

// Drops the bool result of StartUiKitRenderer so that the function fits the callback list.
void StartOnGraphics()
{
    StartUiKitRenderer();
}
} // namespace

const char* GetUiKitShaderText()
{
    return ShaderTextStored().c_str();
}

Shader* GetUiKitShader()
{
    return PPtr<Shader>::Dereference(s_ShaderID);
}

void InstallUiKit()
{
    HandOverUiKitImage();
    ResetEventState();
    CallbackArray& graphicsReady = GetGlobalCallbacks().afterEngineGraphicsInitialized();
    // Unregistering first keeps a single entry when the kit is installed more than once.
    graphicsReady.Unregister(&StartOnGraphics);
    graphicsReady.Register(&StartOnGraphics);
}

bool StartUiKitRenderer()
{
    // A missing material does not prevent the registration below, since RenderRenderable asks for
    // it again on each render. It only makes the result false.
    const bool built = KitMaterial() != nullptr;
    RenderManager* manager = GetRenderManager();
    UiKitRenderer& renderer = Renderer();
    if (manager != nullptr && !IsUiKitRendererInstalled())
    {
        // Removed before it is added, so that an entry left in the manager cannot end up beside
        // the new one and draw the panels twice.
        manager->RemoveCameraRenderable(&renderer);
        manager->AddCameraRenderable(&renderer, kUiRenderQueue);
        renderer.installed = true;
    }
    return built && IsUiKitRendererInstalled();
}

// With forget set, the shader and material IDs are dropped without destroying the objects, and the
// next start builds new ones. Otherwise they stay for reuse.
void StopUiKitRenderer(bool forget)
{
    UiKitRenderer& renderer = Renderer();
    if (renderer.installed)
        if (RenderManager* manager = GetRenderManager())
            manager->RemoveCameraRenderable(&renderer);
    renderer.installed = false;
    if (!forget)
        return;
    s_ShaderID = 0;
    s_MaterialID = 0;
}

// The flag alone is not enough: the render manager's own list is searched too, so a manager that
// no longer holds the renderer gives false and StartUiKitRenderer adds it again.
bool IsUiKitRendererInstalled()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr || !Renderer().installed)
        return false;
    for (const auto& entry : manager->GetRenderables())
        if (entry.second == &Renderer() && entry.first == kUiRenderQueue)
            return true;
    return false;
}
} // namespace uikit
