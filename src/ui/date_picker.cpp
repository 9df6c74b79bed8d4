#include "ui/date_picker.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLocale>

QDateEdit* createDatePicker(QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    picker->setMinimumDate(QDate(1970, 1, 1));
    return picker;
}

std::int64_t pickedTime(const QDateEdit& picker) {
    return picker.dateTime().toSecsSinceEpoch();
}

void showTime(QDateEdit& picker, std::int64_t time) {
    picker.setDateTime(QDateTime::fromSecsSinceEpoch(time));
}
