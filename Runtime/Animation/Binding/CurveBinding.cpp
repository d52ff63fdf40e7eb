/*
 * Turns text keys (transform path, class ID, attribute name) into CurveTarget records and writes
 * floats through them. BindCurveKeys walks the path, picks the component and passes the attribute
 * to BindCurveAttribute, which tries the forms special to the class and then, except for
 * materials, searches a type tree. A record holds an address or a material index, plus a kind word
 * that may also carry a channel, name ID or component; SetCurveTargetFloat unpacks that word, so
 * both sides have to change together. Trees are cached by engine class, while a script gets a
 * fresh one for each bind.
 */
#include "Runtime/Animation/Binding/CurveBinding.h"

#include <climits>
#include <cstring>
#include <unordered_set>

#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Binding/CurveKey.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr float kTrueThreshold = 0.001f;
constexpr char kBlendShapePrefix[] = "blendShape.";
constexpr uint32_t kNameIDMask = 0x00FFFFFFu;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Uses the same limit as the IsTrue in AnimationBindingTables.cpp; if one changes alone, the same
// bool curve can give different results on the two write paths.
bool IsTrue(float v)
{
    return v > kTrueThreshold || v < -kTrueThreshold;
}

// Packs three fields into one word: kind in bits 0 to 3, name ID in bits 4 to 27, component from
// bit 28 up. The kind must stay below 16 or it spills into the name ID. Name ID 5 and component 2
// give kind + 80 + 0x20000000.
uint32_t KindWord(uint32_t kind, int nameID, uint32_t component)
{
    return kind + 16u * (uint32_t(nameID) & kNameIDMask) + (component << 28);
}

// The integer after "[" read the way atoi reads it (sign, then digits, stopping at anything else),
// saturated at the int range instead of overflowing.
long long ReadLikeAtoi(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    // Digits stop being added once value is past INT_MAX, so the long long can't overflow.
    // "99999999999" reaches 9999999999 at the tenth digit, ignores the eleventh and is then cut to
    // INT_MAX. Without any digit the result is 0.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT_MAX)
            value = value * 10 + (*text - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return negative ? -value : value;
}

// "[<index>]." prefix (optional), then "<property>" or "<property>.<suffix>".
bool BindMaterialAttribute(const char* attribute, uintptr_t& outTarget, uint32_t& outKind)
{
    // "[2]._Color.g" gives index 2, name _Color and component 1. Without the bracket the index is
    // 0. The index isn't compared with a material count here; SetCurveTargetFloat does that at
    // each write, when the count may differ from the one at bind time.
    long long index = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        index = ReadLikeAtoi(attribute + 1);
        // A negative index from a stored clip would pass a signed "below the count" test later.
        if (index < 0)
            return false;
        property = dot + 1;
    }
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        outKind = KindWord(kCurveTargetMaterialFloat, ShaderPropertyName::Init(property), 0);
        outTarget = uintptr_t(index);
        return true;
    }
    const EngineString name(property, size_t(dot - property));
    const char* suffix = dot + 1;
    // The attribute can't be empty at this point, as a dot has been found in it. Only scale and
    // offset use this letter: "_MainTex.offset.y" enters the 'o' case and its final y selects
    // component 3.
    const char last = attribute[std::strlen(attribute) - 1];
    uint32_t kind = kCurveTargetMaterialComponent;
    uint32_t component = 0;
    // Colour and vector letters share the numbers 0 to 3. For a texture's scale and offset, 0 and
    // 1 are the scale's x and y, 2 and 3 the offset's.
    switch (suffix[0])
    {
    case 'r':
        if (suffix[1] != '\0')
            return false;
        component = 0;
        break;
    case 'g':
    case 'y':
        component = 1;
        break;
    case 'b':
    case 'z':
        component = 2;
        break;
    case 'a':
    case 'w':
        component = 3;
        break;
    case 'x':
        component = 0;
        break;
    case 'o':
        kind = kCurveTargetMaterialScaleOffset;
        component = last == 'x' ? 2 : 3;
        break;
    case 's':
        kind = kCurveTargetMaterialScaleOffset;
        component = last == 'x' ? 0 : 1;
        break;
    default:
        return false;
    }
    outKind = KindWord(kind, ShaderPropertyName::Init(name.c_str()), component);
    outTarget = uintptr_t(index);
    return true;
}

} // namespace

