#pragma once

// beatoraja's own table definitions, as its current builds create them: what the demo data and
// the test installations are made of. The readers rely only on the columns they name.

inline constexpr const char* kSongdataSchema =
    "CREATE TABLE [folder] ([title] TEXT,[subtitle] TEXT,[command] TEXT,[path] TEXT,[banner] TEXT,"
    "[parent] TEXT,[type] INTEGER,[date] INTEGER,[adddate] INTEGER,[max] INTEGER,PRIMARY KEY(path));"
    "CREATE TABLE [song] ([md5] TEXT NOT NULL,[sha256] TEXT NOT NULL,[title] TEXT,[subtitle] TEXT,"
    "[genre] TEXT,[artist] TEXT,[subartist] TEXT,[tag] TEXT,[path] TEXT,[folder] TEXT,[stagefile] TEXT,"
    "[banner] TEXT,[backbmp] TEXT,[preview] TEXT,[parent] TEXT,[level] INTEGER,[difficulty] INTEGER,"
    "[maxbpm] INTEGER,[minbpm] INTEGER,[length] INTEGER,[mode] INTEGER,[judge] INTEGER,[feature] INTEGER,"
    "[content] INTEGER,[date] INTEGER,[favorite] INTEGER,[adddate] INTEGER,[notes] INTEGER,"
    "[charthash] TEXT,PRIMARY KEY(path));"
    "CREATE INDEX IF NOT EXISTS idx_song_folder ON song(folder);"
    "CREATE INDEX IF NOT EXISTS idx_folder_parent ON folder(parent);";

// Builds from 2020-05 to 2026-07 never create it, so real files may lack it.
inline constexpr const char* kSongSha256Index = "CREATE INDEX IF NOT EXISTS idx_song_sha256 ON song(sha256);";

inline constexpr const char* kScoreSchema =
    "CREATE TABLE [info] ([id] TEXT NOT NULL,[name] TEXT NOT NULL,[rank] TEXT,PRIMARY KEY(id));"
    "CREATE TABLE [player] ([date] INTEGER,[playcount] INTEGER,[clear] INTEGER,[epg] INTEGER,[lpg] INTEGER,"
    "[egr] INTEGER,[lgr] INTEGER,[egd] INTEGER,[lgd] INTEGER,[ebd] INTEGER,[lbd] INTEGER,[epr] INTEGER,"
    "[lpr] INTEGER,[ems] INTEGER,[lms] INTEGER,[playtime] INTEGER,[maxcombo] INTEGER,PRIMARY KEY(date));"
    "CREATE TABLE [score] ([sha256] TEXT NOT NULL,[mode] INTEGER,[clear] INTEGER,[epg] INTEGER,"
    "[lpg] INTEGER,[egr] INTEGER,[lgr] INTEGER,[egd] INTEGER,[lgd] INTEGER,[ebd] INTEGER,[lbd] INTEGER,"
    "[epr] INTEGER,[lpr] INTEGER,[ems] INTEGER,[lms] INTEGER,[notes] INTEGER,[combo] INTEGER,"
    "[minbp] INTEGER,[avgjudge] INTEGER NOT NULL DEFAULT 2147483647,[playcount] INTEGER,"
    "[clearcount] INTEGER,[trophy] TEXT,[ghost] TEXT,[option] INTEGER,[seed] INTEGER,[random] INTEGER,"
    "[date] INTEGER,[state] INTEGER,[scorehash] TEXT,PRIMARY KEY(sha256,mode));";

inline constexpr const char* kScoreLogSchema =
    "CREATE TABLE [scorelog] ([sha256] TEXT NOT NULL,[mode] INTEGER,[clear] INTEGER,[oldclear] INTEGER,"
    "[score] INTEGER,[oldscore] INTEGER,[combo] INTEGER,[oldcombo] INTEGER,[minbp] INTEGER,"
    "[oldminbp] INTEGER,[avgjudge] INTEGER NOT NULL DEFAULT 9223372036854775807,"
    "[oldavgjudge] INTEGER NOT NULL DEFAULT 9223372036854775807,[date] INTEGER);";

// beatoraja's own play log: one row per play, the columns of score without its key.
inline constexpr const char* kScoreDataLogSchema =
    "CREATE TABLE [scoredatalog] ([sha256] TEXT NOT NULL,[mode] INTEGER,[clear] INTEGER,[epg] INTEGER,"
    "[lpg] INTEGER,[egr] INTEGER,[lgr] INTEGER,[egd] INTEGER,[lgd] INTEGER,[ebd] INTEGER,[lbd] INTEGER,"
    "[epr] INTEGER,[lpr] INTEGER,[ems] INTEGER,[lms] INTEGER,[notes] INTEGER,[combo] INTEGER,"
    "[minbp] INTEGER,[avgjudge] INTEGER NOT NULL DEFAULT 2147483647,[playcount] INTEGER,"
    "[clearcount] INTEGER,[trophy] TEXT,[ghost] TEXT,[option] INTEGER,[seed] INTEGER,[random] INTEGER,"
    "[date] INTEGER,[state] INTEGER,[scorehash] TEXT);";

// A play history of other tools, preferred to scoredatalog when present: one row per play. Not
// beatoraja's own file; only these columns are relied on.
inline constexpr const char* kResultsSchema =
    "CREATE TABLE bms_results (sha256 TEXT, clear INTEGER, exscore INTEGER, ebd INTEGER, lbd INTEGER,"
    " epr INTEGER, lpr INTEGER, ems INTEGER, lms INTEGER, mode INTEGER, date INTEGER);";
