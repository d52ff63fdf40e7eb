#pragma once
// System.Text.RegularExpressions.Regex over PCRE2's 16-bit library: pattern and text are matched as the
// UTF-16 code units they are (no conversion, no UTF check, so unpaired surrogates are plain units and a
// character outside the BMP is two units, as the class library counts them). Each search runs under a
// match limit: a pattern that backtracks beyond it raises RegexMatchTimeoutException instead of hanging.
// The pattern is compiled per operation; the object holds only its text.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
struct TimeoutException : SystemException
{
    VANTOR_DECLARE_CLASS(TimeoutException);
};
struct RegexMatchTimeoutException : TimeoutException
{
    VANTOR_DECLARE_CLASS(RegexMatchTimeoutException);
};

// Steps of the matcher per search before it gives up (PCRE2's match limit).
inline constexpr uint32_t kRegexMatchLimit = 1000000;

struct Regex : Object
{
    VANTOR_DECLARE_CLASS(Regex);
    Ref<ManagedString> _pattern;

    // A null pattern raises System.ArgumentNullException, a malformed one System.ArgumentException.
    static Regex* New(ManagedString* pattern);

    // The first match starting at or after `start` (UTF-16 units): its index and length; false when none.
    // A null input raises System.ArgumentNullException, a start outside [0, length]
    // System.ArgumentOutOfRangeException.
    bool Match(ManagedString* input, int32_t start, int32_t& index, int32_t& length) const;
    bool IsMatch(ManagedString* input) const;
    // The number of matches, left to right, not overlapping (an empty match moves on by one unit).
    int32_t CountMatches(ManagedString* input) const;
    // The input with the first `count` matches at or after `startat` replaced (count -1: all). The
    // replacement is taken as it stands ("$" substitutions are not supported).
    ManagedString* Replace(ManagedString* input, ManagedString* replacement, int32_t count = -1,
                           int32_t startat = 0) const;

    // Regex.Escape: a backslash before each of \ * + ? | { [ ( ) ^ $ . # and the blank, and tab, line feed,
    // carriage return and form feed written as \t \n \r \f. A null input raises
    // System.ArgumentNullException.
    static ManagedString* Escape(ManagedString* input);
    // Regex.Unescape, the inverse: \a \b \e \f \n \r \t \v, \xHH and \uHHHH (exactly two or four hex
    // digits), up to three octal digits (value modulo 256), \cX (a control character from a letter or
    // @[\]^_ ), and a backslash before any other character that is not a word character gives that
    // character. A backslash before a letter, digit or connector of no escape, an incomplete escape or a
    // backslash at the end raises System.ArgumentException; null raises System.ArgumentNullException. A
    // text without backslash comes back as it is.
    static ManagedString* Unescape(ManagedString* input);
};
} // namespace vantor
