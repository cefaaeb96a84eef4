#include <cstdio>

int main() {
    std::puts("twinline");
    return 0;
}
