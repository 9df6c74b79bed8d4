#include "tables/table_search.h"

#include <filesystem>
#include <new>
#include <string_view>

#include "base/log.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kTableNotListed = "難易度表を読み込めませんでした(一覧に表示されません): ";

void reportUnreadableTable(const std::filesystem::path& file, const char* message, SearchButton button) {
    logLine(LogTag::Error, "An exception occurred while loading the difficulty table: ", message);
    if (button == SearchButton::Browse) logLine(LogTag::Error, "table name: ", os::utf8FromPath(file));
    addWarning(kTableNotListed + os::utf8FromPath(file.filename()) + "\n  " + message);
}

// One ".bmt" file: found when it decodes and has a name; its courses are collected either way.
// A file that cannot be read, is refused (not a regular file, too large) or does not decode
// stays with this file's warning; the search goes on.
void addTableFile(const std::filesystem::path& file, TableSearchResult& result, SearchButton button) {
    try {
        const WholeFile table = readTableFile(file);
        if (table.outcome == WholeFile::NotOpened) {
            logLine(LogTag::Info, "Failed to open file: ", os::utf8FromPath(file));
            return;
        }
        if (table.outcome == WholeFile::Refused) {
            reportUnreadableTable(file, table.reason.c_str(), button);
            return;
        }
        const Expected<std::string> name = readTableNameAndCourses(table.bytes, result.courses);
        if (!name) {
            reportUnreadableTable(file, name.failure().detail.c_str(), button);
            return;
        }
        result.found.push_back(foundTable(*name, os::utf8FromPath(file)));
    } catch (const std::bad_alloc& failure) {
        // A table too large for the memory left is left out like one that does not decode.
        reportUnreadableTable(file, failure.what(), button);
    }
}

// The ".bmt" files directly inside the table folder, in listing order; the extension's letter
// case must match. Throws std::filesystem::filesystem_error when the folder cannot be listed.
void addTableFiles(const std::filesystem::path& tableFolder, TableSearchResult& result, SearchButton button) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(tableFolder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmt") addTableFile(entry.path(), result, button);
    }
}

}  // namespace

DifficultyTable foundTable(const std::string& name, const std::string& path) { return {utf8Lossy(name), path}; }

TableSearchResult searchTableFolder(const std::filesystem::path& tableFolder, SearchButton button) {
    TableSearchResult result;
    result.showWarnings = true;
    logLine(LogTag::Info, "table_path: ", os::utf8FromPath(tableFolder));
    try {
        addTableFiles(tableFolder, result, button);
        result.status = kSearchDone;
        if (result.found.empty()) {
            logLine(LogTag::Detail, "[", os::utf8FromPath(tableFolder),
                    "] に .bmtファイルがあるか確認してください");
            result.status = kNoTablesFound;
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        logLine(LogTag::ErrorTitleCase, "A filesystem error occurred: ", failure.what());
        result.status = "無効なパスが入力されました";
    } catch (...) {
        // Whatever else the listing throws stops only this search; the tables found so far stay
        // listed and the user is told in the search's warnings.
        logLine(LogTag::ErrorTitleCase, "An unexpected error occurred");
        addWarning("難易度表の検索中に予期せぬエラーが発生しました。");
    }
    return result;
}
