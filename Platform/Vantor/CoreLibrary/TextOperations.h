#pragma once
// The string operations of the class library that converted code uses beyond StringBuilder: splitting at a
// character, replacing every occurrence of a text, and parsing a float in the invariant culture (never
// the process locale).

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
} // namespace vantor
