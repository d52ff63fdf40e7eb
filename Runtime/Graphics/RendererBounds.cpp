/*
 * Answers bounds queries through one installed function pointer, so this code needs no knowledge
 * of renderers.
 */
#include "Runtime/Graphics/RendererBounds.h"

namespace
{
LocalRendererBoundsProvider s_Provider = nullptr;
}

void SetLocalRendererBoundsProvider(LocalRendererBoundsProvider provider)
{
    s_Provider = provider;
}

LocalRendererBoundsProvider GetLocalRendererBoundsProvider()
{
    return s_Provider;
}

bool CalculateLocalRendererBounds(GameObject& gameObject, Vector3f& centre, Vector3f& extents)
{
    AABB box;
    // The null test comes first, so a query made before installation ends in the zero box below.
    if (s_Provider != nullptr && s_Provider(gameObject, box))
    {
        centre = box.m_Center;
        extents = box.m_Extent;
        return true;
    }
    centre = Vector3f::zero();
    extents = Vector3f::zero();
    return false;
}
