#pragma once

// The JSON library's own fixed texts: the messages of the errors it reports itself, and what a bare node
// writes.

namespace game::jsontexts
{
// The short escapes of JSON: the unit, and the letter that follows the backslash for it. The writers use
// these seven and no other; the reader turns each letter back (for the quote and the backslash, as it
// does any other unit after a backslash).
struct ShortEscape
{
    char16_t unit;
    char16_t letter;
};
inline constexpr ShortEscape kShortEscapes[] = {{u'"', u'"'},   {u'\\', u'\\'}, {u'\b', u'b'}, {u'\f', u'f'},
                                                {u'\n', u'n'}, {u'\r', u'r'},   {u'\t', u't'}};

inline constexpr const char* kClosingBracketError = "JSON text: a closing bracket or brace with no container open";
inline constexpr const char* kUnterminatedQuoteError = "JSON text: the text ends inside quotes";
inline constexpr const char* kCycleError = "JSON writer: a node contains itself";
// Followed by the tag's number.
inline constexpr const char* kUnknownTagError = "JSON binary form: unknown tag ";
inline constexpr const char* kNegativeCountError = "JSON binary form: negative item count";
inline constexpr const char* kTooDeepError = "JSON binary form: containers nested too deep";
inline constexpr const char* kCompressedError = "JSON binary form: the compressed form is not supported";
// The compact and indented text of a bare JsonNode: a JSON string, so that a tree holding one still
// writes valid JSON.
inline constexpr const char* kBareNodeText = "\"JsonNode\"";
} // namespace game::jsontexts
