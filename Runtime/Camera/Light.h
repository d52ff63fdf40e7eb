#pragma once

// Light (class 108): for now only what scripts set and read on a light (colour, intensity, shadow type
// and strength); no lighting is computed from it yet.

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"

enum LightShadows : int
{
    kLightShadowsNone = 0,
    kLightShadowsHard = 1,
    kLightShadowsSoft = 2,
};

class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)

    Light(MemoryLabel label, ObjectCreateMode mode);
    ~Light() override;

    // White, intensity 0.5, no shadows, shadow strength 1.
    void Reset() override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    // Stores the colour and refreshes the derived final colour.
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    int GetShadows() const { return m_Shadows; }
    void SetShadows(int shadows) { m_Shadows = shadows; }
    // Written directly by scripts (no clamping, no notification).
    float& ShadowStrengthField() { return m_ShadowStrength; }
    // Colour times intensity, the value lighting would use.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    void RefreshDerived();

    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    float m_Intensity;
    int m_Shadows;
    float m_ShadowStrength;
};
