#pragma once

// SkinnedMeshCombiner merges the meshes of the mesh filters below its object into one mesh drawn by a
// single skinned mesh renderer with one bone per source object: many separately moving parts draw in one
// call while each still follows its own transform (identity bind poses place each vertex by its part's
// current pose). The source renderers are switched off. Spinner turns its object about the world
// vertical axis at a fixed rate (a turntable).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct SkinnedMeshCombiner : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SkinnedMeshCombiner);

    using FilterArray = vantor::ArrayOf<vantor::Ref<kavraengine::MeshFilter>>;

    vantor::Ref<FilterArray> meshFilters;        // empty: every mesh filter on the object and below it
    vantor::Ref<kavraengine::Material> material; // null: the first part's own material

    void Construct();
    // Builds the merged mesh and its skinned renderer. A filter without a mesh, or (while the material is
    // still null) a filter object without a renderer, raises System.NullReferenceException before anything
    // is built; the source renderers then stay on.
    void Start();
};

struct Spinner : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Spinner);

    float rate; // [degrees/s] about the world y axis

    void Construct();
    void Update();
};
} // namespace game
