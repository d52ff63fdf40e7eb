#pragma once

// The languages the options screens offer: eight records (language numbers 0-7, the columns of the
// localisation table), seven of them in the selector (number 5 is not offered). Every call builds new
// records; nothing is cached.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct LanguageOption : vantor::Object
{
    VANTOR_DECLARE_CLASS(LanguageOption);
    using List = vantor::List<vantor::Ref<LanguageOption>>;
    using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;

    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<vantor::ManagedString> label; // shown in the selector
    int32_t languageIndex;                    // 0-7

    static LanguageOption* New();

    // The seven offered options: language numbers 0, 1, 2, 3, 4, 6, 7.
    static List* BuildList();
    static TextList* GetLabels();
    // The list position of the language number; -1 when it is not offered.
    static int32_t FindPosition(int32_t languageIndex);

    static LanguageOption* CreateOption1();
    static LanguageOption* CreateOption2();
    static LanguageOption* CreateOption3();
    static LanguageOption* CreateOption4();
    static LanguageOption* CreateOption5();
    static LanguageOption* CreateOption6();
    static LanguageOption* CreateOption7();
    static LanguageOption* CreateOption8();

    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
    vantor::ManagedString* GetLabel() const { return label.Get(); }
    void SetLabel(vantor::ManagedString* v) { label = v; }
    int32_t GetLanguageIndex() const { return languageIndex; }
    void SetLanguageIndex(int32_t v) { languageIndex = v; }
};
} // namespace game
