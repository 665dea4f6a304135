// qzmsys.cfg never crashes the start. What the station reads from a file (installation,
// database access, link, broker, service mail) is the same after the file is written back
// unchanged and read again, and writing the language changes the language alone: it then
// reads back as written.
#include "core/ConfigFile.h"
#include "fuzz/support/FuzzCheck.h"
#include "station/StationConfig.h"
#include "storage/InstallationPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

using namespace qzm;

namespace {

// The members are initialised in order, so the application object exists before the temporary
// directory is made.
struct Home {
  QCoreApplication* app;
  QTemporaryDir dir;
};

// Everything here is a function-local static, built on the first call and kept for the life of the
// process. QCoreApplication holds on to argc and argv rather than copying them, so they must
// outlive it and cannot be plain locals. Each input therefore reuses one directory and overwrites
// the same file.
Home& TheHome() {
  static int argc = 1;
  static char name[] = "fuzz_config_file";
  static char* argv[] = {name, nullptr};
  static Home home{new QCoreApplication(argc, argv), {}};
  return home;
}

// Neither the language nor the problems list is compared here. That lets the same test serve after
// the language has been rewritten, while the caller compares the problems itself.
bool SameSettings(const StationConfig& a, const StationConfig& b) {
  const Installation &x = a.installation, &y = b.installation;
  const MqttSettings &m = a.mqtt, &n = b.mqtt;
  return x.CfgFileName == y.CfgFileName && x.SysDBFileName == y.SysDBFileName &&
         x.DBUser == y.DBUser && x.DBPort == y.DBPort && x.DBPassword == y.DBPassword &&
         x.DBServer == y.DBServer && x.DBPath == y.DBPath && x.DBReaders == y.DBReaders &&
         a.unlockByte == b.unlockByte && a.discoveryAddress == b.discoveryAddress &&
         m.host == n.host && m.port == n.port && m.user == n.user && m.password == n.password &&
         m.tls == n.tls && m.caFile == n.caFile && m.topicPrefix == n.topicPrefix &&
         m.discovery == n.discovery && m.discoveryPrefix == n.discoveryPrefix &&
         m.commands == n.commands && a.serviceMail == b.serviceMail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Home& home = TheHome();
  const QString path = ConfigFileOf(home.dir.path());
  {
    // The inner scope closes the file, which flushes it before the reads below open the path.
    // Truncate keeps the tail of a longer earlier input from surviving behind a shorter one.
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzzed file is written");
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const StationConfig read = ReadStationConfig(home.dir.path());
  // Taken before the file is rewritten, as the baseline for the count checked after the language
  // is written.
  const QStringList problems = ConfigFile(path).Problems();

  FUZZ_CHECK(ConfigFile(path).Save(), "the file is written back");
  const StationConfig reread = ReadStationConfig(home.dir.path());
  FUZZ_CHECK(SameSettings(read, reread), "written back unchanged, the file reads the same");
  FUZZ_CHECK(read.problems == reread.problems, "written back unchanged, the same lines are named");

  // Every language index the settings page writes.
  const int language = static_cast<int>(size % 4);
  // The remainder by 4 keeps the index between 0 and 3: an input of 10 bytes writes language 2.
  FUZZ_CHECK(WriteLanguage(path, language), "the language is written");
  const ConfigFile written(path);
  FUZZ_CHECK(written.Value(QStringLiteral("System/SystemLanguage")) == QString::number(language),
             "the language reads back as written");
  FUZZ_CHECK(written.Problems().size() == problems.size(), "the language adds no bad line");
  // The comparison is with the very first reading, so it spans both the plain save and the
  // language write.
  FUZZ_CHECK(SameSettings(read, ReadStationConfig(home.dir.path())),
             "writing the language changes nothing else");
  return 0;
}
