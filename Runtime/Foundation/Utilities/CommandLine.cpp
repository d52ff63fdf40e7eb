/*
 * Answers questions about the process arguments from a pointer and a count that ParseCommandLine
 * stores. Name look-ups go through FindOption, which scans the vector again at each call; the
 * batch and automated switches are worked out once and then read from two flags. Before
 * ParseCommandLine runs, the count is 0 and both flags are false, so no option is found and the
 * session counts as interactive.
 */
#include "Runtime/Foundation/Utilities/CommandLine.h"

#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;
bool s_Batchmode = false;
bool s_Automated = false;

// Index of the first argument that is "-" + name, or -1.
int FindOption(const char* name)
{
    if (name == nullptr || s_Arguments == nullptr)
        return -1;
    for (int i = 0; i < s_ArgumentCount; ++i)
    {
        const char* argument = s_Arguments[i];
        if (argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0)
            return i;
    }
    return -1;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    s_ArgumentCount = argv != nullptr && argc > 0 ? argc : 0;
    s_Arguments = argv;
    // Both look-ups read the count and the vector through FindOption, so these must be stored
    // first.
    s_Batchmode = HasCommandLineArgument("batchmode");
    s_Automated = HasCommandLineArgument("automated");
}

const char* const* GetCommandLineArguments(int* count)
{
    if (count != nullptr)
        *count = s_ArgumentCount;
    return s_Arguments;
}

bool HasCommandLineArgument(const char* name)
{
    return FindOption(name) >= 0;
}

DynamicArray<EngineString> GetCommandLineArgumentValues(const char* name)
{
    DynamicArray<EngineString> values;
    const int option = FindOption(name);
    if (option < 0)
        return values;
    for (int i = option + 1; i < s_ArgumentCount; ++i)
    {
        const char* argument = s_Arguments[i];
        // A value such as "-5" also ends the list, because only its first character is tested.
        if (argument == nullptr || argument[0] == '-')
            break;
        values.push_back(EngineString(argument));
    }
    return values;
}

EngineString GetFirstCommandLineArgumentValue(const char* name)
{
    DynamicArray<EngineString> values = GetCommandLineArgumentValues(name);
    return values.empty() ? EngineString() : values[0];
}

bool IsBatchmode()
{
    return s_Batchmode;
}

bool IsAutomated()
{
    return s_Automated;
}

bool IsInteractiveSession()
{
    return !s_Batchmode && !s_Automated;
}
