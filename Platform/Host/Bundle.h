#pragma once

// The application bundle: the folder given with --bundle, holding "Data/" (the engine's data) and
// "Info.plist". The information dictionary is read on first use; a missing or malformed file is
// reported once and an empty dictionary is used.

#include <string>

#include "Platform/Host/PropertyList.h"

class Bundle
{
public:
    static Bundle& Main();

    // An absolute, normalised folder; an empty path forgets the bundle.
    void SetPath(const std::string& path);
    const std::string& GetBundlePath() const { return m_Path; }

    const PropertyListValue& GetInfoDictionary();
    // A string value of the information dictionary, or null.
    const std::string* GetInfoString(const std::string& key);

    // <bundle>/<name>.<type> when that file exists, else empty.
    std::string PathForResource(const std::string& name, const std::string& type) const;

private:
    std::string m_Path;
    bool m_InfoLoaded = false;
    PropertyListValue m_Info;
};
