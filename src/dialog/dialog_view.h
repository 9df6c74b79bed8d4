#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"

// What a window toolkit provides for the dialog: each control's value, read and shown, and the
// little only the window can do. The presenter decides everything else. Texts are UTF-8, times
// seconds since the epoch.
class DialogView {
public:
    virtual ~DialogView() = default;

    // The "本体" list: its lines, and the chosen line's index (-1: none).
    virtual void setBackendChoices(const std::vector<std::string>& names) = 0;
    virtual int backendIndex() const = 0;
    virtual void setBackendIndex(int index) = 0;

    virtual bool openOutputChecked() const = 0;
    virtual void setOpenOutputChecked(bool checked) = 0;
    virtual bool autoCloseChecked() const = 0;
    virtual void setAutoCloseChecked(bool checked) = 0;

    // The options page: every box of kReportOptionBoxes checked for an option that is on.
    virtual ReportOptions reportOptions() const = 0;
    virtual void showReportOptions(const ReportOptions& options) = 0;
    virtual std::string outputNameText() const = 0;
    virtual void setOutputNameText(const std::string& name) = 0;

    // The folder edit as typed, its caption and the hint it shows while empty, the search's status.
    virtual std::string folderEditText() const = 0;
    virtual void setFolderEditText(const std::string& folder) = 0;
    virtual void setFolderCaption(const std::string& caption, const std::string& hint) = 0;
    virtual void setSearchStatus(const std::string& text) = 0;

    // The found list sorts its lines itself, as the system's list box does (letter case does not
    // count). The selected line's text; none without a selection.
    virtual void clearFoundLines() = 0;
    virtual void addFoundLine(const std::string& name) = 0;
    // Off while lines are added; turning it back on repaints the list.
    virtual void setFoundLinesRedraw(bool enabled) = 0;
    virtual std::optional<std::string> selectedFoundLine() const = 0;

    // The chosen list shows `names` in order with line `selected` selected (-1: none).
    virtual void showChosenLines(const std::vector<std::string>& names, int selected) = 0;
    virtual int selectedChosenLine() const = 0;
    // Whether the chosen list holds `name`, as the list box's own exact search finds it (letter
    // case does not count).
    virtual bool chosenListHolds(const std::string& name) const = 0;

    // The reference radios: the checked one, none when no radio is; a mode no radio stands for
    // checks none.
    virtual std::optional<ReferenceMode> checkedReference() const = 0;
    virtual void setCheckedReference(ReferenceMode mode) = 0;
    virtual std::int64_t startDate() const = 0;
    virtual void setStartDate(std::int64_t time) = 0;
    virtual std::int64_t endDate() const = 0;
    virtual void setEndDate(std::int64_t time) = 0;
    // The side reports' status line ("出力成功", "出力失敗").
    virtual void setSideReportStatus(const std::string& text) = 0;

    // The window tells the user it is busy while an operation runs on its thread.
    virtual void setBusy(bool busy) = 0;
    // Closes the window once the handler running now has returned.
    virtual void closeSoon() = 0;
};
