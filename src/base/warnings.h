#pragma once

#include <string>
#include <vector>

// The process-wide list of problems that did not stop an operation, shown together at its end.
// Texts are UTF-8, each stored once, in the order of first addition. Safe from any thread.

void addWarning(const std::string& text);
std::vector<std::string> takeWarnings();
// How many warnings there are now.
std::size_t warningCount();

// Takes every warning and shows them in one warning box under `heading`; false (and no box)
// when there were none.
bool showWarnings(const std::string& heading);

// A text for a message box: the text itself when it is valid UTF-8, else its CP932 decoding
// (operating-system messages), else empty.
std::string toDisplayText(const char* text);
inline std::string toDisplayText(const std::string& text) { return toDisplayText(text.c_str()); }

// Headings of the warning box, one per operation.
inline constexpr const char* kReportWarningsHeading = "HTMLの生成は完了しましたが、以下の警告があります。\n\n";
inline constexpr const char* kSaveWarningsHeading = "以下の警告があります。\n\n";
inline constexpr const char* kBackendSwitchWarningsHeading = "本体の切り替えで以下の警告があります。\n\n";
inline constexpr const char* kRankingWarningsHeading =
    "プレイ回数ランキングは生成しましたが、以下の警告があります。\n\n";
inline constexpr const char* kClearStatusWarningsHeading =
    "クリア状況の生成は完了しましたが、以下の警告があります。\n\n";
inline constexpr const char* kTableSearchWarningsHeading = "難易度表の検索で以下の問題がありました。\n\n";
inline constexpr const char* kCourseCacheWarningsHeading = "段位キャッシュの保存で問題がありました。\n\n";
