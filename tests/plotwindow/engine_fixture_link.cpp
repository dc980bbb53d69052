// The script-running fixture of the graphics tests, built into this program too.
#include "../graphics/engine_fixture.cpp"
