#pragma once

// The engine's managed base classes as the script benchmarks' own images declare them (the benchmarks run
// without KavraEngine.dll): KavraEngine.Object with the wrapper's two fields, Component, Behaviour,
// ScriptBehaviour and ScriptableObject. A program includes this once and lists the classes in its image.

#include "Platform/Vantor/VantorClasses.h"

namespace benchstandin
{
struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
struct ComponentClass : EngineObject
{
    VANTOR_DECLARE_CLASS(ComponentClass);
};
struct BehaviourClass : ComponentClass
{
    VANTOR_DECLARE_CLASS(BehaviourClass);
};
struct ScriptBehaviourClass : BehaviourClass
{
    VANTOR_DECLARE_CLASS(ScriptBehaviourClass);
};
struct ScriptableObject : EngineObject
{
    VANTOR_DECLARE_CLASS(ScriptableObject);
};
} // namespace benchstandin

VANTOR_CLASS_BEGIN(benchstandin::EngineObject, "KavraEngine", "Object", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_InstanceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(benchstandin::ComponentClass, "KavraEngine", "Component", benchstandin::EngineObject,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(benchstandin::BehaviourClass, "KavraEngine", "Behaviour", benchstandin::ComponentClass,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(benchstandin::ScriptBehaviourClass, "KavraEngine", "ScriptBehaviour",
                   benchstandin::BehaviourClass, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(benchstandin::ScriptableObject, "KavraEngine", "ScriptableObject",
                   benchstandin::EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
