#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "kelvora-cli: not ready yet\n");
    return 2;
}
