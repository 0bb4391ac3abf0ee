// The exercises under a failure of every platform call in turn, on a pipe
// and on a console, and under input that ends before each line.
#include <gtest/gtest.h>

#include <string>

#include "exercises.h"
#include "fault_sweep.h"

namespace {

const Dialogue dialogues[] = {
    {"nameinit", [] { run_nameinit(); }, "Velia Orsana Mirtel\n\n"},
    {"namesub", [] { run_namesub(); }, "Velia tarbek\n\n"},
    // Read and written in several blocks.
    {"namesub", [] { run_namesub(); },
     std::string(300, 'v') + " tarbek " + std::string(300, 'w') + "\n\n"},
    {"nameedit", [] { run_nameedit(); }, "\n"},
};

TEST(FaultSweep, EveryExerciseOnAPipeAndOnAConsole) {
  for (const auto& dialogue : dialogues) sweep_console_on_both(dialogue);
}

TEST(FaultSweep, ExerciseInputEndingAtEveryLineOfTheDialogue) {
  for (const auto& dialogue : dialogues) sweep_input_endings(dialogue);
}

}  // namespace
