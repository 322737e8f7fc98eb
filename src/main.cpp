/*
 * Hands the command line to App::Run and returns its result as the exit code.
 */
#include "engine/App.h"

int main(int argc, char** argv) { return velmora::App::Run(argc, argv); }
