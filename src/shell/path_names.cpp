/*
 * Converts file paths between raw bytes and QString so that bytes which are not valid UTF-8
 * survive the trip. path_text decodes valid sequences and turns each other byte into a lone low
 * surrogate, 0xDC00 plus the byte; path_bytes turns those units back into the same bytes and
 * encodes the rest as UTF-8. Both sides must agree on escape_base.
 */
#include "path_names.h"

namespace morvex {

namespace {

constexpr char16_t escape_base = 0xDC00;

// The range starts at 0x80 because a byte below that is a valid sequence by itself and is never
// escaped.
bool is_escaped(char16_t unit) { return unit >= escape_base + 0x80 && unit <= escape_base + 0xFF; }

// The length of the valid UTF-8 sequence at `at` (its code point in `code`),
// or 0 when the bytes there are none: overlong forms, encoded surrogates and
// code points past U+10FFFF are no valid sequence.
std::size_t sequence_at(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The lead byte gives the length and the top bits of the code; `least` is the smallest code
    // that needs that length. C3 A9 starts with code 3 and ends as 3 << 6 | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    // Checked before the loop reads ahead, so a sequence cut off by the end of the text counts as
    // invalid.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // C0 80 decodes to 0, below its least of 0x80, and is refused as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Writes the shortest form, the one sequence_at accepts. U+20AC takes three bytes: E2 82 AC.
void put_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

QString path_text(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = sequence_at(bytes, at, code);
        if (length == 0) {
            // Only this one byte is escaped, and decoding starts again at the next. In E9 41 the
            // first byte becomes 0xDCE9 and the second is read as a plain A.
            text += QChar(static_cast<char16_t>(escape_base + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (code < 0x10000) {
            text += QChar(static_cast<char16_t>(code));
        } else {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        }
        at += length;
    }
    return text;
}

std::string path_bytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A low surrogate that belongs to a pair never reaches this test, because the pair branch
        // below skips past it.
        if (is_escaped(unit)) {
            bytes += static_cast<char>(unit - escape_base);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            put_utf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            put_utf8(bytes, 0xFFFD); // a lone surrogate that stands for no byte
        } else {
            put_utf8(bytes, unit);
        }
    }
    return bytes;
}

bool is_utf8_path(const QString& text) {
    for (const QChar c : text)
        if (is_escaped(c.unicode())) return false;
    return true;
}

// For display only: an escaped E9 becomes U+00E9, which path_bytes would write as C3 A9, so the
// result no longer names the file.
QString shown_path(const QString& text) {
    QString shown = text;
    for (QChar& c : shown)
        if (is_escaped(c.unicode())) c = QChar(static_cast<char16_t>(c.unicode() - escape_base));
    return shown;
}

} // namespace morvex
