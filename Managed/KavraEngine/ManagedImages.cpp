#include "Managed/KavraEngine/ManagedImages.h"

#include "Managed/KavraEngine/EngineValueClasses.h"

namespace kavraengine
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::kTypeSerializable;

VANTOR_CLASS_BEGIN(Object, "KavraEngine", "Object", vantor::Object, kTypePublic)
VANTOR_FIELD(m_InstanceID, kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Component, "KavraEngine", "Component", Object, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Behaviour, "KavraEngine", "Behaviour", Component, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ScriptBehaviour, "KavraEngine", "ScriptBehaviour", Behaviour, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ScriptableObject, "KavraEngine", "ScriptableObject", Object, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GameObject, "KavraEngine", "GameObject", Object, kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Vector3, "KavraEngine", "Vector3", vantor::ValueType, kTypePublic | kTypeSerializable)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Color, "KavraEngine", "Color", vantor::ValueType, kTypePublic | kTypeSerializable)
VANTOR_FIELD(r, kFieldPublic)
VANTOR_FIELD(g, kFieldPublic)
VANTOR_FIELD(b, kFieldPublic)
VANTOR_FIELD(a, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SerializeField, "KavraEngine", "SerializeField", vantor::Attribute,
                   kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kEngineObjectClasses[] = {
    &Object::VantorDescribe,          &Component::VantorDescribe,        &Behaviour::VantorDescribe,
    &ScriptBehaviour::VantorDescribe, &ScriptableObject::VantorDescribe, &GameObject::VantorDescribe,
    &Transform::VantorDescribe,       &Vector3::VantorDescribe,          &Color::VantorDescribe,
    &SerializeField::VantorDescribe,
};

// Constant-initialised, so handing over during static initialisation finds it ready in any order.
constexpr size_t kMaxScriptImages = 8;
ScriptImage s_ScriptImages[kMaxScriptImages];
size_t s_ScriptImageCount = 0;
bool s_Registered = false;
} // namespace

bool AddScriptImage(const ScriptImage& image)
{
    if (s_ScriptImageCount == kMaxScriptImages)
        return false;
    s_ScriptImages[s_ScriptImageCount++] = image;
    return true;
}

void RegisterManagedImages()
{
    if (s_Registered)
        return;
    s_Registered = true;
    // Records built (or images registered) by someone else already: registering now would be refused.
    if (vantor::GetImageCount() != 0)
        return;
    vantor::RegisterImage("KavraEngine.dll", kEngineObjectClasses);
    vantor::RegisterImage("KavraEngine.dll", kEngineValueClasses);
    for (size_t i = 0; i < s_ScriptImageCount; ++i)
        vantor::RegisterImage(s_ScriptImages[i].name, s_ScriptImages[i].classes, s_ScriptImages[i].count);
}
} // namespace kavraengine
