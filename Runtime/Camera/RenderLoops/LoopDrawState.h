#pragma once

// The part of a pass entry's draw state that the forward and vertex-lit loops share: what an object
// brings to its draw (renderer type, transform, material, shader, pass, lightmap placement, custom
// properties). Each loop adds its own lights; equal consecutive states share a batch.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Math/Vector4f.h"

struct LoopDrawState
{
    int rendererType = 0;
    int transformType = 0;
    float invScale = 1.0f;
    float lodFade = 0.0f;
    const Kavra::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passNumber = -1;
    int lightmapIndex = 255;
    Vector4f lightmapScaleOffset;
    uint32_t customPropertiesHash = 0;

    // A statically batched object carries its lightmap placement in its vertices: the identity placement.
    void SetObject(const RenderObject& object, int subShader, int pass)
    {
        const VisibleNode& node = *object.node;
        const BaseRenderer& renderer = *node.renderer;
        rendererType = renderer.GetRendererType();
        transformType = node.transformType;
        invScale = node.invScale;
        lodFade = node.lodFade;
        material = object.material;
        shader = object.shader;
        subShaderIndex = subShader;
        passNumber = pass;
        lightmapIndex = object.lightmapIndex;
        lightmapScaleOffset = object.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f)
                                                           : renderer.GetLightmapScaleOffset();
        customPropertiesHash = renderer.GetCustomPropertiesHash();
    }

    // Inverse scales within 1e-6 and LOD fades closer than 1/16 count as equal; the placement bitwise.
    bool SameObject(const LoopDrawState& o) const
    {
        return rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
               shader == o.shader && subShaderIndex == o.subShaderIndex && passNumber == o.passNumber &&
               std::fabs(invScale - o.invScale) <= 1e-6f && std::fabs(lodFade - o.lodFade) < 0.0625f &&
               lightmapIndex == o.lightmapIndex &&
               std::memcmp(&lightmapScaleOffset, &o.lightmapScaleOffset, sizeof(Vector4f)) == 0 &&
               customPropertiesHash == o.customPropertiesHash;
    }
};
