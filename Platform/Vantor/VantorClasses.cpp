/*
 * Builds the runtime's class records from registered describe functions and answers queries about
 * them. RegisterImage collects the functions per image; BuildClassRecords then runs them through
 * ClassBuilder, lets FinishRecord resolve type getters into pointers, and lets LinkClass compute
 * ancestry, interfaces, reference maps and virtual tables. Generic instances and array classes can
 * be added later and go through the same kind of linking. The registry and its recursive mutex are
 * shared by these paths, and images must be registered before the build. Class initialisers run
 * separately, under their own mutex and a per-class state.
 */
#include "Platform/Vantor/VantorClasses.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternal.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Threads/Mutex.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace vantor
{
// An attribute as described, before its class getter can be called. FinishRecord sorts these by
// kind and index into the class, field and method records.
struct PendingAttribute
{
    ClassGetter klass;
    const char* text;
    int kind;  // 0 class, 1 field, 2 method
    int index; // field or method index
    const AttributeArgument* arguments = nullptr;
    uint32_t argumentCount = 0;
};

// Build-time companion of a Class record. It keeps getters instead of pointers because the classes
// they name may not exist yet while descriptions are being run.
struct ClassBuilder::Pending
{
    Class* klass = nullptr;
    ClassGetter parent = nullptr;
    ClassGetter elementClass = nullptr;
    ClassGetter genericArgument = nullptr;
    bool isValueType = false;
    bool linked = false;
    // Set while LinkClass is working on this record, so a class that reaches itself through a
    // field does not recurse forever.
    bool linking = false;
    DynamicArray<FieldDescription> fields{kMemManagedRuntime};
    DynamicArray<MethodDescription> methods{kMemManagedRuntime};
    DynamicArray<ClassGetter> interfaces{kMemManagedRuntime};
    DynamicArray<PendingAttribute> attributes{kMemManagedRuntime};
};

namespace
{
// One image with its registered describe lists. Registry::images stores pointers to entries, so
// the address of the embedded Image stays valid when that list grows.
struct ImageEntry
{
    Image image;
    DynamicArray<const DescribeFn*> lists{kMemManagedRuntime};
    // Runs parallel to lists: listSizes[l] is the number of functions in lists[l].
    DynamicArray<size_t> listSizes = DynamicArray<size_t>(kMemManagedRuntime);
    DynamicArray<Class*> classes{kMemManagedRuntime};
};

// The state shared by registration, building and lookup; its members are read and written with the
// mutex held.
struct Registry
{
    Mutex mutex; // recursive: linking a class may create array classes
    DynamicArray<ImageEntry*> images{kMemManagedRuntime};
    DynamicArray<ClassBuilder::Pending*> pending{kMemManagedRuntime};
    // Open-addressing set of every class record, for IsClassRecord.
    const Class** set = nullptr;
    // Zero or a power of two, because probing masks the hash with capacity minus one.
    uint32_t setCapacity = 0;
    uint32_t setCount = 0;
    bool built = false;
    bool building = false; // records exist but are not all linked yet
    // Arrays requested while building is set. They are linked after the registered classes, when
    // their element's reference map is known.
    DynamicArray<Class*> deferredArrays{kMemManagedRuntime};
    // Records made by InstantiateSharedClass, searched there so that one argument yields one
    // record.
    DynamicArray<Class*> sharedInstances{kMemManagedRuntime};
    // The image that BeginRecord stamps on new records; null outside a build or an instantiation.
    const Image* currentImage = nullptr;
};

// Created on first use and not destroyed here, so registration can run during static
// initialisation and lookups still work at shutdown.
Registry& GetRegistry()
{
    static Registry* registry = new (detail::RuntimeAlloc(sizeof(Registry))) Registry();
    return *registry;
}

// Mixes high bits into low ones. Record addresses are aligned, so their lowest bits are equal, and
// masking the raw address would crowd entries into few buckets.
uint32_t HashPointer(const void* p)
{
    uint64_t v = reinterpret_cast<uintptr_t>(p);
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return static_cast<uint32_t>(v);
}

// Adds a record to the address set; a duplicate leaves the count unchanged. The caller holds the
// registry mutex.
void SetInsert(Registry& r, const Class* klass)
{
    // Keeps the table at most half full, so a probe meets an empty entry and stops. With 256
    // entries, the 129th insert (129 * 2 = 258) doubles the table to 512.
    if ((r.setCount + 1) * 2 > r.setCapacity)
    {
        const uint32_t newCapacity = r.setCapacity ? r.setCapacity * 2 : 256;
        const Class** newSet = static_cast<const Class**>(detail::RuntimeAlloc(sizeof(Class*) * newCapacity));
        for (uint32_t i = 0; i < r.setCapacity; ++i)
        {
            if (const Class* c = r.set[i])
            {
                // Positions depend on the capacity, so old entries are hashed again rather than
                // copied across. Null marks a free entry, which means the new block has to start
                // out zeroed.
                uint32_t h = HashPointer(c) & (newCapacity - 1);
                while (newSet[h])
                    h = (h + 1) & (newCapacity - 1);
                newSet[h] = c;
            }
        }
        detail::RuntimeFree(r.set);
        r.set = newSet;
        r.setCapacity = newCapacity;
    }
    uint32_t h = HashPointer(klass) & (r.setCapacity - 1);
    while (r.set[h])
    {
        if (r.set[h] == klass)
            return;
        h = (h + 1) & (r.setCapacity - 1);
    }
    r.set[h] = klass;
    ++r.setCount;
}

// Moves a temporary list into runtime memory that the record keeps. An empty list becomes null, so
// readers must go by the count beside the pointer.
template <class T> T* CopyToRuntime(const DynamicArray<T>& source)
{
    if (source.size() == 0)
        return nullptr;
    T* copy = static_cast<T*>(detail::RuntimeAlloc(sizeof(T) * source.size()));
    for (size_t i = 0; i < source.size(); ++i)
        new (copy + i) T(source[i]);
    return copy;
}

Class* NewClassRecord()
{
    return new (detail::RuntimeAlloc(sizeof(Class))) Class();
}

// The match used for overriding and for interface implementation. Parameter types take no part in
// it.
bool SameSignature(const Method* a, const Method* b)
{
    return std::strcmp(a->name, b->name) == 0 && a->parameterCount == b->parameterCount;
}

// Size of a variable of this class in bytes: references count as a pointer, value types as their
// bare contents.
int32_t ValueSizeOf(const Class* k)
{
    switch (k->byValue.elementType)
    {
    case kElementVoid:
        return 0;
    case kElementBoolean:
    case kElementI1:
    case kElementU1:
        return 1;
    case kElementChar:
    case kElementI2:
    case kElementU2:
        return 2;
    case kElementI4:
    case kElementU4:
    case kElementR4:
        return 4;
    case kElementI8:
    case kElementU8:
    case kElementR8:
    case kElementI:
    case kElementU:
    case kElementPtr:
    case kElementString:
    case kElementClass:
    case kElementObject:
    case kElementSZArray:
    case kElementArray:
        return 8;
    case kElementValueType:
        // An enum is as large as its underlying type, so one over int32 gives 4.
        if ((k->runtimeFlags & kClassEnum) && k->elementClass)
            return ValueSizeOf(k->elementClass);
        // instanceSize of a value type counts 16 bytes in front of the value: an instanceSize of
        // 32 means a 16-byte value.
        return static_cast<int32_t>(k->instanceSize) - 16;
    // The element code of a generic instance does not tell structs from classes, so the flag
    // decides.
    case kElementGenericInst:
        return (k->runtimeFlags & kClassValueType) ? static_cast<int32_t>(k->instanceSize) - 16 : 8;
    default:
        return -1;
    }
}

void LinkClass(ClassBuilder::Pending* p);

// Resolves the description's getters into the record.
void FinishRecord(ClassBuilder::Pending* p)
{
    // Runs after the records of the registered classes exist, since the getters called here return
    // pointers to them. Those records may still be unfinished, so their addresses are stored but
    // their contents are not relied on.
    Class* k = p->klass;
    k->parent = p->parent ? p->parent() : nullptr;
    if (p->elementClass)
        k->elementClass = p->elementClass();
    if (p->genericArgument)
        k->genericArgument = p->genericArgument();

    k->fieldCount = static_cast<uint32_t>(p->fields.size());
    if (k->fieldCount)
    {
        Field* fields = static_cast<Field*>(detail::RuntimeAlloc(sizeof(Field) * k->fieldCount));
        for (uint32_t i = 0; i < k->fieldCount; ++i)
        {
            const FieldDescription& d = p->fields[i];
            Class* type = d.type();
            fields[i].name = d.name;
            // Both Type variants live inside the class record, so a by-reference field needs no
            // allocation of its own.
            fields[i].type = d.kind == TypeKind::ByRef ? &type->byReference : &type->byValue;
            fields[i].parent = k;
            // Value-type offsets are stored 16 bytes further on, to agree with instanceSize. A
            // field at byte 8 of the bare struct is recorded as 24. Statics are reached through
            // staticAddress, so their offset stays 0.
            fields[i].offset = d.staticAddress ? 0 : d.offset + (p->isValueType ? 16 : 0);
            fields[i].staticAddress = d.staticAddress;
            fields[i].flags = d.flags;
        }
        k->fields = fields;
    }

    k->methodCount = static_cast<uint32_t>(p->methods.size());
    if (k->methodCount)
    {
        const Method** methods =
            static_cast<const Method**>(detail::RuntimeAlloc(sizeof(Method*) * k->methodCount));
        for (uint32_t i = 0; i < k->methodCount; ++i)
        {
            const MethodDescription& d = p->methods[i];
            Method* m = static_cast<Method*>(detail::RuntimeAlloc(sizeof(Method)));
            m->code = d.code;
            m->virtualEntry = d.virtualEntry;
            m->signature = d.signature;
            m->name = d.name;
            m->klass = k;
            Class* ret = d.returnType();
            m->returnType = &ret->byValue;
            if (d.parameterCount)
            {
                const Type** params =
                    static_cast<const Type**>(detail::RuntimeAlloc(sizeof(Type*) * d.parameterCount));
                for (uint16_t j = 0; j < d.parameterCount; ++j)
                {
                    Class* pc = d.parameterTypes[j]();
                    params[j] = d.parameterKinds[j] == TypeKind::ByRef ? &pc->byReference : &pc->byValue;
                }
                m->parameters = params;
            }
            m->invoker = d.invoker;
            m->parameterCount = d.parameterCount;
            m->flags = d.flags;
            // Minus one means no virtual slot; LinkClass replaces it for virtual methods of
            // non-interface classes.
            m->slot = -1;
            // Hands the finished Method pointer back to the place the description named.
            if (d.recordOut)
                *d.recordOut = m;
            methods[i] = m;
            // Only a static .cctor counts as the class initialiser that RunClassInitializer later
            // invokes.
            if (std::strcmp(d.name, ".cctor") == 0 && (d.flags & kMethodStatic))
                k->classInitializer = m;
        }
        k->methods = methods;
    }

    if (p->interfaces.size())
    {
        // Declared interfaces only for now; LinkClass merges inherited ones.
        k->interfaceCount = static_cast<uint32_t>(p->interfaces.size());
        k->interfaces = static_cast<Class**>(detail::RuntimeAlloc(sizeof(Class*) * k->interfaceCount));
        for (uint32_t i = 0; i < k->interfaceCount; ++i)
            k->interfaces[i] = p->interfaces[i]();
    }

    // Attributes grouped per target, in the order they were given.
    DynamicArray<CustomAttribute> classAttrs(kMemManagedRuntime);
    // The argument pointer is copied but not the array behind it, so the described arguments must
    // live as long as the record.
    for (const PendingAttribute& a : p->attributes)
    {
        if (a.kind == 0)
            classAttrs.push_back({a.klass(), a.text, a.arguments, a.argumentCount});
    }
    k->attributes = CopyToRuntime(classAttrs);
    k->attributeCount = static_cast<uint32_t>(classAttrs.size());
    for (uint32_t i = 0; i < k->fieldCount; ++i)
    {
        DynamicArray<CustomAttribute> list(kMemManagedRuntime);
        // The whole attribute list is scanned again per field, which keeps the given order without
        // sorting.
        for (const PendingAttribute& a : p->attributes)
            if (a.kind == 1 && a.index == static_cast<int>(i))
                list.push_back({a.klass(), a.text, a.arguments, a.argumentCount});
        Field& f = const_cast<Field&>(k->fields[i]);
        f.attributes = CopyToRuntime(list);
        f.attributeCount = static_cast<uint16_t>(list.size());
    }
    for (uint32_t i = 0; i < k->methodCount; ++i)
    {
        DynamicArray<CustomAttribute> list(kMemManagedRuntime);
        for (const PendingAttribute& a : p->attributes)
            if (a.kind == 2 && a.index == static_cast<int>(i))
                list.push_back({a.klass(), a.text, a.arguments, a.argumentCount});
        Method* m = const_cast<Method*>(k->methods[i]);
        m->attributes = CopyToRuntime(list);
        m->attributeCount = static_cast<uint16_t>(list.size());
    }
}

// Finds the build data of a record by linear scan. Array classes and shared instances have no
// entry here, so the result is null for them.
ClassBuilder::Pending* FindPending(const Class* k)
{
    for (ClassBuilder::Pending* p : GetRegistry().pending)
        if (p->klass == k)
            return p;
    return nullptr;
}

// Links a class on demand so that the caller can read its computed data. Null and classes without
// build data are ignored; an already linked one returns at once.
void EnsureLinked(Class* k)
{
    if (k == nullptr)
        return;
    if (ClassBuilder::Pending* p = FindPending(k))
        LinkClass(p);
}

// Adds the references inside an embedded struct to the map of its container. The struct's own
// offsets include the extra 16 bytes, which are removed here: a reference recorded at 24, in a
// struct placed at offset 40, lands at 40 + 24 - 16 = 48.
void AddReferenceOffsetsOfValue(DynamicArray<uint32_t>& out, const Class* valueClass, uint32_t base)
{
    for (uint32_t i = 0; i < valueClass->referenceCount; ++i)
        out.push_back(base + valueClass->referenceOffsets[i] - 16);
}

// Computes what depends on other classes. It first links the parent, element class, interfaces and
// instance field types, because their tables are copied or read below; this makes the order of the
// calls in BuildClassRecords irrelevant.
void LinkClass(ClassBuilder::Pending* p)
{
    // The linking test ends cycles: a Car with a field of type Car arrives here a second time and
    // returns.
    if (p->linked || p->linking)
        return;
    p->linking = true;
    Class* k = p->klass;
    EnsureLinked(k->parent);
    EnsureLinked(k->elementClass);
    for (uint32_t i = 0; i < k->interfaceCount; ++i)
        EnsureLinked(k->interfaces[i]);
    // Static fields are skipped because they add nothing to the reference map.
    for (uint32_t i = 0; i < k->fieldCount; ++i)
        if (!(k->fields[i].flags & kFieldStatic))
            EnsureLinked(k->fields[i].type->klass);

    Class* parent = k->parent;
    k->depth = parent ? parent->depth + 1 : 0;
    // Entry d is the ancestor at depth d and the last entry is the class itself. For Object,
    // Vehicle, Car the depths are 0, 1, 2 and Car's table is {Object, Vehicle, Car}.
    // ClassIsSubclassOf relies on this layout.
    k->supertypes = static_cast<Class**>(detail::RuntimeAlloc(sizeof(Class*) * (k->depth + 1)));
    for (uint32_t d = 0; parent && d < k->depth; ++d)
        k->supertypes[d] = parent->supertypes[d];
    k->supertypes[k->depth] = k;

    // Just these two flags pass down. Others, such as the finaliser flag, are worked out again for
    // this class.
    if (parent)
        k->runtimeFlags |= parent->runtimeFlags & (kClassHasReferences | kClassOpaqueReferences);

    // Interfaces: the parent's, then each declared one with the interfaces it extends.
    DynamicArray<Class*> interfaces(kMemManagedRuntime);
    // Drops repeats and keeps the first position, so an interface inherited and declared again
    // appears once.
    auto addInterface = [&](Class* i)
    {
        for (Class* existing : interfaces)
            if (existing == i)
                return;
        interfaces.push_back(i);
    };
    if (parent)
        for (uint32_t i = 0; i < parent->interfaceCount; ++i)
            addInterface(parent->interfaces[i]);
    for (uint32_t i = 0; i < k->interfaceCount; ++i)
    {
        Class* declared = k->interfaces[i];
        addInterface(declared);
        // A declared interface was linked above, so its list already contains the interfaces it
        // extends and one level of copying is enough.
        for (uint32_t j = 0; j < declared->interfaceCount; ++j)
            addInterface(declared->interfaces[j]);
    }
    // The declared-only list from FinishRecord has been read in full by now and is replaced by the
    // merged one.
    detail::RuntimeFree(k->interfaces);
    k->interfaces = CopyToRuntime(interfaces);
    k->interfaceCount = static_cast<uint32_t>(interfaces.size());

    // Reference map: inherited offsets first, then this class's instance fields.
    DynamicArray<uint32_t> refs(kMemManagedRuntime);
    // A derived object begins with its parent's fields, so the parent's offsets hold unchanged.
    if (parent)
        for (uint32_t i = 0; i < parent->referenceCount; ++i)
            refs.push_back(parent->referenceOffsets[i]);
    for (uint32_t i = 0; i < k->fieldCount; ++i)
    {
        const Field& f = k->fields[i];
        if (f.flags & kFieldStatic)
            continue;
        const Class* fc = f.type->klass;
        // By-reference fields stay out of the map, as they do not hold an object pointer as such.
        if (f.type->byRef)
            continue;
        // A reference field contributes its own offset; a struct field contributes those of the
        // references within it, if it has any.
        if (!ClassIsValueType(fc))
            refs.push_back(static_cast<uint32_t>(f.offset));
        else if (fc->referenceCount)
            AddReferenceOffsetsOfValue(refs, fc, static_cast<uint32_t>(f.offset));
    }
    k->referenceOffsets = CopyToRuntime(refs);
    k->referenceCount = static_cast<uint32_t>(refs.size());
    if (k->referenceCount)
        k->runtimeFlags |= kClassHasReferences;

    // Virtual table: the parent's slots, overridden by name and parameter count.
    DynamicArray<const Method*> vtable(kMemManagedRuntime);
    if (parent)
        for (uint32_t i = 0; i < parent->vtableCount; ++i)
            vtable.push_back(parent->vtable[i]);
    const bool isInterface = (k->typeFlags & kTypeInterface) != 0;
    for (uint32_t i = 0; i < k->methodCount; ++i)
    {
        Method* m = const_cast<Method*>(k->methods[i]);
        // Interface methods get no slot. Calls through them go by the interfaceImpls table built
        // below.
        if (!(m->flags & kMethodVirtual) || isInterface)
            continue;
        int slot = -1;
        for (size_t s = 0; s < vtable.size(); ++s)
            if (SameSignature(vtable[s], m))
                slot = static_cast<int>(s);
        // No inherited match means a new slot at the end. An override takes over the parent's
        // slot, so an index found on a base class is valid on its descendants.
        if (slot < 0)
        {
            slot = static_cast<int>(vtable.size());
            vtable.push_back(m);
        }
        else
        {
            vtable[slot] = m;
        }
        m->slot = static_cast<int16_t>(slot);
    }
    k->vtable = CopyToRuntime(vtable);
    k->vtableCount = static_cast<uint32_t>(vtable.size());

    // Finaliser: an override of System.Object's Finalize.
    for (const Method* m : vtable)
    {
        // Having a parent excludes the root class's own Finalize, and requiring code excludes a
        // bodiless one. The table already holds the most derived override, so a class that
        // declares none inherits its parent's finaliser here.
        if (std::strcmp(m->name, "Finalize") == 0 && m->parameterCount == 0 && m->klass->parent != nullptr &&
            m->code)
        {
            k->finalizer = m;
            k->runtimeFlags |= kClassHasFinalizer;
        }
    }

    // Interface implementations: the most derived public method of the same
    // name and parameter count.
    if (!isInterface && k->interfaceCount)
    {
        DynamicArray<InterfaceImplementation> impls(kMemManagedRuntime);
        for (uint32_t i = 0; i < k->interfaceCount; ++i)
        {
            const Class* itf = k->interfaces[i];
            for (uint32_t j = 0; j < itf->methodCount; ++j)
            {
                const Method* im = itf->methods[j];
                const Method* found = nullptr;
                // The search climbs from the class towards the root, looking at the virtual table
                // of a level before its declared methods.
                for (const Class* c = k; c && !found; c = c->parent)
                {
                    // Slot numbers agree between a class and its base, so a match found in the
                    // base's table is read from k's table to get the override.
                    for (uint32_t s = 0; s < c->vtableCount && !found; ++s)
                        if (SameSignature(c->vtable[s], im) && c->vtable[s]->code)
                            found = k->vtable[s];
                    // Catches non-virtual instance methods, which have no slot but can still
                    // implement an interface.
                    for (uint32_t m = 0; m < c->methodCount && !found; ++m)
                        if (SameSignature(c->methods[m], im) && !(c->methods[m]->flags & kMethodStatic) &&
                            c->methods[m]->code)
                            found = c->methods[m];
                }
                // An interface method without an implementation gets no entry, and
                // ResolveVirtualMethod then returns the interface method itself.
                if (found)
                    impls.push_back({im, found});
            }
        }
        k->interfaceImpls = CopyToRuntime(impls);
        k->interfaceImplCount = static_cast<uint32_t>(impls.size());
    }

    k->valueSize = ValueSizeOf(k);
    p->linked = true;
    p->linking = false;
}

// Array classes made while the registered records are still being linked
// wait for their element class and System.Array.
void LinkArrayClass(Class* k)
{
    // Needs both classes linked first: System.Array supplies ancestry and virtual table, and the
    // element's reference count decides the flags.
    EnsureLinked(k->parent);
    EnsureLinked(k->elementClass);
    const Class* element = k->elementClass;
    // An int array holds no references; an array of classes does, and so does an array of structs
    // with a reference inside.
    if (!ClassIsValueType(element) || element->referenceCount)
        k->runtimeFlags |= kClassHasReferences;
    if (element->runtimeFlags & kClassOpaqueReferences)
        k->runtimeFlags |= kClassOpaqueReferences;
    k->depth = k->parent->depth + 1;
    k->supertypes = static_cast<Class**>(detail::RuntimeAlloc(sizeof(Class*) * (k->depth + 1)));
    for (uint32_t d = 0; d < k->depth; ++d)
        k->supertypes[d] = k->parent->supertypes[d];
    k->supertypes[k->depth] = k;
    // The table is shared with the parent rather than copied, because an array class declares no
    // methods of its own.
    k->vtable = k->parent->vtable;
    k->vtableCount = k->parent->vtableCount;
}

// Its address identifies the current thread; the value is not used.
thread_local int t_InitMarker;
// One mutex and one condition variable serve the initialisation of all classes, so a woken thread
// has to check its own class again.
std::mutex g_InitMutex;
std::condition_variable g_InitDone;
} // namespace

// Creates the record and stores it in the class's slot straight away, so a getter can return it
// before its fields and methods are filled in. It must precede the builder calls that touch the
// record, which reach it through m_Pending.
void ClassBuilder::BeginRecord(Class** slot, const char* nameSpace, const char* name, ClassGetter parent,
                               uint32_t typeFlags, bool isValueType, uint32_t instanceSize)
{
    Class* k = NewClassRecord();
    k->name = name;
    k->nameSpace = nameSpace;
    k->image = GetRegistry().currentImage;
    k->typeFlags = typeFlags;
    k->instanceSize = instanceSize;
    k->runtimeFlags = isValueType ? static_cast<uint32_t>(kClassValueType) : 0u;
    // Starting element codes; SetElementType replaces them for classes with a more specific code.
    k->byValue = {k, static_cast<uint8_t>(isValueType ? kElementValueType : kElementClass), 0};
    k->byReference = {k, k->byValue.elementType, 1};
    m_Pending->klass = k;
    m_Pending->parent = parent;
    m_Pending->isValueType = isValueType;
    *slot = k;
}

void ClassBuilder::AddField(const FieldDescription& field)
{
    m_Pending->fields.push_back(field);
}

void ClassBuilder::AddMethod(const MethodDescription& method)
{
    m_Pending->methods.push_back(method);
}

void ClassBuilder::AddInterface(ClassGetter interfaceClass)
{
    m_Pending->interfaces.push_back(interfaceClass);
}

void ClassBuilder::AddClassAttribute(ClassGetter attributeClass, const char* text)
{
    m_Pending->attributes.push_back({attributeClass, text, 0, 0});
}

// Attaches to the field added last, so it must follow that AddField. With no field yet the index
// is -1, which matches nothing in FinishRecord.
void ClassBuilder::AddFieldAttribute(ClassGetter attributeClass, const char* text)
{
    m_Pending->attributes.push_back(
        {attributeClass, text, 1, static_cast<int>(m_Pending->fields.size()) - 1});
}

// Tied to the method added last, in the same way as AddFieldAttribute.
void ClassBuilder::AddMethodAttribute(ClassGetter attributeClass, const char* text)
{
    m_Pending->attributes.push_back(
        {attributeClass, text, 2, static_cast<int>(m_Pending->methods.size()) - 1});
}

// Applies to the newest attribute, whatever its target, so it belongs right after the Add call.
// The pointer is kept without copying the array.
void ClassBuilder::SetLastAttributeArguments(const AttributeArgument* arguments, uint32_t count)
{
    if (m_Pending->attributes.size() == 0)
        return;
    m_Pending->attributes.back().arguments = arguments;
    m_Pending->attributes.back().argumentCount = count;
}

void ClassBuilder::SetElementClass(ClassGetter elementClass)
{
    m_Pending->elementClass = elementClass;
}

void ClassBuilder::SetGenericArgument(ClassGetter argument)
{
    m_Pending->genericArgument = argument;
}

// Flags are added, not replaced. Marking a value type must also update the build data, or
// FinishRecord would leave out the 16-byte shift of field offsets. It overwrites the element code
// too, so SetElementType has to come after it.
void ClassBuilder::SetRuntimeFlags(uint32_t flags)
{
    m_Pending->klass->runtimeFlags |= flags;
    if (flags & kClassValueType)
    {
        m_Pending->isValueType = true;
        m_Pending->klass->byValue.elementType = kElementValueType;
        m_Pending->klass->byReference.elementType = kElementValueType;
    }
}

void ClassBuilder::SetElementType(ElementType code)
{
    m_Pending->klass->byValue.elementType = code;
    m_Pending->klass->byReference.elementType = code;
}

// Queues describe functions for an image without running them. Several calls with one image name
// add to the same entry. The array itself is not copied, so it must remain valid until
// BuildClassRecords.
void RegisterImage(const char* imageName, const DescribeFn* classes, size_t count)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    // The build walks the lists once, so a later registration could not take effect; it is logged
    // and dropped.
    if (r.built)
    {
        VANTOR_ERROR("Vantor: image '%s' registered after the class records were built", imageName);
        return;
    }
    ImageEntry* entry = nullptr;
    for (ImageEntry* e : r.images)
        if (std::strcmp(e->image.name, imageName) == 0)
            entry = e;
    if (!entry)
    {
        entry = new (detail::RuntimeAlloc(sizeof(ImageEntry))) ImageEntry();
        entry->image.name = detail::RuntimeStrdup(imageName);
        // The assembly name is the image name without its last extension: "VantorTests.dll"
        // becomes "VantorTests". Without a dot the two names are equal.
        const char* dot = std::strrchr(imageName, '.');
        char* assembly = const_cast<char*>(detail::RuntimeStrdup(imageName));
        if (dot)
            assembly[dot - imageName] = 0;
        entry->image.assemblyName = assembly;
        r.images.push_back(entry);
    }
    entry->lists.push_back(classes);
    entry->listSizes.push_back(count);
}

