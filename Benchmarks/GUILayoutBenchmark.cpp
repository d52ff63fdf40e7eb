// The four layout passes (CalcWidth, SetHorizontal, CalcHeight, SetVertical) over a managed tree of ten
// rows of twenty entries in a column, beside a plain C++ twin of the same arithmetic over structs (its
// margins and paddings read from plain fields, no virtual dispatch through class records, no null checks).
// Goal: at most 2x; the passes allocate nothing (the managed heap's growth is reported).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
namespace ke = kavraengine;

// Builds one managed and one plain layout tree of the same shape, each once on first use, and lets
// every timed iteration lay out the same tree again. Widths are summed from the entries up to the
// rows before x places are handed out, and heights are gathered before y places, since each
// placing step reads the sums of the step before it. Sizes, margins and the 900 by 400 area are
// written out separately for both sides, so a change to one has to be made to the other.
constexpr int kRows = 10;
constexpr int kColumns = 20;

struct ManagedTree
{
    vantor::Ref<ke::GUILayoutGroup> root;
    vantor::Ref<ke::GUIStyle> style;
};

ManagedTree& Tree()
{
    static ManagedTree* s_Tree = []
    {
        StartKavraEngineOnce();
        CreateGUIState();
        // Held by a static pointer and never deleted, so the Refs keep the tree for the whole
        // process and their destructors don't run at exit.
        auto* tree = new ManagedTree;
        tree->style = ke::GUIStyle::New();
        tree->style->get_margin()->set_left(4);
        tree->style->get_margin()->set_right(4);
        tree->style->get_margin()->set_top(2);
        tree->style->get_margin()->set_bottom(2);
        tree->root = ke::GUILayoutGroup::New();
        for (int r = 0; r < kRows; ++r)
        {
            ke::GUILayoutGroup* row = ke::GUILayoutGroup::New();
            row->isVertical = false;
            for (int c = 0; c < kColumns; ++c)
                row->Add(ke::GUILayoutEntry::New(10.0f + float(c), 30.0f + float(c), 18.0f, 18.0f, tree->style.ptr));
            tree->root->Add(row);
        }
        return tree;
    }();
    return *s_Tree;
}

