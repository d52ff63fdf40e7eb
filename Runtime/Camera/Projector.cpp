/*
 * Draws the visible renderers inside a frustum once more with the projector's material.
 * AddToManager registers the object at its material's queue, and RenderRenderable then builds four
 * matrices from the transform and the lens fields, culls the camera's visible nodes with one and
 * gives the other three to the shader, each multiplied by the renderer's world matrix. m_Added
 * records whether the manager holds this object; SetMaterial and the destructor act on it.
 */
#include "Runtime/Camera/Projector.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Multiplies from left to right, so the last factor listed acts on a point first. An empty list
// gives the identity.
Matrix4x4f Product(std::initializer_list<Matrix4x4f> factors)
{
    Matrix4x4f result;
    result.SetIdentity();
    for (const Matrix4x4f& factor : factors)
    {
        // The product needs its own matrix because result is one of the inputs.
        Matrix4x4f next;
        MultiplyMatrices4x4(result, factor, next);
        result = next;
    }
    return result;
}

// The identity with the first row (0, 0, 1, 0): z copied into x.
Matrix4x4f ZIntoX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m(0, 0) = 0.0f;
    m(0, 2) = 1.0f;
    return m;
}

// Keeps a value off zero without changing its sign: 0 becomes 1e-8, -1e-9 becomes -1e-8 and 0.5 is
// returned as it is.
float AtLeastTiny(float value)
{
    if (std::fabs(value) < 1e-8f)
        return value < 0.0f ? -1e-8f : 1e-8f;
    return value;
}

// A material without a shader, or whose shader has no runtime form, does not opt out and is
// projected on.
bool IgnoresProjectors(Kavra::Material& material)
{
    Shader* shader = material.GetShader();
    const Surfex::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetIgnoreProjector();
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& matrix)
{
    // A name that is not in the built-in table leaves the device's values untouched.
    int index = -1;
    if (FindBuiltinMatrix(name, index))
        device.GetBuiltinParamValues().GetMatrix(index) = matrix;
}
} // namespace

Projector::Projector(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_NearClipPlane(0.1f), m_FarClipPlane(100.0f), m_FieldOfView(60.0f),
      m_AspectRatio(1.0f), m_Orthographic(false), m_OrthographicSize(10.0f)
{
    m_IgnoreLayers.m_Bits = 0;
}

Projector::~Projector()
{
    // The manager holds a plain pointer to this object, so a projector that is still registered
    // has to take itself out before it goes.
    if (m_Added)
        if (RenderManager* manager = GetRenderManager())
            manager->RemoveCameraRenderable(this);
}

void Projector::InitializeClass()
{
    RegisterFieldNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A pass that remaps references needs just the material reference, so the plain values are
    // left out of it.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Material, "m_Material", kMetaManagerSettings);
    }
    else
    {
        transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kMetaManagerSettings);
        transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kMetaManagerSettings);
        transfer.Transfer(m_FieldOfView, "m_FieldOfView", kMetaManagerSettings);
        transfer.Transfer(m_AspectRatio, "m_AspectRatio");
        transfer.Transfer(m_Orthographic, "m_Orthographic");
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
        transfer.Transfer(m_Material, "m_Material", kMetaManagerSettings);
        transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // Orthographic planes may be negative or reversed, so just their gap is enforced, on the
        // side where far already lies: near 5 with far 5.002 gives far 5.01, and near 5 with far
        // 4.995 gives far 4.99.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane =
                m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Near is settled first because far is measured from it: 0 and 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    m_FieldOfView = AtLeastTiny(m_FieldOfView);
    m_AspectRatio = AtLeastTiny(m_AspectRatio);
    m_OrthographicSize = AtLeastTiny(m_OrthographicSize);
}

Kavra::Material* Projector::GetMaterial() const
{
    return m_Material.Get();
}

void Projector::SetMaterial(Kavra::Material* material)
{
    m_Material = material;
    if (m_Added)
        AddToManager();
}

