#pragma once

#include <cstdint>

class QDateEdit;
class QWidget;

// A date picker with a calendar popup that shows the system locale's short date form. Dates
// from 1970 on only: settings.cfg cannot hold earlier ones.
QDateEdit* createDatePicker(QWidget* parent);

// The picker's value as seconds since the epoch: the picked local day with the time of day of
// the value it was last given, as the system's date picker keeps it.
std::int64_t pickedTime(const QDateEdit& picker);
void showTime(QDateEdit& picker, std::int64_t time);
