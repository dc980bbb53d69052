// Operating-system commands: each runs through /bin/sh on a thread of its
// own, its output captured into a file of its own that the editor then
// shows as a read-only buffer.
#pragma once

#include <string>

namespace kurvo {

// Starts `text` as given (the user typed it).  The end of the command
// queues &Q.
void runSystemCommand(const std::string& text);
// The same for a directory listing: its output keeps the directory in which
// the names it prints are read (the current one when it started).
void runListing(const std::string& text);
// Whether the output file `path` holds a listing; `directory` gets the
// directory its names are read in, ending in "/".
bool listingDirectory(const std::string& path, std::string& directory);
// The output file of the next command that has ended, or "" when none has.
std::string takeFinishedOutput();
// Whether `path` is a command's output file; `removeOutputFile` deletes it
// (its buffer was closed).
bool isOutputFile(const std::string& path);
void removeOutputFile(const std::string& path);
// Ends the process groups of running commands and joins their threads.
void endSystemCommands();

}  // namespace kurvo
