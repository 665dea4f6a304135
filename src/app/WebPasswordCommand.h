#pragma once
// The web page's login set from the command line:
//
//   qzmstation --home DIR --web-password [USER]
//
// asks for the password twice (not shown on a terminal; one line each from a pipe) and writes
// the user and the password's salted hash into qzmsys.cfg [Web]. The password itself is
// stored nowhere.

#include <QString>
#include <QTextStream>

#include <cstdio>

namespace qzm {

// 0 done, 2 bad arguments or the two entries differ, 5 the file could not be written.
int RunWebPassword(const QString& home, const QString& user, std::FILE* in, QTextStream& out,
                   QTextStream& err);

}  // namespace qzm
