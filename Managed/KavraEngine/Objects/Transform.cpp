#include "Managed/KavraEngine/Objects/Transform.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

Transform* Transform::get_parent()
{
    return static_cast<Transform*>(icall::Get_Transform_get_parent()(this));
}

int32_t Transform::get_childCount()
{
    return icall::Get_Transform_get_childCount()(this);
}

Transform* Transform::GetChild(int32_t index)
{
    return static_cast<Transform*>(icall::Get_Transform_GetChild()(this, index));
}

vantor::Object* Transform::GetEnumerator()
{
    Enumerator* enumerator = vantor::New<Enumerator>();
    enumerator->outer = this;
    enumerator->currentIndex = -1;
    return enumerator;
}

bool Transform::Enumerator::MoveNext()
{
    return ++currentIndex < outer->get_childCount();
}

vantor::Object* Transform::Enumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}

void Transform::Enumerator::Reset()
{
    currentIndex = -1;
}

namespace
{
vantor::Object* Transform_GetEnumerator(Transform* self, const Method*)
{
    return vantor::Ref<Transform>(self)->GetEnumerator();
}
bool Enumerator_MoveNext(Transform::Enumerator* self, const Method*)
{
    return vantor::Ref<Transform::Enumerator>(self)->MoveNext();
}
vantor::Ref<vantor::Object> Enumerator_get_Current(Transform::Enumerator* self, const Method*)
{
    return vantor::Ref<Transform::Enumerator>(self)->get_Current();
}
void Enumerator_Reset(Transform::Enumerator* self, const Method*)
{
    vantor::Ref<Transform::Enumerator>(self)->Reset();
}
} // namespace

VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, vantor::kTypePublic)
VANTOR_VIRTUAL_METHOD("GetEnumerator", &Transform_GetEnumerator)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Transform::Enumerator, "KavraEngine", "Transform/Enumerator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(outer, vantor::kFieldPrivate)
VANTOR_FIELD(currentIndex, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Enumerator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Enumerator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Enumerator_Reset)
VANTOR_CLASS_END()
} // namespace kavraengine
