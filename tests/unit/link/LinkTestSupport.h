#pragma once
// What the link tests share: an application object for the timers, a station seam that records
// every call, linear calibration files in a temporary installation folder, and the reading of
// the simulator's decoded value lines.

#include <functional>
#include "core/Calibration.h"
#include "core/Recording.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "link/Answer.h"
#include "link/Command.h"
#include "link/FrameCodec.h"
#include "link/LinkPhase.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, const QString& text) {
  return os << text.toStdString();
}

namespace qzm {
// A command reads as its hex text in failure messages.
inline void PrintTo(const Command& command, std::ostream* os) {
  *os << '"' << command.Text().toStdString() << '"';
}
}  // namespace qzm

namespace qzm::test {

// The plant most link tests run: modem 12345678 with three inverters of models 2, 1 and 6,
// ten tiles a row, operating hours 6..20.
inline void SetUpSmallPlant(SharedState& shared) {
  shared.ModemID = "12345678";
  const char* ids[] = {"4A07", "2000", "D0FF"};
  for (int n = 1; n <= 3; ++n) {
    shared.slot(n).InverterID = ids[n - 1];
    shared.slot(n).InverterModel = ModelOfID(ids[n - 1]);
  }
  shared.MaxInverterNum = 3;
  shared.DayChartFrom = 6;
  shared.DayChartTo = 20;
}

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "link-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// Records the screen routines and saves in call order, and keeps the logs as the window would.
class RecordingStation : public SilentScreen, public Recording {
 public:
  struct Line {
    QString text;
    LogColour colour;
  };
  QStringList calls;  // screen routines and saves, in order
  std::vector<Line> status;
  std::vector<Line> group;
  QStringList debug;
  QString controlInfo, controlInverterId, modemIdFields;
  QStringList boxes;  // the failed connects the link reported, as the station shows them
  bool connected = false;
  QString taskRunning, taskWaiting;
  bool taskBusy = false;

  void AddStatusLog(const QString& line, LogColour colour) override {
    status.push_back({line, colour});
  }
  void ReplaceLastStatusLog(const QString& line, LogColour colour) override {
    if (!status.empty()) status.pop_back();
    status.push_back({line, colour});
  }
  void RefreshSingle(int slot) override { calls << QStringLiteral("RefreshSingle %1").arg(slot); }
  std::function<void()> onSummary;  // sees the records as the summary reads them
  void ShowPlantSummary() override {
    calls << "ShowPlantSummary";
    if (onSummary) onSummary();
  }
  void GetDetailListSelectionInfo() override { calls << "GetDetailListSelectionInfo"; }
  void SetListFault() override { calls << "SetListFault"; }
  void SetList() override { calls << "SetList"; }
  void AddDayChartNode() override { calls << "AddDayChartNode"; }
  void UpdateMonthChart() override { calls << "UpdateMonthChart"; }
  void InverterAnswered(const QString& id) override { calls << "InverterAnswered " + id; }
  void GetDayChart() override { calls << "GetDayChart"; }
  void GetMonthChart() override { calls << "GetMonthChart"; }
  void AddGroupLog(const QString& line, LogColour colour, bool replaceLast) override {
    if (replaceLast && !group.empty()) group.pop_back();
    group.push_back({line, colour});
  }
  void ClearGroupLog() override { group.clear(); }
  void AddDebugLog(const QString& text, bool newLine) override {
    if (newLine || debug.isEmpty())
      debug << text;
    else
      debug.last() += text;
  }
  void SetTaskStatus(bool busy, const QString& running, const QString& waiting) override {
    taskBusy = busy;
    taskRunning = running;
    taskWaiting = waiting;
  }
  void SetConnected(bool on) override { connected = on; }
  void SetControlInfo(const QString& text) override { controlInfo = text; }
  void SetControlInverterId(const QString& id) override { controlInverterId = id; }
  void SetModemIdFields(const QString& id) override { modemIdFields = id; }

