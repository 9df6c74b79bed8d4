#pragma once

#include <filesystem>
#include <string>

#include <QString>

#include "os/utf8_path.h"

// The one crossing between the core's UTF-8 text and Qt's strings.
inline QString toQString(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string fromQString(const QString& text) {
    return text.toStdString();
}
inline std::filesystem::path toPath(const QString& text) {
    return os::pathFromUtf8(text.toStdString());
}
