#pragma once
// Class records: registration next to each C++ definition, C++-type to class
// mapping, the uniform invoker, and look-ups over the records.
//
// A managed class is described once, in one macro block next to its C++
// definition:
//
//   struct Car : vantor::Object
//   {
//       VANTOR_DECLARE_CLASS(Car);
//       int32_t gear;
//       vantor::Ref<vantor::ManagedString> name;
//       static vantor::Ref<Car> s_Current;
//   };
//   VANTOR_CLASS_BEGIN(Car, "Game", "Car", vantor::Object, kTypeSerializable)
//       VANTOR_FIELD(gear, kFieldPublic)
//       VANTOR_FIELD(name, kFieldPrivate) VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
//       VANTOR_STATIC_FIELD(s_Current, kFieldPublic)
//       VANTOR_METHOD(".ctor", &Car_ctor)
//       VANTOR_VIRTUAL_METHOD("Drive", &Car_Drive)
//   VANTOR_CLASS_END()
//
// and listed in its image's registration list (RegisterImage). Reflection,
// serialization, invocation and the metadata file all read these records.
//
// Converted methods take the receiver (or a null leading argument for static
// methods) first and their own method record last:
//   int32_t Car_Drive(Car* self, float throttle, const vantor::Method* method);

#include "Platform/Vantor/VantorRef.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vantor
{
using DescribeFn = void (*)(ClassBuilder&);
using ClassGetter = Class* (*)();

Object* BoxValue(Class* klass, const void* value);

template <class T> struct EnumSlot; // specialised by VANTOR_DECLARE_ENUM

template <class T>
concept ManagedClassType = requires
{
    typename T::VantorSelf;
}
&&std::is_same_v<typename T::VantorSelf, T>;

// A class declared with VANTOR_DECLARE_CLASS that derives from a generic instance: it inherits the
// instance's VantorInstantiate but has a record of its own.
template <class T>
concept DerivesFromGenericInstance = requires
{
    typename T::VantorGenericSelf;
}
&&!std::is_same_v<typename T::VantorGenericSelf, typename T::VantorSelf>;

template <class T> inline Class* ClassOf()
{
    if constexpr (std::is_enum_v<T>)
        return EnumSlot<T>::s_VantorClass;
    else if constexpr (requires { T::VantorInstantiate(); } && !DerivesFromGenericInstance<T>)
        return T::VantorInstantiate();
    else
    {
        static_assert(ManagedClassType<T>, "the type does not declare VANTOR_DECLARE_CLASS");
        return T::s_VantorClass;
    }
}

enum class TypeKind : uint8_t
{
    Void,
    Value,     // numbers, value structs, enums: passed by value
    Reference, // managed object references
    ByRef,     // address of a value (ref/out parameters)
};

Class* CorePrimitiveClass(ElementType code);

template <ElementType Code, class T> struct PrimitiveTraits
{
    static constexpr TypeKind kKind = TypeKind::Value;
    static Class* Get() { return CorePrimitiveClass(Code); }
    static T FromArg(void* p) { return *static_cast<T*>(p); }
    static Object* ToResult(const T& v) { return BoxValue(Get(), &v); }
};

template <class T> struct TypeTraits
{
    static_assert(std::is_enum_v<T> || ManagedClassType<T>, "not a managed type");
    static constexpr TypeKind kKind =
        (std::is_enum_v<T> || !std::is_base_of_v<Object, T>) ? TypeKind::Value : TypeKind::Reference;
    static_assert(kKind == TypeKind::Value, "managed objects are used through pointers or Ref<T>");
    static Class* Get() { return ClassOf<T>(); }
    static T FromArg(void* p) { return *static_cast<T*>(p); }
    static Object* ToResult(const T& v) { return BoxValue(Get(), &v); }
};

template <> struct TypeTraits<void>
{
    static constexpr TypeKind kKind = TypeKind::Void;
    static Class* Get() { return CorePrimitiveClass(kElementVoid); }
};
template <> struct TypeTraits<bool> : PrimitiveTraits<kElementBoolean, bool>
{
};
template <> struct TypeTraits<char16_t> : PrimitiveTraits<kElementChar, char16_t>
{
};
template <> struct TypeTraits<int8_t> : PrimitiveTraits<kElementI1, int8_t>
{
};
template <> struct TypeTraits<uint8_t> : PrimitiveTraits<kElementU1, uint8_t>
{
};
template <> struct TypeTraits<int16_t> : PrimitiveTraits<kElementI2, int16_t>
{
};
template <> struct TypeTraits<uint16_t> : PrimitiveTraits<kElementU2, uint16_t>
{
};
template <> struct TypeTraits<int32_t> : PrimitiveTraits<kElementI4, int32_t>
{
};
template <> struct TypeTraits<uint32_t> : PrimitiveTraits<kElementU4, uint32_t>
{
};
template <> struct TypeTraits<int64_t> : PrimitiveTraits<kElementI8, int64_t>
{
};
template <> struct TypeTraits<uint64_t> : PrimitiveTraits<kElementU8, uint64_t>
{
};
template <> struct TypeTraits<float> : PrimitiveTraits<kElementR4, float>
{
};
template <> struct TypeTraits<double> : PrimitiveTraits<kElementR8, double>
{
};
template <> struct TypeTraits<void*> : PrimitiveTraits<kElementI, void*>
{
};

template <class X> struct TypeTraits<Ref<X>>
{
    static constexpr TypeKind kKind = TypeKind::Reference;
    static Class* Get() { return ClassOf<X>(); }
    static Ref<X> FromArg(void* p) { return Ref<X>(static_cast<X*>(p)); }
    static Object* ToResult(const Ref<X>& v) { return reinterpret_cast<Object*>(v.ptr); }
};

template <class X> struct TypeTraits<X*>
{
    static constexpr bool kReference = ManagedClassType<X> && std::is_base_of_v<Object, X>;
    static constexpr TypeKind kKind = kReference ? TypeKind::Reference : TypeKind::ByRef;
    static Class* Get()
    {
        if constexpr (kReference)
            return ClassOf<X>();
        else
            return TypeTraits<std::remove_cv_t<X>>::Get();
    }
    static X* FromArg(void* p) { return static_cast<X*>(p); }
    static Object* ToResult(X* v)
    {
        static_assert(kReference, "by-reference results are not supported");
        return reinterpret_cast<Object*>(v);
    }
};

// Everything a class description hands to the builder.
struct FieldDescription
{
    const char* name;
    ClassGetter type;
    TypeKind kind;
    int32_t offset;
    void* staticAddress;
    uint16_t flags;
};

struct MethodDescription
{
    const char* name;
    void* code;
    Invoker invoker;
    void* virtualEntry; // Method::virtualEntry
    const void* signature;
    ClassGetter returnType;
    const ClassGetter* parameterTypes;
    const TypeKind* parameterKinds;
    uint16_t parameterCount;
    uint16_t flags;
    const Method** recordOut;
};

class ClassBuilder
{
public:
    struct Pending;
    explicit ClassBuilder(Pending* pending) : m_Pending(pending) {}

    template <class T>
    void Begin(const char* nameSpace, const char* name, ClassGetter parent, uint32_t typeFlags)
    {
        // A C++ vtable pointer would overwrite the class word, and storage the
        // collector cannot see (std:: containers, strings, functions) would
        // need a destructor that never runs.
        static_assert(!std::is_polymorphic_v<T>,
                      "managed classes use the class record's virtual table, not C++ virtual");
        static_assert(std::is_trivially_destructible_v<T>,
                      "managed classes hold only references, numbers and value structs");
        constexpr bool isValue = std::is_enum_v<T> || !std::is_base_of_v<Object, T>;
        Class** slot;
        if constexpr (std::is_enum_v<T>)
            slot = &EnumSlot<T>::s_VantorClass;
        else
            slot = &T::s_VantorClass;
        BeginRecord(slot, nameSpace, name, parent, typeFlags, isValue,
                    isValue ? static_cast<uint32_t>(16 + sizeof(T)) : static_cast<uint32_t>(sizeof(T)));
    }

    template <class F> void InstanceField(const char* name, size_t cppOffset, uint16_t flags)
    {
        AddField({name, &TypeTraits<F>::Get, TypeTraits<F>::kKind, static_cast<int32_t>(cppOffset), nullptr,
                  flags});
    }
    template <class F> void StaticField(const char* name, F* address, uint16_t flags)
    {
        AddField({name, &TypeTraits<F>::Get, TypeTraits<F>::kKind, 0, address,
                  static_cast<uint16_t>(flags | kFieldStatic)});
    }

    void BeginRecord(Class** slot, const char* nameSpace, const char* name, ClassGetter parent,
                     uint32_t typeFlags, bool isValueType, uint32_t instanceSize);
    void AddField(const FieldDescription& field);
    void AddMethod(const MethodDescription& method);
    void AddInterface(ClassGetter interfaceClass);
    void AddClassAttribute(ClassGetter attributeClass, const char* text);
    void AddFieldAttribute(ClassGetter attributeClass, const char* text);
    void AddMethodAttribute(ClassGetter attributeClass, const char* text);
    // Constructor arguments of the attribute added last (VantorAttributes.h).
    void SetLastAttributeArguments(const AttributeArgument* arguments, uint32_t count);
    // Enum underlying type, or the element class of a class that stands for one.
    void SetElementClass(ClassGetter elementClass);
    // The first type argument of a generic instance (Class::genericArgument).
    void SetGenericArgument(ClassGetter argument);
    void SetRuntimeFlags(uint32_t flags);
    void SetElementType(ElementType code);

private:
    Pending* m_Pending;
};

namespace detail
{
template <class F> struct FunctionSignature;
template <class R, class S, class... Rest> struct FunctionSignature<R (*)(S, Rest...)>
{
    using Return = R;
    using Self = S;
    using Tail = std::tuple<Rest...>;
    static constexpr size_t kParameterCount = sizeof...(Rest) - 1;
    static_assert(sizeof...(Rest) >= 1, "a converted method takes its method record last");
    static_assert(std::is_same_v<std::tuple_element_t<sizeof...(Rest) - 1, Tail>, const Method*>,
                  "a converted method takes its method record last");
};

template <class Sig, size_t... I> constexpr auto ParameterGetters(std::index_sequence<I...>)
{
    return std::array<ClassGetter, sizeof...(I) + 1>{
        &TypeTraits<std::tuple_element_t<I, typename Sig::Tail>>::Get..., nullptr};
}
template <class Sig, size_t... I> constexpr auto ParameterKinds(std::index_sequence<I...>)
{
    return std::array<TypeKind, sizeof...(I) + 1>{
        TypeTraits<std::tuple_element_t<I, typename Sig::Tail>>::kKind..., TypeKind::Void};
}

template <class S> inline S SelfFromTarget(void* target, bool isStatic)
{
    if constexpr (std::is_pointer_v<S>)
        return isStatic ? nullptr : static_cast<S>(target);
    else if constexpr (std::is_same_v<S, std::nullptr_t>)
        return nullptr;
    else
        return S(isStatic ? nullptr : static_cast<decltype(RawPtr(std::declval<S>()))>(target));
}

template <auto Fn, bool IsStatic, size_t... I>
inline Object* CallThrough(const Method* method, void* target, void** args, std::index_sequence<I...>)
{
    using Sig = FunctionSignature<decltype(Fn)>;
    using R = typename Sig::Return;
    auto self = SelfFromTarget<typename Sig::Self>(target, IsStatic);
    if constexpr (std::is_void_v<R>)
    {
        Fn(self, TypeTraits<std::tuple_element_t<I, typename Sig::Tail>>::FromArg(args[I])..., method);
        return nullptr;
    }
    else
    {
        return TypeTraits<R>::ToResult(
            Fn(self, TypeTraits<std::tuple_element_t<I, typename Sig::Tail>>::FromArg(args[I])..., method));
    }
}

template <auto Fn, bool IsStatic> Object* InvokeThunk(const Method* method, void* target, void** args)
{
    using Sig = FunctionSignature<decltype(Fn)>;
    return CallThrough<Fn, IsStatic>(method, target, args, std::make_index_sequence<Sig::kParameterCount>());
}

template <auto Fn> struct MethodSlot
{
    static inline const Method* record = nullptr;
};

// How a parameter or result passes through a method's uniform entry: a managed reference, raw or as a
// Ref, of whatever class, passes as Object* (an override may declare its own class or the base's, and
// callers hold either form); everything else as it is.
template <class T, class = void> struct EntryType
{
    using Type = T;
    static T To(T value) { return value; }
    static T From(T value) { return value; }
};
template <> struct EntryType<void>
{
    using Type = void;
};
template <> struct EntryType<std::nullptr_t>
{
    using Type = Object*;
    static Object* To(std::nullptr_t) { return nullptr; }
};
template <class U> struct EntryType<U*, std::enable_if_t<std::is_base_of_v<Object, U>>>
{
    using Type = Object*;
    static Object* To(U* value) { return const_cast<Object*>(static_cast<const Object*>(value)); }
    static U* From(Object* value) { return static_cast<U*>(value); }
};
template <class U> struct EntryType<Ref<U>, std::enable_if_t<std::is_base_of_v<Object, U>>>
{
    using Type = Object*;
    static Object* To(const Ref<U>& value) { return EntryType<U*>::To(value.ptr); }
    static Ref<U> From(Object* value) { return Ref<U>(static_cast<U*>(value)); }
};
template <class T> using EntryTypeOf = typename EntryType<T>::Type;

// One address per entry signature (result, parameters after self, without the method record).
template <class R, class... A> struct SignatureTag
{
    static constexpr char id = 0;
};
template <class R, class... A> constexpr const void* SignatureOf()
{
    return &SignatureTag<EntryTypeOf<R>, EntryTypeOf<A>...>::id;
}

// The uniform entry of Fn: self as void*, the other parameters and the result as EntryType passes them.
// Calling Fn itself through a pointer of another function type (its first parameter is its own class)
// is undefined behaviour.
// A static method's entry has the same shape; its self is ignored.
template <auto Fn, bool IsStatic, class Sig, class Args> struct VirtualEntry;
template <auto Fn, bool IsStatic, class Sig, class... A>
struct VirtualEntry<Fn, IsStatic, Sig, std::tuple<A...>>
{
    using R = typename Sig::Return;
    static EntryTypeOf<R> Call(void* self, EntryTypeOf<A>... args, const Method* method)
    {
        auto typedSelf = SelfFromTarget<typename Sig::Self>(self, IsStatic);
        if constexpr (std::is_void_v<R>)
            Fn(typedSelf, EntryType<A>::From(args)..., method);
        else
            return EntryType<R>::To(Fn(typedSelf, EntryType<A>::From(args)..., method));
    }
    static constexpr const void* kSignature = SignatureOf<R, A...>();
};

// A call whose result and argument types are not the method's declared ones (a fault in the calling
// code): System.ExecutionEngineException, rather than a call through the wrong function type.
[[noreturn]] void RaiseSignatureMismatch(const Method* method);

// Calls the method through its uniform entry, of exactly the type the arguments give; the entry's
// signature must be that one (else RaiseSignatureMismatch). Every typed call of converted code goes
// through here (virtual calls, delegates), never through the method's code with a guessed type.
template <class R, class... A> R CallEntry(const Method* m, void* self, A... args)
{
    if (m->virtualEntry == nullptr || m->signature != SignatureOf<R, A...>())
        RaiseSignatureMismatch(m);
    using Entry = EntryTypeOf<R> (*)(void*, EntryTypeOf<A>..., const Method*);
    const Entry entry = reinterpret_cast<Entry>(m->virtualEntry);
    if constexpr (std::is_void_v<R>)
        entry(self, EntryType<A>::To(args)..., m);
    else
        return EntryType<R>::From(entry(self, EntryType<A>::To(args)..., m));
}

// The tuple's types without the last one (the method record).
template <class Tuple, class Index> struct DropLastOf;
template <class Tuple, size_t... I> struct DropLastOf<Tuple, std::index_sequence<I...>>
{
    using Type = std::tuple<std::tuple_element_t<I, Tuple>...>;
};
template <class Sig>
using DeclaredParameters =
    typename DropLastOf<typename Sig::Tail, std::make_index_sequence<Sig::kParameterCount>>::Type;
template <auto Fn, bool IsStatic>
using VirtualEntryOf = VirtualEntry<Fn, IsStatic, FunctionSignature<decltype(Fn)>,
                                    DeclaredParameters<FunctionSignature<decltype(Fn)>>>;
} // namespace detail

// The record registered for the converted function Fn.
template <auto Fn> inline const Method* MethodOf()
{
    return detail::MethodSlot<Fn>::record;
}

template <auto Fn> inline MethodDescription DescribeMethod(const char* name, uint16_t flags)
{
    using Sig = detail::FunctionSignature<decltype(Fn)>;
    constexpr size_t n = Sig::kParameterCount;
    static constexpr auto getters = detail::ParameterGetters<Sig>(std::make_index_sequence<n>());
    static constexpr auto kinds = detail::ParameterKinds<Sig>(std::make_index_sequence<n>());
    const bool isStatic = (flags & kMethodStatic) != 0;
    return {name,
            reinterpret_cast<void*>(Fn),
            isStatic ? &detail::InvokeThunk<Fn, true> : &detail::InvokeThunk<Fn, false>,
            isStatic ? reinterpret_cast<void*>(&detail::VirtualEntryOf<Fn, true>::Call)
                     : reinterpret_cast<void*>(&detail::VirtualEntryOf<Fn, false>::Call),
            detail::VirtualEntryOf<Fn, false>::kSignature,
            &TypeTraits<typename Sig::Return>::Get,
            getters.data(),
            kinds.data(),
            static_cast<uint16_t>(n),
            flags,
            &detail::MethodSlot<Fn>::record};
}

// An abstract or interface method: a signature without code.
template <class FnType> inline MethodDescription DescribeAbstractMethod(const char* name)
{
    using Sig = detail::FunctionSignature<FnType>;
    constexpr size_t n = Sig::kParameterCount;
    static constexpr auto getters = detail::ParameterGetters<Sig>(std::make_index_sequence<n>());
    static constexpr auto kinds = detail::ParameterKinds<Sig>(std::make_index_sequence<n>());
    return {name,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            &TypeTraits<typename Sig::Return>::Get,
            getters.data(),
            kinds.data(),
            static_cast<uint16_t>(n),
            static_cast<uint16_t>(kMethodVirtual | kMethodAbstract),
            nullptr};
}

// Images: one registration list per image, registered before the runtime
// starts, core library first (the runtime registers it itself).
void RegisterImage(const char* imageName, const DescribeFn* classes, size_t count);
template <size_t N> inline void RegisterImage(const char* imageName, const DescribeFn (&classes)[N])
{
    RegisterImage(imageName, classes, N);
}
// Builds every registered class record once; later calls do nothing.
void BuildClassRecords();
// Builds one class record after start-up (a generic instance): describes,
// links and publishes it in `ready`.
Class* InstantiateClass(Class** slot, std::atomic<Class*>* ready, DescribeFn describe, uint32_t runtimeFlags,
                        ClassGetter genericDefinition);
// The instance of a generic class for the reference type `argument` that shares the code of `shared`
// (the instance built for System.Object): a record of its own, made once per argument, that differs
// from `shared` only in its identity and in carrying `argument`. `shared` itself when it already carries
// that argument; null for null inputs.
Class* InstantiateSharedClass(Class* shared, Class* argument);
uint32_t GetImageCount();
// True once BuildClassRecords ran: images registered from then on are refused.
bool ClassRecordsBuilt();
const Image* GetImage(uint32_t index);
// Held while walking class records that other threads could add to.
void LockClassRegistry();
void UnlockClassRegistry();

const Image* GetCoreLibraryImage();
const Image* FindImage(const char* imageName);
// Look-up in one image only; null when absent.
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name);
// Look-up by image name (e.g. "KavraEngine.dll").
Class* ClassFromName(const char* imageName, const char* nameSpace, const char* name);
// Every class record of an image, in registration order.
uint32_t ImageGetClassCount(const Image* image);
Class* ImageGetClass(const Image* image, uint32_t index);
bool IsClassRecord(const void* pointer);

