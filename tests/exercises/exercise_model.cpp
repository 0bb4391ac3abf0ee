// The model of one exercise (MODEL_EXERCISE) as a program: it reads all of
// standard input and writes what the model says the exercise writes, so that
// the exercise's case table runs on the model as it runs on the program.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "exercise_models.h"

int main() {
#ifdef _WIN32
  // Bytes as they are: no CR added before LF, no end at the byte 26.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string input;
  for (int byte = std::getchar(); byte != EOF; byte = std::getchar()) {
    input += static_cast<char>(byte);
  }
  const std::string output = model_output(MODEL_EXERCISE, input);
  std::fwrite(output.data(), 1, output.size(), stdout);
  return 0;
}
