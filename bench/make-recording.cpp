// make-recording N: writes the recording of a generated world of N queues.
#include "GeneratedWorld.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-recording QUEUES\n";
        return 2;
    }
    std::cout << tonerwise::bench::generatedRecording(std::stoul(argv[1]));
    return std::cout.good() ? 0 : 1;
}
