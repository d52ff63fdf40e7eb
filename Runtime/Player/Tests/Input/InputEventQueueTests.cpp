/*
 * Tests the input event record and the queue that hands such records from producer to consumer. An
 * event owns a copy of its command name, so the tests destroy or overwrite the source and then
 * read the name again. The queue tests push numbered events and use the button field to recognise
 * them after popping, removing or clearing. The last test works on the global queue, which other
 * code in the process may share.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Player/Input/InputEventQueue.h"

namespace
{
// A null command gives an event without a name; fields not set here keep their defaults.
InputEvent MakeEvent(InputEvent::Type type, int button, const char* command = nullptr)
{
    InputEvent event;
    event.type = type;
    event.button = button;
    event.SetCommandName(command);
    return event;
}

// Reads by index without popping, so the queue is unchanged afterwards.
std::vector<int> Buttons(InputEventQueue& queue)
{
    std::vector<int> buttons;
    for (int i = 0; i < queue.GetCount(); ++i)
        buttons.push_back(queue.GetEvent(i).button);
    return buttons;
}
} // namespace

TEST(InputEventTest, DefaultRecord)
{
    InputEvent event;
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.GetCommandName(), nullptr);
}

TEST(InputEventTest, CopiesOwnTheirCommandName)
{
    auto* source = new InputEvent(MakeEvent(InputEvent::kMouseDown, 2, "Copy"));
    source->mousePosition[0] = 10.0f;
    source->clickCount = 2;
    InputEvent copy(*source);
    // Compares the pointers, not the text. A shared buffer would be gone after the delete below.
    EXPECT_NE(copy.GetCommandName(), source->GetCommandName());
    delete source;
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_EQ(copy.mousePosition[0], 10.0f);
    EXPECT_EQ(copy.clickCount, 2);
    EXPECT_EQ(copy.button, 2);

    InputEvent plain = MakeEvent(InputEvent::kMouseUp, 1);
    // Assigning an unnamed event must also drop the "Copy" name that the target held.
    copy = plain;
    EXPECT_EQ(copy.GetCommandName(), nullptr);
    EXPECT_EQ(copy.type, InputEvent::kMouseUp);

    InputEvent self = MakeEvent(InputEvent::kMouseDown, 0, "Paste");
    InputEvent& alias = self;
    // An assignment that released its old name before copying the new one would lose "Paste" here.
    self = alias;
    EXPECT_STREQ(self.GetCommandName(), "Paste");
}

TEST(InputEventQueueTest, PushPopOrderAndIgnoredEvents)
{
    InputEventQueue queue;
    // A default event has type kIgnore, and the queue drops it on push.
    queue.PushEvent(InputEvent());
    EXPECT_EQ(queue.GetCount(), 0);

    InputEvent out = MakeEvent(InputEvent::kMouseUp, 99, "Untouched");
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.button, 99);
    EXPECT_STREQ(out.GetCommandName(), "Untouched");

    for (int i = 0; i < 3; ++i)
        queue.PushEvent(MakeEvent(InputEvent::kMouseDown, i));
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(queue.PopEvent(out));
        EXPECT_EQ(out.button, i);
    }
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(InputEventQueueTest, RemovingUsedEventsKeepsTheOthersInOrder)
{
    InputEventQueue queue;
    for (int i = 0; i < 7; ++i)
        queue.PushEvent(MakeEvent(InputEvent::kMouseDown, i));
    queue.GetEvent(4).type = InputEvent::kUsed;
    queue.GetEvent(1).type = InputEvent::kUsed;
    // Walking backwards keeps the remaining indices valid: removing index 4 shifts only events
    // already visited.
    for (int i = queue.GetCount() - 1; i >= 0; --i)
        if (queue.GetEvent(i).type == InputEvent::kUsed)
            queue.RemoveEvent(i);
    EXPECT_EQ(Buttons(queue), (std::vector<int>{0, 2, 3, 5, 6}));
}

TEST(InputEventQueueTest, ClearThenPush)
{
    InputEventQueue queue;
    queue.PushEvent(MakeEvent(InputEvent::kMouseDown, 1, "A"));
    queue.PushEvent(MakeEvent(InputEvent::kMouseDown, 2));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    queue.PushEvent(MakeEvent(InputEvent::kMouseUp, 3));
    EXPECT_EQ(Buttons(queue), (std::vector<int>{3}));
}

TEST(InputEventQueueTest, PoppedEventOutlivesTheQueuedOne)
{
    InputEventQueue queue;
    queue.PushEvent(MakeEvent(InputEvent::kMouseDown, 1, "Cut"));
    InputEvent out;
    ASSERT_TRUE(queue.PopEvent(out));
    // New queue contents and a clear must not touch the name held by the popped event.
    queue.PushEvent(MakeEvent(InputEvent::kMouseDown, 2, "Other"));
    queue.Clear();
    EXPECT_STREQ(out.GetCommandName(), "Cut");
}

TEST(InputEventQueueTest, GlobalQueueLifecycle)
{
    bool existed = GetInputEventQueue() != nullptr;
    CreateInputEventQueue();
    ASSERT_NE(GetInputEventQueue(), nullptr);
    GetInputEventQueue()->PushEvent(MakeEvent(InputEvent::kMouseDown, 1, "Left behind"));
    DestroyInputEventQueue();
    EXPECT_EQ(GetInputEventQueue(), nullptr);
    // Puts a queue back if there was one before, because later tests may expect it.
    if (existed)
        CreateInputEventQueue();
}
