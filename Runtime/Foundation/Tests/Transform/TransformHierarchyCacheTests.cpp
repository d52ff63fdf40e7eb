#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>

#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/Transform/TransformTestSupport.h"

// The packed hierarchy views (flag-only notification of listener-free subtrees, batched matrix rebuilds
// with matrices computed ahead of use) against the plain walks: the same operations, run once with the
// views switched off and once with them on, must leave the same trace: every message with its mask,
// after every step each transform's has-changed flag, matrix-valid state and pending mask, and the exact
// bits of every matrix read.

using namespace transformtest;

namespace
{
using Strings = std::vector<std::string>;

// A 6-level tree, 3 children per node: "N0" the root, then breadth first. Every third node listens. The
// subtrees of N0 to N3 are large enough for the batched rebuild, the others are left to the chain walk.
struct Scene
{
    std::vector<GameObject*> nodes; // live ones, in creation order
    std::vector<std::string> trace;
    std::mt19937 random{1u};

    Transform& T(size_t i) { return nodes[i % nodes.size()]->GetTransform(); }
    Transform& Pick() { return T(random()); }
};

std::string MatrixText(Transform& transform)
{
    Matrix4x4f m;
    int type = transform.GetLocalToWorldMatrixAndType(m);
    char head[24];
    std::snprintf(head, sizeof(head), " matrix %d", type);
    std::string text(transform.GetName());
    text += head;
    for (int i = 0; i < 16; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &m.m_Data[i], sizeof(bits));
        char word[12];
        std::snprintf(word, sizeof(word), " %08X", bits);
        text += word;
    }
    return text;
}

void Probe(Scene& scene, const char* step)
{
    std::string line = step;
    for (GameObject* node : scene.nodes)
    {
        Transform& t = node->GetTransform();
        char state[48];
        std::snprintf(state, sizeof(state), " %s:%d%d%X", node->GetName(), t.GetHasChanged() ? 1 : 0,
                      t.IsMatrixCacheValid() ? 1 : 0, unsigned(t.GetPendingChangeMask()));
        line += state;
    }
    for (const std::string& event : Events())
        scene.trace.push_back(event);
    Events().clear();
    scene.trace.push_back(line);
}

void CollectSubtree(Transform& transform, std::vector<GameObject*>& out)
{
    out.push_back(transform.GetGameObjectPtr());
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectSubtree(transform.GetChild(i), out);
}

void RemoveDestroyed(Scene& scene, Transform& top)
{
    std::vector<GameObject*> doomed;
    CollectSubtree(top, doomed);
    DestroyGameObjectHierarchy(*top.GetGameObjectPtr());
    std::erase_if(scene.nodes, [&](GameObject* node)
                  { return std::find(doomed.begin(), doomed.end(), node) != doomed.end(); });
}

float Coordinate(Scene& scene)
{
    return float(int(scene.random() % 17) - 8) * 0.25f;
}

Transform* Named(Scene& scene, const char* name)
{
    for (GameObject* node : scene.nodes)
        if (std::strcmp(node->GetName(), name) == 0)
            return &node->GetTransform();
    return nullptr;
}

// Runs f on the live transform of that name (nothing when it was destroyed).
template <class F> void OnNamed(Scene& scene, const char* name, F f)
{
    if (Transform* transform = Named(scene, name))
        f(*transform);
}

struct Operation
{
    const char* name;
    std::function<void(Scene&)> run;
};

