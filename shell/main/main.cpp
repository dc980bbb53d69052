/*
 * Hands the command line to kurvoMain and returns its exit status.
 */
#include "shell/batch.h"

int main(int argc, char** argv) { return kurvo::kurvoMain(argc, argv); }
