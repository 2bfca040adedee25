// The socket service: unreliable datagrams (UDP over IPv4) for the game's
// datagram layer (platform/win95/WinSock.h). The real implementation is on
// BSD sockets and serves both platforms: the headless one has no network of
// its own, and loopback datagrams are as deterministic as a stand-in would
// be. IPX exists nowhere here: the service offers no such family, and the
// layer above reports that.
//
// What callers may rely on:
// - Sockets are small non-negative handles; -1 is "no socket". Addresses and
//   ports are in host order.
// - Every call answers its result and never reports; a failing call also
//   sets the error code that lastError() reads (the platform's errno).
// - receive never blocks: with nothing waiting it fails (-1). A datagram
//   larger than the buffer is consumed and the receive fails, never a
//   truncated success.
// Whichever thread uses a socket owns it; the service keeps no other state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

class Sockets {
 public:
  virtual ~Sockets() = default;
  // A UDP socket, or -1.
  virtual int32_t openUdp() = 0;
  // Binds to any local address and the port (0: the system's choice);
  // 0 on success, -1 on failure.
  virtual int32_t bind(int32_t socket, uint16_t port) = 0;
  // The bound address and port; 0 or -1.
  virtual int32_t localAddress(int32_t socket, uint32_t* address, uint16_t* port) = 0;
  // Bytes sent, or -1.
  virtual int32_t sendTo(int32_t socket, const void* data, int32_t length, uint32_t address, uint16_t port) = 0;
  // Bytes received, or -1 (nothing waiting, too large for the buffer, or
  // an error); the sender's address and port when given.
  virtual int32_t receiveFrom(int32_t socket, void* buffer, int32_t size, uint32_t* address, uint16_t* port) = 0;
  // True when a datagram is waiting.
  virtual bool readable(int32_t socket) = 0;
  // 0 or -1.
  virtual int32_t close(int32_t socket) = 0;
  // The error code of the last failing call on this thread.
  virtual int32_t lastError() = 0;
};

// The service (BSD sockets).
Sockets& sockets();

// 127.0.0.1 in host order.
constexpr uint32_t kLoopbackAddress = 0x7f000001u;

}  // namespace host
