#pragma once

// The race HUD's track banner: a widget across the panel with the track's picture and its name. The car
// set-up panel sizes it to its tab bar and fills it from the current track.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct TrackBanner : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackBanner);

    // Stored, in this order.
    vantor::Ref<uikit::UIWidget> widget;
    vantor::Ref<uikit::UISprite> picture;
    vantor::Ref<uikit::UILabel> titleLabel;

    // Each does nothing while its part is missing.
    void SetWidth(int32_t width);
    void SetPicture(vantor::ManagedString* spriteName);
    void SetTitle(vantor::ManagedString* text);
};
} // namespace game
