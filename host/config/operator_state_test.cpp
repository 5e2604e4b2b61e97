/*
 * Checks the stored form of the operator state and the way its file is replaced and recovered. The
 * encoder test works on strings alone. The file tests use a fixture that gives each test its own
 * folder under the system's temporary directory. No crash is provoked: the files that one would
 * leave behind are laid down by hand before reading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/operator_state.hpp"
#include "platform/files.hpp"

namespace lumivar {
namespace {

namespace fs = std::filesystem;

class OperatorStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps the tests of this fixture out of
    // each other's files.
    dir = fs::temp_directory_path() /
          ("lumivar-opstate-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The folders are not created here, so a first write has to make them; the 0700 check depends
    // on that.
    path = (dir / "Data" / "ORVEX" / "operator-state.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The iterator throws when the folder does not exist, so call this only after a write or an
  // explicit create.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) names.push_back(e.path().filename());
    return names;
  }
  fs::path dir;
  std::string path;
};

TEST(OperatorState, StoredFormIsSortedIndentedObject) {
  auto enc = encodeOperatorState(R"({"b":[1,{"d":2,"c":"é"}],"a":null})");
  ASSERT_TRUE(enc);
  EXPECT_EQ(*enc, "{\n  \"a\": null,\n  \"b\": [\n    1,\n    {\n      \"c\": \"é\",\n      \"d\": 2\n    }\n  ]\n}\n");
  for (const char* bad : {"[1,2]", "\"text\"", "{", "", "{} {}", "{\"a\":\"\xff\"}"}) {
    EXPECT_EQ(encodeOperatorState(bad).message(), "invalid operator-state JSON") << bad;
  }
  // The arrays alone are 128 levels deep; the object around them makes 129, one past the limit.
  std::string deep = std::string(kOperatorStateMaxDepth, '[') + std::string(kOperatorStateMaxDepth, ']');
  EXPECT_EQ(encodeOperatorState("{\"a\":" + deep + "}").message(), "invalid operator-state JSON");
}

TEST_F(OperatorStateFile, ReplacesTheFileAndLeavesNoCompanions) {
  ASSERT_TRUE(writePortableState(path, "{\"v\": 1}\n"));
  ASSERT_TRUE(writePortableState(path, "{\"v\": 2}\n"));
  EXPECT_EQ(read(path), "{\"v\": 2}\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{"operator-state.json"});
  EXPECT_EQ(platform::fileMode(path), 0600);
  EXPECT_EQ(platform::fileMode(fs::path(path).parent_path().string()), 0700);
  EXPECT_EQ(writePortableState("", "{}").message(), "portable mode is not active");
}

// A crash after the old file became ".bak" and before the new one took its name: the backup is read.
TEST_F(OperatorStateFile, MissingFileWithBackupReadsTheBackup) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path + ".bak") << "{\"from\": \"bak\"}\n";
  // A half-written new file next to the backup must not be mistaken for the stored text.
  std::ofstream(path + ".new.abc123") << "{\"half";
  auto got = readPortableState(path);
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, "{\"from\": \"bak\"}\n");
  // The next write takes over; the backup goes.
  ASSERT_TRUE(writePortableState(path, "{}\n"));
  EXPECT_EQ(**readPortableState(path), "{}\n");
  EXPECT_FALSE(fs::exists(path + ".bak"));

  // With file and backup both gone, the read still succeeds but holds no value.
  fs::remove(path);
  EXPECT_FALSE(readPortableState(path)->has_value());
}

}  // namespace
}  // namespace lumivar
