/*
 * Connects animation curves to a renderer's material slots, its shader property values and a
 * sprite renderer's sprite. Work goes in three steps: ParseAttribute turns the curve's attribute
 * text into a number, Bind turns that number into the word used during playback, and the getters
 * and setters decode the word from the target on every call. Slots and sprites travel as instance
 * IDs. Shader properties travel as single floats written to the renderer's property block, so the
 * materials keep their own values. The registration functions share the binding objects with the
 * animation binding cache through file-level pointers.
 */
#include "Runtime/Camera/RendererAnimationBinding.h"

#include <climits>
#include <cstring>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// Arrays rather than pointers, so that sizeof minus one (the terminator) gives the prefix length
// when the parsers step past it.
constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";

// Owned here and lent to the cache. The slot pointer also serves as the "registered" flag for both
// material bindings, so the two are created and freed together.
RendererAnimationBinding* s_MaterialSlotBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialPropertyBinding = nullptr;
SpriteRendererAnimationBinding* s_SpriteBinding = nullptr;

// Null for a missing target as well as for an object that is not a Renderer; callers test the
// result once for both cases.
Renderer* BoundRenderer(const GenericCurveTarget& target)
{
    return dynamic_cast<Renderer*>(target.targetObject);
}

bool StartsWith(const char* text, const char* prefix)
{
    // The comparison stops at the terminator, so text shorter than the prefix simply fails to
    // match.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Callers pass a two-bit component, 0 to 3, so the default case stands for 3, alpha.
float ChannelOf(const ColorRGBAf& color, int component)
{
    switch (component)
    {
    case 0:
        return color.r;
    case 1:
        return color.g;
    case 2:
        return color.b;
    default:
        return color.a;
    }
}

// The component of a one-letter suffix, or -1.
int ComponentOf(char c, uint32_t& kind)
{
    // The two sets share no letter, so the letter alone settles the kind: 'g' gives 1 as a colour,
    // 'z' gives 2 as a vector. The kind is left untouched when nothing matches.
    const char* const colour = "rgba";
    const char* const vector = "xyzw";
    for (int i = 0; i < 4; ++i)
    {
        if (c == colour[i])
        {
            kind = kMaterialPropertyColorComponent;
            return i;
        }
        if (c == vector[i])
        {
            kind = kMaterialPropertyVectorComponent;
            return i;
        }
    }
    return -1;
}
} // namespace

// Material slots -----------------------------------------------------------------------------------------------

bool RendererAnimationBinding::ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                              GenericBinding& outBinding) const
{
    const char* text = attribute.c_str();
    if (!isReferenceCurve || attribute.empty() || std::strchr(text, '[') == nullptr ||
        std::strchr(text, ']') == nullptr || !StartsWith(text, kMaterialSlotPrefix))
        return false;
    // A slot is decimal digits closed by the bracket: anything else (a sign, letters, an empty index, a
    // slot past the int range) names no slot rather than slot 0 or a negative one.
    const char* digits = text + sizeof(kMaterialSlotPrefix) - 1;
    // Wider than int, so the range test inside the loop sees the true value before it can
    // overflow. For "m_Materials.Array.data[12]" the slot goes 0, 1, 12 and the loop stops at the
    // bracket.
    long long slot = 0;
    const char* p = digits;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        slot = slot * 10 + (*p - '0');
        if (slot > INT_MAX)
            return false;
    }
    if (p == digits || *p != ']')
        return false;
    outBinding.attribute = uint32_t(slot);
    return true;
}

int RendererAnimationBinding::Bind(Object&, const GenericBinding& binding, uint32_t& outWord) const
{
    // The slot number needs no translation; the class returned names the type of object the curve
    // refers to.
    outWord = binding.attribute;
    return ClassID::Material;
}

void RendererAnimationBinding::SetReference(const GenericCurveTarget& target, int instanceID) const
{
    Renderer* renderer = BoundRenderer(target);
    // Tested on every write because the material list can change length after binding, and
    // SetMaterialAtIndex does no check of its own. A slot past the end is ignored; the list is not
    // grown.
    if (renderer == nullptr || target.Word() >= uint32_t(renderer->GetMaterialCount()))
        return;
    renderer->SetMaterialAtIndex(instanceID, int(target.Word()));
}

