/*
 * Looks up child parts by name and colours their materials once, in Start. ForEachChild walks the
 * direct children and hands each to a lambda that stores the matching ones in the behaviour's
 * fields; colouring begins only after the whole walk, through SetMainColour. TwoPartTint and
 * FivePartTint follow the same steps and differ in the number of tint parts. EmptyBehaviour and
 * SelfReference share only the constructor template with them.
 */
#include "Game/App/Globals/TintBehaviours.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Calls `found(name, child)` for each direct child of the behaviour's object, in order.
template <class Found> void ForEachChild(ke::ScriptBehaviour* behaviour, Found found)
{
    Ref<ke::Transform> parent(behaviour->GetTransform());
    // The count is read once before the loop, so the callback must not add, remove or reorder
    // children.
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child(parent->GetChild(i));
        Ref<vantor::ManagedString> name(child->get_name());
        found(name.Get(), child.Get());
    }
}

// Takes any component of the part, because the renderer is fetched through it and then cast to the
// type that has a material.
void SetMainColour(ke::Component* part, ke::Color colour)
{
    Ref<ke::Renderer> renderer(vantor::Cast<ke::Renderer>(Ref<ke::Component>(part)->get_renderer()));
    Ref<ke::Material>(renderer->get_material())->SetMainColor(colour);
}

// The base is kept as a game object while SetMainColour wants a component, so its transform stands
// in for it.
ke::Component* BaseTransform(ke::GameObject* base)
{
    return Ref<ke::GameObject>(base)->get_transform();
}
} // namespace

void TwoPartTint::Start()
{
    // Children with other names are passed over. The lambda runs during this call, so capturing
    // this is enough.
    ForEachChild(this, [this](vantor::ManagedString* name, ke::Transform* child) {
        if (vantor::StringEqualsUtf8(name, texts::kTintPartName))
            TintPart = child;
        else if (vantor::StringEqualsUtf8(name, texts::kTintBaseName))
            BasePart = child->GetGameObject();
    });
    // Only alpha is replaced; red, green and blue stay as stored. (0.2, 0.4, 0.6, 1) becomes (0.2,
    // 0.4, 0.6, 0).
    BaseColour.a = 0.0f;
    // Overwrites whatever TintColour held before Start, so a value set earlier has no effect.
    TintColour = kTintPartColour;
    SetMainColour(BaseTransform(BasePart.Get()), BaseColour);
    SetMainColour(TintPart.Get(), TintColour);
}

void FivePartTint::Start()
{
    ForEachChild(this, [this](vantor::ManagedString* name, ke::Transform* child) {
        // The third part goes by the same name that TwoPartTint uses for its single tint part; the
        // other three have names of their own.
        if (vantor::StringEqualsUtf8(name, texts::kTintPart1Name))
            TintPart1 = child;
        else if (vantor::StringEqualsUtf8(name, texts::kTintPart2Name))
            TintPart2 = child;
        else if (vantor::StringEqualsUtf8(name, texts::kTintPartName))
            TintPart3 = child;
        else if (vantor::StringEqualsUtf8(name, texts::kTintPart4Name))
            TintPart4 = child;
        else if (vantor::StringEqualsUtf8(name, texts::kTintBaseName))
            BasePart = child->GetGameObject();
    });
    BaseColour.a = 0.0f;
    TintColour = kTintPartColour;
    // The calls run in part order. With part 3 missing, the base and parts 1 and 2 are already
    // coloured when the exception stops the rest.
    SetMainColour(BaseTransform(BasePart.Get()), BaseColour);
    SetMainColour(TintPart1.Get(), TintColour);
    SetMainColour(TintPart2.Get(), TintColour);
    SetMainColour(TintPart3.Get(), TintColour);
    SetMainColour(TintPart4.Get(), TintColour);
}

namespace
{
// One constructor body serves all four classes. It sets no colour, so the red, green and blue of
// BaseColour have to be filled in elsewhere before Start.
template <class T> void Behaviour_ctor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void TwoPartTint_Start(TwoPartTint* self, const Method*)
{
    Ref<TwoPartTint>(self)->Start();
}
void FivePartTint_Start(FivePartTint* self, const Method*)
{
    Ref<FivePartTint>(self)->Start();
}
ke::GameObject* SelfReference_GetSelf(SelfReference* self, const Method*)
{
    return Ref<SelfReference>(self)->GetSelf();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(TwoPartTint, "", "TwoPartTint", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(TintPart, kFieldPublic)
VANTOR_FIELD(BasePart, kFieldPublic)
VANTOR_FIELD(BaseColour, kFieldPublic)
VANTOR_FIELD(TintColour, kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<TwoPartTint>)
VANTOR_METHOD("Start", &TwoPartTint_Start)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FivePartTint, "", "FivePartTint", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(TintPart1, kFieldPublic)
VANTOR_FIELD(TintPart2, kFieldPublic)
VANTOR_FIELD(TintPart3, kFieldPublic)
VANTOR_FIELD(TintPart4, kFieldPublic)
VANTOR_FIELD(BasePart, kFieldPublic)
VANTOR_FIELD(BaseColour, kFieldPublic)
VANTOR_FIELD(TintColour, kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<FivePartTint>)
VANTOR_METHOD("Start", &FivePartTint_Start)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EmptyBehaviour, "", "EmptyBehaviour", ke::ScriptBehaviour, kTypePublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<EmptyBehaviour>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SelfReference, "", "SelfReference", ke::ScriptBehaviour, kTypePublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<SelfReference>)
VANTOR_METHOD("GetSelf", &SelfReference_GetSelf)
VANTOR_CLASS_END()
} // namespace game
