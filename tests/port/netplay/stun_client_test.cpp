// The STUN client: the request bytes, reading answers, the outside address and the network's
// verdict, the keep-alive's re-check, and resolving the setting. Answers are handed to the client
// as bytes from the servers' addresses; only the requests go over loopback.
#include "port/netplay/stun_client.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using port::NetAddress;
using port::StunClient;
namespace stun = port::stun;

const NetAddress kFirst = NetAddress::FromIpv4(0x7F000001, 3478);
const NetAddress kSecond = NetAddress::FromIpv4(0x7F000001, 19302);

// A Binding success answer with the id and the given attributes' bytes.
std::vector<uint8_t> Answer(const stun::TransactionId& id, const std::vector<uint8_t>& attributes) {
  // Type 0x0101, then the length in network order, then the magic cookie. The length counts only
  // the attributes, so a 12-byte mapping gives 0x000C in a 32-byte datagram.
  std::vector<uint8_t> bytes = {0x01, 0x01, uint8_t(attributes.size() >> 8), uint8_t(attributes.size()),
                                0x21, 0x12, 0xA4, 0x42};
  bytes.insert(bytes.end(), id.begin(), id.end());
  bytes.insert(bytes.end(), attributes.begin(), attributes.end());
  return bytes;
}

// A whole XOR-MAPPED-ADDRESS attribute: a four-byte header with type 0x0020 and length 8, then the
// eight-byte value. It needs no padding, so it can be joined directly to other attributes.
std::vector<uint8_t> Mapped(uint32_t address, uint16_t port) {
  const auto value = stun::XorAddressValue(address, port);
  std::vector<uint8_t> attribute = {0x00, 0x20, 0x00, 0x08};
  attribute.insert(attribute.end(), value.begin(), value.end());
  return attribute;
}

// A client whose batches go out of a real socket to nowhere in particular (the servers' addresses
// on loopback, where nothing listens).
struct Fixture {
  port::RelaySocket socket;
  StunClient client;
  // Port 0 lets the system choose a free one, so tests do not collide. The check is an EXPECT
  // because the ASSERT macros return from the function, which a constructor does not allow.
  explicit Fixture(std::vector<NetAddress> servers) {
    std::string error;
    EXPECT_TRUE(socket.Open(0, error)) << error;
    client.SetServers(std::move(servers));
  }
  // Builds the answer with the client's current id, so it fits only the latest batch; call it
  // after AskStun or KeepOpen. The result tells whether the client consumed the datagram, not
  // whether the address changed.
  bool Take(const NetAddress& from, uint32_t address, uint16_t port, uint64_t now = 5000) {
    const auto bytes = Answer(client.Transaction(), Mapped(address, port));
    return client.TakeStun(bytes.data(), bytes.size(), from, now);
  }
};

TEST(StunAnswer, XorMappedAddressGivesDottedTextAndPort) {
  // The value is XORed with the cookie 0x2112A442: port 0xC433 ^ 0x2112 = 0xE521 = 58657, and
  // address 0xE112A643 ^ 0x2112A442 = 0xC0000201, which is 192.0.2.1. Written out by hand, it
  // checks the decoder without using XorAddressValue.
  const std::vector<uint8_t> attribute = {0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xC4, 0x33, 0xE1, 0x12, 0xA6, 0x43};
  const auto bytes = Answer({}, attribute);
  std::string text;
  ASSERT_TRUE(port::MappedAddressText(bytes.data(), bytes.size(), text));
  EXPECT_EQ(text, "192.0.2.1:58657");
}