// Creates, finishes and links the registered classes in separate passes under one lock. Later
// calls return at once, and other threads calling in meanwhile wait for the complete result.
void BuildClassRecords()
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    if (r.built)
        return;
    // The core library comes first whatever order the images were registered in.
    bool hasCore = false;
    for (ImageEntry* e : r.images)
        hasCore |= std::strcmp(e->image.name, kCoreLibraryImageName) == 0;
    if (!hasCore)
    {
        size_t count = 0;
        const DescribeFn* list = CoreLibraryClassList(count);
        r.built = false;
        // Takes the mutex again on this thread, which works because it is recursive. The new entry
        // lands at the end of the list.
        RegisterImage(kCoreLibraryImageName, list, count);
        ImageEntry* core = r.images.back();
        // Shifts the other images up by one and keeps their order: A, B, Core becomes Core, A, B.
        for (size_t i = r.images.size() - 1; i > 0; --i)
            r.images[i] = r.images[i - 1];
        r.images[0] = core;
    }
    // From here RegisterImage refuses new lists, while building makes GetArrayClass queue its
    // records.
    r.built = true;
    r.building = true;
    for (ImageEntry* e : r.images)
    {
        r.currentImage = &e->image;
        for (size_t l = 0; l < e->lists.size(); ++l)
        {
            for (size_t i = 0; i < e->listSizes[l]; ++i)
            {
                ClassBuilder::Pending* p =
                    new (detail::RuntimeAlloc(sizeof(ClassBuilder::Pending))) ClassBuilder::Pending();
                ClassBuilder builder(p);
                // The describe function calls BeginRecord, so p->klass is valid from the next line
                // on.
                e->lists[l][i](builder);
                r.pending.push_back(p);
                // Just the classes from registered lists enter here. Array classes and generic
                // instances are therefore not found by ClassFromName or ImageGetClass.
                e->classes.push_back(p->klass);
                SetInsert(r, p->klass);
            }
        }
    }
    r.currentImage = nullptr;
    // Finishing and linking can instantiate generic classes, which append to the list (finished and
    // linked already) and may move it: walk the registered ones by index.
    const size_t registered = r.pending.size();
    // Finishing is a pass of its own because LinkClass follows parent, interface and field
    // pointers into other records, which have to be filled in by then.
    for (size_t i = 0; i < registered; ++i)
        FinishRecord(r.pending[i]);
    for (size_t i = 0; i < registered; ++i)
        LinkClass(r.pending[i]);
    r.building = false;
    // An array of arrays sits behind its element array in the queue, since that one had to exist
    // first, so flags carry over in order.
    for (Class* k : r.deferredArrays)
        LinkArrayClass(k);
    r.deferredArrays.clear();
}

