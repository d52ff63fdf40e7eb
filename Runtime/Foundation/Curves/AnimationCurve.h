#pragma once

// Keyed curves evaluated as cubic Hermite splines between neighbouring keys. AnimationCurve (float values)
// has wrap modes on both sides and a stored form; AnimationCurveVec3 and AnimationCurveQuat share the key
// search and the segment cache component by component and evaluate with clamping only.
//
// Each curve memoises the cubic of the last segment it evaluated: repeated evaluation at nearby times
// costs one range test and a Horner polynomial. Evaluation writes the caches, so one curve must not be
// evaluated from two threads at once.

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Serialize/SerializeTraits.h"

namespace curve_detail
{
template <class T> struct Components;
template <> struct Components<float>
{
    static constexpr int kCount = 1;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};
template <> struct Components<Vector3f>
{
    static constexpr int kCount = 3;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};
template <> struct Components<Quaternionf>
{
    static constexpr int kCount = 4;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

template <class T> T Zero()
{
    T v{};
    for (int i = 0; i < Components<T>::kCount; ++i)
        Components<T>::Get(v, i) = 0.0f;
    return v;
}
} // namespace curve_detail

// A slope of exactly +inf marks a stepped key: a segment leaving a key whose outSlope is +inf, or
// entering one whose inSlope is +inf, holds the left key's value.
template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl()
        : time(0.0f), value(curve_detail::Zero<T>()), inSlope(curve_detail::Zero<T>()),
          outSlope(curve_detail::Zero<T>())
    {
    }
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(curve_detail::Zero<T>()), outSlope(curve_detail::Zero<T>())
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4 + 3 * sizeof(T);

    // time, value, inSlope, outSlope: 4, 10 or 13 floats.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVec3 = KeyframeTpl<Vector3f>;
using KeyframeQuat = KeyframeTpl<Quaternionf>;

// Orders keys by ascending time, not stably: keys of equal time end in no particular order. A NaN time
// sorts after every number (all NaN times are equal), so that any key array is in a strict weak order.
template <class Key> void SortKeyframesByTime(Key* first, Key* last);

// The segment's value at time + dt is ((coeff[0] dt + coeff[1]) dt + coeff[2]) dt + coeff[3]; valid for
// time <= t < timeEnd. Invalid: index 0 and time +inf, which no finite t hits.
template <class T> struct CurveSegmentCache
{
    int32_t index = 0;
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = 0.0f;
    T coeff[4] = {};

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
    bool Hits(float t) const { return time <= t && t < timeEnd; }
    T EvaluateAt(float t) const
    {
        const float dt = t - time;
        T result;
        for (int i = 0; i < curve_detail::Components<T>::kCount; ++i)
        {
            using C = curve_detail::Components<T>;
            C::Get(result, i) =
                ((C::Get(coeff[0], i) * dt + C::Get(coeff[1], i)) * dt + C::Get(coeff[2], i)) * dt +
                C::Get(coeff[3], i);
        }
        return result;
    }
};

// Wrap modes of the sides outside the key range; any other value behaves as repeat.
enum CurveWrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

template <class T> class AnimationCurveTpl
{
public:
    using Key = KeyframeTpl<T>;
    using Cache = CurveSegmentCache<T>;
    using KeyArray = DynamicArray<Key>;

    // No keys, both caches invalid, both wrap modes clamp.
    AnimationCurveTpl() : m_Curve(kMemDynamicArray), m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp) {}

    void InvalidateCache()
    {
        cache.Invalidate();
        clampCache.Invalidate();
    }