TEST(StunAnswer, SkipsUnusableAttributesAndCutOffValues) {
  // An IPv6 mapping first, then a short one, then the IPv4 one: the IPv4 one counts.
  std::vector<uint8_t> attributes = {0x00, 0x20, 0x00, 0x14, 0x00, 0x02, 0, 0};
  // The header above announces 0x14 = 20 value bytes and four are already there, so 16 more
  // complete it. A wrong count would shift the attributes that follow.
  attributes.resize(attributes.size() + 16, 0);
  // The family says IPv4, but the length of 4 leaves no room for an address. The reader has to
  // step over it by its length and go on.
  const std::vector<uint8_t> shortOne = {0x00, 0x20, 0x00, 0x04, 0x00, 0x01, 0, 0};
  attributes.insert(attributes.end(), shortOne.begin(), shortOne.end());
  const auto good = Mapped(0xCB007107, 50000);
  attributes.insert(attributes.end(), good.begin(), good.end());
  auto bytes = Answer({}, attributes);
  std::string text;
  ASSERT_TRUE(port::MappedAddressText(bytes.data(), bytes.size(), text));
  EXPECT_EQ(text, "203.0.113.7:50000");
  // The same answer cut inside the last value has no usable mapping.
  bytes.resize(bytes.size() - 1);
  // The header still announces the full length, so it now claims one byte more than the datagram
  // holds.
  EXPECT_FALSE(port::MappedAddressText(bytes.data(), bytes.size(), text));
}

// What a Binding answer must be before its mapping is taken: a cookie, a length within the datagram,
// a fingerprint that holds when there is one, and a mapping that names an address and a port.
TEST(StunAnswer, OnlyWholeAnswersWithARealMappingAreTaken) {
  struct Case {
    const char* name;
    // A function rather than ready bytes, because the id an answer must carry exists only after
    // AskStun has run.
    std::function<std::vector<uint8_t>(const stun::TransactionId&)> bytes;
    bool taken;
  };
  // The empty key makes Finish add a fingerprint without an integrity attribute: 20 header bytes,
  // 12 for the mapping and 8 for the fingerprint, 40 in all.
  const auto fingerprinted = [](const stun::TransactionId& id, uint32_t address, uint16_t port) {
    std::vector<uint8_t> message = stun::NewMessage(0x0101, id);
    const auto value = stun::XorAddressValue(address, port);
    stun::AddAttribute(message, stun::kXorMappedAddress, value.data(), value.size());
    return stun::Finish(message, {});
  };
  const Case cases[] = {
      {"a plain answer", [](const stun::TransactionId& id) { return Answer(id, Mapped(0xC0000201, 58657)); }, true},
      {"an answer with a fingerprint that holds",
       [&](const stun::TransactionId& id) { return fingerprinted(id, 0xC0000201, 58657); }, true},
      {"a fingerprint that does not hold",
       [&](const stun::TransactionId& id) {
         auto b = fingerprinted(id, 0xC0000201, 58657);
         // The last byte belongs to the stored CRC, so the message stays well formed and only the
         // checksum is wrong.
         b.back() ^= 1;
         return b;
       },
       false},
      {"a fingerprint that is not last",
       [&](const stun::TransactionId& id) {
         auto b = fingerprinted(id, 0xC0000201, 58657);
         const auto more = Mapped(0xC0000202, 1000);
         b.insert(b.end(), more.begin(), more.end());
         // The length is set again to cover the added mapping: 52 bytes in all, less the header,
         // is 32. Without this the extra attribute would lie outside the message and the case
         // would not test the fingerprint's place.
         b[3] = uint8_t(b.size() - 20);
         return b;
       },
       false},
      {"a wrong magic cookie",
       [](const stun::TransactionId& id) {
         auto b = Answer(id, Mapped(0xC0000201, 58657));
         // Byte 7 is the last of the cookie, so 0x42 becomes 0x02.
         b[7] ^= 0x40;
         return b;
       },
       false},
      {"a length past the datagram",
       [](const stun::TransactionId& id) {
         auto b = Answer(id, Mapped(0xC0000201, 58657));
         // The header now claims 16 attribute bytes where 12 follow.
         b[3] += 4;
         return b;
       },
       false},
      {"an attribute past the length",
       [](const stun::TransactionId& id) {
         auto b = Answer(id, Mapped(0xC0000201, 58657));
         // Byte 23 is the low byte of the mapping's own length. It claims 12 value bytes where 8
         // remain, while the header's length stays right.
         b[23] = 12;
         return b;
       },
       false},
      {"a mapping of 0.0.0.0:0", [](const stun::TransactionId& id) { return Answer(id, Mapped(0, 0)); }, false},
      {"a mapping of address 0", [](const stun::TransactionId& id) { return Answer(id, Mapped(0, 4000)); }, false},
      {"a mapping of port 0", [](const stun::TransactionId& id) { return Answer(id, Mapped(0xC0000201, 0)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each case, so an address taken in one cannot make a later one look
    // accepted.
    Fixture fixture({kFirst, kSecond});
    fixture.client.AskStun(1000, fixture.socket);
    const std::vector<uint8_t> bytes = c.bytes(fixture.client.Transaction());
    // The result is left unchecked on purpose: an answer can be consumed without giving an
    // address, so SeenAs is what decides the case.
    fixture.client.TakeStun(bytes.data(), bytes.size(), kFirst, 1100);
    EXPECT_EQ(fixture.client.SeenAs(), c.taken ? "192.0.2.1:58657" : "");
  }
}

TEST(StunBatch, RequestIsTwentyBytesWithTheBatchIdToEveryServer) {
  port::UdpSocket server;
  std::string error;
  // Comes before Open, which is when the kind of socket is settled. The server is then plain IPv4,
  // like the address the request is sent to.
  server.RefuseDualStack();
  ASSERT_TRUE(server.Open(0, error));
  const NetAddress serverAddress = NetAddress::FromIpv4(0x7F000001, server.LocalPort());
  Fixture fixture({serverAddress});
  fixture.client.AskStun(1234, fixture.socket);
  EXPECT_EQ(fixture.client.LastBatch(), 1234u);
  pollfd waiting{server.Descriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 2000), 1);
  // Larger than the request, so that extra bytes would show up in the count instead of being cut
  // off.
  uint8_t got[64];
  NetAddress from;
  ASSERT_EQ(server.Receive(got, sizeof got, from), 20);
  // Type 0x0001 is a Binding request. The length is zero because there are no attributes, and the
  // cookie completes the first eight bytes.
  const std::vector<uint8_t> head = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), head);
  const stun::TransactionId id = fixture.client.Transaction();
  EXPECT_EQ(std::vector<uint8_t>(got + 8, got + 20), std::vector<uint8_t>(id.begin(), id.end()));
  EXPECT_EQ(port::BindingRequest(id).size(), 20u);
}

