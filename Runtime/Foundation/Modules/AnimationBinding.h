#pragma once

// Custom animation bindings: how the animation system reads and writes a property that is not a plain
// stored field. A subsystem registers one IAnimationBinding per (class ID, custom binding type) at class
// start-up; the animation system resolves curves of that custom type through it. This is the registry
// half of the process-wide AnimationBindingCache; the half that binds curves to fields (class property
// tables, script property tables) belongs to the animation module, which installs the whole cache at
// engine start-up. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

class Object;
class IAnimationBinding;

// One animated value of a clip for the skeletal animator: the CRC-32 of the transform path, the
// attribute (a hash or an index), the script (an instance ID), the component class, the custom binding
// type and whether the curve holds object references. The stored form is 20 bytes (the script as a
// file ID and path ID pair).
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        PPtr<Object> reference = PPtr<Object>::FromInstanceID(script);
        transfer.Transfer(reference, "script");
        script = reference.GetInstanceID();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};
static_assert(sizeof(GenericBinding) == 16, "a binding is 16 bytes in memory");

// A GenericBinding resolved to one place. For field kinds the target is the value's address; for a custom
// binding (kind = its custom type, 20 to 24) it is the word the binding's Bind gave.
struct GenericCurveTarget
{
    enum Kind : int
    {
        kUnbound = 0,
        kFloatField = 5,
        kBoolField = 6,
        kGameObjectActive = 7,
        kObjectReferenceField = 9,
    };

    uintptr_t target = 0;
    int kind = kUnbound;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;

    template <class T> T* Address() const { return reinterpret_cast<T*>(target); }
    uint32_t Word() const { return uint32_t(target); }
};

// Value types of a bound curve (the engine message table's parameter codes), or the class ID of the
// referenced object type for reference curves.
enum AnimationBindingValueKind : int
{
    kAnimationBindingFailed = -1,
    kAnimationBindingBool = 100001,
    kAnimationBindingFloat = 100002,
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float GetFloat(const GenericCurveTarget& target) const = 0;
    virtual void SetFloat(const GenericCurveTarget& target, float value) const = 0;
    virtual void SetReference(const GenericCurveTarget& target, int instanceID) const = 0;
    // The instance ID of the referenced object, 0 for none.
    virtual int GetReference(const GenericCurveTarget& target) const = 0;
    // Whether this binding handles the attribute text; on success the binding's own attribute number is
    // stored in the binding.
    virtual bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                GenericBinding& binding) const = 0;
    // The value type, or kAnimationBindingFailed when the target lacks what the binding names. outWord
    // becomes the target word of the bound curve.
    virtual int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const = 0;
    // An attribute text for a serialized property path of the target, or an empty text.
    virtual EngineString PropertyPathToAttribute(Object& target, const char* propertyPath) const = 0;
    // A serialized property path for the binding, or an empty text.
    virtual EngineString AttributeToPropertyPath(const GenericBinding& binding) const = 0;
};

// The registry half of the animation binding cache.
class AnimationBindingCache
{
public:
    static constexpr int kCustomBindingCount = 25;

    struct RegisteredPair
    {
        int classID;
        int customType;
    };
    using RegisteredPairs = std::vector<RegisteredPair, StlAllocator<RegisteredPair, kMemAnimation>>;

    AnimationBindingCache() = default;
    virtual ~AnimationBindingCache() = default;
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    // Appends the pair and stores the binding under its custom type (not owned; it lives for the run).
    // [Limit: custom type 0 to 24; others are refused with an error]
    void RegisterBinding(int classID, int customType, IAnimationBinding* binding);
    // Clears the slot and the pair when they still hold this binding (class clean-up).
    void UnregisterBinding(int classID, int customType, IAnimationBinding* binding);
    // Null for an empty slot or a custom type outside 0 to 24 (the type comes from stored clips).
    IAnimationBinding* GetCustomBinding(int customType) const;
    // The binding of the custom type when it was registered for this class, else null.
    IAnimationBinding* FindCustomBinding(int classID, int customType) const;
    const RegisteredPairs& GetRegisteredPairs() const { return m_Pairs; }

    // Moves the other cache's registrations into this one (the installed cache takes over what was
    // registered before it existed).
    void TakeRegistrationsOf(AnimationBindingCache& other);

private:
    RegisteredPairs m_Pairs;
    IAnimationBinding* m_CustomBindings[kCustomBindingCount] = {};
};

// The installed cache; before one is installed (programs without the animation module), a plain registry.
AnimationBindingCache& GetAnimationBindingCache();
// Installs the process-wide cache (null: back to the plain registry). The animation module's start-up
// installs it and its clean-up removes it; registrations made before are moved into it.
void InstallAnimationBindingCache(AnimationBindingCache* cache);
