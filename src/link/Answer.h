#pragma once
// One answer of the devices, parsed once when it is accepted into the answer slot: the fields
// of its 8-byte head and the place of its data. Everything that judges an answer reads this
// value; the answer's hex text is made only for the debug display.
//
// The head repeats the request's layout: code, modem ID (4 bytes), inverter ID (2 bytes) and a
// last byte that carries the calibration row in status (F2) and chart-data (F5) answers. On the
// serial line an answer is the head and exactly its data; on the network the head is followed
// by nine bytes the station skips, then the data, and anything after that is ignored.

#include <QByteArray>
#include <QString>

#include <optional>

namespace qzm {

class Answer {
 public:
  Answer() = default;
  // `frame`: the received bytes, network prefix removed.
  static Answer Parse(const QByteArray& frame, bool network);

  bool isEmpty() const { return frame_.isEmpty(); }
  void clear() { *this = Answer(); }

  int Code() const { return code_; }                     // -1 for no bytes
  const QString& Modem() const { return modem_; }        // hex digits of the head's modem field
  const QString& Inverter() const { return inverter_; }  // hex digits of its inverter field
  int CalibrationRow() const { return row_; }            // 0..9; -1 when the head carries none
  QByteArray Head() const { return frame_.left(kHead); }
  // True when the answer is a head (on the network: at least a head).
  bool IsHead() const;
  // True when the answer is the echo of `request`: its head is the request.
  bool Echoes(const QByteArray& request) const;
  // The n data bytes of an answer that carries them; nothing when it is too short (on the
  // serial line: not exactly that long).
  std::optional<QByteArray> Data(int n) const;
  const QByteArray& Bytes() const { return frame_; }

 private:
  static constexpr int kHead = 8;
  static constexpr int kNetSkipped = 9;
  QByteArray frame_;
  bool network_ = false;
  int code_ = -1;
  QString modem_;
  QString inverter_;
  int row_ = -1;
};

}  // namespace qzm
