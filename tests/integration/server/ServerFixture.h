#pragma once
// One real Firebird server for every test of the program (started on first use), and the
// skip for machines where the server package cannot be installed.

#include <gtest/gtest.h>

#include "support/FirebirdServer.h"

namespace qzm::test {

class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The running server; valid after SetUp (the test is skipped or failed otherwise).
  static FirebirdServer& Server() { return *server_; }

 private:
  static FirebirdServer* server_;
  static QString startError_;
};

}  // namespace qzm::test
