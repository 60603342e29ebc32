// Folder and file paths in the path box. Names on Linux are bytes; the box
// holds text. Each byte that is not part of valid UTF-8 is kept as the lone
// surrogate U+DC00 + byte (as Python's "surrogateescape" does), so a path
// shown in the box comes back byte for byte, edited or not.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavrel {

QString PathToText(std::string_view bytes);
std::string TextToPath(const QString& text);

// "~" and "~/..." as a shell expands them (the home folder, from $HOME or
// the user database), "~name/..." as that user's home; any other path as
// it is.
std::string ExpandHome(const std::string& path);

}  // namespace tavrel