// Also used by the property tables, which store the float and bool results as GenericCurveTarget
// kinds; the numbers of both enumerations have to agree for that.
uint32_t CurveTargetKindOfField(const TypeTreeNode& node)
{
    if (node.m_Type == "float")
        return kCurveTargetFloat;
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaIntegerAsBool) != 0))
        return kCurveTargetBool;
    if (node.m_Type == "PPtr<Material>")
        return kCurveTargetMaterialReference;
    if (node.m_Type == "PPtr<Sprite>")
        return kCurveTargetSpriteReference;
    return kCurveTargetUnbound;
}

namespace
{
bool BindTypeTreeField(LegacyTypeTreeCache& typeTrees, int classID, Object& object, const char* attribute,
                       uintptr_t& outTarget, uint32_t& outKind)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(&object);
    if (classID == ClassID::ScriptBehaviour)
    {
        ScriptBehaviour* behaviour = CastToScriptBehaviour(&object);
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            return false;
        // Every script has fields of its own: a tree for this very behaviour, freed on return.
        TypeTreeNode tree;
        GenerateTypeTree(object, tree, kTransferNone);
        const TypeTreeNode* node = FindTypeTreeNodeByPath(tree, attribute);
        if (node == nullptr)
            return false;
        const uintptr_t start = reinterpret_cast<uintptr_t>(instance);
        const uintptr_t address = reinterpret_cast<uintptr_t>(node->m_DirectPtr);
        const bool insideInstance = node->m_DirectPtr != nullptr && address >= start &&
                                    address - start < ScriptingClassGetInstanceSize(ScriptingObjectGetClass(instance));
        // A script field may lie in the managed instance or in the native behaviour, so one usable
        // location is enough.
        if (!insideInstance && node->m_ByteOffset < 0)
            return false;
        const uint32_t kind = CurveTargetKindOfField(*node);
        if (kind == kCurveTargetUnbound)
            return false;
        outKind = kind;
        // The native offset wins when there is one. Otherwise the test above has shown that
        // address lies inside the instance.
        outTarget = node->m_ByteOffset >= 0 ? base + uintptr_t(node->m_ByteOffset) : address;
        return true;
    }
    // The cached tree may have been generated from another object of the same class, so only the
    // byte offset is taken from it and added to this object's address; a direct pointer would
    // belong to that other object.
    const TypeTreeNode* node = FindTypeTreeNodeByPath(typeTrees.GetTypeTree(object), attribute);
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    const uint32_t kind = CurveTargetKindOfField(*node);
    if (kind == kCurveTargetUnbound)
        return false;
    outKind = kind;
    outTarget = base + uintptr_t(node->m_ByteOffset);
    return true;
}

// The first script behaviour on the game object whose class is the script's or derives from it.
Component* FindScriptBehaviourRunning(GameObject& gameObject, Object* script)
{
    ScriptAsset* asset = CastToScriptAsset(script);
    return asset != nullptr ? FindScriptBehaviourForClass(gameObject, asset->GetClass()) : nullptr;
}

Object* FindKeyComponent(GameObject& gameObject, const CurveKey& key)
{
    switch (key.classID)
    {
    case ClassID::GameObject:
        return &gameObject;
    // A material isn't a component: the renderer that holds it stands in, and the index in the
    // bound target picks the material.
    case ClassID::Material:
        return gameObject.FindComponentDerivedFrom(ClassID::Renderer);
    case ClassID::ScriptBehaviour:
        return FindScriptBehaviourRunning(gameObject, key.script);
    default:
        if (key.classID < 0 || key.classID >= kClassIDCount)
            return nullptr;
        return gameObject.FindComponentDerivedFrom(key.classID);
    }
}

// Rejects empty, "." and ".." segments, so the paths "/a", "a//b" and "a/" all fail; "..." and
// ".a" are ordinary names. The length is passed because a segment in mid-path ends at a slash, not
// at a terminator.
bool IsSegmentAllowed(const char* segment, size_t length)
{
    if (length == 0)
        return false;
    if (segment[0] == '.' && (length == 1 || (length == 2 && segment[1] == '.')))
        return false;
    return true;
}
} // namespace

// Type trees -------------------------------------------------------------------------------------------------

LegacyTypeTreeCache::~LegacyTypeTreeCache()
{
    Clear();
}

const TypeTreeNode& LegacyTypeTreeCache::GetTypeTree(Object& object)
{
    // Keyed by the object's own class: a tree generated from a derived class's object would give byte
    // offsets that another class derived from the same base does not have.
    const int classID = object.GetClassID();
    auto found = m_Trees.find(classID);
    if (found != m_Trees.end())
        return *found->second;
    // Allocated on its own and held by pointer, so the returned reference stays good while further
    // trees are added, until Clear deletes them.
    TypeTreeNode* tree = KAVRA_NEW(TypeTreeNode, kMemAnimation)();
    GenerateTypeTree(object, *tree, kTransferNone);
    m_Trees.emplace(classID, tree);
    return *tree;
}

