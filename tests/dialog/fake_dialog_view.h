/*
 * Stands in for the real window in tests: what the code under test sends through a setter lands in
 * a public member, and where the control has a getter, that getter reads the same member back. A
 * test plays the user by assigning members before it calls that code, and reads them afterwards to
 * check the result. Most members hold the last value only; the found lines, the busy calls and the
 * close count add up.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_view.h"

// A window without a toolkit: each control is a member the test sets and reads. The found list
// keeps its lines as added; a selected found line is whatever the test puts in `selectedFound`.
class FakeDialogView final : public DialogView {
public:
    void setBackendChoices(const std::vector<std::string>& names) override { backendChoices = names; }
    int backendIndex() const override { return backend; }
    void setBackendIndex(int index) override { backend = index; }
    bool openOutputChecked() const override { return openOutput; }
    void setOpenOutputChecked(bool checked) override { openOutput = checked; }
    bool autoCloseChecked() const override { return autoClose; }
    void setAutoCloseChecked(bool checked) override { autoClose = checked; }
    ReportOptions reportOptions() const override { return options; }
    void showReportOptions(const ReportOptions& shown) override { options = shown; }
    std::string outputNameText() const override { return outputName; }
    void setOutputNameText(const std::string& name) override { outputName = name; }
    std::string folderEditText() const override { return folderEdit; }
    void setFolderEditText(const std::string& folder) override { folderEdit = folder; }
    void setFolderCaption(const std::string& caption, const std::string& hint) override {
        folderCaption = caption;
        folderHint = hint;
    }
    void setSearchStatus(const std::string& text) override { searchStatus = text; }
    // The selection is a separate member, so `selectedFound` keeps its value when the lines go.
    void clearFoundLines() override { foundLines.clear(); }
    void addFoundLine(const std::string& name) override { foundLines.push_back(name); }
    // Nothing is painted here, so the flag is dropped and leaves no trace for a test.
    void setFoundLinesRedraw(bool) override {}
    std::optional<std::string> selectedFoundLine() const override { return selectedFound; }
    // Replaces lines and selection together; the index is kept as given, unchecked against
    // `names`.
    void showChosenLines(const std::vector<std::string>& names, int selected) override {
        chosenLines = names;
        chosenSelected = selected;
    }
    int selectedChosenLine() const override { return chosenSelected; }
    bool chosenListHolds(const std::string& name) const override {
        return std::any_of(chosenLines.begin(), chosenLines.end(), [&](const std::string& line) {
            // With both ends given, lines of different length never match: "Abc" equals "aBC" but
            // not "Ab".
            return std::equal(line.begin(), line.end(), name.begin(), name.end(), [](char a, char b) {
                // A plain char may be negative, as in UTF-8 text, and std::tolower is undefined
                // for such values.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        });
    }
    std::optional<ReferenceMode> checkedReference() const override { return reference; }
    void setCheckedReference(ReferenceMode mode) override { reference = mode; }
    std::int64_t startDate() const override { return start; }
    void setStartDate(std::int64_t time) override { start = time; }
    std::int64_t endDate() const override { return end; }
    void setEndDate(std::int64_t time) override { end = time; }
    void setSideReportStatus(const std::string& text) override { sideReportStatus = text; }
    // The sequence is kept because a single flag would end as false both after true, false and
    // after no call at all.
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    void closeSoon() override { ++closeRequests; }

    std::vector<std::string> backendChoices;
    int backend = -1;
    bool openOutput = false;
    bool autoClose = false;
    ReportOptions options;
    std::string outputName;
    std::string folderEdit;
    std::string folderCaption;
    std::string folderHint;
    std::string searchStatus;
    std::vector<std::string> foundLines;
    std::optional<std::string> selectedFound;
    std::vector<std::string> chosenLines;
    int chosenSelected = -1;
    // Empty until set; the setter takes a plain mode, so only a direct assignment can empty it
    // again.
    std::optional<ReferenceMode> reference;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string sideReportStatus;
    std::vector<bool> busyCalls;
    int closeRequests = 0;
};