// Creates the record of a generic instance the first time it is needed. The slot is filled early,
// by BeginRecord within describe, whereas ready is set after linking, so a reader that tests ready
// without the lock sees a complete record.
Class* InstantiateClass(Class** slot, std::atomic<Class*>* ready, DescribeFn describe, uint32_t runtimeFlags,
                        ClassGetter genericDefinition)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    // A record under construction on this thread (a class that refers to
    // itself) is handed out as it stands; other threads wait on the lock.
    if (*slot)
        return *slot;
    Class* definition = genericDefinition ? genericDefinition() : nullptr;
    ClassBuilder::Pending* p =
        new (detail::RuntimeAlloc(sizeof(ClassBuilder::Pending))) ClassBuilder::Pending();
    ClassBuilder builder(p);
    // Saved and restored because this can run in the middle of a build or of another
    // instantiation, which still needs its own image.
    const Image* previousImage = r.currentImage;
    r.currentImage = definition ? definition->image : GetCoreLibraryImage();
    describe(builder);
    r.currentImage = previousImage;
    Class* record = p->klass;
    record->runtimeFlags |= runtimeFlags;
    record->genericDefinition = definition;
    if (definition)
    {
        // Replaces the code set by the description. ValueSizeOf then tells struct from class by
        // the runtime flag.
        record->byValue.elementType = kElementGenericInst;
        record->byReference.elementType = kElementGenericInst;
    }
    // Listed before finishing, so that EnsureLinked can find this record if another class reached
    // from here refers to it.
    r.pending.push_back(p);
    SetInsert(r, record);
    FinishRecord(p);
    LinkClass(p);
    // The release store makes the writes above visible to a thread that loads the pointer with
    // acquire.
    if (ready)
        ready->store(record, std::memory_order_release);
    return record;
}

