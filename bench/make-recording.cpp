// make-recording N: writes the recording of a generated world of N queues.
#include "GeneratedWorld.h"
#include "rules/Recording.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-recording QUEUES\n";
        return 2;
    }
    auto json = tonerwise::Recording::encode(tonerwise::bench::generatedWorld(std::stoul(argv[1])));
    if (!json)
        return 1;
    std::cout << *json;
    return std::cout.good() ? 0 : 1;
}
