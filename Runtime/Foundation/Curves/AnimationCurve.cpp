/*
 * Evaluates curves made of keys ordered by time, as a cubic between the two keys around the
 * requested time. The miss functions find that segment, store its coefficients with the time range
 * they hold for in a cache, and evaluate from there; wrapped and clamped evaluation have a cache
 * each. The searches depend on ascending key times, so adding, replacing and reading keys puts
 * them in order. Keys can also be borrowed from a resource image, in which case members that
 * change them first copy them or drop the view. Changed keys make the cached coefficients stale,
 * so each such member also invalidates the cache.
 */
#include "Runtime/Foundation/Curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

template <class T> using C = curve_detail::Components<T>;

// Keys are ordered by time; the sort is stable so equal times keep their stored order.
template <class Key> bool KeyTimeLess(const Key& a, const Key& b)
{
    return a.time < b.time;
}

template <class T> void SetConstant(CurveSegmentCache<T>& cache, const T& value)
{
    // Only the constant term remains, so the cubic gives value at every finite time.
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = curve_detail::Zero<T>();
    cache.coeff[3] = value;
}

// Cubic coefficients of one component; false when the segment is stepped in this component.
bool FillComponent(float dx, float lhsValue, float rhsValue, float lhsOut, float rhsIn, float out[4])
{
    // Turns two values and two slopes into a cubic in the time since the left key, highest power
    // first. With dx 2, values 1 and 5 and zero slopes, dy is 4 and k is 0.25, giving -1, 3, 0, 1:
    // at time 1 that is -1 + 3 + 1 = 3, and at time 2 it is -8 + 12 + 1 = 5, the right value.
    const float dy = rhsValue - lhsValue;
    const float a = dx * lhsOut;
    const float b = dx * rhsIn;
    const float k = 1.0f / (dx * dx);
    out[0] = k * (a + b - dy - dy) / dx;
    out[1] = k * (dy + dy + dy - a - a - b);
    out[2] = lhsOut;
    out[3] = lhsValue;
    // Positive infinity in either slope marks a step. The coefficients above are then not finite,
    // so the caller must replace them when this gives false.
    return !(lhsOut == kInfinity || rhsIn == kInfinity);
}
} // namespace

template <class T> void AnimationCurveTpl<T>::OwnKeys()
{
    if (m_Curve.owns_data())
        return;
    // The copy keeps the array's label. After the swap the local array holds the borrowed view,
    // and its destructor frees nothing it does not own.
    KeyArray owned(m_Curve.get_memory_label());
    owned.assign(m_Curve.begin(), m_Curve.end());
    m_Curve.swap(owned);
}

template <class T> bool AnimationCurveTpl<T>::KeysAreOrdered(const Key* keys, size_t count)
{
    // One branch-free look at every key (a comparison with a NaN time is false).
    bool ordered = count == 0 || !std::isnan(keys[0].time);
    // Starts at the second key, which is why the first has its own NaN test above: a single NaN
    // key would otherwise pass. Equal times count as ordered.
    for (size_t i = 1; i < count; ++i)
        ordered &= keys[i].time >= keys[i - 1].time;
    return ordered;
}

