// Running operating-system commands.
#include "editor/system_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "editor/requests.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/keys.h"

// Runs each shell command on its own thread, which copies the command's output through a pipe into
// a temporary file and then queues a key event for the editor. startCommand registers the file and
// the thread, runCommand does the work and puts the path in `finished`, and takeFinishedOutput
// hands the paths out in the order the commands ended. One mutex guards the three containers and
// the fields group and done that both sides use. Threads are joined later, by the next
// startCommand or by endSystemCommands, and never while that mutex is held.
extern char** environ;

namespace kurvo {

namespace {

inline constexpr size_t kOutputCap = 64u << 20;

struct Running {
  std::thread thread;
  pid_t group = 0;
  bool done = false;
};

std::mutex lock;
// A list, because each thread keeps a pointer to its entry: adding entries or splicing them into
// another list leaves that address valid.
std::list<Running> running;
std::deque<std::string> finished;
// The output files, each with the directory of a listing ("" for the
// output of any other command).
std::map<std::string, std::string> outputFiles;

std::string outputTemplate() {
  std::string temp = tempPath();
  size_t slash = temp.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : temp.substr(0, slash);
  return dir + "/command-XXXXXX";
}

// Starts /bin/sh -c text in a process group of its own, input from
// /dev/null, output and errors into `out`.
pid_t spawnShell(const std::string& text, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered by the child's own pid, which is why runCommand can store
  // the pid as the group to signal.
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"/bin/sh", "-c", text.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the pipe into the file up to the cap; what lies beyond is read
// and dropped, and a note ends the file.
void capture(int from, int file) {
  char block[65536];
  size_t written = 0;
  bool cut = false;
  for (;;) {
    ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The inner min keeps the unsigned subtraction from wrapping. With 1000 bytes left under the
    // cap and 4096 read, take is 1000 and cut is set; later blocks take 0. Reading goes on
    // regardless, so the command does not block on a full pipe.
    size_t take = std::min(static_cast<size_t>(n), kOutputCap - std::min(written, kOutputCap));
    if (take < static_cast<size_t>(n)) cut = true;
    if (take > 0 && writeAll(file, block, take)) written += take;
  }
  if (cut) {
    static const char note[] = "\n[output cut at 64 MB]\n";
    writeAll(file, note, sizeof note - 1);
  }
}

void runCommand(std::string text, std::string path, int file, Running* self) {
  int pipeEnds[2];
  // Close-on-exec keeps shells started by other threads from inheriting the write end. This thread
  // closes its own copy after the spawn, as capture sees the end of the output only when no writer
  // is left.
  if (pipe2(pipeEnds, O_CLOEXEC) == 0) {
    pid_t pid = spawnShell(text, pipeEnds[1]);
    ::close(pipeEnds[1]);
    if (pid > 0) {
      {
        std::lock_guard<std::mutex> guard(lock);
        self->group = pid;
      }
      // The pipe is drained before waitpid: a command with more output than the pipe holds would
      // otherwise never exit.
      capture(pipeEnds[0], file);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    } else {
      static const char failed[] = "cannot run /bin/sh\n";
      writeAll(file, failed, sizeof failed - 1);
    }
    ::close(pipeEnds[0]);
  }
  ::close(file);
  {
    std::lock_guard<std::mutex> guard(lock);
    self->group = 0;
    self->done = true;
    finished.push_back(path);
  }
  // Queued after the path is in `finished`, so the editor finds it there when it handles the
  // event.
  putKey(eventKey('Q'));
}

void joinDone() {
  std::list<Running> done;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = running.begin(); it != running.end();) {
      // The successor is taken first, because after the splice `it` belongs to the other list.
      auto next = std::next(it);
      if (it->done) done.splice(done.end(), running, it);
      it = next;
    }
  }
  // Joined without the lock, since a thread that has just set done may still be releasing it.
  for (Running& r : done) r.thread.join();
}

// Starts `text`; `listedIn` is the directory of a listing, else "".
void startCommand(const std::string& text, const std::string& listedIn) {
  joinDone();
  std::string path = outputTemplate();
  int file = mkstemp(path.data());
  if (file < 0) return;
  fcntl(file, F_SETFD, FD_CLOEXEC);
  // Running, for the snapshot, until the editor takes its output.
  setCommandRunning(true);
  // Held until the thread object is stored. The new thread needs this lock before it can set done,
  // so joinDone cannot meet a finished entry whose thread is not yet assigned.
  std::lock_guard<std::mutex> guard(lock);
  outputFiles[path] = listedIn;
  running.emplace_back();
  Running* self = &running.back();
  self->thread = std::thread(runCommand, text, path, file, self);
}

}  // namespace

void runSystemCommand(const std::string& text) { startCommand(text, {}); }

void runListing(const std::string& text) {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  startCommand(text, (error ? std::filesystem::path(".") : here / "").string());
}

bool listingDirectory(const std::string& path, std::string& directory) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = outputFiles.find(path);
  if (it == outputFiles.end() || it->second.empty()) return false;
  directory = it->second;
  return true;
}

std::string takeFinishedOutput() {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (finished.empty()) return {};
    path = finished.front();
    finished.pop_front();
  }
  setCommandRunning(false);
  return path;
}

bool isOutputFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock);
  return outputFiles.count(path) != 0;
}

void removeOutputFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock);
  // Only a registered path is deleted from disk; for any other, erase returns 0 and the file
  // stays.
  if (outputFiles.erase(path)) std::remove(path.c_str());
}

void endSystemCommands() {
  {
    std::lock_guard<std::mutex> guard(lock);
    // The negative pid signals the whole group, so programs the shell started end too. A group of
    // 0 marks an entry with no process to signal.
    for (Running& r : running)
      if (r.group > 0) kill(-r.group, SIGKILL);
  }
  std::list<Running> all;
  {
    std::lock_guard<std::mutex> guard(lock);
    all.splice(all.end(), running);
  }
  // The lock is free here because each ending runCommand takes it to record its path, which the
  // swap below then collects.
  for (Running& r : all) r.thread.join();
  std::deque<std::string> untaken;
  {
    std::lock_guard<std::mutex> guard(lock);
    untaken.swap(finished);
    for (const std::string& path : untaken) outputFiles.erase(path);
  }
  for (const std::string& path : untaken) {
    std::remove(path.c_str());
    setCommandRunning(false);
  }
}

}  // namespace kurvo
