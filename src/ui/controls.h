#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

// Controls with their texts (UTF-8) and the object names tests find them by.

inline QPushButton* createButton(const char* text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(objectName);
    // No button becomes the dialog's default: Enter only presses the button that has the focus.
    button->setAutoDefault(false);
    return button;
}

inline QLabel* createLabel(const char* text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(objectName);
    return label;
}

inline QCheckBox* createCheckBox(const char* text, const char* objectName, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(objectName);
    return box;
}