    // Inserts the key in time order and returns its index; -1 (keys unchanged) when a key already has
    // that time or the time is NaN.
    int AddKey(const Key& key);
    // Replaces every key (sorted by time here) and invalidates the caches.
    void Assign(const Key* keys, size_t count);
    // Replaces every key with a copy of keys[0, count), sorted by time with SortKeyframesByTime: keys of
    // equal time are kept and NaN times go last. Invalidates the caches.
    void SetKeys(const Key* keys, size_t count);
    // Gives key index one slope as both tangents: at the first and last key the slope to the neighbour, in
    // between the left and right slopes mixed by weight ((1 + weight) / 2 of the left, (1 - weight) / 2 of
    // the right; 0 averages them). A neighbour whose time is within 0.00001 (or NaN) counts as slope 0.
    // Nothing with fewer than two keys or an index outside [0, key count). Invalidates the caches.
    void SmoothTangents(int index, float weight) requires std::is_same_v<T, float>;
    // Removes the key at index; out-of-range indices do nothing.
    void RemoveKey(int index);
    const KeyArray& GetKeys() const { return m_Curve; }
    int GetKeyCount() const { return int(m_Curve.size()); }
    const Key& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // In-place edit: the caller keeps the keys sorted and calls InvalidateCache afterwards. Keys borrowed
    // from a resource image become the curve's own first.
    Key& GetKey(int index)
    {
        OwnKeys();
        return m_Curve[size_t(index)];
    }
    // True while the keys are the ones of a resource image, read in place (not copied, not owned).
    bool KeysAreBorrowed() const { return !m_Curve.owns_data(); }

    // (first key time, last key time), or (+inf, -inf) without keys.
    void GetRange(float& begin, float& end) const;

    // Multiplies every key time by factor and divides the slopes by it.
    void ScaleKeyTimes(float factor);

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode)
    {
        m_PreInfinity = mode;
        InvalidateCache();
    }
    void SetPostInfinity(int32_t mode)
    {
        m_PostInfinity = mode;
        InvalidateCache();
    }

    // Value at t with the wrap modes (float curves). No keys: 0; one key: its value; NaN t: the first
    // value; an infinite t holds the end key on its side whatever the wrap mode.
    float Evaluate(float t) requires std::is_same_v<T, float>
    {
        if (cache.Hits(t))
            return cache.EvaluateAt(t);
        return EvaluateMiss(t);
    }

    // Value at t held at the first and last key outside the key range. No keys: zero; NaN t: the first
    // value; an infinite t: the end key on its side. Quaternions are not normalised.
    T EvaluateClamp(float t)
    {
        if (clampCache.Hits(t))
            return clampCache.EvaluateAt(t);
        return EvaluateClampMiss(t);
    }

    // The internal steps, exposed for tests.
    float EvaluateUncached(float t) const requires std::is_same_v<T, float>;
    float WrapTime(float t) const;
    // (lhs, rhs) key indices around t; tries up to three neighbours of cachedIndex in the direction of
    // travel before bisecting. For times within [first, last]; at the last key time gives (n-1, n-1).
    void FindSegment(float t, int cachedIndex, int& lhs, int& rhs) const;
    void FillSegmentCache(Cache& target, int lhs, int rhs, float timeOffset) const;

    // Stored form: key count, keys (4, 10 or 13 floats each, read as one block), m_PreInfinity,
    // m_PostInfinity. Reading sorts the keys by time (stored data need not be sorted), drops keys whose
    // time is NaN with an error, and invalidates the caches. From a resource image (count, then the keys'
    // unsigned 32-bit offset in the image) keys already in order, without NaN times and aligned are used
    // where they lie, unowned: the image is shared and never written, so any edit copies them first; keys
    // that need repair are copied into storage of the curve's own and repaired there.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;

    Cache cache;
    Cache clampCache;

private:
    float EvaluateMiss(float t) requires std::is_same_v<T, float>;
    T EvaluateClampMiss(float t);
    void SortKeysAfterRead();
    // Ascending times and no NaN time.
    static bool KeysAreOrdered(const Key* keys, size_t count);
    // Borrowed keys become a copy of the curve's own (before any write to them).
    void OwnKeys();

    KeyArray m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

// The vector and rotation curves' out-of-line members are instantiated in AnimationCurve.cpp; their inline
// members are instantiated where used.
extern template class AnimationCurveTpl<float>;
