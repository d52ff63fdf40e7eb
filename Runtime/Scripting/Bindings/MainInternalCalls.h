#pragma once

// The main internal-call registration list: every binding group of MainInternalCalls.def in its order.

#include <cstddef>

#include "Runtime/Scripting/Bindings/BindingRegistration.h"

// Runs every registrar once, group by group. Names are unique across the list; a debug build asserts so.
void RunMainRegistrationList();
// Hands the list to the start-up (SetMainInternalCallRegistration), so that RegisterAllInternalCalls runs
// it before the modules' lists.
void InstallMainInternalCallList();

// Every callback of the list in registration order.
const BindingRow* GetMainBindingTable(size_t& count);
// Index of the first row whose name an earlier row has already, or count when the names are unique.
size_t FindDuplicateBindingName(const BindingRow* rows, size_t count);
