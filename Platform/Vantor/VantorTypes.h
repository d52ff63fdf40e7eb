#pragma once
// Byte layouts shared by the runtime, converted code and the native bindings,
// and the runtime's records for images, classes, methods and fields.
//
// Managed classes are plain C++ structs deriving (singly, without C++ virtual
// functions) from vantor::Object. The collector allocates them zero-filled and
// no C++ constructor or destructor ever runs on them: a managed constructor is
// the method ".ctor" of the class record.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vantor
{
struct Class;
struct Method;
struct Field;
struct Image;
class ClassBuilder;

// Declares a managed class inside its C++ struct: the slot of its class record
// and the description function that VANTOR_CLASS_BEGIN defines. Every managed
// struct declares it, or the class would silently share its base's record.
#define VANTOR_DECLARE_CLASS(T)                                                                              \
    using VantorSelf = T;                                                                                    \
    static inline ::vantor::Class* s_VantorClass = nullptr;                                                  \
    static void VantorDescribe(::vantor::ClassBuilder& vantorBuilder)

// The start of every managed object.
struct ManagedObjectHeader
{
    Class* klass;      // class record of the object's class
    uintptr_t monitor; // runtime locking word, 0 while no lock has been taken
};

// The root class System.Object: the header and nothing else.
struct Object : ManagedObjectHeader
{
    VANTOR_DECLARE_CLASS(Object);
};

// System.String. The UTF-16 units start at offset 20 and are followed by one
// zero unit that is not counted in `length`.
struct ManagedString : Object
{
    VANTOR_DECLARE_CLASS(ManagedString);
    int32_t length;
    char16_t firstChar;

    char16_t* Chars() { return &firstChar; }
    const char16_t* Chars() const { return &firstChar; }
};

// One-dimensional zero-based array; elements start at offset 32.
struct ManagedArray : Object
{
    VANTOR_DECLARE_CLASS(ManagedArray);
    void* bounds;    // null for one-dimensional zero-based arrays
    uint64_t length; // element count; readers take the low 32 bits

    char* Data() { return reinterpret_cast<char*>(this) + 32; }
    const char* Data() const { return reinterpret_cast<const char*>(this) + 32; }
    uint32_t Length() const { return static_cast<uint32_t>(length); }
};

struct ManagedDelegate : Object
{
    VANTOR_DECLARE_CLASS(ManagedDelegate);
    void* methodCode;          // copied from the method record at construction
    void* invokeImpl;          // runtime-owned
    Object* target;            // receiver, or bound first argument of a static method
    const Method* method;      // method record of the target method
    uintptr_t reserved[5];     // runtime-owned
    ManagedDelegate* previous; // older member of a combined chain, invoked first
};

// Layout of the managed wrapper of an engine object (KavraEngine.Object). The
// runtime registers no such class; the managed engine API does.
struct EngineObjectLayout : Object
{
    int32_t instanceID;
    // Set by the engine when it links the wrapper (which of its object registries the ID belongs to);
    // 0 until then. Not a managed field: it fills the gap before the pointer.
    uint32_t registryGeneration;
    void* cachedPtr; // null until linked and after the native object is gone
};

// ECMA-335 element-type codes.
enum ElementType : uint8_t
{
    kElementEnd = 0x00,
    kElementVoid = 0x01,
    kElementBoolean = 0x02,
    kElementChar = 0x03,
    kElementI1 = 0x04,
    kElementU1 = 0x05,
    kElementI2 = 0x06,
    kElementU2 = 0x07,
    kElementI4 = 0x08,
    kElementU4 = 0x09,
    kElementI8 = 0x0a,
    kElementU8 = 0x0b,
    kElementR4 = 0x0c,
    kElementR8 = 0x0d,
    kElementString = 0x0e,
    kElementPtr = 0x0f,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementArray = 0x14,
    kElementGenericInst = 0x15,
    kElementI = 0x18,
    kElementU = 0x19,
    kElementObject = 0x1c,
    kElementSZArray = 0x1d,
};

// ECMA-335 type attributes read from a class.
enum TypeAttributes : uint32_t
{
    kTypePublic = 0x1,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSerializable = 0x2000,
};

// ECMA-335 field attributes; the access level lives in the low four bits.
enum FieldAttributes : uint16_t
{
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
};

inline bool FieldIsPublic(uint32_t fieldAttributes)
{
    return (fieldAttributes & 0xf) == kFieldPublic;
}

// Type descriptor: a class seen as a value (or by reference, for `ref`
// parameters). Every class record holds its two descriptors.
struct Type
{
    Class* klass;
    uint8_t elementType;
    uint8_t byRef;
};

struct AttributeArgument; // VantorAttributes.h

// A custom attribute attached to a class, field or method: its class and, for
// attributes that carry one, a text argument (a former field name, say), or
// the constructor arguments it is built with (VantorAttributes.h).
struct CustomAttribute
{
    Class* klass;
    const char* text;
    const AttributeArgument* arguments;
    uint32_t argumentCount;
};

// Uniform entry of every method: `target` is the receiver (the value data for
// methods of value types), `args` holds one pointer per parameter: the object
// itself for reference-type parameters, the address of the value for value
// types and for by-reference parameters. Returns the result boxed (or the
// reference itself), null for void.
using Invoker = Object* (*)(const Method* method, void* target, void** args);

enum MethodFlags : uint16_t
{
    kMethodStatic = 0x1,
    kMethodVirtual = 0x2,
    kMethodAbstract = 0x4,
    kMethodFinal = 0x8,
    kMethodGenericDefinition = 0x10,
};

struct Method
{
    void* code; // first word: the native function of the converted method
    const char* name;
    Class* klass;
    const Type* returnType;
    const Type* const* parameters;
    Invoker invoker;
    const CustomAttribute* attributes;
    uint16_t parameterCount;
    uint16_t flags;
    uint16_t attributeCount;
    int16_t slot; // virtual-table slot, -1 for non-virtual methods
    // The method called through the type it is declared with: `R (*)(void* self, A... args, const
    // Method*)`, A its declared parameter types (managed references as Object*), a thunk that hands self
    // over as the declared first parameter (static methods ignore it). `signature` names (R, A...)
    // (VantorClasses.h, detail::SignatureOf): a caller calls the entry only through that type. Null for
    // methods without code.
    void* virtualEntry;
    const void* signature;
};

struct Field
{
    const char* name;
    const Type* type;
    Class* parent;
    int32_t offset;      // counts the object header; 0 for static fields
    void* staticAddress; // storage of a static field, else null
    const CustomAttribute* attributes;
    uint16_t flags; // FieldAttributes
    uint16_t attributeCount;
};

struct Image
{
    const char* name; // assembly file name, "mscorlib.dll" for the core library
    const char* assemblyName;
};

enum ClassRuntimeFlags : uint32_t
{
    kClassValueType = 0x1,
    kClassEnum = 0x2,
    kClassArray = 0x4,
    kClassGenericDefinition = 0x8,
    kClassGenericInstance = 0x10,
    kClassHasReferences = 0x20,
    kClassHasFinalizer = 0x40,
    kClassGenericParameter = 0x80,
    kClassOpaqueReferences = 0x100, // holds pointers the class record cannot describe
};

struct InterfaceImplementation
{
    const Method* interfaceMethod;
    const Method* implementation;
};

struct Class
{
    Type byValue;
    Type byReference;
    const char* name;
    const char* nameSpace;
    const Image* image;
    Class* parent;
    Class* elementClass;      // arrays: element; enums: underlying type
    Class* genericDefinition; // generic instances
    Class* genericArgument;   // generic instances that record it: the first type argument
    std::atomic<Class*> arrayClass;
    uint32_t typeFlags;    // TypeAttributes
    uint32_t runtimeFlags; // ClassRuntimeFlags
    uint32_t instanceSize; // bytes, header included
    int32_t valueSize;     // bytes as an element or field, see GetValueSize
    uint32_t depth;        // 0 for System.Object
    Class** supertypes;    // supertypes[d] is the ancestor at depth d
    Class** interfaces;    // every interface implemented, inherited ones included
    uint32_t interfaceCount;
    const Method** methods; // declared methods in declaration order
    uint32_t methodCount;
    const Field* fields; // declared fields in declaration order
    uint32_t fieldCount;
    const Method** vtable;
    uint32_t vtableCount;
    InterfaceImplementation* interfaceImpls;
    uint32_t interfaceImplCount;
    const CustomAttribute* attributes;
    uint32_t attributeCount;
    // Offsets (from the object start) of every reference an instance holds,
    // nested value types flattened. For value types the offsets still count
    // the header; subtract 16 for bare value data.
    const uint32_t* referenceOffsets;
    uint32_t referenceCount;
    const Method* classInitializer; // ".cctor" or null
    std::atomic<int32_t> initState; // 0 not run, 1 running, 2 done, 3 failed
    void* initThread;               // thread running the initialiser
    uint64_t systemTypeHandle;      // strong handle of the System.Type object
    uint64_t initErrorHandle;       // strong handle of the initialiser's exception
    const Method* finalizer;
};

static_assert(sizeof(ManagedObjectHeader) == 16);
static_assert(offsetof(ManagedObjectHeader, klass) == 0);
static_assert(offsetof(ManagedObjectHeader, monitor) == 8);

#define VANTOR_OFFSETOF(T, member)                                                                           \
    ([]() constexpr {                                                                                        \
        _Pragma("GCC diagnostic push")                                                                       \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return offsetof(T, member);             \
        _Pragma("GCC diagnostic pop")                                                                        \
    }())

static_assert(VANTOR_OFFSETOF(ManagedString, length) == 16);
static_assert(VANTOR_OFFSETOF(ManagedString, firstChar) == 20);
static_assert(VANTOR_OFFSETOF(ManagedArray, bounds) == 16);
static_assert(VANTOR_OFFSETOF(ManagedArray, length) == 24);
static_assert(sizeof(ManagedArray) == 32);
static_assert(VANTOR_OFFSETOF(ManagedDelegate, methodCode) == 16);
static_assert(VANTOR_OFFSETOF(ManagedDelegate, target) == 32);
static_assert(VANTOR_OFFSETOF(ManagedDelegate, method) == 40);
static_assert(VANTOR_OFFSETOF(ManagedDelegate, previous) == 88);
static_assert(sizeof(ManagedDelegate) == 96);
static_assert(VANTOR_OFFSETOF(EngineObjectLayout, instanceID) == 16);
static_assert(VANTOR_OFFSETOF(EngineObjectLayout, cachedPtr) == 24);
static_assert(offsetof(Method, code) == 0);

inline Class* GetClass(const Object* object)
{
    return object ? object->klass : nullptr;
}

} // namespace vantor
