#pragma once

#include "platform/oracle/driver.h"

#include <memory>

namespace oracle::scripted {

class ScriptedServer;

// The driver through which sessions reach a scripted server.
std::shared_ptr<Driver> makeScriptedDriver(std::shared_ptr<ScriptedServer> server);

} // namespace oracle::scripted
