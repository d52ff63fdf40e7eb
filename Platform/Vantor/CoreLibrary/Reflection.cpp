/*
 * Lets managed code find types, methods and fields by name, and call methods, read fields or
 * create delegates through reflection objects. Such an object carries a raw pointer to its runtime
 * record in _impl. Lookups turn a type object into its class, search that class and its parents,
 * and wrap the record found; calls take the record back out, check the arguments and hand them to
 * the runtime. Method objects are shared through a locked cache, while field objects are made
 * anew. The class tables bind functions to managed member names.
 */
#include "Platform/Vantor/CoreLibrary/Reflection.h"

#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"

#include "Runtime/Foundation/Threads/Mutex.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantor
{
namespace
{
// Method record -> strong handle of its reflection object. Records live as
// long as the process, so entries are never removed.
struct MethodObjectCache
{
    Mutex mutex;
    std::unordered_map<const Method*, GCHandle> handles;
};

// Built on first use and never deleted, so the cache stays usable while static objects are
// destroyed at exit. The language makes the initialisation of a local static thread-safe.
MethodObjectCache& GetMethodObjectCache()
{
    static MethodObjectCache* cache = new MethodObjectCache();
    return *cache;
}

// The flags must name the method's own kind: without kBindingStatic a static method is passed
// over, and without kBindingInstance an instance method or constructor is.
bool MethodAcceptsStatic(const Method* m, int32_t bindingFlags)
{
    const bool wantInstance = (bindingFlags & kBindingInstance) != 0;
    const bool wantStatic = (bindingFlags & kBindingStatic) != 0;
    return MethodIsStatic(m) ? wantStatic : wantInstance;
}

// Does the parameter accept an argument of class `given`? Value types match
// exactly; references accept derived classes. A by-reference parameter takes
// only a by-reference argument of exactly its class, and the other way round.
bool ParameterAccepts(const Type* parameter, const Class* given, bool givenByRef, bool exact)
{
    if (!parameter || !given || (parameter->byRef != 0) != givenByRef)
        return false;
    if (parameter->klass == given)
        return true;
    // Value types are barred on both sides, so an int does not match an object parameter; that
    // would need boxing, not just a reference to a parent class.
    return !exact && !givenByRef && !ClassIsValueType(parameter->klass) && !ClassIsValueType(given) &&
           ClassIsSubclassOf(given, parameter->klass);
}

// Types given as classes carry no by-reference form, so methods with ref/out
// parameters never match them.
bool ParametersMatch(const Method* m, const Class* const* types, int32_t count, bool exact)
{
    if (m->parameterCount != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!ParameterAccepts(m->parameters[i], types[i], false, exact))
            return false;
    return true;
}

// Turns a managed type object into its class or raises, so callers can use the result without a
// null test. Null raises a null reference, and an object that is no type raises an invalid cast.
Class* TypeObjectClass(Object* type)
{
    if (!type)
        RaiseNullReference();
    Class* klass = ClassFromSystemType(type);
    if (!klass)
        RaiseInvalidCastException(type->klass, ClassOf<RuntimeType>());
    return klass;
}

// The classes of an array of System.Type objects; a null entry raises
// System.ArgumentNullException.
std::vector<const Class*> ClassesOfTypeArray(ArrayOf<Ref<Object>>* types)
{
    std::vector<const Class*> classes;
    const uint32_t count = ArrayGetLength(types);
    classes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Object* t = types->Elements()[i].ptr;
        if (!t)
            RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: types");
        classes.push_back(TypeObjectClass(t));
    }
    return classes;
}

// A by-reference result goes back into the argument array: an array of a
// narrower element class (a string[] passed as object[]) cannot hold it.
void RequireWritableBack(ManagedArray* arguments, const Class* parameter)
{
    const Class* element = arguments->klass->elementClass;
    // The parameter's class must fit the element class, whatever value is stored now: a ref string
    // fits an object[], but a ref object does not fit a string[]. The check comes before the call,
    // so no callee runs whose result could not be stored.
    if (element && !ClassIsSubclassOf(parameter, element))
        RaiseArgumentException("Object of type '%s' cannot be stored in the argument array.",
                               parameter->name);
}

// Valid only for objects whose _impl points to a Method record; FieldInfo keeps a Field record
// there.
const Method* ImplOf(MethodBase* self)
{
    return static_cast<const Method*>(Ref<MethodBase>(self)->_impl);
}

Ref<ManagedString> MethodBase_get_Name(MethodBase* self, const Method*)
{
    return StringNew(ImplOf(self)->name);
}
Ref<Object> MethodBase_get_DeclaringType(MethodBase* self, const Method*)
{
    return ClassGetSystemType(ImplOf(self)->klass);
}
bool MethodBase_get_IsStatic(MethodBase* self, const Method*)
{
    return MethodIsStatic(ImplOf(self));
}
Ref<ArrayOf<Ref<ParameterInfo>>> MethodBase_GetParameters(MethodBase* self, const Method*)
{
    Ref<MethodBase> method(self);
    const Method* m = ImplOf(self);
    // The array and its entries are built on each call, so a caller that changes them affects
    // nobody else. The entries share the method object as their member, and positions count from
    // 0.
    Ref<ArrayOf<Ref<ParameterInfo>>> parameters = ArrayOf<Ref<ParameterInfo>>::New(m->parameterCount);
    for (uint16_t i = 0; i < m->parameterCount; ++i)
    {
        ParameterInfo* p = New<ParameterInfo>();
        p->_parameterType = ClassGetSystemType(m->parameters[i]->klass);
        p->_member = method;
        p->_position = i;
        parameters->Elements()[i] = p;
    }
    return parameters;
}
Ref<Object> MethodBase_Invoke(MethodBase* self, Object* target, ArrayOf<Ref<Object>>* arguments,
                              const Method*)
{
    return MethodInvokeObjects(ImplOf(self), target, arguments);
}
Ref<Object> MethodInfo_get_ReturnType(MethodInfo* self, const Method*)
{
    return ClassGetSystemType(ImplOf(self)->returnType->klass);
}
Ref<Object> ConstructorInfo_Invoke(ConstructorInfo* self, ArrayOf<Ref<Object>>* arguments, const Method*)
{
    // The constructor runs on a fresh object, and that object is returned; the result of the
    // invocation itself is ignored. If the constructor raises, the new object is not handed out.
    const Method* ctor = ImplOf(self);
    Object* object = ObjectNewOrThrow(ctor->klass);
    MethodInvokeObjects(ctor, object, arguments);
    return object;
}
Ref<Object> ParameterInfo_get_ParameterType(ParameterInfo* self, const Method*)
{
    return Ref<ParameterInfo>(self)->_parameterType;
}
int32_t ParameterInfo_get_Position(ParameterInfo* self, const Method*)
{
    return Ref<ParameterInfo>(self)->_position;
}
Ref<MethodBase> ParameterInfo_get_Member(ParameterInfo* self, const Method*)
{
    return Ref<ParameterInfo>(self)->_member;
}
} // namespace

