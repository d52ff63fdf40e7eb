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

SkinnedMeshRenderer* BoundRenderer(const BoundCurve& bind)
{
    return dynamic_cast<SkinnedMeshRenderer*>(bind.targetObject);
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
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}

EngineString BlendShapeWeightPropertyPath(int index)
{
    char number[16];
    std::snprintf(number, sizeof(number), "%d", index);
    EngineString path(kPathPrefix);
    path += number;
    path += "]";
    return path;
}

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    const SkinnedMeshRenderer* renderer = BoundRenderer(bind);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(bind.attribute) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    if (SkinnedMeshRenderer* renderer = BoundRenderer(bind))
        renderer->SetBlendShapeWeight(bind.attribute > uint32_t(INT_MAX) ? -1 : int(bind.attribute), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                                                GenericBinding& outBinding) const
{
    const char* text = attribute.c_str();
    if (isReferenceCurve || !StartsWith(text, kAttributePrefix))
        return false;
    const char* name = text + sizeof(kAttributePrefix) - 1;
    outBinding.attribute = ComputeCRC32(name, std::strlen(name));
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBind) const
{
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return kAnimationBindingFailed;
    const int index = GetBlendShapeChannelIndexByHash(mesh->GetBlendShapeData(), binding.attribute);
    if (index < 0)
        return kAnimationBindingFailed;
    outBind.attribute = uint32_t(index);
    return kAnimationBindingFloat;
}

EngineString BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target,
                                                                              const char* propertyPath) const
{
    if (propertyPath == nullptr || !StartsWith(propertyPath, kPathPrefix))
        return EngineString();
    // Decimal digits only: a sign, an empty index or one past the int range names no channel.
    long long index = 0;
    const char* digits = propertyPath + sizeof(kPathPrefix) - 1;
    const char* p = digits;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        index = index * 10 + (*p - '0');
        if (index > INT_MAX)
            return EngineString();
    }
    if (p == digits)
        return EngineString();
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || index >= (long long)mesh->GetBlendShapeData().channels.size())
        return EngineString();
    EngineString attribute(kAttributePrefix);
    attribute += GetBlendShapeChannelName(mesh->GetBlendShapeData(), int(index));
    return attribute;
}

EngineString BlendshapePropertyBinding::CurveAttributeToSerializedPropertyPath(Object& target,
                                                                              const GenericBinding& binding) const
{
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    const int index = mesh != nullptr ? GetBlendShapeChannelIndexByHash(mesh->GetBlendShapeData(), binding.attribute)
                                      : -1;
    return index >= 0 ? BlendShapeWeightPropertyPath(index) : EngineString();
}

void RegisterBlendshapePropertyBinding()
{
    if (s_Binding != nullptr)
        return;
    s_Binding = KAVRA_NEW(BlendshapePropertyBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassID::SkinnedMeshRenderer, kBlendShapeCustomBinding, s_Binding);
}

void CleanupBlendshapePropertyBinding()
{
    if (s_Binding == nullptr)
        return;
    GetAnimationBindingCache().UnregisterBinding(ClassID::SkinnedMeshRenderer, kBlendShapeCustomBinding, s_Binding);
    KAVRA_DELETE(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding()
{
    return s_Binding;
}
