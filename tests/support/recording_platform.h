/*
 * Stands in for the desktop in tests: requests to show a box, pick a folder or open a file are
 * appended to public vectors and answered from values the test sets beforehand. Construction
 * registers the object and destruction registers nullptr rather than an earlier platform, so
 * instances should not overlap.
 */
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "base/platform.h"

// Records every box and request; answers from scripted queues, else each box's default button.
// Installs itself as the process platform while it lives.
class RecordingPlatform final : public Platform {
public:
    RecordingPlatform() { setPlatform(this); }
    ~RecordingPlatform() override { setPlatform(nullptr); }
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    MessageResult showMessage(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        // Each box uses up one answer: with two queued, the first two boxes take them in order and
        // a third gets its default.
        if (answers.empty()) return request.defaultButton;
        const MessageResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> pickFolder(const std::string& title,
                                                    const std::filesystem::path& start) override {
        pickerTitles.push_back(title);
        pickerStarts.push_back(start);
        // Unlike the box answers, this value is not used up; later picks return it again until the
        // test changes it.
        return nextFolder;
    }
    OpenResult openWithAssociatedProgram(const std::filesystem::path& file) override {
        openedFiles.push_back(file);
        return openResult;
    }

    std::vector<MessageBoxRequest> boxes;
    std::deque<MessageResult> answers;
    std::vector<std::string> pickerTitles;
    std::vector<std::filesystem::path> pickerStarts;
    std::optional<std::filesystem::path> nextFolder;
    std::vector<std::filesystem::path> openedFiles;
    OpenResult openResult{true, 0};
};