// Repeated calls with one method return the cached object, so managed code can compare method
// objects by reference. The strong handle keeps the object alive when nothing else refers to it.
// The lock is held across the allocation, or two threads could each build an object for the same
// method.
MethodBase* MethodGetObject(const Method* method)
{
    if (!method)
        return nullptr;
    MethodObjectCache& cache = GetMethodObjectCache();
    Mutex::AutoLock lock(cache.mutex);
    auto found = cache.handles.find(method);
    if (found != cache.handles.end())
        return static_cast<MethodBase*>(HandleGetTarget(found->second));
    const bool isCtor = std::strcmp(method->name, ".ctor") == 0;
    MethodBase* object =
        static_cast<MethodBase*>(AllocateObject(isCtor ? ClassOf<ConstructorInfo>() : ClassOf<MethodInfo>()));
    object->_impl = const_cast<Method*>(method);
    // Without a handle the object is not cached: the next call builds another rather than reading null.
    if (const GCHandle handle = HandleNew(object, kHandleStrong))
        cache.handles.emplace(method, handle);
    return object;
}

// Searches from the class up through its parents and returns the first match, so a field hides one
// of the same name further up. The flags need one bit for static or instance and one for public or
// non-public; with either choice missing, nothing is found.
const Field* FindFieldByFlags(const Class* klass, const char* name, int32_t bindingFlags)
{
    for (const Class* k = klass; k; k = k->parent)
    {
        const bool declaring = k == klass;
        if (!declaring && (bindingFlags & kBindingDeclaredOnly))
            break;
        for (uint32_t i = 0; i < k->fieldCount; ++i)
        {
            const Field& field = k->fields[i];
            if (std::strcmp(field.name, name) != 0)
                continue;
            const bool isStatic = (field.flags & kFieldStatic) != 0;
            const bool isPublic = (field.flags & 0x7) == kFieldPublic;
            if (!(bindingFlags & (isStatic ? kBindingStatic : kBindingInstance)))
                continue;
            if (!(bindingFlags & (isPublic ? kBindingPublic : kBindingNonPublic)))
                continue;
            // A private field is found only on the class the search starts from, even with
            // kBindingNonPublic set.
            if (!declaring && (field.flags & 0x7) == kFieldPrivate)
                continue;
            return &field;
        }
    }
    return nullptr;
}

