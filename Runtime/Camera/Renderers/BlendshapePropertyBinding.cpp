/*
 * Connects animation curves on blend-shape weights to a skinned mesh renderer. Parsing reduces the
 * channel name to a hash, binding searches the renderer's mesh for that hash and stores the
 * channel index, and each later read or write uses the index alone. Two further conversions
 * translate between serialized array paths and curve attributes. The single binding object is held
 * in a file-level pointer, which is set only between registration and clean-up.
 */
#include "Runtime/Camera/Renderers/BlendshapePropertyBinding.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr char kAttributePrefix[] = "blendShape.";
constexpr char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";

BlendshapePropertyBinding* s_Binding = nullptr;

// Null when the target is missing or of another class; reads then give 0 and writes do nothing.
SkinnedMeshRenderer* BoundRenderer(const GenericCurveTarget& target)
{
    return dynamic_cast<SkinnedMeshRenderer*>(target.targetObject);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

const char* GetBlendShapeChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || size_t(index) >= data.channels.size())
        return "";
    return data.channels[size_t(index)].name.c_str();
}

int GetBlendShapeChannelIndexByName(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

int GetBlendShapeChannelIndexByHash(const BlendShapeData& data, uint32_t nameHash)
{
    // Names are not compared, so of two channels with the same hash the lower index is used.
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}

EngineString BlendShapeWeightPropertyPath(uint32_t index)
{
    // The largest index, 4294967295, needs 10 digits and a terminator, so 16 characters always
    // suffice.
    char number[16];
    std::snprintf(number, sizeof(number), "%u", index);
    EngineString path(kPathPrefix);
    path += number;
    path += "]";
    return path;
}

float BlendshapePropertyBinding::GetFloat(const GenericCurveTarget& target) const
{
    const SkinnedMeshRenderer* renderer = BoundRenderer(target);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(target.Word()) : 0.0f;
}

void BlendshapePropertyBinding::SetFloat(const GenericCurveTarget& target, float value) const
{
    // The setter takes a signed index. A word above INT_MAX has no int equivalent, so it is passed
    // as -1, which is no channel.
    if (SkinnedMeshRenderer* renderer = BoundRenderer(target))
        renderer->SetBlendShapeWeight(target.Word() > uint32_t(INT_MAX) ? -1 : int(target.Word()), value);
}

bool BlendshapePropertyBinding::ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                               GenericBinding& outBinding) const
{
    const char* text = attribute.c_str();
    if (isReferenceCurve || !StartsWith(text, kAttributePrefix))
        return false;
    // sizeof counts the terminator, hence the - 1: 11 characters are skipped and
    // "blendShape.Smile" leaves "Smile" to be hashed.
    const char* name = text + sizeof(kAttributePrefix) - 1;
    outBinding.attribute = ComputeCRC32(name, std::strlen(name));
    return true;
}

int BlendshapePropertyBinding::Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const
{
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return kAnimationBindingFailed;
    // The index follows the channel order of the mesh assigned at this moment. It is not looked up
    // again when values are read or written, so a mesh with a different order needs a new bind.
    const int index = GetBlendShapeChannelIndexByHash(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
        return kAnimationBindingFailed;
    outWord = uint32_t(index);
    return kAnimationBindingFloat;
}

EngineString BlendshapePropertyBinding::PropertyPathToAttribute(Object& target, const char* propertyPath) const
{
    if (propertyPath == nullptr || !StartsWith(propertyPath, kPathPrefix))
        return EngineString();
    // Decimal digits only: a sign, an empty index or one past the int range names no channel.
    long long index = 0;
    const char* digits = propertyPath + sizeof(kPathPrefix) - 1;
    const char* p = digits;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // For "12]" the index goes 0, 1, 12 and the loop stops at the bracket. Testing the limit
        // after each digit means a long run of digits returns early and cannot overflow the 64-bit
        // value; 2147483648 is rejected at its tenth digit.
        index = index * 10 + (*p - '0');
        if (index > INT_MAX)
            return EngineString();
    }
    if (p == digits)
        return EngineString();
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The index must name an existing channel, otherwise the result would be the bare prefix with
    // no name after it.
    if (mesh == nullptr || index >= (long long)mesh->GetBlendShapeData().channels.size())
        return EngineString();
    EngineString attribute(kAttributePrefix);
    attribute += GetBlendShapeChannelName(mesh->GetBlendShapeData(), int(index));
    return attribute;
}

EngineString BlendshapePropertyBinding::AttributeToPropertyPath(const GenericBinding& binding) const
{
    return BlendShapeWeightPropertyPath(binding.attribute);
}

void RegisterBlendshapePropertyBinding()
{
    // A repeated call keeps the registered object instead of leaking it and registering a second
    // one.
    if (s_Binding != nullptr)
        return;
    s_Binding = KAVRA_NEW(BlendshapePropertyBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassID::SkinnedMeshRenderer, kBlendShapeCustomBinding, s_Binding);
}

void CleanupBlendshapePropertyBinding()
{
    if (s_Binding == nullptr)
        return;
    // Unregistering comes before the delete because the cache was given this raw pointer, which
    // must not stay there once the object is gone.
    GetAnimationBindingCache().UnregisterBinding(ClassID::SkinnedMeshRenderer, kBlendShapeCustomBinding, s_Binding);
    KAVRA_DELETE(s_Binding, kMemAnimation);
    // Makes a second clean-up harmless and lets registration run again.
    s_Binding = nullptr;
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding()
{
    // Null before registration and after clean-up.
    return s_Binding;
}