TEST(StunBatch, IdsAreFreshEachBatchAndOldAnswersAreNotTaken) {
  Fixture fixture({kFirst, kSecond});
  fixture.client.AskStun(1000, fixture.socket);
  // Kept as a copy, since the next AskStun replaces the client's id.
  const stun::TransactionId old = fixture.client.Transaction();
  fixture.client.AskStun(2000, fixture.socket);
  EXPECT_NE(old, fixture.client.Transaction());
  const auto stale = Answer(old, Mapped(0xC0000201, 58657));
  // Server and mapping are both good; the id of the earlier batch alone makes this answer
  // unacceptable.
  EXPECT_FALSE(fixture.client.TakeStun(stale.data(), stale.size(), kFirst, 2100));
  EXPECT_TRUE(fixture.client.SeenAs().empty());
}

TEST(StunBatch, AnswersFromAnyoneButTheServersAreNotTaken) {
  Fixture fixture({kFirst, kSecond});
  fixture.client.AskStun(1000, fixture.socket);
  // Same host as the servers and the right id, but port 4000, so the sender's port has to be part
  // of the match.
  EXPECT_FALSE(fixture.Take(NetAddress::FromIpv4(0x7F000001, 4000), 0xC0000201, 58657));
  EXPECT_TRUE(fixture.client.SeenAs().empty());
  EXPECT_TRUE(fixture.Take(kFirst, 0xC0000201, 58657));
  EXPECT_EQ(fixture.client.SeenAs(), "192.0.2.1:58657");
}

