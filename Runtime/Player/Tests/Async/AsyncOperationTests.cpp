/*
 * Checks the reference count of AsyncOperation and the single coroutine callback it can hold. An
 * operation starts with a count of one and deletes itself when Release brings that to zero, which
 * the test subclass reports through a counter. The callback is set together with a target object,
 * user data and a cleanup function; completing or cleaning the coroutine uses it up. A Waiter
 * passed as user data records which of the two functions ran and in what order.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Player/Async/AsyncOperation.h"

using objecttest::ObjectModelTest;

namespace
{
// The counter belongs to the test and must outlive the operation, because it is raised in the
// destructor and read after the operation is gone.
class TestOperation : public AsyncOperation
{
public:
    explicit TestOperation(int* deleted = nullptr) : m_Deleted(deleted) {}
    ~TestOperation() override
    {
        if (m_Deleted != nullptr)
            ++*m_Deleted;
    }
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.5f; }
    bool done = false;

private:
    int* m_Deleted;
};

// The order list shows that the callback runs before the cleanup, which the two counts alone could
// not tell.
struct Waiter
{
    int calls = 0;
    int cleanups = 0;
    Object* target = nullptr;
    std::vector<std::string> order;
};

void OnComplete(Object* target, void* userData)
{
    auto* waiter = static_cast<Waiter*>(userData);
    ++waiter->calls;
    waiter->target = target;
    waiter->order.push_back("callback");
}

void OnCleanup(void* userData)
{
    auto* waiter = static_cast<Waiter*>(userData);
    ++waiter->cleanups;
    waiter->order.push_back("cleanup");
}

using AsyncOperationTest = ObjectModelTest;
} // namespace

// Creation counts as the first reference, so two Retain calls make 3 and the third Release
// deletes. The counter stays at 1 from the first operation until then.
TEST_F(AsyncOperationTest, ReferenceCounts)
{
    int deleted = 0;
    auto* once = new TestOperation(&deleted);
    EXPECT_EQ(once->GetRetainCount(), 1);
    once->Release(); // never retained: 1 -> 0 deletes
    EXPECT_EQ(deleted, 1);

    auto* shared = new TestOperation(&deleted);
    shared->Retain();
    shared->Retain();
    EXPECT_EQ(shared->GetRetainCount(), 3);
    shared->Release();
    shared->Release();
    EXPECT_EQ(deleted, 1);
    shared->Release();
    EXPECT_EQ(deleted, 2);
}

// Four threads each add and drop 10000 references at the same time. The creator's reference is
// held until after the joins, so no thread can bring the count to zero. An end value of exactly 1
// shows that no update was lost, as could happen with a plain int.
TEST_F(AsyncOperationTest, CountsFromSeveralThreads)
{
    int deleted = 0;
    auto* operation = new TestOperation(&deleted);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [operation]
            {
                for (int i = 0; i < 10000; ++i)
                    operation->Retain();
                for (int i = 0; i < 10000; ++i)
                    operation->Release();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(operation->GetRetainCount(), 1);
    EXPECT_EQ(deleted, 0);
    operation->Release();
    EXPECT_EQ(deleted, 1);
}

TEST_F(AsyncOperationTest, BaseSlots)
{
    // An operation on the stack must not be released: the count would go from 1 to 0 and delete an
    // object that did not come from new.
    TestOperation operation;
    EXPECT_EQ(operation.GetPriority(), 0);
    operation.SetPriority(5);
    // The base setters ignore their argument; priority stays 0 and scene activation stays allowed
    // unless a subclass overrides them.
    EXPECT_EQ(operation.GetPriority(), 0);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
    operation.SetAllowSceneActivation(false);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
    EXPECT_FALSE(operation.HasCoroutineCallback());
}

TEST_F(AsyncOperationTest, InvokeCoroutineRunsOnce)
{
    Object* target = Create(ClassID::TextAsset);
    TestOperation operation;
    Waiter waiter;
    operation.SetCoroutineCallback(OnComplete, target, &waiter, OnCleanup);
    EXPECT_TRUE(operation.HasCoroutineCallback());
    operation.InvokeCoroutine();
    // The first call emptied the slot, so the second finds nothing to run and the user data is not
    // cleaned twice.
    operation.InvokeCoroutine();
    EXPECT_EQ(waiter.calls, 1);
    EXPECT_EQ(waiter.cleanups, 1);
    EXPECT_EQ(waiter.target, target);
    EXPECT_EQ(waiter.order, (std::vector<std::string>{"callback", "cleanup"}));
    EXPECT_FALSE(operation.HasCoroutineCallback());
}

// The callback must not run on a destroyed target, but the user data still has to be given back,
// so the cleanup runs alone.
TEST_F(AsyncOperationTest, DestroyedTargetSkipsTheCallbackButCleansUp)
{
    Object* target = Create(ClassID::TextAsset);
    TestOperation operation;
    Waiter waiter;
    operation.SetCoroutineCallback(OnComplete, target, &waiter, OnCleanup);
    DestroySingleObject(target);
    operation.InvokeCoroutine();
    EXPECT_EQ(waiter.calls, 0);
    EXPECT_EQ(waiter.cleanups, 1);
}

TEST_F(AsyncOperationTest, DetachedCoroutineGetsNothing)
{
    Object* target = Create(ClassID::TextAsset);
    TestOperation operation;
    Waiter waiter;
    operation.SetCoroutineCallback(OnComplete, target, &waiter, OnCleanup);
    // Setting nulls overwrites the slot without running the old cleanup. Whoever detaches this way
    // stays responsible for the user data.
    operation.SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation.InvokeCoroutine();
    operation.CleanCoroutine();
    EXPECT_EQ(waiter.calls, 0);
    EXPECT_EQ(waiter.cleanups, 0);
}

// Cleaning runs the cleanup but not the callback and leaves the slot empty, so a later
// InvokeCoroutine does nothing.
TEST_F(AsyncOperationTest, CleanCoroutineDiscardsWithoutCompleting)
{
    Object* target = Create(ClassID::TextAsset);
    TestOperation operation;
    Waiter waiter;
    operation.SetCoroutineCallback(OnComplete, target, &waiter, OnCleanup);
    operation.CleanCoroutine();
    EXPECT_EQ(waiter.calls, 0);
    EXPECT_EQ(waiter.cleanups, 1);
    operation.InvokeCoroutine();
    EXPECT_EQ(waiter.calls, 0);
    EXPECT_EQ(waiter.cleanups, 1);
}

// The holder's sequence: complete, then drop the reference the coroutine's owner took.
TEST_F(AsyncOperationTest, CompletionThenReleaseByTheHolder)
{
    Object* target = Create(ClassID::TextAsset);
    int deleted = 0;
    auto* operation = new TestOperation(&deleted);
    operation->Retain(); // the waiting coroutine
    Waiter waiter;
    operation->SetCoroutineCallback(OnComplete, target, &waiter, OnCleanup);
    operation->done = true;
    operation->InvokeCoroutine();
    // The count goes from 2 to 1 here, so the operation outlives its holder until the coroutine
    // lets go.
    operation->Release(); // the holder
    EXPECT_EQ(deleted, 0);
    operation->Release(); // the coroutine
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(waiter.calls, 1);
}
