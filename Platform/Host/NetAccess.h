#pragma once

// Which hosts a web request may reach in this run (--net), and the reachability that choice reports.

#include <string>

enum class HostNetAccess
{
    kOff,      // no request leaves the process
    kLoopback, // only this machine: "localhost", 127.0.0.0/8 and ::1
    kOn,       // any host
};

void SetHostNetAccess(HostNetAccess access);
HostNetAccess GetHostNetAccess();

// The reachability code an access mode implies: 0 (not reachable) without the outside network, else -1:
// the device profile's flags decide.
int ReachabilityForNetAccess(HostNetAccess access);

// "localhost", 127.0.0.0/8 or ::1 (no name lookup; any case).
bool IsLoopbackHost(const std::string& host);
