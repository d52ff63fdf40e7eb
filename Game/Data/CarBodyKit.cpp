/*
 * Turns a constant table of 26 rows into the managed CarBodyKit objects the game shares. A
 * numbered factory passes its number to BuildKit, which reads the matching row and copies it into
 * a new object. The class initialiser calls the factories in kit order and stores the finished
 * list in CarBodyKit::all. GetAll makes sure that initialiser has run before it returns the list,
 * so callers go through it rather than through the static field.
 */
#include "Game/Data/CarBodyKit.h"

#include <iterator>

#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
// Null until the class initialiser has stored the finished list; reading the field directly does
// not start that initialiser.
vantor::Ref<CarBodyKit::List> CarBodyKit::all;

namespace
{
// One table line per kit, held as plain C strings so that the table can be constexpr. The managed
// strings are made when BuildKit runs.
struct KitRow
{
    const char* displayName;
    // Path of the body prefab as stored in the kit; BuildDisplayCar does not read it and loads its
    // model by the path in the car info.
    const char* bodyPrefabPath;
    const char* decalPath;
    // Ends up in the prefabName field through SetPrefabName, although it is a lookup key and no
    // resource path.
    const char* key;
    int32_t extraNumber;
    // Kits 1-16 cost 0, kits 17-23 cost 5000 and kits 24-26 cost 7000.
    int32_t price;
    // Filled for kit 5 alone ("Concept"); the other rows pass nullptr.
    const char* extraText;
    // Used as a flag: 1 for the three liveries of kits 24-26, 0 for the rest.
    int32_t hiddenUnlessOwned;
};

// Kits 1-14 are the stock kits of catalogue cars 2, 3, 4, 5, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14 and show
// the car's name; kit 7 has a key of its own.
// clang-format off
constexpr KitRow kKits[] = {
    {texts::kCarName02, "Cars/Bodies/HikariTypeS", nullptr, texts::kCarName02, 2, 0, nullptr, 0},
    {texts::kCarName03, "Cars/Bodies/Sora18", nullptr, texts::kCarName03, 2, 0, nullptr, 0},
    {texts::kCarName04, "Cars/Bodies/RaidenTwin", "Cars/Decals/RaidenTwin", texts::kCarName04, 2, 0, nullptr, 0},
    {texts::kCarName05, "Cars/Bodies/RaidenRS", nullptr, texts::kCarName05, 2, 0, nullptr, 0},
    {texts::kCarName01, "Cars/Bodies/TempestR", nullptr, texts::kCarName01, 6, 0, "Concept", 0},
    {texts::kCarName06, "Cars/Bodies/VentoT", nullptr, texts::kCarName06, 6, 0, nullptr, 0},
    {texts::kCarName07, "Cars/Bodies/VentoRally", nullptr, "Vento Rally Stock", 6, 0, nullptr, 0},
    {texts::kCarName08, "Cars/Bodies/StradaX", "Cars/Decals/StradaX", texts::kCarName08, 6, 0, nullptr, 0},
    {texts::kCarName09, "Cars/Bodies/StradaXR", nullptr, texts::kCarName09, 6, 0, nullptr, 0},
    {texts::kCarName10, "Cars/Bodies/FjordCoupe", "Cars/Decals/FjordCoupe", texts::kCarName10, 2, 0, nullptr, 0},
    {texts::kCarName11, "Cars/Bodies/FjordRoadster", nullptr, texts::kCarName11, 6, 0, nullptr, 0},
    {texts::kCarName12, "Cars/Bodies/FjordEstateT", nullptr, texts::kCarName12, 6, 0, nullptr, 0},
    {texts::kCarName13, "Cars/Bodies/FjordGT", nullptr, texts::kCarName13, 6, 0, nullptr, 0},
    {texts::kCarName14, "Cars/Bodies/MarlenPico", nullptr, texts::kCarName14, 6, 0, nullptr, 0},
    {"Wide Arch", "Cars/Bodies/WideArch", nullptr, "Wide Arch Kit", 2, 0, nullptr, 0},
    {"Touring Livery", "Cars/Bodies/Touring", "Cars/Decals/Touring", "Touring Livery Kit", 6, 0, nullptr, 0},
    {"Aero Lip", "Cars/Bodies/AeroLip", nullptr, "Aero Lip Kit", 6, 5000, nullptr, 0},
    {"Rally Guard", "Cars/Bodies/RallyGuard", nullptr, "Rally Guard Kit", 6, 5000, nullptr, 0},
    {"Track Wing", "Cars/Bodies/TrackWing", nullptr, "Track Wing Kit", 6, 5000, nullptr, 0},
    {"Drift Flares", "Cars/Bodies/DriftFlares", nullptr, "Drift Flares Kit", 6, 5000, nullptr, 0},
    {"Carbon Hood", "Cars/Bodies/CarbonHood", nullptr, "Carbon Hood Kit", 6, 5000, nullptr, 0},
    {"Street Splitter", "Cars/Bodies/StreetSplitter", nullptr, "Street Splitter Kit", 6, 5000, nullptr, 0},
    {"Circuit Aero", "Cars/Bodies/CircuitAero", nullptr, "Circuit Aero Kit", 6, 5000, nullptr, 0},
    {"Champion Livery", "Cars/Bodies/Champion", "Cars/Decals/Champion", "Champion Livery Kit", 6, 7000, nullptr, 1},
    {"Midnight Livery", "Cars/Bodies/Midnight", "Cars/Decals/Midnight", "Midnight Livery Kit", 6, 7000, nullptr, 1},
    {"Gold Rush Livery", "Cars/Bodies/GoldRush", "Cars/Decals/GoldRush", "Gold Rush Livery Kit", 6, 7000, nullptr, 1},
};
// clang-format on
static_assert(std::size(kKits) == CarBodyKit::kKitCount);

// Kit numbers start at 1 while the table starts at 0. BuildKit(17) reads kKits[16], the Aero Lip
// row, and yields a kit priced 5000. The number is not checked here, so it has to lie in 1 to
// kKitCount; the factories below guarantee that by passing literals.
CarBodyKit* BuildKit(int number)
{
    const KitRow& row = kKits[number - 1];
    vantor::Ref<CarBodyKit> kit = CarBodyKit::New();
    kit->SetDisplayName(ContentText(row.displayName));
    kit->SetBodyPrefabPath(ContentText(row.bodyPrefabPath));
    kit->SetDecalPath(ContentText(row.decalPath));
    kit->SetPrefabName(ContentText(row.key));
    kit->SetExtraNumber(row.extraNumber);
    kit->SetPrice(row.price);
    // The table has no column for this count, so each kit starts with 0.
    kit->SetExtraCount(0);
    kit->SetExtraText(ContentText(row.extraText));
    kit->SetHiddenUnlessOwned(row.hiddenUnlessOwned);
    return kit.Get();
}

using KitFactory = CarBodyKit* (*)();
} // namespace

