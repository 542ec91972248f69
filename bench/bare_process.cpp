// Starts, touches the C++ runtime as any C++ tool does, and ends.
#include <iostream>

int main() {
  std::cout.flush();
  return 0;
}