// Gives a shared generic class a distinct identity for one type argument. The shared record itself
// is returned when its argument already matches; otherwise an earlier instance is reused or a new
// one made.
Class* InstantiateSharedClass(Class* shared, Class* argument)
{
    if (shared == nullptr || argument == nullptr)
        return nullptr;
    if (shared->genericArgument == argument)
        return shared;
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    // Comparing the methods pointer ties an instance to the shared record it came from, since
    // instances reuse that array.
    for (Class* existing : r.sharedInstances)
        if (existing->parent == shared->parent && existing->genericDefinition == shared->genericDefinition &&
            existing->methods == shared->methods && existing->genericArgument == argument)
            return existing;
    // Everything but the identity is the shared record's: fields, methods and the virtual table point
    // to the same arrays, so the instance runs the shared code.
    Class* k = NewClassRecord();
    k->byValue = {k, shared->byValue.elementType, 0};
    k->byReference = {k, shared->byReference.elementType, 1};
    k->name = shared->name;
    k->nameSpace = shared->nameSpace;
    k->image = shared->image;
    k->parent = shared->parent;
    k->elementClass = shared->elementClass;
    k->genericDefinition = shared->genericDefinition;
    k->genericArgument = argument;
    k->typeFlags = shared->typeFlags;
    k->runtimeFlags = shared->runtimeFlags;
    k->instanceSize = shared->instanceSize;
    k->valueSize = shared->valueSize;
    k->depth = shared->depth;
    // Ancestry cannot be shared, because the last entry has to be this record. As a result two
    // instances with different arguments are not subclasses of one another.
    k->supertypes = static_cast<Class**>(detail::RuntimeAlloc(sizeof(Class*) * (k->depth + 1)));
    for (uint32_t d = 0; d < k->depth; ++d)
        k->supertypes[d] = shared->supertypes[d];
    k->supertypes[k->depth] = k;
    k->interfaces = shared->interfaces;
    k->interfaceCount = shared->interfaceCount;
    k->methods = shared->methods;
    k->methodCount = shared->methodCount;
    k->fields = shared->fields;
    k->fieldCount = shared->fieldCount;
    k->vtable = shared->vtable;
    k->vtableCount = shared->vtableCount;
    k->interfaceImpls = shared->interfaceImpls;
    k->interfaceImplCount = shared->interfaceImplCount;
    k->attributes = shared->attributes;
    k->attributeCount = shared->attributeCount;
    k->referenceOffsets = shared->referenceOffsets;
    k->referenceCount = shared->referenceCount;
    k->classInitializer = shared->classInitializer;
    k->finalizer = shared->finalizer;
    // State 2 means initialised. The methods and static fields belong to the shared record, so its
    // initialiser must not run again for this instance.
    k->initState.store(2);
    r.sharedInstances.push_back(k);
    SetInsert(r, k);
    return k;
}

