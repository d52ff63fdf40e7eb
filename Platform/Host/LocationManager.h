#pragma once

// Location services in place of the phone's: nothing measures here; the event script's location and
// heading lines are reported to the delegate the application registered. Main thread only.

#include <string>

struct HostLocation
{
    double timestamp = 0.0; // [s] since 1970
    double latitude = 0.0;  // [degrees]
    double longitude = 0.0;
    double altitude = 0.0;           // [m]
    double horizontalAccuracy = 0.0; // [m]
    double verticalAccuracy = 0.0;
};

struct HostHeading
{
    double magneticHeading = 0.0; // [degrees]
    double trueHeading = 0.0;
    double x = 0.0, y = 0.0, z = 0.0; // raw magnetometer [microtesla]
    double timestamp = 0.0;           // [s] since 1970
};

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void DidUpdateToLocation(const HostLocation& location, const HostLocation* previous) = 0;
    virtual void DidUpdateHeading(const HostHeading& heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration() = 0;
    virtual void DidFailWithError(const std::string& error) = 0;
};

class LocationManager
{
public:
    static LocationManager& Shared();
    // Not owned; null detaches.
    void SetDelegate(LocationManagerDelegate* delegate) { m_Delegate = delegate; }
    LocationManagerDelegate* GetDelegate() const { return m_Delegate; }

    // The delegate hears the location with the one reported before (none the first time).
    void ReportLocation(const HostLocation& location);
    void ReportHeading(const HostHeading& heading);
    void ReportError(const std::string& error);
    // No delegate, no previous location.
    void Reset();

private:
    LocationManagerDelegate* m_Delegate = nullptr;
    HostLocation m_Previous;
    bool m_HasPrevious = false;
};
