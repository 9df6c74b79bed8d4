#include "ui/date_picker.h"

#include <gtest/gtest.h>

#include <QDateEdit>

#include "support/fixtures.h"

// The tests run in Tokyo, nine hours ahead of UTC: in the small hours there the UTC date is still
// the day before, which a picker working in UTC would save as the picked day plus one.
TEST(DatePicker, APickedDayIsTheLocalDayWhateverTheTimeOfDay) {
    for (const int hour : {0, 8, 9, 23}) {
        SCOPED_TRACE(hour);
        QDateEdit* picker = createDatePicker(nullptr);
        showTime(*picker, localTime(2026, 12, 16, hour, 30));
        picker->setDate(QDate(2024, 3, 1));
        EXPECT_EQ(pickedTime(*picker), localTime(2024, 3, 1, hour, 30));
        delete picker;
    }
}
