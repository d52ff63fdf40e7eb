#pragma once

// KavraEngine.CanvasRenderer: the geometry, colour and material one canvas element hands its canvas.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Material;
struct Texture;

struct CanvasRenderer : Component
{
    VANTOR_DECLARE_CLASS(CanvasRenderer);

    void SetColor(Color color);
    Color GetColor();
    // Whether the element draws a stencil mask for the elements under it.
    void set_isMask(bool value);
    void SetMaterial(Material* material, Texture* texture);
    void Clear();
    // The depth within the canvas, -1 outside any canvas.
    int32_t get_absoluteDepth();
};
} // namespace kavraengine
