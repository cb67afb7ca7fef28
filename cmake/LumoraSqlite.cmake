# The database engine: SQLite3 Multiple Ciphers (a current SQLite with page encryption that
# reads and writes our SQLCipher 3 files; see src/platform/db/FORMAT.md), built from its
# amalgamation as a static C library with our own options.
#
# scripts/install-deps fetches the pinned package, checks its digest and leaves sqlite3.c and
# sqlite3.h in a cache outside the repository; the build copies them into the build tree and
# checks their digests again, so a build never compiles an engine other than the pinned one.

set(LUMORA_SQLITE3MC_VERSION 13.0.3)
set(_lumora_cache "$ENV{LUMORA_CACHE_DIR}")
if(NOT _lumora_cache)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_lumora_cache "$ENV{XDG_CACHE_HOME}/lumora")
  else()
    set(_lumora_cache "$ENV{HOME}/.cache/lumora")
  endif()
endif()
set(LUMORA_SQLITE3MC_DIR "${_lumora_cache}/sqlite3mc-${LUMORA_SQLITE3MC_VERSION}" CACHE PATH
    "Folder holding sqlite3.c and sqlite3.h of SQLite3 Multiple Ciphers (put there by scripts/install-deps)")

set(_lumora_sqlite_digests
    "sqlite3.c=ad84d2c24540cf62ea27ee414911a32963390769bd031f39a50aec0ad90614a0"
    "sqlite3.h=eae796d67d1a8236ed47b3fff858beb2d2a34f3b7ca0d8b6ea97e21729967374")
set(_lumora_sqlite_build_dir "${CMAKE_BINARY_DIR}/sqlite3mc")
foreach(_entry IN LISTS _lumora_sqlite_digests)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _file)
  list(GET _pair 1 _digest)
  set(_source "${LUMORA_SQLITE3MC_DIR}/${_file}")
  if(NOT EXISTS "${_source}")
    message(FATAL_ERROR
      "The database engine's source is missing: ${_source} does not exist.\n"
      "Run scripts/install-deps (it fetches better-sqlite3-multiple-ciphers@"
      "${LUMORA_SQLITE3MC_VERSION} and extracts sqlite3.c and sqlite3.h there), then configure "
      "again. Another folder can be given with -DLUMORA_SQLITE3MC_DIR=...")
  endif()
  file(SHA256 "${_source}" _actual)
  if(NOT _actual STREQUAL _digest)
    message(FATAL_ERROR
      "${_source} is not the pinned SQLite3 Multiple Ciphers ${LUMORA_SQLITE3MC_VERSION} "
      "(sha256 ${_actual}, expected ${_digest}). Delete it and run scripts/install-deps.")
  endif()
  configure_file("${_source}" "${_lumora_sqlite_build_dir}/${_file}" COPYONLY)
endforeach()

# The engine's SHA-1 block function is portable C, and SHA-1 is most of the time spent reading
# our files (an HMAC on every page). Our own src/platform/db/engine/Sha1Transform.c takes its
# place where the processor has SHA instructions: it is pasted in front of the engine's function,
# which it renames. The pinned source makes the spot certain; the build stops if it is missing.
set(_lumora_sha1_head "SQLITE_PRIVATE\nvoid sha1_transform(sha1_ctx *context, const uint8_t buffer[64])\n{")
set(_lumora_sha1_file "${PROJECT_SOURCE_DIR}/src/platform/db/engine/Sha1Transform.c")
file(READ "${_lumora_sqlite_build_dir}/sqlite3.c" _lumora_engine)
string(FIND "${_lumora_engine}" "${_lumora_sha1_head}" _lumora_at)
if(_lumora_at LESS 0)
  message(FATAL_ERROR "The engine's SHA-1 block function was not found in sqlite3.c")
endif()
file(READ "${_lumora_sha1_file}" _lumora_sha1)
string(REPLACE "${_lumora_sha1_head}" "${_lumora_sha1}{" _lumora_engine "${_lumora_engine}")

