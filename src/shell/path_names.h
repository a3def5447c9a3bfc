#pragma once

// A file's name is bytes, which need not be UTF-8 on this system. The windows
// hold a name as a QString that gives its bytes back: a valid UTF-8 sequence
// as its character, any other byte b as the lone surrogate U+DC00 + b (which no
// valid UTF-8 can hold). Such a name is shown with those bytes as their Latin-1
// characters.
#include <string>
#include <string_view>

#include <QString>

namespace morvex {

QString path_text(std::string_view bytes);
std::string path_bytes(const QString& text);
// Whether the name's bytes are all valid UTF-8 (no byte held as a surrogate).
bool is_utf8_path(const QString& text);
// The name as a window shows it.
QString shown_path(const QString& text);

} // namespace morvex
