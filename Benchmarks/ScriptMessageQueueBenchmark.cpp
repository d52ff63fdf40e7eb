// 10 000 script messages sent from 4 threads while the main thread delivers: the engine's queue, which
// takes the messages out under its lock and delivers without it, beside the same queue delivering with the
// lock held for the whole pass. Both deliver to an object that does not exist (a look-up and a console line
// per message, the console swallowed). The counter "senderWait" is the mean time a send takes, in ns.

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr int kThreads = 4;
constexpr int kMessages = 10000;

int Swallow(int, const char*, va_list)
{
    return 0;
}

// The queue as it was: one lock held across the whole delivery pass.
class LockHoldingQueue
{
public:
    void Append(const QueuedMessage& message)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Messages.push_back(message);
    }
    void DeliverAll()
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Messages.size(); ++i)
        {
            const char* name = m_Messages[i].objectName.GetText();
            if (Transform::FindRootByPath(name) == nullptr)
                PrintfConsole("SendMessage: object %s not found!\n", name);
        }
        m_Messages.clear();
    }
    size_t Count()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Messages.size();
    }

private:
    Mutex m_Mutex;
    std::vector<QueuedMessage> m_Messages;
};

template <class Send, class Deliver, class Count>
void Run(benchmark::State& state, Send send, Deliver deliver, Count count)
{
    ConsolePrintCallback previous = GetConsolePrintCallback();
    SetConsolePrintCallback(&Swallow);
    double waitNanoseconds = 0;
    for (auto _ : state)
    {
        std::atomic<int> finished{0};
        std::atomic<int64_t> wait{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t)
            senders.emplace_back(
                [&]
                {
                    int64_t spent = 0;
                    for (int i = 0; i < kMessages / kThreads; ++i)
                    {
                        auto start = std::chrono::steady_clock::now();
                        send();
                        spent += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
                    }
                    wait += spent;
                    ++finished;
                });
        while (finished.load() < kThreads)
            deliver();
        for (std::thread& sender : senders)
            sender.join();
        while (count() != 0)
            deliver();
        waitNanoseconds += double(wait.load()) / kMessages;
    }
    state.counters["senderWait"] = waitNanoseconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kMessages);
    SetConsolePrintCallback(previous);
}

void BM_SwapOutDelivery(benchmark::State& state)
{
    Run(
        state, [] { KavraSendMessage("Missing", "OnRated", "yes"); }, [] { GetMessageQueue().DeliverAll(); },
        [] { return GetMessageQueue().GetCount(); });
}
BENCHMARK(BM_SwapOutDelivery)->UseRealTime();

void BM_LockHeldDelivery(benchmark::State& state)
{
    static LockHoldingQueue s_Queue;
    Run(
        state,
        []
        {
            QueuedMessage message;
            message.objectName = MessageString("Missing");
            message.methodName = MessageString("OnRated");
            message.argument = MessageArgument::FromText("yes");
            s_Queue.Append(message);
        },
        [] { s_Queue.DeliverAll(); }, [] { return s_Queue.Count(); });
}
BENCHMARK(BM_LockHeldDelivery)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SwapOutDelivery", "BM_LockHeldDelivery"})
