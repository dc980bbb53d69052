// `kurvo --keys KEYS [--screen] [--size COLUMNSxROWS] FILE [OPTIONS]...`:
// the editor without a window, driven by the key codes in the file KEYS.
#pragma once

namespace kurvo {

// `args` are the words after "--keys".  Returns the exit status: 0 when
// the keys were used up, 1 when the editor ended before that (the last
// buffer was quit), 2 for a usage or file error.
int runKeysMode(int argc, char** argv);

}  // namespace kurvo
