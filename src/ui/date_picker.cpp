#include "ui/date_picker.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLocale>

QDateEdit* createDatePicker(QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // Qt's date edits work in UTC by default; the picked day is a local day, so that a date
    // picked before 9:00 in Tokyo is not taken for the next one.
    picker->setTimeSpec(Qt::LocalTime);
    picker->setMinimumDate(QDate(1970, 1, 1));
    return picker;
}

std::int64_t pickedTime(const QDateEdit& picker) {
    return picker.dateTime().toSecsSinceEpoch();
}

void showTime(QDateEdit& picker, std::int64_t time) {
    picker.setDateTime(QDateTime::fromSecsSinceEpoch(time));
}