// True when equal, derived, or implementing `other` as an interface; arrays of
// references convert to arrays of the elements' base classes.
bool ClassIsSubclassOf(const Class* klass, const Class* other);
inline bool ClassIsValueType(const Class* k)
{
    return (k->runtimeFlags & kClassValueType) != 0;
}
inline bool ClassIsEnum(const Class* k)
{
    return (k->runtimeFlags & kClassEnum) != 0;
}
inline bool ClassIsInterface(const Class* k)
{
    return (k->typeFlags & kTypeInterface) != 0 || (k->runtimeFlags & kClassGenericParameter) != 0;
}
inline bool ClassIsAbstract(const Class* k)
{
    return (k->typeFlags & kTypeAbstract) != 0;
}
inline bool ClassIsGeneric(const Class* k)
{
    return (k->runtimeFlags & kClassGenericDefinition) != 0;
}
inline bool ClassIsArray(const Class* k)
{
    return (k->runtimeFlags & kClassArray) != 0;
}
// Bytes a value of the class takes as an element or field; -1 when it has none.
int32_t ClassGetValueSize(const Class* klass);
// "Namespace.Name" (or "Name" in the global namespace) into `buffer`.
const char* ClassGetFullName(const Class* klass, char* buffer, size_t capacity);
// The element-type code of a type descriptor.
inline ElementType TypeGetElementType(const Type* type)
{
    return static_cast<ElementType>(type->elementType);
}
// Enum underlying type; null for classes that are not enums.
const Type* EnumGetUnderlyingType(const Class* klass);