CarBodyKit* CarBodyKit::New()
{
    return vantor::New<CarBodyKit>();
}

// Asking for the class initialiser first is what makes the list available to the first caller;
// later calls find the class initialised and return the same list.
CarBodyKit::List* CarBodyKit::GetAll()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<CarBodyKit>());
    return all.Get();
}

// Pastes the number into the method name and passes it on to BuildKit, which gives the factories
// the argument-free signature that KitFactory needs. A factory builds a new object per call, so
// CreateKit17() does not return the instance held in CarBodyKit::all.
#define KAVRA_KIT_FACTORY(N)                                                                                 \
    CarBodyKit* CarBodyKit::CreateKit##N()                                                                   \
    {                                                                                                        \
        return BuildKit(N);                                                                                  \
    }
KAVRA_KIT_FACTORY(1)
KAVRA_KIT_FACTORY(2)
KAVRA_KIT_FACTORY(3)
KAVRA_KIT_FACTORY(4)
KAVRA_KIT_FACTORY(5)
KAVRA_KIT_FACTORY(6)
KAVRA_KIT_FACTORY(7)
KAVRA_KIT_FACTORY(8)
KAVRA_KIT_FACTORY(9)
KAVRA_KIT_FACTORY(10)
KAVRA_KIT_FACTORY(11)
KAVRA_KIT_FACTORY(12)
KAVRA_KIT_FACTORY(13)
KAVRA_KIT_FACTORY(14)
KAVRA_KIT_FACTORY(15)
KAVRA_KIT_FACTORY(16)
KAVRA_KIT_FACTORY(17)
KAVRA_KIT_FACTORY(18)
KAVRA_KIT_FACTORY(19)
KAVRA_KIT_FACTORY(20)
KAVRA_KIT_FACTORY(21)
KAVRA_KIT_FACTORY(22)
KAVRA_KIT_FACTORY(23)
KAVRA_KIT_FACTORY(24)
KAVRA_KIT_FACTORY(25)
KAVRA_KIT_FACTORY(26)
#undef KAVRA_KIT_FACTORY

