#pragma once

// Typed reads of the main bundle's information dictionary for the shell's view layer. A value of the
// wrong type is reported once per read as a warning naming the key and answers as if it were absent.

#include <cstdint>
#include <string>
#include <vector>

// A boolean, or an integer (non-zero is true); absent: the default.
bool KavraInfoBool(const char* key, bool absent);
// A string; absent: empty, with present = false.
std::string KavraInfoString(const char* key, bool* present = nullptr);
// An integer; absent: the default.
int64_t KavraInfoInteger(const char* key, int64_t absent);
// An array's strings (other elements are reported and skipped); absent: empty.
std::vector<std::string> KavraInfoStringArray(const char* key);