// Search flags for FindMethod: 1 instance only, 2 static only, 4 without
// parameters only (tested only when one of them is set), 8 this class only.
enum MethodSearchFlags : uint32_t
{
    kSearchInstanceOnly = 1,
    kSearchStaticOnly = 2,
    kSearchNoParameters = 4,
    kSearchThisClassOnly = 8,
};
// First declared method (declaration order) matching name, parameter count
// (-1 = any) and flags, then the base classes unless flag 8; null when none.
const Method* FindMethod(const Class* klass, const char* name, int parameterCount, uint32_t flags = 0);
// A field of the class or of its base classes; null when none.
const Field* FindField(const Class* klass, const char* name);
bool ClassHasAttribute(const Class* klass, const Class* attribute);
bool FieldHasAttribute(const Field* field, const Class* attribute);
bool MethodHasAttribute(const Method* method, const Class* attribute);
// First attribute of exactly that class, or null.
const CustomAttribute* FieldGetAttribute(const Field* field, const Class* attribute);
inline bool MethodIsStatic(const Method* m)
{
    return (m->flags & kMethodStatic) != 0;
}
// Parameter type at `index`; null at or past the parameter count.
inline const Type* MethodGetParameterType(const Method* m, uint32_t index)
{
    return index < m->parameterCount ? m->parameters[index] : nullptr;
}

