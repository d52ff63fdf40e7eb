/*
 * Builds the reward records. The factories for currencies, cars, kits and finishes go through one
 * helper, which makes the record, looks up the localised kind label and sets the kind and item
 * name; each factory then stores its own amount or object in the matching field. The label is kept
 * as text, so it is not looked up again when the record is shown.
 */
#include "Game/Data/Reward.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Ref;

namespace
{
Reward* OfKind(int32_t kind, ManagedString* itemName)
{
    Ref<Reward> reward = Reward::New();
    // The kind indexes the label keys without a range check, so the order of the keys must follow
    // the kind constants; the callers here pass 0 to 5.
    reward->kindLabel = Localisation::Get(texts::kRewardKindLabelKeys[kind]);
    reward->itemName = itemName;
    reward->kind = kind;
    return reward.Get();
}

void Reward_ctor(Reward*, const vantor::Method*) {}
} // namespace

Reward* Reward::New()
{
    return vantor::New<Reward>();
}

Reward* Reward::SoftCurrency(int32_t amount)
{
    Reward* reward = OfKind(kSoftCurrency, vantor::StringEmpty());
    reward->softAmount = amount;
    return reward;
}

Reward* Reward::HardCurrency(int32_t amount)
{
    Reward* reward = OfKind(kHardCurrency, vantor::StringEmpty());
    reward->hardAmount = amount;
    return reward;
}

Reward* Reward::Car(GarageCar* car)
{
    Ref<GarageCar> granted = car;
    // The name is read before OfKind runs, so a null car raises before a reward is made.
    Reward* reward = OfKind(kCar, granted->spec->modelName.Get());
    reward->car = car;
    return reward;
}

Reward* Reward::BodyKit(CarBodyKit* kit)
{
    Ref<CarBodyKit> granted = kit;
    Reward* reward = OfKind(kBodyKit, granted->displayName.Get());
    reward->bodyKit = kit;
    return reward;
}

Reward* Reward::BodyFinish(BodyFinishOption* finish)
{
    Ref<BodyFinishOption> granted = finish;
    Reward* reward = OfKind(kBodyFinish, granted->GetDisplayName());
    reward->bodyFinish = finish;
    return reward;
}

Reward* Reward::RimFinish(RimFinishOption* finish)
{
    Ref<RimFinishOption> granted = finish;
    Reward* reward = OfKind(kRimFinish, granted->GetDisplayName());
    reward->rimFinish = finish;
    return reward;
}

Reward* Reward::FromCurrency(int32_t currencyKind, int32_t amount)
{
    // FromCurrency(1, 50) sets hardAmount to 50 and leaves softAmount at 0.
    return currencyKind == kHardCurrency ? HardCurrency(amount) : SoftCurrency(amount);
}

using vantor::kFieldPublic;

VANTOR_CLASS_BEGIN(Reward, "", "Reward", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(car, kFieldPublic)
VANTOR_FIELD(bodyFinish, kFieldPublic)
VANTOR_FIELD(rimFinish, kFieldPublic)
VANTOR_FIELD(bodyKit, kFieldPublic)
VANTOR_FIELD(softAmount, kFieldPublic)
VANTOR_FIELD(hardAmount, kFieldPublic)
VANTOR_FIELD(kindLabel, kFieldPublic)
VANTOR_FIELD(itemName, kFieldPublic)
VANTOR_FIELD(kind, kFieldPublic)
VANTOR_FIELD(pictureName, kFieldPublic)
VANTOR_METHOD(".ctor", &Reward_ctor)
VANTOR_CLASS_END()
} // namespace game
