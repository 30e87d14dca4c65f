#include <cstdio>

int main() {
    std::puts("Dig Deep");
    return 0;
}
