// The real station on an installation whose calibration files are damaged: each file, folder
// and section it could not take whole is named in the status log and on standard error at
// start-up, and the station starts all the same. An intact set is not mentioned.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "StationProcess.h"
#include "ToolRun.h"

namespace qzm::test {
namespace {

const QString kSetupFirst = QStringLiteral("Please setup Modem ID or Port name first!");

class CalibrationReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir().mkpath(tmp()));
    const ToolRun mk = RunTool(QStringLiteral(MKINSTALL_PATH), {home()});
    ASSERT_EQ(mk.exitCode, 0) << mk.said().toStdString();
  }
  QString home() const { return dir_.filePath(QStringLiteral("home")); }
  QString tmp() const { return dir_.filePath(QStringLiteral("tmp")); }
  QString file(const QString& name) const { return home() + QLatin1Char('/') + name; }

  QTemporaryDir dir_;
};

TEST_F(CalibrationReport, NamesEveryDamagedFileAndStarts) {
  // Cut to a third: the first sections whole, one cut in the middle, the last ones gone.
  QFile cut(file(QStringLiteral("MIArray/MIArray0/MI600.cfg")));
  ASSERT_TRUE(cut.resize(cut.size() / 3));
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("MIArray/MIArray2/MI300.cfg"))));
  QFile noise(file(QStringLiteral("MIArray/MIArray5/MI800.cfg")));
  ASSERT_TRUE(noise.open(QIODevice::ReadWrite));
  QByteArray bytes(static_cast<qsizetype>(noise.size()), Qt::Uninitialized);
  QRandomGenerator(2027).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                   bytes.size() / static_cast<qsizetype>(sizeof(quint32)));
  ASSERT_EQ(noise.write(bytes), bytes.size());
  noise.close();
  ASSERT_TRUE(QDir(file(QStringLiteral("MIArray/MIArray9"))).removeRecursively());
  // A file that cannot be read, whoever runs the test: a folder in its place.
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("MIArray/MIArray1/MI1200.cfg"))));
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("MIArray/MIArray1/MI1200.cfg"))));

  StationProcess station(home(), tmp());
  ASSERT_TRUE(station.WaitForLine(kSetupFirst, 60000)) << station.Errors().toStdString();
  const QStringList expected = {
      "Calibration file MIArray/MIArray0/MI600.cfg lacks the sections [VAC], [PRT]",
      "Calibration file MIArray/MIArray0/MI600.cfg is incomplete, codes found per section: [AAC]",
      "Calibration file MIArray/MIArray2/MI300.cfg is missing",
      "Calibration file MIArray/MIArray5/MI800.cfg lacks the sections [ADC], [VDC], [AAC], "
      "[VAC], [PRT]",
      "Calibration file MIArray/MIArray9 is missing",
      "Calibration file MIArray/MIArray1/MI1200.cfg cannot be read",
  };
  for (const QString& line : expected)
    EXPECT_TRUE(station.WaitForLine(line, 10000)) << line.toStdString();
  const QString said = station.Lines().join(QLatin1Char('\n'));
  EXPECT_EQ(said.count(QStringLiteral("Calibration file")), 6) << said.toStdString();
  ASSERT_TRUE(station.Terminate());
  EXPECT_EQ(station.ExitCode(), 0) << station.Errors().toStdString();
  for (const QString& line : expected)
    EXPECT_TRUE(station.Errors().contains(line)) << "not on standard error: " << line.toStdString();
}

TEST_F(CalibrationReport, SaysNothingOfAnIntactSet) {
  StationProcess station(home(), tmp());
  ASSERT_TRUE(station.WaitForLine(kSetupFirst, 60000)) << station.Errors().toStdString();
  EXPECT_FALSE(station.WaitForLine(QStringLiteral("Calibration file"), 2000));
  ASSERT_TRUE(station.Terminate());
  EXPECT_FALSE(station.Errors().contains(QStringLiteral("Calibration")))
      << station.Errors().toStdString();
}

}  // namespace
}  // namespace qzm::test
