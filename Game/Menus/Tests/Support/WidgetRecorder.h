#pragma once

// The target of the row widgets' callbacks in their tests: every call appends "<name> <argument>" to one
// log that the tests read and clear (an action appends its name alone), so the order of calls across
// several callbacks shows.

#include <string>
#include <vector>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace menustest
{
struct WidgetRecorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(WidgetRecorder);
    static std::vector<std::string> calls;

    // Callbacks appending under the name.
    static vantor::Action* Action(const char* name);
    static vantor::VoidCallback<bool>* Bool(const char* name);
    static vantor::VoidCallback<int32_t>* Int(const char* name);
    static vantor::VoidCallback<float>* Float(const char* name);

    // The log as one text, entries separated by "; ", and the log cleared.
    static std::string Take();

    vantor::Ref<vantor::ManagedString> name;
};
} // namespace menustest
