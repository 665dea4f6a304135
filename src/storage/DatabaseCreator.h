#pragma once
// Creates a new database through the client library (the Qt driver can only open existing
// databases) and runs a schema script in it: a local file through the embedded engine, or a
// file on a Firebird server named "host[/port]:path". Looks at what an existing one holds.

#include <QString>
#include <QStringList>

#include <functional>

namespace qzm {

// Who creates the database; the embedded engine takes the user as the owner and ignores the
// password, a server checks both.
struct DatabaseLogin {
  QString user = QStringLiteral("SYSDBA");
  QString password;
};

// Splits a schema script into statements: a line holding only ";" ends a statement and
// lines starting with "--" are comments.
QStringList SplitSchema(const QString& script);

// Creates `name` as a UTF8 database and runs `statements`, each committed. Refuses to touch an
// existing database; a half-built one is dropped again on failure. The password never appears
// in the error text.
// A local file is whole or not there at all: it is made as UnfinishedName(name) (a leftover of
// an earlier cut is removed first), detached, written to the disk, renamed to `name` (never
// replacing a file) and its folder written to the disk; makers of databases in one folder take
// turns (FolderLock). On a server the file is made under its own name (the station can rename
// nothing there).
bool CreateDatabase(const QString& name, const QStringList& statements, QString* error,
                    const DatabaseLogin& login = {});

// The name a local database is made under until it is complete: "<name>.part".
QString UnfinishedName(const QString& name);

// Whether `name` exists: a local file is looked at, a database on a server is attached to
// (anything but "no such file" counts as existing, so that opening it tells the reason).
bool DatabaseExists(const QString& name, const DatabaseLogin& login);

// True when `name` names a database on a server ("host[/port]:path") rather than a local file.
bool IsServerDatabase(const QString& name);

// What an attachment finds in a database: its own tables and triggers (upper case, trimmed)
// and whether any of those tables holds a row.
struct DatabaseContents {
  QStringList tables;
  QStringList triggers;
  bool rows = false;
};

// Attaches to `name` (character set UTF8, as the station's connections do) and reads what it
// holds. When `dropIf` is given and says so, the database is dropped through that same
// attachment (*dropped tells). False with the engine's words when it cannot be attached or read
// (the contents read so far are in *contents), or when the drop fails.
bool InspectDatabase(const QString& name, const DatabaseLogin& login, DatabaseContents* contents,
                     QString* error,
                     const std::function<bool(const DatabaseContents&)>& dropIf = {},
                     bool* dropped = nullptr);

// While it lives, the calling thread holds `folder` for making databases in it: other threads
// and processes that make one there (CreateDatabase, EnsureYearFile) wait for it. A thread that
// holds a folder may take it again. Not held (held() false, error() why) when the folder cannot
// be opened.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }
  const QString& error() const { return error_; }

 private:
  QString folder_;
  int fd_ = -1;
  bool held_ = false;
  QString error_;
};

// Gives the file `from` the name `to` unless `to` exists (never replacing it); false with errno
// telling why (EEXIST: `to` is there).
bool RenameNoReplace(const QString& from, const QString& to);

// Tests cut the making of a local database off at one of its steps: the hook is called with
// "created" (CREATE DATABASE done), "statement N" (the N-th statement committed), "detached",
// "synced" (the unfinished file on the disk), "renamed" and "folder synced". Only for test
// programs, set before any database is made; null (the default) calls nothing.
using CreationStepHook = void (*)(const char* step);
void SetCreationStepHook(CreationStepHook hook);

}  // namespace qzm
