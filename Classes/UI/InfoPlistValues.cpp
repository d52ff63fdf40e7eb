/*
 * Looks a key up in the main bundle's information dictionary, checks the kind of the value found
 * and converts it, falling back to the caller's default or an empty result. A missing key is
 * silent, while a wrong kind is logged first.
 */
#include "Classes/UI/InfoPlistValues.h"

#include "Platform/Host/Bundle.h"
#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
const PropertyListValue* Find(const char* key)
{
    return Bundle::Main().GetInfoDictionary().Find(key);
}

void ReportWrongType(const char* key, const char* expected)
{
    WarningFormat("Info.plist value \"%s\" is not %s; it is ignored", key, expected);
}
} // namespace

bool KavraInfoBool(const char* key, bool absent)
{
    const PropertyListValue* value = Find(key);
    if (value == nullptr)
        return absent;
    if (value->kind == PropertyListValue::kBoolean)
        return value->boolean;
    // Integers are accepted here, but the reverse doesn't hold: KavraInfoInteger rejects a boolean
    // with a warning.
    if (value->kind == PropertyListValue::kInteger)
        return value->integer != 0;
    ReportWrongType(key, "a boolean");
    return absent;
}

std::string KavraInfoString(const char* key, bool* present)
{
    const PropertyListValue* value = Find(key);
    bool isString = value != nullptr && value->kind == PropertyListValue::kString;
    if (value != nullptr && !isString)
        ReportWrongType(key, "a string");
    // False for a missing key and for a wrong kind alike; true with an empty result means the key
    // really holds an empty string.
    if (present != nullptr)
        *present = isString;
    return isString ? value->text : std::string();
}

int64_t KavraInfoInteger(const char* key, int64_t absent)
{
    const PropertyListValue* value = Find(key);
    if (value == nullptr)
        return absent;
    if (value->kind == PropertyListValue::kInteger)
        return value->integer;
    ReportWrongType(key, "an integer");
    return absent;
}

std::vector<std::string> KavraInfoStringArray(const char* key)
{
    std::vector<std::string> strings;
    const PropertyListValue* value = Find(key);
    if (value == nullptr)
        return strings;
    if (value->kind != PropertyListValue::kArray)
    {
        ReportWrongType(key, "an array");
        return strings;
    }
    // Limits the warning to one per call: an array of "a", 1, 2, "b" yields "a" and "b" and a
    // single warning.
    bool reported = false;
    for (const PropertyListValue& element : value->array)
    {
        if (element.kind == PropertyListValue::kString)
            strings.push_back(element.text);
        else if (!reported)
        {
            reported = true;
            ReportWrongType(key, "an array of strings");
        }
    }
    return strings;
}
