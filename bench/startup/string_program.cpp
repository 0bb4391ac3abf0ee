// The size a plain C++ console program starts from: a line read into a
// std::string and written back, linked as the programs are.
#include <iostream>
#include <string>

int main() {
  std::string line;
  std::getline(std::cin, line);
  std::cout << line << '\n';
}
