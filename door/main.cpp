// dalwick, the door: wires the real line, screen, keyboard and clock together.
#include <cstdio>

int main() {
  std::puts("Dalwick door: the visit is not built yet.");
  return 0;
}
