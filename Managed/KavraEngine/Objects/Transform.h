#pragma once

// KavraEngine.Transform: so far the hierarchy reads (parent, child count, child by index) and the child
// enumerator that the component searches walk.

#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Transform : Component
{
    VANTOR_DECLARE_CLASS(Transform);

    Transform* get_parent();
    int32_t get_childCount();
    // Outside 0 to child count - 1 raises KavraException "Transform child out of bounds".
    Transform* GetChild(int32_t index);
    // A new Transform.Enumerator (System.Collections.IEnumerator).
    vantor::Object* GetEnumerator();

    // Index -1 at the start; MoveNext reads the child count at each step.
    struct Enumerator : vantor::Object
    {
        VANTOR_DECLARE_CLASS(Enumerator);
        vantor::Ref<Transform> outer;
        int32_t currentIndex;

        bool MoveNext();
        vantor::Object* get_Current();
        void Reset();
    };
};
} // namespace kavraengine
