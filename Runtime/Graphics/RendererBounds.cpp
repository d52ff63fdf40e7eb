#include "Runtime/Graphics/RendererBounds.h"

bool CalculateLocalRendererBounds(GameObject&, Vector3f& centre, Vector3f& extents)
{
    centre = Vector3f::zero();
    extents = Vector3f::zero();
    return false;
}
