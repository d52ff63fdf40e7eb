#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/CachingManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace webtest;

TEST(CurrentCache, AHeldCacheOutlivesItsReplacement)
{
    TempLibrary library;
    std::shared_ptr<Cache> held = GetCachingManager().GetCurrentCache();
    ASSERT_NE(held, nullptr);
    GetCachingManager().SetCurrentCache("Other", 1000);
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetName(), "Other");
    EXPECT_EQ(held->GetName(), "Shared");
    EXPECT_TRUE(held->IsIndexReady()) << "the replaced cache's scan has ended";
    EXPECT_FALSE(held->GetCachePath("entry", false).empty());
    EXPECT_TRUE(held->GetIndex().empty());
}

TEST(CurrentCache, LoaderThreadsUseTheCacheWhileItIsReplaced)
{
    TempLibrary library;
    GetCachingManager();
    std::atomic<bool> stop{false};
    std::atomic<int> uses{0};
    std::vector<std::thread> loaders;
    // Stand-ins for loader threads that reach the cache while downloads finish.
    for (int i = 0; i < 2; ++i)
        loaders.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
                    cache->GetCachePath(cache->GetCachedNameForURL("http://example.com/a", 1).c_str(), false);
                    cache->GetFreeBytes();
                    cache->GetIndex();
                    ++uses;
                }
            });
    for (int round = 0; round < 40; ++round)
        GetCachingManager().SetCurrentCache(round % 2 ? "Shared" : "Other", 1000000);
    while (uses.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetName(), "Shared");
}
