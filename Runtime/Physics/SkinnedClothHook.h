#pragma once

// The hand-off of skinned vertices to a skinned cloth (IPhysics::SetSkinnedClothVertices), which the
// skinned cloth installs with its class: (skinned cloth, positions, normals, tangents, stride in bytes of
// each array's elements). Null until then; the physics module then drops the vertices.

class Object;

typedef void (*SkinnedClothVerticesHandler)(Object& skinnedCloth, const void* positions, const void* normals,
                                            const void* tangents, int stride);
void SetSkinnedClothVerticesHandler(SkinnedClothVerticesHandler handler);
SkinnedClothVerticesHandler GetSkinnedClothVerticesHandler();
