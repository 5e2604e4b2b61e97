// Process entry only: everything else starts in runProcess.
#include <string>
#include <vector>

#include "launch/process_entry.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return lumivar::runProcess(args);
}
