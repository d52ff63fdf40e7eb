#pragma once
// A generated document the size of a saved profile: nested objects and arrays holding every scalar kind
// the game stores (integers, floats, doubles, booleans, texts with escapes and non-ASCII letters), as
// the compact text. The same text for a given size on every run; no empty values and no blanks at the
// ends of keys, so that every form round-trips it unchanged.

#include <cstddef>
#include <string>

namespace apptest
{
// [Limit: targetBytes >= 1] The text is at least targetBytes long.
std::string ProfileDocument(size_t targetBytes);
} // namespace apptest
