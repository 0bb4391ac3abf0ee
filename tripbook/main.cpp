/*
 * Hands control to run(); if that returns, main yields exit status 0.
 */
#include "tripbook.h"

int main() {
  run();
}
