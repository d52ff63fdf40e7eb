#pragma once

// The surface under a wheel: a ray straight down onto the track's ground mesh, the hit triangle's sub-mesh
// and its material's kind (from the material's name), and on kind 3 the blue of the triangle's first vertex
// colour (128 or more reads as kind 2). The result goes to the wheel's surfaceKind every frame.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarWheel;

struct SurfaceProbe : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SurfaceProbe);

    vantor::Ref<kavraengine::Collider> ground;
    vantor::Ref<vantor::ArrayOf<int32_t>> subMeshTriangles; // triangle count per sub-mesh
    int32_t subMeshCount;
    vantor::Ref<kavraengine::Renderer> groundRenderer;
    vantor::Ref<kavraengine::Mesh> groundMesh;
    vantor::Ref<CarWheel> wheel;
    vantor::Ref<vantor::ArrayOf<kavraengine::Color32>> vertexColours;
    vantor::Ref<vantor::ArrayOf<int32_t>> triangles;
    vantor::Ref<vantor::ArrayOf<int32_t>> materialKinds; // per material of the ground's renderer

    void Start();
    void Update();
    // The kind of a material name: the last kind with a text inside the name, 0 without any.
    static int32_t KindOfName(vantor::ManagedString* name);
    // The surface kind of a hit triangle.
    int32_t KindOfTriangle(int32_t triangle);
};
} // namespace game
