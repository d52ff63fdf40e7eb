#include "Runtime/Player/Async/AsyncOperation.h"

#include "Runtime/Foundation/BaseClasses/PPtr.h"

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* target, void* userData,
                                          CleanupCallback cleanup)
{
    m_CoroutineCallback = callback;
    m_TargetInstanceID = target != nullptr ? target->GetInstanceID() : 0;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Forget the callback first: the callback may release or re-arm the operation.
    CoroutineCallback callback = m_CoroutineCallback;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    const int32_t targetID = m_TargetInstanceID;
    m_CoroutineCallback = nullptr;
    m_CleanupCallback = nullptr;

    if (Object* target = PPtr<Object>::Dereference(targetID))
        callback(target, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    m_CoroutineCallback = nullptr;
    m_CleanupCallback = nullptr;
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CompleteWait()
{
    InvokeCoroutine();
    Release();
}

void AsyncOperation::DiscardWait()
{
    CleanCoroutine();
    Release();
}
