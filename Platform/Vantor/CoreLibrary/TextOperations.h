#pragma once
// The string operations of the class library that converted code uses beyond StringBuilder: splitting at a
// character, replacing every occurrence of a text, parsing a float in the invariant culture (never the
// process locale), and Unicode normalisation, general categories and invariant lower-casing (over ICU).

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
// String.Split(separator): the parts between the separators (n separators give n + 1 parts, empty ones
// kept). A null string raises System.NullReferenceException.
ArrayOf<Ref<ManagedString>>* StringSplit(const ManagedString* text, char16_t separator);
// String.Replace(oldValue, newValue): every occurrence, left to right; a null newValue removes them. A
// null string raises System.NullReferenceException, a null or empty oldValue System.ArgumentException.
ManagedString* StringReplace(ManagedString* text, const ManagedString* oldValue,
                             const ManagedString* newValue);
// Single.Parse(text, CultureInfo.InvariantCulture): white space around, an optional sign, digits with an
// optional "." fraction, an optional exponent. Null raises System.ArgumentNullException, any other text
// System.FormatException; a value beyond the float range gives the infinity of its sign.
float SingleParseInvariant(const ManagedString* text);
// String.Contains(value): an ordinal search (an empty value is found in every string). A null string
// raises System.NullReferenceException, a null value System.ArgumentNullException.
bool StringContains(const ManagedString* text, const ManagedString* value);
// The same search for a literal value given as UTF-8, which makes no managed string: String.Contains with
// the literal a converted method names. Null as for StringContains; invalid UTF-8 in the value is replaced
// by U+FFFD.
bool StringContainsUtf8(const ManagedString* text, const char* value);
} // namespace vantor

namespace vantor
{
// System.Text.NormalizationForm (the two forms converted code uses).
enum class NormalizationForm : int32_t
{
    FormC = 1,
    FormD = 2,
};

// System.Globalization.UnicodeCategory, the platform's numbering.
enum class UnicodeCategory : int32_t
{
    UppercaseLetter = 0,
    LowercaseLetter = 1,
    TitlecaseLetter = 2,
    ModifierLetter = 3,
    OtherLetter = 4,
    NonSpacingMark = 5,
    SpacingCombiningMark = 6,
    EnclosingMark = 7,
    DecimalDigitNumber = 8,
    LetterNumber = 9,
    OtherNumber = 10,
    SpaceSeparator = 11,
    LineSeparator = 12,
    ParagraphSeparator = 13,
    Control = 14,
    Format = 15,
    Surrogate = 16,
    PrivateUse = 17,
    ConnectorPunctuation = 18,
    DashPunctuation = 19,
    OpenPunctuation = 20,
    ClosePunctuation = 21,
    InitialQuotePunctuation = 22,
    FinalQuotePunctuation = 23,
    OtherPunctuation = 24,
    MathSymbol = 25,
    CurrencySymbol = 26,
    ModifierSymbol = 27,
    OtherSymbol = 28,
    OtherNotAssigned = 29,
};

// String.Normalize(form) over the Unicode library's normalisers. An unpaired surrogate passes through
// unchanged (it has no decomposition). A null string raises System.NullReferenceException.
ManagedString* StringNormalize(const ManagedString* text, NormalizationForm form);
// CharUnicodeInfo.GetUnicodeCategory of one UTF-16 code unit: a surrogate half, paired or not, is Surrogate.
UnicodeCategory CharGetUnicodeCategory(char16_t c);
// String.ToLowerInvariant: the simple lower-case mapping of each code point (lengths never change; an
// unpaired surrogate stays as it is). Converted code's "current culture" is the invariant one. A null
// string raises System.NullReferenceException.
ManagedString* StringToLowerInvariant(const ManagedString* text);
// String.ToUpperInvariant: the same with the simple upper-case mapping.
ManagedString* StringToUpperInvariant(const ManagedString* text);
} // namespace vantor
