// The TCP server that RealTraffic connects to.
#include "realtraffic/tcp_server.h"

// No server has been started, so there is no socket to close.
void closeServer() {}
