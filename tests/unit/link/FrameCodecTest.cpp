#include "LinkTestSupport.h"
#include "core/ConfigFile.h"
#include "link/FrameCodec.h"
#include "link/LinkSettings.h"
#include "link/TcpFrameReader.h"

#include <gtest/gtest.h>

#include <random>

using namespace qzm;

TEST(FrameCodec, HexTextToBytesAndBack) {
  const struct {
    const char* text;
    const char* bytes;  // canonical text of the bytes
  } cases[] = {
      {"FA FF FF FF FF FF FF 6D", "FA FF FF FF FF FF FF 6D"},
      {"F2 1a 3", "F2 1A 03"},                                       // a lone digit is one byte
      {"  f2   12 34 56 78 1a 2b 65  ", "F2 12 34 56 78 1A 2B 65"},  // case and blanks
      {"51 5A 00 F2 12 34 56 78 1A 2B 65", "51 5A 00 F2 12 34 56 78 1A 2B 65"},
      {"zz", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToHexStr(HexTextToBytes(c.text)), c.bytes) << c.text;
  EXPECT_EQ(HexTextToBytes("F2 1a 3"), QByteArray("\xF2\x1A\x03", 3));
}

TEST(FrameCodec, AcceptanceRule) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"", false},
      {"FF FF FF FF", false},
      {"00 00", false},
      {"88", false},
      {"00 00 00 00 00 00", false},
      {"FF FF FF FF FF", false},  // F's only
      {"00 00 00", true},         // not in the list and not all F
      {"F8 12 34 56 78 FF FF 6B", true},
      {"51 5A 00", true},
      {"F2 FF FF FF FF FF FF A5", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidAnswer(HexTextToBytes(c.text)), c.accepted) << c.text;
}

TEST(FrameCodec, RequestsLengthsAndRows) {
  const struct {
    Command command;
    const char* text;
  } requests[] = {
      {StatusRequest("12345678", "1A2B"), "F2 12 34 56 78 1A 2B 65"},
      {ChartDataRequest("1234abcd", "4a07"), "F5 12 34 AB CD 4A 07 68"},
      {PowerRequest("12345678", "1A2B", 100), "F1 12 34 56 78 1A 2B 64"},
      {PowerRequest("12345678", "1A2B", 0), "F1 12 34 56 78 1A 2B 00"},
      {TestRequest("12345678"), "F8 12 34 56 78 FF FF 6B"},
      {UnlockRequest("12345678", kDefaultUnlockByte), "E4 12 34 56 78 FF FF A5"},
      {GetModemIdRequest(), "FA FF FF FF FF FF FF 6D"},
      // IDs that are not what the settings allow give the bytes their spaced text gives.
      {StatusRequest("1234567", "4A07"), "F2 12 34 56 07 4A 07 65"},
      {StatusRequest("12G45678", "4A07"), "F2 12 04 56 78 4A 07 65"},
      {StatusRequest("", "4A07"), "F2 4A 07 65"},
  };
  for (const auto& r : requests) {
    EXPECT_EQ(r.command.Text(), r.text);
    EXPECT_EQ(r.command.Frame(), HexTextToBytes(r.text)) << r.text;
  }
  const Command command = Command(HexTextToBytes("F2 12 34 ab 78 1A 2B 65"));
  EXPECT_EQ(command.Code(), kCodeStatus);
  EXPECT_EQ(command.Modem(), "1234AB78");
  EXPECT_EQ(command.Inverter(), "1A2B");
  EXPECT_EQ(command.CodeText(), "F2");
  EXPECT_EQ(command.Byte(7), 0x65);
  EXPECT_EQ(command.AnswerLength(), 29);

  const struct {
    int code, length;
  } lengths[] = {{0xF1, 20}, {0xF2, 29}, {0xF5, 40}, {0xF7, 20}, {0xF8, 18},
                 {0xFA, 18}, {0xFB, 18}, {0xFE, 18}, {0xE4, 20}, {-1, 20}};
  for (const auto& c : lengths) EXPECT_EQ(ExpectedAnswerLength(c.code), c.length) << c.code;

  const struct {
    int code, byte8, row;
  } rows[] = {{0xF2, 0x65, 0},  {0xF2, 0xB5, 5},  {0xF2, 0xF5, 9},  {0xF5, 0xB8, 5},
              {0xF5, 0x68, 0},  {0xF5, 0xF8, 9},  {0xF2, 0xB8, -1}, {0xF5, 0xB5, -1},
              {0xF2, 0x55, -1}, {0xF2, 0x05, -1}, {0xF3, 0x66, -1}};
  for (const auto& c : rows)
    EXPECT_EQ(CalibrationRowOfByte(c.code, c.byte8), c.row) << c.code << " " << c.byte8;
}

