// The editor on a 1000000-line text file (about 60 MB), driven by
// `kurvo --keys`, with the same steps done by `vim -es` as the peer in the
// same run.  Each case is one run of the program from opening the file to
// its end; the time is the run's wall time, "cpu_ms" the least CPU time
// (user and system) of the runs, which a busy machine disturbs less, and
// "peak_MB" the peak resident memory.  The steps:
//   Open         open the file and quit
//   EndTypeUndo  go to the end, type a character, undo, save
//   MacroReplay  a macro "Home, type x, Down" taught once and replayed
//                999999 times by the command multiplier, then save
//   Replace      replace a regular expression on every line, then save
//   DeleteLines  Delete Line under the multiplier 1000 at the top, save
//   NewLines     Return under the multiplier 1000 at the top, save
//   TypeLongLine type 5000 characters at the start of a file of one 1 MB
//                line, then save
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000000;

// Removes the work directory when the program ends.
struct Removal {
  fs::path dir;
  ~Removal() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

constexpr const char* kManyLines = "pristine.txt";
constexpr const char* kLongLine = "long.txt";

// A private directory with the pristine files, made once.
const fs::path& workDirectory() {
  static Removal removal;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("kurvo-editor-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    std::ofstream out(d / kManyLines, std::ios::binary);
    char line[80];
    for (int i = 0; i < kLines; ++i) {
      int n = std::snprintf(line, sizeof line,
                            "line %07d: the quick brown fox jumps over the lazy dog ..\n", i);
      out.write(line, n);
    }
    std::ofstream longLine(d / kLongLine, std::ios::binary);
    for (int i = 0; i < 333333; ++i) longLine << "ab ";
    longLine << '\n';
    removal.dir = d;
    return d;
  }();
  return dir;
}

std::string kurvoPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "kurvo";
  self[n] = '\0';
  return (fs::path(self).parent_path().parent_path() / "kurvo").string();
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;
  long peakKilobytes = 0;
};

// Runs `args` in the work directory with its output discarded.
Run runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, workDirectory().c_str());
  Run run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void freshCopy(const char* pristine) {
  fs::copy_file(workDirectory() / pristine, workDirectory() / "a.txt",
                fs::copy_options::overwrite_existing);
}

void measure(benchmark::State& state, const std::vector<std::string>& args, const char* pristine) {
  double leastCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshCopy(pristine);
    state.ResumeTiming();
    Run run = runChild(args);
    if (!run.ok) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = static_cast<double>(run.peakKilobytes) / 1024.0;
    if (leastCpu == 0 || run.cpuSeconds < leastCpu) leastCpu = run.cpuSeconds;
  }
  state.counters["cpu_ms"] = leastCpu * 1000.0;
}

void kurvo(benchmark::State& state, const std::string& keys, const char* pristine = kManyLines) {
  std::ofstream(workDirectory() / "steps.keys") << keys;
  measure(state, {kurvoPath(), "--keys", "steps.keys", "a.txt"}, pristine);
}

void vim(benchmark::State& state, const std::vector<std::string>& commands,
         const char* pristine = kManyLines) {
  std::vector<std::string> args{"vim", "-es", "-n", "-u", "NONE", "-i", "NONE", "-N"};
  for (const std::string& c : commands) {
    args.push_back("-c");
    args.push_back(c);
  }
  args.push_back("a.txt");
  measure(state, args, pristine);
}

// The key codes that type `text`.
std::string typed(const std::string& text) {
  std::string codes;
  for (char c : text) codes += {'_', c};
  return codes;
}

// The keys: Ctrl+End, insert mode, x, Undo, Save; Ctrl+Home, insert mode,
// teach Home x Down and bind it to F1, F1 under the multiplier 999999, Save.
void Kurvo_Open(benchmark::State& state) { kurvo(state, ""); }
void Kurvo_EndTypeUndo(benchmark::State& state) { kurvo(state, "#Q#0_x^U^W"); }
void Kurvo_MacroReplay(benchmark::State& state) {
  kurvo(state, "#W#0%T#7_x#2%T$1%9%9%9%9%9%9$1^W");
}

// The command line's substitution (each "Replace?" answered Yes); Delete
// Line and Return under the multiplier; insert mode and 5000 characters.
void Kurvo_Replace(benchmark::State& state) {
  kurvo(state, "&C" + typed("c/f[aeiou]x/cat/r") + "^M^W");
}
void Kurvo_DeleteLines(benchmark::State& state) { kurvo(state, "%1%0%0%0^X^W"); }
void Kurvo_NewLines(benchmark::State& state) { kurvo(state, "%1%0%0%0^M^W"); }
void Kurvo_TypeLongLine(benchmark::State& state) {
  std::string keys = "#0";
  for (int i = 0; i < 5000; ++i) keys += "_x";
  kurvo(state, keys + "^W", kLongLine);
}

void Vim_Open(benchmark::State& state) { vim(state, {"q!"}); }
void Vim_EndTypeUndo(benchmark::State& state) {
  vim(state, {"normal! G", "normal! ix", "undo", "w", "q!"});
}
void Vim_MacroReplay(benchmark::State& state) {
  vim(state, {"normal! gg", "call setreg('q', \"0ix\\<Esc>j\")", "normal! @q", "normal! 999999@q",
              "w", "q!"});
}

void Vim_Replace(benchmark::State& state) { vim(state, {"%s/f[aeiou]x/cat/g", "w", "q!"}); }
void Vim_DeleteLines(benchmark::State& state) { vim(state, {"normal! gg1000dd", "w", "q!"}); }
void Vim_NewLines(benchmark::State& state) {
  vim(state, {"exe \"normal! gg1000o\\<Esc>\"", "w", "q!"});
}
void Vim_TypeLongLine(benchmark::State& state) {
  vim(state, {"exe \"normal! ggi\" . repeat(\"x\", 5000)", "w", "q!"}, kLongLine);
}

BENCHMARK(Kurvo_Open)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_Open)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Kurvo_EndTypeUndo)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_EndTypeUndo)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Kurvo_MacroReplay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_MacroReplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(Kurvo_Replace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_Replace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Kurvo_DeleteLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_DeleteLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Kurvo_NewLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_NewLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Kurvo_TypeLongLine)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Vim_TypeLongLine)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
