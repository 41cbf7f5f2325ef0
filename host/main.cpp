// tvhost: loads the component and runs T-Langage calls.
#include <cstdio>

int main() {
  std::puts("tvhost");
  return 0;
}
