#pragma once

// Views drawn with one shader for the whole view instead of each material's own (the camera's depth and
// depth-normals textures): every material slot is drawn with the replacement shader's sub-shader whose
// value of the tag equals the value of that tag in the slot's own shader (slots without the tag, or with
// a value the replacement does not serve, are left out; an empty tag takes sub-shader 0). Properties
// still come from each slot's material. Records are sorted by sorting layer, sorting order, sub-shader,
// then near to far; nothing is batched. Main thread only.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"

class Camera;
class RenderTexture;
class Shader;
struct VisibleNode;
namespace Kavra
{
class Material;
}

struct ReplacementDrawRecord
{
    // Grows towards the camera.
    float distance;
    int32_t subShaderIndex;
    Kavra::Material* material;
    VisibleNode* node;
    Shader* shader;
    int32_t materialIndex;
    // Low 16 bits the sorting-layer value, high 16 bits the sorting order.
    int32_t sortingKey;
    int32_t distanceSortingOrder;
};

// Sorting layer up, sorting order up, sub-shader up, distance down (nearest first), then distance
// sorting order down. Stable for equal keys.
void SortReplacementRecords(DynamicArray<ReplacementDrawRecord>& records);

// The visible nodes with the shader; the view is the render manager's current camera's.
void RenderNodesWithShader(DynamicArray<VisibleNode>& nodes, Shader* shader, const char* tag);
// The render objects with the shader (each slot's material read again from its renderer).
void RenderObjectsWithShader(RenderObjectList& objects, Shader* shader, const char* tag);

// Adds objects to the light pre-pass's depth texture and the camera's depth-normals texture; nothing
// without a depth texture or without objects.
void RenderCameraDepthTextures(Camera& camera, RenderTexture* depthTexture,
                               RenderTexture* depthNormalsTexture, RenderObjectList& objects,
                               bool depthTextureIsSeparate, bool skipDepthTexture, bool afterLeftovers);

// A hidden shader: the shader map's entry of that name, else the built-in resource builtinFile; null when
// neither has one.
Shader* FindHiddenShader(const char* name, const char* builtinFile);
// "Hidden/Camera-DepthTexture" and "Hidden/Camera-DepthNormalTexture" by name (the built-in resources'
// "Camera-DepthTexture.shader" and "Camera-DepthNormalTexture.shader" without a shader map entry) when
// the device supports them, else null.
Shader* FindDepthTextureShader();
Shader* FindDepthNormalsTextureShader();
