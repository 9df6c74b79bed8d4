#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The charts, tables and courses of a made-up beatoraja installation.

using DemoRandom = std::mt19937_64;

struct DemoChart {
    std::string md5;
    std::string sha256;
    std::string title;
    std::string subtitle;
    std::string genre;
    std::string artist;
    std::string folder;  // CRC-like id of the chart's folder, as beatoraja stores it
    std::string path;
    std::int32_t level = 0;
    std::int32_t difficulty = 0;
    std::int32_t notes = 0;
    std::int32_t bpm = 0;
    std::int32_t lengthMs = 0;
    // Further rows of the same chart in other folders (beatoraja keys songs by path).
    std::int32_t copies = 0;
};

struct DemoCourse {
    std::string name;
    std::vector<std::size_t> charts;  // catalog positions in play order
    std::vector<std::string> constraints;
    std::int32_t mode = 10000;  // the score-log mode its constraints give
};

struct DemoTable {
    std::string name;
    std::string tag;
    std::string url;
    std::vector<std::string> levels;
    // Per level, the catalog positions of its charts.
    std::vector<std::vector<std::size_t>> folders;
    std::vector<DemoCourse> courses;
};

// `count` charts grouped into songs of one to five difficulties, with Japanese and English
// titles, every fiftieth chart also copied into a second folder. The first songs carry the
// titles that need escaping in a page.
std::vector<DemoChart> makeCatalog(std::size_t count, DemoRandom& random);

// `count` tables shaped like the common ones, their sizes scaled to `scale` (1.0 = full size)
// and capped by the catalog.
std::vector<DemoTable> makeTables(const std::vector<DemoChart>& catalog, std::size_t count, double scale,
                                  DemoRandom& random);

std::string randomHex(DemoRandom& random, std::size_t digits);