// Field objects are not cached: two calls for one field give two objects, which therefore differ
// by reference.
FieldInfo* FieldGetObject(const Field* field)
{
    if (!field)
        return nullptr;
    FieldInfo* object = static_cast<FieldInfo*>(AllocateObject(ClassOf<FieldInfo>()));
    object->_impl = const_cast<Field*>(field);
    return object;
}

// Value-type fields come back boxed, reference fields as the reference itself, which may be null.
// An instance field needs a target whose class is or derives from the declaring class; for a
// static field the target is ignored.
Object* FieldGetValue(const Field* field, Object* target)
{
    const char* storage = nullptr;
    if (field->flags & kFieldStatic)
    {
        // Initialisation has to come first, since the class's static constructor may set the value
        // being read.
        EnsureClassInitialized(field->parent);
        storage = static_cast<const char*>(field->staticAddress);
    }
    else
    {
        if (!target)
            RaiseByClass(ClassOf<TargetException>(), "Non-static field requires a target.");
        if (!ClassIsSubclassOf(target->klass, field->parent))
            RaiseByClass(ClassOf<ArgumentException>(), "Field is not defined on the target's type.");
        storage = reinterpret_cast<const char*>(target) + field->offset;
    }
    Class* type = field->type->klass;
    if (ClassIsValueType(type))
        return BoxValue(type, storage);
    return *reinterpret_cast<Object* const*>(storage);
}

// Null stands both for a missing object and for one that is not a method. The class test must
// precede the cast, because the memory of another object would be read as a MethodBase.
const Method* MethodFromObject(const Object* methodObject)
{
    if (!methodObject || !ClassIsSubclassOf(methodObject->klass, ClassOf<MethodBase>()))
        return nullptr;
    return static_cast<const Method*>(static_cast<const MethodBase*>(methodObject)->_impl);
}

// Two passes run over the chain of classes, first for parameters of exactly the given classes,
// then for assignable ones. For one string argument, M(string) in a parent is therefore chosen
// before M(object) in the class itself. Within a pass the most derived class and the earliest
// record win.
const Method* FindMethodByTypes(const Class* klass, const char* name, int32_t bindingFlags,
                                const Class* const* types, int32_t typeCount)
{
    if (!klass || !name)
        return nullptr;
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool exact = pass == 0;
        for (const Class* k = klass; k; k = k->parent)
        {
            for (uint32_t i = 0; i < k->methodCount; ++i)
            {
                const Method* m = k->methods[i];
                if (std::strcmp(m->name, name) != 0 || !MethodAcceptsStatic(m, bindingFlags))
                    continue;
                // Without types the name and the static or instance flag suffice, so the first
                // such method is returned whatever its parameters.
                if (!types || ParametersMatch(m, types, typeCount, exact))
                    return m;
            }
            if (bindingFlags & kBindingDeclaredOnly)
                break;
        }
        if (!types)
            break;
    }
    return nullptr;
}

