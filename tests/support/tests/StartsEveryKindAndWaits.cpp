// Stands for a test that dies while its processes run: it starts one of every
// kind the harness starts, says so, and waits to be killed.
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/FakeService.h"
#include "tests/support/RunProgram.h"
#include "tests/support/XServer.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace tonerwise;
using namespace std::chrono_literals;

int main() {
    harness::CupsServer cups({{.name = "Office"}});
    harness::AvahiNetwork network;
    harness::XServer x;
    harness::ChildProcess child({"sleep", "600"});
    testing::FakeService service({"200", "{}"});
    // runProgram waits for its program, so it waits on a thread that lives
    // as long as this process.
    std::thread([] {
        testing::runProgram("/bin/sleep", {.arguments = {"600"}, .timeout = 10min});
    }).detach();
    std::this_thread::sleep_for(500ms);
    std::puts("started");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
