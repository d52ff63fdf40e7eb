#pragma once

// Generic helpers over the objects of the loaded scenes (static generic methods, one instance per type).
//   FindAllComponents<T>: every component of type T on every loaded game object, objects in the order the
//     engine lists them, each object's components in its own order (an empty array when there are none).
//   FindFirst<T>: the first loaded object of type T, or null.
//   LoadAndInstantiate<T>: a clone of the resource named by T's class name, and the clone's component of
//     type T; a missing resource raises System.ArgumentException (the clone's null source), a clone that
//     is no game object System.NullReferenceException.

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
struct ObjectHelpers
{
    template <class T> static vantor::ArrayOf<vantor::Ref<T>>* FindAllComponents()
    {
        using Components = vantor::ArrayOf<vantor::Ref<T>>;
        vantor::Ref<vantor::ManagedArray> objects(
            kavraengine::Object::FindObjectsOfType(kavraengine::TypeOf<kavraengine::GameObject>()));
        const int32_t count = static_cast<int32_t>(objects->Length());
        vantor::Ref<vantor::ArrayOf<vantor::Ref<Components>>> perObject =
            vantor::ArrayOf<vantor::Ref<Components>>::New(count);
        uint32_t total = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            vantor::Ref<kavraengine::GameObject> object(
                vantor::Cast<kavraengine::GameObject>(vantor::ArrayGetReference(objects.Get(), i)));
            (*perObject)[i] = object->template GetComponents<T>();
            total += (*perObject)[i]->Length();
        }
        Components* all = Components::New(static_cast<int32_t>(total));
        uint32_t next = 0;
        for (int32_t i = 0; i < count; ++i)
            for (uint32_t j = 0; j < (*perObject)[i]->Length(); ++j)
                (*all)[next++] = (*(*perObject)[i])[j];
        return all;
    }

    template <class T> static T* FindFirst()
    {
        return vantor::Cast<T>(kavraengine::Object::FindObjectOfType(kavraengine::TypeOf<T>()));
    }

    template <class T> static T* LoadAndInstantiate()
    {
        vantor::Ref<kavraengine::Object> resource(
            kavraengine::Resources::Load(vantor::StringNew(vantor::ClassOf<T>()->name)));
        vantor::Ref<kavraengine::GameObject> clone(
            vantor::As<kavraengine::GameObject>(kavraengine::Object::Instantiate(resource.Get())));
        return clone->template GetComponent<T>();
    }
};
} // namespace game
