#pragma once

// Behaviours that colour named child parts of a car object when it starts: the base part's material
// takes BaseColour with alpha 0, each tint part's takes (255, 255, 255, 0) — 255 per channel, as the
// shaders of those parts expect. The parts are the direct children with fixed names (a later child of a
// name replaces an earlier one); a part that is missing raises System.NullReferenceException when its
// turn comes, after the parts before it are coloured (the base part comes first, so without it nothing
// is coloured).
//
// Beside them, two behaviours nothing calls: an empty one and one that answers the object it is on.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"

namespace kavraengine
{
struct GameObject;
struct Transform;
} // namespace kavraengine

namespace game
{
// The colour of the tint parts.
inline constexpr kavraengine::Color kTintPartColour{255.0f, 255.0f, 255.0f, 0.0f};

struct TwoPartTint : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TwoPartTint);
    vantor::Ref<kavraengine::Transform> TintPart;
    vantor::Ref<kavraengine::GameObject> BasePart;
    kavraengine::Color BaseColour;
    kavraengine::Color TintColour;

    void Start();
};

struct FivePartTint : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(FivePartTint);
    vantor::Ref<kavraengine::Transform> TintPart1;
    vantor::Ref<kavraengine::Transform> TintPart2;
    vantor::Ref<kavraengine::Transform> TintPart3;
    vantor::Ref<kavraengine::Transform> TintPart4;
    vantor::Ref<kavraengine::GameObject> BasePart;
    kavraengine::Color BaseColour;
    kavraengine::Color TintColour;

    void Start();
};

struct EmptyBehaviour : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EmptyBehaviour);
};

struct SelfReference : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SelfReference);
    kavraengine::GameObject* GetSelf() { return GetGameObject(); }
};
} // namespace game
