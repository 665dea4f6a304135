// The real zelsim binary on each transport: a connection test frame goes in, the modem's
// answer comes back byte for byte, and the frame log shows what arrived.

#include "CalibrationWriter.h"
#include "core/Calibration.h"
#include "core/Frame.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace zelsim {
namespace {

// Keeps one QCoreApplication alive for the whole test run. Qt's sockets, serial port and event
// handling expect an application object, and googletest calls SetUp before the first test and
// TearDown after the last one.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // are static and not locals that end with SetUp.
    static int argc = 1;
    static char name[] = "test_zelsim_transports";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  // Before static destruction, while Qt's own globals still live.
  void TearDown() override { app_.reset(); }
  std::unique_ptr<QCoreApplication> app_;
};
// Registers the environment during static initialization, before main runs the tests. Googletest
// takes ownership of the object, so nothing here deletes it; the variable exists only to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Bytes two to five, 12 34 56 78, are the modem id given in kBase. The tests expect these eight
// bytes back unchanged.
const QByteArray kF8 = QByteArray::fromHex("F812345678FFFF6B");
const QString kF8Text = QStringLiteral("F8 12 34 56 78 FF FF 6B");
// Both sides depend on these values: 4A07 is the inverter the status test asks for, and its 3 is
// the calibration row that test expects.
const QStringList kBase = {"--modem-id", "12345678", "--inverters", "2000:0,4A07:3"};

// Reads until n bytes have arrived or the time is up.
QByteArray ReadBytes(QIODevice& d, int n, int timeoutMs = 3000) {
  // On a timeout the result is shorter than n, so callers check its size or content. Bytes beyond
  // n stay in the device for the next read.
  QByteArray got;
  const QDeadlineTimer deadline(timeoutMs);
  while (got.size() < n && !deadline.hasExpired()) {
    // Bytes already buffered are taken without waiting, because waitForReadyRead waits for new
    // data and could use up the timeout although the answer is there. The minimum of 1 ms covers a
    // deadline that runs out between the loop test and this call.
    if (d.bytesAvailable() == 0)
      d.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    // Asks only for what is still missing: with n = 8 and 3 bytes read, the next pass asks for 5.
    got += d.read(n - got.size());
  }
  return got;
}

TEST(ZelsimTransportTest, SerialPtyAnswersWithoutPrefix) {
  qzm::SimProcess sim(kBase + QStringList{"--transport", "serial"});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();
  ASSERT_TRUE(sim.PtyPath().startsWith("/dev/")) << sim.PtyPath().toStdString();

  QSerialPort port(sim.PtyPath());
  port.setBaudRate(9600);
  ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
  port.write(kF8);
  // write only fills the port's buffer. No event loop runs in the test, so this wait is what
  // pushes the frame out.
  ASSERT_TRUE(port.waitForBytesWritten(1000));
  EXPECT_EQ(CommandText(ReadBytes(port, 8)), kF8Text);
  // The log is a separate channel from the answer, so the frame is waited for before the log is
  // compared.
  ASSERT_TRUE(sim.WaitForFrames(1));
  EXPECT_EQ(sim.FrameLog(), QStringList{kF8Text});
}

TEST(ZelsimTransportTest, UdpAnswersToTheReplyPortWithPrefixAndPadding) {
  QUdpSocket station;
  // Port 0 lets the system choose a free port. The bind comes before the simulator starts because
  // the chosen number goes on its command line as the reply port.
  ASSERT_TRUE(station.bind(QHostAddress::LocalHost, 0));
  const quint16 listen = qzm::SimProcess::FreeUdpPort();
  qzm::SimProcess sim(kBase + QStringList{"--transport", "udp", "--listen-port",
                                          QString::number(listen), "--reply-port",
                                          QString::number(station.localPort())});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  station.writeDatagram(kNetPrefix + kF8, QHostAddress::LocalHost, listen);
  ASSERT_TRUE(station.waitForReadyRead(3000));
  const QByteArray answer = station.receiveDatagram().data();
  // 18 bytes are the 3-byte prefix, the 8-byte frame and 7 more. The next check compares the first
  // 11; the last 7 are only counted.
  ASSERT_EQ(answer.size(), 18);  // what the station reads for F8 on the network
  EXPECT_EQ(CommandText(answer.left(11)), "51 5A 00 " + kF8Text);
  ASSERT_TRUE(sim.WaitForFrames(1));
  EXPECT_EQ(sim.FrameLog(), QStringList{"51 5A 00 " + kF8Text});
}

