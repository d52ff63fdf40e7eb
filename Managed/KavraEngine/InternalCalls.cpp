#include "Managed/KavraEngine/InternalCalls.h"

#include <iterator>

namespace kavraengine::icall
{
#define KAVRA_ICALL(ID, TYPE, NAME, OWNER) vantor::InternalCallSlot ID;
#include "Managed/KavraEngine/InternalCalls.def"
#undef KAVRA_ICALL

namespace
{
const SlotRow kSlotTable[] = {
#define KAVRA_ICALL(ID, TYPE, NAME, OWNER) {#ID, NAME, #OWNER, vantor::AbiOf<TYPE>(), &ID},
#include "Managed/KavraEngine/InternalCalls.def"
#undef KAVRA_ICALL
};
} // namespace

const SlotRow* GetSlotTable(size_t& count)
{
    count = std::size(kSlotTable);
    return kSlotTable;
}
} // namespace kavraengine::icall
