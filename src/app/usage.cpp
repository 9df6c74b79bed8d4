#include "app/usage.h"

#include <algorithm>

#include "backends/registry.h"

namespace {

// The options that choose a player for one run, one line per registered player.
std::string backendOptionLines() {
    constexpr std::size_t kOptionColumn = 23;
    std::string lines;
    for (const Backend backend : registeredBackends()) {
        const BackendEntry& entry = backendEntry(backend);
        std::string line = " ";
        for (const std::string& flag : entry.flags) line += (line.size() == 1 ? " -" : ", -") + flag;
        line.resize(std::max(kOptionColumn, line.size() + 1), ' ');
        lines += line + "今回の起動だけ " + entry.displayName + " の記録を読みます。\n";
    }
    return lines;
}

}  // namespace

std::string usageText() {
    return "使い方: lampwright [オプション]\n"
           "\n"
           "beatoraja または BMZ のプレイ記録を読み、基準の時刻から更新したクリアランプ・スコアランク・\n"
           "BP・EXスコアを HTML の更新記録ページに書き出します。プレイヤーのファイルは読むだけで、\n"
           "変更しません。\n"
           "\n"
           "オプションなしで起動すると設定ダイアログを開きます。\n"
           "  -instant             ダイアログを開かず、保存した設定で更新記録を書き出して終了します。\n"
           "                       画面のない環境では、書き出したページの絶対パスを1行ずつ標準出力に\n"
           "                       表示し、メッセージは標準エラー出力に表示します。\n"
           "  -calendar            -instant と一緒に: 更新記録の代わりに打鍵カレンダー(calendar.html)を\n"
           "                       書き出します。\n"
           "  -ranking             -instant と一緒に: 更新記録の代わりにプレイ回数ランキング\n"
           "                       (playcount.html)を書き出します。\n"
           "  -clear               -instant と一緒に: 更新記録の代わりにクリア状況(clear.html)を書き出します。\n"
           "                       難易度表の段階ごとのランプの内訳と、基準時刻からの増減を示します。\n"
           "                       -calendar・-ranking・-clear は組み合わせると全部を書き出します。\n"
           "                       BMZ では名前に _bmz が付きます。\n" +
           backendOptionLines() +
           "  -h, --help           この説明を表示します。\n"
           "  --version            バージョンを表示します。\n"
           "オプションは \"-\" でも \"/\" でも始められ、大文字と小文字を区別しません。\n"
           "\n"
           "作業フォルダ(起動したときのカレントフォルダ)のファイルを読み書きします:\n"
           "  common.cfg           読む本体(beatoraja か BMZ)と自動終了の設定\n"
           "  settings.cfg         beatoraja の設定(BMZ は bmz/settings.cfg)\n"
           "  course.dat           段位名のキャッシュ\n"
           "  score.db             前回起動時の統計(BMZ は bmz/snapshot.db)\n"
           "  ravelmark.log        ログ(起動のたびに作り直します)\n"
           "  latest.html          更新記録(BMZ は latest_bmz.html。名前は設定で変えられます)\n"
           "  calendar.html        打鍵カレンダー、playcount.html: プレイ回数ランキング、\n"
           "  clear.html           クリア状況(BMZ は _bmz 付き)\n"
           "\n"
           "終了ステータス:\n"
           "  0  ページを書き出した(警告があった場合も)、またはダイアログを閉じた\n"
           "  1  -instant の処理が失敗した(設定がない、フォルダやデータベースを読めないなど)\n";
}

std::string versionText() {
    return std::string("lampwright ") + LAMPWRIGHT_VERSION + "\n";
}
