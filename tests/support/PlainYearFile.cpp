/*
 * Builds a database with only DETAILHISTORY and TOTALPOWER by handing their definitions to
 * CreateDatabase.
 */
#include "PlainYearFile.h"

#include "storage/DatabaseCreator.h"

namespace qzm {

// The result and the error text are those of CreateDatabase. No column is declared NOT NULL, so
// rows with gaps can be inserted. The four TOTALPOWER columns repeat names and types from
// DETAILHISTORY; a type changed in one text no longer matches the other.
bool CreatePlainYearFile(const QString& path, QString* error) {
  return CreateDatabase(path,
                        {QStringLiteral("CREATE TABLE DETAILHISTORY (MIID VARCHAR(4), "
                                        "MIMODEL INTEGER, MIDATE TIMESTAMP, MISTATUS INTEGER, "
                                        "MIPOWERADC NUMERIC(18,4), MIPOWERVDC NUMERIC(18,4), "
                                        "MIPOWERAAC NUMERIC(18,4), MIPOWERVAC NUMERIC(18,4), "
                                        "MIPOWERFIVE NUMERIC(18,4), MIPOWERKWHFIVE NUMERIC(18,4), "
                                        "MIPOWERKWHALL NUMERIC(18,4), MIPOWERTRACK INTEGER, "
                                        "MIPOWERFIVESTR VARCHAR(40), MITEMPERATURE INTEGER)"),
                         QStringLiteral("CREATE TABLE TOTALPOWER (MIDATE TIMESTAMP, "
                                        "MIPOWERFIVE NUMERIC(18,4), MIPOWERKWHFIVE NUMERIC(18,4), "
                                        "MIPOWERKWHALL NUMERIC(18,4))")},
                        error);
}

}  // namespace qzm
