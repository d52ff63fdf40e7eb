/*
 * Builds four menu object trees in code and stores the created parts in the fields of the screen
 * components. Each builder makes a root without a parent, adds the widgets and child objects, adds
 * a collider for input and returns the root. Part and SizedPart do the repeated work of making a
 * named child with one component. The builders share no state and can be called in any order.
 */
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"

#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiLabel.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
// The Ref holds the new child only while the component is added. The result is a raw pointer, so a
// caller that goes on using it puts it in a Ref or a field.
template <class T> T* Part(ke::GameObject* parent, const char* name)
{
    return Ref<ke::GameObject>(MenuBarPrefabs::MakeChild(parent, name))->AddComponent<T>();
}

template <class T> T* SizedPart(ke::GameObject* parent, const char* name, int32_t width, int32_t height)
{
    Ref<T> part(Part<T>(parent, name));
    part->SetWidth(width);
    part->SetHeight(height);
    return part.Get();
}
} // namespace

ke::GameObject* CareerDealerPrefabs::BuildSeriesCard()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, "SeriesCard"));
    Ref<SeriesCard> card(root->AddComponent<SeriesCard>());
    Ref<uikit::UISprite> background(SizedPart<uikit::UISprite>(root.Get(), "Background", 700, 200));
    // The picture and the labels hang on the background, while the lock and placeholder sprites
    // hang on the root beside it.
    Ref<ke::GameObject> backgroundObject(background->GetGameObject());
    card->background = background.Get();
    card->picture = SizedPart<uikit::UITexture>(backgroundObject.Get(), "Picture", 180, 180);
    card->titleLabel = Part<uikit::UILabel>(backgroundObject.Get(), "Title");
    card->completionLabel = Part<uikit::UILabel>(backgroundObject.Get(), "Completion");
    card->goldLabel = Part<uikit::UILabel>(backgroundObject.Get(), "Gold");
    card->silverLabel = Part<uikit::UILabel>(backgroundObject.Get(), "Silver");
    card->bronzeLabel = Part<uikit::UILabel>(backgroundObject.Get(), "Bronze");
    card->lockBadge = Part<uikit::UISprite>(root.Get(), "Lock");
    Ref<uikit::UISprite> overlay(Part<uikit::UISprite>(root.Get(), "PlaceholderOverlay"));
    // The overlay starts hidden; the placeholder badge and the lock are left active here.
    Ref<ke::GameObject>(overlay->GetGameObject())->SetActive(false);
    card->placeholderOverlay = overlay.Get();
    card->placeholderBadge = Part<uikit::UISprite>(root.Get(), "PlaceholderBadge");
    // The collider goes on the background, not the root, because the background is the widget with
    // the 700 x 200 size.
    uikit::NGUITools::AddWidgetCollider(backgroundObject.Get());
    return root.Get();
}

// Shares EventPage with BuildEventPagePrefab but leaves descriptionLabel, carNameLabel and
// carPicture unset, so code that handles both cards cannot count on those three.
ke::GameObject* CareerDealerPrefabs::BuildSeriesEventCard()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, "SeriesEventCard"));
    Ref<uikit::UISprite> frame(root->AddComponent<uikit::UISprite>());
    frame->SetWidth(400);
    frame->SetHeight(200);
    Ref<EventPage> page(root->AddComponent<EventPage>());
    page->titleLabel = Part<uikit::UILabel>(root.Get(), "Title");
    page->goldLabel = Part<uikit::UILabel>(root.Get(), "Gold");
    page->silverLabel = Part<uikit::UILabel>(root.Get(), "Silver");
    page->bronzeLabel = Part<uikit::UILabel>(root.Get(), "Bronze");
    page->bestResultLabel = Part<uikit::UILabel>(root.Get(), "Best");
    page->bestCaptionLabel = Part<uikit::UILabel>(root.Get(), "BestCaption");
    page->medalSprite = Part<uikit::UISprite>(root.Get(), "Medal");
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

ke::GameObject* CareerDealerPrefabs::BuildBrandButton()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, "BrandButton"));
    Ref<uikit::UISprite> frame(root->AddComponent<uikit::UISprite>());
    frame->SetWidth(220);
    frame->SetHeight(140);
    // The logo has to stay the first child made, since no component field refers to it and the
    // header promises it by position.
    SizedPart<uikit::UISprite>(root.Get(), "Logo", 180, 100);
    root->AddComponent<uikit::UIButton>();
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

ke::GameObject* CareerDealerPrefabs::BuildDealerThumbnail()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, "DealerThumbnail"));
    Ref<uikit::UITexture> picture(root->AddComponent<uikit::UITexture>());
    picture->SetWidth(140);
    picture->SetHeight(140);
    // Lets the collider follow later size changes of the texture widget, so the touch area keeps
    // matching the picture.
    picture->autoResizeBoxCollider = true;
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}
} // namespace game
