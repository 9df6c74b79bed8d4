#pragma once

#include "config/settings.h"
#include "sources/player_backend.h"

// The backend that reads `kind`'s files; it lives as long as the process.
const PlayerBackend& playerBackend(Backend kind);