template <class T> int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    // Comes before the search so that the iterator found below points into the storage that is
    // then changed.
    OwnKeys();
    InvalidateCache();
    // A key without a time cannot be ordered; it would break every later search.
    if (std::isnan(key.time))
        return -1;
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key,
                               [](const Key& a, const Key& b) { return a.time < b.time; });
    // A time already taken keeps its old key and gives -1. Otherwise the result is the new key's
    // index: adding time 2 to keys at 0, 1 and 3 gives 2.
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = int(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

template <class T> void AnimationCurveTpl<T>::Assign(const Key* keys, size_t count)
{
    // A borrowed view is dropped, not copied as OwnKeys would do, since its keys are about to be
    // replaced. The old keys go before the new ones are read, so keys must not point into this
    // curve.
    if (!m_Curve.owns_data())
        m_Curve.clear_dealloc();
    m_Curve.clear();
    m_Curve.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_Curve.push_back(keys[i]);
    // Drops keys with a NaN time and keeps the given order of equal times; SetKeys does neither.
    SortKeysAfterRead();
    InvalidateCache();
}

template <class Key> void SortKeyframesByTime(Key* first, Key* last)
{
    // NaN times sort after all numbers: 3, NaN, 1 becomes 1, 3, NaN. A plain comparison would make
    // NaN equivalent to every time, which is not the strict weak ordering std::sort requires. Keys
    // with equal times may change places.
    std::sort(first, last,
              [](const Key& a, const Key& b)
              {
                  if (std::isnan(a.time))
                      return false;
                  return std::isnan(b.time) || a.time < b.time;
              });
}

template <class T> void AnimationCurveTpl<T>::SetKeys(const Key* keys, size_t count)
{
    if (!m_Curve.owns_data())
        m_Curve.clear_dealloc();
    // All count keys are kept, those with a NaN time too; the sort below moves these to the end.
    m_Curve.assign(keys, keys + count);
    InvalidateCache();
    SortKeyframesByTime(m_Curve.begin(), m_Curve.end());
    InvalidateCache();
}

// Gives one key the same slope on both sides, taken from its neighbours. An end key has one
// neighbour and ignores weight. In between, weight 0 averages the two slopes, 1 takes only the
// left and -1 only the right. With slope 2 on the left and 0 on the right, weight 0.5 gives 0.75 *
// 2 + 0.25 * 0 = 1.5.
template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float weight) requires std::is_same_v<T, float>
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    OwnKeys();
    // Taken after OwnKeys, which may move the keys to new storage.
    const Key* keys = m_Curve.data();
    // Keys closer than this in time (or at a NaN time) have no usable slope between them.
    auto slope = [keys](int left, int right)
    {
        const float dt = keys[right].time - keys[left].time;
        return std::fabs(dt) > 0.00001f ? (keys[right].value - keys[left].value) / dt : 0.0f;
    };
    float result;
    if (index == 0)
        result = slope(0, 1);
    else if (index == n - 1)
        result = slope(n - 2, n - 1);
    else
        result = (1.0f + weight) * 0.5f * slope(index - 1, index) +
                 (1.0f - weight) * 0.5f * slope(index, index + 1);
    Key& key = m_Curve[size_t(index)];
    // An infinite slope that made a step at this key is overwritten as well.
    key.inSlope = result;
    key.outSlope = result;
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::RemoveKey(int index)
{
    // Checked before OwnKeys, so a bad index does not cost a copy of borrowed keys.
    if (index < 0 || size_t(index) >= m_Curve.size())
        return;
    OwnKeys();
    m_Curve.erase(m_Curve.begin() + index);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::GetRange(float& begin, float& end) const
{
    if (m_Curve.empty())
    {
        // An empty curve gives an inverted range, so merging it into another by minimum and
        // maximum leaves the other unchanged.
        begin = kInfinity;
        end = -kInfinity;
        return;
    }
    begin = m_Curve.front().time;
    end = m_Curve.back().time;
}

template <class T> void AnimationCurveTpl<T>::ScaleKeyTimes(float factor)
{
    OwnKeys();
    for (Key& key : m_Curve)
    {
        // Slopes are value per time, so they shrink as times grow: with factor 2, a key at time 3
        // with slope 4 moves to time 6 with slope 2 and the shape is kept. The factor must be
        // positive, since a negative one would reverse the order that the searches need.
        key.time *= factor;
        for (int i = 0; i < C<T>::kCount; ++i)
        {
            C<T>::Get(key.inSlope, i) /= factor;
            C<T>::Get(key.outSlope, i) /= factor;
        }
    }
    InvalidateCache();
}

// Finds the keys around t, with lhs at or before it and rhs after it; at or past the last key both
// are the last key. cachedIndex is a hint from the previous search, and one outside the keys is
// ignored. The curve must have at least one key.
template <class T> void AnimationCurveTpl<T>::FindSegment(float t, int cachedIndex, int& lhs, int& rhs) const
{
    const int n = int(m_Curve.size());
    const Key* keys = m_Curve.data();
    if (cachedIndex >= 0 && cachedIndex < n)
    {
        if (t > keys[cachedIndex].time)
        {
            // Tries the next three keys for the first one later than t. With keys at 0, 1, 2, 3,
            // 4, hint 1 and t 2.5, key 2 is not later but key 3 is, so the segment is 2 to 3.
            for (int i = 0; i < 3; ++i)
            {
                const int c = cachedIndex + i + 1;
                if (c < n && t < keys[c].time)
                {
                    lhs = c - 1;
                    rhs = std::min(c, n - 1);
                    return;
                }
            }
        }
        else
        {
            // Looks back from the hinted key for the first one at or before t; the hinted key
            // itself fits only when t equals its time.
            for (int i = 0; i < 3; ++i)
            {
                const int j = cachedIndex - i;
                if (j >= 0 && t >= keys[j].time)
                {
                    lhs = j;
                    rhs = std::min(j + 1, n - 1);
                    return;
                }
            }
        }
    }
    // The first key strictly later than t, so a time exactly on a key starts the segment to its
    // right: keys at 0, 1, 2 and t 1 give f = 2, hence lhs 1 and rhs 2.
    const Key* upper =
        std::upper_bound(keys, keys + n, t, [](float value, const Key& key) { return value < key.time; });
    const int f = int(upper - keys);
    // A time before the first key (only reachable through float rounding of a wrapped time) uses the
    // first segment rather than a key before the array.
    lhs = std::max(f - 1, 0);
    // The outer limit covers a single key, where both indices become 0, and times from the last
    // key on.
    rhs = std::min(std::max(f, 1), n - 1);
}

template <class T>
void AnimationCurveTpl<T>::FillSegmentCache(Cache& target, int lhs, int rhs, float timeOffset) const
{
    const Key& left = m_Curve[size_t(lhs)];
    const Key& right = m_Curve[size_t(rhs)];
    // Only the range is shifted by timeOffset. The coefficients count time from the left key, so
    // they fit any repetition unchanged.
    target.time = left.time + timeOffset;
    target.timeEnd = right.time + timeOffset;
    target.index = lhs;

    float dx = right.time - left.time;
    // Keeps the divisions in FillComponent finite when both keys share a time or are the same key.
    // The cached range above keeps the real key times.
    if (dx < 0.0001f)
        dx = 0.0001f;

    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        // One stepped component holds the whole rotation at the left key, because a mix of held
        // and interpolated components would not be a meaningful rotation. Other value types step
        // each component separately.
        bool stepped = false;
        for (int i = 0; i < C<T>::kCount; ++i)
        {
            float out[4];
            if (!FillComponent(dx, left.value[i], right.value[i], left.outSlope[i], right.inSlope[i], out))
                stepped = true;
            for (int k = 0; k < 4; ++k)
                target.coeff[k][i] = out[k];
        }
        if (stepped)
            SetConstant(target, left.value);
    }
    else
    {
        for (int i = 0; i < C<T>::kCount; ++i)
        {
            float out[4];
            if (!FillComponent(dx, C<T>::Get(left.value, i), C<T>::Get(right.value, i),
                               C<T>::Get(left.outSlope, i), C<T>::Get(right.inSlope, i), out))
            {
                out[0] = out[1] = out[2] = 0.0f;
                out[3] = C<T>::Get(left.value, i);
            }
            for (int k = 0; k < 4; ++k)
                C<T>::Get(target.coeff[k], i) = out[k];
        }
    }
}

