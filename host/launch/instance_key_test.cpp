/*
 * Checks that the key is stored with narrow permissions and reused, and that a proof changes with
 * each of its three inputs. Failed proofs must come out empty and match nothing.
 */
#include "launch/instance_key.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;

TEST(InstanceKey, KeptPrivateAndStable) {
  testing::TempHome home;
  std::string dir = (fs::path(home.root()) / "localappdata" / "ORVEXLumivar").string();
  auto first = loadInstanceKey(dir);
  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(first->size(), 64u);
  // The mask drops the set-id and sticky bits, leaving the rwx bits to compare with 0600.
  EXPECT_EQ(fs::status(fs::path(dir) / "instance-key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  auto again = loadInstanceKey(dir);
  ASSERT_TRUE(again);
  // The second call must read the file; making a new key would give a different value.
  EXPECT_EQ(*again, *first);
  // Another user's folder holds another key.
  auto other = loadInstanceKey((fs::path(home.root()) / "other").string());
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *first);
}

TEST(InstanceKey, AProofHoldsOnlyForItsKeyChallengeAndAddress) {
  // instanceProof checks only that the key is not empty, so a repeated letter will do.
  const std::string key(64, 'a');
  const std::string proof = instanceProof(key, "c1", "127.0.0.1:17835");
  EXPECT_TRUE(instanceProofMatches(proof, instanceProof(key, "c1", "127.0.0.1:17835")));
  const std::string others[] = {
      instanceProof(std::string(64, 'b'), "c1", "127.0.0.1:17835"),  // another user's instance
      instanceProof(key, "c2", "127.0.0.1:17835"),                   // an answer to an earlier challenge
      instanceProof(key, "c1", "127.0.0.1:40000"),                   // passed on from an instance elsewhere
      "",
  };
  for (const auto& p : others) EXPECT_FALSE(instanceProofMatches(proof, p)) << p;
  EXPECT_EQ(instanceProof("", "c1", "127.0.0.1:17835"), "");
  // One character over the limit of 128.
  EXPECT_EQ(instanceProof(key, std::string(129, 'c'), "127.0.0.1:17835"), "");
  // Two failed proofs are equal strings, yet must not pass as a match.
  EXPECT_FALSE(instanceProofMatches("", ""));
}

}  // namespace
}  // namespace lumivar
