/* The derived page keys of the database engine, kept for the life of the process.
 *
 * Every connection to a keyed file derives its page key from the password and the file's
 * 16-byte salt with 64,000 rounds of PBKDF2-HMAC-SHA1: about 20 ms of CPU, and an open, a save
 * or a check connects to the same few files (the project, its working copy, the template
 * library) several times. The result depends only on the password, the salt, the rounds and
 * the key length, so it is kept here and a later connection with the same four takes it
 * instead of deriving it again. The keys written and read are the ones the engine derives:
 * the first derivation of each is the engine's own function, and every file stays as it was.
 *
 * This file is pasted into the engine's source at build time (cmake/LumoraSqlite.cmake) in
 * front of the SQLCipher scheme's key function, whose password-to-key call it takes over. The
 * cache is small and bounded; its entries are wiped when they are replaced. A password longer
 * than an entry holds is derived every time.
 */

#define LUMORA_KEY_CACHE_ENTRIES 16
#define LUMORA_KEY_CACHE_PASSWORD 256
#define LUMORA_KEY_CACHE_SALT 16
#define LUMORA_KEY_CACHE_KEY 64

typedef struct LumoraKeyCacheEntry {
  int used;
  uint32_t iterations;
  size_t passwordLength;
  size_t keyLength;
  uint8_t password[LUMORA_KEY_CACHE_PASSWORD];
  uint8_t salt[LUMORA_KEY_CACHE_SALT];
  uint8_t key[LUMORA_KEY_CACHE_KEY];
} LumoraKeyCacheEntry;

static LumoraKeyCacheEntry lumoraKeyCache[LUMORA_KEY_CACHE_ENTRIES];
static int lumoraKeyCacheNext = 0;     /* the entry replaced next when all are used */
static int lumoraKeyDerivationCount = 0; /* derivations made (cache misses), for the tests */

static sqlite3_mutex *lumora_key_cache_mutex(void)
{
  return sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_APP3);
}

static int lumora_key_cache_matches(const LumoraKeyCacheEntry *e, const uint8_t *pw, size_t npw,
                                    const uint8_t *salt, uint32_t iterations, size_t nout)
{
  return e->used && e->iterations == iterations && e->passwordLength == npw
         && e->keyLength == nout && memcmp(e->password, pw, npw) == 0
         && memcmp(e->salt, salt, LUMORA_KEY_CACHE_SALT) == 0;
}

/* PBKDF2-HMAC-SHA1 of (pw, salt, iterations) into out[nout], from the cache when it was
 * derived before in this process. Same arguments and result as fastpbkdf2_hmac_sha1. */
static void lumora_cached_pbkdf2_hmac_sha1(const uint8_t *pw, size_t npw,
                                           const uint8_t *salt, size_t nsalt,
                                           uint32_t iterations,
                                           uint8_t *out, size_t nout)
{
  sqlite3_mutex *mutex = lumora_key_cache_mutex();
  const int cacheable = npw <= LUMORA_KEY_CACHE_PASSWORD && nsalt == LUMORA_KEY_CACHE_SALT
                        && nout <= LUMORA_KEY_CACHE_KEY;
  int i;
  if (cacheable)
  {
    sqlite3_mutex_enter(mutex);
    for (i = 0; i < LUMORA_KEY_CACHE_ENTRIES; ++i)
    {
      if (lumora_key_cache_matches(&lumoraKeyCache[i], pw, npw, salt, iterations, nout))
      {
        memcpy(out, lumoraKeyCache[i].key, nout);
        sqlite3_mutex_leave(mutex);
        return;
      }
    }
    sqlite3_mutex_leave(mutex);
  }

  /* Derived outside the lock: two first connections to different files derive side by side. */
  fastpbkdf2_hmac_sha1(pw, npw, salt, nsalt, iterations, out, nout);

  sqlite3_mutex_enter(mutex);
  ++lumoraKeyDerivationCount;
  if (cacheable)
  {
    LumoraKeyCacheEntry *e = NULL;
    for (i = 0; i < LUMORA_KEY_CACHE_ENTRIES && e == NULL; ++i)
    {
      if (lumora_key_cache_matches(&lumoraKeyCache[i], pw, npw, salt, iterations, nout))
        e = &lumoraKeyCache[i]; /* another thread derived it meanwhile */
    }
    if (e == NULL)
    {
      e = &lumoraKeyCache[lumoraKeyCacheNext];
      lumoraKeyCacheNext = (lumoraKeyCacheNext + 1) % LUMORA_KEY_CACHE_ENTRIES;
      sqlite3mcSecureZeroMemory(e, sizeof(*e));
      e->used = 1;
      e->iterations = iterations;
      e->passwordLength = npw;
      e->keyLength = nout;
      memcpy(e->password, pw, npw);
      memcpy(e->salt, salt, LUMORA_KEY_CACHE_SALT);
      memcpy(e->key, out, nout);
    }
  }
  sqlite3_mutex_leave(mutex);
}

/* The number of password-to-key derivations the engine has made in this process (each cache
 * miss is one). Tests use it to see that a second connection to a file derives nothing. */
SQLITE_API int lumora_key_derivations(void)
{
  int count;
  sqlite3_mutex *mutex = lumora_key_cache_mutex();
  sqlite3_mutex_enter(mutex);
  count = lumoraKeyDerivationCount;
  sqlite3_mutex_leave(mutex);
  return count;
}

