/*
 * Keeps the outcome of the one start attempt, a running server or an error text, in statics shared
 * by all suites, so SetUp can skip, fail or go on.
 */
#include "ServerFixture.h"

#include <QCoreApplication>

namespace qzm::test {

FirebirdServer* ServerTest::server_ = nullptr;
QString ServerTest::startError_;

void ServerTest::SetUpTestSuite() {
  // QCoreApplication keeps references to argc and argv, so these must outlive it.
  static int argc = 1;
  static char name[] = "server-tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  if (server_ || !startError_.isEmpty() || !FirebirdServer::Unavailable().isEmpty()) return;
  static FirebirdServer server;  // stopped at exit
  if (server.Start(&startError_))
    server_ = &server;
  else if (startError_.isEmpty())
    startError_ = QStringLiteral("the server did not start");
}

void ServerTest::SetUp() {
  if (const QString why = FirebirdServer::Unavailable(); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  ASSERT_NE(server_, nullptr) << startError_.toStdString();
}

}  // namespace qzm::test
