#pragma once

// The particle systems a renderer draws with its own: those on the game objects of a system's child
// transforms (each visited in child order; the callers decide whether to descend further).

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"

template <class F> void ForEachChildParticleSystem(const ParticleSystem& system, F&& f)
{
    const GameObject* gameObject = system.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const Transform* transform = gameObject->QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        const Transform* child = transform->GetChildPtr(i);
        const GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        if (ParticleSystem* childSystem = childObject->QueryComponent<ParticleSystem>())
            f(*childSystem);
    }
}
