/*
 * Splits a URL into scheme, authority and path, then joins again only the parts that may be shown
 * or stored.
 */
#include "Runtime/Player/Web/WebUrl.h"

#include <cctype>

namespace
{
std::string CutQuery(const std::string& s)
{
    size_t cut = s.find_first_of("?#");
    return cut == std::string::npos ? s : s.substr(0, cut);
}

struct UrlParts
{
    std::string scheme, authority, path;
    bool valid = false;
};

UrlParts Split(const std::string& url)
{
    UrlParts parts;
    size_t sep = url.find("://");
    if (sep == std::string::npos || url.find_first_of("/?#") < sep)
        return parts;
    parts.valid = true;
    parts.scheme = url.substr(0, sep);
    size_t start = sep + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos)
        end = url.size();
    parts.authority = url.substr(start, end - start);
    // The last "@" ends the user information: "u:p@q@host:80" leaves "host:80".
    size_t at = parts.authority.rfind('@');
    if (at != std::string::npos)
        parts.authority.erase(0, at + 1);
    parts.path = CutQuery(url.substr(end));
    return parts;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

std::string RedactURLForDisplay(const std::string& url)
{
    UrlParts parts = Split(url);
    if (!parts.valid)
        return CutQuery(url);
    return parts.scheme + "://" + parts.authority + parts.path;
}

std::string GetURLCacheIdentity(const std::string& url)
{
    UrlParts parts = Split(url);
    if (!parts.valid)
        return CutQuery(url);
    std::string path = parts.path.empty() ? "/" : parts.path;
    return Lower(parts.scheme) + "://" + Lower(parts.authority) + path;
}
