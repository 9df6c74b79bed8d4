#include "side_reports/listing_cache.h"

#include <cstdint>
#include <ctime>

#include "base/atomic_file.h"
#include "base/byte_record.h"
#include "base/display_text.h"
#include "base/log.h"
#include "base/whole_file.h"
#include "os/file_stamp.h"
#include "os/utf8_path.h"

namespace {

// Raised whenever what is kept, or how it is kept, changes.
constexpr std::string_view kFormat = "lampwright listings 1\n";
// Far beyond the listings of all tables players choose together (about 20 MB for 100,000
// charts); a larger file is not ours.
constexpr std::size_t kLargestCache = std::size_t{32} << 20;
// Far beyond the charts, levels and courses of all tables players choose together (some tens of
// thousands); a file that holds more is not ours, and would cost more memory and page than any
// real tables: at this bound a forged file still fits the run in 200 MB.
constexpr std::uint64_t kMostItems = 100'000;
// The fewest bytes each item takes: its texts' and numbers' 8-byte lengths.
constexpr std::uint64_t kSmallestChart = 32;
constexpr std::uint64_t kSmallestLevel = 16;
constexpr std::uint64_t kSmallestListing = 32;

// Longer than any file system's clock tick.
constexpr std::time_t kSettledSeconds = 2;

// A file's size, change times and identity; "-" without a file. Clears `settled` when the file was
// modified within the last kSettledSeconds.
std::string stampText(const std::optional<os::FileStamp>& stamp, bool& settled) {
    if (!stamp) return "-";
    if (stamp->modified.seconds + kSettledSeconds >= std::time(nullptr)) settled = false;
    return std::to_string(stamp->size) + ' ' + std::to_string(stamp->modified.seconds) + '.' +
           std::to_string(stamp->modified.nanoseconds) + ' ' + std::to_string(stamp->changed.seconds) + '.' +
           std::to_string(stamp->changed.nanoseconds) + ' ' + std::to_string(stamp->fileId) + ' ' +
           std::to_string(stamp->volumeId);
}

void appendChart(std::string& bytes, const ListedChart& chart) {
    appendText(bytes, chart.md5);
    appendText(bytes, chart.sha256);
    appendText(bytes, chart.title);
    appendNumber(bytes, static_cast<std::uint32_t>(chart.best.notes));
}

void appendCharts(std::string& bytes, const std::vector<ListedChart>& charts) {
    appendNumber(bytes, charts.size());
    for (const ListedChart& chart : charts) appendChart(bytes, chart);
}

std::string encodeListings(std::string_view key, const std::vector<TableListing>& listings) {
    std::string bytes;
    appendText(bytes, key);
    appendNumber(bytes, listings.size());
    for (const TableListing& listing : listings) {
        appendText(bytes, listing.name);
        appendNumber(bytes, listing.readable ? 1 : 0);
        appendNumber(bytes, listing.levels.size());
        for (const ListedLevel& level : listing.levels) {
            appendText(bytes, level.label);
            appendCharts(bytes, level.charts);
        }
        appendNumber(bytes, listing.courses.size());
        for (const ListedCourse& course : listing.courses) {
            appendText(bytes, course.name);
            appendCharts(bytes, course.charts);
        }
    }
    return bytes;
}

// Reads the kept items while their number stays within kMostItems; texts are cut as the
// readers of the tables and the song data cut them.
class ListingReader {
public:
    explicit ListingReader(std::string_view bytes) : m_reader(bytes) {}

