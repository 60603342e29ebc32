/*
 * Converts paths between their bytes and the box's text. PathToText decodes each UTF-8 sequence
 * and keeps each rejected byte as U+DC00 plus the byte. TextToPath writes those surrogates back as
 * bytes and everything else as UTF-8. ExpandHome replaces a leading tilde.
 */
#include "ui/path_text.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "analysis/utf8.h"

namespace tavrel {

QString PathToText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0) {
            // For example, an escaped byte 0xE9 is held as U+DCE9.
            text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length));
            i += length;
        }
    }
    return text;
}

std::string TextToPath(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A valid pair is one code point outside the BMP, written as one UTF-8 sequence.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            bytes += static_cast<char>(u - 0xDC00);  // an escaped byte
        } else if (QChar::isSurrogate(u)) {
            // Lone surrogates that are not escaped bytes, including U+DC00 to U+DC7F, become
            // U+FFFD.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, u);
        }
    }
    return bytes;
}

std::string ExpandHome(const std::string& path) {
    if (path.empty() || path[0] != '~') return path;
    const std::size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    // $HOME is used only for a bare "~"; when it is unset or empty, the user database is used
    // instead.
    if (user.empty()) {
        const char* variable = std::getenv("HOME");
        if (variable != nullptr && variable[0] != '\0') home = variable;
    }
    if (home.empty()) {
        const passwd* entry = user.empty() ? ::getpwuid(::getuid()) : ::getpwnam(user.c_str());
        if (entry == nullptr || entry->pw_dir == nullptr) return path;  // no such user: the name as written
        home = entry->pw_dir;
    }
    if (slash == std::string::npos) return home;
    // This keeps the slash from doubling: with a home of "/", "~/x" gives "/x".
    if (!home.empty() && home.back() == '/') home.pop_back();
    return home + path.substr(slash);
}

}  // namespace tavrel
