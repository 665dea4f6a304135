#pragma once
// A year file made whole or not at all, and one that this station began and never finished
// made again. A free function of its own connections: no shared state, no UI, no data module,
// so that a writer thread and the data module (TDM::OpenYearFile) can both call it.

#include <QString>

#include "core/Installation.h"

namespace qzm {

// "2027.fdb": the name of a year's file in the installation's data folder or on the server.
QString YearFileName(int year);

// Where the year file of `year` is, whether it exists or not: "<HomeDir>Data/2027.fdb", or
// "host[/port]:<DBPath>/2027.fdb" when the installation's databases are on a server.
QString YearFilePath(const Installation& install, int year);

// A local year file no bigger than this that the engine refuses the way a cut-off making leaves
// a file can hold no history: a fresh one is 1.7 MB (216 pages of 8 KB).
inline constexpr qint64 kUnfinishedYearFileLimit = 4 * 1024 * 1024;

// Makes sure that the year file of `year` is there and whole, making it from the year-file
// schema when it is missing (locally the folder too). Safe to call from any thread, with any
// number of callers at once (they take turns per folder, other processes included).
//
// *path (always set): YearFilePath(install, year).
// True when the file is there to be opened: it was whole already (an older station's file, or
// one without the per-day tables that holds history, counts as whole), or it was made now.
// A file that this station began and never finished is made again:
//  - locally: a file of 0 bytes; a file no bigger than kUnfinishedYearFileLimit that the engine
//    refuses with the signature of an unfinished making ("CHARACTER SET UTF8 is not defined",
//    "is not a valid database"); a file that attaches but lacks tables or triggers of the
//    schema and holds no row. It is never deleted: it is renamed "<file>.unfinished"
//    (".unfinished.2", ... when taken), then the file is made again.
//  - on a server (where the station can rename and delete nothing): a file that attaches but
//    lacks tables or triggers of the schema and holds no row is dropped and made again.
// *note then says what was repaired (for the status log: which file, why, where it was kept;
// in English, as the engine's words are: TDM frames it in Txt::HistoryRepaired), else emptied.
// Set even when the making again fails.
// False, with *error the real cause (the engine's or the system's own words: no space left on
// the device, no permission, the server's error of the CREATE, never a later "not a valid
// database"; never the password), when the file cannot be made or is there and cannot be used:
// a bigger or otherwise damaged local file (a truncated one, "File size is less than expected")
// is left as it is and named with the engine's reason;
// a server's file that cannot be attached is named with the engine's reason and, when it looks
// unfinished, what to do (delete it on the server; the station makes it again).
// *leftAlone (optional; false when true is returned): the failure is a file that was there and
// is left as it is (damaged, or on a server one that cannot be attached), not a making that
// failed; its readers may still open it to name the engine's reason.
bool EnsureYearFile(const Installation& install, int year, QString* path, QString* error,
                    QString* note, bool* leftAlone = nullptr);

}  // namespace qzm
