// The screen of the script targets: a recording back end in the place of the
// plot window's presentation space, on a client box of the page's shape.
#pragma once

#include <string_view>

#include "graphics/backend/recording_backend.h"

namespace kurvo::fuzz {

// The recording screen, installed on the first call; what the last run drew
// is forgotten.
RecordingBackend& recordingScreen();

// Runs `text` as the script "s.kvs" of the working directory on the
// recording screen, within the budgets; the exit status.
int runOnRecordingScreen(std::string_view text);

}  // namespace kurvo::fuzz
