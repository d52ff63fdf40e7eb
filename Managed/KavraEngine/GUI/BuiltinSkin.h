#pragma once

// The look of the built-in skin: its box, button, label and window styled over the built-in skin images
// ("GameSkin/…"). The built-in resources store a skin styled so (the player's default skin), and the
// authorization dialog styles a skin of its own the same way each time it draws.

namespace kavraengine
{
struct GUISkin;
struct Texture2D;

// The images the styles use, by their built-in resource names.
inline constexpr const char* kBuiltinSkinImages[] = {"GameSkin/box.png", "GameSkin/button.png",
                                                     "GameSkin/button hover.png", "GameSkin/button active.png",
                                                     "GameSkin/window.png"};

// Styles the skin; image answers the texture of a name of kBuiltinSkinImages (null: no background).
void StyleBuiltinSkin(GUISkin* skin, Texture2D* (*image)(const char* name));
} // namespace kavraengine
