/*
 * Holds two groups of static helpers: one invokes a script method by name through reflection, the
 * other answers questions about a script class from its attributes. Static thunks forward to the
 * public members, which first turn a type object into its class and raise a null reference
 * exception if there is none. The attribute queries then walk from the class up through its
 * parents, stopping before ScriptBehaviour. They differ in which class wins: the topmost match,
 * the first match, or all of them collected.
 */
#include "Managed/KavraEngine/Behaviours/EngineCalledClasses.h"

#include <vector>

#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorAttributes.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorReflectInvoke.h"

namespace kavraengine
{
namespace
{
using vantor::Class;
using vantor::Method;
using vantor::SystemType;
using TypeArray = vantor::ArrayOf<vantor::Ref<SystemType>>;

// Public and non-public are both included, so a script's private methods can be invoked by name as
// well.
constexpr uint32_t kInstanceInvokeFlags = vantor::kBindingInvokeMethod | vantor::kBindingInstance |
                                          vantor::kBindingPublic | vantor::kBindingNonPublic;
constexpr uint32_t kStaticInvokeFlags = vantor::kBindingInvokeMethod | vantor::kBindingStatic |
                                        vantor::kBindingPublic | vantor::kBindingNonPublic;
// Pins the sums to the values of System.Reflection.BindingFlags: 256 + 4 + 16 + 32 is 308 for
// instance methods, and 256 + 8 + 16 + 32 is 312 for static ones.
static_assert(kInstanceInvokeFlags == 308 && kStaticInvokeFlags == 312);

// A null variable means no arguments at all, not one null argument. Anything else is wrapped in an
// object array of length 1.
vantor::ManagedArray* ArgumentsOf(vantor::Object* variable)
{
    if (variable == nullptr)
        return nullptr;
    vantor::ManagedArray* arguments = vantor::ArrayNew(vantor::ClassOf<vantor::Object>(), 1);
    vantor::ArraySetReference(arguments, 0, variable);
    return arguments;
}

// Raises on null before the type is used, so callers can take the result without a check of their
// own.
Class* ClassOfType(SystemType* type)
{
    if (type == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    return vantor::ClassFromSystemType(type);
}

// The chain from the given class towards ScriptBehaviour, that class left out.
template <class Visit> void WalkChain(Class* klass, Visit visit)
{
    // The visitor gets the most derived class first and returns false to end the walk. Starting at
    // ScriptBehaviour itself visits nothing; a class that does not derive from it is followed
    // until there is no parent left.
    Class* stop = vantor::ClassOf<ScriptBehaviour>();
    for (Class* k = klass; k != nullptr && k != stop; k = k->parent)
        if (!visit(k))
            return;
}

SystemType* TypeOf(Class* klass)
{
    return static_cast<SystemType*>(vantor::ClassGetSystemType(klass));
}

vantor::Object* SetupCoroutine_InvokeMember(void*, vantor::Object* behaviour, vantor::ManagedString* name,
                                            vantor::Object* variable, const Method*)
{
    return SetupCoroutine::InvokeMember(behaviour, name, variable);
}

vantor::Object* SetupCoroutine_InvokeStatic(void*, SystemType* klass, vantor::ManagedString* name,
                                            vantor::Object* variable, const Method*)
{
    return SetupCoroutine::InvokeStatic(klass, name, variable);
}

SystemType* AttributeHelper_GetParent(void*, SystemType* type, const Method*)
{
    return AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(type);
}

TypeArray* AttributeHelper_GetRequiredComponents(void*, SystemType* klass, const Method*)
{
    return AttributeHelperEngine::GetRequiredComponents(klass);
}

bool AttributeHelper_CheckIsEditorScript(void*, SystemType* klass, const Method*)
{
    return AttributeHelperEngine::CheckIsEditorScript(klass);
}
} // namespace

vantor::Object* SetupCoroutine::InvokeMember(vantor::Object* behaviour, vantor::ManagedString* name,
                                             vantor::Object* variable)
{
    // Has to precede the invocation, which reads klass from the object.
    if (behaviour == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    vantor::ManagedArray* arguments = ArgumentsOf(variable);
    // Uses the object's actual class, so the search for the name begins at the most derived type.
    return vantor::TypeInvokeMember(behaviour->klass, name, kInstanceInvokeFlags, behaviour, arguments);
}

vantor::Object* SetupCoroutine::InvokeStatic(SystemType* klass, vantor::ManagedString* name,
                                             vantor::Object* variable)
{
    Class* target = ClassOfType(klass);
    vantor::ManagedArray* arguments = ArgumentsOf(variable);
    // A static method has no target object, hence the nullptr.
    return vantor::TypeInvokeMember(target, name, kStaticInvokeFlags, nullptr, arguments);
}

SystemType* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(SystemType* type)
{
    // Classes link only to their parents, so the chain is collected first in order to be read from
    // the top down.
    std::vector<Class*> chain;
    WalkChain(ClassOfType(type),
              [&](Class* k)
              {
                  chain.push_back(k);
                  return true;
              });
    Class* single = vantor::ClassOf<SingleComponentAttribute>();
    // Goes from the topmost base to the given class, so the highest marked class wins. With A
    // deriving from B and B from ScriptBehaviour, the chain is A, B: if both carry the attribute,
    // B is returned; if only A does, A is. The false argument keeps inherited attributes out,
    // which would otherwise blur which class carries it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (vantor::ClassIsDefined(*it, single, false))
            return TypeOf(*it);
    return nullptr;
}

TypeArray* AttributeHelperEngine::GetRequiredComponents(SystemType* klass)
{
    Class* dependency = vantor::ClassOf<ComponentDependencyAttribute>();
    Class* scriptBehaviour = vantor::ClassOf<ScriptBehaviour>();
    // Type objects live as long as their classes: the list needs no managed storage.
    std::vector<SystemType*> list;
    // Turns true at the first attribute found. It also separates a null result, meaning no
    // attribute, from an empty array, meaning attributes that name no type.
    bool started = false;
    vantor::Ref<TypeArray> shortcut;
    WalkChain(
        ClassOfType(klass),
        [&](Class* k)
        {
            // Inherited attributes are excluded because the walk visits the parents itself;
            // including them would list their types twice.
            vantor::Ref<vantor::ManagedArray> attributes(
                vantor::ClassGetCustomAttributes(k, dependency, false));
            const uint32_t count = vantor::ArrayGetLength(attributes.ptr);
            // The short path needs a single attribute on the class directly below ScriptBehaviour
            // and none on any class visited before it.
            if (!started && count == 1 && k->parent == scriptBehaviour)
            {
                vantor::Ref<ComponentDependencyAttribute> only(
                    vantor::Cast<ComponentDependencyAttribute>(vantor::ArrayGetReference(attributes.ptr, 0)));
                // Always three entries in field order, nulls kept: an attribute naming only X
                // gives X, null, null.
                shortcut = TypeArray::New(3);
                (*shortcut.ptr)[0] = only->m_Type0;
                (*shortcut.ptr)[1] = only->m_Type1;
                (*shortcut.ptr)[2] = only->m_Type2;
                return false;
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                started = true;
                vantor::Ref<ComponentDependencyAttribute> attribute(
                    vantor::Cast<ComponentDependencyAttribute>(
                        vantor::ArrayGetReference(attributes.ptr, static_cast<int32_t>(i))));
                // On this path nulls are dropped, while a type named twice stays twice.
                for (SystemType* type :
                     {attribute->m_Type0.ptr, attribute->m_Type1.ptr, attribute->m_Type2.ptr})
                    if (type != nullptr)
                        list.push_back(type);
            }
            return true;
        });
    if (shortcut.ptr != nullptr)
        return shortcut.ptr;
    if (!started)
        return nullptr;
    // Sized to the types collected, derived class first. If D names X and its base B, directly
    // below ScriptBehaviour, names Y, the result is X, Y: D's attribute has already set started,
    // so B does not take the short path.
    TypeArray* array = TypeArray::New(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        (*array)[static_cast<int64_t>(i)] = list[i];
    return array;
}

bool AttributeHelperEngine::CheckIsEditorScript(SystemType* klass)
{
    Class* editMode = vantor::ClassOf<RunInEditModeAttribute>();
    bool found = false;
    WalkChain(ClassOfType(klass),
              [&](Class* k)
              {
                  // Overwritten at each class, which is sound only because the walk ends at the
                  // first true. An empty chain leaves it false.
                  found = vantor::ClassIsDefined(k, editMode, false);
                  return !found;
              });
    return found;
}

// Both classes expose static methods only, so their thunks take an unused pointer in place of
// self.
VANTOR_CLASS_BEGIN(SetupCoroutine, "KavraEngine", "SetupCoroutine", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("InvokeMember", &SetupCoroutine_InvokeMember)
VANTOR_STATIC_METHOD("InvokeStatic", &SetupCoroutine_InvokeStatic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AttributeHelperEngine, "KavraEngine", "AttributeHelperEngine", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("GetParentTypeDisallowingMultipleInclusion", &AttributeHelper_GetParent)
VANTOR_STATIC_METHOD("GetRequiredComponents", &AttributeHelper_GetRequiredComponents)
VANTOR_STATIC_METHOD("CheckIsEditorScript", &AttributeHelper_CheckIsEditorScript)
VANTOR_CLASS_END()
} // namespace kavraengine