// The twin: the same sums, gaps, stretch shares and half-even placing over plain records.
struct PlainEntry
{
    float minWidth, maxWidth, minHeight, maxHeight;
    float x, y, width, height;
    int stretchWidth, stretchHeight;
    int left, right, top, bottom;
};
struct PlainRow
{
    std::vector<PlainEntry> entries;
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    float x = 0, y = 0, width = 0, height = 0;
    int stretch = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

std::vector<PlainRow>& PlainTree()
{
    static std::vector<PlainRow> s_Rows = []
    {
        std::vector<PlainRow> rows(kRows);
        // The initialiser follows the field order of PlainEntry: width range, height range, four
        // zeros for the place still to be computed, stretch 1 across and 0 down, then margins left
        // 4, right 4, top 2, bottom 2.
        for (PlainRow& row : rows)
            for (int c = 0; c < kColumns; ++c)
                row.entries.push_back(
                    {10.0f + float(c), 30.0f + float(c), 18, 18, 0, 0, 0, 0, 1, 0, 4, 4, 2, 2});
        return rows;
    }();
    return s_Rows;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void PlainPasses(std::vector<PlainRow>& rows, float width, float height)
{
    // Widths of the rows, then of the column.
    float columnMin = 0, columnMax = 0;
    for (PlainRow& row : rows)
    {
        float minSum = 0, maxSum = 0;
        int last = 0, stretch = 0;
        bool first = true;
        for (PlainEntry& e : row.entries)
        {
            // Neighbouring margins overlap instead of adding up: a right margin of 4 beside a left
            // margin of 4 gives a gap of 4. The first entry has no gap, as its left margin becomes
            // the row's own.
            const int gap = first ? 0 : (last > e.left ? last : e.left);
            minSum += float(gap) + e.minWidth;
            maxSum += float(gap) + e.maxWidth;
            last = e.right;
            stretch += e.stretchWidth;
            first = false;
        }
        row.left = row.entries.front().left;
        row.right = last;
        row.minWidth = minSum;
        row.maxWidth = maxSum;
        row.stretch = stretch;
        columnMin = std::max(columnMin, row.minWidth + float(row.left + row.right));
        columnMax = std::max(columnMax, row.maxWidth + float(row.left + row.right));
    }
    // Places along x.
    for (PlainRow& row : rows)
    {
        row.x = 0;
        row.width = width - float(row.left + row.right);
        // The sums here are 390 + 19 * 4 = 466 at least and 790 + 76 = 866 at most, and the row
        // gets 900 - 8 = 892. So t is 426 / 400, clamped to 1, and the 26 left over give each of
        // the 20 entries 1.3 more. The division needs maxWidth to differ from minWidth, and a row
        // wider than its maximum needs a stretch sum above zero.
        const float t = Clamp01((row.width - row.minWidth) / (row.maxWidth - row.minWidth));
        const float perItem = row.width > row.maxWidth ? (row.width - row.maxWidth) / float(row.stretch) : 0.0f;
        float x = row.x;
        int last = 0;
        bool first = true;
        for (PlainEntry& e : row.entries)
        {
            const float w = e.minWidth + (e.maxWidth - e.minWidth) * t + perItem * float(e.stretchWidth);
            x += float(std::max(first ? 0 : e.left, last));
            last = e.right;
            first = false;
            e.x = std::nearbyint(x);
            e.width = std::nearbyint(w);
            // The unrounded width is carried on, so rounding errors don't build up along the row.
            // The first entry is 31.3 wide and stored as 31, and the second starts at 31.3 + 4 =
            // 35.3, stored as 35.
            x += w;
        }
    }
    // Heights, then places along y.
    float y = 0;
    int lastMargin = 0;
    bool firstRow = true;
    for (PlainRow& row : rows)
    {
        // The row takes the smallest top and bottom margin of its entries but the largest minimum
        // height. Reading front() requires a row with at least one entry.
        int top = row.entries.front().top, bottom = row.entries.front().bottom;
        float h = 0;
        for (PlainEntry& e : row.entries)
        {
            top = std::min(top, e.top);
            bottom = std::min(bottom, e.bottom);
            h = std::max(h, e.minHeight);
        }
        row.top = top;
        row.bottom = bottom;
        row.minHeight = row.maxHeight = h;
        // The rows use the same overlapping gaps downwards: with height 18 and margins of 2 they
        // land at y = 0, 20, 40 and so on up to 180.
        y += float(std::max(firstRow ? 0 : row.top, lastMargin));
        lastMargin = row.bottom;
        firstRow = false;
        row.y = std::nearbyint(y);
        row.height = std::nearbyint(h);
        for (PlainEntry& e : row.entries)
        {
            e.y = row.y;
            e.height = std::min(std::max(row.height, e.minHeight), e.maxHeight);
        }
        y += h;
    }
    // The column sums and the height don't affect any placing above; using them here keeps their
    // computation from being dropped.
    benchmark::DoNotOptimize(columnMin + columnMax + height);
}

void ManagedLayoutPasses(benchmark::State& state)
{
    ManagedTree& tree = Tree();
    // Read after Tree() has built everything, so construction isn't counted. The difference covers
    // all iterations together, not one pass.
    const size_t before = vantor::GetHeapSize();
    for (auto _ : state)
    {
        tree.root->CalcWidth();
        tree.root->SetHorizontal(0.0f, 900.0f);
        tree.root->CalcHeight();
        tree.root->SetVertical(0.0f, 400.0f);
        benchmark::ClobberMemory();
    }
    state.counters["managed heap growth (bytes)"] = double(vantor::GetHeapSize() - before);
}
BENCHMARK(ManagedLayoutPasses);

void PlainLayoutPasses(benchmark::State& state)
{
    std::vector<PlainRow>& rows = PlainTree();
    for (auto _ : state)
    {
        PlainPasses(rows, 900.0f, 400.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainLayoutPasses);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"ManagedLayoutPasses", "PlainLayoutPasses", "<= 2"})
