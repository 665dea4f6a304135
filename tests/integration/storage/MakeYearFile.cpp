// Makes the year file of an installation the way the station does (EnsureYearFile) and kills
// itself (SIGKILL) at a chosen moment of the making: a power cut while a year's first save
// makes its file.
//
//   make_year_file HOME YEAR [MOMENT] [--as-nobody]
//
// MOMENT: a step of the making as SetCreationStepHook names it ("created", "statement 3",
// "detached", "synced", "renamed", "folder synced"); "bytes:N": once the unfinished file holds
// N bytes, while the engine writes it in CREATE DATABASE; "none" (the default): not killed.
// --as-nobody: run as the user nobody (started as root), for a folder it may not write.
// Prints the note and the error of the making; exit 0 when the file is there and whole.

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "storage/DatabaseCreator.h"
#include "storage/InstallationPaths.h"
#include "storage/YearFileMaker.h"

using namespace qzm;

namespace {

std::string killAt;

void KillAtStep(const char* step) {
  if (killAt == step) std::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HOME YEAR [MOMENT] [--as-nobody]\n", argv[0]);
    return 2;
  }
  const QString home = QString::fromLocal8Bit(argv[1]);
  const int year = QString::fromLatin1(argv[2]).toInt();
  const std::string moment = argc > 3 ? argv[3] : "none";
  if (argc > 4 && std::strcmp(argv[4], "--as-nobody") == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      std::perror("setuid nobody");
      return 2;
    }
  }
  QCoreApplication app(argc, argv);
  const Installation install = ReadInstallation(home);

  if (moment.rfind("bytes:", 0) == 0) {
    // The engine writes the file inside one call: watched from a thread of its own.
    const long long limit = std::stoll(moment.substr(6));
    const QByteArray part = QFile::encodeName(UnfinishedName(YearFilePath(install, year)));
    std::thread([part, limit] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < end) {
        struct stat info {};
        if (::stat(part.constData(), &info) == 0 && info.st_size >= limit) std::raise(SIGKILL);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }).detach();
  } else if (moment != "none") {
    killAt = moment;
    SetCreationStepHook(KillAtStep);
  }

  QString path, error, note;
  const bool ok = EnsureYearFile(install, year, &path, &error, &note);
  std::printf("note: %s\nerror: %s\n", note.toLocal8Bit().constData(),
              error.toLocal8Bit().constData());
  return ok ? 0 : 1;
}
