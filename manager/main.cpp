// dalwadd, the flag manager: wires the real screen, keyboard and clock together.
#include <cstdio>

int main() {
  std::puts("Dalwick flag manager: not built yet.");
  return 0;
}
