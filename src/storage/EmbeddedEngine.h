#pragma once
// The embedded database engine runs inside the station's process and keeps its lock files
// in a shared folder (by default /tmp/firebird on Linux). That folder is created by whichever
// user ran the engine first and is closed to everybody else, so a second user would fail to
// open any database. PrepareEmbeddedEngine points the engine at a folder of the current
// user instead when the default one cannot be used. It must run before the first database
// call of the process; an explicit FIREBIRD_LOCK setting is always kept.

namespace qzm {

void PrepareEmbeddedEngine();

}  // namespace qzm
