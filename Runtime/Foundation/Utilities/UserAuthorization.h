#pragma once

// The state behind the scripts' user-authorisation requests. Both modes start granted and nothing in
// this engine makes a request, so the requested mode stays 0 unless a platform layer sets one. Main
// thread only.

#include <cstdint>

class Object;

// The operation a script waits on until the user answers. The player's asynchronous operations
// implement it (the foundation never sees their class); the authorisation state holds one reference
// while the request is pending.
class AuthorizationWait
{
public:
    virtual void RetainWait() = 0;
    // Completes the waiting coroutine, then drops the reference.
    virtual void CompleteWait() = 0;
    // Discards the waiting coroutine without completing it, then drops the reference.
    virtual void DiscardWait() = 0;

protected:
    ~AuthorizationWait() = default;
};

enum UserAuthorizationMode : uint32_t
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

class UserAuthorizationManager
{
public:
    uint32_t GetGrantedModes() const { return m_GrantedModes; }
    uint32_t GetRequestedMode() const { return m_RequestedMode; }

    // Starts a request for the modes; the operation (retained here) completes on the reply. A request
    // already pending is answered as refused first.
    void Request(uint32_t modes, AuthorizationWait* operation);
    // Granted: the requested modes join the granted ones. The request ends; a pending operation is
    // completed and released. The remember flag is not used.
    void Reply(bool granted, bool remember);
    // With no request pending, destroys the dialog object when there is one. Returns the dialog's
    // behaviour; there is no dialog implementation, so always null.
    Object* UpdateDialog();
    // The object shown as the dialog (instance ID, 0 = none).
    void SetDialogObject(Object* dialog);
    int GetDialogObjectID() const { return m_DialogInstanceID; }

    // Back to the start-up state (both modes granted, nothing pending); a pending operation is discarded.
    void Reset();

private:
    uint32_t m_GrantedModes = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    uint32_t m_RequestedMode = 0;
    AuthorizationWait* m_PendingOperation = nullptr;
    int m_DialogInstanceID = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();

void ReplyToUserAuthorizationRequest(bool granted, bool remember);
uint32_t GetUserAuthorizationRequestMode();
// Called by the immediate-mode GUI for every event it processes.
Object* UpdateUserAuthorizationDialog();
