/*
 * Picks the reader for a player's files from two function-local statics, built on the first call.
 */
#include "sources/player_backends.h"

#include "sources/beatoraja/beatoraja_backend.h"
#include "sources/bmz/bmz_backend.h"

const PlayerBackend& playerBackend(Backend kind) {
    static const BeatorajaBackend beatoraja;
    static const BmzBackend bmz;
    // The cast gives both branches one type, so the conditional yields a reference and copies
    // nothing.
    return kind == Backend::BMZ ? static_cast<const PlayerBackend&>(bmz) : beatoraja;
}
