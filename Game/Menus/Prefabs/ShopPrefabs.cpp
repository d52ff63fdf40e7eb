/*
 * Builds one clickable swatch whose colour sprite has a larger, hidden sprite behind it as its
 * selection mark.
 */
#include "Game/Menus/Prefabs/ShopPrefabs.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

PaintColourSwatch* BuildPaintSwatchPrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> object(b.Object("PaintSwatch", nullptr));
    Ref<uikit::UISprite> colour(b.Sprite(object.Get(), 90, 90, 1));
    Ref<PaintColourSwatch> swatch(b.Add<PaintColourSwatch>(object.Get()));
    swatch->colourWidget = colour.Get();
    b.Clickable(object.Get(), swatch.Get(), "OnClickA");
    Ref<ke::GameObject> mark(b.Object("Selected", object.Get()));
    // 100 against 90 leaves a rim of 5 on each side when shown.
    swatch->selectionMark = b.Sprite(mark.Get(), 100, 100, 0);
    mark->SetActive(false);
    return swatch.Get();
}
} // namespace game