void LegacyTypeTreeCache::Clear()
{
    for (auto& entry : m_Trees)
        KAVRA_DELETE(entry.second, kMemAnimation);
    m_Trees.clear();
}

// Paths ------------------------------------------------------------------------------------------------------

Transform* FindTransformBelowRoot(Transform& root, const char* path)
{
    Transform* current = &root;
    if (path == nullptr || path[0] == '\0')
        return current;
    const char* segment = path;
    for (;;)
    {
        const char* slash = std::strchr(segment, '/');
        const size_t length = slash != nullptr ? size_t(slash - segment) : std::strlen(segment);
        if (!IsSegmentAllowed(segment, length))
            return nullptr;
        Transform* match = nullptr;
        // The first child with the name is taken and the search doesn't come back to try its
        // siblings: with two children named Arm, of which only the second has a Hand, "Arm/Hand"
        // gives null.
        for (size_t i = 0; i < current->GetChildrenCount() && match == nullptr; ++i)
        {
            Transform* child = current->GetChildPtr(i);
            GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            const char* name = gameObject->GetName();
            if (std::strlen(name) == length && std::memcmp(name, segment, length) == 0)
                match = child;
        }
        if (match == nullptr)
            return nullptr;
        current = match;
        if (slash == nullptr)
            return current;
        segment = slash + 1;
    }
}

// Binding ----------------------------------------------------------------------------------------------------

bool BindCurveAttribute(LegacyTypeTreeCache& typeTrees, int classID, Object& object, const char* attribute,
                        uintptr_t& outTarget, uint32_t& outKind)
{
    outTarget = 0;
    outKind = kCurveTargetUnbound;
    switch (classID)
    {
    case ClassID::SkinnedMeshRenderer:
        if (StartsWith(attribute, kBlendShapePrefix))
        {
            auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&object);
            Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
            const int channel = mesh != nullptr ? GetBlendShapeChannelIndexByName(mesh->GetBlendShapeData(),
                                                                                   attribute + sizeof(kBlendShapePrefix) - 1)
                                                : -1;
            // An unknown channel isn't a failure yet: the attribute goes on to the type tree
            // search.
            if (channel >= 0)
            {
                // Channel 3 adds 48, which leaves the low four bits to the kind. outTarget stays
                // 0, since the weight is set through the renderer.
                outKind = kCurveTargetBlendShape + 16u * uint32_t(channel);
                return true;
            }
        }
        break;
    case ClassID::GameObject:
        // No address is given out, because the flag is written through SetActive and not as a
        // byte.
        if (std::strcmp(attribute, "m_IsActive") == 0)
        {
            outKind = kCurveTargetGameObjectActive;
            return true;
        }
        break;
    case ClassID::Transform:
    {
        auto* transform = dynamic_cast<Transform*>(&object);
        if (transform == nullptr)
            return false;
        // These three comparisons take exact names only, for the whole vectors and the rotation.
        // "m_LocalPosition.x" matches none of them and is left to the type tree search, which
        // looks for a single float.
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            outKind = kCurveTargetLocalPosition;
            outTarget = reinterpret_cast<uintptr_t>(&transform->GetLocalPosition());
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            outKind = kCurveTargetLocalScale;
            outTarget = reinterpret_cast<uintptr_t>(&transform->GetLocalScale());
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            outKind = kCurveTargetLocalRotation;
            outTarget = reinterpret_cast<uintptr_t>(&transform->GetLocalRotation());
            return true;
        }
        break;
    }
    case ClassID::Material:
        // Materials don't go on to the type tree: BindCurveKeys passes the renderer as object, and
        // the search would match the renderer's own fields.
        if (BindMaterialAttribute(attribute, outTarget, outKind))
            return true;
        outTarget = 0;
        outKind = kCurveTargetUnbound;
        return false;
    default:
        break;
    }
    if (BindTypeTreeField(typeTrees, classID, object, attribute, outTarget, outKind))
        return true;
    outTarget = 0;
    outKind = kCurveTargetUnbound;
    return false;
}

