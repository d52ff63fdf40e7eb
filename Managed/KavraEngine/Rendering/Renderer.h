#pragma once

// KavraEngine.Renderer: the base of the components that draw (sprite renderer, mesh renderers). Its own
// members (materials, bounds, sorting) come with the mesh renderers; the class exists so that renderer
// components have their place in the class tree.

#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Renderer : Component
{
    VANTOR_DECLARE_CLASS(Renderer);
};
} // namespace kavraengine