// The steps the random sequences are made of; each one also stands alone in the named cases below. The
// first kFirstOperations are those of the first random sequences; the reads after them came later.
constexpr size_t kFirstOperations = 37;

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> s_Operations = {
        {"move", [](Scene& s) { s.Pick().SetLocalPosition(Vector3f(Coordinate(s), 1, Coordinate(s))); }},
        {"move root", [](Scene& s) { s.T(0).SetLocalPosition(Vector3f(Coordinate(s), 0, 0)); }},
        {"rotate", [](Scene& s) { s.Pick().SetLocalRotation(Quaternionf(Coordinate(s), 1, 0, 1)); }},
        {"scale",
         [](Scene& s)
         {
             float f = Coordinate(s);
             s.Pick().SetLocalScale(s.random() % 2 ? Vector3f(f, f, f) : Vector3f(1, f, -1));
         }},
        {"read", [](Scene& s) { s.trace.push_back(MatrixText(s.Pick())); }},
        {"read all",
         [](Scene& s)
         {
             for (size_t i = 0; i < s.nodes.size(); ++i)
                 s.trace.push_back(MatrixText(s.T(i)));
         }},
        {"read all, children first",
         [](Scene& s)
         {
             for (size_t i = s.nodes.size(); i-- > 0;)
                 s.trace.push_back(MatrixText(s.T(i)));
         }},
        {"deferred position",
         [](Scene& s) { s.Pick().SetLocalPositionDeferred(Vector3f(Coordinate(s), 2, 0)); }},
        {"deferred rotation",
         [](Scene& s) { s.Pick().SetLocalRotationDeferred(Quaternionf(0, Coordinate(s), 0, 1)); }},
        {"deferred scale", [](Scene& s) { s.Pick().SetLocalScaleDeferred(Vector3f(1, 1, Coordinate(s))); }},
        {"pending changes", [](Scene& s) { s.T(0).SendPendingChanges(); }},
        {"position without notification",
         [](Scene& s) { s.Pick().SetPositionWithoutNotification(Vector3f(0, Coordinate(s), 1)); }},
        {"world pose", [](Scene& s)
         { s.Pick().SetPositionAndRotation(Vector3f(Coordinate(s), 0, 1), Quaternionf(0, 0, 1, 1)); }},
        {"re-parent keeping the world pose",
         [](Scene& s)
         {
             Transform& child = s.Pick();
             Transform& parent = s.Pick();
             child.SetParent(s.random() % 4 == 0 ? nullptr : &parent);
         }},
        {"re-parent keeping the local values",
         [](Scene& s) { s.Pick().SetParent(&s.Pick(), Transform::kLocalPositionStays); }},
        {"first sibling", [](Scene& s) { s.Pick().SetAsFirstSibling(); }},
        {"destroy a subtree",
         [](Scene& s)
         {
             if (s.nodes.size() > 8)
                 RemoveDestroyed(s, s.T(1 + s.random() % (s.nodes.size() - 1)));
         }},
        {"add a listener",
         [](Scene& s)
         {
             GameObject& node = *s.Pick().GetGameObjectPtr();
             if (node.FindComponentExactClass(ClassID::MeshFilter) == nullptr)
                 AddComponentToGameObject(node, ClassID::MeshFilter, nullptr, nullptr);
         }},
        {"remove a listener",
         [](Scene& s)
         {
             if (Component* listener =
                     s.Pick().GetGameObjectPtr()->FindComponentExactClass(ClassID::MeshFilter))
                 DestroyObjectImmediateChecked(listener, false);
         }},
        {"clear has-changed", [](Scene& s) { s.Pick().SetHasChanged(false); }},
        {"clear every has-changed",
         [](Scene& s)
         {
             for (size_t i = 0; i < s.nodes.size(); ++i)
                 s.T(i).SetHasChanged(false);
         }},
        {"invalidate", [](Scene& s) { s.Pick().InvalidateCachedMatrices(); }},
        // N1 has the children N4 to N6, N4 has N13 to N15 (N15 listens), N13 has N40, which has the leaves
        // N121 to N123 (N123 listens); N39 lies under N3.
        {"read N13",
         [](Scene& s) { OnNamed(s, "N13", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"read N1",
         [](Scene& s) { OnNamed(s, "N1", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"read N39",
         [](Scene& s) { OnNamed(s, "N39", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"mirror N1",
         [](Scene& s) { OnNamed(s, "N1", [](Transform& t) { t.SetLocalScale(Vector3f(1, 1, -1)); }); }},
        {"deferred position on N4", [](Scene& s)
         { OnNamed(s, "N4", [](Transform& t) { t.SetLocalPositionDeferred(Vector3f(3, 2, 1)); }); }},
        {"deferred rotation on N4",
         [](Scene& s) {
             OnNamed(s, "N4",
                     [](Transform& t) { t.SetLocalRotationDeferred(Quaternionf(0, 0, 0.6f, 0.8f)); });
         }},
        {"deferred scale on N4", [](Scene& s)
         { OnNamed(s, "N4", [](Transform& t) { t.SetLocalScaleDeferred(Vector3f(2, 1, 1)); }); }},
        {"position without notification on N4", [](Scene& s)
         { OnNamed(s, "N4", [](Transform& t) { t.SetPositionWithoutNotification(Vector3f(0, 5, 0)); }); }},
        {"world rotation and scale on N4",
         [](Scene& s)
         {
             OnNamed(s, "N4",
                     [](Transform& t)
                     {
                         Matrix3x3f m;
                         m.SetScale(Vector3f(1, 3, 1));
                         t.SetWorldRotationAndScale(m);
                     });
         }},
        {"move N4",
         [](Scene& s) { OnNamed(s, "N4", [](Transform& t) { t.SetLocalPosition(Vector3f(0, 1, 2)); }); }},
        {"read N121",
         [](Scene& s) { OnNamed(s, "N121", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"move N40",
         [](Scene& s) { OnNamed(s, "N40", [](Transform& t) { t.SetLocalPosition(Vector3f(2, 0, 2)); }); }},
        {"invalidate N13",
         [](Scene& s) { OnNamed(s, "N13", [](Transform& t) { t.InvalidateCachedMatrices(); }); }},
        {"reset N4", [](Scene& s) { OnNamed(s, "N4", [](Transform& t) { t.Reset(); }); }},
        {"reset", [](Scene& s) { s.Pick().Reset(); }},
        // Reads that come after their parent's compute from it directly and leave the view's dirty
        // ranges for a later read out of order, which then rebuilds what is still invalid.
        {"read the first half",
         [](Scene& s)
         {
             for (size_t i = 0; i < s.nodes.size() / 2; ++i)
                 s.trace.push_back(MatrixText(s.T(i)));
         }},
        {"read a subtree parent first",
         [](Scene& s)
         {
             std::vector<GameObject*> subtree;
             CollectSubtree(s.Pick(), subtree);
             for (GameObject* node : subtree)
                 s.trace.push_back(MatrixText(node->GetTransform()));
         }},
        {"read all shuffled",
         [](Scene& s)
         {
             std::vector<size_t> order(s.nodes.size());
             for (size_t i = 0; i < order.size(); ++i)
                 order[i] = i;
             std::shuffle(order.begin(), order.end(), s.random);
             for (size_t i : order)
                 s.trace.push_back(MatrixText(s.T(i)));
         }},
    };
    return s_Operations;
}

// Runs the step of that name from the first list that has it, then probes the scene with probe.
void RunNamedStep(Scene& scene, const char* name, std::initializer_list<const std::vector<Operation>*> lists,
                  void (*probe)(Scene&, const char*))
{
    for (const std::vector<Operation>* operations : lists)
        for (const Operation& operation : *operations)
            if (std::strcmp(operation.name, name) == 0)
            {
                operation.run(scene);
                probe(scene, name);
                return;
            }
    ADD_FAILURE() << "no step " << name;
}

class TransformHierarchyCacheTest : public TransformTest
{
protected:
    void TearDown() override
    {
        SetTransformHierarchyCacheEnabled(true);
        TransformTest::TearDown();
    }

    static Scene Build()
    {
        Scene scene;
        constexpr int kCount = 364;
        for (int i = 0; i < kCount; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "N%d", i);
            GameObject& node = i % 3 == 0 ? MakeWatched(name) : MakeObject(name);
            if (i > 0)
            {
                Transform& parent = scene.nodes[size_t(i - 1) / 3]->GetTransform();
                node.GetTransform().SetParent(&parent, Transform::kLocalPositionStays);
                node.GetTransform().SetLocalTRS(Vector3f(float(i % 5), 1, 0),
                                                Quaternionf(0, 0.25f * float(i % 4), 0, 1),
                                                i % 7 == 0 ? Vector3f(1, 2, 1) : Vector3f(1, 1, 1));
            }
            scene.nodes.push_back(&node);
        }
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            MatrixText(scene.T(i));
        Events().clear();
        return scene;
    }

    // The same tree with only its root listening (a root move leaves its descendants' flags to be taken
    // in one by one), and beside it a second hierarchy: a chain "D0" to "D69" without listeners, deeper
    // than the chain walk's fixed array.
    static Scene BuildQuiet()
    {
        Scene scene;
        constexpr int kCount = 364;
        for (int i = 0; i < kCount; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "N%d", i);
            GameObject& node = i == 0 ? MakeWatched(name) : MakeObject(name);
            if (i > 0)
            {
                Transform& parent = scene.nodes[size_t(i - 1) / 3]->GetTransform();
                node.GetTransform().SetParent(&parent, Transform::kLocalPositionStays);
                node.GetTransform().SetLocalTRS(Vector3f(float(i % 5), 1, 0),
                                                Quaternionf(0, 0.25f * float(i % 4), 0, 1),
                                                i % 7 == 0 ? Vector3f(1, 2, 1) : Vector3f(1, 1, 1));
            }
            scene.nodes.push_back(&node);
        }
        for (int i = 0; i < kQuietChainLength; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "D%d", i);
            GameObject& node = MakeObject(name);
            if (i > 0)
            {
                node.GetTransform().SetParent(&scene.nodes.back()->GetTransform(),
                                              Transform::kLocalPositionStays);
                node.GetTransform().SetLocalTRS(Vector3f(0.5f, float(i % 3), 0), Quaternionf(0.125f, 0, 0, 1),
                                                i % 11 == 0 ? Vector3f(1, 1, -1) : Vector3f(1, 1, 1));
            }
            scene.nodes.push_back(&node);
        }
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            MatrixText(scene.T(i));
        Events().clear();
        return scene;
    }
    static constexpr int kQuietChainLength = 70;

    // Runs the steps on a fresh scene with the views on or off and returns the trace.
    Strings Run(bool views, const std::function<void(Scene&)>& steps, Scene (*build)() = &Build)
    {
        SetTransformHierarchyCacheEnabled(views);
        Scene scene = build();
        steps(scene);
        Probe(scene, "end");
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            scene.trace.push_back(MatrixText(scene.T(i)));
        while (!scene.nodes.empty())
        {
            Transform* root = &scene.T(0);
            while (root->GetParent() != nullptr)
                root = root->GetParent();
            RemoveDestroyed(scene, *root);
        }
        return scene.trace;
    }

    void ExpectSameTraces(const std::function<void(Scene&)>& steps, Scene (*build)() = &Build)
    {
        Strings plain = Run(false, steps, build);
        Strings viewed = Run(true, steps, build);
        ASSERT_EQ(plain.size(), viewed.size());
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(plain[i], viewed[i]) << "at trace line " << i;
    }

    static void Step(Scene& scene, const char* name) { RunNamedStep(scene, name, {&Operations()}, &Probe); }
};

TEST_F(TransformHierarchyCacheTest, NamedSequencesLeaveTheSameTrace)
{
    struct Case
    {
        const char* name;
        Strings steps;
        unsigned seed;
    };
    const Case cases[] = {
        {"root moves twice, read children first", {"move root", "move root", "read all, children first"}, 1},
        {"child read before and after the parent moves twice",
         {"read", "move", "move", "read", "read", "read all"},
         2},
        {"deferred writes between the rebuild and the first use",
         {"move root", "read", "deferred position", "read", "deferred rotation", "read", "pending changes",
          "read all"},
         3},
        {"deferred rotation after a mirroring scale",
         {"scale", "scale", "read", "deferred rotation", "deferred rotation", "pending changes", "read all"},
         4},
        {"setters without notification after a rebuild",
         {"move root", "read", "position without notification", "read", "world pose", "read all"},
         5},
        {"re-parenting in the middle",
         {"move root", "read", "re-parent keeping the world pose", "read", "move root", "read all",
          "re-parent keeping the local values", "move root", "read all"},
         6},
        {"destroying in the middle",
         {"move root", "read", "destroy a subtree", "move root", "read", "destroy a subtree", "read all"},
         7},
        {"listeners added and removed",
         {"add a listener", "move root", "read", "remove a listener", "move root", "add a listener", "move",
          "read all"},
         8},
        {"has-changed cleared at different depths",
         {"clear every has-changed", "move", "clear has-changed", "move", "clear has-changed", "move root",
          "clear has-changed", "read all"},
         9},
        {"a deferred position above an unused matrix",
         {"move root", "read N39", "deferred position on N4", "read N13"},
         11},
        {"a deferred scale above an unused matrix",
         {"move root", "read N39", "deferred scale on N4", "read N13"},
         12},
        {"a deferred rotation reads the world type of the last use",
         {"mirror N1", "read N1", "deferred rotation on N4", "pending changes", "read all"},
         13},
        {"setters without notification above an unused matrix",
         {"move root", "read N39", "position without notification on N4", "read N13", "move root", "read N39",
          "world rotation and scale on N4", "read N13"},
         14},
        {"a used matrix stays used",
         {"move root", "read N13", "deferred position on N4", "read N13", "read all"},
         15},
        {"a used matrix in a listener-free subtree is invalidated below unused ones",
         {"move root", "read N39", "read N121", "move N40", "deferred position on N4", "read all"},
         17},
        {"a used matrix is invalidated without a message below unused ones",
         {"move root", "read N39", "read N13", "invalidate N13", "deferred position on N4", "read all"},
         18},
        {"reset above an unused matrix", {"move root", "read N39", "reset N4", "read N13"}, 16},
        {"reads in order leave the dirty ranges to a read out of order",
         {"move root", "read the first half", "read N121", "read all, children first"},
         19},
        {"ranges left from earlier moves under a later one",
         {"move N4", "read all", "move root", "read a subtree parent first", "move N40", "read N121",
          "read all shuffled"},
         20},
        {"deferred writes between reads in order and a rebuild",
         {"move root", "read a subtree parent first", "deferred position on N4", "read N13",
          "deferred rotation", "read all shuffled", "pending changes", "read all"},
         21},
        {"a used matrix in order below unused ones",
         {"move root", "read N39", "read a subtree parent first", "position without notification on N4",
          "read N13", "invalidate N13", "read all shuffled"},
         22},
        {"sibling order, invalidation and reset",
         {"first sibling", "move root", "read", "invalidate", "read", "reset", "read", "move root",
          "read all"},
         10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                scene.random.seed(c.seed);
                for (const std::string& step : c.steps)
                    Step(scene, step.c_str());
            });
    }
}

TEST_F(TransformHierarchyCacheTest, RandomSequencesLeaveTheSameTrace)
{
    for (unsigned seed = 1; seed <= 24; ++seed)
    {
        SCOPED_TRACE(seed);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                scene.random.seed(seed);
                std::mt19937 choices(seed * 7919u);
                for (int i = 0; i < 60; ++i)
                {
                    const Operation& operation = Operations()[choices() % kFirstOperations];
                    operation.run(scene);
                    Probe(scene, operation.name);
                }
            });
    }
}

// Reads in hierarchy order (computed from the parent's matrix), out of order (the view's rebuild of its
// dirty ranges) and partial reads of either kind, mixed with every other step.
TEST_F(TransformHierarchyCacheTest, RandomSequencesWithReadsInAndOutOfOrderLeaveTheSameTrace)
{
    const std::vector<size_t> reads = {kFirstOperations, kFirstOperations + 1, kFirstOperations + 2};
    ASSERT_EQ(Operations().size(), kFirstOperations + reads.size());
    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE(seed);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                scene.random.seed(seed + 100u);
                std::mt19937 choices(seed * 104729u);
                for (int i = 0; i < 60; ++i)
                {
                    // One step in three is one of the newer reads.
                    size_t pick = choices() % (kFirstOperations + kFirstOperations / 2);
                    const Operation& operation = Operations()[pick < kFirstOperations
                                                                  ? pick
                                                                  : reads[pick % reads.size()]];
                    operation.run(scene);
                    Probe(scene, operation.name);
                }
            });
    }
}

