#pragma once

#include "base/platform.h"

class QWidget;

// Message boxes, the folder picker and opening files through Qt. Needs a QApplication.
class QtPlatform final : public Platform {
public:
    MessageResult showMessage(const MessageBoxRequest& request) override;
    std::optional<std::filesystem::path> pickFolder(const std::string& title,
                                                    const std::filesystem::path& start) override;
    OpenResult openWithAssociatedProgram(const std::filesystem::path& file) override;

    // The main dialog, owner of boxes that name it; nullptr while there is none.
    void setDialog(QWidget* dialog) { m_dialog = dialog; }

private:
    QWidget* ownerFor(MessageOwner owner) const;

    QWidget* m_dialog = nullptr;
};
