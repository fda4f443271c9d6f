// The SMB connection's page buffer, without a server.

#include <gtest/gtest.h>

#include "connectivity/network/SmbConnection.h"

namespace quorlane {
namespace {

TEST(SmbConnectionTest, AnEmptyPageSendsNothingAndAPageWithoutAPrintJobFails) {
  SmbConnection connection;
  EXPECT_TRUE(connection.printPage()) << "an empty page is no failure";
  const uint8_t bytes[] = {1, 2, 3};
  connection.writeBuffered(bytes);
  connection.writeBuffered(bytes);
  EXPECT_EQ(connection.bufferedSize(), 6u);
  EXPECT_TRUE(connection.flush());
  EXPECT_FALSE(connection.printPage());
  EXPECT_EQ(connection.bufferedSize(), 0u) << "a failed page does not linger into the next";
  connection.close();  // closing nothing is harmless
  EXPECT_EQ(connection.submit(), SmbConnection::Submission::kNotOpened);
}

}  // namespace
}  // namespace quorlane
