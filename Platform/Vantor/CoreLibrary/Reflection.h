#pragma once
// Reflection objects over the class records: System.Reflection.MethodInfo,
// ConstructorInfo and ParameterInfo, method look-up by name, binding flags
// and parameter types, types by (assembly-qualified) name, and delegates
// bound to (target, method) at run time.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorReflectInvoke.h"

namespace vantor
{
struct MemberInfo : Object
{
    VANTOR_DECLARE_CLASS(MemberInfo);
};

// One reflection object per method record (the same object every time, so
// method information compares by reference).
struct MethodBase : MemberInfo
{
    VANTOR_DECLARE_CLASS(MethodBase);
    void* _impl; // the method record
};

struct MethodInfo : MethodBase
{
    VANTOR_DECLARE_CLASS(MethodInfo);
};

// The reflection object of a ".ctor" record.
struct ConstructorInfo : MethodBase
{
    VANTOR_DECLARE_CLASS(ConstructorInfo);
};

struct ParameterInfo : Object
{
    VANTOR_DECLARE_CLASS(ParameterInfo);
    Ref<Object> _parameterType; // System.Type
    Ref<MethodBase> _member;
    int32_t _position;
};

struct Binder : Object
{
    VANTOR_DECLARE_CLASS(Binder);
};

struct ParameterModifier
{
    VANTOR_DECLARE_CLASS(ParameterModifier);
    Ref<ArrayOf<bool>> _byRef;
};

// The reflection object of a field record (System.Reflection.FieldInfo).
struct FieldInfo : MemberInfo
{
    VANTOR_DECLARE_CLASS(FieldInfo);
    void* _impl; // the field record
};

VANTOR_CORE_EXCEPTION(TargetException, Exception);
VANTOR_CORE_EXCEPTION(TargetParameterCountException, Exception);

// The reflection object of a method record (a ConstructorInfo for ".ctor");
// null for null.
MethodBase* MethodGetObject(const Method* method);
// The method record behind a MethodInfo or ConstructorInfo; null otherwise.
const Method* MethodFromObject(const Object* methodObject);

// First method named `name` on the class (then its bases unless
// kBindingDeclaredOnly) whose static-ness agrees with the binding flags and
// whose parameters take `types` (null: any parameter list): an exact match is
// preferred, else the first whose parameters accept the given types.
const Method* FindMethodByTypes(const Class* klass, const char* name, int32_t bindingFlags,
                                const Class* const* types, int32_t typeCount);

// First field named `name` on the class whose static-ness (kBindingStatic, kBindingInstance) and access
// (kBindingPublic, kBindingNonPublic) agree with the binding flags; then the bases' fields unless
// kBindingDeclaredOnly (their private fields are not theirs to give). Null when none.
const Field* FindFieldByFlags(const Class* klass, const char* name, int32_t bindingFlags);
// The reflection object of a field record (a new one each call); null for null.
FieldInfo* FieldGetObject(const Field* field);
// FieldInfo.GetValue: a static field ignores the target; an instance field of a null target raises
// System.Reflection.TargetException, of a target of another class System.ArgumentException. Values of
// value types come boxed.
Object* FieldGetValue(const Field* field, Object* target);

// A class by "Namespace.Name" or "Namespace.Name, Assembly[, Version=...]".
// Without an assembly part every image is searched, the core library first.
// Null when nothing matches; never raises.
Class* TypeFromName(const char* name);

// Whether the class is one of the core library's primitive number, boolean
// or character types.
bool ClassIsPrimitive(const Class* klass);

// A delegate of `delegateClass` bound to (target, method). A method whose
// parameters or result do not fit the delegate's Invoke, an instance method
// without a fitting target, or a null method raises System.ArgumentException.
ManagedDelegate* DelegateCreate(Class* delegateClass, Object* target, const Method* method);

// Invokes a method record with object arguments: references pass as they are,
// value-type parameters take a box of exactly their class. By-reference
// (ref/out) parameters take such an argument or null (the default value) and,
// once the call returns, their values are stored back into `arguments` (value
// types in a new box). A wrong count or argument raises
// System.ArgumentException; the method's own exceptions propagate.
Object* MethodInvokeObjects(const Method* method, Object* target, ManagedArray* arguments);

// System.Type members served from the class records.
Ref<Object> Type_GetMethod(Object* self, ManagedString* name, int32_t bindingFlags, Binder* binder,
                           ArrayOf<Ref<Object>>* types, ArrayOf<ParameterModifier>* modifiers, const Method*);
Ref<Object> Type_GetField(Object* self, ManagedString* name, int32_t bindingFlags, const Method*);
Ref<Object> Type_GetMethodByName(Object* self, ManagedString* name, const Method*);
Ref<Object> Type_GetConstructor(Object* self, ArrayOf<Ref<Object>>* types, const Method*);
Ref<Object> Type_get_BaseType(Object* self, const Method*);
bool Type_get_IsPrimitive(Object* self, const Method*);
bool Type_get_IsValueType(Object* self, const Method*);
bool Type_IsAssignableFrom(Object* self, Object* other, const Method*);
bool Type_IsInstanceOfType(Object* self, Object* object, const Method*);
Ref<ManagedString> Type_get_Name(Object* self, const Method*);
Ref<ManagedString> Type_get_Namespace(Object* self, const Method*);
Ref<ManagedString> Type_get_FullName(Object* self, const Method*);
Ref<ManagedString> Type_get_AssemblyQualifiedName(Object* self, const Method*);
Ref<Object> Type_GetType(void*, ManagedString* name, const Method*);
Ref<ManagedDelegate> Delegate_CreateDelegate(void*, Object* type, Object* target, Object* method,
                                             const Method*);
Ref<Object> Delegate_get_Method(ManagedDelegate* self, const Method*);
Ref<Object> Delegate_get_Target(ManagedDelegate* self, const Method*);

// "Namespace.Name, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
const char* ClassGetAssemblyQualifiedName(const Class* klass, char* buffer, size_t capacity);
} // namespace vantor