// Returns the one array class of an element type, made on first request. The first test avoids the
// lock; the second, under the lock, catches a thread that made the class in between.
Class* GetArrayClass(Class* elementClass)
{
    if (elementClass == nullptr)
        return nullptr;
    if (Class* existing = elementClass->arrayClass.load(std::memory_order_acquire))
        return existing;
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    if (Class* existing = elementClass->arrayClass.load(std::memory_order_acquire))
        return existing;
    Class* k = NewClassRecord();
    // Three extra characters hold the brackets and the terminator: "Car" needs 6 bytes for
    // "Car[]".
    const size_t nameLength = std::strlen(elementClass->name) + 3;
    char* name = static_cast<char*>(detail::RuntimeAlloc(nameLength));
    std::snprintf(name, nameLength, "%s[]", elementClass->name);
    k->name = name;
    k->nameSpace = elementClass->nameSpace;
    k->image = elementClass->image;
    k->parent = ClassOf<ManagedArray>();
    k->elementClass = elementClass;
    k->typeFlags = kTypePublic | kTypeSealed | kTypeSerializable;
    k->runtimeFlags = kClassArray;
    k->instanceSize = sizeof(ManagedArray);
    k->byValue = {k, kElementSZArray, 0};
    k->byReference = {k, kElementSZArray, 1};
    // An array variable is a reference, so it takes 8 bytes whatever the element.
    k->valueSize = 8;
    k->initState.store(2);
    // During a build the element may not be linked yet, so its reference map cannot be read at
    // this point.
    if (r.building)
        r.deferredArrays.push_back(k);
    else
        LinkArrayClass(k);
    SetInsert(r, k);
    // Published last, paired with the acquire loads above, so that a reader of the pointer also
    // sees the fields written before it.
    elementClass->arrayClass.store(k, std::memory_order_release);
    return k;
}