TEST(ZelsimTransportTest, TcpServerSplitsTheFirstAnswerAndDropsAfterTwoFrames) {
  const quint16 listen = qzm::SimProcess::FreeTcpPort();
  qzm::SimProcess sim(kBase + QStringList{"--transport", "tcp-server", "--listen-port",
                                          QString::number(listen), "--split-first", "1",
                                          "--drop-after", "2"});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  QTcpSocket station;
  station.connectToHost(QHostAddress::LocalHost, listen);
  ASSERT_TRUE(station.waitForConnected(3000));
  station.write(kNetPrefix + kF8);
  ASSERT_TRUE(station.waitForReadyRead(3000));
  // Takes only what has arrived so far. Waiting for all 18 bytes here would hide the split.
  const QByteArray first = station.readAll();
  EXPECT_EQ(first.size(), 9) << "first half only, the rest follows after a pause";
  // The remainder is worked out from the size really received, normally 18 - 9 = 9, so the whole
  // answer is still checked if the split falls elsewhere.
  const QByteArray answer = first + ReadBytes(station, 18 - int(first.size()));
  EXPECT_EQ(CommandText(answer.left(11)), "51 5A 00 " + kF8Text);

  // The second answer comes whole, then the modem hangs up.
  station.write(kNetPrefix + kF8);
  EXPECT_EQ(ReadBytes(station, 18).size(), 18);
  // The hang-up may already have been noticed while the second answer was read.
  // waitForDisconnected returns false on an unconnected socket, so the state is tested first.
  EXPECT_TRUE(station.state() == QAbstractSocket::UnconnectedState ||
              station.waitForDisconnected(3000));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(sim.FrameLog(), (QStringList{"51 5A 00 " + kF8Text, "51 5A 00 " + kF8Text}));
}

TEST(ZelsimTransportTest, TcpClientConnectsToTheStationAndAnswers) {
  QTcpServer station;
  // The station must listen before the simulator starts, since here the simulator is the side that
  // connects and needs the port number.
  ASSERT_TRUE(station.listen(QHostAddress::LocalHost, 0));
  qzm::SimProcess sim(kBase + QStringList{"--transport", "tcp-client", "--connect-port",
                                          QString::number(station.serverPort())});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  ASSERT_TRUE(station.waitForNewConnection(5000));
  // The socket is also a child of the server. Being declared later, this pointer is destroyed
  // first and takes the socket off its parent, so it is deleted once.
  std::unique_ptr<QTcpSocket> modem(station.nextPendingConnection());
  modem->write(kNetPrefix + kF8);
  const QByteArray answer = ReadBytes(*modem, 18);
  ASSERT_EQ(answer.size(), 18);
  EXPECT_EQ(CommandText(answer.left(11)), "51 5A 00 " + kF8Text);
  ASSERT_TRUE(sim.WaitForFrames(1));
  EXPECT_EQ(sim.FrameLog(), QStringList{"51 5A 00 " + kF8Text});
}

