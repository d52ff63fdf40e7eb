#pragma once
// Converted iterator methods as C++20 coroutines, exposed as managed
// IEnumerator objects whose "MoveNext" and "get_Current" method records the
// engine's coroutine machinery steps like any other enumerator:
//
//   vantor::ManagedCoroutine Car_Blink(Car* self, int32_t times, const vantor::Method*)
//   {
//       for (int32_t i = 0; i < times; ++i)
//           co_yield vantor::Box(i);
//   }
//
// The frame lives on the collected heap, so the collector sees the frame's
// managed references, and it is kept alive by the enumerator object. Locals of
// a coroutine follow the field rule: managed references, numbers and value
// structs only (an abandoned frame is collected without running destructors).

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

#include <coroutine>
#include <exception>

namespace vantor
{
struct CoroutineEnumerator : Object
{
    VANTOR_DECLARE_CLASS(CoroutineEnumerator);
    void* frame; // collector-allocated coroutine frame (kept alive by this pointer)
    int32_t finished;
    int32_t running;
};

void* AllocateCoroutineFrame(size_t size);
CoroutineEnumerator* NewCoroutineEnumerator(void* frame);

struct ManagedCoroutine
{
    CoroutineEnumerator* enumerator;

    struct promise_type
    {
        Object* current = nullptr;
        std::exception_ptr error;

        static void* operator new(size_t size) { return AllocateCoroutineFrame(size); }
        static void operator delete(void*) noexcept {}

        ManagedCoroutine get_return_object()
        {
            return {
                NewCoroutineEnumerator(std::coroutine_handle<promise_type>::from_promise(*this).address())};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Object* value) noexcept
        {
            current = value;
            return {};
        }
        template <class T> std::suspend_always yield_value(const Ref<T>& value) noexcept
        {
            current = reinterpret_cast<Object*>(value.ptr);
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
};

// One step: true while the coroutine yielded a value, false once it has
// finished. A managed exception from the body propagates (and ends it).
bool CoroutineMoveNext(CoroutineEnumerator* enumerator);
Object* CoroutineGetCurrent(CoroutineEnumerator* enumerator);

template <> struct TypeTraits<ManagedCoroutine>
{
    static constexpr TypeKind kKind = TypeKind::Reference;
    static Class* Get() { return ClassOf<IEnumerator>(); }
    static Object* ToResult(const ManagedCoroutine& c) { return c.enumerator; }
};

} // namespace vantor
