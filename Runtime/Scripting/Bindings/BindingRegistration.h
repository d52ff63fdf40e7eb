#pragma once

// How a binding group registers its callbacks. Each group is a .cpp with the callbacks and, beside it, a
// .def with one line per callback:
//
//   KAVRA_BINDING(Light, "KavraEngine.Light::set_intensity", Light_set_intensity)
//
// (group, internal-call name without parameter list, callback). At its end the .cpp expands its own .def
// through KAVRA_DEFINE_BINDING, which makes the callback's registrar (registering the callback's thunk in
// the canonical call form of internal calls) and its ABI text;
// MainInternalCalls.def lists the groups' .def files in order and MainInternalCalls.cpp expands that into
// the main registration list and the table of every binding. Nothing registers itself at load time.

#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Scripting/ScriptingAPI.h"

// The after-load mode of engine objects that scripts make.
constexpr int kCreatedFromCodeAwakeMode = 4;

// One callback of the main list.
struct BindingRow
{
    const char* group;
    const char* name; // internal-call name without parameter list
    const char* abi;  // vantor::AbiOf text of the callback's type
};

// The registrar and ABI text of one callback, expanded by its group's .cpp from its .def.
#define KAVRA_DEFINE_BINDING(GROUP, NAME, CALLBACK)                                                          \
    void KavraRegisterBinding_##CALLBACK()                                                                   \
    {                                                                                                        \
        RegisterInternalCall(NAME, vantor::InternalCallThunk<&CALLBACK>());                                  \
    }                                                                                                        \
    extern const vantor::abi::AbiText kBindingAbi_##CALLBACK;                                                \
    const vantor::abi::AbiText kBindingAbi_##CALLBACK = vantor::abi::AbiOfImpl<decltype(&CALLBACK)>::kText;
