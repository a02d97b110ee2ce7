#pragma once
// The file commands' rules for names typed into a file dialog (Qt-free): "/" separates folders,
// extensions are three letters compared without regard to case, a name keeps its case.

#include <string>

namespace kovra {

// The name ends in "." and the extension (any case), the last "." deciding: my.net.kls passes
// for "KLS", net.kls.bak does not.
bool hasExtension(const std::string& name, const std::string& extension);
// The name with "." and the extension appended when its last component has no "." (a "." in a
// folder name does not count).
std::string completeName(const std::string& name, const std::string& extension);
// The folder part, up to and including the last "/"; empty when there is none.
std::string folderOf(const std::string& name);
// What a file dialog starts with: the folder of the name, "*." and the extension.
std::string initialName(const std::string& current, const std::string& extension);
// The last component before the first "." + extension (any case) has a "." of its own
// (my.net.KPS): such names are refused.
bool stemHasDot(const std::string& name, const std::string& extension);

// How a file the command is about to write was found: made new and empty (exclusively, so an
// existing file is never taken for a new one), there already, or not makeable for another reason
// (the reason in `failure`).
enum class FileProbe { Created, Exists, Failed };
FileProbe createNewFile(const std::string& name, std::string& failure);

}  // namespace kovra
