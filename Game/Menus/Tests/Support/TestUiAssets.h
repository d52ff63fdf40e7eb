#pragma once

// The menu runs' test atlas and baked test font, so that the prefabs' sprites and labels draw: an atlas
// over a white 8 x 8 texture whose sprites carry every name the popup prefabs use, and DejaVu Sans baked at
// 20 pixels by the kit's font baker. Each is a game object of its own (the atlas or font behaviour) whose
// texture is an asset beside it; the prefabs written with them reference them in the same file.

#include <vector>

#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"

namespace menustest
{
struct TestUiAssets
{
    ::GameObject* atlasObject = nullptr;
    uikit::UIAtlas* atlas = nullptr;
    ::GameObject* fontObject = nullptr;
    uikit::UIFont* font = nullptr;
    // The textures of both (written with them).
    std::vector<::Object*> textures;
};

inline constexpr int kTestFontSize = 20;

TestUiAssets BuildTestUiAssets(const PopupRigHooks& hooks);
} // namespace menustest