// The view is built once for an unchanged hierarchy and serves repeated moves; a message handler that
// edits the hierarchy in the middle of the walk drops it, and the rest of the walk is the plain one.
GameObject* s_EditTarget = nullptr;
GameObject* s_EditNewParent = nullptr;

TEST_F(TransformHierarchyCacheTest, AnEditByAHandlerInTheMiddleOfTheWalkLeavesTheSameTrace)
{
    ExpectSameTraces(
        [&](Scene& scene)
        {
            s_EditTarget = scene.nodes[5];
            s_EditNewParent = scene.nodes[30];
            ChangedHook() = [](Object* receiver)
            {
                if (NameOf(receiver) == "N3" && s_EditTarget != nullptr)
                {
                    GameObject* target = s_EditTarget;
                    s_EditTarget = nullptr;
                    target->GetTransform().SetParent(&s_EditNewParent->GetTransform());
                }
            };
            Step(scene, "move root");
            ChangedHook() = nullptr;
            Step(scene, "read all");
            Step(scene, "move root");
            Step(scene, "read all, children first");
        });
}

// A handler that edits the child lists the walk is going through (the one it is in, one above it, one it
// comes to next): the walk goes on with each list as the edit left it.
Scene* s_ListEditScene = nullptr;

TEST_F(TransformHierarchyCacheTest, AHandlerThatEditsTheChildListsBeingWalkedLeavesTheSameTrace)
{
    ExpectSameTraces(
        [&](Scene& scene)
        {
            s_ListEditScene = &scene;
            ChangedHook() = [](Object* receiver)
            {
                if (NameOf(receiver) == "N6" && s_ListEditScene != nullptr)
                {
                    Scene& edited = *s_ListEditScene;
                    s_ListEditScene = nullptr;
                    edited.T(5).SetAsFirstSibling(); // the list N6 is in, past N4 and N5
                    edited.T(12).SetAsFirstSibling();
                    edited.T(3).SetParent(&edited.T(2), Transform::kLocalPositionStays); // the root's list
                    edited.T(10).SetParent(&edited.T(1)); // under a transform walked already
                }
            };
            Step(scene, "move root");
            ChangedHook() = nullptr;
            Step(scene, "read all");
            Step(scene, "move root");
            Step(scene, "read all, children first");
        });
}

