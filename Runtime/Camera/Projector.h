#pragma once

// Projector (class 119): casts its material onto the visible geometry inside its frustum, like a slide
// projector. While enabled it is one of the render manager's camera renderables, at its material's queue
// (2501 without a material or for a material at queue 2000); when the camera's loop reaches it, every
// visible renderer its frustum touches is drawn once more with the material, the device's "_Projector",
// "_ProjectorDistance" and "_ProjectorClip" matrices mapping the renderer's vertices to the projector's
// texture space, its distance along the axis over far, and its near-to-far range. Renderers on an
// ignored layer and material slots whose shader ignores projectors are left out. Main thread only.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

namespace Kavra
{
class Material;
}

// The three matrices of a projection (before the renderer's world matrix) and the one that culls.
struct ProjectorMatrices
{
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
};

class Projector : public Behaviour, public CameraRenderable
{
    DECLARE_OBJECT_CLASS(Projector, Behaviour)

    Projector(MemoryLabel label, ObjectCreateMode mode);
    ~Projector() override;

    // Maps the older stored names "m_IsOrthoGraphic" and "m_OrthoGraphicSize".
    static void InitializeClass();

    // Stored form (version 2) after the Behaviour part: "m_NearClipPlane", "m_FarClipPlane",
    // "m_FieldOfView" (vertical, degrees), "m_AspectRatio", "m_Orthographic", aligned,
    // "m_OrthographicSize" (half the vertical size), "m_Material", "m_IgnoreLayers" (BitField).
    DECLARE_OBJECT_SERIALIZE()

    // Near 0.1, far 100, field of view 60, aspect 1, perspective, orthographic size 10, no ignored layer;
    // the material is left as it is.
    void Reset() override;
    // Orthographic: near and far at least 0.01 apart; perspective: near at least 0.01 and far at least
    // 0.01 beyond it; field of view, aspect and size keep at least 1e-8 in magnitude with their sign.
    void CheckConsistency() override;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
    Kavra::Material* GetMaterial() const;
    // Re-queued at the new material's queue while added.
    void SetMaterial(Kavra::Material* material);

    // The render queue the projector is drawn at: 2501 without a material or for queue 2000.
    int GetRenderQueue() const;
    Matrix4x4f GetProjectionMatrix() const;
    ProjectorMatrices ComputeProjectorMatrices() const;

    void RenderRenderable(const CullResults& cullResults) override;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Kavra::Material> m_Material;
    CameraLayerMask m_IgnoreLayers;
    bool m_Added = false;
};