int RendererAnimationBinding::GetReference(const GenericCurveTarget& target) const
{
    Renderer* renderer = BoundRenderer(target);
    // Same bound as in SetReference; an absent slot reads as 0, the null reference.
    if (renderer == nullptr || target.Word() >= uint32_t(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterialInstanceID(int(target.Word()));
}

// Material properties ----------------------------------------------------------------------------------------

bool RendererMaterialAnimationBinding::ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                                      GenericBinding& outBinding) const
{
    const char* text = attribute.c_str();
    if (isReferenceCurve || !StartsWith(text, kMaterialPropertyPrefix))
        return false;
    const char* rest = text + sizeof(kMaterialPropertyPrefix) - 1;
    const char* dot = std::strchr(rest, '.');
    ShaderPropertyNameID id = -1;
    // No dot means a whole float property: "material._Gloss" gives the name "_Gloss" with
    // component 0.
    if (dot == nullptr)
    {
        ShaderPropertyName::Init(id, rest);
        outBinding.attribute = MakeMaterialPropertyAttribute(ComputeShaderPropertyNameHash(rest), 0,
                                                             kMaterialPropertyFloat);
        return true;
    }
    const EngineString name(rest, size_t(dot - rest));
    ShaderPropertyName::Init(id, name.c_str());
    // Exactly one character must follow the first dot. The end test comes first so that dot[2] is
    // never read past the terminator.
    if (dot[1] == '\0' || dot[2] != '\0')
        return false;
    uint32_t kind = kMaterialPropertyNone;
    const int component = ComponentOf(dot[1], kind);
    if (component < 0)
        return false;
    // The attribute packs the name hash, the component and the kind. "material._Color.g" gives the
    // hash of "_Color", component 1 and the colour kind.
    outBinding.attribute = MakeMaterialPropertyAttribute(ComputeShaderPropertyNameHash(name.c_str()),
                                                         uint32_t(component), kind);
    return true;
}

int RendererMaterialAnimationBinding::Bind(Object&, const GenericBinding& binding, uint32_t& outWord) const
{
    ShaderPropertyNameID id = -1;
    ShaderPropertyName::FindByNameHash(id, binding.attribute & kMaterialPropertyNameMask);
    // Only the name bits change, from hash to property ID; component and kind pass through as
    // parsed. SetFloat and GetFloat therefore need no lookup by name.
    outWord = (uint32_t(id) & kMaterialPropertyNameMask) | (binding.attribute & ~kMaterialPropertyNameMask);
    return kAnimationBindingFloat;
}

void RendererMaterialAnimationBinding::SetFloat(const GenericCurveTarget& target, float value) const
{
    Renderer* renderer = BoundRenderer(target);
    if (renderer == nullptr)
        return;
    const ShaderPropertyNameID property = ShaderPropertyNameID(target.Word() & kMaterialPropertyNameMask);
    // Bits 28 and 29 hold the component, bits 30 and 31 the kind. The mask drops the kind:
    // 0x20000000 shifted by 28 gives component 2.
    const int component = int((target.Word() >> 28) & 3u);
    RendererPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    switch (target.Word() >> 30)
    {
    case kMaterialPropertyVectorComponent:
        block.ReplaceFloatComponent(property, 4, component, value);
        break;
    case kMaterialPropertyColorComponent:
        block.ReplaceColorComponent(property, 4, component, value);
        break;
    case kMaterialPropertyFloat:
        block.ReplaceFloat(property, value);
        break;
    default:
        break;
    }
    // The block was edited in place, so the renderer's hash of it has to be brought up to date
    // afterwards.
    renderer->UpdateCustomPropertiesHash();
}

float RendererMaterialAnimationBinding::GetFloat(const GenericCurveTarget& target) const
{
    Renderer* renderer = BoundRenderer(target);
    if (renderer == nullptr)
        return 0.0f;
    const ShaderPropertyNameID property = ShaderPropertyNameID(target.Word() & kMaterialPropertyNameMask);
    const int component = int((target.Word() >> 28) & 3u);
    const uint32_t kind = target.Word() >> 30;
    // The block overrides the materials, so it is asked first. A property it lacks falls through
    // to the material search below.
    if (const RendererPropertyBlock* block = renderer->GetPropertyBlock())
    {
        if (kind == kMaterialPropertyVectorComponent)
        {
            if (const float* vector = block->FindVector(property))
                return vector[component];
        }
        else if (kind == kMaterialPropertyColorComponent)
        {
            ColorRGBAf color;
            if (block->GetColor(property, color))
                return ChannelOf(color, component);
        }
        else if (kind == kMaterialPropertyFloat)
        {
            if (const float* f = block->FindFloat(property))
                return *f;
        }
    }
    // The first slot whose material has the property supplies the value; empty slots are skipped.
    for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Kavra::Material* material = renderer->GetMaterial(slot).Get();
        if (material == nullptr || !material->HasProperty(property))
            continue;
        // Vectors are read through the colour getter too, so x, y, z and w arrive as r, g, b and
        // a.
        if (kind == kMaterialPropertyVectorComponent || kind == kMaterialPropertyColorComponent)
            return ChannelOf(material->GetColor(property), component);
        if (kind == kMaterialPropertyFloat)
            return material->GetFloat(property);
    }
    return 0.0f;
}

