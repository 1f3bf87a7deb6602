/*
 * The entry point hands argc and argv to run_main and returns its exit code.
 */
#include "app/command_line.h"

int main(int argc, char** argv) { return orvane::app::run_main(argc, argv); }
