/*
 * Builds, splits and cleans up paths as plain text, without looking at the file system. Results
 * are new strings, except that ConvertSeparatorsToSlashes edits its argument. The extension
 * functions share FindExtensionDot, so they agree on where an extension starts. NormalizePath
 * first calls StripPathRoot, which turns backslashes into slashes and removes the platform root,
 * then rebuilds the path from its components.
 */
#include "Runtime/Foundation/Utilities/PathNameUtility.h"

#include <algorithm>

namespace
{
EngineString MakeString(std::string_view text)
{
    return EngineString(text.data(), text.size());
}
} // namespace

EngineString AppendPathName(std::string_view path, std::string_view name)
{
    if (path.empty())
        return MakeString(name);
    if (name.empty())
        return MakeString(path);

    bool pathSlash = path.back() == '/';
    bool nameSlash = name.front() == '/';
    // Joining "a/" and "/b" drops one slash here and gives "a/b".
    if (pathSlash && nameSlash)
        name.remove_prefix(1);

    EngineString result;
    result.reserve(path.size() + name.size() + 1);
    result.append(path.data(), path.size());
    if (!pathSlash && !nameSlash)
        result.push_back('/');
    result.append(name.data(), name.size());
    return result;
}

EngineString AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return MakeString(path);
    EngineString result;
    result.reserve(path.size() + extension.size() + 1);
    result.append(path.data(), path.size());
    result.push_back('.');
    result.append(extension.data(), extension.size());
    return result;
}

namespace
{
// Position of the last "." of the last component, or npos.
size_t FindExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension. A leading dot
    // counts, so ".cfg" has the extension "cfg".
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

EngineString GetPathNameExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    if (dot == std::string_view::npos)
        return EngineString();
    return MakeString(path.substr(dot + 1));
}

EngineString DeletePathNameExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    if (dot == std::string_view::npos)
        return MakeString(path);
    return MakeString(path.substr(0, dot));
}

EngineString GetLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return MakeString(path);
    return MakeString(path.substr(slash + 1));
}

EngineString DeleteLastPathNameComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return EngineString();
    return MakeString(path.substr(0, slash));
}

EngineStringList SplitText(const char* text, size_t length, char separator)
{
    EngineStringList pieces;
    size_t start = 0;
    // i runs up to length itself so that the end closes the last piece; testing for it first keeps
    // text[length] unread. "a,,b," split at ',' gives "a" and "b".
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

void ConvertSeparatorsToSlashes(EngineString& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
}

namespace
{
// Removes everything before the slash that ends the skip of `slashCount` slashes from `start`. When fewer
// slashes are found, the cut keeps the last one that was found; none found leaves the text unchanged.
void CutAfterSkippingSlashes(EngineString& text, size_t start, int slashCount)
{
    size_t cut = EngineString::npos;
    size_t from = start;
    for (int found = 0; found < slashCount; ++found)
    {
        // A short text such as "//" can put start beyond its end.
        if (from > text.size())
            break;
        size_t slash = text.find('/', from);
        if (slash == EngineString::npos)
            break;
        cut = slash;
        from = slash + 1;
    }
    if (cut != EngineString::npos)
        text.erase(0, cut);
}
} // namespace

EngineString StripPathRoot(std::string_view path)
{
    EngineString text = MakeString(path);
    // Must come first: the comparisons below know only the slash forms of the roots.
    ConvertSeparatorsToSlashes(text);

    if (text.compare(0, 4, "//?/") == 0)
    {
        // The search starts one character into the first name after the prefix. In
        // "//?/UNC/server/share/x" that is index 9, and the second slash found is the one before
        // x, which leaves "/x".
        size_t start = text.compare(4, 4, "UNC/") == 0 ? 9 : 5;
        // With a drive colon the root is one component: "//?/C:/a" is cut at index 6 and gives
        // "/a".
        int slashes = text.find(':', 4) != EngineString::npos ? 1 : 2;
        CutAfterSkippingSlashes(text, start, slashes);
    }
    // These tests are not exclusive; each looks at the text as the step before left it. "//?/C:"
    // offers the first step no slash to cut at, becomes "/C:" in the "//" step and is empty after
    // the colon step.
    if (text.compare(0, 4, "//./") == 0)
        CutAfterSkippingSlashes(text, 5, 1);
    if (text.compare(0, 2, "//") == 0)
        CutAfterSkippingSlashes(text, 3, 2);

    size_t colon = text.find(':');
    if (colon != EngineString::npos)
        text.erase(0, colon + 1);
    return text;
}

EngineString NormalizePath(std::string_view path, bool makeRelative)
{
    EngineString text = StripPathRoot(path);
    // The search resumes at the same position, because after one erase a run such as "///" still
    // has a pair there.
    for (size_t pos = text.find("//"); pos != EngineString::npos; pos = text.find("//", pos))
        text.erase(pos, 1);
    if (text.empty())
        return text;

    bool leadingSlash = text.front() == '/';
    bool trailingSlash = text.back() == '/';

    // These views point into text, so text must not change until the result is built.
    std::vector<std::string_view> components;
    std::string_view rest(text);
    while (!rest.empty())
    {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        // In "a/../../b" the first ".." removes a and the second finds nothing to fold, giving
        // "../b", or "b" when makeRelative is set.
        if (component == "..")
        {
            // Fold into the component before it; a ".." with nothing foldable before it stays (or is
            // dropped when the result must stay inside its base).
            if (!components.empty() && components.back() != "..")
                components.pop_back();
            else if (!makeRelative)
                components.push_back(component);
            continue;
        }
        components.push_back(component);
    }

    EngineString result;
    // "a/.." ends here; further down, pop_back would be called on an empty result.
    if (components.empty())
        return result;
    if (leadingSlash && !makeRelative)
        result.push_back('/');
    for (std::string_view component : components)
    {
        result.append(component.data(), component.size());
        result.push_back('/');
    }
    // Each component was given a slash, so the last one goes unless the text ended in one.
    if (!trailingSlash)
        result.pop_back();
    return result;
}
