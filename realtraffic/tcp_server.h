// The TCP server that RealTraffic connects to on this PC.
#pragma once

// Sends "exit" to a connected RealTraffic and closes both sockets; wakes a worker waiting for
// the connection. Safe to call from any thread, and when no server runs.
void closeServer();
