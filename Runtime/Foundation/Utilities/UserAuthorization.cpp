/*
 * Tracks one authorisation request at a time: Request stores the modes and the operation, Reply
 * merges the modes into the granted set when allowed and completes the operation, and UpdateDialog
 * removes the dialog once no mode is requested. The free functions forward to one shared manager.
 */
#include "Runtime/Foundation/Utilities/UserAuthorization.h"

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Plain data: nothing to free at exit.
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}

void UserAuthorizationManager::Request(uint32_t modes, AuthorizationWait* operation)
{
    // Answered before the fields are overwritten, or the earlier operation would never be
    // completed. The operation is tested too, since a request may carry modes of 0.
    if (m_RequestedMode != 0 || m_PendingOperation != nullptr)
        Reply(false, false);
    m_RequestedMode = modes;
    m_PendingOperation = operation;
    if (operation != nullptr)
        operation->RetainWait();
}

void UserAuthorizationManager::Reply(bool granted, bool /*remember*/)
{
    if (granted)
        m_GrantedModes |= m_RequestedMode;
    m_RequestedMode = 0;
    if (AuthorizationWait* operation = m_PendingOperation)
    {
        // Cleared before the call, so a new request made during completion is not wiped
        // afterwards.
        m_PendingOperation = nullptr;
        operation->CompleteWait();
    }
}

Object* UserAuthorizationManager::UpdateDialog()
{
    if (m_RequestedMode == 0 && m_DialogInstanceID != 0)
    {
        // An ID is kept instead of a pointer, so it may no longer resolve to an object; hence the
        // null test.
        Object* dialog = PPtr<Object>::Dereference(m_DialogInstanceID);
        m_DialogInstanceID = 0;
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog, false);
    }
    return nullptr;
}

void UserAuthorizationManager::SetDialogObject(Object* dialog)
{
    m_DialogInstanceID = dialog != nullptr ? dialog->GetInstanceID() : 0;
}

void UserAuthorizationManager::Reset()
{
    if (AuthorizationWait* operation = m_PendingOperation)
    {
        m_PendingOperation = nullptr;
        operation->DiscardWait();
    }
    m_GrantedModes = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    m_RequestedMode = 0;
    m_DialogInstanceID = 0;
}

void ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    GetUserAuthorizationManager().Reply(granted, remember);
}

uint32_t GetUserAuthorizationRequestMode()
{
    return GetUserAuthorizationManager().GetRequestedMode();
}

Object* UpdateUserAuthorizationDialog()
{
    return GetUserAuthorizationManager().UpdateDialog();
}
