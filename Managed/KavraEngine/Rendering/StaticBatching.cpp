#include "Managed/KavraEngine/Rendering/StaticBatching.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
Mesh* StaticBatchingUtility::InternalCombineVertices(vantor::ManagedArray* meshes, vantor::ManagedString* meshName)
{
    return static_cast<Mesh*>(icall::Get_StaticBatchingUtility_InternalCombineVertices()(meshes, meshName));
}

void StaticBatchingUtility::InternalCombineIndices(vantor::ManagedArray* submeshes, Mesh* combinedMesh)
{
    icall::Get_StaticBatchingUtility_InternalCombineIndices()(submeshes, combinedMesh);
}

VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility, "KavraEngine", "MeshSubsetCombineUtility", vantor::Object,
                   vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility::MeshInstance, "KavraEngine", "MeshSubsetCombineUtility/MeshInstance",
                   vantor::ValueType, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(meshInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(transform, vantor::kFieldPublic)
VANTOR_FIELD(lightmapTilingOffset, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility::SubMeshInstance, "KavraEngine", "MeshSubsetCombineUtility/SubMeshInstance",
                   vantor::ValueType, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(meshInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(vertexOffset, vantor::kFieldPublic)
VANTOR_FIELD(gameObjectInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(subMeshIndex, vantor::kFieldPublic)
VANTOR_FIELD(transform, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StaticBatchingUtility, "KavraEngine", "StaticBatchingUtility", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