// Brings t into the range of the keys. Times from begin to end, both included, come back
// unchanged, and so does NaN, which fails both comparisons. The curve must not be empty.
template <class T> float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    int32_t mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    const float length = end - begin;
    // A zero-length range has nothing to repeat: it clamps.
    if (mode == kWrapClamp || !(length > 0.0f))
        return t < begin ? begin : end;
    // An infinite time has no place in a repetition: it holds the end on its side.
    if (std::isinf(t))
        return t < begin ? begin : end;
    const float d = t - begin;
    if (mode == kWrapPingPong)
    {
        // One period runs forward and back. With begin 0 and length 2, t 3 gives m = 3 and 2 - |3
        // - 2| = 1 on the way back, and t 5 gives m = 1 and again 1, now going forward.
        const float doubled = length * 2.0f;
        const float m = d - doubled * std::floor(d / doubled);
        return begin + (length - std::fabs(m - length));
    }
    // floor, unlike truncation, also works before the range: from 1 to 3, t 0.5 gives d = -0.5,
    // floor(-0.25) = -1, and so 1 + 1.5 = 2.5.
    return begin + (d - length * std::floor(d / length));
}

template <class T>
float AnimationCurveTpl<T>::EvaluateUncached(float t) const requires std::is_same_v<T, float>
{
    const float w = WrapTime(t);
    int lhsIndex, rhsIndex;
    // The cache serves only as a search hint here and is left as it was.
    FindSegment(w, cache.index, lhsIndex, rhsIndex);
    const Key& lhs = m_Curve[size_t(lhsIndex)];
    const Key& rhs = m_Curve[size_t(rhsIndex)];

    const float dx = rhs.time - lhs.time;
    float s, m0, m1;
    // Equal times leave nothing to divide by; s = 0 makes the result the left value.
    if (dx == 0.0f)
    {
        s = 0.0f;
        m0 = m1 = 0.0f;
    }
    else
    {
        s = (w - lhs.time) / dx;
        m0 = dx * lhs.outSlope;
        m1 = dx * rhs.inSlope;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite form over s from 0 to 1: at 0 only the left value has weight, at 1 only the right.
    // With values 0 and 10, zero slopes and s = 0.25, the right weight is 0.1875 - 0.03125 =
    // 0.15625 and the result 1.5625.
    float value = lhs.value * (2.0f * s3 - 3.0f * s2 + 1.0f) + m0 * (s3 - 2.0f * s2 + s) + m1 * (s3 - s2) +
                  rhs.value * (3.0f * s2 - 2.0f * s3);
    // Applied after the formula, since an infinite slope can make it NaN, for example infinity
    // times zero at s = 0.
    if (lhs.outSlope == kInfinity || rhs.inSlope == kInfinity)
        value = lhs.value;
    return value;
}

template <class T> float AnimationCurveTpl<T>::EvaluateMiss(float t) requires std::is_same_v<T, float>
{
    const size_t n = m_Curve.size();
    if (n == 0)
        return 0.0f;
    // A single key gives its value at any time, whatever the wrap modes. NaN is caught here
    // because it would fail both comparisons below and be treated as a time before the curve.
    if (n == 1 || std::isnan(t))
        return m_Curve.front().value;

    // An infinite time has no place in a repetition: it holds the end key on its side, uncached so that
    // the cache keeps following the wrap mode.
    if (std::isinf(t))
        return t < 0.0f ? m_Curve.front().value : m_Curve.back().value;

    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    const float length = end - begin;
    int32_t mode;
    // The end time itself counts as past the curve. With repeat over 0 to 2, t 2 wraps to 0 and
    // gives the first key's value; with clamp or ping-pong it gives the last key's.
    if (t >= end)
    {
        mode = m_PostInfinity;
        if (mode == kWrapClamp || !(length > 0.0f))
        {
            // The held value is valid for all later times, so the range is left open at the top.
            cache.time = end;
            cache.timeEnd = kInfinity;
            SetConstant(cache, m_Curve.back().value);
            return cache.EvaluateAt(t);
        }
        // In the backward half of a ping-pong, curve time falls as t rises, which a cached cubic
        // in forward time cannot express.
        if (mode == kWrapPingPong)
            return EvaluateUncached(t);
    }
    else if (t >= begin)
    {
        int lhs, rhs;
        FindSegment(t, cache.index, lhs, rhs);
        FillSegmentCache(cache, lhs, rhs, 0.0f);
        return cache.EvaluateAt(t);
    }
    else
    {
        mode = m_PreInfinity;
        if (mode == kWrapClamp || !(length > 0.0f))
        {
            // The cached range starts a fixed distance before t, not at minus infinity, because an
            // infinite start would turn the cubic's zero terms into NaN.
            cache.time = t - 1000.0f;
            cache.timeEnd = begin;
            SetConstant(cache, m_Curve.front().value);
            return m_Curve.front().value;
        }
        if (mode == kWrapPingPong)
            return EvaluateUncached(t);
    }

    // Repeat: the cached range is the segment's range shifted into the repetition that contains t.
    const float d = t - begin;
    const float w = begin + (d - length * std::floor(d / length));
    int lhs, rhs;
    FindSegment(w, cache.index, lhs, rhs);
    // With keys at 0 and 2 and t 5, w is 1 and the shift is 4, so the segment is cached as 4 to 6
    // and holds for other times in that repetition.
    FillSegmentCache(cache, lhs, rhs, t - w);
    return cache.EvaluateAt(t);
}

// Ignores both wrap modes: outside the keys it holds the nearest end key. It fills clampCache
// only, so clamped and wrapped evaluation do not overwrite each other's range.
template <class T> T AnimationCurveTpl<T>::EvaluateClampMiss(float t)
{
    const size_t n = m_Curve.size();
    if (n == 0)
        return curve_detail::Zero<T>();
    if (std::isnan(t))
        return m_Curve.front().value;
    // The held cubic of an infinite time would multiply zero by infinity.
    if (std::isinf(t))
        return t < 0.0f ? m_Curve.front().value : m_Curve.back().value;

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    // A time equal to the last key goes to the segment branch, where both indices are the last key
    // and the cubic starts at its value.
    if (t > last)
    {
        clampCache.time = last;
        clampCache.timeEnd = kInfinity;
        SetConstant(clampCache, m_Curve.back().value);
    }
    else if (t < first)
    {
        clampCache.time = t - 1000.0f;
        clampCache.timeEnd = first;
        SetConstant(clampCache, m_Curve.front().value);
    }
    else
    {
        int lhs, rhs;
        FindSegment(t, clampCache.index, lhs, rhs);
        FillSegmentCache(clampCache, lhs, rhs, 0.0f);
    }
    return clampCache.EvaluateAt(t);
}

template <class T> void AnimationCurveTpl<T>::SortKeysAfterRead()
{
    // Stored keys are nearly always in order and without NaN: one look at every key tells, and only a
    // curve that fails it is repaired (in storage of its own).
    const size_t count = m_Curve.size();
    if (KeysAreOrdered(m_Curve.data(), count))
        return;
    OwnKeys();
    // Compacts in place: kept never runs ahead of i, so no key is overwritten before it has been
    // read.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!std::isnan(m_Curve[i].time))
            m_Curve[kept++] = m_Curve[i];
    if (kept != count)
    {
        ErrorFormat("AnimationCurve: %d keys with a time that is not a number were dropped",
                    int(count - kept));
        m_Curve.erase(m_Curve.begin() + kept, m_Curve.end());
    }
    // Runs after the NaN times are gone, as they would break the comparison's ordering. The check
    // spares a sort when dropping them was the only repair needed.
    if (!std::is_sorted(m_Curve.begin(), m_Curve.end(), KeyTimeLess<Key>))
        std::stable_sort(m_Curve.begin(), m_Curve.end(), KeyTimeLess<Key>);
}

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsReading())
    {
        // The keys move as one block of 16, 40 or 52 bytes per key.
        int32_t count = 0;
        // Borrowed keys are never read into: the curve takes storage of its own first.
        if (!m_Curve.owns_data())
            m_Curve.clear_dealloc();
        if (transfer.GetCachedReader().HasPendingResourceImage())
        {
            const void* source = transfer.ReadResourceImageArray(count, sizeof(Key));
            // Keys are borrowed only when they can be used as they lie: aligned for Key and
            // already in order. The image memory then has to outlive the curve's use of it.
            const bool aligned = reinterpret_cast<uintptr_t>(source) % alignof(Key) == 0;
            if (source == nullptr || count <= 0)
                m_Curve.resize(0);
            else if (aligned && KeysAreOrdered(static_cast<const Key*>(source), size_t(count)))
                m_Curve.assign_external(static_cast<Key*>(const_cast<void*>(source)), size_t(count));
            else
            {
                // Misaligned or unordered keys are copied, as memcpy has no alignment needs, and
                // SortKeysAfterRead below repairs the order in the curve's own storage.
                m_Curve.resize(size_t(count));
                std::memcpy(static_cast<void*>(m_Curve.data()), source, size_t(count) * sizeof(Key));
            }
        }
        else if (transfer.ReadArrayCount(count, sizeof(Key)))
        {
            m_Curve.resize(size_t(count));
            if (count > 0)
                transfer.ReadDirect(m_Curve.data(), size_t(count) * sizeof(Key));
        }
        else
        {
            // A failed count leaves an empty curve instead of the keys it had before.
            m_Curve.resize(0);
        }
    }
    else
    {
        transfer.Transfer(m_Curve, "m_Curve", kMetaHidden);
    }
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaHidden);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaHidden);
    if constexpr (TransferFunction::IsReading())
    {
        // Keys borrowed from a resource image were borrowed because they are in order already.
        if (m_Curve.owns_data())
            SortKeysAfterRead();
        InvalidateCache();
    }
}