    std::optional<std::uint64_t> number() { return m_reader.number(); }
    // The key, as long as the tables' paths make it.
    std::optional<std::string> key() { return m_reader.text(); }
    std::optional<std::string> text() {
        std::optional<std::string> read = m_reader.text();
        if (read && read->size() > kMaxOutsideTextBytes) *read = cutLongText(*read);
        return read;
    }
    // A count of items, each at least `smallestItem` bytes long, that the rest and the budget hold.
    std::optional<std::uint64_t> count(std::uint64_t smallestItem) {
        const std::optional<std::uint64_t> items = m_reader.count(smallestItem);
        if (!items) return std::nullopt;
        if (*items > m_itemsLeft) {
            logLine(LogTag::Info, "The kept listings hold more than ", kMostItems, " items, more than any tables have");
            return std::nullopt;
        }
        m_itemsLeft -= *items;
        return items;
    }
    bool atEnd() const { return m_reader.atEnd(); }

private:
    ByteReader m_reader;
    std::uint64_t m_itemsLeft = kMostItems;
};

bool readCharts(ListingReader& reader, std::vector<ListedChart>& charts) {
    const std::optional<std::uint64_t> count = reader.count(kSmallestChart);
    if (!count) return false;
    charts.resize(static_cast<std::size_t>(*count));
    for (ListedChart& chart : charts) {
        std::optional<std::string> md5 = reader.text();
        std::optional<std::string> sha256 = md5 ? reader.text() : std::nullopt;
        std::optional<std::string> title = sha256 ? reader.text() : std::nullopt;
        const std::optional<std::uint64_t> notes = title ? reader.number() : std::nullopt;
        if (!notes) return false;
        chart.md5 = std::move(*md5);
        chart.sha256 = std::move(*sha256);
        chart.title = std::move(*title);
        chart.best.notes = static_cast<std::int32_t>(static_cast<std::uint32_t>(*notes));
    }
    return true;
}

bool readListing(ListingReader& reader, TableListing& listing) {
    std::optional<std::string> name = reader.text();
    const std::optional<std::uint64_t> readable = name ? reader.number() : std::nullopt;
    const std::optional<std::uint64_t> levels = readable ? reader.count(kSmallestLevel) : std::nullopt;
    if (!levels) return false;
    listing.name = std::move(*name);
    listing.readable = *readable != 0;
    listing.levels.resize(static_cast<std::size_t>(*levels));
    for (ListedLevel& level : listing.levels) {
        std::optional<std::string> label = reader.text();
        if (!label || !readCharts(reader, level.charts)) return false;
        level.label = std::move(*label);
    }
    const std::optional<std::uint64_t> courses = reader.count(kSmallestLevel);
    if (!courses) return false;
    listing.courses.resize(static_cast<std::size_t>(*courses));
    for (ListedCourse& course : listing.courses) {
        std::optional<std::string> courseName = reader.text();
        if (!courseName || !readCharts(reader, course.charts)) return false;
        course.name = std::move(*courseName);
    }
    return true;
}

std::optional<std::vector<TableListing>> decodeListings(std::string_view bytes, std::string_view key) {
    ListingReader reader(bytes);
    const std::optional<std::string> keptKey = reader.key();
    if (!keptKey || *keptKey != key) return std::nullopt;
    const std::optional<std::uint64_t> count = reader.count(kSmallestListing);
    if (!count) return std::nullopt;
    std::vector<TableListing> listings(static_cast<std::size_t>(*count));
    for (TableListing& listing : listings) {
        if (!readListing(reader, listing)) return std::nullopt;
    }
    if (!reader.atEnd()) return std::nullopt;
    return listings;
}

}  // namespace

ListingCacheKey listingCacheKey(const std::vector<DifficultyTable>& tables,
                                const std::vector<std::filesystem::path>& sources) {
    ListingCacheKey key{std::string(kFormat), true};
    // Another build may read the same files differently. Its own age does not matter.
    bool programSettled = true;
    key.text += "program\t" + stampText(os::runningProgramStamp(), programSettled) + '\n';
    for (const DifficultyTable& table : tables) key.text += "table\t" + table.name + '\t' + table.path + '\n';
    for (const std::filesystem::path& source : sources) {
        std::filesystem::path wal = source;
        wal += "-wal";
        key.text += "file\t" + os::utf8FromPath(source) + '\t' +
                    stampText(os::fileStamp(source), key.settled) + '\t' +
                    stampText(os::fileStamp(wal), key.settled) + '\n';
    }
    return key;
}

std::optional<std::vector<TableListing>> readListingCache(const std::filesystem::path& file, std::string_view key) {
    const WholeFile read = readWholeFile(file, kLargestCache);
    if (read.outcome == WholeFile::Refused) logLine(LogTag::Info, os::utf8FromPath(file), ": ", read.reason);
    if (read.outcome != WholeFile::Read) return std::nullopt;
    std::optional<std::vector<TableListing>> listings = decodeListings(read.bytes, key);
    if (!listings) logLine(LogTag::Info, os::utf8FromPath(file), " is out of date; reading the tables");
    return listings;
}

void writeListingCache(const std::filesystem::path& file, std::string_view key,
                       const std::vector<TableListing>& listings) {
    if (writeFileAtomically(file, encodeListings(key, listings)) != AtomicFile::Result::Committed) {
        logLine(LogTag::Warn, "Failed to write ", os::utf8FromPath(file), ".");
    }
}
