#pragma once

// The class-callbacks table: each engine class enters its register, initialise, post-initialise and
// clean-up functions under its class ID; the four passes run them in ascending class-ID order.

typedef void (*ClassCallbackFunction)();

struct ClassCallbacks
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;

    bool IsEmpty() const
    {
        return registerClass == nullptr && initialize == nullptr && postInitialize == nullptr &&
               cleanup == nullptr;
    }
};

// A second registration for one class ID is reported and replaces the first. IDs outside 0-235 are
// refused with an error.
void RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                            ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                            ClassCallbackFunction cleanup);

// Empties the entry of a class ID, so that a test set-up can enter a stand-in for an engine class under its
// ID without a duplicate report. Only meaningful before the register pass; unknown IDs are ignored.
void UnregisterClassCallbacks(int classID);

// Calls every register function, then builds the derivation matrix.
void RunClassRegisterCallbacks();
void RunClassInitializeCallbacks();
void RunClassPostInitializeCallbacks();
// Calls every clean-up function, then frees the table.
void RunClassCleanupCallbacks();

// Shorthand for a class with only a registration function.
template <class T>
void RegisterClassCallbacksOf(ClassCallbackFunction initialize = nullptr,
                              ClassCallbackFunction postInitialize = nullptr,
                              ClassCallbackFunction cleanup = nullptr)
{
    RegisterClassCallbacks(T::kClassID, &T::RegisterClass, initialize, postInitialize, cleanup);
}
