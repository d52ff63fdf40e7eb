/*
 * Builds the track select screen and connects it to an empty card holder and the page dots.
 */
#include "Game/Menus/Scenes/TrackSelectScene.h"

#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

TrackSelectScreen* BuildTrackSelectScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("TrackSelect", PrefabBuilder::UiRoot()));
    Ref<TrackSelectScreen> screen(b.Add<TrackSelectScreen>(root.Get()));
    Ref<ke::GameObject> cards(b.Object("Cards", root.Get()));
    screen->carousel = b.Add<SwipeCarousel>(cards.Get());
    // The holder that carries the carousel is also the parent for the cards, so swiping and
    // filling concern the same object.
    screen->cardContainer = cards->get_transform();
    screen->dotIndicator = b.Add<PageDots>(b.Object("Dots", root.Get(), 0.0f, -300.0f));
    return screen.Get();
}
} // namespace game
