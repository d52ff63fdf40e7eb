#pragma once

// The animation binding of blend-shape weights: curves whose attribute is "blendShape." followed by a
// blend-shape channel's name animate that channel's weight on a SkinnedMeshRenderer (class 137, custom
// binding type 20). The generic binding's attribute is the CRC-32 of the channel name; binding it on a
// renderer yields the index of the first mesh channel with that name hash. One stateless instance lives
// from the renderer class's initialise callback to its clean-up callback. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Modules/AnimationBinding.h"

struct BlendShapeData;

enum
{
    kBlendShapeCustomBinding = 20
};

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    // The renderer's weight at the bound channel (0 out of range).
    float GetFloatValue(const BoundCurve& bind) const override;
    // SetBlendShapeWeight at the bound channel (logged when out of range).
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    // Float curves "blendShape.<name>" only: the attribute becomes the CRC-32 of <name>.
    bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                         GenericBinding& outBinding) const override;
    // The channel index into outBind.attribute and a float value; kAnimationBindingFailed without a mesh or
    // a channel of that name hash.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBind) const override;
    // "m_BlendShapeWeights.Array.data[<i>]" -> "blendShape.<name of channel i>"; empty when the target is
    // no skinned renderer with a mesh, or i is not a channel.
    EngineString SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override;
    // The channel the binding's name hash resolves to on the target -> "m_BlendShapeWeights.Array.data[<i>]";
    // empty when it resolves to none.
    EngineString CurveAttributeToSerializedPropertyPath(Object& target, const GenericBinding& binding) const override;
};

// Channel look-ups on a mesh's blend-shape data.
// Empty for an index outside the channels.
const char* GetBlendShapeChannelName(const BlendShapeData& data, int index);
// The first channel whose name equals the text byte for byte, or -1.
int GetBlendShapeChannelIndexByName(const BlendShapeData& data, const char* name);
// The first channel with that name hash, or -1.
int GetBlendShapeChannelIndexByHash(const BlendShapeData& data, uint32_t nameHash);
// "channel index -> serialized path" text of the renderer's weight array.
EngineString BlendShapeWeightPropertyPath(int index);

// The skinned mesh renderer class's initialise and clean-up callbacks.
void RegisterBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
