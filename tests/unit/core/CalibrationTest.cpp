/*
 * Checks how the text of calibration files turns into lookup results, using small files whose
 * values can be worked out by hand. The fixture's tests write files into a temporary installation
 * folder, call load(), and then compare lookups by model, code and row. Files must be written
 * before load(), and a failed load leaves its message in error. Electrical values are in
 * ten-thousandths, temperatures in whole degrees.
 */
#include "core/Calibration.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace qzm;

namespace {

// An installation folder in a temporary directory, with calibration files written by hand.
class CalibrationFiles : public ::testing::Test {
 protected:
  // An ASSERT here leaves only this helper, not the calling test. The file is flushed and closed
  // when it goes out of scope, so a following load() reads all of it.
  void write(int model, int row, const QByteArray& content) {
    const QString path = QDir(dir.path()).filePath(CalibrationFileName(model, row));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  bool load() { return cal.LoadCalibration(dir.path(), &error); }

  QTemporaryDir dir;
  Calibration cal;
  QString error;
};

// The VAC values lie halfway between two ten-thousandths to show the rounding. TMP6 and TMP7 are
// not whole numbers; they read 0 without failing the load, unlike bad text in the other sections.
const QByteArray kMi295Row0 =
    "[ADC]\nADC5=1.5\nADC6=-2\n"
    "[VDC]\nVDC5=30.25\nVDC1023=60\n"
    "[AAC]\nAACA5=2\nAACB5=1\n"
    "[VAC]\nVAC5=0.00005\nVAC6=0.00015\nVAC7=12.34565\n"
    "[TMP]\nTMP0=-20\nTMP5=25\nTMP6=25.5\nTMP7=abc\nTMP255=80\n"
    "[PRT]\nPRTA5=100\nPRTB5=50\nPRTA1023=98.5\n";

}  // namespace

// Models outside 1 to 6 keep the caller's fallback name and are rated at 1200 W.
TEST(Models, NamesAndRatedPowers) {
  const struct {
    int model;
    const char* tile;
    int rated;
  } cases[] = {
      {1, "ZEL-295", 260}, {2, "ZEL-300", 260},   {3, "ZEL-350", 350}, {4, "ZEL-600", 600},
      {5, "ZEL-800", 800}, {6, "ZEL-1200", 1200}, {0, "keep", 1200},   {7, "keep", 1200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TileModelName(c.model, "keep"), c.tile) << c.model;
    EXPECT_EQ(ModelRatedPower(c.model), c.rated) << c.model;
  }
#ifdef QZM_BRANDED
  EXPECT_EQ(ModelName(1), "QZ-ZEL260A");
#else
  EXPECT_EQ(ModelName(1), "ZEL-295");
#endif
  EXPECT_EQ(ModelName(7, "keep"), "keep");
  // The file name keeps its MI form whichever display names are built in, and the row picks the
  // folder.
  EXPECT_EQ(CalibrationFileName(4, 3), "MIArray/MIArray3/MI600.cfg");
}

TEST_F(CalibrationFiles, LookUpsWithLimitsAndExtrapolation) {
  write(1, 0, kMi295Row0);
  ASSERT_TRUE(load()) << error.toStdString();
  // From code 1025 the voltage is 108.6 V plus 0.4 V per further code, so 1408 gives 108.6 + 383 x
  // 0.4 = 261.8 V. Ties go to the even neighbour: 99 % of 50 is 49.5 and becomes 50, while 99 % of
  // 150 is 148.5 and becomes 148.
  const struct {
    const char* what;
    Fixed4 got;
    Fixed4 expected;
  } cases[] = {
      {"table entry", cal.CalDcCurrent(1, 5, 0), 15000},
      {"negative entry reads 0", cal.CalDcCurrent(1, 6, 0), 0},
      {"missing key reads 0", cal.CalDcCurrent(1, 7, 0), 0},
      {"last loaded code", cal.CalDcVoltage(1, 1023, 0), 600000},
      {"code 1024 is never loaded", cal.CalDcVoltage(1, 1024, 0), 0},
      {"1025 extrapolates", cal.CalDcVoltage(1, 1025, 0), 1086000},
      {"extrapolation ignores rows", cal.CalAcVoltage(1, 1408, 9), 2618000},
      {"model 0", cal.CalDcVoltage(0, 1025, 0), 0},
      {"model 7", cal.CalDcCurrent(7, 5, 0), 0},
      {"row out of range", cal.CalDcCurrent(1, 5, 10), 0},
      {"negative code", cal.CalDcCurrent(1, -1, 0), 0},
      {"other row not loaded", cal.CalDcCurrent(1, 5, 1), 0},
      {"0.00005 ties to even", cal.CalAcVoltage(1, 5, 0), 0},
      {"0.00015 ties to even", cal.CalAcVoltage(1, 6, 0), 2},
      {"12.34565 ties to even", cal.CalAcVoltage(1, 7, 0), 123456},
      {"below 170 V uses AACA", cal.CalAcCurrent(1, 5, 0, 1699999), 20000},
      {"170.0 V uses AACB", cal.CalAcCurrent(1, 5, 0, 1700000), 10000},
      {"170.0 V uses PRTA", cal.CalPower(1, 5, 0, 1700000, 2000000), 2000000},
      {"above 170 V uses PRTB", cal.CalPower(1, 5, 0, 1700001, 2000000), 1000000},
      {"code 1023 correction", cal.CalPower(1, 1023, 0, 1500000, 2000000), 1970000},
      {"code 1024 applies 99 %", cal.CalPower(1, 1024, 0, 2300000, 2000000), 1980000},
      {"model 0 applies 99 %", cal.CalPower(0, 5, 0, 2300000, 2000000), 1980000},
      {"model 7 applies 99 %", cal.CalPower(7, 5, 0, 2300000, 2000000), 1980000},
      {"99 % of 50 ties to even", cal.CalPower(0, 5, 0, 2300000, 50), 50},
      {"99 % of 150 ties to even", cal.CalPower(0, 5, 0, 2300000, 150), 148},
      {"missing correction gives 0", cal.CalPower(1, 6, 0, 2300000, 2000000), 0},
  };
  // The two limits differ at exactly 170 V: the current already comes from AACB, while the
  // correction still comes from PRTA.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // Code -1 answers 80 even in row 4, which has no file, so that value is not taken from TMP255.
  const struct {
    int code;
    int row;
    int degrees;
  } temperatures[] = {{0, 0, -20}, {5, 0, 25},  {6, 0, 0},   {7, 0, 0},   {255, 0, 80},
                      {256, 0, 0}, {300, 0, 0}, {-1, 0, 80}, {-1, 4, 80}, {5, 1, 0}};
  for (const auto& c : temperatures)
    EXPECT_EQ(cal.CalTemperature(c.code, c.row), c.degrees) << c.code << " row " << c.row;
}

TEST_F(CalibrationFiles, ModelWithoutItsFileReadsZeroButTemperatureAndExtrapolation) {
  write(1, 0, kMi295Row0);
  ASSERT_TRUE(load());
  // Below code 1024 a missing correction counts as 0 and wipes out the power; from 1024 on the
  // flat 99 % needs no table.
  for (int code : {0, 5, 1023, 1024}) {
    EXPECT_EQ(cal.CalDcCurrent(3, code, 0), 0) << code;
    EXPECT_EQ(cal.CalDcVoltage(3, code, 0), 0) << code;
    EXPECT_EQ(cal.CalAcVoltage(3, code, 0), 0) << code;
    EXPECT_EQ(cal.CalAcCurrent(3, code, 0, 2300000), 0) << code;
    EXPECT_EQ(cal.CalPower(3, code, 0, 2300000, 1000000), code < 1024 ? 0 : 990000) << code;
  }
  // Extrapolation needs no file: 108.6 + 5 x 0.4 = 110.6 V. Temperatures are looked up by row
  // alone, so model 1's file serves here too.
  EXPECT_EQ(cal.CalAcVoltage(3, 1030, 0), 1106000);
  EXPECT_EQ(cal.CalTemperature(5, 0), 25);
}

TEST_F(CalibrationFiles, FilesGoToTheirModelAndRow) {
  // Windows line ends, odd case and blanks, a repeated key and a padded code.
  write(4, 3,
        "; comment\r\n[vac]\r\n  vac17 = 230.5 \r\nVAC17=1\r\nVAC018=9\r\n[AAC]\r\nAACA=3\r\n"
        "AACB2=4.25\r\n[Other]\r\nVAC19=7\r\n");
  write(6, 9, "[ADC]\nADC0=11\n[TMP]\nTMP0=44\n");  // only the MI295 files carry temperatures
  write(5, 2, "\xEF\xBB\xBF[ADC]\r\nADC3=7\r\n");   // saved with a UTF-8 byte-order mark
  ASSERT_TRUE(load());
  // The first VAC17 wins over its repeat, VAC018 does not count as code 18, and VAC19 is ignored
  // outside its section.
  EXPECT_EQ(cal.CalAcVoltage(4, 17, 3), 2305000);
  EXPECT_EQ(cal.CalAcVoltage(4, 18, 3), 0);
  EXPECT_EQ(cal.CalAcVoltage(4, 19, 3), 0);
  EXPECT_EQ(cal.CalAcCurrent(4, 2, 3, 2300000), 42500);
  EXPECT_EQ(cal.CalAcVoltage(5, 17, 3), 0);
  EXPECT_EQ(cal.CalAcVoltage(4, 17, 2), 0);
  EXPECT_EQ(cal.CalDcCurrent(6, 0, 9), 110000);
  EXPECT_EQ(cal.CalTemperature(0, 9), 0);
  EXPECT_EQ(cal.CalDcCurrent(5, 3, 2), 70000);  // the first section is not lost to the mark
}

// A key with an empty value fails the load, although a key that is absent simply reads 0. A
// decimal comma is refused as well.
TEST_F(CalibrationFiles, ValueThatIsNotANumberFailsNamingFileAndKey) {
  const struct {
    int model;
    int row;
    QByteArray content;
    const char* message;
  } cases[] = {
      {4, 3, "[VAC]\nVAC16=1\nVAC17=abc\n",
       "MIArray/MIArray3/MI600.cfg: [VAC] VAC17 = 'abc' is not a number"},
      {1, 0, "[PRT]\nPRTB1023=9,5\n",
       "MIArray/MIArray0/MI295.cfg: [PRT] PRTB1023 = '9,5' is not a number"},
      {2, 9, "[AAC]\nAACA0=\n", "MIArray/MIArray9/MI300.cfg: [AAC] AACA0 = '' is not a number"},
  };
  for (const auto& c : cases) {
    QTemporaryDir fresh;
    // The swap hands the previous folder to fresh, which deletes it at the end of the pass.
    // Otherwise an earlier case's bad file would still be there and could be the one reported.
    dir.swap(fresh);
    write(c.model, c.row, c.content);
    EXPECT_FALSE(load());
    EXPECT_EQ(error, c.message);
  }
}

TEST_F(CalibrationFiles, ReloadForgetsFilesThatAreGone) {
  write(2, 1, "[ADC]\nADC1=1\n[PRT]\nPRTA1=97\n");
  ASSERT_TRUE(load());
  EXPECT_EQ(cal.CalDcCurrent(2, 1, 1), 10000);
  ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(CalibrationFileName(2, 1))));
  // A folder without any calibration file still loads successfully. The load has to clear the old
  // tables, or ADC1 would go on answering 10000.
  ASSERT_TRUE(load());
  EXPECT_EQ(cal.CalDcCurrent(2, 1, 1), 0);
  EXPECT_EQ(cal.CalPower(2, 1, 1, 2300000, 1000000), 0);
}
