#pragma once

// The platform log: one line on standard error per call, a newline added when the text lacks one.
// Separate from the engine's console, which goes to standard output.

#include <cstdarg>

void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HostLogV(const char* format, va_list args);
