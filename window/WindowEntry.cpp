// The one symbol of the window library that the entry point looks up.
#include "TonerwiseApp.h"

extern "C" __attribute__((visibility("default"))) int tonerwise_window_main(int argc, char** argv) {
    return tonerwise::TonerwiseApp::run(argc, argv);
}
