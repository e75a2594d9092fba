// Benchmarks of the program's hot paths against the MariaDB command-line tools.
#include <cstdio>
int main() { std::puts("no benchmarks yet"); return 0; }
