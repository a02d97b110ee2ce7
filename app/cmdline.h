#pragma once
// The program's command line. Options begin with one of / - + \ and are read in either case:
// P plan mode, L live mode, T<seconds> extra time-out of agent calls, F<file> a management set
// to open at start (.KPS plan, .KLS live; the rest of the line is the file name). The arguments
// are joined without separators first, so "-T 30" equals "-T30". H or ? asks for the options: a
// failure like the others, of its own kind. Qt-free; GUI thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace kovra {

// The command line asked for the options (H or ?): its text is what the user is shown.
KOVRA_DECLARE_EXCEPTION(IOptionsShown, IException);

struct CommandLine {
  bool planMode = true;
  std::string file;  // absolute, as given otherwise (case kept); empty when none
};

// Reads the arguments after the program name. T sets the agent time-out (setRpcTimeout) and logs
// the value in force in the event log as it is read. Any fault raises IException with a text
// that names what is wrong; options read before it have taken effect.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The absolute form of a file name, "." and ".." resolved against the current folder; an
// absolute name is only normalised. IException "Error: Can't read current path name!" when the
// current folder cannot be read.
std::string resolveRelativePath(const std::string& name);

// The answer to a first argument of exactly "--help" (the options, as -H shows them) or
// "--version" ("kovra <version>"), each ending in a newline; nullopt for any other command line,
// which is the options' to read. Needs neither a display nor the rules.
std::optional<std::string> conventionalAnswer(int argc, const char* const* argv);

// The options' text when the arguments ask for them (H or ?, read as parseCommandLine reads
// them), shown where no window can be; nullopt for any other command line, refused or not.
std::optional<std::string> optionsAskedFor(const std::vector<std::string>& arguments);

}  // namespace kovra