// The implementation the object's class gives for a virtual or interface
// method; a method that is neither virtual nor abstract comes back unchanged.
const Method* ResolveVirtualMethod(const Object* object, const Method* method);

// Runs the class initialiser once (other threads wait for it). A managed
// exception from it propagates as System.TypeInitializationException, and
// again on every later attempt.
void RunClassInitializer(Class* klass);
// Whether the class initialiser has run to its end without an exception.
inline bool ClassIsInitialized(const Class* klass)
{
    return klass->initState.load(std::memory_order_acquire) == 2;
}
inline void EnsureClassInitialized(Class* klass)
{
    if (!ClassIsInitialized(klass))
        RunClassInitializer(klass);
}

// The System.Type object of a class (one per class, kept alive for good).
Object* ClassGetSystemType(Class* klass);
// Null for null and for objects that are not System.Type.
Class* ClassFromSystemType(const Object* type);

} // namespace vantor

#define VANTOR_CLASS_BEGIN(T, NAMESPACE, NAME, PARENT, TYPEFLAGS)                                            \
    void T::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)                                            \
    {                                                                                                        \
        using Self [[maybe_unused]] = T;                                                                     \
        vantorBuilder.Begin<T>(NAMESPACE, NAME, &::vantor::ClassOf<PARENT>, TYPEFLAGS);
#define VANTOR_ROOT_CLASS_BEGIN(T, NAMESPACE, NAME, TYPEFLAGS)                                               \
    void T::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)                                            \
    {                                                                                                        \
        using Self [[maybe_unused]] = T;                                                                     \
        vantorBuilder.Begin<T>(NAMESPACE, NAME, nullptr, TYPEFLAGS);
#define VANTOR_CLASS_END() }

// A class template whose instances are classes of their own (List<T>): each
// instance builds its record on first use from the same description block.
#define VANTOR_DECLARE_GENERIC_CLASS(T, DEFINITION)                                                          \
    VANTOR_DECLARE_CLASS(T);                                                                                 \
    using VantorGenericSelf = T; /* a class deriving from the instance is not the instance */                \
    static inline std::atomic<::vantor::Class*> s_VantorReady{nullptr};                                      \
    static ::vantor::Class* VantorInstantiate()                                                              \
    {                                                                                                        \
        if (::vantor::Class* ready = s_VantorReady.load(std::memory_order_acquire))                          \
            return ready;                                                                                    \
        return ::vantor::InstantiateClass(&s_VantorClass, &s_VantorReady, &VantorDescribe,                   \
                                          ::vantor::kClassGenericInstance, &::vantor::ClassOf<DEFINITION>);  \
    }
// Description block of a class template with one or two type parameters,
// written in its header.
#define VANTOR_GENERIC_CLASS_BEGIN(T, NAMESPACE, NAME, PARENT, TYPEFLAGS)                                    \
    template <class VantorArg> void T<VantorArg>::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)      \
    {                                                                                                        \
        using Self [[maybe_unused]] = T<VantorArg>;                                                          \
        vantorBuilder.Begin<Self>(NAMESPACE, NAME, &::vantor::ClassOf<PARENT>, TYPEFLAGS);
#define VANTOR_GENERIC2_CLASS_BEGIN(T, NAMESPACE, NAME, PARENT, TYPEFLAGS)                                   \
    template <class VantorArg1, class VantorArg2>                                                            \
    void T<VantorArg1, VantorArg2>::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)                    \
    {                                                                                                        \
        using Self [[maybe_unused]] = T<VantorArg1, VantorArg2>;                                             \
        vantorBuilder.Begin<Self>(NAMESPACE, NAME, &::vantor::ClassOf<PARENT>, TYPEFLAGS);

// Enums: VANTOR_DECLARE_ENUM(E) at global scope after the enum, then
// VANTOR_ENUM_BEGIN(E, ns, name) ... VANTOR_CLASS_END().
#define VANTOR_DECLARE_ENUM(E)                                                                               \
    template <> struct vantor::EnumSlot<E>                                                                   \
    {                                                                                                        \
        static inline ::vantor::Class* s_VantorClass = nullptr;                                              \
        static void VantorDescribe(::vantor::ClassBuilder& vantorBuilder);                                   \
    }
#define VANTOR_ENUM_BEGIN(E, NAMESPACE, NAME)                                                                \
    void vantor::EnumSlot<E>::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)                          \
    {                                                                                                        \
        vantorBuilder.Begin<E>(NAMESPACE, NAME, &::vantor::CoreEnumBaseClass, ::vantor::kTypeSealed);        \
        vantorBuilder.SetElementClass(&::vantor::TypeTraits<std::underlying_type_t<E>>::Get);                \
        vantorBuilder.SetRuntimeFlags(::vantor::kClassEnum);

// A member of an enum (inside VANTOR_ENUM_BEGIN): a public literal static field of the enum's own type,
// which System.Enum.Parse (EnumParse) reads by name.
#define VANTOR_ENUM_VALUE(E, NAME)                                                                           \
    {                                                                                                        \
        static const E vantorEnumValue = E::NAME;                                                            \
        vantorBuilder.StaticField(#NAME, const_cast<E*>(&vantorEnumValue),                                   \
                                  ::vantor::kFieldPublic | ::vantor::kFieldLiteral);                         \
    }

#define VANTOR_FIELD(NAME, FLAGS)                                                                            \
    vantorBuilder.InstanceField<decltype(Self::NAME)>(#NAME, VANTOR_OFFSETOF(Self, NAME), FLAGS);
#define VANTOR_STATIC_FIELD(NAME, FLAGS) vantorBuilder.StaticField(#NAME, &Self::NAME, FLAGS);
#define VANTOR_METHOD(NAME, FN) vantorBuilder.AddMethod(::vantor::DescribeMethod<FN>(NAME, 0));
#define VANTOR_STATIC_METHOD(NAME, FN)                                                                       \
    vantorBuilder.AddMethod(::vantor::DescribeMethod<FN>(NAME, ::vantor::kMethodStatic));
#define VANTOR_VIRTUAL_METHOD(NAME, FN)                                                                      \
    vantorBuilder.AddMethod(::vantor::DescribeMethod<FN>(NAME, ::vantor::kMethodVirtual));
#define VANTOR_ABSTRACT_METHOD(NAME, FNTYPE)                                                                 \
    vantorBuilder.AddMethod(::vantor::DescribeAbstractMethod<FNTYPE>(NAME));
#define VANTOR_INTERFACE(I) vantorBuilder.AddInterface(&::vantor::ClassOf<I>);
#define VANTOR_CLASS_ATTRIBUTE(A, TEXT) vantorBuilder.AddClassAttribute(&::vantor::ClassOf<A>, TEXT);
#define VANTOR_FIELD_ATTRIBUTE(A, TEXT) vantorBuilder.AddFieldAttribute(&::vantor::ClassOf<A>, TEXT);
#define VANTOR_METHOD_ATTRIBUTE(A, TEXT) vantorBuilder.AddMethodAttribute(&::vantor::ClassOf<A>, TEXT);

namespace vantor
{
Class* CoreEnumBaseClass();
}
