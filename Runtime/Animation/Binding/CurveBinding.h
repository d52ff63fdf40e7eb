#pragma once

// Binding of the legacy path: each CurveKey of an Animation component is resolved under the animated root
// to a CurveTarget (a value's address, a blend-shape channel, a game object's active flag or a material
// property of a renderer), and sampled values are written through SetCurveTargetFloat. Field look-ups go
// through the classes' type trees, generated once per class and kept in the LegacyTypeTreeCache. Main
// thread only; binding never reports, a key that cannot be resolved stays unbound (kind 0).

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class CurveKeySet;
class Object;
class Transform;
class TypeTreeNode;

// The low 4 bits of a CurveTarget's kind word.
enum CurveTargetKind : uint32_t
{
    kCurveTargetUnbound = 0,
    kCurveTargetLocalPosition = 1,
    kCurveTargetLocalRotation = 2,
    kCurveTargetLocalScale = 3,
    kCurveTargetFloat = 5,
    kCurveTargetBool = 6,
    kCurveTargetBlendShape = 7,      // bits 4 and up: channel index
    kCurveTargetGameObjectActive = 8,
    kCurveTargetMaterialReference = 9,
    kCurveTargetSpriteReference = 10,
    kCurveTargetMaterialFloat = 11,           // bits 4-27: property name ID
    kCurveTargetMaterialComponent = 12,       // bits 4-27: name ID; bits 28-29: component 0 to 3
    kCurveTargetMaterialScaleOffset = 13,     // bits 4-27: texture name ID; bits 28-29: component
};

constexpr uint32_t kCurveTargetKindMask = 0xFu;

// The bound-kinds mask of BindCurveKeys.
enum CurveKeyBoundMask : uint32_t
{
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 8,
};

struct CurveTarget
{
    int targetInstanceID = 0; // lets the owner notice that the target was destroyed
    uintptr_t target = 0;     // the value's address; for material kinds the material index
    uint32_t kind = kCurveTargetUnbound;
    uint32_t activeStateMask = 0; // the owner's
    Object* targetObject = nullptr;

    uint32_t Kind() const { return kind & kCurveTargetKindMask; }
};

// Class ID -> the type tree generated from the first component of that class that was bound. Every tree is
// freed with the cache.
class LegacyTypeTreeCache
{
public:
    LegacyTypeTreeCache() = default;
    ~LegacyTypeTreeCache();
    LegacyTypeTreeCache(const LegacyTypeTreeCache&) = delete;
    LegacyTypeTreeCache& operator=(const LegacyTypeTreeCache&) = delete;

    // The object's class's tree, generated from it on first use.
    const TypeTreeNode& GetTypeTree(Object& object);
    size_t size() const { return m_Trees.size(); }
    void Clear();

private:
    std::map<int, TypeTreeNode*, std::less<int>, StlAllocator<std::pair<const int, TypeTreeNode*>, kMemAnimation>>
        m_Trees;
};

// The process-wide cache; exists between the engine's static start-up and clean-up.
LegacyTypeTreeCache& GetLegacyTypeTreeCache();

// Resolves every key of the set under root into targets[key.index] (the array is sized to the set), lists
// in animatedTransforms the transforms that position, rotation or scale keys bound and that have no such
// ancestor (depth first, children in order), and sets boundMask from kBoundPosition, kBoundRotation and
// kBoundScale by the transform keys' attribute prefixes. Paths resolve strictly below root: a path
// segment that is empty, "." or ".." binds nothing.
void BindCurveKeys(LegacyTypeTreeCache& typeTrees, const CurveKeySet& keys, Transform& root,
                   std::vector<CurveTarget>& targets, std::vector<Transform*>& animatedTransforms,
                   uint32_t& boundMask);

// One attribute of a component (a game object for class 1) bound as the key's class ID says. False, with
// kind 0, when the attribute names nothing this writer can set.
bool BindCurveAttribute(LegacyTypeTreeCache& typeTrees, int classID, Object& object, const char* attribute,
                        uintptr_t& outTarget, uint32_t& outKind);

// Writes v through the target; true when something was written. Positions, rotations, scales and object
// references are never written here. A bool is true for |v| > 0.001. Material kinds write only below the
// renderer's material count, into the renderer's own copy of the material.
bool SetCurveTargetFloat(const CurveTarget& target, float v);

// The kind of a type-tree field: "float" 5, "bool" 6, "UInt8" flagged as a bool 6, "PPtr<Material>" 9,
// "PPtr<Sprite>" 10; anything else 0.
uint32_t CurveTargetKindOfField(const TypeTreeNode& node);

// The descendant of root at the "/"-separated path of game-object names (first match in child order);
// root itself for the empty path; null when a segment is empty, "." or "..", or matches no child.
Transform* FindTransformBelowRoot(Transform& root, const char* path);
