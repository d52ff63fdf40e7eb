#pragma once

// Body kits: the body prefab a car is assembled with, an optional decal texture, the kit's key (for the
// stock kits of the catalogue cars the car's name, but for kit 7), its price and whether the kit screen
// lists it only once owned. 26 factories; CarBodyKit::all holds one kit of each, built once by the class
// initialiser on the class's first use and never changed.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarBodyKit : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarBodyKit);
    using List = vantor::List<vantor::Ref<CarBodyKit>>;

    vantor::Ref<vantor::ManagedString> displayName;
    vantor::Ref<vantor::ManagedString> bodyPrefabPath;
    vantor::Ref<vantor::ManagedString> decalPath;  // null: no decal
    vantor::Ref<vantor::ManagedString> prefabName; // the key; names no resource
    int32_t extraNumber;
    int32_t price; // soft currency
    int32_t extraCount;
    vantor::Ref<vantor::ManagedString> extraText;
    int32_t hiddenUnlessOwned;

    // The 26 kits in kit order (runs the class initialiser on first use).
    static vantor::Ref<List> all;
    static List* GetAll();

    // No texts (null), every number 0.
    static CarBodyKit* New();

    static CarBodyKit* CreateKit1();
    static CarBodyKit* CreateKit2();
    static CarBodyKit* CreateKit3();
    static CarBodyKit* CreateKit4();
    static CarBodyKit* CreateKit5();
    static CarBodyKit* CreateKit6();
    static CarBodyKit* CreateKit7();
    static CarBodyKit* CreateKit8();
    static CarBodyKit* CreateKit9();
    static CarBodyKit* CreateKit10();
    static CarBodyKit* CreateKit11();
    static CarBodyKit* CreateKit12();
    static CarBodyKit* CreateKit13();
    static CarBodyKit* CreateKit14();
    static CarBodyKit* CreateKit15();
    static CarBodyKit* CreateKit16();
    static CarBodyKit* CreateKit17();
    static CarBodyKit* CreateKit18();
    static CarBodyKit* CreateKit19();
    static CarBodyKit* CreateKit20();
    static CarBodyKit* CreateKit21();
    static CarBodyKit* CreateKit22();
    static CarBodyKit* CreateKit23();
    static CarBodyKit* CreateKit24();
    static CarBodyKit* CreateKit25();
    static CarBodyKit* CreateKit26();
    static constexpr int32_t kKitCount = 26;

    vantor::ManagedString* GetDisplayName() const { return displayName.Get(); }
    void SetDisplayName(vantor::ManagedString* v) { displayName = v; }
    vantor::ManagedString* GetBodyPrefabPath() const { return bodyPrefabPath.Get(); }
    void SetBodyPrefabPath(vantor::ManagedString* v) { bodyPrefabPath = v; }
    vantor::ManagedString* GetDecalPath() const { return decalPath.Get(); }
    void SetDecalPath(vantor::ManagedString* v) { decalPath = v; }
    vantor::ManagedString* GetPrefabName() const { return prefabName.Get(); }
    void SetPrefabName(vantor::ManagedString* v) { prefabName = v; }
    int32_t GetExtraNumber() const { return extraNumber; }
    void SetExtraNumber(int32_t v) { extraNumber = v; }
    int32_t GetPrice() const { return price; }
    void SetPrice(int32_t v) { price = v; }
    int32_t GetExtraCount() const { return extraCount; }
    void SetExtraCount(int32_t v) { extraCount = v; }
    vantor::ManagedString* GetExtraText() const { return extraText.Get(); }
    void SetExtraText(vantor::ManagedString* v) { extraText = v; }
    int32_t GetHiddenUnlessOwned() const { return hiddenUnlessOwned; }
    void SetHiddenUnlessOwned(int32_t v) { hiddenUnlessOwned = v; }
};
} // namespace game
