#pragma once

// One thing the game hands to the player: an amount of soft or hard currency (kinds 0 and 1), a car (2), a
// body kit (3), a body finish (4), a rim finish (5) or a picture (6, made through the setters by the screen
// that offers it). A plain record: only the field of its kind is set; the kind label is fetched from the
// localisation table when the reward is built, the item name copied from the granted object (the empty
// text for currencies). The reward screen grants it.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct BodyFinishOption;
struct CarBodyKit;
struct GarageCar;
struct RimFinishOption;

struct Reward : vantor::Object
{
    VANTOR_DECLARE_CLASS(Reward);

    static constexpr int32_t kSoftCurrency = 0;
    static constexpr int32_t kHardCurrency = 1;
    static constexpr int32_t kCar = 2;
    static constexpr int32_t kBodyKit = 3;
    static constexpr int32_t kBodyFinish = 4;
    static constexpr int32_t kRimFinish = 5;
    static constexpr int32_t kPicture = 6;

    vantor::Ref<GarageCar> car;
    vantor::Ref<BodyFinishOption> bodyFinish;
    vantor::Ref<RimFinishOption> rimFinish;
    vantor::Ref<CarBodyKit> bodyKit;
    int32_t softAmount;
    int32_t hardAmount;
    vantor::Ref<vantor::ManagedString> kindLabel;
    vantor::Ref<vantor::ManagedString> itemName;
    int32_t kind;
    vantor::Ref<vantor::ManagedString> pictureName; // kind 6: the prefab the reward screen shows

    // Kind 0, nothing set.
    static Reward* New();

    static Reward* SoftCurrency(int32_t amount);
    static Reward* HardCurrency(int32_t amount);
    // The item names: the car's specification's model name, the kit's and the finishes' display names.
    // A null object raises System.NullReferenceException.
    static Reward* Car(GarageCar* car);
    static Reward* BodyKit(CarBodyKit* kit);
    static Reward* BodyFinish(BodyFinishOption* finish);
    static Reward* RimFinish(RimFinishOption* finish);
    // Currency kind 1 gives hard currency, every other value soft currency.
    static Reward* FromCurrency(int32_t currencyKind, int32_t amount);
    static Reward* FromCar(GarageCar* car) { return Car(car); }
    static Reward* FromBodyKit(CarBodyKit* kit) { return BodyKit(kit); }
    static Reward* FromBodyFinish(BodyFinishOption* finish) { return BodyFinish(finish); }
    static Reward* FromRimFinish(RimFinishOption* finish) { return RimFinish(finish); }

    vantor::ManagedString* GetKindLabel() const { return kindLabel.Get(); }
    void SetKindLabel(vantor::ManagedString* v) { kindLabel = v; }
    vantor::ManagedString* GetItemName() const { return itemName.Get(); }
    void SetItemName(vantor::ManagedString* v) { itemName = v; }
    int32_t GetKind() const { return kind; }
    void SetKind(int32_t v) { kind = v; }
    vantor::ManagedString* GetPictureName() const { return pictureName.Get(); }
    void SetPictureName(vantor::ManagedString* v) { pictureName = v; }
};
} // namespace game
