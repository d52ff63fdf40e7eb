#pragma once

// The XML property-list subset an application bundle's Info.plist uses: <plist> around one value;
// values <dict> (<key> then a value, repeated), <array>, <string>, <integer>, <real>, <true/>, <false/>;
// the XML declaration, a DOCTYPE and comments are skipped; the five predefined entities and decimal or
// hexadecimal character references are decoded. Anything else is malformed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PropertyListValue
{
    enum Kind
    {
        kString,
        kInteger,
        kReal,
        kBoolean,
        kArray,
        kDictionary,
        // JSON's null (never in a property list).
        kNull,
    };
    Kind kind = kString;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::vector<PropertyListValue> array;
    std::vector<std::pair<std::string, PropertyListValue>> dictionary;

    // Out of line: inside the class the value type is incomplete, and some standard libraries refuse a
    // container of pairs of it there.
    PropertyListValue();
    PropertyListValue(const PropertyListValue& other);
    PropertyListValue(PropertyListValue&& other) noexcept;
    PropertyListValue& operator=(const PropertyListValue& other);
    PropertyListValue& operator=(PropertyListValue&& other) noexcept;
    ~PropertyListValue();

    // The value under the key of a dictionary, or null (also for a value that is no dictionary).
    const PropertyListValue* Find(const std::string& key) const;
};

// False, with the reason and its byte offset in error, for malformed text.
bool ParsePropertyList(const std::string& text, PropertyListValue& root, std::string& error);

// JSON text (RFC 8259) as the same values: objects are dictionaries (a repeated key keeps its last value),
// numbers without fraction or exponent that fit 64 bits are integers, others reals; null is kNull. False,
// with the reason and its byte offset in error, for malformed text or nesting deeper than 64.
bool ParseJSONValue(const std::string& text, PropertyListValue& root, std::string& error);