// Enums are excluded although they are value types over an integer. The range test relies on the
// element types from boolean to R8 being numbered consecutively; the native-size integers are
// tested on their own.
bool ClassIsPrimitive(const Class* klass)
{
    if (!klass || !ClassIsValueType(klass) || ClassIsEnum(klass))
        return false;
    const ElementType e = TypeGetElementType(&klass->byValue);
    return (e >= kElementBoolean && e <= kElementR8) || e == kElementI || e == kElementU;
}

// Ignores whatever follows a second comma, so it can read the text of
// ClassGetAssemblyQualifiedName. "System.Random, Core, Culture=neutral" gives the namespace
// System, the name Random and the assembly Core. Returns null when nothing matches.
Class* TypeFromName(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // Split "Namespace.Name, Assembly, ..." into the full name and the assembly.
    const char* comma = std::strchr(name, ',');
    std::string fullName(name, comma ? static_cast<size_t>(comma - name) : std::strlen(name));
    while (!fullName.empty() && fullName.back() == ' ')
        fullName.pop_back();
    std::string assembly;
    if (comma)
    {
        const char* start = comma + 1;
        while (*start == ' ')
            ++start;
        const char* end = std::strchr(start, ',');
        assembly.assign(start, end ? static_cast<size_t>(end - start) : std::strlen(start));
        while (!assembly.empty() && assembly.back() == ' ')
            assembly.pop_back();
    }
    // The last dot ends the namespace, which may contain dots itself. A name without one has an
    // empty namespace, and a name that ends in a dot is refused below.
    const size_t dot = fullName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    if (shortName.empty())
        return nullptr;
    const uint32_t imageCount = GetImageCount();
    for (uint32_t i = 0; i < imageCount; ++i)
    {
        const Image* image = GetImage(i);
        // Without an assembly the images are searched in their order and the first match wins; a
        // given assembly must match exactly, including case.
        if (!assembly.empty() && std::strcmp(image->assemblyName, assembly.c_str()) != 0)
            continue;
        if (Class* klass = ClassFromName(image, nameSpace.c_str(), shortName.c_str()))
            return klass;
    }
    return nullptr;
}

// Returns the caller's buffer so that the call can be used as an argument. Text longer than the
// capacity is cut short, and a class without an image gets an empty assembly name.
const char* ClassGetAssemblyQualifiedName(const Class* klass, char* buffer, size_t capacity)
{
    char fullName[512];
    ClassGetFullName(klass, fullName, sizeof(fullName));
    const char* assembly = klass && klass->image ? klass->image->assemblyName : "";
    std::snprintf(buffer, capacity, "%s, %s, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", fullName,
                  assembly);
    return buffer;
}

// Binds a method to a delegate class after comparing it with that class's Invoke method. Any
// mismatch raises an argument exception, so DelegateNew is reached only with a method that fits.
ManagedDelegate* DelegateCreate(Class* delegateClass, Object* target, const Method* method)
{
    if (!delegateClass || !ClassIsSubclassOf(delegateClass, ClassOf<ManagedDelegate>()))
        RaiseArgumentException("Type must derive from Delegate.");
    if (!method)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: method");
    const Method* invoke =
        FindMethod(delegateClass, "Invoke", -1, kSearchInstanceOnly | kSearchThisClassOnly);
    if (!invoke)
        RaiseArgumentException("Type must derive from Delegate.");
    // A static method may take the target as its first argument (a closed delegate).
    const bool closedStatic =
        MethodIsStatic(method) && target && method->parameterCount == invoke->parameterCount + 1;
    // With a closed static method the target fills parameter 0, so the others shift by one: for
    // Invoke(int) and a static M(string, int), parameter 1 is compared with Invoke's parameter 0,
    // and the target must be a string.
    const uint32_t offset = closedStatic ? 1 : 0;
    // Return classes must be identical, while reference parameters may be wider: a method taking
    // object fits an Invoke that passes a string.
    bool fits = method->parameterCount == invoke->parameterCount + offset &&
                method->returnType->klass == invoke->returnType->klass;
    for (uint32_t i = 0; fits && i < invoke->parameterCount; ++i)
        fits = ParameterAccepts(method->parameters[i + offset], invoke->parameters[i]->klass,
                                invoke->parameters[i]->byRef != 0, false);
    if (fits && closedStatic)
        fits = ParameterAccepts(method->parameters[0], target->klass, false, false);
    if (fits && !MethodIsStatic(method))
        fits = target && ClassIsSubclassOf(target->klass, method->klass);
    if (!fits)
        RaiseArgumentException("method arguments are incompatible");
    return DelegateNew(delegateClass, target, method);
}

