/*
 * Turns SQLite results into std::error_code values that callers can test without knowing SQLite.
 * Such a status converts to true when it holds a failure, the reverse of a success flag.
 */
#include "model/fetch_status.h"

#include <cerrno>
#include <string>

#include <sqlite3.h>

#include "base/log.h"

FetchStatus fetchSuccess() { return {0, std::system_category()}; }

FetchStatus fetchFailure(int errnoValue) { return {errnoValue, std::generic_category()}; }

// Several results share one errno value: SQLITE_BUSY and SQLITE_LOCKED both become EAGAIN, and
// only the logged prefix tells them apart.
FetchStatus sqliteStatus(int sqliteResult, sqlite3* db) {
    std::string prefix;
    int code = 0;
    switch (sqliteResult) {
        case SQLITE_ERROR: prefix = "SQLエラー: "; code = EIO; break;
        case SQLITE_INTERNAL: prefix = "内部エラー: "; code = EINVAL; break;
        case SQLITE_BUSY: prefix = "ビジー状態: "; code = EAGAIN; break;
        case SQLITE_LOCKED: prefix = "ロック状態: "; code = EAGAIN; break;
        case SQLITE_NOMEM: prefix = "メモリ不足: "; code = ENOMEM; break;
        case SQLITE_READONLY: prefix = "読み取り専用: "; code = EACCES; break;
        case SQLITE_AUTH: prefix = "ビューまたはトリガー: "; code = EACCES; break;
        case SQLITE_CANTOPEN: prefix = "開けません: "; code = ENOENT; break;
        case SQLITE_INTERRUPT: prefix = "処理が長すぎるため中断: "; code = ETIME; break;
        case SQLITE_TOOBIG: prefix = "大きすぎる値: "; code = EFBIG; break;
        case SQLITE_CORRUPT: prefix = "破損: "; code = EIO; break;
        case SQLITE_NOTADB: prefix = "データベースではない: "; code = EIO; break;
        // Code stays 0 here, so the number survives only in the log: 19 is logged as "不明なエラー(19):
        // ".
        default: prefix = "不明なエラー(" + std::to_string(sqliteResult) + "): "; break;
    }
    // sqlite3_errmsg describes the connection's most recent call, so call this before using db
    // again.
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(sqliteResult);
    logLine(LogTag::Detail, prefix, (message != nullptr ? message : ""));
    return code == 0 ? fetchSuccess() : fetchFailure(code);
}

FetchStatus orFailure(FetchStatus status) { return status ? status : fetchFailure(EIO); }
