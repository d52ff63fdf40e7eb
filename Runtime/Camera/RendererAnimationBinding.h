#pragma once

// Animation bindings of renderer state that has no stored float field of its own: which material sits in
// each material slot of a Renderer (class 25, binding kind 21), the material property values a renderer
// overrides through its property block (class 25, kind 22), and the sprite a SpriteRenderer shows
// (class 212, kind 23). Each binding is one stateless object, made by its class's initialise callback and
// freed by its clean-up callback. Main thread only.
//
// The material-property attribute word: bits 0-27 the low 28 bits of the property name's CRC-32 after
// parsing, the shader property ID after binding; bits 28-29 the component (x/r 0, y/g 1, z/b 2, w/a 3);
// bits 30-31 the kind (0 vector component, 1 colour component, 2 whole float, 3 none).

#include <cstdint>

#include "Runtime/Foundation/Modules/AnimationBinding.h"

enum RendererAnimationBindingKind
{
    kRendererMaterialSlotBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    kSpriteRendererSpriteBinding = 23,
};

enum MaterialPropertyAttributeKind : uint32_t
{
    kMaterialPropertyVectorComponent = 0,
    kMaterialPropertyColorComponent = 1,
    kMaterialPropertyFloat = 2,
    kMaterialPropertyNone = 3,
};

constexpr uint32_t kMaterialPropertyNameMask = 0x0FFFFFFFu;

constexpr uint32_t MakeMaterialPropertyAttribute(uint32_t name, uint32_t component, uint32_t kind)
{
    return (name & kMaterialPropertyNameMask) | ((component & 3u) << 28) | ((kind & 3u) << 30);
}

// Material references of the material slots: object curves "m_Materials.Array.data[<slot>]". The target
// word is the slot.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloat(const GenericCurveTarget&) const override { return 0.0f; }
    void SetFloat(const GenericCurveTarget&, float) const override {}
    // The slot's material when the slot is below the material count; the count is never grown.
    void SetReference(const GenericCurveTarget& target, int instanceID) const override;
    // The instance ID of the material in the slot; 0 beyond the material count.
    int GetReference(const GenericCurveTarget& target) const override;
    // Object curves only; the slot is a decimal integer >= 0 between the brackets.
    bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    // The slot; class 21 (the material class).
    int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const override;
    EngineString PropertyPathToAttribute(Object&, const char*) const override { return EngineString(); }
    EngineString AttributeToPropertyPath(const GenericBinding&) const override { return EngineString(); }
};

// Material property values through the renderer's property block: float curves "material.<name>" and
// "material.<name>.<one of rgbaxyzw>".
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    // The property block first, then the materials in slot order; 0 when nothing holds the property.
    float GetFloat(const GenericCurveTarget& target) const override;
    // Into the renderer's property block (made on first use), then its property hash.
    void SetFloat(const GenericCurveTarget& target, float value) const override;
    void SetReference(const GenericCurveTarget&, int) const override {}
    int GetReference(const GenericCurveTarget&) const override { return 0; }
    // Float curves only; the property name is registered as a shader property name.
    bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    // The name hash becomes the property ID of the registered name with that hash (the last such name
    // wins; all 28 bits set when none); kind and component stay. Float values.
    int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const override;
    EngineString PropertyPathToAttribute(Object&, const char*) const override { return EngineString(); }
    EngineString AttributeToPropertyPath(const GenericBinding&) const override { return EngineString(); }
};

// The sprite of a sprite renderer: the object curve "m_Sprite".
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloat(const GenericCurveTarget&) const override { return 0.0f; }
    void SetFloat(const GenericCurveTarget&, float) const override {}
    // SpriteRenderer::SetSprite: nothing is refreshed when the sprite is the one shown.
    void SetReference(const GenericCurveTarget& target, int instanceID) const override;
    // The instance ID of the sprite shown, 0 for none.
    int GetReference(const GenericCurveTarget& target) const override;
    bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    // Class 213 (the sprite class).
    int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const override;
    EngineString PropertyPathToAttribute(Object&, const char*) const override { return EngineString(); }
    EngineString AttributeToPropertyPath(const GenericBinding&) const override { return EngineString(); }
};

// Renderer's initialise and clean-up callbacks: kinds 21 and 22 of class 25.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
// SpriteRenderer's: kind 23 of class 212.
void RegisterSpriteRendererAnimationBinding();
void CleanupSpriteRendererAnimationBinding();
