#include "platform/win95/WinSock.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/Sockets.h"
#include "support/DataFileFixture.h"

namespace {

using WinSockTest = DataFileFixture;

// Datagrams go round the loopback address; a datagram larger than the
// buffer is a failed receive, never a cut one.
TEST_F(WinSockTest, UdpRoundTripOnLoopback) {
  WinSock::install();
  EXPECT_EQ(1, WinSock::useCount());
  const int32_t a = WinSock::udp();
  const int32_t b = WinSock::udp();
  const uint16_t portB = WinSock::udp_bind(b, 0);
  ASSERT_NE(0, portB);
  WinSock::udp_bind(a, 0);
  const std::vector<uint8_t> message = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(WinSock::udp_sendto(a, message.data(), int32_t(message.size()), host::kLoopbackAddress, portB));
  std::vector<uint8_t> buffer(64);
  uint32_t from = 0;
  uint16_t fromPort = 0;
  int32_t got = -1;
  for (int i = 0; i < 100000 && got < 0; ++i) got = WinSock::udp_recvfrom(b, buffer.data(), 64, &from, &fromPort);
  ASSERT_EQ(7, got);
  EXPECT_EQ(host::kLoopbackAddress, from);
  EXPECT_EQ(message, std::vector<uint8_t>(buffer.begin(), buffer.begin() + 7));
  EXPECT_FALSE(WinSock::bytesReadable(b));

  ASSERT_TRUE(WinSock::udp_sendto(a, message.data(), int32_t(message.size()), host::kLoopbackAddress, portB));
  while (!WinSock::bytesReadable(b)) {
  }
  EXPECT_EQ(-1, WinSock::udp_recvfrom(b, buffer.data(), 4, nullptr, nullptr));
  EXPECT_FALSE(WinSock::bytesReadable(b));
  // A failed send reports false.
  EXPECT_FALSE(WinSock::udp_sendto(-1, message.data(), 7, host::kLoopbackAddress, portB));
  EXPECT_EQ(0, WinSock::close(a));
  EXPECT_EQ(0, WinSock::close(b));
  WinSock::remove();
  EXPECT_EQ(0, WinSock::useCount());
}

// IPX does not exist here: the calls report failure and the program goes on.
TEST_F(WinSockTest, IpxReportsFailure) {
  EXPECT_EQ(WinSock::kInvalidSocket, WinSock::ipx());
  uint8_t buffer[8];
  EXPECT_EQ(-1, WinSock::ipx_recvfrom(0, buffer, 8, nullptr, nullptr, nullptr));
  EXPECT_FALSE(WinSock::ipx_Sendto(0, buffer, 8, WinSock::IpxNetwork{}, WinSock::kBroadcastNode, 1));
  WinSock::IpxNode node;
  EXPECT_EQ(WinSock::kBroadcastNode, node);
  node.clear();
  EXPECT_EQ(0, node.bytes[5]);
}

}  // namespace
