// Prints the arguments this process received as Veloran reads them
// (app::headless::arguments_from_argv): their number, then each one as hexadecimal
// UTF-8 on a line of its own, so that every byte survives the pipe.
#include <iomanip>
#include <iostream>

#include "app/headless/launch_options.hpp"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = app::headless::arguments_from_argv(argc, argv);
  std::cout << args.size() << '\n';
  for (const std::string& arg : args) {
    for (const unsigned char c : arg)
      std::cout << std::hex << std::setw(2) << std::setfill('0') << unsigned{c};
    std::cout << '\n';
  }
  return 0;
}
