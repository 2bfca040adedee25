/*
 * Wraps the host's socket service in calls that report failure in the layer's own way. A failed
 * UDP open, bind or address query goes to Fatal, while sending and receiving hand failure back to
 * the caller. The IPX calls touch no socket. Separately, install and remove keep a use count that
 * the exit chain resets.
 */
#include "platform/win95/WinSock.h"

#include <cerrno>

#include "engine/engine/ExitChain.h"
#include "engine/engine/Reporters.h"
#include "host/Sockets.h"

namespace WinSock {

const IpxNode kBroadcastNode{};

namespace {

constinit int32_t uses = 0;
// The error an IPX call reports: the address family is not supported.
constexpr int32_t kNoIpx = EAFNOSUPPORT;

// Drops the whole count at once, however many installs are outstanding, so a later install sees 0
// and adds the record again.
void endUse() { uses = 0; }

}  // namespace

void install() {
  if (uses++ == 0) ExitChain::add("winsock", endUse, true);
}

void remove() {
  // Stops at 0, because a negative count would keep the next install from adding its record.
  if (uses > 0) --uses;
}

int32_t useCount() { return uses; }

int32_t udp() {
  const int32_t socket = host::sockets().openUdp();
  if (socket < 0) Fatal("WinSock::udp failed %d", host::sockets().lastError());
  return socket;
}

uint16_t udp_bind(int32_t socket, uint16_t port) {
  host::Sockets& service = host::sockets();
  const int32_t result = service.bind(socket, port);
  if (result != 0) {
    Fatal("WinSock::udp_bind bind %d %d", result, service.lastError());
    return 0;
  }
  // Read back from the socket because the requested port may be 0; the address is not wanted,
  // hence the null.
  uint16_t bound = 0;
  const int32_t info = service.localAddress(socket, nullptr, &bound);
  if (info != 0) {
    Fatal("WinSock::udp_bind getsockname %d %d", info, service.lastError());
    return 0;
  }
  return bound;
}

void udp_getInfo(int32_t socket, uint32_t* address, uint16_t* port) {
  host::Sockets& service = host::sockets();
  const int32_t result = service.localAddress(socket, address, port);
  if (result != 0) Fatal("WinSock::udp_getInfo getsockname %d %d", result, service.lastError());
}

bool udp_sendto(int32_t socket, const void* data, int32_t length, uint32_t address, uint16_t port) {
  // A short send counts as failure: 60 of 100 bytes answers false.
  return host::sockets().sendTo(socket, data, length, address, port) == length;
}

int32_t udp_recvfrom(int32_t socket, void* buffer, int32_t size, uint32_t* address, uint16_t* port) {
  return host::sockets().receiveFrom(socket, buffer, size, address, port);
}

int32_t ipx() {
  Warning("WinSock::ipx failed %d", kNoIpx);
  return kInvalidSocket;
}

void ipx_bind(int32_t, uint16_t) { Warning("WinSock::ipx_bind failed %d)", kNoIpx); }

void ipx_getInfo(int32_t, IpxNetwork*, IpxNode*, uint16_t*) {
  Warning("WinSock::ipx_getInfo getsockname %d %d", -1, kNoIpx);
}

bool ipx_Sendto(int32_t, const void*, int32_t length, const IpxNetwork&, const IpxNode&, uint16_t) {
  Warning("WinSock::ipx_Sendto %d=err %d=amount", kNoIpx, length);
  return false;
}

int32_t ipx_recvfrom(int32_t, void*, int32_t, IpxNetwork*, IpxNode*, uint16_t*) {
  // A failure is -1, never an error code that reads as a byte count.
  return -1;
}

// kInvalidSocket, as ipx() returns it, stops here and does not reach the host.
int32_t close(int32_t socket) { return socket < 0 ? -1 : host::sockets().close(socket); }

bool bytesReadable(int32_t socket) { return socket >= 0 && host::sockets().readable(socket); }

}  // namespace WinSock