TEST(LinkSettings, UnlockByteFromTheInstallationConfig) {
  QTemporaryDir dir;
  const struct {
    const char* content;
    int value;
  } cases[] = {
      {"[Link]\nUnlockByte=5A\n", 0x5A},
      {"[Link]\nUnlockByte=0f\n", 0x0F},
      {"[Link]\nUnlockByte=1FF\n", kDefaultUnlockByte},
      {"[Link]\nUnlockByte=ZZ\n", kDefaultUnlockByte},
      {"[Main]\nLanguage=1\n", kDefaultUnlockByte},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QStringLiteral("qzmsys%1.cfg").arg(++n));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.content);
    f.close();
    EXPECT_EQ(ReadUnlockByte(ConfigFile(path)), c.value) << c.content;
  }
  EXPECT_EQ(ReadUnlockByte(ConfigFile(dir.filePath("missing.cfg"))), kDefaultUnlockByte);
}

TEST(LinkSettings, DiscoveryAddressFromTheInstallationConfig) {
  QTemporaryDir dir;
  const struct {
    const char* content;
    const char* address;
  } cases[] = {
      {"[Link]\nDiscoveryAddress=192.168.1.255\n", "192.168.1.255"},
      {"[Link]\nDiscoveryAddress= 127.0.0.1 \n", "127.0.0.1"},
      {"[Link]\nDiscoveryAddress=::1\n", "255.255.255.255"},
      {"[Link]\nDiscoveryAddress=host.lan\n", "255.255.255.255"},
      {"[Link]\nUnlockByte=5A\n", "255.255.255.255"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QStringLiteral("qzmsys%1.cfg").arg(++n));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.content);
    f.close();
    EXPECT_EQ(ReadDiscoveryAddress(ConfigFile(path)).toString(), QString(c.address)) << c.content;
  }
}

// Each answer is read with the length its own code gives, so a change of length between
// commands cuts no answer and a late answer to an earlier command is a frame of its own;
// bytes without a command code take the length of the command in flight; blanks end the
// client's reader and are dropped (and counted) by the server's.
TEST(TcpFrameReader, EachAnswerIsReadWithTheLengthOfItsCode) {
  int expected = 20;  // before any command
  TcpFrameReader reader([&] { return expected; });
  expected = 18;  // the connection test is sent
  const QByteArray f8 = HexTextToBytes("51 5A 00 F8 12 34 56 78 FF FF 6B");
  EXPECT_TRUE(reader.Feed(f8.left(5)).isEmpty());
  EXPECT_EQ(reader.ReadLength(), 18);
  EXPECT_EQ(reader.Feed(f8.mid(5) + QByteArray(7, 'x')).size(), 1);  // 18 bytes complete
  const auto first = reader.Take();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 18);
  EXPECT_FALSE(reader.Take().has_value());  // taken and emptied

  expected = 40;  // a chart-data read; the status answer of the command before comes late
  const QByteArray late = HexTextToBytes("51 5A 00 F2") + QByteArray(25, 'b');
  const QByteArray answer = HexTextToBytes("51 5A 00 F5") + QByteArray(36, 'c');
  const QList<QByteArray> frames = reader.Feed(late + answer.left(20));
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames[0], late);
  EXPECT_EQ(reader.Feed(answer.mid(20)), QList<QByteArray>{answer});
  EXPECT_EQ(reader.Take(), answer);

  expected = 29;
  TcpFrameReader server([&] { return expected; }, TcpFrameReader::OnBlankFrame::Drop);
  EXPECT_TRUE(server.Feed(QByteArray(29, '\0')).isEmpty());
  EXPECT_EQ(server.BlankRun(), 1);
  const QByteArray status = HexTextToBytes("51 5A 00 F2") + QByteArray(25, 's');
  EXPECT_EQ(server.Feed(status), QList<QByteArray>{status});
  EXPECT_EQ(server.BlankRun(), 0);

  // A frame of blanks and control bytes ends the client's reader.
  EXPECT_TRUE(reader.Feed(QByteArray(29, ' ')).isEmpty());
  EXPECT_TRUE(reader.Ended());
  EXPECT_TRUE(reader.Feed(QByteArray(29, 'S')).isEmpty());
  EXPECT_FALSE(reader.Take().has_value());
}

// Random and truncated input never crashes the codec or the reader, and every frame handed
// over has the length its code gives, or that of a command in flight.
TEST(FrameCodec, FuzzRandomAndTruncatedFrames) {
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 60), pick(0, 3);
  int expected = 29;
  TcpFrameReader reader([&] { return expected; });
  for (int i = 0; i < 20000; ++i) {
    QByteArray bytes;
    const int n = len(rng);
    for (int k = 0; k < n; ++k) bytes.append(static_cast<char>(pick(rng) == 0 ? 0x20 : byte(rng)));
    const QString text = StrToHexStr(bytes);
    EXPECT_EQ(HexTextToBytes(text), bytes);
    IsValidAnswer(bytes.left(len(rng)));
    for (const QByteArray& frame : reader.Feed(bytes)) {
      const int code = static_cast<unsigned char>(frame[3]);
      EXPECT_EQ(frame.size(), IsCommandCode(code) ? ExpectedAnswerLength(code) : frame.size())
          << code;
      EXPECT_TRUE(IsCommandCode(code) || frame.size() == 29 || frame.size() == 40);
    }
    expected = pick(rng) ? 29 : 40;
  }
}