// The first result is kept for good, including a null one, so the first call has to come after the
// core image was registered.
const Image* GetCoreLibraryImage()
{
    static const Image* core = FindImage(kCoreLibraryImageName);
    return core;
}

const Image* FindImage(const char* imageName)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    for (ImageEntry* e : r.images)
        if (std::strcmp(e->image.name, imageName) == 0)
            return &e->image;
    return nullptr;
}

// Returns the first registered class with both names equal, or null. A null namespace is treated
// as the empty one.
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name)
{
    if (!image || !name)
        return nullptr;
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    for (ImageEntry* e : r.images)
    {
        if (&e->image != image)
            continue;
        for (Class* k : e->classes)
            if (std::strcmp(k->name, name) == 0 && std::strcmp(k->nameSpace, nameSpace ? nameSpace : "") == 0)
                return k;
    }
    return nullptr;
}

Class* ClassFromName(const char* imageName, const char* nameSpace, const char* name)
{
    return ClassFromName(FindImage(imageName), nameSpace, name);
}

uint32_t ImageGetClassCount(const Image* image)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    for (ImageEntry* e : r.images)
        if (&e->image == image)
            return static_cast<uint32_t>(e->classes.size());
    return 0;
}

// An unknown image or an index past the end yields null.
Class* ImageGetClass(const Image* image, uint32_t index)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    for (ImageEntry* e : r.images)
        if (&e->image == image)
            return index < e->classes.size() ? e->classes[index] : nullptr;
    return nullptr;
}

