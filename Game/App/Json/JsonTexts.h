#pragma once

// The JSON library's own fixed texts: the messages of the errors it reports itself, and what a bare node
// writes.

namespace game::jsontexts
{
inline constexpr const char* kClosingBracketError = "JSON text: a closing bracket or brace with no container open";
inline constexpr const char* kUnterminatedQuoteError = "JSON text: the text ends inside quotes";
inline constexpr const char* kCycleError = "JSON writer: a node contains itself";
// Followed by the tag's number.
inline constexpr const char* kUnknownTagError = "JSON binary form: unknown tag ";
inline constexpr const char* kNegativeCountError = "JSON binary form: negative item count";
inline constexpr const char* kTooDeepError = "JSON binary form: containers nested too deep";
inline constexpr const char* kCompressedError = "JSON binary form: the compressed form is not supported";
// The compact and indented text of a bare JsonNode.
inline constexpr const char* kBareNodeText = "JsonNode";
} // namespace game::jsontexts