TEST(StunBatch, AnswersWithoutAnIpv4MappingAreConsumedAndChangeNothing) {
  Fixture fixture({kFirst, kSecond});
  fixture.client.AskStun(1000, fixture.socket);
  std::vector<uint8_t> six = {0x00, 0x20, 0x00, 0x14, 0x00, 0x02, 0x12, 0x34};
  six.resize(six.size() + 16, 0xAB);
  // An IPv6 mapping with a full 20-byte value, then an answer with no attributes at all. Both
  // carry the current id and come from a server, so they are consumed (true) although no address
  // can be read from them.
  for (const auto& attributes : {six, std::vector<uint8_t>{}}) {
    const auto bytes = Answer(fixture.client.Transaction(), attributes);
    EXPECT_TRUE(fixture.client.TakeStun(bytes.data(), bytes.size(), kFirst, 1100));
  }
  const auto tooShort = Answer(fixture.client.Transaction(), {});
  // One byte short of the 20-byte header, so it is not taken as a STUN message and the result is
  // false.
  EXPECT_FALSE(fixture.client.TakeStun(tooShort.data(), 19, kFirst, 1100));
  EXPECT_TRUE(fixture.client.SeenAs().empty());
  EXPECT_EQ(fixture.client.NatVerdict(), StunClient::kUnknown);
}

