#pragma once

// Shader keywords: one process-wide registry numbers keyword names (case matters); a set of keywords is a
// 64-bit mask with one bit per registered index. The 19 built-in keywords are registered first, so their
// indices are fixed ("SPOT" 0 ... "HDR_LIGHT_PREPASS_ON" 18); other names get 19 and up in order of first
// use, at most 64 names in all. The registry is locked: parses on loading threads register names too.

#include <cstdint>
#include <string>

using ShaderKeywordSet = uint64_t;

enum
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19
};

// The keyword's index; registers the name when fewer than 64 names are registered. A name that does not
// fit gets kMaxShaderKeywords (64), which has no bit in a set; the first such request for each name is
// logged as a warning.
int GetShaderKeywordIndex(const std::string& name);
// Creates the registry with the built-in keywords (GetShaderKeywordIndex does so when needed).
void InitShaderKeywords();
// Destroys the registry; the next request creates it again.
void CleanupShaderKeywords();
// The name registered under an index, or empty.
std::string GetShaderKeywordName(int index);

// The global keyword set that rendering code switches keywords in and passes OR into (main thread only;
// empty at start and after CleanupShaderKeywords).
ShaderKeywordSet& GetGlobalShaderKeywords();

// The bit of a keyword index in a set: 0 for an index that has none (64 and up, negative).
inline ShaderKeywordSet ShaderKeywordBit(int index)
{
    return index >= 0 && index < kMaxShaderKeywords ? ShaderKeywordSet(1) << index : 0;
}
inline void EnableShaderKeyword(ShaderKeywordSet& set, int index) { set |= ShaderKeywordBit(index); }
inline void DisableShaderKeyword(ShaderKeywordSet& set, int index) { set &= ~ShaderKeywordBit(index); }
inline bool IsShaderKeywordEnabled(ShaderKeywordSet set, int index) { return (set & ShaderKeywordBit(index)) != 0; }
