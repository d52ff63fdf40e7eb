#pragma once

// The career event screen's prefabs as object trees, built through the prefab hooks (PopupPrefabs.h):
//
//   EventPage [sprite 800 x 420 depth 0, collider; EventPage]     kit clicks reach EventPage.OnClick
//     Title, Description, CarName, CarPicture [texture], Gold, Silver, Bronze, Best, Medal [sprite], Caption
//   EventButton [sprite 80 x 80 depth 1, collider; EventButton]   kit clicks reach EventButton.OnClick
//     Number, Medal [sprite]

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
kavraengine::GameObject* BuildEventPagePrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildEventButtonPrefab(const PrefabHooks& hooks);
} // namespace game