// With an installation folder the codes decode through the station's own look-ups to the
// values the values log reports.
TEST(ZelsimTransportTest, StatusCodesDecodeToTheLoggedValuesWithTheInstallationTables) {
  // Declared before the simulator so that the folder is removed only after the process object is
  // gone. The test and the simulator use the same tables from it.
  QTemporaryDir home;
  QString error;
  ASSERT_TRUE(qzm::WriteCalibrationSet(home.path(), &error)) << error.toStdString();
  qzm::Calibration cal;
  ASSERT_TRUE(cal.LoadCalibration(home.path(), &error)) << error.toStdString();

  QUdpSocket station;
  ASSERT_TRUE(station.bind(QHostAddress::LocalHost, 0));
  const quint16 listen = qzm::SimProcess::FreeUdpPort();
  qzm::SimProcess sim(kBase + QStringList{"--home", home.path(), "--sun-time", "11:00",
                                          "--transport", "udp", "--listen-port",
                                          QString::number(listen), "--reply-port",
                                          QString::number(station.localPort())});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  // The request carries the modem id 12345678 and then the inverter id 4A07.
  station.writeDatagram(kNetPrefix + QByteArray::fromHex("F2123456784A0765"),
                        QHostAddress::LocalHost, listen);
  ASSERT_TRUE(station.waitForReadyRead(3000));
  const QByteArray answer = station.receiveDatagram().data();
  ASSERT_EQ(answer.size(), 29);
  EXPECT_EQ(quint8(answer[10]), 0x95) << "calibration row 3";
  // Skips the 3-byte prefix, 8 bytes and 9 more, 20 in all. The 9 bytes left of 29 are four
  // two-byte codes at 0, 2, 4 and 6 and the temperature byte at 8.
  const QByteArray data = answer.mid(3 + 8 + 9);
  // The low byte comes first: bytes 34 12 give 0x1234. The quint8 casts stop a byte of 0x80 or
  // more from being sign-extended.
  auto code = [&data](int at) { return quint8(data[at]) | (quint8(data[at + 1]) << 8); };
  // The top three bits of the inverter id select the model: 0x4A07 >> 13 is 2.
  const int model = 0x4A07 >> 13, row = 3;
  // Decoded before the others because the AC current look-up takes the AC voltage as an argument.
  const qzm::Fixed4 acV = cal.CalAcVoltage(model, code(6), row);
  // Fixed4 counts ten-thousandths, so 2300000 is shown as 230.0000.
  auto shown = [](qzm::Fixed4 v) { return QString::number(v / 10000.0, 'f', 4); };
  const QString expected = QStringLiteral("F2 4A07 ROW=3 DCI=%1 DCV=%2 ACI=%3 ACV=%4 TEMP=%5")
                               .arg(shown(cal.CalDcCurrent(model, code(0), row)),
                                    shown(cal.CalDcVoltage(model, code(2), row)),
                                    shown(cal.CalAcCurrent(model, code(4), row, acV)), shown(acV))
                               .arg(cal.CalTemperature(quint8(data[8]), row));
  EXPECT_EQ(sim.ValuesLog(), QStringList{expected});
  // The log comparison only shows that both sides agree. These two checks tie the values to real
  // magnitudes: about 230 for AC voltage and above 30 for DC voltage.
  EXPECT_NEAR(acV / 10000.0, 230, 0.2);
  EXPECT_GT(cal.CalDcVoltage(model, code(2), row), 30 * 10000);
}

TEST(ZelsimTransportTest, WifiModuleAnswersDiscoveryOnItsPort) {
  QUdpSocket station;
  ASSERT_TRUE(station.bind(QHostAddress::LocalHost, 0));
  const quint16 wifi = qzm::SimProcess::FreeUdpPort();
  const quint16 listen = qzm::SimProcess::FreeTcpPort();
  qzm::SimProcess sim(kBase + QStringList{"--transport", "tcp-server", "--listen-port",
                                          QString::number(listen), "--wifi-port",
                                          QString::number(wifi)});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  // A missing reply becomes an empty array, so the comparison fails after three seconds and the
  // test does not hang.
  auto ask = [&](const QByteArray& text) {
    station.writeDatagram(text, QHostAddress::LocalHost, wifi);
    return station.waitForReadyRead(3000) ? station.receiveDatagram().data() : QByteArray();
  };
  EXPECT_TRUE(ask("HF-A11ASSISTHREAD").startsWith("127.0.0.1,"));
  EXPECT_EQ(ask("+ok"), "+ok");
  // The reply must name the TCP port from the command line, not the UDP port that was asked.
  EXPECT_EQ(ask("AT+NETP\r"), "+ok=TCP,Server," + QByteArray::number(listen) + "\r\n\r\n");
}

TEST(ZelsimTransportTest, RefusesBadOptionsWithAReason) {
  // Leaves out the listen port on purpose; the error must name that option.
  qzm::SimProcess sim({"--transport", "udp"}, 3000);
  EXPECT_FALSE(sim.IsReady());
  EXPECT_TRUE(sim.Error().contains("listen-port")) << sim.Error().toStdString();
}

}  // namespace
}  // namespace zelsim
