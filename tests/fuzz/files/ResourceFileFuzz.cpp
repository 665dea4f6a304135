// A resource file the check accepts registers, and every entry of it can be walked and read
// without a crash and without an allocation beyond what its size can unpack to; a file the
// check refuses is refused with a message that names it.
#include "core/ResourceFile.h"
#include "fuzz/support/FuzzCheck.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZM_FUZZ_ALLOCATIONS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

using namespace qzm;

namespace {

// No packed entry unpacks to more than this many times its file's size (zstd's best case is
// a run of one byte: a few bytes for a block of 128 KiB).
constexpr qint64 kMostUnpackedPerByte = 32768;

#ifdef QZM_FUZZ_ALLOCATIONS
// The largest single allocation while entries are read.
std::size_t largest = 0;
bool watching = false;
void OnMalloc(const volatile void*, std::size_t size) {
  if (watching && size > largest) largest = size;
}
void OnFree(const volatile void*) {}
#endif

struct Place {
  QCoreApplication* app;
  QTemporaryDir dir;
  QSet<QString> builtIn;  // the program's own resources, not the fuzzed file's
};

Place& ThePlace() {
  static int argc = 1;
  static char name[] = "fuzz_resource_file";
  static char* argv[] = {name, nullptr};
  static Place* place = [] {
    auto* p = new Place{new QCoreApplication(argc, argv), {}, {}};
    QDirIterator it(QStringLiteral(":/"), QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) p->builtIn.insert(it.next());
#ifdef QZM_FUZZ_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    return p;
  }();
  return *place;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Place& place = ThePlace();
  const QString path = place.dir.filePath(QStringLiteral("QZMRes.rcc"));
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzzed file is written");
    f.write(bytes);
  }
  QString reason;
  const bool sound = IsSoundResourceData(bytes, &reason);
  FUZZ_CHECK(sound || !reason.isEmpty(), "a refusal says why");
  QString error;
  const bool registered = RegisterResourceFile(path, &error);
  FUZZ_CHECK(!registered || sound, "only a file the check accepts is registered");
  if (!registered) {
    FUZZ_CHECK(error.contains(path), "a refused file is named");
    return 0;
  }

  const qint64 bound = kMostUnpackedPerByte * static_cast<qint64>(size) + 4096;
#ifdef QZM_FUZZ_ALLOCATIONS
  largest = 0;
  watching = true;
#endif
  {  // the walk holds the file's tree until it ends
    QDirIterator it(QStringLiteral(":/"), QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int entries = 0;
    while (it.hasNext()) {
      const QString entry = it.next();
      FUZZ_CHECK(++entries <= static_cast<int>(size), "the walk ends: a tree, not a loop");
      if (place.builtIn.contains(entry) || it.fileInfo().isDir()) continue;
      FUZZ_CHECK(QResource(entry).uncompressedSize() <= bound,
                 "no entry claims more than its file can unpack to");
      QFile f(entry);
      if (f.open(QIODevice::ReadOnly)) (void)f.readAll();
    }
  }
#ifdef QZM_FUZZ_ALLOCATIONS
  watching = false;
  FUZZ_CHECK(static_cast<qint64>(largest) <= bound + (1 << 20),
             "reading the entries allocates no more than the file can unpack to");
#endif
  FUZZ_CHECK(QResource::unregisterResource(path), "a registered file is released");
  return 0;
}