// Calls a method with its arguments given as objects in an array. Count, target and argument
// classes are checked before the call, and a mismatch raises; args then holds one pointer per
// parameter for RuntimeInvoke.
Object* MethodInvokeObjects(const Method* method, Object* target, ManagedArray* arguments)
{
    if (!method)
        RaiseNullReference();
    const uint32_t count = ArrayGetLength(arguments);
    if (count != method->parameterCount)
        RaiseByClass(ClassOf<TargetParameterCountException>(),
                     "Number of parameters specified does not match the expected number.");
    if (!MethodIsStatic(method))
    {
        if (!target)
            RaiseByClass(ClassOf<TargetException>(), "Non-static method requires a target.");
        if (!ClassIsSubclassOf(target->klass, method->klass))
            RaiseByClass(ClassOf<TargetException>(), "Object does not match target type.");
    }
    // By-reference parameters get a slot of their own per call: value types a
    // fresh box whose data the callee writes, references an element of `slots`
    // (a managed array, so the collector sees what the callee stores there).
    // After the call each slot goes back into `arguments`; a failed call leaves
    // `arguments` as it was.
    Ref<ArrayOf<Ref<Object>>> slots;
    // The loop ends as soon as slots exists, so at most one array is made, and none when no
    // parameter is by reference.
    for (uint32_t i = 0; i < count && !slots.ptr; ++i)
        if (method->parameters[i]->byRef)
            slots = ArrayOf<Ref<Object>>::New(count);
    // What an entry holds depends on the parameter: a pointer to the data inside a box for a value
    // type, the object itself for a reference, and the address of a slot for a by-reference
    // reference.
    std::vector<void*> args(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Object* argument = ArrayGetReference(arguments, static_cast<int32_t>(i));
        const Type* type = method->parameters[i];
        Class* parameter = type->klass;
        if (ClassIsValueType(parameter))
        {
            // A null argument for a by-reference value is its default value.
            if (type->byRef ? argument && argument->klass != parameter
                            : !argument || argument->klass != parameter)
                RaiseArgumentException("Object of type '%s' cannot be converted to the parameter type.",
                                       argument ? argument->klass->name : "null");
            if (type->byRef)
            {
                RequireWritableBack(arguments, parameter);
                // The value is copied into a new box so that the callee does not write into the
                // caller's box, which other references may share.
                Object* box =
                    argument ? BoxValue(parameter, Unbox(argument, parameter)) : ObjectNewOrThrow(parameter);
                slots->Elements()[i] = box;
                args[i] = Unbox(box, parameter);
            }
            else
            {
                args[i] = Unbox(argument, parameter);
            }
        }
        else
        {
            if (argument && !ClassIsSubclassOf(argument->klass, parameter))
                RaiseArgumentException("Object of type '%s' cannot be converted to the parameter type.",
                                       argument->klass->name);
            if (type->byRef)
            {
                RequireWritableBack(arguments, parameter);
                slots->Elements()[i] = argument;
                // The callee gets the address of the slot and replaces the reference there, so the
                // argument array stays unchanged until the call has succeeded.
                args[i] = &slots->Elements()[i].ptr;
            }
            else
            {
                args[i] = argument;
            }
        }
    }
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(method, target, args.data(), &exception);
    if (exception)
        Rethrow(exception);
    // Only by-reference positions are written back; the other entries of slots were never filled
    // and would overwrite arguments with null.
    for (uint32_t i = 0; slots.ptr && i < count; ++i)
        if (method->parameters[i]->byRef)
            ArraySetReference(arguments, static_cast<int32_t>(i), slots->Elements()[i].ptr);
    return result;
}

