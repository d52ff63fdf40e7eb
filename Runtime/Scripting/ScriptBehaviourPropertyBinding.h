#pragma once

// Lets animation curves drive a script behaviour's enabled state: the attribute "m_Enabled" of class
// ScriptBehaviour, read as 1.0 or 0.0 and set by the curve value's magnitude. Stateless; one instance is
// registered while the script behaviour class is initialised.

#include "Runtime/Foundation/Modules/AnimationBinding.h"

class ScriptBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    // Any magnitude above 0.001 enables; values within +-0.001 disable.
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    // Only "m_Enabled" exactly, never a reference curve.
    bool GenerateBinding(const EngineString& attribute, bool isReferenceCurve,
                         GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBind) const override;
};
