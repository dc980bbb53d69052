// A CUPS scheduler of the test's own: its configuration, spool and log in a
// private directory, listening on a free port of the loopback interface,
// with raw queues whose back end copies each job's file into the directory.
// CUPS_SERVER points the program's printing at it while it runs.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/run_program.h"

namespace kurvo::test {

class CupsDaemon {
 public:
  CupsDaemon();
  ~CupsDaemon();
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }

  // A raw queue writing its jobs to output(name); false when lpadmin fails.
  bool addQueue(const std::string& name);
  bool removeQueue(const std::string& name);
  std::string output(const std::string& queue) const { return dir_.file("out/" + queue); }
  // Waits until the queue's file is written and its job completed; false
  // after ten seconds.
  bool awaitJob(const std::string& queue) const;
  // The title the queue's last job reached the back end with.
  std::string jobTitle(const std::string& queue) const;

 private:
  int run(const std::string& command) const;

  TempDir dir_;
  std::string server_;
  pid_t pid_ = -1;
  bool running_ = false;
  std::string problem_;
};

}  // namespace kurvo::test
