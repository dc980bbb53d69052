/*
 * Runs a private cupsd for the tests and drives it through the CUPS command-line tools. The
 * constructor lays out a server root, writes both configuration files, forks the scheduler and
 * polls its port until a connection succeeds. A queue made by addQueue hands its jobs to the
 * tofile shell script, which leaves the document at output(queue) and the title beside it. The
 * destructor ends the scheduler and reaps it.
 */
#include "cups_daemon.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kurvo::test {

namespace {

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reads back. The
// socket is closed so that cupsd can bind the same number itself. The result is 0 when either call
// fails.
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

bool answers(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

// Polls every 50 ms on the steady clock, so setting the wall clock does not stretch or cut the
// wait. The call after the loop catches a condition that came true during the last sleep, and
// means done runs at least once even for a zero limit.
template <class Done>
bool within(std::chrono::seconds limit, Done done) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

}  // namespace

CupsDaemon::CupsDaemon() {
  const std::string root = dir_.path();
  // mkdir makes one level at a time, so "bin" has to come before "bin/backend".
  for (const char* sub : {"spool", "tmp", "log", "cache", "state", "out", "bin", "bin/backend"})
    mkdir((root + "/" + sub).c_str(), 0755);
  // The scheduler's own programs, and a back end that copies each job's
  // file as it is (the file: device of this version writes nothing for a
  // raw queue).
  for (const char* sub : {"daemon", "filter", "notifier", "driver"})
    symlink((std::string("/usr/lib/cups/") + sub).c_str(), (root + "/bin/" + sub).c_str());
  // CUPS calls a back end without arguments to list its devices, otherwise with job, user, title,
  // copies, options and perhaps a file; without the file the job comes on standard input, hence
  // ${6:--}. DEVICE_URI=tofile:/d/out/q gives out=/d/out/q. The title is written first and the
  // document is renamed from .part, so the final name appears only once both are complete.
  std::string backend =
      dir_.write("bin/backend/tofile",
                 "#!/bin/sh\n"
                 "[ $# -eq 0 ] && { echo 'direct tofile \"Unknown\" \"File\"'; "
                 "exit 0; }\n"
                 "out=${DEVICE_URI#tofile:}\n"
                 "printf %s \"$3\" > \"$out.title\"\n"
                 "cat \"${6:--}\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
  // Run as the scheduler's own user (a back end others may read runs as lp).
  chmod(backend.c_str(), 0700);
  // The scheduler's filters and back ends may run as another user.
  chmod((root + "/out").c_str(), 0777);
  int port = freePort();
  server_ = "127.0.0.1:" + std::to_string(port);
  dir_.write("cupsd.conf",
             "Listen " + server_ +
                 "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                 "Printcap " +
                 root +
                 "/printcap\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                 "  </Limit>\n</Policy>\n");
  dir_.write("cups-files.conf", "FileDevice Yes\nServerRoot " + root + "\nRequestRoot " + root +
                                    "/spool\nTempDir " + root + "/tmp\nStateDir " + root +
                                    "/state\nCacheDir " + root + "/cache\nAccessLog " + root +
                                    "/log/access_log\nErrorLog " + root +
                                    "/log/error_log\nPageLog " + root +
                                    "/log/page_log\nDataDir /usr/share/cups\n"
                                    "ServerBin " +
                                    root + "/bin\nSandboxing Relaxed\n");
  std::string conf = dir_.file("cupsd.conf"), files = dir_.file("cups-files.conf");
  pid_ = fork();
  if (pid_ == 0) {
    // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and the destructor's
    // signal and wait reach it.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
    // Reached only when execl fails. _exit keeps the child from running the exit handlers and
    // flushing the buffers it copied from the test process.
    _exit(127);
  }
  if (pid_ < 0) {
    problem_ = "cannot start cupsd";
    return;
  }
  running_ = within(std::chrono::seconds(10), [port] { return answers(port); });
  if (!running_) problem_ = "cupsd does not answer: " + readFile(dir_.file("log/error_log"));
  setenv("CUPS_SERVER", server_.c_str(), 1);
}

CupsDaemon::~CupsDaemon() {
  unsetenv("CUPS_SERVER");
  // The test matters: kill with a pid of -1 would signal every process the user may signal.
  // Waiting here means the scheduler has gone before dir_ is destroyed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

int CupsDaemon::run(const std::string& command) const {
  // The shell sees the command unquoted, so queue names must be plain words. In a pipeline the
  // variable applies to the first program and the status is the last one's.
  std::string line = "CUPS_SERVER=" + server_ + " " + command + " >/dev/null 2>&1";
  return std::system(line.c_str());
}

bool CupsDaemon::addQueue(const std::string& name) {
  // After -p, -E enables the queue and lets it accept jobs; before it, the same letter would ask
  // for encryption.
  return run("lpadmin -p " + name + " -E -v tofile:" + output(name)) == 0;
}

bool CupsDaemon::removeQueue(const std::string& name) { return run("lpadmin -x " + name) == 0; }

bool CupsDaemon::awaitJob(const std::string& queue) const {
  std::string file = output(queue);
  return within(std::chrono::seconds(10), [&] {
    std::error_code e;
    return std::filesystem::file_size(file, e) > 0 &&
           run("lpstat -o " + queue + " | grep -q .") != 0;  // none left waiting
  });
}

std::string CupsDaemon::jobTitle(const std::string& queue) const {
  return readFile(output(queue) + ".title");
}

}  // namespace kurvo::test