// Steps of the scene whose root moves leave the descendants' flags to be taken in later: each is traced
// with a probe of a few transforms only (a probe of every one takes every flag in).
void ProbeSome(Scene& scene, const char* step)
{
    std::string line = step;
    for (int i = 0; i < 4; ++i)
    {
        Transform& t = scene.Pick();
        char state[48];
        std::snprintf(state, sizeof(state), " %s:%d%d%X", t.GetName(), t.GetHasChanged() ? 1 : 0,
                      t.IsMatrixCacheValid() ? 1 : 0, unsigned(t.GetPendingChangeMask()));
        line += state;
    }
    for (const std::string& event : Events())
        scene.trace.push_back(event);
    Events().clear();
    scene.trace.push_back(line);
}

// Transforms of the tree at one depth (0 the root), in tree order.
void CollectDepth(Transform& transform, int depth, std::vector<Transform*>& out)
{
    if (depth == 0)
    {
        out.push_back(&transform);
        return;
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectDepth(transform.GetChild(i), depth - 1, out);
}

const std::vector<Operation>& QuietOperations()
{
    static const std::vector<Operation> s_Operations = {
        {"move D0", [](Scene& s)
         { OnNamed(s, "D0", [&](Transform& t) { t.SetLocalPosition(Vector3f(Coordinate(s), 0, 1)); }); }},
        {"read D69",
         [](Scene& s) { OnNamed(s, "D69", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"read D35",
         [](Scene& s) { OnNamed(s, "D35", [&](Transform& t) { s.trace.push_back(MatrixText(t)); }); }},
        {"read one depth",
         [](Scene& s)
         {
             std::vector<Transform*> level;
             CollectDepth(s.T(0), int(s.random() % 6), level);
             for (Transform* t : level)
                 s.trace.push_back(MatrixText(*t));
         }},
        {"clear has-changed at one depth",
         [](Scene& s)
         {
             std::vector<Transform*> level;
             CollectDepth(s.T(0), int(s.random() % 6), level);
             for (Transform* t : level)
                 t->SetHasChanged(false);
         }},
        {"deferred position on N40", [](Scene& s)
         { OnNamed(s, "N40", [](Transform& t) { t.SetLocalPositionDeferred(Vector3f(1, 0, 3)); }); }},
        {"listener on N13",
         [](Scene& s)
         {
             OnNamed(s, "N13",
                     [](Transform& t)
                     {
                         if (t.GetGameObjectPtr()->FindComponentExactClass(ClassID::MeshFilter) == nullptr)
                             AddComponentToGameObject(*t.GetGameObjectPtr(), ClassID::MeshFilter, nullptr,
                                                      nullptr);
                     });
         }},
        {"no listener on N13",
         [](Scene& s)
         {
             OnNamed(s, "N13",
                     [](Transform& t)
                     {
                         if (Component* listener =
                                 t.GetGameObjectPtr()->FindComponentExactClass(ClassID::MeshFilter))
                             DestroyObjectImmediateChecked(listener, false);
                     });
         }},
        {"N4 becomes a root", [](Scene& s) { OnNamed(s, "N4", [](Transform& t) { t.SetParent(nullptr); }); }},
        {"move N4 as a root",
         [](Scene& s)
         {
             OnNamed(s, "N4",
                     [](Transform& t)
                     {
                         if (t.GetParent() == nullptr)
                             t.SetLocalPosition(Vector3f(4, 4, 0));
                     });
         }},
        {"D35 under N40",
         [](Scene& s)
         {
             Transform* chain = Named(s, "D35");
             Transform* parent = Named(s, "N40");
             if (chain != nullptr && parent != nullptr)
                 chain->SetParent(parent, Transform::kLocalPositionStays);
         }},
        {"probe", [](Scene& s) { ProbeSome(s, "probe"); }},
    };
    return s_Operations;
}

void QuietStep(Scene& scene, const char* name)
{
    RunNamedStep(scene, name, {&QuietOperations(), &Operations()}, &ProbeSome);
}

// Root moves over listener-free descendants: the flags each descendant takes in when it is next read or
// written must be those the eager walk wrote, whatever comes between.
TEST_F(TransformHierarchyCacheTest, FlagsTakenInAfterRootMovesLeaveTheSameTrace)
{
    struct Case
    {
        const char* name;
        Strings steps;
        unsigned seed;
    };
    const Case cases[] = {
        {"moves then reads in order, in part and out of order",
         {"move root", "read one depth", "move root", "move root", "read the first half", "move root",
          "read all, children first", "move root", "read all shuffled"},
         1},
        {"has-changed read and cleared between moves at every depth",
         {"clear every has-changed", "move root", "clear has-changed at one depth", "probe",
          "clear has-changed at one depth", "move root", "clear has-changed", "read one depth",
          "clear has-changed at one depth", "move root", "probe", "read all"},
         2},
        {"deferred writes and pending bits between moves",
         {"deferred position on N40", "move root", "deferred position on N40", "deferred rotation on N4",
          "pending changes", "move root", "deferred scale", "read N121", "pending changes", "read all"},
         3},
        {"a listener comes and goes between moves",
         {"move root", "listener on N13", "read N121", "move root", "no listener on N13", "move root",
          "read one depth", "move root", "listener on N13", "move root", "read all"},
         4},
        {"re-parenting and destruction between a move and the reads",
         {"move root", "N4 becomes a root", "read one depth", "move root", "move N4 as a root", "read N13",
          "move root", "D35 under N40", "read D69", "move root", "destroy a subtree", "read all shuffled"},
         5},
        {"the deep chain",
         {"move D0", "read D69", "move D0", "read D35", "move D0", "move D0", "read D69", "clear has-changed",
          "move D0", "invalidate", "read D69", "read all, children first"},
         6},
        {"setters without notification, invalidation and reset between moves",
         {"move root", "position without notification on N4", "read N13", "move root", "invalidate N13",
          "read one depth", "move root", "reset N4", "read a subtree parent first", "move root",
          "world rotation and scale on N4", "read all"},
         7},
        {"moves of the root with a scale and a mirror below",
         {"mirror N1", "move root", "read N121", "scale", "move root", "deferred rotation on N4",
          "pending changes", "read all shuffled"},
         8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                scene.random.seed(c.seed);
                for (const std::string& step : c.steps)
                    QuietStep(scene, step.c_str());
            },
            &BuildQuiet);
    }
}

TEST_F(TransformHierarchyCacheTest, RandomStepsAfterRootMovesLeaveTheSameTrace)
{
    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE(seed);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                scene.random.seed(seed + 200u);
                std::mt19937 choices(seed * 15485863u);
                const size_t quiet = QuietOperations().size();
                for (int i = 0; i < 60; ++i)
                {
                    // One step in three moves a root; the others come from both lists.
                    size_t pick = choices() % 6;
                    const Operation& operation =
                        pick < 2 ? (pick == 0 ? Operations()[1] : QuietOperations()[0])
                                 : (choices() % 2 == 0 ? QuietOperations()[choices() % quiet]
                                                       : Operations()[choices() % Operations().size()]);
                    operation.run(scene);
                    ProbeSome(scene, operation.name);
                }
            },
            &BuildQuiet);
    }
}

