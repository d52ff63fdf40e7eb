#pragma once

// Lets animation curves drive a script behaviour's enabled state: the attribute "m_Enabled" of class
// ScriptBehaviour, read as 1.0 or 0.0 and set by the curve value's magnitude. Stateless; one instance is
// registered while the script behaviour class is initialised.

#include "Runtime/Foundation/Modules/AnimationBinding.h"

class ScriptBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloat(const GenericCurveTarget& target) const override;
    // Any magnitude above 0.001 enables; values within +-0.001 disable.
    void SetFloat(const GenericCurveTarget& target, float value) const override;
    void SetReference(const GenericCurveTarget&, int) const override {}
    int GetReference(const GenericCurveTarget&) const override { return 0; }
    // Only "m_Enabled" exactly, never a reference curve.
    bool ParseAttribute(const EngineString& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    // A bool value.
    int Bind(Object& target, const GenericBinding& binding, uint32_t& outWord) const override;
    EngineString PropertyPathToAttribute(Object&, const char*) const override { return EngineString(); }
    EngineString AttributeToPropertyPath(const GenericBinding&) const override { return EngineString(); }
};
