/*
 * Resolves hashed clip bindings to writable addresses, then reads and writes values through them.
 * A bind tries a custom type first, then a script; float binds go on to the animator, the active
 * flag and the component's own fields. Field lookups use hash-sorted tables, built from a type
 * tree when a class is first bound and reused afterwards. The resulting GenericCurveTarget carries
 * what the setters and getters need, so they switch on its kind and don't consult the tables.
 * InitializeAnimationBindingCaches has to run before the accessors are used.
 */
#include "Runtime/Animation/Binding/AnimationBindingTables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr float kTrueThreshold = 0.001f;
constexpr int kManagedClassTypeCode = 18;
constexpr int kAnimatorClassID = 95;
constexpr int kAnimatorParameterCustomType = 8;

AnimationBindingTables* s_Tables = nullptr;
LegacyTypeTreeCache* s_TypeTrees = nullptr;

// The band from -0.001 to 0.001, ends included, counts as false, so a curve that settles almost at
// zero still switches off; 0.5 and -1 are both true. NaN fails both comparisons and gives false.
bool IsTrue(float v)
{
    return v > kTrueThreshold || v < -kTrueThreshold;
}

// Extends an unfinished CRC by one path segment, so a child carries on from its parent's state and
// no path string is built. For x under m_LocalPosition the bytes fed are "m_LocalPosition", "."
// and "x", the same as for "m_LocalPosition.x". The returned state is still open; only the value
// stored in an entry goes through CRC32End.
uint32_t ContinueCRC(uint32_t running, const TypeTreeNode& node, bool topLevel)
{
    if (!topLevel)
        running = CRC32Update(running, ".", 1);
    return CRC32Update(running, node.m_Name.data(), node.m_Name.size());
}

// Float and bool fields of a class table.
void CollectClassEntries(const TypeTreeNode& node, uint32_t running, bool topLevel,
                         std::vector<AnimatablePropertyEntry>& out)
{
    const uint32_t crc = ContinueCRC(running, node, topLevel);
    const uint32_t kind = CurveTargetKindOfField(node);
    if (node.m_ByteOffset >= 0 && (kind == kCurveTargetFloat || kind == kCurveTargetBool) &&
        (node.m_MetaFlag & kMetaDebugOnly) == 0)
        out.push_back(AnimatablePropertyEntry{CRC32End(crc), node.m_ByteOffset, int32_t(kind), -1});
    // Children are visited even when the node gives no entry: a vector node is neither float nor
    // bool, but its members are.
    for (const TypeTreeNode& child : node.m_Children)
        CollectClassEntries(child, crc, false, out);
}

// Float and bool fields whose values lie inside the managed instance.
void CollectScriptEntries(const TypeTreeNode& node, uint32_t running, bool topLevel, uintptr_t start, uintptr_t size,
                          std::vector<AnimatablePropertyEntry>& out)
{
    const uint32_t crc = ContinueCRC(running, node, topLevel);
    const uint32_t kind = CurveTargetKindOfField(node);
    // One table serves all instances of the class, so it needs an offset from the instance start.
    // Testing address >= start first keeps the unsigned subtraction from wrapping. With start
    // 0x1000 and size 0x40, address 0x1010 gives offset 16, while 0x1040 gives 0x40, which is not
    // below the size, and is left out.
    const uintptr_t address = reinterpret_cast<uintptr_t>(node.m_DirectPtr);
    if ((kind == kCurveTargetFloat || kind == kCurveTargetBool) && node.m_DirectPtr != nullptr && address >= start &&
        address - start < size)
        out.push_back(AnimatablePropertyEntry{CRC32End(crc), int32_t(address - start), int32_t(kind), -1});
    for (const TypeTreeNode& child : node.m_Children)
        CollectScriptEntries(child, crc, false, start, size, out);
}

ScriptAsset* ResolveScript(const GenericBinding& binding)
{
    return CastToScriptAsset(PPtr<Object>::FromInstanceID(binding.script).Get());
}

