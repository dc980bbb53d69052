/*
 * Runs the editor without a window from a file of key codes. The command line is parsed into a
 * KeysCommand, the keys file becomes a list of codes, and the named files are opened into a ring;
 * a failure in one of these steps ends the run with status 2 before the session starts. The
 * session then takes the whole list at once, and the caller waits until the last code is consumed
 * before it looks at the screen and finishes the session.
 */
#include "shell/batch_keys.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/screen.h"
#include "editor/session.h"
#include "shell/file_arguments.h"
#include "text/files.h"
#include "text/key_input.h"

namespace kurvo {

namespace {

struct KeysCommand {
  std::string keysPath;
  bool screen = false;
  int columns = 80;
  int rows = 25;
  std::vector<FileArgument> files;
};

// Returns 2 so that a caller can report the mistake and leave in one statement.
int usage(const char* text) {
  std::fprintf(stderr, "kurvo: %s\n", text);
  std::fprintf(stderr,
               "Usage: kurvo --keys KEYS [--screen] [--size COLUMNSxROWS] FILE [OPTIONS]...\n");
  return 2;
}

// The trailing %c catches leftovers: "80x25" converts two items and passes, "80x25a" converts
// three and is refused.
bool parseSize(const char* text, int& columns, int& rows) {
  char extra;
  return std::sscanf(text, "%dx%d%c", &columns, &rows, &extra) == 2 && columns >= 20 &&
         columns <= 1000 && rows >= 3 && rows <= 1000;
}

// The words after --keys: KEYS, the mode options, then the files, each
// followed by its own options ("-r", "-b", "-f"n, "-l"n).
int parseCommand(int argc, char** argv, KeysCommand& command) {
  if (argc < 1) return usage("--keys needs a KEYS file");
  command.keysPath = argv[0];
  int i = 1;
  // Stops at the first word without "--", so a file's single-dash options are left for
  // parseFileArguments. A --size that is the last word has no value and ends in the unknown option
  // message.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--screen") == 0) {
      command.screen = true;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (!parseSize(argv[++i], command.columns, command.rows))
        return usage("--size takes COLUMNSxROWS, at least 20x3");
    } else {
      return usage((std::string("unknown option ") + argv[i]).c_str());
    }
  }
  command.files = parseFileArguments(argc - i, argv + i);
  return 0;
}

// The codes of the KEYS file: its characters two by two, line ends skipped.
bool readKeys(const std::string& path, KeyCodes& codes, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string notation;
  for (char c : text.str())
    if (c != '\n' && c != '\r') notation += c;
  // Line ends are already gone, so a pair may be split over two lines; three characters in all are
  // refused.
  if (notation.size() % 2 != 0) {
    problem = path + ": odd number of characters (each code is two)";
    return false;
  }
  for (size_t i = 0; i < notation.size(); i += 2)
    codes.push_back(keyCode(notation[i], notation[i + 1]));
  return true;
}

void printScreen() {
  GridImage grid = screen().image();
  for (int r = 1; r <= grid.rows; ++r) {
    std::string row = grid.rowText(r);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased and an
    // empty line is printed.
    row.erase(row.find_last_not_of(' ') + 1);
    std::printf("%s\n", row.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int runKeysMode(int argc, char** argv) {
  KeysCommand command;
  if (int status = parseCommand(argc, argv, command)) return status;
  KeyCodes codes;
  std::string problem;
  if (!readKeys(command.keysPath, codes, problem)) {
    std::fprintf(stderr, "kurvo: %s\n", problem.c_str());
    return 2;
  }
  Message message;
  FileRecord* ring = nullptr;
  if (openFileArguments(command.files, ring, message) != 0) {
    std::fprintf(stderr, "kurvo: %s\n", message.c_str());
    return 2;
  }
  prepareEditor(command.columns, command.rows);
  EditorSession session;
  session.start(ring);
  uint64_t last = session.put(codes);
  // A wait that times out is simply repeated, so the hour is no limit on the run.
  while (!session.waitInputTaken(last, std::chrono::hours(1))) {
  }
  // Taken before finish(), while it still tells an editor that ended by itself with keys left over
  // from one that used them all.
  bool endedEarly = session.finished() && inputPending();
  if (command.screen && !session.finished()) printScreen();
  session.finish();
  return endedEarly ? 1 : 0;
}

}  // namespace kurvo
