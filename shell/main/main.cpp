#include <csignal>

#include "shell/batch.h"

int main(int argc, char** argv) {
  // A write beyond the file-size limit fails with EFBIG instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return kurvo::kurvoMain(argc, argv);
}
