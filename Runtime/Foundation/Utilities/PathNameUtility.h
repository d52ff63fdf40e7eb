#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

#include <string_view>
#include <vector>

// Path composition and decomposition with "/" as the only separator (a backslash is an ordinary character
// everywhere except in `StripPathRoot`).

// Exactly one "/" joins the two; an empty side gives the other unchanged.
EngineString AppendPathName(std::string_view path, std::string_view name);
// The path when the extension is empty, else path + "." + extension.
EngineString AppendPathNameExtension(std::string_view path, std::string_view extension);
// The text after the last "." of the last component; empty when that component has none.
EngineString GetPathNameExtension(std::string_view path);
// The path up to the last "." of its last component; the path unchanged when that component has none.
EngineString DeletePathNameExtension(std::string_view path);
// The text after the last "/", or the whole path.
EngineString GetLastPathNameComponent(std::string_view path);
// The text before the last "/", or empty.
EngineString DeleteLastPathNameComponent(std::string_view path);

using EngineStringList = std::vector<EngineString, StlAllocator<EngineString, kMemString>>;
// The non-empty pieces between separators, in order.
EngineStringList SplitText(const char* text, size_t length, char separator);

// In place: every backslash becomes "/".
void ConvertSeparatorsToSlashes(EngineString& path);

// Removes a platform root ("//?/UNC/server/share", "//?/C:", "//./device", "//server/share", "C:") so that
// the result starts at the first "/" of the path proper.
EngineString StripPathRoot(std::string_view path);

// Root stripped, "//" collapsed, "." dropped and ".." folded into the component before it. A ".." with
// nothing left to fold stays when `makeRelative` is false and is dropped when it is true, so a relative
// result never climbs out of its base ("../../etc/x" → "etc/x"). A leading "/" is kept unless
// `makeRelative`; a trailing "/" is kept.
EngineString NormalizePath(std::string_view path, bool makeRelative);
