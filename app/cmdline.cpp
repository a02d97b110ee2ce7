#include "app/cmdline.h"

#include <cctype>
#include <filesystem>

#include "agent/agentcall.h"
#include "core/buildinfo.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

namespace {

const char* const kOptionCharacters = "/-+\\";

[[noreturn]] void notUnderstood(const std::string& what) {
  throw IException(resourceText(16651) + "\"" + what + "\"" + resourceText(16652));
}

void fixMode(bool plan, bool& modeFixed, CommandLine& line) {
  if (modeFixed && line.planMode != plan) throw IException(resourceText(16654));
  line.planMode = plan;
  modeFixed = true;
}

// The rest of `text` after the first occurrence of the letter in either case, stripped.
std::string afterLetter(const std::string& text, char letter) {
  std::size_t at = text.find_first_of(std::string{letter, static_cast<char>(std::tolower(letter))});
  return strip(at == std::string::npos ? std::string() : text.substr(at + 1));
}

void readTimeout(const std::string& text) {
  if (text.find_first_of("0123456789") == std::string::npos) throw IException(resourceText(16668));
  std::string seconds = afterLetter(text, 'T');
  if (!isDigits(seconds) && !seconds.empty() &&
      std::isdigit(static_cast<unsigned char>(seconds[0])))
    seconds = strip(seconds.substr(0, seconds.find_first_not_of("0123456789")));
  if (!isDigits(seconds)) throw IException(resourceText(16668));
  setRpcTimeout(toUInt32(seconds));
  eventLog::instance().add(LoggedEvent(
      42, resourceText(16669) + std::to_string(rpcTimeoutExtra()) + resourceText(16670), ""));
}

void readFile(const std::string& text, bool& modeFixed, CommandLine& line) {
  std::string name = resolveRelativePath(afterLetter(text, 'F'));
  // The extension is looked for in the file's own name: folders may hold dots (~/.config).
  std::string base = std::filesystem::path(name).filename().generic_string();
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos)
    throw IException("Error: No file extention specified! ").appendText(name);
  std::string extension = upper(base.substr(dot + 1, 3));
  extension.resize(3, ' ');
  if (extension != "KLS" && extension != "KPS")
    throw IException("Error: File not found or wrong file format!").appendText(name);
  fixMode(extension == "KPS", modeFixed, line);
  line.file = name;
  try {
    InFile test(name);
  } catch (const IAccessError&) {
    throw IException(formatText(16617, {name}));
  }
}

}  // namespace

std::string resolveRelativePath(const std::string& name) {
  std::error_code error;
  std::filesystem::path path(name);
  if (!path.is_absolute()) {
    std::filesystem::path here = std::filesystem::current_path(error);
    if (error) throw IException("Error: Can't read current path name!");
    path = here / path;
  }
  return path.lexically_normal().generic_string();
}

std::optional<std::string> conventionalAnswer(int argc, const char* const* argv) {
  if (argc < 2) return std::nullopt;
  std::string first = argv[1];
  if (first == "--help") return resourceText(16655) + "\n";
  if (first == "--version") return "kovra " + BuildInfo::instance().iVersion + "\n";
  return std::nullopt;
}

std::optional<std::string> optionsAskedFor(const std::vector<std::string>& arguments) {
  try {
    parseCommandLine(arguments);
  } catch (const IOptionsShown& e) {
    return e.text();
  } catch (const IException&) {
  }
  return std::nullopt;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.empty()) return line;
  std::string text;
  for (const std::string& argument : arguments) text += argument;
  if (text.find_first_of(kOptionCharacters) == std::string::npos) notUnderstood(strip(text));

  bool modeFixed = false;
  for (std::size_t at = text.find_first_of(kOptionCharacters); at != std::string::npos;
       at = text.find_first_of(kOptionCharacters)) {
    text = strip(text.substr(at + 1));
    char letter = text.empty() ? ' ' : text[0];
    if (!std::isalpha(static_cast<unsigned char>(letter)) && letter != '?')
      notUnderstood(std::string(1, letter));
    switch (letter == '?' ? 'H' : std::toupper(static_cast<unsigned char>(letter))) {
      case 'P':
        fixMode(true, modeFixed, line);
        break;
      case 'L':
        fixMode(false, modeFixed, line);
        break;
      case 'T':
        readTimeout(text);
        break;
      case 'H':
        throw IOptionsShown(resourceText(16655));
      case 'F':
        readFile(text, modeFixed, line);
        return line;
      default:
        notUnderstood(std::string(1, letter));
    }
  }
  return line;
}

}  // namespace kovra
