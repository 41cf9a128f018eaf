#include <cstdio>

int main() {
  std::puts("tindrel-split " TINDREL_VERSION);
  return 0;
}