// The stamps that tell a taken-in invalidation from a newer one run out and start again. A full round of
// stamps and more: each root move is followed by a read of the root (so the children's reads compute
// from its matrix) and a read or a cleared flag of one child in turn; the last child is read only after
// the first move and after the move one round of stamps later.
TEST_F(TransformHierarchyCacheTest, RootMovesPastTheStampRangeLeaveTheSameTrace)
{
    constexpr int kChildren = 80;
    auto build = []() -> Scene
    {
        Scene scene;
        GameObject& root = MakeObject("R");
        scene.nodes.push_back(&root);
        for (int i = 0; i < kChildren; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "C%d", i);
            GameObject& child = MakeObject(name);
            child.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
            child.GetTransform().SetLocalPosition(Vector3f(float(i), 0, 1));
            scene.nodes.push_back(&child);
        }
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            MatrixText(scene.T(i));
        return scene;
    };
    ExpectSameTraces(
        [&](Scene& scene)
        {
            Transform& last = scene.T(kChildren);
            for (int i = 0; i < 65536 + 200; ++i)
            {
                scene.T(0).SetLocalPosition(Vector3f(float(i % 7), 0, 0));
                if (i % 97 == 0)
                    scene.trace.push_back(MatrixText(scene.T(0)));
                else
                    MatrixText(scene.T(0));
                if (i == 0 || i == 65535)
                {
                    scene.trace.push_back(MatrixText(last));
                    continue;
                }
                Transform& child = scene.T(1 + size_t(i) % (kChildren - 1));
                if (i % 3 == 0)
                    child.SetHasChanged(false);
                else
                    scene.trace.push_back(MatrixText(child));
            }
        },
        build);
}

