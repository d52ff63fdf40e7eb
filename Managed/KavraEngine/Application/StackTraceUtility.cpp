/*
 * Turns call stacks, exceptions and the runtime's own trace text into the log format
 * "Type:Method(Types) (at file:line)". There are two routes. FormatTrace builds lines from
 * StackTrace objects and serves ExtractStackTrace, FormatStackTrace and the tail of an exception's
 * trace, while PostprocessStacktrace rewrites text that the runtime has already formatted. Both
 * shorten paths with s_ProjectFolder, read afresh on each call, so SetProjectFolder affects only
 * later output. Work is done in UTF-8 std::string and converted to managed strings at the edges.
 * The _m functions are the entry points that the class table at the end registers.
 */
#include "Managed/KavraEngine/Application/StackTraceUtility.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

#include <string>
#include <utility>
#include <vector>

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Object;
using vantor::Ref;

// Null reads as the empty text. No class initialiser sets it: the engine sets the folder before any
// managed call could run one.
vantor::Ref<vantor::ManagedString> StackTraceUtility::s_ProjectFolder;

namespace
{
// The texts of a formatted frame: "Namespace.Type:Method(A, B) (at file:line)\n".
constexpr const char* kNamespaceSeparator = ".";
// Serves twice in a formatted frame: between type and method, and between file and line number.
constexpr const char* kMemberSeparator = ":";
constexpr const char* kOpenParenthesis = "(";
constexpr const char* kCloseParenthesis = ")";
constexpr const char* kParameterSeparator = ", ";
// Holds the opening bracket, so whoever appends it must also append kCloseParenthesis after the
// line number.
constexpr const char* kLocationOpener = " (at ";
constexpr const char* kLineBreak = "\n";
// Frames of the engine's logging class carry no location: it is the same for every entry.
constexpr const char* kExcludedTypeName = "Debug";
constexpr const char* kExcludedTypeNamespace = "KavraEngine";

constexpr const char* kRethrowMarker = " Rethrow as ";
constexpr const char* kNullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
constexpr const char* kNotAnExceptionMessage =
    "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";

// Frames of the class library, the runtime and the engine API, as lines of the runtime's trace text.
constexpr const char* kRuntimeFramePrefixes[] = {"at KavraEngine.",   "at System.",
                                                 "at Vantor.",        "at VantorRuntime.",
                                                 "at KavraInternal.", "at KavraEngineInternal."};

// Texts of the runtime's trace lines that PostprocessStacktrace reads:
// "  at Namespace.Type.Method (Types) [0x00000] in: file:line".
constexpr const char* kSkippedLinePrefix = "(wrapper managed-to-native)";
// Looked at only when stripping: the line and everything after it are then left out.
constexpr const char* kStopLinePrefix = "(wrapper delegate-invoke)";
// Opens the runtime's code offset: a stripped runtime frame is cut there, other lines lose the offset only.
constexpr const char* kOffsetOpener = " [0x";
// Searched for anywhere in a line, not just at its start, and dropped whether or not stripping is
// on.
constexpr const char* kSkippedLineTexts[] = {"StackTraceUtility.ExtractStackTrace",
                                             "KavraEngine.Debug.Internal_Log",
                                             "KavraEngine.Debug.LogException"};
constexpr const char* kFramePrefix = "at ";
constexpr const char* kOffsetCloser = "]";
// Starts with a space, as kLocationWord does, so removing it leaves no trailing blank on the line.
constexpr const char* kNoFileInformation = " in: <unknown>:0";
constexpr const char* kLocationWord = " in: ";

std::string Utf8(const ManagedString* s)
{
    // The buffer gets its exact UTF-8 size first, because the conversion writes into it in place
    // and does not grow it.
    std::string text(vantor::StringUtf8Length(s), '\0');
    vantor::Utf16ToUtf8(s ? s->Chars() : nullptr, vantor::StringLength(s), text.data(), text.size());
    return text;
}

ManagedString* Managed(const std::string& text)
{
    // The length is passed explicitly, so the text does not end early at an embedded zero
    // character.
    return vantor::StringNewWithLength(text.data(), text.size());
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the range to the text's length, so a text shorter than the prefix gives
    // false. An empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // compare would throw out_of_range.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // A non-blank character is known to exist here, so find_last_not_of cannot fail. For "  at A
    // \r" first is 2 and last is 5, giving the four characters "at A".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop would not end. This happens in
    // practice when no project folder is set.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The prefixes begin with "at ", so the line must be free of indentation and must still have its
// "at ". The comparison is case-sensitive.
bool IsRuntimeFrame(const std::string& line)
{
    for (const char* prefix : kRuntimeFramePrefixes)
        if (StartsWith(line, prefix))
            return true;
    return false;
}

std::string ExceptionMessageText(vantor::Exception* exception)
{
    // The method is looked up once, on the first call, and kept. Calling it virtually lets an
    // exception class that overrides get_Message supply its own text.
    static const Method* getMessage =
        vantor::FindMethod(vantor::ClassOf<vantor::Exception>(), "get_Message", 0);
    return Utf8(vantor::CallVirtual<Ref<ManagedString>>(getMessage, exception).ptr);
}

std::string FormatTrace(vantor::StackTrace* trace)
{
    if (!trace)
        vantor::RaiseNullReference();
    const std::string projectFolder = Utf8(StackTraceUtility::s_ProjectFolder.ptr);
    std::string text;
    text.reserve(255);
    for (uint32_t i = 0; i < vantor::ArrayGetLength(trace->_frames.ptr); ++i)
    {
        vantor::StackFrame* frame = trace->_frames->Elements()[i].ptr;
        // Frames without a method, or whose method has no declaring type, are skipped and leave no
        // blank line in the output.
        const Method* method = frame ? vantor::MethodFromObject(frame->_method.ptr) : nullptr;
        if (!method)
            continue;
        const vantor::Class* type = method->klass;
        if (!type)
            continue;
        if (type->nameSpace && type->nameSpace[0])
            text.append(type->nameSpace).append(kNamespaceSeparator);
        text.append(type->name).append(kMemberSeparator).append(method->name).append(kOpenParenthesis);
        for (uint16_t p = 0; p < method->parameterCount; ++p)
        {
            if (p)
                text.append(kParameterSeparator);
            // Only the short type name is written, without its namespace, so a parameter of type
            // System.Int32 appears as "Int32".
            text.append(method->parameters[p]->klass->name);
        }
        text.append(kCloseParenthesis);
        // Both names must match, so a script's own class called Debug in another namespace keeps
        // its locations. A missing namespace compares as empty.
        const bool excluded = std::string(type->name) == kExcludedTypeName &&
                              std::string(type->nameSpace ? type->nameSpace : "") == kExcludedTypeNamespace;
        if (frame->_fileName.ptr && !excluded)
        {
            std::string file = Utf8(frame->_fileName.ptr);
            // Cuts the folder only at the start of the path. With folder "/work/game/" the file
            // "/work/game/Assets/P.cs" becomes "Assets/P.cs"; without the folder's trailing slash
            // the result would begin with "/". An empty folder matches and erases nothing.
            if (StartsWith(file, projectFolder))
                file.erase(0, projectFolder.size());
            text.append(kLocationOpener).append(file).append(kMemberSeparator);
            text.append(std::to_string(frame->_lineNumber)).append(kCloseParenthesis);
        }
        text.append(kLineBreak);
    }
    return text;
}

// This and the next wrappers give each method the signature the runtime calls: an unused instance
// slot, the arguments, then the method's metadata. They hold no logic of their own.
void SetProjectFolder_m(void*, ManagedString* folder, const Method*)
{
    StackTraceUtility::SetProjectFolder(folder);
}
Ref<ManagedString> ExtractStackTrace_m(void*, const Method*)
{
    return StackTraceUtility::ExtractStackTrace();
}
Ref<ManagedString> FormatStackTrace_m(void*, vantor::StackTrace* trace, const Method*)
{
    return StackTraceUtility::FormatStackTrace(trace);
}
void ExtractStringFromExceptionInternal_m(void*, Object* exception, ManagedString** message,
                                          ManagedString** stackTrace, const Method*)
{
    StackTraceUtility::ExtractStringFromExceptionInternal(exception, message, stackTrace);
}
Ref<ManagedString> DescribeException_m(void*, Object* exception, const Method*)
{
    return StackTraceUtility::DescribeException(exception);
}
Ref<ManagedString> PostprocessStacktrace_m(void*, ManagedString* oldString, bool strip, const Method*)
{
    return StackTraceUtility::PostprocessStacktrace(oldString, strip);
}
bool IsRuntimeFrameText_m(void*, Object* line, const Method*)
{
    return StackTraceUtility::IsRuntimeFrameText(line);
}
void StackTraceUtility_ctor(StackTraceUtility*, const Method*) {}
} // namespace

void StackTraceUtility::SetProjectFolder(ManagedString* folder)
{
    s_ProjectFolder = folder;
}

ManagedString* StackTraceUtility::ExtractStackTrace()
{
    // Names this method's managed entry for the runtime's call stack. It has to stand before the
    // trace is taken, since the skip count of 1 below is for this frame.
    VANTOR_FRAME(vantor::MethodOf<&ExtractStackTrace_m>());
    return FormatStackTrace(vantor::StackTrace::New(1, true));
}

ManagedString* StackTraceUtility::FormatStackTrace(vantor::StackTrace* trace)
{
    return Managed(FormatTrace(trace));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Object* exceptionObject, ManagedString** message,
                                                           ManagedString** stackTrace)
{
    VANTOR_FRAME(vantor::MethodOf<&ExtractStringFromExceptionInternal_m>());
    // Null and a non-exception object raise the same exception type with different texts, and both
    // do so before either output is written.
    if (!exceptionObject)
        vantor::RaiseArgumentException("%s", kNullExceptionMessage);
    Ref<vantor::Exception> exception = vantor::As<vantor::Exception>(exceptionObject);
    if (!exception.ptr)
        vantor::RaiseArgumentException("%s", kNotAnExceptionMessage);

    std::string trace;
    std::string description;
    // Walks from the outermost exception inwards, putting each inner trace in front of what was
    // gathered. For A: a (trace TA) wrapping B: b (trace TB), the first pass gives " Rethrow as A:
    // a", TA; the second gives TB, " Rethrow as A: a", TA, each on its own line. The description
    // is overwritten on each pass, so the message ends as "B: b", the innermost one.
    for (Ref<vantor::Exception> current = exception; current.ptr; current = current->_innerException)
    {
        // Moving leaves trace in an unspecified state, which is fine only because the next line
        // assigns it anew.
        const std::string previous = std::move(trace);
        trace = Utf8(current->_stackTraceString.ptr);
        if (!previous.empty())
            trace.append(kLineBreak).append(previous);
        description = current->klass->name;
        const std::string text = ExceptionMessageText(current.ptr);
        // A blank message leaves just the class name, without a dangling ": ". Trim serves the
        // test only; the message itself is appended untrimmed.
        if (!Trim(text).empty())
            description.append(": ").append(text);
        if (current->_innerException.ptr)
            trace = kRethrowMarker + description + kLineBreak + trace;
    }
    // The stack at the point of this call follows the exceptions' own traces. The outputs are
    // written last and without a null check, so callers must pass two valid addresses.
    trace.append(kLineBreak).append(FormatTrace(vantor::StackTrace::New(1, true)));
    *message = Managed(description);
    *stackTrace = Managed(trace);
}

ManagedString* StackTraceUtility::DescribeException(Object* exception)
{
    ManagedString* message = nullptr;
    ManagedString* stackTrace = nullptr;
    // Null or non-exception input raises in this call, so the join below runs only with both texts
    // filled in.
    ExtractStringFromExceptionInternal(exception, &message, &stackTrace);
    return Managed(Utf8(message) + kLineBreak + Utf8(stackTrace));
}

ManagedString* StackTraceUtility::PostprocessStacktrace(ManagedString* oldString, bool strip)
{
    if (!oldString)
        return vantor::StringEmpty();
    const std::string input = Utf8(oldString);
    std::vector<std::string> lines;
    // Splits at line feeds and keeps the piece after the last one, so there is at least one entry.
    // Trim also removes the carriage return of "\r\n" endings.
    for (size_t start = 0;;)
    {
        const size_t end = input.find('\n', start);
        lines.push_back(
            Trim(input.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string projectFolder = Utf8(s_ProjectFolder.ptr);
    std::string output;
    output.reserve(input.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // A copy is edited, because the look-ahead below needs the entries of lines unchanged.
        std::string line = lines[i];
        if (line.empty() || StartsWith(line, kSkippedLinePrefix))
            continue;
        if (strip)
        {
            if (StartsWith(line, kStopLinePrefix))
                break;
            // Of a run of runtime frames only the last survives, cut at its code offset and so
            // without a file. "at System.A.F () [0x0] in: x:1" followed by "at KavraEngine.B.G ()
            // [0x1] in: y:3" and a script frame leaves "KavraEngine.B.G ()". The final entry has
            // no successor to look at and skips this step.
            if (i + 1 < lines.size() && IsRuntimeFrame(line))
            {
                if (IsRuntimeFrame(lines[i + 1]))
                    continue;
                const size_t marker = line.find(kOffsetOpener);
                if (marker != std::string::npos)
                    line.erase(marker);
            }
        }
        bool skip = false;
        for (const char* text : kSkippedLineTexts)
            skip = skip || line.find(text) != std::string::npos;
        if (skip || (strip && StartsWith(line, "[") && EndsWith(line, "]")))
            continue;
        // Must follow the runtime-frame test, whose prefixes include this "at ".
        if (StartsWith(line, kFramePrefix))
            line.erase(0, std::char_traits<char>::length(kFramePrefix));
        // The opener includes the blank before the bracket, so "P.Hit () [0x00012] in: f:9"
        // becomes "P.Hit () in: f:9" with a single space. An offset without a closing bracket
        // stays as it is.
        const size_t opener = line.find(kOffsetOpener);
        if (opener != std::string::npos)
        {
            const size_t closer = line.find(kOffsetCloser, opener);
            if (closer != std::string::npos)
                line.erase(opener, closer - opener + 1);
        }
        // Has to run before the location is rewritten, or frames without a file would end in "(at
        // <unknown>:0)".
        ReplaceAll(line, kNoFileInformation, "");
        // Runs before backslashes are turned, so the folder is matched with the separators the
        // trace text itself uses.
        ReplaceAll(line, projectFolder, "");
        for (char& c : line)
            if (c == '\\')
                c = '/';
        // The last occurrence is taken as the location, so an earlier " in: " stays in the text.
        // "P.Hit () in: Assets/P.cs:9" becomes "P.Hit () (at Assets/P.cs:9)".
        const size_t location = line.rfind(kLocationWord);
        if (location != std::string::npos)
        {
            line.replace(location, std::char_traits<char>::length(kLocationWord), kLocationOpener);
            line.append(kCloseParenthesis);
        }
        output.append(line).append(kLineBreak);
    }
    return Managed(output);
}

bool StackTraceUtility::IsRuntimeFrameText(Object* line)
{
    // The text is not trimmed here, so an indented "  at System.X" gives false although
    // PostprocessStacktrace would recognise that line.
    ManagedString* text = vantor::Cast<ManagedString>(line);
    return IsRuntimeFrame(Utf8(text));
}

// Ties each managed name to its wrapper. The quoted names are what lookups by name use, so they
// must stay the same even if the C++ functions are renamed.
VANTOR_CLASS_BEGIN(StackTraceUtility, "KavraEngine", "StackTraceUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(s_ProjectFolder, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &StackTraceUtility_ctor)
VANTOR_STATIC_METHOD("SetProjectFolder", &SetProjectFolder_m)
VANTOR_STATIC_METHOD("ExtractStackTrace", &ExtractStackTrace_m)
VANTOR_STATIC_METHOD("FormatStackTrace", &FormatStackTrace_m)
VANTOR_STATIC_METHOD("ExtractStringFromExceptionInternal", &ExtractStringFromExceptionInternal_m)
VANTOR_STATIC_METHOD("DescribeException", &DescribeException_m)
VANTOR_STATIC_METHOD("PostprocessStacktrace", &PostprocessStacktrace_m)
VANTOR_STATIC_METHOD("IsRuntimeFrameText", &IsRuntimeFrameText_m)
VANTOR_CLASS_END()
} // namespace kavraengine
