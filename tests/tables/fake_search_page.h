/*
 * Replaces the search page in tests with plain data: calls that change the page add to public
 * lists, counters or strings, and the queries read strings the test can preset. The order within
 * each list is kept, but not the order between different kinds of calls.
 */
#pragma once

#include <string>
#include <vector>

#include "tables/table_search_page.h"

// Records what the search does to the page; the folder edit and stored folder are preset.
class FakeSearchPage final : public TableSearchPage {
public:
    std::string playerFolder() const override { return storedFolder; }
    // Overwrites the preset, so later playerFolder calls return the new folder.
    void setPlayerFolder(const std::string& folder) override { storedFolder = folder; }
    std::string folderEditText() const override { return editText; }
    void refreshControls() override { ++refreshCount; }
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void clearTableList() override {
        lines.clear();
        // The count still shows that a clear took place after new lines have filled the list.
        ++clearCount;
    }
    void addTableLine(const std::string& name) override { lines.push_back(name); }
    void setTableListRedraw(bool enabled) override { redrawCalls.push_back(enabled); }

    // The latest status, or "" when none was set; statusTexts holds the whole sequence.
    std::string status() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    std::string storedFolder;
    std::string editText;
    int refreshCount = 0;
    int clearCount = 0;
    std::vector<std::string> statusTexts;
    std::vector<std::string> lines;
    std::vector<bool> redrawCalls;
};