  bool SaveMStatus() override {
    calls << "SaveMStatus";
    return true;
  }
  void SaveCycle(const QDateTime& boundary) override {
    calls << "SaveCycle";
    cycleBoundaries << boundary;
  }
  QList<QDateTime> cycleBoundaries;

  QStringList groupTexts() const {
    QStringList out;
    for (const Line& l : group) out << l.text;
    return out;
  }
  QStringList statusTexts() const {
    QStringList out;
    for (const Line& l : status) out << l.text;
    return out;
  }
};

// Linear calibration tables, the same for every model and row, so expected values are easy to
// state: DC current 0.01 A, DC voltage 0.1 V, AC current 0.01 A, AC voltage 0.25 V per code;
// temperature code - 40 degrees; power correction 100 % up to 170 V and 98 % above.
inline QByteArray LinearCalibrationFile() {
  QByteArray out;
  auto section = [&](const char* name, const char* key, auto value) {
    out += QByteArray("[") + name + "]\n";
    for (int code = 0; code < kCalibrationCodes; ++code)
      out += QByteArray(key) + QByteArray::number(code) + "=" + value(code) + "\n";
  };
  auto scaled = [](double step) {
    return [step](int code) { return QByteArray::number(code * step, 'f', 4); };
  };
  section("ADC", "ADC", scaled(0.01));
  section("VDC", "VDC", scaled(0.1));
  out += "[AAC]\n";
  for (int code = 0; code < kCalibrationCodes; ++code) {
    out += "AACA" + QByteArray::number(code) + "=" + QByteArray::number(code * 0.01, 'f', 4) + "\n";
    out += "AACB" + QByteArray::number(code) + "=" + QByteArray::number(code * 0.01, 'f', 4) + "\n";
  }
  section("VAC", "VAC", scaled(0.25));
  section("TMP", "TMP", [](int code) { return QByteArray::number(code - 40); });
  out += "[PRT]\n";
  for (int code = 0; code < kCalibrationCodes; ++code) {
    out += "PRTA" + QByteArray::number(code) + "=100\n";
    out += "PRTB" + QByteArray::number(code) + "=98\n";
  }
  return out;
}

// Writes the linear files for every model and row below home.
inline bool WriteLinearCalibration(const QString& home) {
  const QByteArray content = LinearCalibrationFile();
  for (int model = 1; model <= 6; ++model)
    for (int row = 0; row < kCalibrationRows; ++row) {
      const QString path = QDir(home).filePath(CalibrationFileName(model, row));
      if (!QDir().mkpath(QFileInfo(path).path())) return false;
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
    }
  return true;
}

// The simulator's decoded value line "F2 4A07 ROW=3 DCI=5.2800 ..." as key -> value.
inline QMap<QString, QString> ValuesOf(const QString& line) {
  QMap<QString, QString> out;
  for (const QString& field : line.split(' ', Qt::SkipEmptyParts))
    if (field.contains('=')) out.insert(field.section('=', 0, 0), field.section('=', 1));
  return out;
}

// A x10000 value as the simulator's lines show it.
inline QString Shown(Fixed4 v) {
  return QString::number(v / 10000.0, 'f', 4);
}

// The failed connects a link reports, kept with the boxes as the station would show them.
template <typename Link>
void ListConnectFailures(Link& link, RecordingStation& station) {
  QObject::connect(&link, &Link::connectFailed, &link, [&station](auto, const QString& text) {
    station.boxes << QStringLiteral("connect failed: ") + text.section(QLatin1Char('\r'), 0, 0);
  });
}

// Where a test plays the modem by hand: a command that got nothing back has the link ask the
// modem itself (F8), and the modem answers. True when it did.
template <typename Link>
bool AnswerModemCheck(Link& link) {
  if (link.Phase() != LinkPhase::Checking) return false;
  if (!link.Lifecycle().TestFlight().state().waiting) link.ExecutorTick();  // the F8 goes out
  const QString modem = link.Context().shared.ModemID;
  link.Lifecycle().TestFlight().Receive(qzm::Answer::Parse(TestRequest(modem).Frame(), false));
  link.ExecutorTick();  // judged: the link goes on
  return true;
}

}  // namespace qzm::test
