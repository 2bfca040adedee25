// WinSock: the thin datagram layer of the game over the host's socket
// service (host/Sockets.h): UDP over IPv4, created, bound, queried, sent,
// received and closed here; every unexpected failure of a creation or a
// binding is fatal. Addresses, ports and IPX socket numbers are in host
// order. Nothing in the game installs or calls it yet.
//
// IPX does not exist on this platform: each IPX call reports its failure
// with the layer's text (a warning) and answers failure, and the program
// carries on.
//
// A failed send answers false; a receive answers the bytes received or -1
// (nothing waiting, an error, or a datagram larger than the buffer, which
// is never a truncated success). Whichever thread uses a socket owns it; the
// layer keeps no state but the use count (main thread).
#pragma once

#include <cstdint>

namespace WinSock {

constexpr int32_t kInvalidSocket = -1;

struct IpxNetwork {
  uint8_t bytes[4] = {};
  bool operator==(const IpxNetwork&) const = default;
};
// Default-constructed: the broadcast node (all 0xFF); clear() zeroes it.
struct IpxNode {
  uint8_t bytes[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  void clear() {
    for (uint8_t& b : bytes) b = 0;
  }
  bool operator==(const IpxNode&) const = default;
};
extern const IpxNode kBroadcastNode;

// The first install adds the exit-chain record "winsock" (also run on a
// fatal exit); later ones only count. remove counts down.
void install();
void remove();
int32_t useCount();

int32_t udp();
// The port actually bound (port 0: the system's choice).
uint16_t udp_bind(int32_t socket, uint16_t port);
void udp_getInfo(int32_t socket, uint32_t* address, uint16_t* port);
bool udp_sendto(int32_t socket, const void* data, int32_t length, uint32_t address, uint16_t port);
int32_t udp_recvfrom(int32_t socket, void* buffer, int32_t size, uint32_t* address, uint16_t* port);

int32_t ipx();
void ipx_bind(int32_t socket, uint16_t socketNumber);
void ipx_getInfo(int32_t socket, IpxNetwork* network, IpxNode* node, uint16_t* socketNumber);
bool ipx_Sendto(int32_t socket, const void* data, int32_t length, const IpxNetwork& network, const IpxNode& node,
                uint16_t socketNumber);
int32_t ipx_recvfrom(int32_t socket, void* buffer, int32_t size, IpxNetwork* network, IpxNode* node,
                     uint16_t* socketNumber);

int32_t close(int32_t socket);
bool bytesReadable(int32_t socket);

}  // namespace WinSock
