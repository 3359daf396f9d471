// A real IPP printer for one test: ippeveprinter on a loopback port, with the
// private D-Bus system bus it insists on, both stopped by PID when it goes
// out of scope. What it prints is copied into a folder of its own.
//
//   harness::IppPrinter printer;                       // takes JPEG and PWG raster
//   harness::IppPrinter locked(IppPrinter::Access::password);
//   printer.uri()     // "ipp://localhost:PORT/ipp/print"
//   printer.printed() // documents it has printed so far
#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tonerwise::harness {

class IppPrinter {
  public:
    // password: every job needs a user name and password.
    enum class Access { open, password };

    explicit IppPrinter(Access access = Access::open);
    ~IppPrinter();
    IppPrinter(const IppPrinter&) = delete;
    IppPrinter& operator=(const IppPrinter&) = delete;

    std::string uri() const;
    int printed() const;

  private:
    std::filesystem::path folder_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> printer_;
};

} // namespace tonerwise::harness
