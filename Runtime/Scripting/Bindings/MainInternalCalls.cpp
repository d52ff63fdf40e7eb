#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Scripting/Bindings/GUIStyleBindings.h"

#define KAVRA_BINDING(GROUP, NAME, CALLBACK)                                                                 \
    void KavraRegisterBinding_##CALLBACK();                                                                  \
    extern const vantor::abi::AbiText kBindingAbi_##CALLBACK;
#include "Runtime/Scripting/Bindings/MainInternalCalls.def"
#undef KAVRA_BINDING

namespace
{
constexpr BindingRow kMainBindingTable[] = {
#define KAVRA_BINDING(GROUP, NAME, CALLBACK) {#GROUP, NAME, kBindingAbi_##CALLBACK.data()},
#include "Runtime/Scripting/Bindings/MainInternalCalls.def"
#undef KAVRA_BINDING
};
} // namespace

void RunMainRegistrationList()
{
#ifndef NDEBUG
    const size_t count = std::size(kMainBindingTable);
    const size_t duplicate = FindDuplicateBindingName(kMainBindingTable, count);
    if (duplicate != count)
        AssertString(std::string("The internal call '") + kMainBindingTable[duplicate].name +
                     "' is registered twice in the main list.");
#endif
#define KAVRA_BINDING(GROUP, NAME, CALLBACK) KavraRegisterBinding_##CALLBACK();
#include "Runtime/Scripting/Bindings/MainInternalCalls.def"
#undef KAVRA_BINDING
}

void InstallMainInternalCallList()
{
    SetMainInternalCallRegistration(&RunMainRegistrationList);
    InstallGUIStyleBindingServices();
}

const BindingRow* GetMainBindingTable(size_t& count)
{
    count = std::size(kMainBindingTable);
    return kMainBindingTable;
}

size_t FindDuplicateBindingName(const BindingRow* rows, size_t count)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    auto less = [rows](size_t a, size_t b)
    {
        const int c = std::strcmp(rows[a].name, rows[b].name);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(order.begin(), order.end(), less);
    size_t first = count;
    for (size_t i = 1; i < count; ++i)
        if (std::strcmp(rows[order[i - 1]].name, rows[order[i]].name) == 0)
            first = std::min(first, order[i]);
    return first;
}