// Reading copies or borrows keys as raw memory, so padding or an added field in a key would no
// longer match the stored bytes.
static_assert(sizeof(Keyframe) == 16, "float keys are stored as one block of four floats");
static_assert(sizeof(KeyframeVec3) == 40 && sizeof(KeyframeQuat) == 52, "keys are packed floats");

template class AnimationCurveTpl<float>;
template void SortKeyframesByTime(Keyframe*, Keyframe*);

// The vector and rotation curves lack the float-only members: they are instantiated member by member, so
// no compiler is asked to instantiate a member whose constraint fails.
#define KAVRA_INSTANTIATE_CURVE_MEMBERS(T)                                                                   \
    template int AnimationCurveTpl<T>::AddKey(const Key&);                                                   \
    template void AnimationCurveTpl<T>::Assign(const Key*, size_t);                                          \
    template void AnimationCurveTpl<T>::SetKeys(const Key*, size_t);                                         \
    template void SortKeyframesByTime(KeyframeTpl<T>*, KeyframeTpl<T>*);                                     \
    template void AnimationCurveTpl<T>::RemoveKey(int);                                                      \
    template void AnimationCurveTpl<T>::GetRange(float&, float&) const;                                      \
    template void AnimationCurveTpl<T>::ScaleKeyTimes(float);                                                \
    template void AnimationCurveTpl<T>::FindSegment(float, int, int&, int&) const;                           \
    template void AnimationCurveTpl<T>::FillSegmentCache(Cache&, int, int, float) const;                     \
    template float AnimationCurveTpl<T>::WrapTime(float) const;                                              \
    template T AnimationCurveTpl<T>::EvaluateClampMiss(float);                                               \
    template void AnimationCurveTpl<T>::SortKeysAfterRead();                                                 \
    template bool AnimationCurveTpl<T>::KeysAreOrdered(const Key*, size_t);                                  \
    template void AnimationCurveTpl<T>::OwnKeys();

