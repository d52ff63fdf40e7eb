#pragma once

// A render delegate that hands every message to several delegates, in array order, each only the
// messages it answers. Every element must answer the protocol's required "mainDisplayInited:"
// (assertion failure "only render delegates can be added to RenderPluginArrayDelegate"). Main thread
// only.

#include <memory>
#include <string>
#include <vector>

#include "Classes/KavraShell.h"

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    std::vector<std::shared_ptr<KavraSelectorObject>>& delegateArray() { return m_Delegates; }
    void setDelegateArray(std::vector<std::shared_ptr<KavraSelectorObject>> delegates)
    {
        m_Delegates = std::move(delegates);
    }

    // "mainDisplayInited:" (the base behaviour, then forwarded), "onBeforeMainDisplaySurfaceRecreate:",
    // "onOrientationChange:" (with their argument), "onAfterMainDisplaySurfaceRecreate",
    // "onFrameResolved", "onDidBecomeActive", "onWillResignActive", "onDidReceiveMemoryWarning",
    // "onWillTerminate".
    bool RespondsToSelector(const std::string& selector) const override;
    void* PerformSelector(const std::string& selector, void* argument) override;

    void callSelectorOnArray(const std::string& selector);
    void callSelectorOnArray(const std::string& selector, void* argument);

private:
    void Forward(const std::string& selector, void* argument, bool withArgument);

    std::vector<std::shared_ptr<KavraSelectorObject>> m_Delegates;
};
