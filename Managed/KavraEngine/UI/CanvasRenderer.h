#pragma once

// KavraEngine.CanvasRenderer: the geometry, colour and material one canvas element hands its canvas.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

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

    // The most vertices one renderer takes.
    static constexpr int32_t kMaxVertices = 65535;
    // The list's vertices become the geometry. A list of more than kMaxVertices logs a warning with the
    // renderer as context and is emptied first (the caller's list); a null list raises the null-reference
    // exception.
    void SetVertices(vantor::List<UIVertex>* vertices);
    // The first size vertices of the array; a size above kMaxVertices logs the same warning and sets none.
    void SetVertices(vantor::ArrayOf<UIVertex>* vertices, int32_t size);
    void Clear();
    // The depth within the canvas, -1 outside any canvas.
    int32_t get_absoluteDepth();
};
} // namespace kavraengine
