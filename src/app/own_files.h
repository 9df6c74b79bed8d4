#pragma once

#include <optional>
#include <string>

// The program's own files in its working folder that a run opens through their names: common.cfg,
// every player's settings.cfg and snapshot database with the journals SQLite keeps beside it.
// A link may stand in place of a file that is only read or replaced whole (the replacement takes
// the link's place); a database, written in place, must be a file of its own. A FIFO, a device or
// a folder is never a settings file or a database.
//
// The message for the user about the first own file that stands in a form the program does not
// touch (logged), or nullopt when every one is absent or fine.
std::optional<std::string> ownFileRefusal();
