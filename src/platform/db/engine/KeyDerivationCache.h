#pragma once

// The engine's cache of derived page keys (KeyDerivationCache.c, built into the engine).
extern "C" {
// The password-to-key derivations the engine has made in this process; a connection whose
// key came from the cache adds none.
int lumora_key_derivations(void);
}
