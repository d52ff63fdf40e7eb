#pragma once

// ColourSwatch: a pickable object (a colour chip of the paint screens) that hands the main colour of its
// own renderer's material to a callback when the UI kit reports a click on it.

#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ColourSwatch : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ColourSwatch);
    using Callback = kavraengine::EventActionOf<kavraengine::Color>;
    vantor::Ref<Callback> onPicked; // none by default

    void SetCallback(Callback* callback);
    // With a callback: calls it with renderer.material's main colour (an object without a renderer raises
    // System.NullReferenceException); without one nothing happens. Registered under the kit's click
    // message, so the kit delivers its clicks here by name.
    void HandlePick();
};
} // namespace game
