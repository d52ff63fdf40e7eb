#include "Platform/Vantor/VantorDelegate.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"

#include "Runtime/Foundation/Containers/DynamicArray.h"

namespace vantor
{
namespace
{
// Members oldest first. The temporary list lives in runtime memory that the
// collector does not scan; every member stays reachable through the chain
// the caller holds.
void Flatten(ManagedDelegate* d, DynamicArray<ManagedDelegate*>& out)
{
    out.clear();
    for (; d; d = d->previous)
        out.push_back(d);
    for (size_t i = 0, j = out.size(); i + 1 < j; ++i, --j)
    {
        ManagedDelegate* t = out[i];
        out[i] = out[j - 1];
        out[j - 1] = t;
    }
}

bool SameMember(const ManagedDelegate* a, const ManagedDelegate* b)
{
    return a->klass == b->klass && a->target == b->target && a->method == b->method;
}

ManagedDelegate* CloneOnto(ManagedDelegate* member, ManagedDelegate* previous)
{
    ManagedDelegate* copy = static_cast<ManagedDelegate*>(ObjectClone(member));
    copy->previous = previous;
    return copy;
}
} // namespace

void RaiseNoCode(const Method* method)
{
    RaiseByClass(ClassOf<ExecutionEngineException>(),
                 "Attempting to call method '%s' for which no ahead of time (AOT) code was generated.",
                 method ? method->name : "(null)");
}

void DelegateInitialize(ManagedDelegate* delegate, Object* target, const Method* method)
{
    delegate->methodCode = method ? method->code : nullptr;
    delegate->target = target;
    delegate->method = method;
}

ManagedDelegate* DelegateNew(Class* delegateClass, Object* target, const Method* method)
{
    ManagedDelegate* d = static_cast<ManagedDelegate*>(ObjectNewOrThrow(delegateClass));
    DelegateInitialize(d, target, method);
    return d;
}

ManagedDelegate* DelegateCombine(ManagedDelegate* a, ManagedDelegate* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->klass != b->klass)
        RaiseArgumentException("Delegates must be of the same type.");
    DynamicArray<ManagedDelegate*> members(kMemManagedRuntime);
    Flatten(b, members);
    ManagedDelegate* chain = a;
    for (ManagedDelegate* m : members)
        chain = CloneOnto(m, chain);
    return chain;
}

ManagedDelegate* DelegateRemove(ManagedDelegate* source, ManagedDelegate* value)
{
    if (!source || !value)
        return source;
    DynamicArray<ManagedDelegate*> s(kMemManagedRuntime);
    DynamicArray<ManagedDelegate*> v(kMemManagedRuntime);
    Flatten(source, s);
    Flatten(value, v);
    if (v.size() > s.size())
        return source;
    for (size_t start = s.size() - v.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t k = 0; k < v.size() && match; ++k)
            match = SameMember(s[start + k], v[k]);
        if (!match)
            continue;
        // Members before the match are shared unchanged; later ones are copied onto them.
        ManagedDelegate* chain = start > 0 ? s[start - 1] : nullptr;
        for (size_t k = start + v.size(); k < s.size(); ++k)
            chain = CloneOnto(s[k], chain);
        return chain;
    }
    return source;
}

bool DelegateEquals(const ManagedDelegate* a, const ManagedDelegate* b)
{
    for (; a && b; a = a->previous, b = b->previous)
        if (!SameMember(a, b))
            return false;
    return a == nullptr && b == nullptr;
}

uint32_t DelegateChainLength(const ManagedDelegate* d)
{
    uint32_t n = 0;
    for (; d; d = d->previous)
        ++n;
    return n;
}

Object* DelegateInvokeBoundary(ManagedDelegate* d, void** args, Object** exception)
{
    if (exception)
        *exception = nullptr;
    if (!d)
        return nullptr;
    DynamicArray<ManagedDelegate*> members(kMemManagedRuntime);
    Flatten(d, members);
    Object* result = nullptr;
    for (ManagedDelegate* member : members)
    {
        const Method* m = member->method;
        Object* caught = nullptr;
        const bool isStatic = m && (m->flags & kMethodStatic);
        if (isStatic && member->target)
        {
            // The bound target becomes the first parameter.
            void* shifted[32];
            const uint32_t count = m->parameterCount < 32 ? m->parameterCount : 32;
            shifted[0] = member->target;
            for (uint32_t i = 1; i < count; ++i)
                shifted[i] = args[i - 1];
            result = RuntimeInvoke(m, nullptr, shifted, &caught);
        }
        else
        {
            result = RuntimeInvoke(m, member->target, args, &caught);
        }
        if (!m)
        {
            try
            {
                RaiseNoCode(m);
            }
            catch (const ManagedException& e)
            {
                caught = e.GetObject();
            }
        }
        if (caught)
        {
            if (exception)
                *exception = caught;
            else
                LogManagedExceptionObject(caught, 0);
            return nullptr;
        }
    }
    return result;
}

} // namespace vantor