// Waits for the mutex, so it does not report true to another thread until a running build has
// completed.
bool ClassRecordsBuilt()
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    return r.built;
}

uint32_t GetImageCount()
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    return static_cast<uint32_t>(r.images.size());
}

const Image* GetImage(uint32_t index)
{
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    return index < r.images.size() ? &r.images[index]->image : nullptr;
}

// Tells whether an address is that of a class record. It compares addresses without reading
// through the pointer, so an arbitrary word may be passed; an address inside a record does not
// match.
bool IsClassRecord(const void* pointer)
{
    if (pointer == nullptr)
        return false;
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    if (r.setCapacity == 0)
        return false;
    uint32_t h = HashPointer(pointer) & (r.setCapacity - 1);
    while (r.set[h])
    {
        if (r.set[h] == pointer)
            return true;
        h = (h + 1) & (r.setCapacity - 1);
    }
    return false;
}

// Holds back class creation and lookup on other threads until UnlockClassRegistry. The mutex is
// recursive, so the holder can still call the functions here, and each lock needs its own unlock.
void LockClassRegistry()
{
    GetRegistry().mutex.Lock();
}

void UnlockClassRegistry()
{
    GetRegistry().mutex.Unlock();
}

// Tests assignability, which is wider than the name suggests: a class counts as its own subclass,
// and interfaces and array covariance are included.
bool ClassIsSubclassOf(const Class* klass, const Class* other)
{
    if (!klass || !other)
        return false;
    if (klass == other)
        return true;
    // An ancestor can only sit at its own depth, so one table read replaces a walk up the parents.
    // The depth test keeps the index inside the table, and a record that is not linked has no
    // table yet.
    if (other->depth <= klass->depth && klass->supertypes && klass->supertypes[other->depth] == other)
        return true;
    if (other->typeFlags & kTypeInterface)
    {
        for (uint32_t i = 0; i < klass->interfaceCount; ++i)
            if (klass->interfaces[i] == other)
                return true;
    }
    // Arrays of references follow their elements, so Car[] passes as Vehicle[]. Value-type
    // elements are excluded: int[] does not pass as object[]. The recursion covers nested arrays.
    if ((klass->runtimeFlags & kClassArray) && (other->runtimeFlags & kClassArray))
    {
        const Class* a = klass->elementClass;
        const Class* b = other->elementClass;
        if (!ClassIsValueType(a) && !ClassIsValueType(b))
            return ClassIsSubclassOf(a, b);
    }
    return false;
}

int32_t ClassGetValueSize(const Class* klass)
{
    return klass ? klass->valueSize : -1;
}

// Returns the caller's buffer so that the call can stand directly in an argument list. A name that
// is too long is cut to the capacity.
const char* ClassGetFullName(const Class* klass, char* buffer, size_t capacity)
{
    if (!klass)
        std::snprintf(buffer, capacity, "null");
    else if (klass->nameSpace[0])
        std::snprintf(buffer, capacity, "%s.%s", klass->nameSpace, klass->name);
    else
        std::snprintf(buffer, capacity, "%s", klass->name);
    return buffer;
}

const Type* EnumGetUnderlyingType(const Class* klass)
{
    if (!klass || !(klass->runtimeFlags & kClassEnum) || !klass->elementClass)
        return nullptr;
    return &klass->elementClass->byValue;
}