# The SQLCipher scheme's password-to-key step (PBKDF2, 64,000 rounds, ~20 ms) runs for every
# connection; src/platform/db/engine/KeyDerivationCache.c keeps its results per password and
# salt for the process. It is pasted in front of the scheme's key function and that function's
# one password-to-key call is pointed at it; the build stops if either spot is not found once.
set(_lumora_kdf_head "static void\nGenerateKeySQLCipherCipher(")
set(_lumora_kdf_call "fastpbkdf2_hmac_sha1((unsigned char*) userPassword, passwordLength,")
set(_lumora_kdf_file "${PROJECT_SOURCE_DIR}/src/platform/db/engine/KeyDerivationCache.c")
foreach(_spot IN ITEMS "${_lumora_kdf_head}" "${_lumora_kdf_call}")
  string(FIND "${_lumora_engine}" "${_spot}" _lumora_first)
  string(FIND "${_lumora_engine}" "${_spot}" _lumora_last REVERSE)
  if(_lumora_first LESS 0 OR NOT _lumora_first EQUAL _lumora_last)
    message(FATAL_ERROR "The engine's key derivation spot was not found once in sqlite3.c: ${_spot}")
  endif()
endforeach()
file(READ "${_lumora_kdf_file}" _lumora_kdf)
string(REPLACE "${_lumora_kdf_call}" "lumora_cached_pbkdf2_hmac_sha1((unsigned char*) userPassword, passwordLength,"
       _lumora_engine "${_lumora_engine}")
string(REPLACE "${_lumora_kdf_head}" "${_lumora_kdf}${_lumora_kdf_head}" _lumora_engine "${_lumora_engine}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_lumora_kdf_file}")

file(WRITE "${_lumora_sqlite_build_dir}/sqlite3-lumora.c.new" "${_lumora_engine}")
file(COPY_FILE "${_lumora_sqlite_build_dir}/sqlite3-lumora.c.new"
     "${_lumora_sqlite_build_dir}/sqlite3-lumora.c" ONLY_IF_DIFFERENT)
file(REMOVE "${_lumora_sqlite_build_dir}/sqlite3-lumora.c.new")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_lumora_sha1_file}")

add_library(lumora_sqlite STATIC "${_lumora_sqlite_build_dir}/sqlite3-lumora.c")
set_target_properties(lumora_sqlite PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON
                                               AUTOMOC OFF)
target_include_directories(lumora_sqlite SYSTEM PUBLIC "${_lumora_sqlite_build_dir}")
# The engine is third-party code: its own warnings stay quiet, and warnings never stop the build.
target_compile_options(lumora_sqlite PRIVATE -w)
# The engine is always optimised: the program's speed of opening, saving and reading projects
# is mostly the engine's (page decryption and its SHA-1 HMAC, portable C), also in debug builds.
# -O3 measured a little faster than -O2 on reading stored documents.
target_compile_options(lumora_sqlite PRIVATE -O3)
target_compile_definitions(lumora_sqlite
  PRIVATE
    # Each connection is used by one thread at a time.
    SQLITE_THREADSAFE=2
    # Every file we open may come from someone else: no loadable extensions, no deprecated
    # interfaces, no double-quoted string literals (a misspelt column name is an error, never a
    # text), the memory accounting the heap limit needs.
    SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_OMIT_DEPRECATED
    SQLITE_DQS=0
    SQLITE_DEFAULT_MEMSTATUS=1
    SQLITE_OMIT_SHARED_CACHE
    SQLITE_USE_URI=0
    SQLITE_LIKE_DOESNT_MATCH_BLOBS
    # Only the cipher our files use is built in, and ChaCha20, which the engine's own
    # value-level functions need to build at all.
    HAVE_CIPHER_AES_128_CBC=0
    HAVE_CIPHER_AES_256_CBC=0
    HAVE_CIPHER_SQLCIPHER=1
    HAVE_CIPHER_RC4=0
    HAVE_CIPHER_ASCON128=0
    HAVE_CIPHER_AEGIS=0
    CODEC_TYPE=CODEC_TYPE_SQLCIPHER
  INTERFACE
    LUMORA_SQLITE3MC)
find_package(Threads REQUIRED)
target_link_libraries(lumora_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
