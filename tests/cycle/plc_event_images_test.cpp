// The PLC's event images, fetched in the event journal's idle tick: a fault and a message bit
// set in the simulated PLC reach the event ring and "PLCELAST.DAT"; the fetch keeps its
// pace, leaves the line to a coming cycle and to a PLC without images, and a silent PLC is
// counted without a system error.
#include <gtest/gtest.h>

#include <string>

#include "cycle/event_journal.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "sim/plant.h"
#include "tests/cycle/collector_fixture.h"

namespace {

using namespace cycle;

class PlcEventImagesTest : public testsupport::CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    SystemEventTick(1);
    // The images in data block 13 from word 4: faults at bytes 8..27, messages at 28..91.
    services::PlcConfigRecord.Bytes[0] = 13;
    services::PlcConfigRecord.Bytes[1] = 4;
    plant->plc.PlaceEventImages(13, 4);
    for (int b = 0; b < 64; ++b) machine::PlcReceiveBuffer[b] = static_cast<uint8_t>(b + 1);
  }
  int Fetches() { return plant->plc.counts().fetches; }
  int Requests() { return plant->plc.counts().connectionRequests; }
};

TEST_F(PlcEventImagesTest, AFaultAndAMessageBitReachTheRingAndTheFile) {
  plant->plc.SetFaultBit(3, true);
  plant->plc.SetMessageBit(1, true);
  SystemEventTick(0);
  EXPECT_EQ(Fetches(), 2);
  ASSERT_EQ(machine::PlcEventIndex, 2);
  EXPECT_EQ(machine::PlcEventRing[0].Code, 1003);
  EXPECT_EQ(machine::PlcEventRing[0].Came, 1);
  EXPECT_EQ(machine::PlcEventRing[1].Code, 2001);
  EXPECT_EQ(machine::PlcEventRing[1].Type, 3);
  // "PLCELAST.DAT": the index, the fault image at 2, the first ring slots from 22, the
  // message image at 4834.
  const std::string file = ReadFile("PLCELAST.DAT");
  ASSERT_EQ(file.size(), 4898u);
  EXPECT_EQ(file.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(file[2], '\x04');
  EXPECT_EQ(file.substr(22, 6), std::string("\xEB\x03\x00\x00\x01\x00", 6));
  EXPECT_EQ(file.substr(34, 6), std::string("\xD1\x07\x00\x00\x01\x03", 6));
  EXPECT_EQ(file[4834], '\x01');
  // The cycle's receive buffer is as it was.
  for (int b = 0; b < 64; ++b) EXPECT_EQ(machine::PlcReceiveBuffer[b], b + 1) << b;
  // The bit going again is the next event, one fetch interval later.
  plant->plc.SetFaultBit(3, false);
  platform::kit::Delay(9000);
  SystemEventTick(0);
  EXPECT_EQ(Fetches(), 2);
  platform::kit::Delay(1000);
  SystemEventTick(0);
  EXPECT_EQ(Fetches(), 4);
  ASSERT_EQ(machine::PlcEventIndex, 3);
  EXPECT_EQ(machine::PlcEventRing[2].Code, 1003);
  EXPECT_EQ(machine::PlcEventRing[2].Came, 0);
}

TEST_F(PlcEventImagesTest, NoFetchWithoutImagesWithSinecL1OrWhileTheMachineCalls) {
  struct Case {
    const char* what;
    uint8_t block;
    uint8_t protocol;
    bool strobe, openRequest;
  };
  const Case cases[] = {
      {"block 0: the PLC keeps no images", 0, services::kProtocol3964R, false, false},
      {"SINEC L1", 13, services::kProtocolSinecL1, false, false},
      {"strobe active", 13, services::kProtocol3964R, true, false},
      {"open request active", 13, services::kProtocol3964R, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services::PlcConfigRecord.Bytes[0] = c.block;
    services::ConfigRecord.PlcProtocol = c.protocol;
    plant->dosingMachine.SetStrobe(c.strobe);
    plant->dosingMachine.SetOpenRequest(1, c.openRequest);
    const int before = Requests();
    SystemEventTick(0);
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(plant->plc.counts().sinecRequests, 0);
  }
  // Once the machine lets go, the fetch comes at the next tick.
  services::PlcConfigRecord.Bytes[0] = 13;
  services::ConfigRecord.PlcProtocol = services::kProtocol3964R;
  plant->dosingMachine.SetStrobe(false);
  plant->dosingMachine.SetOpenRequest(1, false);
  SystemEventTick(0);
  EXPECT_EQ(Fetches(), 2);
}

TEST_F(PlcEventImagesTest, ASilentPlcIsCountedAndTriedAgainAfterAMinute) {
  plant->plc.SetFaultBit(5, true);
  plant->plc.InjectFault(sim::PlcFault::Silence, 5);  // the fault image's five attempts
  SystemEventTick(0);
  EXPECT_EQ(PlcImageFetchFailures, 1u);
  EXPECT_EQ(Requests(), 5);  // the message image is not asked for
  EXPECT_EQ(machine::PlcEventIndex, 0);
  EXPECT_FALSE(platform::kit::KeyPressed());  // no system error put its Esc back
  for (int b = 0; b < 64; ++b) EXPECT_EQ(machine::PlcReceiveBuffer[b], b + 1) << b;
  platform::kit::Delay(30000);
  SystemEventTick(0);
  EXPECT_EQ(Requests(), 5);
  platform::kit::Delay(30000);
  SystemEventTick(0);
  EXPECT_EQ(Fetches(), 2);
  EXPECT_EQ(PlcImageFetchFailures, 1u);
  ASSERT_EQ(machine::PlcEventIndex, 1);
  EXPECT_EQ(machine::PlcEventRing[0].Code, 1005);
}

}  // namespace