// Sprite ----------------------------------------------------------------------------------------------------

bool SpriteRendererAnimationBinding::ParseAttribute(const EngineString& attribute, bool isReferenceCurve,
                                                    GenericBinding& outBinding) const
{
    if (!isReferenceCurve || attribute != "m_Sprite")
        return false;
    // There is a single sprite to bind, so neither the attribute nor the word carries information.
    outBinding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::Bind(Object&, const GenericBinding&, uint32_t& outWord) const
{
    outWord = 0;
    return ClassID::Sprite;
}

void SpriteRendererAnimationBinding::SetReference(const GenericCurveTarget& target, int instanceID) const
{
    if (auto* renderer = dynamic_cast<SpriteRenderer*>(target.targetObject))
        renderer->SetSprite(PPtr<Sprite>::FromInstanceID(instanceID));
}

int SpriteRendererAnimationBinding::GetReference(const GenericCurveTarget& target) const
{
    auto* renderer = dynamic_cast<SpriteRenderer*>(target.targetObject);
    return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
}

// Registration ------------------------------------------------------------------------------------------------

void RegisterRendererAnimationBindings()
{
    // A repeated call changes nothing, so the cache never receives a second pair.
    if (s_MaterialSlotBinding != nullptr)
        return;
    s_MaterialSlotBinding = KAVRA_NEW(RendererAnimationBinding, kMemAnimation)();
    s_MaterialPropertyBinding = KAVRA_NEW(RendererMaterialAnimationBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassID::Renderer, kRendererMaterialSlotBinding, s_MaterialSlotBinding);
    GetAnimationBindingCache().RegisterBinding(ClassID::Renderer, kRendererMaterialPropertyBinding,
                                               s_MaterialPropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    if (s_MaterialSlotBinding == nullptr)
        return;
    // Unregistering precedes deletion because the cache was given these same pointers and would
    // otherwise be left with dangling ones.
    GetAnimationBindingCache().UnregisterBinding(ClassID::Renderer, kRendererMaterialSlotBinding,
                                                 s_MaterialSlotBinding);
    GetAnimationBindingCache().UnregisterBinding(ClassID::Renderer, kRendererMaterialPropertyBinding,
                                                 s_MaterialPropertyBinding);
    KAVRA_DELETE(s_MaterialSlotBinding, kMemAnimation);
    KAVRA_DELETE(s_MaterialPropertyBinding, kMemAnimation);
    // Clearing the pointers makes a second clean-up harmless and lets registration run again.
    s_MaterialSlotBinding = nullptr;
    s_MaterialPropertyBinding = nullptr;
}

// Separate from the material pair, with its own pointer as flag, and registered under the
// SpriteRenderer class rather than Renderer.
void RegisterSpriteRendererAnimationBinding()
{
    if (s_SpriteBinding != nullptr)
        return;
    s_SpriteBinding = KAVRA_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassID::SpriteRenderer, kSpriteRendererSpriteBinding, s_SpriteBinding);
}

void CleanupSpriteRendererAnimationBinding()
{
    if (s_SpriteBinding == nullptr)
        return;
    // Same order as for the material bindings: out of the cache, freed, then cleared.
    GetAnimationBindingCache().UnregisterBinding(ClassID::SpriteRenderer, kSpriteRendererSpriteBinding,
                                                 s_SpriteBinding);
    KAVRA_DELETE(s_SpriteBinding, kMemAnimation);
    s_SpriteBinding = nullptr;
}
