#pragma once

// The engine's view of the process arguments. An option is "-" followed by its name, compared ignoring
// the case of A-Z only; the argument vector includes the program path as its first element. Set once at
// start-up from the main thread.

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

// Keeps the vector (not copied: it must live for the process) and computes the "batchmode" and
// "automated" switches.
void ParseCommandLine(int argc, const char* const* argv);

bool HasCommandLineArgument(const char* name);
// The whole vector as ParseCommandLine kept it (the program path first); null and 0 before.
const char* const* GetCommandLineArguments(int* count);
// The arguments after the first "-name", up to the next argument starting with "-"; empty when the
// option is missing or has no values. Later occurrences of the option are never looked at.
DynamicArray<EngineString> GetCommandLineArgumentValues(const char* name);
// The first of those values, or "".
EngineString GetFirstCommandLineArgumentValue(const char* name);

bool IsBatchmode();
bool IsAutomated();
// Neither "batchmode" nor "automated" was given.
bool IsInteractiveSession();
