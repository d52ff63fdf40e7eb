#pragma once

// The screen fader: one persistent behaviour, made on first use, that fades a full-screen overlay to
// opaque over given seconds and then runs a callback. The overlay comes with the menus' widgets; until
// then the fader keeps the last fade's length and the fade completes at once.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct ScreenFader : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ScreenFader);

    float LastFadeSeconds;
    int32_t FadeCount;

    static vantor::Ref<ScreenFader> s_Instance;

    // The live fader, made (on an object kept across scene loads) when there is none.
    static ScreenFader* GetInstance();
    // Fades to opaque over `seconds`, then runs the callback (null: nothing).
    void FadeOutThen(float seconds, vantor::Action* callback);
};
} // namespace game
