#include "gd205/Pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gd205
{

#if defined(__SSE2__)
namespace
{

// Four pixels at once: s * a + d * (255 - a) per channel, rounded, with a
// holding each pixel's weight (0..255) in its 32-bit lane.
inline __m128i Blend4(__m128i s, __m128i d, __m128i a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16)); // weight in both 16-bit halves
    const __m128i alo = _mm_unpacklo_epi32(a2, a2), ahi = _mm_unpackhi_epi32(a2, a2);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), alo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, alo)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), ahi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, ahi)));
    lo = _mm_add_epi16(lo, half);
    hi = _mm_add_epi16(hi, half);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    return _mm_packus_epi16(lo, hi);
}

// Grey levels of four mask pixels, each in its 32-bit lane.
inline __m128i Grey4(__m128i m)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(m, 16), byte);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(m, 7), _mm_set1_epi32(0x1FE));
    const __m128i b = _mm_and_si128(m, byte);
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(r, g), _mm_add_epi32(b, _mm_set1_epi32(2))), 2);
}

inline __m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

} // namespace
#endif

inline void CopyRowImpl(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
#if defined(__SSE2__)
    // Sprite rows are short: a few vector moves beat a call into the C library.
    if (n <= 32)
    {
        if (n < 4)
        {
            for (int i = 0; i < n; ++i)
                d[i] = s[i];
            return;
        }
        // The last move may overlap the one before: same pixels, no tail loop.
        for (int i = 0; i + 4 < n; i += 4)
            Store(d + i, Load(s + i));
        Store(d + n - 4, Load(s + n - 4));
        return;
    }
#endif
    // Long rows: the C library's copy uses the widest vectors the machine has.
    std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
}

inline void KeyRowImpl(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key)
{
    // Branch-free select: the compiler turns this into vector compares and blends.
    for (int i = 0; i < n; ++i)
    {
        const uint32_t v = s[i];
        d[i] = v == key ? d[i] : v;
    }
}

inline void BlendRowImpl(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t a)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i av = _mm_set1_epi32(static_cast<int>(a));
    for (; i + 4 <= n; i += 4)
        Store(d + i, Blend4(Load(s + i), Load(d + i), av));
#endif
    for (; i < n; ++i)
        d[i] = Blend(s[i], d[i], a);
}

inline void KeyBlendRowImpl(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key,
                 uint32_t a)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i av = _mm_set1_epi32(static_cast<int>(a));
    const __m128i kv = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 4 <= n; i += 4)
    {
        const __m128i sv = Load(s + i), dv = Load(d + i);
        const __m128i keep = _mm_cmpeq_epi32(sv, kv); // key pixels keep the target
        const __m128i b = Blend4(sv, dv, av);
        Store(d + i, _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, b)));
    }
#endif
    for (; i < n; ++i)
    {
        const uint32_t v = s[i];
        const uint32_t b = Blend(v, d[i], a);
        d[i] = v == key ? d[i] : b;
    }
}

inline void MaskRowImpl(uint32_t* __restrict d, const uint32_t* __restrict s, const uint32_t* __restrict m,
             int n, uint32_t opacity)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i op = _mm_set1_epi32(static_cast<int>(opacity));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4)
    {
        __m128i a = Grey4(Load(m + i));
        if (opacity < 255)
        {
            // grey * opacity fits the low 16 bits of each lane; then round(x / 255).
            __m128i x = _mm_add_epi32(_mm_mullo_epi16(a, op), _mm_set1_epi32(128));
            a = _mm_srli_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), 8);
        }
        // Runs of fully transparent or fully opaque mask (most of a sprite) skip the arithmetic.
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
        if (none == 0xFFFF)
            continue;
        const __m128i sv = Load(s + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xFFFF)
        {
            Store(d + i, sv);
            continue;
        }
        Store(d + i, Blend4(sv, Load(d + i), a));
    }
#endif
    for (; i < n; ++i)
    {
        uint32_t a = Grey(m[i]);
        if (opacity < 255)
            a = Div255(a * opacity);
        if (a == 0)
            continue;
        d[i] = a == 255 ? s[i] : Blend(s[i], d[i], a);
    }
}

inline void FillRowImpl(uint32_t* d, int n, uint32_t color)
{
    std::fill(d, d + n, color);
}

inline void FillBlendRowImpl(uint32_t* d, int n, uint32_t color, uint32_t a)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i av = _mm_set1_epi32(static_cast<int>(a));
    const __m128i cv = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= n; i += 4)
        Store(d + i, Blend4(cv, Load(d + i), av));
#endif
    for (; i < n; ++i)
        d[i] = Blend(color, d[i], a);
}

// Whole rectangles: the row loop lives here, next to the row code, so the
// compiler keeps everything in registers.

void CopyRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h)
{
    for (int y = 0; y < h; ++y, d += dp, s += sp)
        CopyRowImpl(d, s, w);
}

void KeyRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t key)
{
    for (int y = 0; y < h; ++y, d += dp, s += sp)
        KeyRowImpl(d, s, w, key);
}

void BlendRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t a)
{
    for (int y = 0; y < h; ++y, d += dp, s += sp)
        BlendRowImpl(d, s, w, a);
}

void KeyBlendRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t key,
                  uint32_t a)
{
    for (int y = 0; y < h; ++y, d += dp, s += sp)
        KeyBlendRowImpl(d, s, w, key, a);
}

void MaskRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, const uint32_t* m, size_t mp,
              int w, int h, uint32_t opacity)
{
    for (int y = 0; y < h; ++y, d += dp, s += sp, m += mp)
        MaskRowImpl(d, s, m, w, opacity);
}

void FillRect(uint32_t* d, size_t dp, int w, int h, uint32_t color)
{
    for (int y = 0; y < h; ++y, d += dp)
        FillRowImpl(d, w, color);
}

void FillBlendRect(uint32_t* d, size_t dp, int w, int h, uint32_t color, uint32_t a)
{
    for (int y = 0; y < h; ++y, d += dp)
        FillBlendRowImpl(d, w, color, a);
}

bool ClipRect(const RECT* rect, LONG w, LONG h, RECT& out)
{
    if (!rect)
    {
        out = RECT{0, 0, w, h};
        return w > 0 && h > 0;
    }
    out.left = std::max<LONG>(rect->left, 0);
    out.top = std::max<LONG>(rect->top, 0);
    out.right = std::min<LONG>(rect->right, w);
    out.bottom = std::min<LONG>(rect->bottom, h);
    return out.left < out.right && out.top < out.bottom;
}

} // namespace gd205
