#pragma once

// The car's looks: body and rim finishes (purchasable materials whose key names the material resource and
// the owned-finish records) and the five paint colours. One factory per entry, each call a new object; the
// class-wide lists BodyFinishOption::all (25), RimFinishOption::all (8) and PaintColor::all (5) are built
// once by their class initialisers on first use and never changed. The rim finish of the item preview is
// made by its factory only.

#include <cstdint>

#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The common base of the two finish kinds; never made by itself.
struct FinishOption : vantor::Object
{
    VANTOR_DECLARE_CLASS(FinishOption);
    vantor::Ref<vantor::ManagedString> displayName; // shown as it is (not localised)
    vantor::Ref<vantor::ManagedString> key;         // suffix of the material resource; the profile's key
    int32_t marker;                                 // 0 or 1
    int32_t shadingFlag;       // 0: the default environment texture, else the current one
    int32_t price;             // soft currency
    int32_t hiddenUnlessOwned; // non-zero: offered only when owned or stock

    vantor::ManagedString* GetDisplayName() const { return displayName.Get(); }
    void SetDisplayName(vantor::ManagedString* v) { displayName = v; }
    vantor::ManagedString* GetKey() const { return key.Get(); }
    void SetKey(vantor::ManagedString* v) { key = v; }
    int32_t GetMarker() const { return marker; }
    void SetMarker(int32_t v) { marker = v; }
    int32_t GetShadingFlag() const { return shadingFlag; }
    void SetShadingFlag(int32_t v) { shadingFlag = v; }
    int32_t GetPrice() const { return price; }
    void SetPrice(int32_t v) { price = v; }
    int32_t GetHiddenUnlessOwned() const { return hiddenUnlessOwned; }
    void SetHiddenUnlessOwned(int32_t v) { hiddenUnlessOwned = v; }
};

struct BodyFinishOption : FinishOption
{
    VANTOR_DECLARE_CLASS(BodyFinishOption);
    using List = vantor::List<vantor::Ref<BodyFinishOption>>;

    static vantor::Ref<List> all;
    // The 25 body finishes in list order (runs the class initialiser on first use).
    static List* GetAll();
    static constexpr int32_t kCount = 25;

    static BodyFinishOption* New();
    static BodyFinishOption* CreateFinish1();
    static BodyFinishOption* CreateFinish2();
    static BodyFinishOption* CreateFinish3();
    static BodyFinishOption* CreateFinish4();
    static BodyFinishOption* CreateFinish5();
    static BodyFinishOption* CreateFinish6();
    static BodyFinishOption* CreateFinish7();
    static BodyFinishOption* CreateFinish8();
    static BodyFinishOption* CreateFinish9(); // the finish of a newly constructed garage car
    static BodyFinishOption* CreateFinish10();
    static BodyFinishOption* CreateFinish11();
    static BodyFinishOption* CreateFinish12();
    static BodyFinishOption* CreateFinish13();
    static BodyFinishOption* CreateFinish14();
    static BodyFinishOption* CreateFinish15();
    static BodyFinishOption* CreateFinish16();
    static BodyFinishOption* CreateFinish17();
    static BodyFinishOption* CreateFinish18();
    static BodyFinishOption* CreateFinish19();
    static BodyFinishOption* CreateFinish20();
    static BodyFinishOption* CreateFinish21();
    static BodyFinishOption* CreateFinish22();
    static BodyFinishOption* CreateFinish23();
    static BodyFinishOption* CreateFinish24();
    static BodyFinishOption* CreateFinish25();
    // [Limit: 1 <= position <= 25, else null]
    static BodyFinishOption* CreateFinish(int32_t position);
};

struct RimFinishOption : FinishOption
{
    VANTOR_DECLARE_CLASS(RimFinishOption);
    using List = vantor::List<vantor::Ref<RimFinishOption>>;

    static vantor::Ref<List> all;
    // The 8 rim finishes in list order (runs the class initialiser on first use).
    static List* GetAll();
    static constexpr int32_t kCount = 8;

    static RimFinishOption* New();
    static RimFinishOption* CreateFinish1();
    static RimFinishOption* CreateFinish2(); // the finish of a newly constructed garage car
    static RimFinishOption* CreateFinish3();
    static RimFinishOption* CreateFinish4();
    static RimFinishOption* CreateFinish5();
    static RimFinishOption* CreateFinish6();
    static RimFinishOption* CreateFinish7();
    static RimFinishOption* CreateFinish8();
    // [Limit: 1 <= position <= 8, else null]
    static RimFinishOption* CreateFinish(int32_t position);
    // The rim material of the 3D item preview; in no list.
    static RimFinishOption* CreatePreviewFinish();
};

struct PaintColor : vantor::Object
{
    VANTOR_DECLARE_CLASS(PaintColor);
    using List = vantor::List<vantor::Ref<PaintColor>>;
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<vantor::ManagedString> key;
    kavraengine::Color colour;
    int32_t price;

    static vantor::Ref<List> all;
    // The 5 paint colours in list order (runs the class initialiser on first use).
    static List* GetAll();
    static constexpr int32_t kCount = 5;

    static PaintColor* New();
    // Paint colour 1, (0.5, 0.5, 0.5, 1).
    static PaintColor* CreateDefault();
    static PaintColor* CreateColor2();
    static PaintColor* CreateColor3();
    static PaintColor* CreateColor4();
    static PaintColor* CreateColor5();
    // [Limit: 1 <= position <= 5, else null]
    static PaintColor* CreateColor(int32_t position);

    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
    vantor::ManagedString* GetKey() const { return key.Get(); }
    void SetKey(vantor::ManagedString* v) { key = v; }
    kavraengine::Color GetColor() const { return colour; }
    void SetColor(kavraengine::Color v) { colour = v; }
    int32_t GetPrice() const { return price; }
    void SetPrice(int32_t v) { price = v; }
};
} // namespace game
