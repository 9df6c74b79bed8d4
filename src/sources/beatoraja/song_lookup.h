#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"
#include "sources/known_charts.h"

struct sqlite3;

// The statement that finds the wanted charts in the song table, once the temporary table
// temp_search_hashes holds their hashes. It returns the rows an inner join on the unique
// temp_search_hashes.sha256 would, but is planned well for both kinds of songdata.db (which never
// carry statistics): with an index on song.sha256 every wanted hash is one index probe; without
// one (files of some beatoraja builds) the song table is scanned once. A join leaves the planner
// free to scan the whole song table even when the index is there. The rows found are read in
// row id order, so that the song table's pages are read front to back, each once, rather than in
// hash order; the rows of one chart come in row id order either way.
inline constexpr const char* kSongLookupSql =
    "SELECT song.sha256, song.md5, song.title, song.subtitle, song.notes FROM song WHERE song.rowid IN "
    "(SELECT rowid FROM song WHERE sha256 IN (SELECT sha256 FROM temp_search_hashes));";

// Appends the chart data of `records` from beatoraja's "songdata.db" to `songs`: one SongInfo
// per song row whose sha256 is a chart record's hash (several when the chart lies in several
// folders, none when it is unknown), and exactly one per course record, named from the course
// cache ("Unknown Course" when its charts' MD5 chain is not there): its MD5 chain and note count
// come from the first song row of each of its charts found. Only chartHash and mode of
// the records are used. The database is opened read-only. Failures are logged and returned.
FetchStatus lookUpSongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& records,
                        std::vector<SongInfo>& songs);

// The same, reading only the charts `known` lacks and adding them to it.
FetchStatus lookUpSongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& records,
                        KnownCharts& known, std::vector<SongInfo>& songs);

// The lookup of lookUpSongs on songdata.db at `songDbPath`, open as `db`; the connection keeps the
// temporary table it creates when some chart is not known yet. Many charts are read in parts side
// by side, each on a connection of its own.
FetchStatus findSongs(const std::filesystem::path& songDbPath, sqlite3* db, const std::vector<UpdateRecord>& records,
                      KnownCharts& known,
                      std::vector<SongInfo>& songs);
