#pragma once

// Custom animation bindings: how the animation system reads and writes a property that is not a plain
// stored float, per engine class. A class registers one IAnimationBinding under a custom binding type;
// the animation system resolves its curves through the registry. Registration happens on the main
// thread at class start-up and clean-up.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"

class Object;

// A curve resolved to one target object.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int customType = 0;
    // What the binding's BindValue made of the curve's attribute (the binding's own encoding).
    uint32_t attribute = 0;
};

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

// Value kinds returned by BindValue (the engine message table's parameter codes).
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

    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetObjectReferenceValue(const BoundCurve& /*bind*/, int /*instanceID*/) const {}
    virtual Object* GetObjectReferenceValue(const BoundCurve& /*bind*/) const { return nullptr; }
    virtual bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                 GenericBinding& outBinding) const = 0;
    // The kind of the bound value, or kAnimationBindingFailed.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBind) const = 0;
    virtual EngineString SerializedPropertyPathToCurveAttribute(Object& /*target*/,
                                                                const char* /*propertyPath*/) const
    {
        return EngineString();
    }
    virtual EngineString CurveAttributeToSerializedPropertyPath(Object& /*target*/,
                                                                const GenericBinding& /*binding*/) const
    {
        return EngineString();
    }
};

// The global registry of custom bindings by (class ID, custom binding type).
class AnimationBindingCache
{
public:
    // Replaces an earlier binding of the same pair. The binding is not owned.
    void RegisterBinding(int classID, int customType, IAnimationBinding* binding);
    // Removes the pair when it still holds this binding.
    void UnregisterBinding(int classID, int customType, IAnimationBinding* binding);
    // Null when none is registered.
    IAnimationBinding* FindCustomBinding(int classID, int customType) const;
};

AnimationBindingCache& GetAnimationBindingCache();