namespace
{
void CarBodyKit_ctor(CarBodyKit*, const vantor::Method*) {}

// Builds the shared list. A new kit needs a table row, a higher kKitCount, a declaration, a macro
// line and an entry in the array below; the static_assert compares just the row count with
// kKitCount.
void CarBodyKit_cctor(void*, const vantor::Method*)
{
    // The order here is the order of the list: index i holds kit i + 1, so kit 24 sits at index
    // 23.
    constexpr KitFactory kFactories[] = {
        &CarBodyKit::CreateKit1,  &CarBodyKit::CreateKit2,  &CarBodyKit::CreateKit3,
        &CarBodyKit::CreateKit4,  &CarBodyKit::CreateKit5,  &CarBodyKit::CreateKit6,
        &CarBodyKit::CreateKit7,  &CarBodyKit::CreateKit8,  &CarBodyKit::CreateKit9,
        &CarBodyKit::CreateKit10, &CarBodyKit::CreateKit11, &CarBodyKit::CreateKit12,
        &CarBodyKit::CreateKit13, &CarBodyKit::CreateKit14, &CarBodyKit::CreateKit15,
        &CarBodyKit::CreateKit16, &CarBodyKit::CreateKit17, &CarBodyKit::CreateKit18,
        &CarBodyKit::CreateKit19, &CarBodyKit::CreateKit20, &CarBodyKit::CreateKit21,
        &CarBodyKit::CreateKit22, &CarBodyKit::CreateKit23, &CarBodyKit::CreateKit24,
        &CarBodyKit::CreateKit25, &CarBodyKit::CreateKit26,
    };
    vantor::Ref<CarBodyKit::List> list = CarBodyKit::List::New();
    for (KitFactory factory : kFactories)
        list->Add(factory());
    // Assigned after the loop, so a factory that raises leaves no half-filled list in the static
    // field.
    CarBodyKit::all = list;
}
} // namespace

// Describes the class to the runtime. The ".cctor" entry ties the list-building function to the
// class, so that EnsureClassInitialized can run it.
VANTOR_CLASS_BEGIN(CarBodyKit, "", "CarBodyKit", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(displayName, vantor::kFieldPrivate)
VANTOR_FIELD(bodyPrefabPath, vantor::kFieldPrivate)
VANTOR_FIELD(decalPath, vantor::kFieldPrivate)
VANTOR_FIELD(prefabName, vantor::kFieldPrivate)
VANTOR_FIELD(extraNumber, vantor::kFieldPrivate)
VANTOR_FIELD(price, vantor::kFieldPrivate)
VANTOR_FIELD(extraCount, vantor::kFieldPrivate)
VANTOR_FIELD(extraText, vantor::kFieldPrivate)
VANTOR_FIELD(hiddenUnlessOwned, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(all, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarBodyKit_ctor)
VANTOR_STATIC_METHOD(".cctor", &CarBodyKit_cctor)
VANTOR_CLASS_END()
} // namespace game