// The behaviour on the transform's game object that runs the binding's script; null when the script does
// not resolve to a script asset or nothing runs it.
ScriptBehaviour* FindBindingBehaviour(const GenericBinding& binding, Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    ScriptAsset* script = ResolveScript(binding);
    if (gameObject == nullptr || script == nullptr)
        return nullptr;
    return FindScriptBehaviourForClass(*gameObject, script->GetClass());
}

// Scripts share one class ID, so they are told apart by the script asset's class. Other bindings
// match derived components too: one made for a base class finds a component of a class derived
// from it.
Component* FindBindingComponent(const GenericBinding& binding, Transform& transform)
{
    if (binding.classID == ClassID::ScriptBehaviour)
        return FindBindingBehaviour(binding, transform);
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || binding.classID >= kClassIDCount)
        return nullptr;
    return gameObject->FindComponentDerivedFrom(binding.classID);
}

void ClearScriptTablesHook()
{
    if (s_Tables != nullptr)
        s_Tables->ClearScriptPropertyTables();
}
} // namespace

uint32_t ComputeAttributePathHash(const char* dottedPath)
{
    return ComputeCRC32(dottedPath, std::strlen(dottedPath));
}

// Walks the components in order and returns the first match; an exact class is not preferred. If a
// Derived behaviour sits before a Base one and klass is Base, the Derived behaviour is returned.
ScriptBehaviour* FindScriptBehaviourForClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
            continue;
        ScriptBehaviour* behaviour = CastToScriptBehaviour(&gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr)
            continue;
        ScriptingClassPtr own = behaviour->GetClass();
        if (own == klass || ScriptingClassIsSubclassOf(own, klass))
            return behaviour;
    }
    return nullptr;
}

bool IsAnimatorParameterBinding(const GenericBinding& binding)
{
    return binding.classID == kAnimatorClassID && binding.customType == kAnimatorParameterCustomType;
}

// Property tables ------------------------------------------------------------------------------------------

AnimatablePropertyTable* AnimatablePropertyTable::Create(ScriptingClassPtr scriptClass, int classID,
                                                         const std::vector<AnimatablePropertyEntry>& entries)
{
    // Rounds the table's size up to a multiple of the entry alignment, so the array behind it
    // starts aligned: a 30-byte table with 4-byte entry alignment gives 33 & ~3 = 32. The mask
    // works because alignments are powers of two.
    const size_t header = (sizeof(AnimatablePropertyTable) + alignof(AnimatablePropertyEntry) - 1) &
                          ~(alignof(AnimatablePropertyEntry) - 1);
    // With no entries the block holds just the header. Such a table is still useful: Find returns
    // null on a zero count, and the next bind doesn't have to generate the type tree again.
    void* block = AllocateLabeled(header + entries.size() * sizeof(AnimatablePropertyEntry),
                                  alignof(AnimatablePropertyTable), kMemAnimation);
    auto* table = new (block) AnimatablePropertyTable();
    table->m_ScriptClass = scriptClass;
    table->m_ClassID = classID;
    table->m_Count = int(entries.size());
    table->m_Entries = reinterpret_cast<AnimatablePropertyEntry*>(static_cast<char*>(block) + header);
    std::copy(entries.begin(), entries.end(), table->m_Entries);
    // Find's binary search needs ascending hashes. The stable sort keeps entries with equal hashes
    // in collection order, so the one collected first is the one Find returns.
    std::stable_sort(table->m_Entries, table->m_Entries + table->m_Count,
                     [](const AnimatablePropertyEntry& a, const AnimatablePropertyEntry& b) { return a.hash < b.hash; });
    return table;
}

// Counterpart of Create's placement new: the destructor is run by hand and the block, entries
// included, goes back under the same memory label. Null is accepted, so class slots that were
// never filled can be passed in.
void AnimatablePropertyTable::Destroy(AnimatablePropertyTable* table)
{
    if (table == nullptr)
        return;
    table->~AnimatablePropertyTable();
    FreeLabeled(table, kMemAnimation);
}

