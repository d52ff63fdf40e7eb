/*
 * Exercises a table of init and cleanup callback pairs that runs its inits by ascending order
 * number and its cleanups in exactly the reverse sequence. The callbacks append a sign and a
 * letter to a shared trace string, so one string comparison shows which of them ran and when. Each
 * test that reads the trace clears it first, because it outlives the test.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include <array>
#include <string>
#include <utility>

namespace
{
std::string g_Trace;

// The letter is a template argument so that each one yields a distinct plain function that needs
// no user data.
template <char Name> void Init()
{
    g_Trace += '+';
    g_Trace += Name;
}
template <char Name> void Cleanup()
{
    g_Trace += '-';
    g_Trace += Name;
}

StaticInitCleanupTable* g_Table = nullptr;
void InitThatRegistersAnother()
{
    g_Trace += "+R";
    // Order -100 would put this ahead of the other entries if the running pass sorted it in.
    g_Table->Register(Init<'z'>, Cleanup<'z'>, -100);
}
} // namespace

TEST(StaticInitCleanup, RunsAscendingAndKeepsRegistrationOrderForEqualOrders)
{
    g_Trace.clear();
    StaticInitCleanupTable table;
    EXPECT_TRUE(table.Register(Init<'a'>, Cleanup<'a'>, 0));
    EXPECT_TRUE(table.Register(Init<'b'>, Cleanup<'b'>, 0));
    EXPECT_TRUE(table.Register(Init<'c'>, Cleanup<'c'>, -1));
    // A pair may lack either half: d shows up only in the cleanup trace and e only in the init
    // trace.
    EXPECT_TRUE(table.Register(nullptr, Cleanup<'d'>, 0));
    EXPECT_TRUE(table.Register(Init<'e'>, nullptr, 0));
    EXPECT_TRUE(table.Register(Init<'f'>, Cleanup<'f'>, 5));
    EXPECT_TRUE(table.Register(Init<'g'>, Cleanup<'g'>, 0));

    EXPECT_TRUE(table.ExecuteInitCallbacks());
    EXPECT_EQ(g_Trace, "+c+a+b+e+g+f");
    g_Trace.clear();
    table.ExecuteCleanupCallbacks();
    EXPECT_EQ(g_Trace, "-f-g-d-b-a-c");
}

namespace
{
// Builds the functions for A, B, C and so on at compile time, since a loop variable cannot serve
// as a template argument.
template <size_t... I> constexpr auto MakeLetterInits(std::index_sequence<I...>)
{
    return std::array<StaticInitFunction, sizeof...(I)>{Init<static_cast<char>('A' + I)>...};
}
} // namespace

TEST(StaticInitCleanup, ManyEqualOrdersKeepTheirOrder)
{
    // Enough entries, in alternating orders, for an unstable sort to reorder equal ones.
    constexpr auto inits = MakeLetterInits(std::make_index_sequence<26>());
    g_Trace.clear();
    StaticInitCleanupTable table;
    for (size_t i = 0; i < inits.size(); ++i)
        table.Register(inits[i], nullptr, (i % 3 == 0) ? 1 : 0);
    EXPECT_TRUE(table.ExecuteInitCallbacks());
    std::string expected;
    // Pass 0 collects the entries of order 0 (B, C, E, F, ...), pass 1 those of order 1 (A, D, G,
    // ...).
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < inits.size(); ++i)
        {
            if ((i % 3 == 0) == (pass == 1))
            {
                expected += '+';
                expected += static_cast<char>('A' + i);
            }
        }
    }
    EXPECT_EQ(g_Trace, expected);
}

TEST(StaticInitCleanup, EntriesAddedDuringInitialisationRunAfterwards)
{
    g_Trace.clear();
    StaticInitCleanupTable table;
    g_Table = &table;
    table.Register(InitThatRegistersAnother, nullptr, 0);
    table.Register(Init<'a'>, Cleanup<'a'>, 1);
    EXPECT_TRUE(table.ExecuteInitCallbacks());
    EXPECT_EQ(g_Trace, "+R+a+z");
    // The table is a local, so the pointer must not outlive this test.
    g_Table = nullptr;
}

TEST(StaticInitCleanup, AFullTableRefusesEntriesAndRunsNothing)
{
    g_Trace.clear();
    StaticInitCleanupTable table;
    for (int i = 0; i < StaticInitCleanupTable::kCapacity; ++i)
        EXPECT_TRUE(table.Register(Init<'a'>, nullptr, 0));
    EXPECT_FALSE(table.Register(Init<'b'>, nullptr, 0));
    EXPECT_FALSE(table.Register(Init<'b'>, nullptr, 0));
    EXPECT_EQ(table.GetCount(), StaticInitCleanupTable::kCapacity);
    // Counts refused attempts, so the same callback refused twice counts as 2. One refusal is
    // enough to keep even the accepted entries from running.
    EXPECT_EQ(table.GetRefusedCount(), 2);
    EXPECT_FALSE(table.ExecuteInitCallbacks());
    EXPECT_TRUE(g_Trace.empty());
}

TEST(StaticInitCleanup, EngineTableHoldsTheFoundationEntries)
{
    // The pool registry registers itself from a static constructor.
    EXPECT_GE(GetStaticInitCleanupTable().GetCount(), 1);
    EXPECT_LE(GetStaticInitCleanupTable().GetCount(), StaticInitCleanupTable::kCapacity);
    EXPECT_EQ(GetStaticInitCleanupTable().GetRefusedCount(), 0);

    int registration = 0;
    // Taken before the test adds its own entry and assigned back at the end, so the engine table
    // does not keep the address of a local.
    StaticInitCleanupTable copy = GetStaticInitCleanupTable();
    const void* returned = RegisterStaticInitCleanup(&registration, nullptr, nullptr, 0);
    EXPECT_EQ(returned, &registration);
    GetStaticInitCleanupTable() = copy;
}
