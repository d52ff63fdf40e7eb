#pragma once

// The text behind the scripts' system copy buffer; empty at start. Main thread only.

#include "Runtime/Foundation/Containers/EngineString.h"

EngineString GetSystemCopyBuffer();
void SetSystemCopyBuffer(const char* text);
