#pragma once

// KavraEngine.StackTraceUtility: turns the script call stack and managed exceptions into log text. The
// engine reaches SetProjectFolder, ExtractStackTrace, ExtractStringFromExceptionInternal and
// PostprocessStacktrace by name.

#include "Platform/Vantor/VantorStackTrace.h"

namespace kavraengine
{
struct StackTraceUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(StackTraceUtility);
    static vantor::Ref<vantor::ManagedString> s_ProjectFolder;

    static void SetProjectFolder(vantor::ManagedString* folder);
    static vantor::ManagedString* ExtractStackTrace();
    // One line per frame with a method and a declaring type: "Namespace.Type:Method(Parameter, Types)",
    // then " (at file:line)" when the frame has a file. A null trace raises the null-reference exception.
    static vantor::ManagedString* FormatStackTrace(vantor::StackTrace* trace);
    static void ExtractStringFromExceptionInternal(vantor::Object* exception, vantor::ManagedString** message,
                                                   vantor::ManagedString** stackTrace);
    static vantor::ManagedString* DescribeException(vantor::Object* exception);
    static vantor::ManagedString* PostprocessStacktrace(vantor::ManagedString* oldString,
                                                        bool stripEngineInternalInformation);
    // The object cast to text (anything else raises the invalid-cast exception); true when it starts with
    // one of the runtime-frame prefixes.
    static bool IsRuntimeFrameText(vantor::Object* line);
};
} // namespace kavraengine