// The binder and the parameter modifiers are accepted but have no effect. Null types search by
// name and flags alone.
Ref<Object> Type_GetMethod(Object* self, ManagedString* name, int32_t bindingFlags, Binder*,
                           ArrayOf<Ref<Object>>* types, ArrayOf<ParameterModifier>*, const Method*)
{
    Class* klass = TypeObjectClass(self);
    if (!name)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: name");
    char nameUtf8[512];
    StringToUtf8(name, nameUtf8, sizeof(nameUtf8));
    if (!types)
        return MethodGetObject(FindMethodByTypes(klass, nameUtf8, bindingFlags, nullptr, 0));
    std::vector<const Class*> classes = ClassesOfTypeArray(types);
    return MethodGetObject(FindMethodByTypes(klass, nameUtf8, bindingFlags, classes.data(),
                                             static_cast<int32_t>(classes.size())));
}

Ref<Object> Type_GetField(Object* self, ManagedString* name, int32_t bindingFlags, const Method*)
{
    Class* klass = TypeObjectClass(self);
    if (!name)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: name");
    char nameUtf8[512];
    StringToUtf8(name, nameUtf8, sizeof(nameUtf8));
    return FieldGetObject(FindFieldByFlags(klass, nameUtf8, bindingFlags));
}

Ref<Object> Type_GetMethodByName(Object* self, ManagedString* name, const Method* m)
{
    return Type_GetMethod(self, name, kBindingInstance | kBindingStatic | kBindingPublic, nullptr, nullptr,
                          nullptr, m);
}

Ref<Object> Type_GetConstructor(Object* self, ArrayOf<Ref<Object>>* types, const Method*)
{
    Class* klass = TypeObjectClass(self);
    std::vector<const Class*> classes = ClassesOfTypeArray(types);
    // Constructors are not inherited, so the search stops at the class itself; without
    // kBindingDeclaredOnly a parent's constructor could be returned for it.
    return MethodGetObject(FindMethodByTypes(klass, ".ctor", kBindingInstance | kBindingDeclaredOnly,
                                             classes.data(), static_cast<int32_t>(classes.size())));
}

Ref<Object> Type_get_BaseType(Object* self, const Method*)
{
    return ClassGetSystemType(TypeObjectClass(self)->parent);
}

bool Type_get_IsPrimitive(Object* self, const Method*)
{
    return ClassIsPrimitive(TypeObjectClass(self));
}

bool Type_get_IsValueType(Object* self, const Method*)
{
    return ClassIsValueType(TypeObjectClass(self));
}

bool Type_IsAssignableFrom(Object* self, Object* other, const Method*)
{
    Class* klass = TypeObjectClass(self);
    // An argument that is not a type object gives false, whereas self must be one or the call
    // raises.
    Class* from = ClassFromSystemType(other);
    return from && ClassIsSubclassOf(from, klass);
}

bool Type_IsInstanceOfType(Object* self, Object* object, const Method*)
{
    Class* klass = TypeObjectClass(self);
    return object && ClassIsSubclassOf(object->klass, klass);
}

Ref<ManagedString> Type_get_Name(Object* self, const Method*)
{
    return StringNew(TypeObjectClass(self)->name);
}

Ref<ManagedString> Type_get_Namespace(Object* self, const Method*)
{
    return StringNew(TypeObjectClass(self)->nameSpace);
}

Ref<ManagedString> Type_get_FullName(Object* self, const Method*)
{
    char name[512];
    return StringNew(ClassGetFullName(TypeObjectClass(self), name, sizeof(name)));
}

Ref<ManagedString> Type_get_AssemblyQualifiedName(Object* self, const Method*)
{
    char name[768];
    return StringNew(ClassGetAssemblyQualifiedName(TypeObjectClass(self), name, sizeof(name)));
}

Ref<Object> Type_GetType(void*, ManagedString* name, const Method*)
{
    if (!name)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: typeName");
    char nameUtf8[768];
    StringToUtf8(name, nameUtf8, sizeof(nameUtf8));
    return ClassGetSystemType(TypeFromName(nameUtf8));
}

