#pragma once

// The reference-counted base of work that completes later than the call that started it (background
// level loading, the user-authorisation request). At most one coroutine waits for an operation: the
// scripting bridge sets the completion callback, and whoever completes the operation calls
// InvokeCoroutine on the main thread before dropping its reference.
//
// The reference count is the only field changed from several threads; the callback fields belong to
// the main thread.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Utilities/UserAuthorization.h"

class Object;

class AsyncOperation : public AuthorizationWait
{
public:
    // Called with the target object (still alive) and the user data.
    typedef void (*CoroutineCallback)(Object* target, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    // One reference, held by the creator.
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation() = default;
    virtual bool IsDone() = 0;
    // 0..1.
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int /*priority*/) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool /*allow*/) {}

    void Retain();
    // Deletes the operation when the last reference goes.
    void Release();
    int GetRetainCount() const { return m_RefCount.load(); }

    // Stores the callback, the target (as its instance ID, 0 for null), the user data and the clean-up.
    // All nulls detach a waiting coroutine.
    void SetCoroutineCallback(CoroutineCallback callback, Object* target, void* userData,
                              CleanupCallback cleanup);
    // True while a coroutine waits (a second one must be refused by the caller).
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // After completion: calls the callback when the target still exists, then the clean-up, then forgets
    // both. Nothing without a callback, so a second call does nothing.
    void InvokeCoroutine();
    // Discards a waiting coroutine without completing: the clean-up only.
    void CleanCoroutine();

    // As the user-authorisation request's wait: a reference, then completion or discard with release.
    void RetainWait() override { Retain(); }
    void CompleteWait() override;
    void DiscardWait() override;

private:
    std::atomic<int32_t> m_RefCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_TargetInstanceID = 0;
};
