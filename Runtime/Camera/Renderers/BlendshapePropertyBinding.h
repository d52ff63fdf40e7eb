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
    // The renderer's weight at the bound channel (the target word; 0 out of range).
    float GetFloat(const GenericCurveTarget& target) const override;
    // SetBlendShapeWeight at the bound channel (logged when out of range).
    void SetFloat(const GenericCurveTarget& target, float value) const override;
    void SetReference(const GenericCurveTarget&, int) const override {}
    int GetReference(const GenericCurveTarget&) const override { return 0; }
    // Float curves "blendShape.<name>" only: the attribute becomes the CRC-32 of <name>.
    bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    // The index of the first channel of the renderer's mesh with that name hash into outWord and a float
    // value; kAnimationBindingFailed without a mesh or a channel of that name hash.
    int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const override;
    // "m_BlendShapeWeights.Array.data[<i>]" -> "blendShape.<name of channel i>"; empty when the target is
    // no skinned renderer with a mesh, or i is not a channel.
    EngineString PropertyPathToAttribute(Object& target, const char* propertyPath) const override;
    // "m_BlendShapeWeights.Array.data[<attribute number in decimal>]".
    EngineString AttributeToPropertyPath(const GenericBinding& binding) const override;
};

// Channel look-ups on a mesh's blend-shape data.
// Empty for an index outside the channels.
const char* GetBlendShapeChannelName(const BlendShapeData& data, int index);
// The first channel whose name equals the text byte for byte, or -1.
int GetBlendShapeChannelIndexByName(const BlendShapeData& data, const char* name);
// The first channel with that name hash, or -1.
int GetBlendShapeChannelIndexByHash(const BlendShapeData& data, uint32_t nameHash);
// "channel index -> serialized path" text of the renderer's weight array.
EngineString BlendShapeWeightPropertyPath(uint32_t index);

// The skinned mesh renderer class's initialise and clean-up callbacks.
void RegisterBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