AnimatablePropertyTable* AnimatablePropertyTable::CreateForComponent(Object& component)
{
    TypeTreeNode tree;
    GenerateTypeTree(component, tree, kTransferNone);
    std::vector<AnimatablePropertyEntry> entries;
    for (const TypeTreeNode& field : tree.m_Children)
        CollectClassEntries(field, CRC32Begin(), true, entries);
    return Create(nullptr, component.GetClassID(), entries);
}

AnimatablePropertyTable* AnimatablePropertyTable::CreateForScript(ScriptBehaviour& behaviour,
                                                                  ScriptingObjectPtr instance)
{
    // The instance's own class, which may derive from the class of the binding's script.
    // BindScriptProperty looks tables up by this same class, so the two must stay in step.
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const uintptr_t start = reinterpret_cast<uintptr_t>(instance);
    const uintptr_t size = ScriptingClassGetInstanceSize(klass);
    TypeTreeNode tree;
    GenerateTypeTree(behaviour, tree, kTransferNone);
    std::vector<AnimatablePropertyEntry> entries;
    for (const TypeTreeNode& field : tree.m_Children)
    {
        CollectScriptEntries(field, CRC32Begin(), true, start, size, entries);
        // Top-level references to engine objects, at the managed field's offset.
        ScriptingFieldPtr managed = ScriptingClassGetField(klass, field.m_Name.c_str());
        ScriptingTypePtr type = ScriptingFieldGetType(managed);
        if (managed == nullptr || ScriptingTypeGetElementType(type) != kManagedClassTypeCode)
            continue;
        // Bind hands this class ID back as the value type, so an entry with -1 would look like a
        // failed bind.
        const int classID = GetClassIDFromScriptingClass(ScriptingClassFromType(type));
        if (classID == -1 || classID == 0 || classID == ClassID::ScriptBehaviour)
            continue;
        // For a top-level field the bare name is the whole dotted path, so this hash is of the
        // same form as those from CollectScriptEntries. The offset comes from the managed field
        // rather than from the type tree node.
        entries.push_back(AnimatablePropertyEntry{ComputeCRC32(field.m_Name.data(), field.m_Name.size()),
                                                  int32_t(ScriptingFieldGetOffset(managed)),
                                                  GenericCurveTarget::kObjectReferenceField, int32_t(classID)});
    }
    return Create(klass, ClassID::ScriptBehaviour, entries);
}

// The cache's binding half ----------------------------------------------------------------------------------

AnimationBindingTables::AnimationBindingTables()
{
    // Has to come before the hash below, which is kept so that BindGenericFloat can compare
    // numbers instead of strings.
    InitializeCRC32Table();
    m_ActiveAttributeHash = ComputeAttributePathHash("m_IsActive");
}

AnimationBindingTables::~AnimationBindingTables()
{
    for (AnimatablePropertyTable*& table : m_ClassTables)
    {
        AnimatablePropertyTable::Destroy(table);
        table = nullptr;
    }
    ClearScriptPropertyTables();
}

// Bound targets hold addresses and object pointers but no pointer to a table, so the tables can be
// freed while targets exist. The next bind of a script class builds its table anew.
void AnimationBindingTables::ClearScriptPropertyTables()
{
    for (AnimatablePropertyTable* table : m_ScriptTables)
        AnimatablePropertyTable::Destroy(table);
    m_ScriptTables.clear();
}

const AnimatablePropertyTable* AnimationBindingTables::GetClassPropertyTable(int classID) const
{
    return classID >= 0 && classID < kClassIDCount ? m_ClassTables[classID] : nullptr;
}

// The return value tells whether one of the two steps applied, not whether it worked; that is in
// result. A custom bind that fails therefore returns true, and BindGenericFloat doesn't go on to
// look for a plain field. On false, result is left as the caller set it.
bool AnimationBindingTables::BindCustomOrScript(const GenericBinding& binding, Transform& transform,
                                                GenericCurveTarget& out, int& result)
{
    out = GenericCurveTarget();
    if (binding.customType != 0)
        result = BindCustom(binding, transform, out);
    else if (binding.classID == ClassID::ScriptBehaviour)
        result = BindScriptProperty(binding, transform, out);
    else
        return false;
    return true;
}

