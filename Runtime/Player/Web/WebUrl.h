#pragma once

#include <string>

// The URL forms that leave a request: the text shown in logs and errors, and
// the identity a cached download is stored under.

// The URL without "user:password@" and without its query and fragment.
std::string RedactURLForDisplay(const std::string& url);

// scheme "://" host[:port] path, lower-case scheme and host, with no user
// information, query or fragment. A text without "://" is returned cut before
// its first "?" or "#".
std::string GetURLCacheIdentity(const std::string& url);
