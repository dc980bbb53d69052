// The command line of the kurvo executable: the batch modes and the usual
// --help and --version.
#pragma once

namespace kurvo {

// The version the frame title shows.
inline constexpr const char* kVersionText = "Kurvo v1.2.2";

// Runs the program for the given command line; returns the exit status.
int kurvoMain(int argc, char** argv);

}  // namespace kurvo