// Searches from the class towards the root and returns the first fit, so a derived method hides a
// base one and declaration order decides among overloads. A parameterCount of -1 accepts any
// count; adding kSearchNoParameters then selects the overload without parameters. Generic
// definitions are passed over.
const Method* FindMethod(const Class* klass, const char* name, int parameterCount, uint32_t flags)
{
    const bool testAny = (flags & (kSearchInstanceOnly | kSearchStaticOnly | kSearchNoParameters)) != 0;
    for (const Class* k = klass; k; k = k->parent)
    {
        for (uint32_t i = 0; i < k->methodCount; ++i)
        {
            const Method* m = k->methods[i];
            if (std::strcmp(m->name, name) != 0)
                continue;
            if (parameterCount != -1 && parameterCount != m->parameterCount)
                continue;
            if (m->flags & kMethodGenericDefinition)
                continue;
            if (testAny)
            {
                const bool isStatic = (m->flags & kMethodStatic) != 0;
                if ((flags & kSearchStaticOnly) && !isStatic)
                    continue;
                if ((flags & kSearchInstanceOnly) && isStatic)
                    continue;
                if ((flags & kSearchNoParameters) && m->parameterCount > 0)
                    continue;
            }
            return m;
        }
        if (flags & kSearchThisClassOnly)
            break;
    }
    return nullptr;
}

// A field in a derived class hides a base field of the same name.
const Field* FindField(const Class* klass, const char* name)
{
    for (const Class* k = klass; k; k = k->parent)
        for (uint32_t i = 0; i < k->fieldCount; ++i)
            if (std::strcmp(k->fields[i].name, name) == 0)
                return &k->fields[i];
    return nullptr;
}

namespace
{
// Compares for the exact class, so an attribute derived from the requested one does not match,
// unlike in ClassIsDefined.
const CustomAttribute* FindAttribute(const CustomAttribute* list, uint32_t count, const Class* attribute)
{
    for (uint32_t i = 0; i < count; ++i)
        if (list[i].klass == attribute)
            return &list[i];
    return nullptr;
}
} // namespace

// Looks at the class's own attributes and leaves out those of its bases.
bool ClassHasAttribute(const Class* klass, const Class* attribute)
{
    return klass && FindAttribute(klass->attributes, klass->attributeCount, attribute);
}

bool FieldHasAttribute(const Field* field, const Class* attribute)
{
    return field && FindAttribute(field->attributes, field->attributeCount, attribute);
}

bool MethodHasAttribute(const Method* method, const Class* attribute)
{
    return method && FindAttribute(method->attributes, method->attributeCount, attribute);
}

// Gives the stored record and creates no attribute object. If the field carries several of that
// class, the first is returned.
const CustomAttribute* FieldGetAttribute(const Field* field, const Class* attribute)
{
    return field ? FindAttribute(field->attributes, field->attributeCount, attribute) : nullptr;
}

// Maps a method to the one that a call on this object should run. Null inputs, final methods and
// those neither virtual nor abstract come back unchanged.
const Method* ResolveVirtualMethod(const Object* object, const Method* method)
{
    if (!object || !method || !(method->flags & (kMethodVirtual | kMethodAbstract)) ||
        (method->flags & kMethodFinal))
        return method;
    const Class* k = object->klass;
    if (method->klass->typeFlags & kTypeInterface)
    {
        for (uint32_t i = 0; i < k->interfaceImplCount; ++i)
            if (k->interfaceImpls[i].interfaceMethod == method)
                return k->interfaceImpls[i].implementation;
        return method;
    }
    // A slot index holds for descendants, so a method taken from Vehicle finds Car's override at
    // the same index in Car's table.
    if (method->slot >= 0 && static_cast<uint32_t>(method->slot) < k->vtableCount)
        return k->vtable[method->slot];
    return method;
}

// Runs a class initialiser once across threads. State 1 means running, 2 done and 3 failed; any
// other value lets the calling thread start it. After a failure, later callers get the exception
// again without a second run.
void RunClassInitializer(Class* klass)
{
    std::unique_lock<std::mutex> lock(g_InitMutex);
    for (;;)
    {
        const int32_t state = klass->initState.load(std::memory_order_acquire);
        if (state == 2)
            return;
        if (state == 3)
        {
            Object* inner = HandleGetTarget(klass->initErrorHandle);
            // Raising leaves the function and runs other runtime code, so the mutex is released
            // first.
            lock.unlock();
            RaiseTypeInitializationException(klass, inner);
        }
        if (state == 1)
        {
            // A class initialiser that reaches its own class sees it as done.
            if (klass->initThread == &t_InitMarker)
                return;
            // Waiting releases the mutex. The wake-up may concern another class, so the loop reads
            // the state again.
            g_InitDone.wait(lock);
            continue;
        }
        klass->initThread = &t_InitMarker;
        klass->initState.store(1, std::memory_order_release);
        break;
    }
    // The initialiser runs unlocked because it may trigger those of other classes, which take this
    // non-recursive mutex.
    lock.unlock();
    Object* exception = nullptr;
    if (klass->classInitializer)
        RuntimeInvoke(klass->classInitializer, nullptr, nullptr, &exception);
    lock.lock();
    // The strong handle keeps the exception object alive for callers that arrive later.
    if (exception)
        klass->initErrorHandle = HandleNew(exception, kHandleStrong);
    klass->initThread = nullptr;
    // Changed under the mutex before the notification, so a thread about to wait cannot miss the
    // result.
    klass->initState.store(exception ? 3 : 2, std::memory_order_release);
    g_InitDone.notify_all();
    lock.unlock();
    if (exception)
        RaiseTypeInitializationException(klass, exception);
}

// Returns the System.Type object of a class. The handle caches it, so repeated calls give the same
// object and types can be compared by reference; the lock stops two threads from creating one
// each.
Object* ClassGetSystemType(Class* klass)
{
    if (!klass)
        return nullptr;
    Registry& r = GetRegistry();
    Mutex::AutoLock lock(r.mutex);
    if (klass->systemTypeHandle)
        return HandleGetTarget(klass->systemTypeHandle);
    RuntimeType* type = static_cast<RuntimeType*>(AllocateObject(ClassOf<RuntimeType>()));
    type->_impl = klass;
    // Without a handle the type is not cached: the next call makes another, never a null.
    klass->systemTypeHandle = HandleNew(type, kHandleStrong);
    return type;
}

// Reverses ClassGetSystemType. An object of another class than RuntimeType gives null, because
// _impl exists just there.
Class* ClassFromSystemType(const Object* type)
{
    if (!type || type->klass != ClassOf<RuntimeType>())
        return nullptr;
    return static_cast<Class*>(static_cast<const RuntimeType*>(type)->_impl);
}

} // namespace vantor
