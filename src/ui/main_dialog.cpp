#include "ui/main_dialog.h"

CLampwrightDlg::CLampwrightDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("mainDialog");
    setWindowTitle("Lampwright");
    resize(640, 480);
}
