#pragma once

// Skybox (class 45): a camera's own sky material. It is found on the camera's game object when the sky
// is drawn, never registered with a manager. DrawSkybox draws a unit cube around the camera at the far
// plane: a material whose active sub-shader has exactly six passes draws face i with pass i as one quad
// of the dynamic vertex buffer; any other material draws the whole cube once per pass in immediate mode,
// each vertex's position doubling as its texture coordinate (a direction for cube-map look-ups).
// Main thread only.

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

class Camera;
namespace Kavra
{
class Material;
}

class Skybox : public Behaviour
{
    DECLARE_OBJECT_CLASS(Skybox, Behaviour)

    Skybox(MemoryLabel label, ObjectCreateMode mode);
    ~Skybox() override;

    // Stored form after the Behaviour part: "m_CustomSkybox" (PPtr<Material>, meta flag 0x800).
    DECLARE_OBJECT_SERIALIZE()

    // The material "m_CustomSkybox" refers to, or null.
    Kavra::Material* GetMaterial() const;
    void SetMaterial(Kavra::Material* material);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Kavra::Material> m_CustomSkybox;
};

// The sky's world and projection matrices for the camera (the view stays the camera's): a cube scaled to
// far x 10 around the camera and a projection with near plane near x 0.01 that never clips at the far
// plane; in stereo the cube's corners at 0.99 x far with the projection unchanged.
void GetSkyboxMatrices(const Camera& camera, const Matrix4x4f& currentProjection, Matrix4x4f& world,
                       Matrix4x4f& projection);

// Draws the sky; nothing for a null material. The device's matrices are put back afterwards.
void DrawSkybox(Kavra::Material* material, const Camera& camera);

// Face i of the six-sided cube (+Z, -Z, +X, -X, +Y, -Y): four (x, y, z, u, v) vertices.
const float (&GetSkyboxFace(int face))[4][5];