// Just the exact value 2000 is moved, to 2501, which puts the projector behind the renderers
// queued at 2000. A material at 1999 or 3000 keeps its own queue.
int Projector::GetRenderQueue() const
{
    const Kavra::Material* material = GetMaterial();
    const int queue = material != nullptr ? material->GetRenderQueue() : 2000;
    return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    // Removing first makes a repeated call replace the entry instead of adding a second one;
    // SetMaterial relies on this to change the queue.
    manager->RemoveCameraRenderable(this);
    manager->AddCameraRenderable(this, GetRenderQueue());
    m_Added = true;
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCameraRenderable(this);
    // Cleared even when no manager is left, so the destructor does not try to remove the object
    // again.
    m_Added = false;
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the height and the width follows from the aspect: size 10 with aspect
        // 1.5 spans -15 to 15 by -10 to 10.
        const float halfWidth = m_OrthographicSize * m_AspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane,
                            m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

ProjectorMatrices Projector::ComputeProjectorMatrices() const
{
    // Without a transform the projector stands at the world origin. The matrix used otherwise
    // leaves out scale, so scaling the object does not stretch the projection.
    Matrix4x4f worldToProjector;
    worldToProjector.SetIdentity();
    if (const GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
            worldToProjector = transform->GetWorldToLocalMatrixNoScale();
    const Matrix4x4f projection = GetProjectionMatrix();
    // The projector looks along its local +z, while the projection expects a view that looks down
    // -z.
    const Matrix4x4f flip = Scale(1.0f, 1.0f, -1.0f);
    const float farPlane = m_FarClipPlane;
    const float range = m_FarClipPlane - m_NearClipPlane;
    ProjectorMatrices m;
    // Read from the right: into local space, halve x and y, flip z, project, then shift by 0.5.
    // The shift is scaled by w, so it is still 0.5 after the perspective divide, and the frustum's
    // edges at -1 and 1 land on 0 and 1.
    m.projector =
        Product({Translate(0.5f, 0.5f, 0.0f), projection, flip, Scale(0.5f, 0.5f, 1.0f), worldToProjector});
    // The resulting x is local z over far: with far at 100, a point 25 units ahead gives 0.25.
    m.distance =
        Product({ZIntoX(), Scale(1.0f / farPlane, 1.0f / farPlane, 1.0f / farPlane), worldToProjector});
    // The resulting x is (z - near) / range: with near 10 and far 110, a point at z 60 gives (60 -
    // 10) / 100 = 0.5.
    m.clip = Product({ZIntoX(), Scale(1.0f / range, 1.0f / range, 1.0f / range),
                      Translate(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane), worldToProjector});
    // Has no halving and no shift, because the frustum planes are taken from the plain clip-space
    // matrix.
    m.culling = Product({projection, flip, worldToProjector});
    return m;
}

void Projector::RenderRenderable(const CullResults& cullResults)
{
    Kavra::Material* material = GetMaterial();
    if (material == nullptr || cullResults.replacementShader != nullptr || !IsGfxDevicePresent())
        return;
    RenderManager* manager = GetRenderManager();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    const GameObject* gameObject = GetGameObjectPtr();
    // This tests the projector's own layer against the camera; the layers it projects on are
    // filtered per node below.
    if (camera == nullptr || gameObject == nullptr ||
        (camera->GetCullingMask() & gameObject->GetLayerMask()) == 0)
        return;

    const ProjectorMatrices m = ComputeProjectorMatrices();
    // A degenerate frustum (a zero or infinite clip range or field of view not yet made consistent)
    // projects nothing.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.culling.m_Data[i]) || !std::isfinite(m.projector.m_Data[i]) ||
            !std::isfinite(m.clip.m_Data[i]) || !std::isfinite(m.distance.m_Data[i]))
            return;
    GfxDevice& device = GetGfxDevice();
    // The draws below overwrite the world matrix, so both matrices are put back at the end for
    // whatever the camera draws next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(m.culling, planes);
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passCount = material->GetPassCount();

    for (const VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.worldAABB, planes))
            continue;
        // Masking the layer to 0 to 31 keeps the shift defined; layer 3 tests the bit with value
        // 8.
        if ((m_IgnoreLayers.m_Bits & (1u << (uint32_t(renderer->GetLayer()) & 31u))) != 0)
            continue;
        Matrix4x4f world = node.worldMatrix;
        int transformType = node.transformType;
        // A dirty renderer may have moved since its node was filled. The old matrix would draw the
        // projection beside the surface, so the current one is fetched.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
        {
            const TransformInfo& info = renderer->GetTransformInfo();
            world = info.worldMatrix;
            transformType = info.transformType;
        }
        Matrix4x4f value;
        // With the world matrix folded in, the shader goes from object space to projector space in
        // one step. All three are set before SetPass, so the pass sees this renderer's values.
        MultiplyMatrices4x4(m.projector, world, value);
        SetBuiltinMatrix(device, "_Projector", value);
        MultiplyMatrices4x4(m.distance, world, value);
        SetBuiltinMatrix(device, "_ProjectorDistance", value);
        MultiplyMatrices4x4(m.clip, world, value);
        SetBuiltinMatrix(device, "_ProjectorClip", value);
        SetWorldMatrixAndType(device, world, transformType);
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexChannelBindings* channels = material->SetPass(pass, subShader);
            if (channels == nullptr)
                continue;
            const int slots = renderer->GetMaterialCount();
            for (int k = 0; k < slots; ++k)
            {
                // The slot's own material is consulted just for its opt-out, so a slot without a
                // material is still projected on.
                Kavra::Material* slotMaterial = renderer->GetMaterial(k).Get();
                if (slotMaterial != nullptr && IgnoresProjectors(*slotMaterial))
                    continue;
                renderer->Render(renderer->GetSubsetIndex(k), *channels);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