KAVRA_INSTANTIATE_CURVE_MEMBERS(Vector3f)
KAVRA_INSTANTIATE_CURVE_MEMBERS(Quaternionf)
#undef KAVRA_INSTANTIATE_CURVE_MEMBERS

template void AnimationCurveTpl<float>::Transfer(BinaryWriteTransfer&);
// Transfer is a member template, which instantiating the class does not cover. Its body is in this
// source file, so each pair of value type and transfer type used elsewhere needs a line here to
// link.
template void AnimationCurveTpl<float>::Transfer(BinaryReadTransfer&);
template void AnimationCurveTpl<float>::Transfer(RemapPPtrTransfer&);
template void AnimationCurveTpl<float>::Transfer(TypeTreeBuildTransfer&);
template void AnimationCurveTpl<Vector3f>::Transfer(BinaryWriteTransfer&);
template void AnimationCurveTpl<Vector3f>::Transfer(BinaryReadTransfer&);
template void AnimationCurveTpl<Vector3f>::Transfer(RemapPPtrTransfer&);
template void AnimationCurveTpl<Vector3f>::Transfer(TypeTreeBuildTransfer&);
template void AnimationCurveTpl<Quaternionf>::Transfer(BinaryWriteTransfer&);
template void AnimationCurveTpl<Quaternionf>::Transfer(BinaryReadTransfer&);
template void AnimationCurveTpl<Quaternionf>::Transfer(RemapPPtrTransfer&);
template void AnimationCurveTpl<Quaternionf>::Transfer(TypeTreeBuildTransfer&);
