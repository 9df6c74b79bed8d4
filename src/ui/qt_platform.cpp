/*
 * Turns the program's own requests for message boxes, a folder picker and opening a file into Qt
 * calls, and Qt's answers back into the program's types. A message request passes through the icon
 * and button mappings on the way in and through fromQtButton on the way out. Boxes and the picker
 * are modal: the call returns once the user has answered, with the arrow cursor laid over a wait
 * cursor meanwhile. The main dialog is the picker's parent and that of boxes which name it.
 */
#include "ui/qt_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "os/utf8_path.h"
#include "ui/qt_text.h"

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQtButton(MessageResult result) {
    switch (result) {
        case MessageResult::Yes:
            return QMessageBox::Yes;
        case MessageResult::No:
            return QMessageBox::No;
        case MessageResult::Cancel:
            return QMessageBox::Cancel;
        case MessageResult::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Anything other than Yes, No or Cancel counts as Ok, so a box with the single Ok button needs no
// case of its own.
MessageResult fromQtButton(int button) {
    switch (button) {
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        case QMessageBox::Cancel:
            return MessageResult::Cancel;
        default:
            return MessageResult::Ok;
    }
}

// The normal cursor over a box or picker the user has to answer, also while a long operation
// shows the wait cursor everywhere else.
class NormalCursorWhileOpen final {
public:
    // Qt keeps override cursors on a stack. The arrow is pushed only over an existing override;
    // otherwise it would hide the cursors that widgets choose themselves, such as the text beam in
    // the picker's edit.
    NormalCursorWhileOpen() : m_active(QApplication::overrideCursor() != nullptr) {
        if (m_active) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursorWhileOpen() {
        if (m_active) QApplication::restoreOverrideCursor();
    }
    Q_DISABLE_COPY_MOVE(NormalCursorWhileOpen)

private:
    bool m_active;
};

}  // namespace

QWidget* QtPlatform::ownerFor(MessageOwner owner) const {
    switch (owner) {
        case MessageOwner::ActiveWindow:
            return QApplication::activeWindow();
        case MessageOwner::Dialog:
            return m_dialog;
        case MessageOwner::None:
            break;
    }
    return nullptr;
}

MessageResult QtPlatform::showMessage(const MessageBoxRequest& request) {
    const QMessageBox::StandardButtons buttons =
        request.buttons == MessageButtons::YesNoCancel
            ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
            : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(toQtIcon(request.icon), toQString(request.caption), toQString(request.text), buttons,
                    ownerFor(request.owner));
    box.setDefaultButton(toQtButton(request.defaultButton));
    // Has to come before show(): changing a window flag hides a widget that is already visible.
    if (request.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (request.foreground) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    const NormalCursorWhileOpen normalCursor;
    return fromQtButton(box.exec());
}

std::optional<std::filesystem::path> QtPlatform::pickFolder(const std::string& title,
                                                        const std::filesystem::path& start) {
    const NormalCursorWhileOpen normalCursor;
    // Qt's own picker speaks the program's language; a desktop's picker would speak the system's.
    const QString folder = QFileDialog::getExistingDirectory(ownerFor(MessageOwner::Dialog), toQString(title),
                                                             toQString(os::utf8FromPath(start)),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Qt returns an empty string when the user cancels.
    if (folder.isEmpty()) return std::nullopt;
    return toPath(folder);
}

OpenResult QtPlatform::openWithAssociatedProgram(const std::filesystem::path& file) {
    // Made absolute first, because a relative path would give a relative URL, which names no file
    // by itself.
    const QUrl url = QUrl::fromLocalFile(toQString(os::utf8FromPath(std::filesystem::absolute(file))));
    if (QDesktopServices::openUrl(url)) return {true, 0};
    // openUrl tells only success or failure, so there is no error number to pass on and it stays
    // 0.
    return {false, 0};
}
