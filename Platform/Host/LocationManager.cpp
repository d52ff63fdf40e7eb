#include "Platform/Host/LocationManager.h"

LocationManager& LocationManager::Shared()
{
    static LocationManager manager;
    return manager;
}

void LocationManager::ReportLocation(const HostLocation& location)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidUpdateToLocation(location, m_HasPrevious ? &m_Previous : nullptr);
    m_Previous = location;
    m_HasPrevious = true;
}

void LocationManager::ReportHeading(const HostHeading& heading)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidUpdateHeading(heading);
}

void LocationManager::ReportError(const std::string& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidFailWithError(error);
}

void LocationManager::Reset()
{
    m_Delegate = nullptr;
    m_HasPrevious = false;
}
