/*
 * Each written frame is handed to an in-process device along with the current minuteOfDay, and the
 * device's answer comes back later as a queued received signal. When the tables did not load there
 * is no device, so Open fails and writes stay unanswered.
 */
#include "SimTransport.h"

#include "core/InstallationTables.h"
#include "link/FrameCodec.h"

#include <QMetaObject>

namespace qzm::test {

SimTransport::SimTransport(const QString& home, const QList<std::uint16_t>& inverters,
                           const zelsim::Faults& faults) {
  QString error;
  tables_ = zelsim::InstallationTables(home, &error);
  zelsim::DeviceConfig config;
  config.modemId = 0x12345678;
  for (std::uint16_t id : inverters) config.inverters.append({id, 0});
  config.faults = faults;
  if (tables_) device_ = std::make_unique<zelsim::Device>(config, *tables_, zelsim::SunCurve());
}

SimTransport::~SimTransport() = default;

bool SimTransport::Open(const TransportSettings& /*settings*/) {
  open_ = device_ != nullptr;
  return open_;
}

Written SimTransport::Write(const QByteArray& frame) {
  // Recorded before the open check, so frames written while closed are listed too.
  requests << StrToHexStr(frame);
  if (!open_) return {{}, {}, 0};  // nothing shown
  std::optional<zelsim::Answer> answer = device_->Handle(frame, minuteOfDay);
  if (!answer) return {{}, {}, 0};
  if (!answer->valuesLine.isEmpty()) values << answer->valuesLine;
  // Delivered by the event loop, never inside the send.
  QMetaObject::invokeMethod(
      this,
      [this, bytes = answer->bytes] {
        // Checked again at delivery: an answer still queued when Close runs is dropped.
        if (open_) emit received(bytes);
      },
      Qt::QueuedConnection);
  return {QStringLiteral("[SIM]"), frame};
}

}  // namespace qzm::test
