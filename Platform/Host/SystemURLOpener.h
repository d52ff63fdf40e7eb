#pragma once

// Handing a URL to the desktop's opener, in place of the phone asking another application to show it.
// Off unless the run asked for it (--open-urls); then only http, https and mailto URLs go out, as one
// argument of a spawned program, never through a shell.

#include <string>

void SetHostOpensURLs(bool enabled);
bool GetHostOpensURLs();
// The program spawned (looked up on PATH); "xdg-open" by default. Null restores the default.
void SetHostURLOpenerProgram(const char* program);

// Whether the URL's scheme (any case) is http, https or mailto.
bool IsSystemOpenableURL(const std::string& url);
// True when the opener was started (not waited for); false when opening is off, the scheme is not
// allowed or the program cannot be started.
bool HostOpenURLWithSystem(const std::string& url);
