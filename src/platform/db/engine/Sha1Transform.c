/* SHA-1 block function of the database engine, with the processor's SHA instructions.
 *
 * Every page of our files carries an HMAC-SHA1 and the key is derived with 64,000 rounds of
 * PBKDF2-HMAC-SHA1, so SHA-1 is most of the time the engine spends reading a project. The
 * engine's own block function is portable C; this file is pasted into the engine's source at
 * build time (cmake/LumoraSqlite.cmake) in place of that function's head: it defines
 * sha1_transform, which uses the SHA extensions where the processor has them and the engine's
 * portable function, renamed sha1_transform_portable, everywhere else. The two give the same
 * digest (every keyed file opens only when they do).
 */

static void sha1_transform_portable(sha1_ctx *context, const uint8_t buffer[64]);

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>

/* One 64-byte block into the state h[0..4] with the SHA extensions. */
__attribute__((target("sha,sse4.1,ssse3")))
static void sha1_transform_sha_ni(uint32_t h[5], const uint8_t data[64])
{
  /* Bytes reversed within the 16: big-endian words, word 0 in the highest lane. */
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)h), 0x1B);
  const __m128i abcdSaved = abcd;
  const __m128i eSaved = _mm_set_epi32((int)h[4], 0, 0, 0);
  __m128i msg[4];
  __m128i previous; /* abcd before the latest four rounds: its A is the next E */
  __m128i e;
  int g;

  for (g = 0; g < 4; ++g)
    msg[g] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(data + 16 * g)), reverse);

  /* Rounds 0-3: E plus the first four words. */
  e = _mm_add_epi32(eSaved, msg[0]);
  previous = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e, 0);

  /* Rounds 4-79, four at a time; words 16-79 from the schedule
   * W[t] = rol1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]). */
  for (g = 1; g < 20; ++g) {
    if (g >= 4) {
      __m128i w = _mm_sha1msg1_epu32(msg[g & 3], msg[(g + 1) & 3]);
      w = _mm_xor_si128(w, msg[(g + 2) & 3]);
      msg[g & 3] = _mm_sha1msg2_epu32(w, msg[(g + 3) & 3]);
    }
    e = _mm_sha1nexte_epu32(previous, msg[g & 3]);
    previous = abcd;
    switch (g / 5) {
    case 0: abcd = _mm_sha1rnds4_epu32(abcd, e, 0); break;
    case 1: abcd = _mm_sha1rnds4_epu32(abcd, e, 1); break;
    case 2: abcd = _mm_sha1rnds4_epu32(abcd, e, 2); break;
    default: abcd = _mm_sha1rnds4_epu32(abcd, e, 3); break;
    }
  }

  /* Add the block's result to the state. */
  e = _mm_sha1nexte_epu32(previous, eSaved);
  abcd = _mm_add_epi32(abcd, abcdSaved);
  _mm_storeu_si128((__m128i *)h, _mm_shuffle_epi32(abcd, 0x1B));
  h[4] = (uint32_t)_mm_extract_epi32(e, 3);
}

/* 1 when the processor has the SHA extensions with SSSE3 and SSE4.1, 0 when not. */
static int sha1_has_sha_ni(void)
{
  static volatile int known = -1;
  if (known < 0) {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    int yes = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 9)) && (c & (1u << 19))) {
      unsigned int a7 = 0, b7 = 0, c7 = 0, d7 = 0;
      if (__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7) && (b7 & (1u << 29)))
        yes = 1;
    }
    known = yes;
  }
  return known;
}

SQLITE_PRIVATE
void sha1_transform(sha1_ctx *context, const uint8_t buffer[64])
{
  if (sha1_has_sha_ni())
    sha1_transform_sha_ni(context->h, buffer);
  else
    sha1_transform_portable(context, buffer);
}
#else
SQLITE_PRIVATE
void sha1_transform(sha1_ctx *context, const uint8_t buffer[64])
{
  sha1_transform_portable(context, buffer);
}
#endif

static void sha1_transform_portable(sha1_ctx *context, const uint8_t buffer[64])
