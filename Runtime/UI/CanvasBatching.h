#pragma once

// Canvas batching: a canvas's draw records (one per element's geometry, mask and unmask, and one
// placeholder per nested canvas) become a few "BatchedMesh" meshes whose sub-meshes draw with one material
// each. Records that overlap keep their visual order through depths; records that do not overlap and share
// material and texture merge into one sub-mesh, wherever they are in the hierarchy. Also the stencil
// material variants of masks. Main thread only, inside a canvas's preparation.

#include <cstdint>
#include <map>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Text/TextLayout.h"

class Camera;
class Mesh;
struct RendererPropertyBlock;

namespace UI
{
enum CanvasRecordKind : int32_t
{
    kCanvasRecordRegular = 0,
    kCanvasRecordMask = 1,   // drawn with the mask material before the element's descendants
    kCanvasRecordUnmask = 2, // the same element again with the unmask material after them
};

// The most vertices one batched mesh addresses with 16-bit indices.
constexpr int kMaxCanvasMeshVertices = 65535;

// One entry of a canvas's record list.
struct CanvasRenderRecord
{
    int32_t material = 0; // instance ID, 0 none
    int32_t texture = 0;  // instance ID bound as "_MainTex", 0 none
    // The index of the element's main record (an unmask record carries its mask's); placeholders 0.
    int32_t order = 0;
    // Element vertices into canvas space (canvas world-to-local x element local-to-world). The renderer's
    // first update writes it; a new record holds the identity.
    Matrix4x4f matrix = Matrix4x4f::Identity();
    // The vertices' box in the element's space; empty: minima +inf, maxima -inf.
    Vector3f boundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f boundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    // The box carried into canvas space, its x and y extent.
    Rectf rect;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float alpha = 1.0f;                 // the canvas groups' product
    const UIVertex* vertices = nullptr; // not owned
    int32_t vertexCount = 0;
    int32_t kind = kCanvasRecordRegular;
    uint8_t placeholder = 0; // stands for a nested canvas; has no vertices
};

// A run of sorted records drawn as one sub-mesh.
struct CanvasBatch
{
    int32_t vertexCount = 0;
    const CanvasRenderRecord* first = nullptr;
    int32_t recordCount = 0;
    uint8_t hasGeometry = 0; // clear for a placeholder
};

// The sort key of one record.
struct CanvasSortKey
{
    int32_t depth; // -1: not drawn
    int32_t index;
    int32_t order;
    int32_t material;
    int32_t texture;
};

// One batched mesh of a canvas with its sub-mesh tables (one entry per sub-mesh).
struct CanvasBatchedMesh
{
    CanvasBatchedMesh();
    ~CanvasBatchedMesh();
    CanvasBatchedMesh(const CanvasBatchedMesh&) = delete;
    CanvasBatchedMesh& operator=(const CanvasBatchedMesh&) = delete;

    size_t GetSubMeshCount() const { return materials.size(); }
    // The mesh object, null when it has none (or it was destroyed elsewhere).
    Mesh* GetMesh() const;

    DynamicArray<int32_t> materials;
    DynamicArray<RendererPropertyBlock*> propertyBlocks; // owned; null where a sub-mesh has none
    PPtr<Mesh> mesh;                                     // owned: "BatchedMesh", hide flags 13
    DynamicArray<uint8_t> placeholderFlags;              // 1 where the sub-mesh stands for a nested canvas
};

// Mesh number to entry; entries stay while the canvas lives.
typedef std::map<int, CanvasBatchedMesh> CanvasBatchedMeshes;

// The record's bounds box carried into canvas space by its matrix, reduced to x, y, width and height;
// (0, 0, 0, 0) for an empty box.
Rectf CanvasRectOfRecordBounds(const CanvasRenderRecord& record);

// Rebuilds every mesh of a canvas from its records. Nothing is drawn for a canvas alpha that is not above
// 0 (NaN included): the rebuild then leaves mesh 0 without sub-meshes.
void BuildCanvasBatches(const CanvasRenderRecord* records, int count, CanvasBatchedMeshes& meshes,
                        float canvasAlpha);
// The drawn records in draw order into out (room for count); returns how many.
int SortCanvasRecords(const CanvasRenderRecord* records, int count, CanvasRenderRecord* out);
// One key per record.
void ComputeCanvasRecordDepths(const CanvasRenderRecord* records, int count, CanvasSortKey* keys);
bool CompareCanvasSortKeys(const CanvasSortKey& a, const CanvasSortKey& b);
// Cuts the sorted records into batches (room for count); returns how many.
int SplitCanvasBatches(const CanvasRenderRecord* sorted, int count, CanvasBatch* batches);
// The batch starting at first; returns the record after it.
const CanvasRenderRecord* NextCanvasBatch(const CanvasRenderRecord* first, const CanvasRenderRecord* end,
                                          CanvasBatch& batch);
// Geometry and sub-mesh tables of one entry from its batches.
void FillCanvasBatchedMesh(const CanvasBatch* batches, int batchCount, CanvasBatchedMesh& entry,
                           float canvasAlpha);
CanvasBatchedMesh& GetOrCreateCanvasBatchedMesh(CanvasBatchedMeshes& meshes, int number);
void CreateBatchedMeshObject(CanvasBatchedMesh& entry);
// Destroys each entry's mesh object and property blocks and empties its tables; the entries stay.
void ClearCanvasBatchedMeshes(CanvasBatchedMeshes& meshes);
// The mesh's bounds; all zero without a mesh.
AABB GetCanvasBatchedMeshBounds(const CanvasBatchedMesh& entry);

class Canvas;

// Sub-mesh k drawn at once with every pass of its material (the caller set the matrices); nothing for a
// material that does not resolve or a sub-mesh the mesh lacks (a mesh that failed the vertex limit).
void DrawCanvasSubMesh(const CanvasBatchedMesh& entry, int subMesh);
// Sub-mesh k handed to the camera's (or the scene's) intermediate renderers for one frame, bounded by the
// root canvas's bounds and sorted by the sorting word of the first canvas up the chain that overrides
// sorting (or the root).
void QueueCanvasSubMesh(Canvas& canvas, const CanvasBatchedMesh& entry, const Matrix4x4f& matrix, int subMesh,
                        int layer, Camera* camera, uint16_t drawOrder);

// sRGB to linear of one colour component as the canvas converts it.
float CanvasGammaToLinear(float c);

// The stencil variants of a mask made from its material: none (IDs 0) unless materialID resolves to a
// material. The canvas renderer keeps the two IDs.
void CreateCanvasMaskMaterials(int materialID, int& maskMaterialID, int& unmaskMaterialID);
// Destroys both (those that still are materials) and sets both IDs to 0.
void DestroyCanvasMaskMaterials(int& maskMaterialID, int& unmaskMaterialID);
} // namespace UI