TEST(StunVerdict, TwoAnswersDecideOnceAndOneServerNever) {
  struct Case {
    const char* name;
    std::vector<NetAddress> servers;
    uint16_t secondPort;
    int verdict;
    // The whole of stderr over both answers, so an extra or repeated line would fail the case too.
    const char* line;
  };
  const Case cases[] = {
      {"same", {kFirst, kSecond}, 50000, StunClient::kKeepsOneAddress,
       "online: the network keeps one address (STUN: 203.0.113.7:50000, 203.0.113.7:50000)\n"},
      {"other port", {kFirst, kSecond}, 50001, StunClient::kStrict,
       "online: the network looks strict: each server saw another port, so direct connections may fail (the "
       "router's forward or the relay will be needed) (STUN: 203.0.113.7:50000, 203.0.113.7:50001)\n"},
      {"one server", {kFirst}, 50001, StunClient::kUnknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture(c.servers);
    fixture.client.AskStun(1000, fixture.socket);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fixture.Take(kFirst, 0xCB007107, 50000, 1040));
    if (c.servers.size() > 1) {
      EXPECT_TRUE(fixture.Take(kSecond, 0xCB007107, c.secondPort, 1050));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(fixture.client.NatVerdict(), c.verdict);
    EXPECT_EQ(fixture.client.SeenAs(), "203.0.113.7:50000");
    // SeenAt keeps the time of the answer that gave the address, 1040. The second server's answer
    // at 1050 does not move it.
    EXPECT_EQ(fixture.client.SeenAt(), 1040u);
    // Learning the address for the first time is not a change of address, so no renewal is asked
    // for.
    EXPECT_FALSE(fixture.client.RenewalWanted());
  }
}

TEST(StunKeepOpen, BatchesOnlyAfterFifteenSecondsAndThenNoticesANewAddress) {
  Fixture fixture({kFirst, kSecond});
  fixture.client.AskStun(1000, fixture.socket);
  fixture.Take(kFirst, 0xCB007107, 50000);
  fixture.Take(kSecond, 0xCB007107, 50000);
  const stun::TransactionId first = fixture.client.Transaction();
  // 16000 - 1000 is exactly 15000 ms, which is not yet enough. One millisecond later the batch
  // goes out with a new id and the re-check mark is set.
  fixture.client.KeepOpen(16000, fixture.socket);
  EXPECT_EQ(fixture.client.Transaction(), first);
  EXPECT_FALSE(fixture.client.RecheckMark());
  fixture.client.KeepOpen(16001, fixture.socket);
  EXPECT_NE(fixture.client.Transaction(), first);
  EXPECT_TRUE(fixture.client.RecheckMark());
  EXPECT_EQ(fixture.client.LastBatch(), 16001u);

  // The second server's new port changes only its own entry.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(fixture.Take(kSecond, 0xCB007107, 50002));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fixture.client.SeenAs(), "203.0.113.7:50000");
  // SeenPerServer follows the order given to SetServers, so index 1 is kSecond.
  EXPECT_EQ(fixture.client.SeenPerServer()[1], "203.0.113.7:50002");
  EXPECT_FALSE(fixture.client.RenewalWanted());

  // The first server's does: the line, the new text, and a renewal.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(fixture.Take(kFirst, 0xCB007107, 50009));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "online: the internet sees this machine at 203.0.113.7:50009 now (it was 203.0.113.7:50000)\n");
  EXPECT_EQ(fixture.client.SeenAs(), "203.0.113.7:50009");
  EXPECT_TRUE(fixture.client.RenewalWanted());
  // The servers now report ports 50009 and 50002, yet the verdict stays: it was decided by the
  // first pair of answers and a re-check does not reopen it.
  EXPECT_EQ(fixture.client.NatVerdict(), StunClient::kKeepsOneAddress);
}

TEST(StunKeepOpen, AStrictNetworkTakesTheNewAddressWithoutARenewal) {
  Fixture fixture({kFirst, kSecond});
  fixture.client.AskStun(1000, fixture.socket);
  testing::internal::CaptureStderr();
  fixture.Take(kFirst, 0xCB007107, 50000);
  fixture.Take(kSecond, 0xCB007107, 50001);
  // 29 seconds after the first batch, so a new one goes out and the next Take uses its id.
  fixture.client.KeepOpen(30000, fixture.socket);
  fixture.Take(kFirst, 0xCB007107, 50005);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(fixture.client.SeenAs(), "203.0.113.7:50005");
  // The same change of the first server's port asks for a renewal when the verdict is
  // kKeepsOneAddress. With kStrict only the text is updated.
  EXPECT_FALSE(fixture.client.RenewalWanted());
}

TEST(StunKeepOpen, NothingWithoutServers) {
  Fixture fixture({});
  // Far past the fifteen seconds, so it is the empty server list that keeps the batch from going
  // out.
  fixture.client.KeepOpen(100000, fixture.socket);
  EXPECT_FALSE(fixture.client.RecheckMark());
  EXPECT_EQ(fixture.client.LastBatch(), 0u);
}

TEST(StunServers, SettingEntriesTakeTheirDefaultPortsAndNamesThatFailAreLeftOut) {
  // The hosts are numeric, so the test does not depend on a name server. The default port goes by
  // position: 3478 for the first entry and 19302 for the second.
  const auto both = port::ResolveStunServers("127.0.0.1:5000,127.0.0.2");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], NetAddress::FromIpv4(0x7F000001, 5000));
  EXPECT_EQ(both[1], NetAddress::FromIpv4(0x7F000002, 19302));
  const auto one = port::ResolveStunServers("127.0.0.3");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], NetAddress::FromIpv4(0x7F000003, 3478));
  // An entry without a host is left out, and the second is still the second.
  const auto second = port::ResolveStunServers(":5000,127.0.0.4:7");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], NetAddress::FromIpv4(0x7F000004, 7));
  EXPECT_TRUE(port::ResolveStunServers("").empty());
}

TEST(StunServers, EnvironmentReplacesTheBuiltInPair) {
  const char* kept = std::getenv("NEMRECOMP_NET_STUN");
  // The text is copied because the pointer from getenv may no longer be valid once the variable is
  // changed.
  const std::string keptText = kept ? kept : "";
  unsetenv("NEMRECOMP_NET_STUN");
  const std::string builtIn = port::StunServerSetting();
  // The comma in the searched text ties port 3478 to the first entry of the pair.
  EXPECT_NE(builtIn.find(":3478,"), std::string::npos) << builtIn;
  EXPECT_NE(builtIn.find(":19302"), std::string::npos) << builtIn;
  setenv("NEMRECOMP_NET_STUN", "127.0.0.1:1,127.0.0.1:2", 1);
  EXPECT_EQ(port::StunServerSetting(), "127.0.0.1:1,127.0.0.1:2");
  // Puts the variable back for later tests in the same process. The checks above are EXPECTs, so a
  // failure there does not skip this line.
  if (kept) setenv("NEMRECOMP_NET_STUN", keptText.c_str(), 1); else unsetenv("NEMRECOMP_NET_STUN");
}

}  // namespace