void BindCurveKeys(LegacyTypeTreeCache& typeTrees, const CurveKeySet& keys, Transform& root,
                   std::vector<CurveTarget>& targets, std::vector<Transform*>& animatedTransforms,
                   uint32_t& boundMask)
{
    // Records are placed by key.index, not by the order of iteration, so an index has to be below
    // keys.size() to be used. Keys that fail to bind leave an unbound record in their slot.
    targets.assign(keys.size(), CurveTarget());
    animatedTransforms.clear();
    boundMask = 0;
    std::unordered_set<Transform*> marked;

    for (const CurveKey& key : keys)
    {
        if (key.index < 0 || size_t(key.index) >= targets.size())
            continue;
        CurveTarget& record = targets[size_t(key.index)];
        // If two keys share an index the later one decides, and should it fail to bind, the slot
        // ends up unbound.
        record = CurveTarget();
        Transform* transform = FindTransformBelowRoot(root, key.path.c_str());
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        Object* component = FindKeyComponent(*gameObject, key);
        if (component == nullptr)
            continue;
        uintptr_t target = 0;
        uint32_t kind = 0;
        if (!BindCurveAttribute(typeTrees, key.classID, *component, key.attribute.c_str(), target, kind))
            continue;
        if (key.classID == ClassID::Transform)
        {
            marked.insert(transform);
            const char* attribute = key.attribute.c_str();
            // A prefix test, unlike the exact one in BindCurveAttribute, so "m_LocalPosition.x"
            // sets the position bit as well.
            if (StartsWith(attribute, "m_LocalPosition"))
                boundMask |= kBoundPosition;
            else if (StartsWith(attribute, "m_LocalRotation"))
                boundMask |= kBoundRotation;
            else if (StartsWith(attribute, "m_LocalScale"))
                boundMask |= kBoundScale;
        }
        record.target = target;
        record.kind = kind;
        record.targetObject = component;
        record.targetInstanceID = component->GetInstanceID();
    }

    if (marked.empty())
        return;
    // Depth first, children in order; a marked transform ends its branch.
    std::vector<Transform*> stack{&root};
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        // With Hips and Hips/Spine both marked only Hips is listed, because its children are never
        // pushed. No listed transform is therefore below another.
        if (marked.count(transform) != 0)
        {
            animatedTransforms.push_back(transform);
            continue;
        }
        // Pushed last to first so that child 0 is popped first. The decrement inside the condition
        // lets the unsigned index reach 0 in the body and still end the loop.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;)
            if (Transform* child = transform->GetChildPtr(i))
                stack.push_back(child);
    }
}

// Writing ----------------------------------------------------------------------------------------------------

bool SetCurveTargetFloat(const CurveTarget& target, float v)
{
    // True means that a write was made, even of an equal value; SetGenericFloat, by contrast,
    // reports a change.
    switch (target.Kind())
    {
    case kCurveTargetFloat:
        *reinterpret_cast<float*>(target.target) = v;
        return true;
    case kCurveTargetBool:
        *reinterpret_cast<uint8_t*>(target.target) = IsTrue(v) ? 1 : 0;
        return true;
    case kCurveTargetBlendShape:
        if (auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(target.targetObject))
        {
            const uint32_t channel = target.kind >> 4;
            renderer->SetBlendShapeWeight(channel > uint32_t(INT_MAX) ? -1 : int(channel), v);
            return true;
        }
        return false;
    case kCurveTargetGameObjectActive:
        if (auto* gameObject = dynamic_cast<GameObject*>(target.targetObject))
        {
            gameObject->SetActive(IsTrue(v));
            return true;
        }
        return false;
    case kCurveTargetMaterialFloat:
    case kCurveTargetMaterialComponent:
    case kCurveTargetMaterialScaleOffset:
    {
        auto* renderer = dynamic_cast<Renderer*>(target.targetObject);
        if (renderer == nullptr || target.target >= uintptr_t(renderer->GetMaterialCount()))
            return false;
        Kavra::Material* material = renderer->GetInstantiatedMaterial(int(target.target), true);
        if (material == nullptr)
            return false;
        // Reverses KindWord. The mask keeps the component out of the name ID: with component 2,
        // the shift alone would leave 0x2000000 on top of it.
        const ShaderPropertyNameID name = ShaderPropertyNameID((target.kind >> 4) & kNameIDMask);
        const int component = int((target.kind >> 28) & 3u);
        if (target.Kind() == kCurveTargetMaterialScaleOffset)
            material->SetTextureScaleOffsetComponent(name, component, v);
        else if (target.Kind() == kCurveTargetMaterialComponent)
            material->SetColorComponent(name, component, v);
        else
            material->SetFloat(name, v);
        return true;
    }
    // Whole-vector transform kinds, references and unbound records take no single float and are
    // left alone.
    default:
        return false;
    }
}