Ref<ManagedDelegate> Delegate_CreateDelegate(void*, Object* type, Object* target, Object* method,
                                             const Method*)
{
    if (!type)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: type");
    // A method object of the wrong kind becomes null in MethodFromObject, so DelegateCreate
    // reports it as a missing method rather than as a bad cast.
    return DelegateCreate(TypeObjectClass(type), target, MethodFromObject(method));
}

Ref<Object> Delegate_get_Method(ManagedDelegate* self, const Method*)
{
    return MethodGetObject(Ref<ManagedDelegate>(self)->method);
}

Ref<Object> Delegate_get_Target(ManagedDelegate* self, const Method*)
{
    return Ref<ManagedDelegate>(self)->target;
}

// MemberInfo adds no members; it is the common parent of methods and fields. MethodBase below it
// carries _impl and the members that MethodInfo and ConstructorInfo inherit.
VANTOR_CLASS_BEGIN(MemberInfo, "System.Reflection", "MemberInfo", Object, kTypePublic | kTypeAbstract)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MethodBase, "System.Reflection", "MethodBase", MemberInfo, kTypePublic | kTypeAbstract)
VANTOR_FIELD(_impl, kFieldPrivate)
VANTOR_METHOD("get_Name", &MethodBase_get_Name)
VANTOR_METHOD("get_DeclaringType", &MethodBase_get_DeclaringType)
VANTOR_METHOD("get_IsStatic", &MethodBase_get_IsStatic)
VANTOR_METHOD("GetParameters", &MethodBase_GetParameters)
VANTOR_METHOD("Invoke", &MethodBase_Invoke)
VANTOR_CLASS_END()

namespace
{
Ref<Object> FieldInfo_GetValue(FieldInfo* self, Object* target, const Method*)
{
    return FieldGetValue(static_cast<const Field*>(Ref<FieldInfo>(self)->_impl), target);
}
Ref<ManagedString> FieldInfo_get_Name(FieldInfo* self, const Method*)
{
    return StringNew(static_cast<const Field*>(Ref<FieldInfo>(self)->_impl)->name);
}
} // namespace

// FieldInfo derives from MemberInfo rather than MethodBase, which makes MethodFromObject refuse it
// and keeps its Field record from being taken for a method.
VANTOR_CLASS_BEGIN(FieldInfo, "System.Reflection", "FieldInfo", MemberInfo, kTypePublic | kTypeAbstract)
VANTOR_FIELD(_impl, kFieldPrivate)
VANTOR_METHOD("get_Name", &FieldInfo_get_Name)
VANTOR_METHOD("GetValue", &FieldInfo_GetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MethodInfo, "System.Reflection", "MethodInfo", MethodBase, kTypePublic)
VANTOR_METHOD("get_ReturnType", &MethodInfo_get_ReturnType)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ConstructorInfo, "System.Reflection", "ConstructorInfo", MethodBase, kTypePublic)
VANTOR_METHOD("Invoke", &ConstructorInfo_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ParameterInfo, "System.Reflection", "ParameterInfo", Object, kTypePublic)
VANTOR_FIELD(_parameterType, kFieldPrivate)
VANTOR_FIELD(_member, kFieldPrivate)
VANTOR_FIELD(_position, kFieldPrivate)
VANTOR_METHOD("get_ParameterType", &ParameterInfo_get_ParameterType)
VANTOR_METHOD("get_Position", &ParameterInfo_get_Position)
VANTOR_METHOD("get_Member", &ParameterInfo_get_Member)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Binder, "System.Reflection", "Binder", Object, kTypePublic | kTypeAbstract)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ParameterModifier, "System.Reflection", "ParameterModifier", ValueType, kTypePublic)
VANTOR_FIELD(_byRef, kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TargetException, "System.Reflection", "TargetException", Exception, kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TargetParameterCountException, "System.Reflection", "TargetParameterCountException",
                   Exception, kTypePublic)
VANTOR_CLASS_END()
} // namespace vantor
