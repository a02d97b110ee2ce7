#pragma once
// Files shipped with the program (the rules file, the help pages): beside the program (a build
// folder), or in the installed data folder (share/kovra), found from the program's own folder.
// Qt; any thread once the application object exists.

#include <string>

namespace kovra {

// The full name of the shipped file or folder; empty when it is in neither place.
std::string shippedFile(const std::string& name);

}  // namespace kovra
