/*
 * Exercises messages sent to render plugin delegates by selector name: directly, through an array
 * that fans them out, and from the notification center once a delegate has seen
 * mainDisplayInited:. Recorder delegates append a line per message to the fixture's log, so
 * comparing the whole log fixes the receivers, their order and whether an argument came along. The
 * last test uses no delegate and checks that a display connection rebuilds its surface record at
 * the same address. The notification center, display manager, screens and null surface outlive a
 * test, so whatever a test touches there is cleared again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/PluginBase/RenderPluginArrayDelegate.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/Screen.h"

namespace
{
// A delegate answering the listed selectors (besides the base's) and recording what it is sent.
class Recorder : public RenderPluginDelegate
{
public:
    // The log is borrowed and must outlive the recorder. Here it is a fixture member, which is
    // destroyed after the locals of the test body.
    Recorder(std::string name, std::vector<std::string> answers, std::vector<std::string>* log)
        : m_Name(std::move(name)), m_Answers(std::move(answers)), m_Log(log)
    {
    }
    bool RespondsToSelector(const std::string& selector) const override
    {
        // The list only adds to what the base answers: "frames" below lists onFrameResolved alone
        // and still receives mainDisplayInited:.
        for (const std::string& answer : m_Answers)
            if (answer == selector)
                return true;
        return RenderPluginDelegate::RespondsToSelector(selector);
    }
    void* PerformSelector(const std::string& selector, void* argument) override
    {
        // Written before the base runs, so the log has the order of arrival. A non-null argument
        // adds " arg", as in "all onOrientationChange: arg".
        m_Log->push_back(m_Name + " " + selector + (argument != nullptr ? " arg" : ""));
        // Passing the message on matters: the tests expect a recorder to keep the surface and
        // start observing after mainDisplayInited:, and nothing in this class does either.
        return RenderPluginDelegate::PerformSelector(selector, argument);
    }

private:
    std::string m_Name;
    std::vector<std::string> m_Answers;
    std::vector<std::string>* m_Log;
};

// Answers messages, but not the protocol's required one.
class NotADelegate : public KavraSelectorObject
{
public:
    bool RespondsToSelector(const std::string& selector) const override { return selector == "onFrameResolved"; }
    void* PerformSelector(const std::string&, void*) override { return nullptr; }
};

class RenderPluginDelegates : public ::testing::Test
{
protected:
    // The center is shared by the whole process; a registration left behind could answer a post
    // made by a later test.
    void TearDown() override { NotificationCenter::Default().RemoveAllObservers(); }
    std::vector<std::string> log;
    KavraDisplaySurfaceGLES surface{};
};

TEST_F(RenderPluginDelegates, TheArrayForwardsInOrderOnlyWhatEachAnswers)
{
    auto all = std::make_shared<Recorder>(
        "all",
        std::vector<std::string>{"onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate",
                                 "onOrientationChange:", "onFrameResolved", "onWillTerminate"},
        &log);
    auto frames = std::make_shared<Recorder>("frames", std::vector<std::string>{"onFrameResolved"}, &log);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({all, frames});
    int orientation = 3;
    RenderingSurfaceParams params{};
    for (const char* selector : {"mainDisplayInited:", "onBeforeMainDisplaySurfaceRecreate:",
                                 "onAfterMainDisplaySurfaceRecreate", "onOrientationChange:", "onFrameResolved",
                                 "onWillTerminate", "onDidBecomeActive"})
    {
        // The array answers all seven selectors, even onDidBecomeActive, which neither element
        // lists. Sending that one must therefore leave no trace in the log.
        ASSERT_TRUE(array.RespondsToSelector(selector)) << selector;
        void* argument = std::string(selector) == "mainDisplayInited:"                     ? static_cast<void*>(&surface)
                         : std::string(selector) == "onBeforeMainDisplaySurfaceRecreate:" ? static_cast<void*>(&params)
                         : std::string(selector) == "onOrientationChange:"                ? static_cast<void*>(&orientation)
                                                                                           : nullptr;
        array.PerformSelector(selector, argument);
    }
    // Each message goes through the elements in array order before the next is sent. "frames" gets
    // two of the seven, "all" gets six.
    EXPECT_EQ(log, (std::vector<std::string>{"all mainDisplayInited: arg", "frames mainDisplayInited: arg",
                                             "all onBeforeMainDisplaySurfaceRecreate: arg",
                                             "all onAfterMainDisplaySurfaceRecreate", "all onOrientationChange: arg",
                                             "all onFrameResolved", "frames onFrameResolved", "all onWillTerminate"}));
    // Every delegate and the array keep the surface.
    EXPECT_EQ(array.mainDisplaySurface(), &surface);
    EXPECT_EQ(all->mainDisplaySurface(), &surface);
    EXPECT_EQ(frames->mainDisplaySurface(), &surface);
    // With the colon this is the life cycle message of the next test, a different selector from
    // onDidBecomeActive above.
    EXPECT_FALSE(array.RespondsToSelector("didBecomeActive:"));
}

TEST_F(RenderPluginDelegates, TheBaseObservesTheLifeCycleMessagesItAnswers)
{
    Recorder delegate("d", {"didBecomeActive:", "willTerminate:"}, &log);
    NotificationCenter::Default().Post(kApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_TRUE(log.empty()) << "nothing observed before mainDisplayInited:";
    delegate.PerformSelector("mainDisplayInited:", &surface);
    // Drops the entry for mainDisplayInited: itself, so that only the posted notifications are
    // compared.
    log.clear();
    NotificationCenter& center = NotificationCenter::Default();
    center.Post(kApplicationDidBecomeActiveNotification, nullptr);
    center.Post(kApplicationWillResignActiveNotification, nullptr);
    center.Post(kApplicationWillTerminateNotification, nullptr);
    // Three notifications give two entries, because the delegate does not answer the one for
    // resigning active. Both carry an argument although Post was given a null pointer.
    EXPECT_EQ(log, (std::vector<std::string>{"d didBecomeActive: arg", "d willTerminate: arg"}));
    // A second inited message does not observe twice.
    delegate.PerformSelector("mainDisplayInited:", &surface);
    log.clear();
    center.Post(kApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RenderPluginDelegates, AnEmptyArrayForwardsNothingAndStillKeepsTheSurface)
{
    RenderPluginArrayDelegate array;
    array.PerformSelector("mainDisplayInited:", &surface);
    array.PerformSelector("onFrameResolved", nullptr);
    EXPECT_EQ(array.mainDisplaySurface(), &surface);
}

TEST_F(RenderPluginDelegates, AnElementWithoutTheRequiredMessageIsAnAssertionFailure)
{
    // This style runs the death test's statement in a freshly started copy of the test program
    // instead of a plain fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RenderPluginArrayDelegate array;
    array.setDelegateArray({std::make_shared<NotADelegate>()});
    EXPECT_DEATH(array.PerformSelector("onFrameResolved", nullptr),
                 "only render delegates can be added to RenderPluginArrayDelegate");
}

TEST_F(RenderPluginDelegates, TheMainSurfaceRecordIsRebuiltInPlace)
{
    DisplayManager::Release();
    Screen::ResetScreens();
    ResetNullSurface();
    InitRenderingGLES();
    Screen* screen = Screen::Connect(1, 400, 300, 2.0f);
    {
        // The connection holds the screen pointer, so the inner scope ends it before the display
        // manager and the screens are reset.
        DisplayConnection connection(screen);
        connection.recreateSurface(RenderingSurfaceParams{0, -1, -1, true, false, false});
        KavraDisplaySurfaceBase* first = connection.surface();
        // Other sizes and flags, yet the same record: a pointer taken before the call stays valid,
        // and reading targetWidth through it shows the new 200.
        connection.recreateSurface(RenderingSurfaceParams{4, 200, 150, false, true, false});
        EXPECT_EQ(connection.surface(), first);
        EXPECT_EQ(first->targetWidth, 200u);
    }
    DisplayManager::Release();
    Screen::ResetScreens();
    ResetNullSurface();
}
} // namespace
