#pragma once

#include <QDialog>

// The main dialog of the program.
class CLampwrightDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLampwrightDlg)

public:
    explicit CLampwrightDlg(QWidget* parent = nullptr);
};