// Transforms that took in a move's record and then stay untouched while every other stamp goes by: after
// the stamps restart, a move whose new stamp is the one they kept must still reach them. Hierarchy j takes
// one stamp in the first round; the moves of another hierarchy in between bring the stamp that hierarchy 2i
// meets in the second round to the one hierarchy kOffset + i took in the first, so at i = kOffset they agree.
// (A move records only over a root read since its last move, and while no matrix computed ahead is unused:
// every root is read before its child.)
TEST_F(TransformHierarchyCacheTest, TransformsUntouchedForAWholeRoundOfStampsTakeInTheNextMatchingMove)
{
    constexpr int kRoots = 32;
    constexpr int kChildren = 70; // every hierarchy big enough for a view
    constexpr int kOffset = 8;
    constexpr int kStamps = 0xFFFF; // stamps run 1 to 0xFFFF and start again at 1
    auto build = []() -> Scene
    {
        Scene scene;
        for (int r = 0; r <= kRoots; ++r) // the last is the one moved in between
        {
            char name[24];
            std::snprintf(name, sizeof(name), "R%d", r);
            GameObject& root = MakeObject(name);
            scene.nodes.push_back(&root);
            for (int i = 0; i < kChildren; ++i)
            {
                std::snprintf(name, sizeof(name), "R%dC%d", r, i);
                GameObject& child = MakeObject(name);
                child.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
                child.GetTransform().SetLocalPosition(Vector3f(float(i), float(r), 1));
                scene.nodes.push_back(&child);
            }
        }
        for (size_t i = 0; i < scene.nodes.size(); ++i)
            MatrixText(scene.T(i));
        return scene;
    };
    auto root = [](Scene& scene, int r) -> Transform& { return scene.T(size_t(r) * (kChildren + 1)); };
    auto child = [](Scene& scene, int r) -> Transform& { return scene.T(size_t(r) * (kChildren + 1) + 1); };
    auto move = [&](Scene& scene, int r, float x)
    {
        root(scene, r).SetLocalPosition(Vector3f(x, 0, 0));
        MatrixText(root(scene, r));
    };
    ExpectSameTraces(
        [&](Scene& scene)
        {
            for (int r = 0; r <= kRoots; ++r) // views made, and a first record each
                move(scene, r, 1);
            for (int r = 0; r < kRoots; ++r)
            {
                move(scene, r, 2);
                scene.trace.push_back(MatrixText(child(scene, r)));
            }
            for (int i = 0; i < kStamps - kRoots + kOffset; ++i)
                move(scene, kRoots, float(i % 5));
            for (int i = 0; i < kRoots / 2; ++i)
            {
                move(scene, 2 * i, 3);
                scene.trace.push_back(MatrixText(child(scene, 2 * i)));
            }
            for (int r = 0; r < kRoots; ++r)
                scene.trace.push_back(MatrixText(child(scene, r)));
        },
        build);
}

