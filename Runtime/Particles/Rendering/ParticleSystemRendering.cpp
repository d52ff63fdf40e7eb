// The particle system's side of drawing: its renderer, its per-draw appearance data, its sheet tiles, the
// box handed to its renderer and the channels mesh drawing needs.

#include <cstring>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleHierarchy.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

// The hierarchy walks use a null result to tell that a child system is drawn by the renderer above
// it.
ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::ComputeRenderData(const ParticleStorage& store, ParticleRenderData& data, size_t first,
                                       size_t end)
{
    // Stored colours and sizes are copied first because the modules then work in place on the
    // copies, leaving the store untouched. The by-speed modules run after the plain ones and so
    // build on their result. The range needs first <= end, as the difference is unsigned.
    if (end > 0)
    {
        std::memcpy(data.colors + first, store.color.data() + first, (end - first) * sizeof(ColorRGBA32));
        std::memcpy(data.sizes + first, store.size.data() + first, (end - first) * sizeof(float));
    }
    if (m_ColorModule->GetEnabled())
        m_ColorModule->Update(store, data.colors, first, end);
    if (m_ColorBySpeedModule->GetEnabled())
        m_ColorBySpeedModule->Update(store, data.colors, first, end);
    if (m_SizeModule->GetEnabled())
        m_SizeModule->Update(store, data.sizes, first, end);
    if (m_SizeBySpeedModule->GetEnabled())
        m_SizeBySpeedModule->Update(store, data.sizes, first, end);
    // The data may be shared by several systems gathered one after another. The frame array is
    // created when the first system with sheet animation needs it; from then on, a system without
    // it must zero its own range, or those entries would keep whatever they held.
    if (m_UVModule->GetEnabled())
    {
        if (data.uvFrames == nullptr)
            data.AllocateUVFrames(first);
        m_UVModule->Update(store, data.uvFrames, first, end);
    }
    else if (data.uvFrames != nullptr && end > first)
        std::memset(data.uvFrames + first, 0, (end - first) * sizeof(float));
}

void ParticleSystem::GetUVTiles(int& x, int& y) const
{
    // One tile by one, the whole texture, stands when the sheet module is off.
    x = y = 1;
    if (m_UVModule->GetEnabled())
        m_UVModule->GetNumTiles(x, y);
}

void ParticleSystem::ComputeCombinedBounds(MinMaxBox& box, bool isTop, const Matrix4x4f& rendererWorldToLocal)
{
    // The same test as in CountParticles, so the box covers just the systems this renderer draws.
    if (!isTop && GetRenderer() != nullptr)
        return;
    const ParticleSystemRuntime& runtime = *m_Runtime;
    const AABB own = MinMaxBox(runtime.minAABB, runtime.maxAABB).ToAABB();
    AABB inRenderer = own;
    if (!m_Settings->moveWithTransform)
        TransformAABBByMatrix(own, rendererWorldToLocal, inRenderer);
    else if (!isTop)
    {
        // A child simulating in its own space: through the world into the drawing renderer's space.
        Matrix4x4f toRenderer;
        // Applied right to left: child space to world, then world to renderer. Without rotation or
        // scale, a child at x = 5 under a renderer at x = 2 has its origin at x = 3.
        MultiplyMatrices3x4(rendererWorldToLocal, runtime.localToWorld, toRenderer);
        TransformAABBByMatrix(own, toRenderer, inRenderer);
    }
    const MinMaxBox mine(inRenderer.GetMin(), inRenderer.GetMax());
    // The top system overwrites the incoming box, so callers need not initialise it; children only
    // enlarge it.
    box = isTop ? mine : MinMaxBox::Encapsulate(box, mine);
    ForEachChildParticleSystem(*this, [&](ParticleSystem& child)
                               { child.ComputeCombinedBounds(box, false, rendererWorldToLocal); });
}

void ParticleSystem::EnsureRotationalSpeedChannels()
{
    // Live and staging storage are extended together so that both carry the same channels.
    if (!m_Particles.usesRotationalSpeed)
        m_Particles.EnsureRotationalSpeed();
    if (!m_StagingParticles.usesRotationalSpeed)
        m_StagingParticles.EnsureRotationalSpeed();
}

void ParticleSystem::EnsureAxisChannels()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.EnsureAxisOfRotation();
    if (!m_StagingParticles.usesAxisOfRotation)
        m_StagingParticles.EnsureAxisOfRotation();
}

void ParticleSystem::EnsureAxisChannelsInHierarchy(bool isTop)
{
    // Stops at children with their own renderer, whose particles this draw does not include.
    if (!isTop && GetRenderer() != nullptr)
        return;
    EnsureAxisChannels();
    ForEachChildParticleSystem(*this,
                               [](ParticleSystem& child) { child.EnsureAxisChannelsInHierarchy(false); });
}
