#pragma once
// The process-wide fault handler: on a fatal signal or std::terminate it
// stops the router's notifications, so that neither port delivers into a
// dying program, and then lets the handler installed before it run.
namespace korven {

class IAtorix;

// Installs the handlers once per process; later calls do nothing.
void installFaultHandler();
// The router to stop; null when there is none (before creation, after
// release).
void setFaultRouter(IAtorix* router);

} // namespace korven
