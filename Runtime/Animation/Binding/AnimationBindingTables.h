#pragma once

// The binding half of the process-wide AnimationBindingCache: the generic path the skeletal animator
// binds its clips' GenericBindings through. The registry half (custom bindings by custom type) is the
// foundation's AnimationBindingCache, which this class extends; the animation module's static start-up
// makes the one cache (with the LegacyTypeTreeCache) and installs it, its clean-up frees both. Main
// thread only; the caches have no lock.
//
// Field properties are found in AnimatablePropertyTables: one per engine class (indexed by the bound
// component's class ID) and one per script class, each a sorted array of (CRC-32 of the dotted field
// path, offset, kind) built from a type tree on first use and kept until shutdown.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Modules/AnimationBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
class ScriptBehaviour;
class Transform;

struct AnimatablePropertyEntry
{
    uint32_t hash;   // CRC-32 of the dotted path from the top-level field
    int32_t offset;  // from the component, or from the managed instance for script tables
    int32_t kind;    // GenericCurveTarget::kFloatField, kBoolField or kObjectReferenceField
    int32_t classID; // the referenced class for kObjectReferenceField, else -1
};

// One allocation: the header and its entries, sorted by hash (ascending, unsigned).
class AnimatablePropertyTable
{
public:
    // A class table: float and bool fields with a byte offset, never fields flagged debug-only.
    static AnimatablePropertyTable* CreateForComponent(Object& component);
    // A script table: float and bool fields inside the managed instance, and top-level fields holding
    // references to engine objects (class IDs other than -1, 0 and 114).
    static AnimatablePropertyTable* CreateForScript(ScriptBehaviour& behaviour, ScriptingObjectPtr instance);
    static void Destroy(AnimatablePropertyTable* table);

    // Finds the binding's attribute hash (binary search). Found: target = base + offset, the entry's kind
    // and the target object; the value type is returned when the curve kind fits the entry (float curves
    // on float or bool fields, reference curves on reference fields). Otherwise the target is unbound
    // and -1 is returned.
    int Bind(const GenericBinding& binding, Object& targetObject, uintptr_t base, GenericCurveTarget& out) const
    {
        const AnimatablePropertyEntry* found = Find(binding.attribute);
        int valueType = kAnimationBindingFailed;
        if (found != nullptr)
        {
            if (binding.isPPtrCurve == 0)
                valueType = found->kind == GenericCurveTarget::kFloatField  ? kAnimationBindingFloat
                            : found->kind == GenericCurveTarget::kBoolField ? kAnimationBindingBool
                                                                            : kAnimationBindingFailed;
            else if (found->kind == GenericCurveTarget::kObjectReferenceField)
                valueType = found->classID;
        }
        if (valueType == kAnimationBindingFailed)
        {
            out = GenericCurveTarget();
            return kAnimationBindingFailed;
        }
        out.target = base + uintptr_t(found->offset);
        out.kind = found->kind;
        out.customBinding = nullptr;
        out.targetObject = &targetObject;
        return valueType;
    }
    // The first entry with the hash (a branchless lower bound over the sorted hashes), or null.
    const AnimatablePropertyEntry* Find(uint32_t hash) const
    {
        if (m_Count == 0)
            return nullptr;
        const AnimatablePropertyEntry* first = m_Entries;
        size_t length = size_t(m_Count);
        while (length > 1)
        {
            const size_t half = length / 2;
            first = first[half - 1].hash < hash ? first + half : first;
            length -= half;
        }
        first += first->hash < hash ? 1 : 0;
        return first != m_Entries + m_Count && first->hash == hash ? first : nullptr;
    }

    ScriptingClassPtr GetScriptClass() const { return m_ScriptClass; }
    int GetClassID() const { return m_ClassID; }
    int GetEntryCount() const { return m_Count; }
    const AnimatablePropertyEntry* GetEntries() const { return m_Entries; }

private:
    static AnimatablePropertyTable* Create(ScriptingClassPtr scriptClass, int classID,
                                           const std::vector<AnimatablePropertyEntry>& entries);
    AnimatablePropertyTable() = default;

    ScriptingClassPtr m_ScriptClass = nullptr;
    int m_ClassID = 0;
    int m_Count = 0;
    AnimatablePropertyEntry* m_Entries = nullptr;
};

class AnimationBindingTables : public AnimationBindingCache
{
public:
    AnimationBindingTables();
    ~AnimationBindingTables() override;

    // Float curves: a custom type first, then scripts, the animator's own parameters (value type float,
    // left unbound), the game object's active flag (never on the path hash 0, the animator's own object),
    // then the fields of the first component of the class. The value type, or -1 (out unbound).
    int BindGenericFloat(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out);
    // Object-reference curves: custom types and script fields only.
    int BindGenericReference(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out);

    // Frees every script property table (scripts were reloaded: their classes may have changed).
    void ClearScriptPropertyTables();

    uint32_t GetActiveAttributeHash() const { return m_ActiveAttributeHash; }
    const AnimatablePropertyTable* GetClassPropertyTable(int classID) const;
    const std::vector<AnimatablePropertyTable*>& GetScriptPropertyTables() const { return m_ScriptTables; }

private:
    // The first two steps of both binds: custom types, then scripts. False (out unbound) when neither
    // applies.
    bool BindCustomOrScript(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out, int& result);
    int BindCustom(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out);
    int BindScriptProperty(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out);
    int BindComponentProperty(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out);

    AnimatablePropertyTable* m_ClassTables[kClassIDCount] = {};
    std::vector<AnimatablePropertyTable*> m_ScriptTables;
    uint32_t m_ActiveAttributeHash = 0;
};

// The installed cache; exists between the engine's static start-up and clean-up.
AnimationBindingTables& GetAnimationBindingTables();

// The static start-up and clean-up pair of both caches (the engine's table runs them; tests call them).
void InitializeAnimationBindingCaches();
void CleanupAnimationBindingCaches();

// Writes v; true when the stored value changed (always false for the active flag and custom bindings).
bool SetGenericFloat(const GenericCurveTarget& target, float v);
float GetGenericFloat(const GenericCurveTarget& target);
// Kind 9 stores the managed wrapper of the object with that instance ID (null when none); true when the
// field changed (always false for custom bindings).
bool SetGenericReference(const GenericCurveTarget& target, int instanceID);
// The instance ID held (0 for none).
int GetGenericReference(const GenericCurveTarget& target);

// Curves that drive the animator's own parameters (class 95, custom type 8).
bool IsAnimatorParameterBinding(const GenericBinding& binding);

// The first script behaviour of the game object whose managed class is the class or derives from it;
// null for a null class.
ScriptBehaviour* FindScriptBehaviourForClass(GameObject& gameObject, ScriptingClassPtr klass);

// CRC-32 of the dotted path as the tables hash it ("m_LocalPosition.x").
uint32_t ComputeAttributePathHash(const char* dottedPath);
