#pragma once

// The game's index of drivable, ownable cars: the roster of twelve entries, each tying a car's name to its
// catalogue record, specification and stock body kit; look-ups of records by name or key (ordinal,
// case-sensitive, first match, null when nothing matches); and the making of new owned cars.
//
// The roster is built once, by the class initialiser on the class's first use, and never changed; the
// records it hands out are shared and read only. Catalogue cars 1 and 8 are not on the roster: the Find
// look-ups do not know them, but CreateGarageCar completes them from their own records so that every
// catalogue car can be shown and picked.

#include <cstdint>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/Finishes.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct GarageCar;

struct CarEntry : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarEntry);
    using List = vantor::List<vantor::Ref<CarEntry>>;

    vantor::Ref<CarInfo> carInfo;
    vantor::Ref<CarBodyKit> bodyKit;
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<CarSpec> spec;

    static CarEntry* New(vantor::ManagedString* name, CarSpec* spec, CarInfo* carInfo, CarBodyKit* bodyKit);

    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
    CarSpec* GetSpec() const { return spec.Get(); }
    void SetSpec(CarSpec* v) { spec = v; }
};

struct ContentDatabase : vantor::Object
{
    VANTOR_DECLARE_CLASS(ContentDatabase);

    static vantor::Ref<CarEntry::List> roster;
    static constexpr int32_t kRosterCount = 12;

    // The roster list itself (runs the class initialiser on first use).
    static CarEntry::List* GetRoster();
    static int32_t GetCarCount();
    static CarInfo* FindCarInfo(vantor::ManagedString* name);
    static CarBodyKit* FindBodyKit(vantor::ManagedString* name);
    static CarSpec* FindCarSpec(vantor::ManagedString* name);
    // Over the class-wide lists (not the roster's records).
    static BodyFinishOption* FindBodyFinish(vantor::ManagedString* key);
    static RimFinishOption* FindRimFinish(vantor::ManagedString* key);
    static CarBodyKit* FindBodyKitByPrefab(vantor::ManagedString* key);

    // A new owned car of the named model with the stock finishes of its specification; null for a name that
    // is neither on the roster nor one of the two off-roster catalogue cars (callers skip it).
    static GarageCar* CreateGarageCar(vantor::ManagedString* name);
    static GarageCar* CreateGarageCarForModel(CarInfo* carInfo);
    static GarageCar* CreateGarageCarWithFinish(CarInfo* carInfo, BodyFinishOption* bodyFinish);
    static GarageCar* CreateGarageCarWithFinishes(CarInfo* carInfo, BodyFinishOption* bodyFinish,
                                                  RimFinishOption* rimFinish);
};
} // namespace game
