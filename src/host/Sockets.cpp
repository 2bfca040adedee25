/*
 * Implements the socket service directly on the system's BSD calls, with the file descriptor
 * itself serving as the handle. Addresses and ports are swapped to network order on the way into a
 * sockaddr_in and back to host order on the way out. Failures go through fail(), which stores a
 * code for lastError() to read on the same thread.
 */
#include "host/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

class BsdSockets final : public Sockets {
 public:
  int32_t openUdp() override {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? fail() : fd;
  }

  int32_t bind(int32_t socket, uint16_t port) override {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : fail();
  }

  int32_t localAddress(int32_t socket, uint32_t* address, uint16_t* port) override {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return fail();
    if (address) *address = ntohl(local.sin_addr.s_addr);
    if (port) *port = ntohs(local.sin_port);
    return 0;
  }

  int32_t sendTo(int32_t socket, const void* data, int32_t length, uint32_t address, uint16_t port) override {
    if (length < 0) return fail(EINVAL);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    target.sin_port = htons(port);
    const ssize_t sent = ::sendto(socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                                  sizeof target);
    return sent < 0 ? fail() : static_cast<int32_t>(sent);
  }

  int32_t receiveFrom(int32_t socket, void* buffer, int32_t size, uint32_t* address, uint16_t* port) override {
    if (size < 0) return fail(EINVAL);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC answers the datagram's real length, so a cut one is seen.
    const ssize_t got = ::recvfrom(socket, buffer, size_t(size), MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return fail();
    // The datagram has already left the queue here, so a retry with a larger buffer gets the next
    // one. With a 512-byte buffer and a 600-byte datagram, got is 600 and the call fails.
    if (got > size) return fail(EMSGSIZE);
    if (address) *address = ntohl(from.sin_addr.s_addr);
    if (port) *port = ntohs(from.sin_port);
    return static_cast<int32_t>(got);
  }

  bool readable(int32_t socket) override {
    pollfd entry{socket, POLLIN, 0};
    // The zero timeout makes poll return at once; an entry with only POLLERR set counts as not
    // readable.
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
  }

  int32_t close(int32_t socket) override { return ::close(socket) == 0 ? 0 : fail(); }

  int32_t lastError() override { return error; }

 private:
  // Without a code, errno is read here, so call it straight after the failed system call, before
  // anything else can change errno.
  int32_t fail(int32_t code = 0) {
    error = code != 0 ? code : errno;
    return -1;
  }
  // Per thread, like errno, so one thread's failure cannot overwrite another's; a successful call
  // leaves it unchanged.
  static thread_local int32_t error;
};

thread_local int32_t BsdSockets::error = 0;

}  // namespace

Sockets& sockets() {
  static BsdSockets service;
  return service;
}

}  // namespace host
