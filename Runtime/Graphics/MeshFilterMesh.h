#pragma once

// The mesh reference of a game object's mesh filter, for components that pick up the filter's mesh when
// they are reset (the mesh collider). The mesh filter class installs the reader with its class; null
// until then, and every object then counts as having no mesh filter.

class GameObject;

// True when the game object has a mesh filter; meshInstanceID is its mesh reference (0 for none).
typedef bool (*MeshFilterMeshReader)(GameObject& gameObject, int& meshInstanceID);
// Null uninstalls.
void SetMeshFilterMeshReader(MeshFilterMeshReader reader);
MeshFilterMeshReader GetMeshFilterMeshReader();

// The reader's answer; false (and 0) without a reader.
bool GetMeshFilterSharedMeshRef(GameObject& gameObject, int& meshInstanceID);