int AnimationBindingTables::BindGenericFloat(const GenericBinding& binding, Transform& transform,
                                             GenericCurveTarget& out)
{
    int result = kAnimationBindingFailed;
    if (BindCustomOrScript(binding, transform, out, result))
        return result;
    // Succeeds with out still unbound: SetGenericFloat does nothing with such a target, so a
    // caller can't take a value type as proof of a usable address.
    if (binding.classID == kAnimatorClassID)
        return kAnimationBindingFloat;
    if (binding.classID == ClassID::GameObject)
    {
        if (binding.attribute != m_ActiveAttributeHash || binding.path == 0 || transform.GetGameObjectPtr() == nullptr)
            return kAnimationBindingFailed;
        out.kind = GenericCurveTarget::kGameObjectActive;
        out.targetObject = transform.GetGameObjectPtr();
        return kAnimationBindingBool;
    }
    return BindComponentProperty(binding, transform, out);
}

int AnimationBindingTables::BindGenericReference(const GenericBinding& binding, Transform& transform,
                                                 GenericCurveTarget& out)
{
    int result = kAnimationBindingFailed;
    BindCustomOrScript(binding, transform, out, result);
    return result;
}

int AnimationBindingTables::BindCustom(const GenericBinding& binding, Transform& transform, GenericCurveTarget& out)
{
    Component* component = FindBindingComponent(binding, transform);
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (component == nullptr || custom == nullptr)
        return kAnimationBindingFailed;
    uint32_t word = 0;
    const int valueType = custom->Bind(*component, binding, word);
    if (valueType == kAnimationBindingFailed)
        return kAnimationBindingFailed;
    out.target = word;
    // The custom type serves as the kind, so it must differ from the built-in kinds: the setters
    // and getters reach customBinding only when no built-in case matches first.
    out.kind = binding.customType;
    out.customBinding = custom;
    out.targetObject = component;
    return valueType;
}

int AnimationBindingTables::BindScriptProperty(const GenericBinding& binding, Transform& transform,
                                               GenericCurveTarget& out)
{
    ScriptBehaviour* behaviour = FindBindingBehaviour(binding, transform);
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return kAnimationBindingFailed;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    AnimatablePropertyTable* table = nullptr;
    for (AnimatablePropertyTable* candidate : m_ScriptTables)
        if (candidate->GetScriptClass() == klass)
            table = candidate;
    if (table == nullptr)
    {
        table = AnimatablePropertyTable::CreateForScript(*behaviour, instance);
        m_ScriptTables.push_back(table);
    }
    // The base is the managed instance, not the native behaviour, because script table offsets
    // count from the instance. The bound address belongs to that one instance; a new instance
    // needs a new bind.
    return table->Bind(binding, *behaviour, reinterpret_cast<uintptr_t>(instance), out);
}

int AnimationBindingTables::BindComponentProperty(const GenericBinding& binding, Transform& transform,
                                                  GenericCurveTarget& out)
{
    Component* component = FindBindingComponent(binding, transform);
    if (component == nullptr)
        return kAnimationBindingFailed;
    // Indexed by the component's own class: a table built from one derived class's object holds offsets
    // that another class derived from the same base does not have.
    const int classID = component->GetClassID();
    if (classID < 0 || classID >= kClassIDCount)
        return kAnimationBindingFailed;
    // A reference to the slot, so the assignment below stores the new table in the cache. A
    // binding for a base class that finds a derived component fills the derived class's slot.
    AnimatablePropertyTable*& table = m_ClassTables[classID];
    if (table == nullptr)
        table = AnimatablePropertyTable::CreateForComponent(*component);
    return table->Bind(binding, *component, reinterpret_cast<uintptr_t>(component), out);
}

// Writing ---------------------------------------------------------------------------------------------------

