/*
 * Checks the queue that carries messages sent by name to the scripts of game objects.
 * KavraSendMessage only stores a message; a later DeliverAll finds the object, calls the method
 * and reports missing targets to the console. The queue and the test script's log and action are
 * shared by all cases, so the fixture empties them around each one. Cases compare console text and
 * script calls, joined into one string.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

namespace behaviourtest
{
namespace
{
class ScriptMessageQueueTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // Nothing left from another case.
        GetMessageQueue().DeliverAll();
        TestScript().log.clear();
    }

    void TearDown() override
    {
        // Goes first, because an action may hold references to locals of the case that has ended,
        // and the delivery on the next line could call it.
        TestScript().action = nullptr;
        GetMessageQueue().DeliverAll();
        // Comes after the delivery, so leftover messages still find their objects.
        DestroyAllGameObjects();
        ScriptBehaviourTest::TearDown();
    }

    // Queues one message with an argument of whatever kind the case needs, as KavraSendMessage
    // sends text only. The message is a local, so the queue has to keep its own copy until
    // delivery.
    static void Queue(const char* objectName, const char* methodName, const MessageArgument& argument)
    {
        QueuedMessage message;
        message.objectName = MessageString(objectName);
        message.methodName = MessageString(methodName);
        message.argument = argument;
        GetMessageQueue().Append(1, &message);
    }

    // The console lines of a delivery pass, and the scripts' calls.
    std::string DeliverAndTakeLog()
    {
        // The result is the console text, a bar, then the calls. A bare "|" therefore means a pass
        // that reported nothing and called nothing.
        ScopedLogCapture console;
        GetMessageQueue().DeliverAll();
        std::string all = console.All() + "|" + JoinLog();
        TestScript().log.clear();
        return all;
    }
};

TEST_F(ScriptMessageQueueTest, MessagesArriveInOrderSentWithTheirTextNextPass)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    // Removes whatever adding the component may have logged, so that only deliveries are compared.
    TestScript().log.clear();

    KavraSendMessage("Car", "TakesString", "first");
    KavraSendMessage("Car", "TakesString", "second");
    // An empty text is an empty string, not null; a null message is the empty text.
    KavraSendMessage("Car", "TakesObject", "");
    KavraSendMessage("Car", "TakesObject", nullptr);
    // Sending calls no script by itself: the log is still empty while four messages wait.
    EXPECT_EQ(JoinLog(), "");
    EXPECT_EQ(GetMessageQueue().GetCount(), 4u);

    EXPECT_EQ(DeliverAndTakeLog(),
              "|TakesString:first TakesString:second TakesObject:String TakesObject:String");
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
    EXPECT_EQ(DeliverAndTakeLog(), "|");
}

TEST_F(ScriptMessageQueueTest, MissingObjectsAndReceiversAreReportedAndDropped)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    // This object exists and has a receiver, but as it is made with false, delivery reports it as
    // not found, just like "Nowhere".
    GameObject& parked = MakeGameObject("Parked", false);
    Add(parked, "Caller");
    GameObject& wheel = MakeGameObject("Wheel");
    wheel.GetTransform().SetParent(&car.GetTransform());
    Add(wheel, "Caller");
    TestScript().log.clear();

    KavraSendMessage("Nowhere", "NoArgs", "x");
    KavraSendMessage("Parked", "NoArgs", "x");
    KavraSendMessage("Car", "Missing", "x");
    // Null names count as empty text, which explains the two spaces in the expected "object  not
    // found!".
    KavraSendMessage(nullptr, nullptr, "x");
    // A path of child names, and the root marker.
    KavraSendMessage("Car/Wheel", "TakesString", "path");
    KavraSendMessage("/Car", "TakesString", "root");
    // The leading slash accepts root objects only, and this one is a child of "Car".
    KavraSendMessage("/Wheel", "TakesString", "not a root");
    EXPECT_EQ(DeliverAndTakeLog(), "SendMessage: object Nowhere not found!\n"
                                   "SendMessage: object Parked not found!\n"
                                   "SendMessage: object Car does not have receiver for function Missing!\n"
                                   "SendMessage: object  not found!\n"
                                   "SendMessage: object /Wheel not found!\n"
                                   "|TakesString:path TakesString:root");
}

TEST_F(ScriptMessageQueueTest, ArgumentKindsBecomeManagedValues)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();

    Queue("Car", "TakesInt", MessageArgument::FromInt(-7));
    Queue("Car", "TakesFloat", MessageArgument::FromFloat(2.5f));
    // The length is passed along so that the zero byte stays inside the text. The expected string
    // is pieced together for the same reason, as a plain literal would end at that byte.
    Queue("Car", "TakesString", MessageArgument::FromText("a\0b", 3));
    const MessageArgument elements[] = {MessageArgument::FromInt(1), MessageArgument::FromText("two")};
    Queue("Car", "TakesObject", MessageArgument::FromArray(elements, 2));
    // Kinds 0 and 1 carry no value: the method is called without one, and it needs one.
    MessageArgument none;
    none.kind = MessageArgument::kNoValue;
    Queue("Car", "NoArgs", none);
    EXPECT_EQ(DeliverAndTakeLog(), "|TakesInt:-7 TakesFloat:2.5 TakesString:a" + std::string(1, '\0') +
                                       "b TakesObject:Object[] NoArgs");
}

TEST_F(ScriptMessageQueueTest, ArgumentsAreDeepCopies)
{
    const MessageArgument inner[] = {MessageArgument::FromText("deep"), MessageArgument::FromFloat(1.0f)};
    MessageArgument nested[] = {MessageArgument::FromArray(inner, 2), MessageArgument::FromInt(3)};
    MessageArgument original = MessageArgument::FromArray(nested, 2);
    MessageArgument copy = original;
    ASSERT_EQ(copy.elementCount, 2u);
    // Different addresses for the elements and for the text two levels down show that nothing is
    // shared. The copy can therefore outlive the original, which is overwritten next.
    EXPECT_NE(copy.elements, original.elements);
    EXPECT_NE(copy.elements[0].elements[0].text.GetText(), original.elements[0].elements[0].text.GetText());
    EXPECT_STREQ(copy.elements[0].elements[0].text.GetText(), "deep");
    original = MessageArgument::FromInt(9);
    EXPECT_STREQ(copy.elements[0].elements[0].text.GetText(), "deep");
    EXPECT_EQ(copy.elements[1].intValue, 3);
    // Assigning an element of its own keeps the element's value.
    copy = copy.elements[1];
    // The source element sat in the array that this assignment replaces, so its kind and its value
    // 3 had to be taken over before the array went.
    EXPECT_EQ(copy.kind, MessageArgument::kInt);
    EXPECT_EQ(copy.intValue, 3);

    // An empty text needs no buffer and still reads as "", so GetText does not return null for it.
    MessageString empty("");
    EXPECT_FALSE(empty.HasBuffer());
    EXPECT_STREQ(empty.GetText(), "");
    MessageString cut("abcdef", 3);
    EXPECT_EQ(cut.GetLength(), 3u);
    EXPECT_STREQ(MessageString(cut).GetText(), "abc");
}

TEST_F(ScriptMessageQueueTest, MessagesSentDuringThePassAreDeliveredInItAfterTheQueuedOnes)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();
    int sends = 0;
    TestScript().action = [&](ScriptBehaviour*, const std::string& event)
    {
        // Each delivery of "TakesString" sends one more, three times.
        if (event == "TakesString" && sends < 3)
            KavraSendMessage("Car", "TakesString", ("reply" + std::to_string(++sends)).c_str());
    };
    KavraSendMessage("Car", "TakesString", "first");
    KavraSendMessage("Car", "NoArgs", "");
    // "first" sends reply1, which lines up behind NoArgs; reply1 sends reply2, and reply2 sends
    // reply3. By then sends is 3, so reply3 sends nothing and the pass can end.
    EXPECT_EQ(DeliverAndTakeLog(), "|TakesString:first NoArgs TakesString:reply1 TakesString:reply2 "
                                   "TakesString:reply3");
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
}

TEST_F(ScriptMessageQueueTest, ADeliveryFromInsideThePassDoesNothing)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();
    // The nested call comes while "b" is still waiting. It has to return at once and leave "b" to
    // the outer pass, so that each message is logged once and in order.
    TestScript().action = [](ScriptBehaviour*, const std::string& event)
    {
        if (event == "TakesString")
            GetMessageQueue().DeliverAll();
    };
    KavraSendMessage("Car", "TakesString", "a");
    KavraSendMessage("Car", "TakesString", "b");
    EXPECT_EQ(DeliverAndTakeLog(), "|TakesString:a TakesString:b");
}

TEST_F(ScriptMessageQueueTest, EightSenderThreadsKeepEachThreadsOrder)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    // Holds the senders back until all eight threads exist, so that they really send at the same
    // time.
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back(
            [t, &go]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kPerThread; ++i)
                    KavraSendMessage("Car", "TakesString",
                                     (std::to_string(t) + ":" + std::to_string(i)).c_str());
            });
    go = true;
    // Passes run while the senders send: nothing is lost or delivered twice.
    std::vector<std::string> delivered;
    auto take = [&]
    {
        GetMessageQueue().DeliverAll();
        for (const std::string& entry : TestScript().log)
            delivered.push_back(entry);
        TestScript().log.clear();
    };
    // How many messages one pass finds depends on timing. The last take after the joins collects
    // the rest.
    for (int pass = 0; pass < 20; ++pass)
        take();
    for (std::thread& sender : senders)
        sender.join();
    take();

    // 8 threads with 200 messages each make 1600; a lost or doubled message would change the
    // count.
    ASSERT_EQ(delivered.size(), size_t(kThreads * kPerThread));
    // Holds the index expected next from each thread. Order is checked within a thread only, as
    // messages of different threads may mix freely.
    int next[kThreads] = {};
    for (const std::string& entry : delivered)
    {
        // "TakesString:<thread>:<index>"
        const size_t first = entry.find(':');
        const size_t second = entry.find(':', first + 1);
        const int thread = std::stoi(entry.substr(first + 1, second - first - 1));
        const int index = std::stoi(entry.substr(second + 1));
        ASSERT_EQ(index, next[thread]) << entry;
        ++next[thread];
    }
}

TEST_F(ScriptMessageQueueTest, TheQueueHoldsTenThousandAndWarnsOnceWhenItDrops)
{
    ScopedLogCapture console;
    // Five more than the queue holds: those five are dropped and share a single warning.
    for (size_t i = 0; i < MessageQueue::kMaxQueuedMessages + 5; ++i)
        KavraSendMessage("Nowhere", "NoArgs", "");
    EXPECT_EQ(GetMessageQueue().GetCount(), MessageQueue::kMaxQueuedMessages);
    ASSERT_EQ(console.Count(), 1u) << console.All();
    EXPECT_EQ(MessageOf(console.Texts()[0]),
              "KavraSendMessage: more than 10000 messages are waiting; messages "
              "are dropped until the queue is delivered");
    console.Clear();
    GetMessageQueue().DeliverAll();
    // Each kept message yields one not-found line, so the count also shows that the dropped ones
    // are really gone.
    EXPECT_EQ(console.Count(), MessageQueue::kMaxQueuedMessages);
    console.Clear();

    // After a delivery the queue takes messages again, and warns again when it fills again.
    KavraSendMessage("Nowhere", "NoArgs", "");
    EXPECT_EQ(GetMessageQueue().GetCount(), 1u);
    EXPECT_EQ(console.Count(), 0u);
    GetMessageQueue().DeliverAll();
}

TEST_F(ScriptMessageQueueTest, ClearDropsTheWaitingMessages)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();
    KavraSendMessage("Car", "TakesString", "dropped");
    // Discards the message without calling its receiver, and the queue takes new ones straight
    // away.
    GetMessageQueue().Clear();
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
    KavraSendMessage("Car", "TakesString", "kept");
    EXPECT_EQ(DeliverAndTakeLog(), "|TakesString:kept");
}

TEST_F(ScriptMessageQueueTest, TheTransformsTaggedGameObjectLinkIsResolvedOnceByDelivery)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    TestScript().log.clear();
    Transform& transform = car.GetTransform();
    // As loading leaves it: the link holds the tagged instance ID.
    const_cast<LazyPtr<GameObject>&>(transform.GetGameObjectLink()).SetInstanceID(car.GetInstanceID());
    ASSERT_FALSE(transform.GetGameObjectLink().IsResolved());

    KavraSendMessage("Car", "TakesString", "linked");
    EXPECT_EQ(DeliverAndTakeLog(), "|TakesString:linked");
    EXPECT_TRUE(transform.GetGameObjectLink().IsResolved());
    // Once resolved, the link's word is the plain address of the object and no longer the tagged
    // ID.
    EXPECT_EQ(transform.GetGameObjectLink().GetRawWord(), reinterpret_cast<uintptr_t>(&car));
}
} // namespace
} // namespace behaviourtest
