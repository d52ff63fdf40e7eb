#pragma once

// What the race-scene tests share: objects built in code under a parent, their managed wrappers, the name
// of what a call raised, and a call counter as the target of the callbacks.

#include <functional>
#include <string>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace racetest
{
template <class T> T* WrapperOf(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

// A game object of the components (a null-ended list of class names after "Transform") under `parent`
// (none: at the scene root) at the local position.
template <class... Names>
::GameObject& MakeChild(const char* name, ::GameObject* parent, const Vector3f& localPosition,
                        Names... components)
{
    ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", components..., nullptr);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

// The managed class name of what the body raised, or "(nothing raised)".
inline std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}
} // namespace racetest
