#pragma once
// A transport that reaches the simulator's device logic in the same process: each request
// frame is answered by the device core (no I/O, no simulator process), and the answer arrives
// through the event loop, as from a real line. For fast tests of the link's own rules; the
// transports themselves are tested against the real simulator over ptys and sockets.

#include "core/Device.h"
#include "link/Transport.h"

#include <QStringList>

#include <memory>

namespace qzm::test {

class SimTransport : public Transport {
  Q_OBJECT
 public:
  // The modem 12345678 with these inverters (their calibration row 0), the tables read from
  // the installation at `home`.
  SimTransport(const QString& home, const QList<std::uint16_t>& inverters,
               const zelsim::Faults& faults = {});
  ~SimTransport() override;

  bool Open(const TransportSettings& settings) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  Written Write(const QByteArray& frame) override;

  bool Loaded() const { return tables_ != nullptr; }
  const zelsim::Device& Device() const { return *device_; }
  QStringList requests;  // every frame written, as command text
  QStringList values;    // what the device meant by each status and chart-data answer
  double minuteOfDay = 12 * 60;

 private:
  std::unique_ptr<zelsim::CodeTables> tables_;
  std::unique_ptr<zelsim::Device> device_;
  bool open_ = false;
};

}  // namespace qzm::test