bool SetGenericFloat(const GenericCurveTarget& target, float v)
{
    switch (target.kind)
    {
    case GenericCurveTarget::kUnbound:
        return false;
    case GenericCurveTarget::kGameObjectActive:
        if (auto* gameObject = dynamic_cast<GameObject*>(target.targetObject))
            gameObject->SetActive(IsTrue(v));
        return false;
    case GenericCurveTarget::kBoolField:
    {
        uint8_t* field = target.Address<uint8_t>();
        const uint8_t value = IsTrue(v) ? 1 : 0;
        const bool changed = *field != value;
        *field = value;
        return changed;
    }
    case GenericCurveTarget::kFloatField:
    {
        float* field = target.Address<float>();
        // A NaN compares unequal to everything, itself included, so writing one reports a change
        // each time.
        const bool changed = *field != v;
        *field = v;
        return changed;
    }
    // Custom kinds land here. So does an object reference target, whose customBinding is null, and
    // the write is dropped.
    default:
        if (target.customBinding != nullptr)
            target.customBinding->SetFloat(target, v);
        return false;
    }
}

float GetGenericFloat(const GenericCurveTarget& target)
{
    switch (target.kind)
    {
    case GenericCurveTarget::kUnbound:
        return 0.0f;
    case GenericCurveTarget::kFloatField:
        return *target.Address<float>();
    case GenericCurveTarget::kBoolField:
        return *target.Address<uint8_t>() != 0 ? 1.0f : 0.0f;
    case GenericCurveTarget::kGameObjectActive:
    {
        auto* gameObject = dynamic_cast<GameObject*>(target.targetObject);
        return gameObject != nullptr && gameObject->IsSelfActive() ? 1.0f : 0.0f;
    }
    default:
        return target.customBinding != nullptr ? target.customBinding->GetFloat(target) : 0.0f;
    }
}

bool SetGenericReference(const GenericCurveTarget& target, int instanceID)
{
    if (target.kind == GenericCurveTarget::kObjectReferenceField)
    {
        ScriptingObjectPtr* field = target.Address<ScriptingObjectPtr>();
        ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceID(instanceID);
        const bool changed = *field != wrapper;
        *field = wrapper;
        return changed;
    }
    if (target.kind != GenericCurveTarget::kUnbound && target.customBinding != nullptr)
        target.customBinding->SetReference(target, instanceID);
    return false;
}

int GetGenericReference(const GenericCurveTarget& target)
{
    if (target.kind == GenericCurveTarget::kObjectReferenceField)
        return ScriptingObjectGetInstanceID(*target.Address<ScriptingObjectPtr>());
    if (target.kind != GenericCurveTarget::kUnbound && target.customBinding != nullptr)
        return target.customBinding->GetReference(target);
    return 0;
}

// Start-up and clean-up ---------------------------------------------------------------------------------------

AnimationBindingTables& GetAnimationBindingTables()
{
    return *s_Tables;
}

LegacyTypeTreeCache& GetLegacyTypeTreeCache()
{
    return *s_TypeTrees;
}

void InitializeAnimationBindingCaches()
{
    // A second call does nothing and isn't counted, so a single clean-up undoes any number of
    // start-ups. The guard also keeps the hook from being registered twice.
    if (s_Tables != nullptr)
        return;
    s_TypeTrees = KAVRA_NEW(LegacyTypeTreeCache, kMemAnimation)();
    s_Tables = KAVRA_NEW(AnimationBindingTables, kMemAnimation)();
    InstallAnimationBindingCache(s_Tables);
    GetGlobalCallbacks().arrays[GlobalCallbacks::kAnimationBindingCacheClear].Register(&ClearScriptTablesHook);
}

void CleanupAnimationBindingCaches()
{
    if (s_Tables == nullptr)
        return;
    // Start-up in reverse: the hook and the installed pointer are withdrawn first, so neither can
    // lead to the tables once they are freed.
    GetGlobalCallbacks().arrays[GlobalCallbacks::kAnimationBindingCacheClear].Unregister(&ClearScriptTablesHook);
    InstallAnimationBindingCache(nullptr);
    KAVRA_DELETE(s_Tables, kMemAnimation);
    KAVRA_DELETE(s_TypeTrees, kMemAnimation);
    s_Tables = nullptr;
    s_TypeTrees = nullptr;
}