// A handler in the middle of a root move's walk moves the root again and reads transforms whose flags one
// of the walks left to be taken in: each walk's records must reach them (the inner walk's those the outer
// one's read took in, the rest of the outer walk's those the inner one's did).
struct HandlerMove
{
    const char* listener;
    const char* readBefore; // read before the inner move
    const char* readAfter;  // read after it
};
HandlerMove s_HandlerMove;
Scene* s_HandlerScene = nullptr;

TEST_F(TransformHierarchyCacheTest, AHandlerThatMovesTheRootInTheMiddleOfTheWalkLeavesTheSameTrace)
{
    // N39 comes late in the walk (under N3), N13 early (under N1); N4 lies under N1, N7 under N2.
    const HandlerMove cases[] = {{"N39", "N4", "N121"}, {"N13", "N40", "N7"}, {"N39", "N7", "N4"}};
    for (const HandlerMove& c : cases)
    {
        SCOPED_TRACE(std::string(c.listener) + " reads " + c.readBefore + " and " + c.readAfter);
        ExpectSameTraces(
            [&](Scene& scene)
            {
                OnNamed(scene, c.listener,
                        [](Transform& t) {
                            AddComponentToGameObject(*t.GetGameObjectPtr(), ClassID::MeshFilter, nullptr,
                                                     nullptr);
                        });
                QuietStep(scene, "read all");
                s_HandlerScene = &scene;
                s_HandlerMove = c;
                ChangedHook() = [](Object* receiver)
                {
                    if (s_HandlerMove.listener == nullptr || NameOf(receiver) != s_HandlerMove.listener)
                        return;
                    Scene& scene = *s_HandlerScene;
                    const HandlerMove move = s_HandlerMove;
                    s_HandlerMove.listener = nullptr;
                    OnNamed(scene, move.readBefore,
                            [&](Transform& t) { scene.trace.push_back(MatrixText(t)); });
                    scene.T(0).SetLocalPosition(Vector3f(5, 0, 5));
                    OnNamed(scene, move.readAfter,
                            [&](Transform& t) { scene.trace.push_back(MatrixText(t)); });
                };
                Step(scene, "move root");
                ChangedHook() = nullptr;
                Step(scene, "read all");
            },
            &BuildQuiet);
    }
}
} // namespace
