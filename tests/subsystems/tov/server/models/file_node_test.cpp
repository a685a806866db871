// The two written forms of a file tree: JSON text in declaration order, and the generic value
// with sorted keys that refuses times beyond 64 bits.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "subsystems/tov/server/models/file_node.h"

namespace vantrel::tov {
namespace {

// Builds small trees in memory and checks what the two converters make of them. The text writer
// takes a list of nodes and returns a string directly, with no way to fail, whereas the value
// converter returns a value or an error, because its numbers have to fit 64 bits. Both walk the
// child nodes recursively, so the shared folder with one file in it is enough to show nesting, and
// the limit is tested on a root as well as on a child.
FileNode folder_with_child() {
    FileNode child;
    child.type = "file";
    child.path = "/p/a.txt";
    child.name = "a.txt";
    child.leaf = true;
    child.modification = 1700000000123;
    child.extension = "txt";
    child.size = 42;

    FileNode folder;
    folder.type = "folder";
    folder.path = "/p";
    folder.name = "p";
    folder.leaf = false;
    folder.child_nodes = {child};
    folder.modification = 5;
    return folder;
}

TEST(FileNodeText, KeepsDeclarationOrderAndNestsChildren) {
    const std::vector<FileNode> nodes{folder_with_child()};
    // The written key is `modfication`, which is not the spelling of the field `modification`;
    // readers of this output depend on the key as it stands. Empty members are written too: the
    // file gets `"childNodes":[]` and the folder `"extension":""` and `"size":0`.
    EXPECT_EQ(serialize_file_node(nodes),
              R"([{"type":"folder","path":"/p","name":"p","leaf":false,"childNodes":[)"
              R"({"type":"file","path":"/p/a.txt","name":"a.txt","leaf":true,"childNodes":[],)"
              R"("modfication":1700000000123,"extension":"txt","size":42}],)"
              R"("modfication":5,"extension":"","size":0}])");
    EXPECT_EQ(serialize_file_node({}), "[]");
}

TEST(FileNodeText, EscapesLikeEveryOtherWriter) {
    FileNode node;
    node.type = "file";
    node.path = "/a/b";                          // the solidus stays as it is
    node.name = "q\"b\\t\tn\nc\x01 \xC3\xA9";    // quote, backslash, tab, LF, control byte, é
    const std::vector<FileNode> nodes{node};
    EXPECT_EQ(serialize_file_node(nodes),
              R"([{"type":"file","path":"/a/b","name":"q\"b\\t\tn\nc\u0001 )"
              "\xC3\xA9"
              R"(","leaf":true,"childNodes":[],"modfication":0,"extension":"","size":0}])");
}

TEST(FileNodeText, WritesTheWholeTimeBeyondSixtyFourBits) {
    FileNode node;
    // The cast has to come before the multiplication, or the product would wrap at 64 bits. Times
    // 1000 plus 999 simply appends the digits 999 to 18446744073709551615, which makes the
    // expected text easy to check.
    node.modification = static_cast<unsigned __int128>(std::numeric_limits<std::uint64_t>::max()) * 1000 + 999;
    node.size = std::numeric_limits<std::uint64_t>::max();
    const std::vector<FileNode> nodes{node};
    const std::string text = serialize_file_node(nodes);
    // The colon before the number and the comma after it are part of the search, so a number with
    // extra or missing digits does not match.
    EXPECT_NE(text.find(R"("modfication":18446744073709551615999,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("size":18446744073709551615})"), std::string::npos) << text;
}

TEST(FileNodeValue, SortsKeysAndConvertsChildren) {
    const std::vector<FileNode> nodes{folder_with_child()};
    const auto value = file_node_to_value(nodes);
    ASSERT_TRUE(value) << value.error().message;
    // Sorting applies at both levels: `childNodes` now comes first and `type` last, in the folder
    // and in the file inside it.
    EXPECT_EQ(json::write(*value),
              R"([{"childNodes":[{"childNodes":[],"extension":"txt","leaf":true,"modfication":1700000000123,)"
              R"("name":"a.txt","path":"/p/a.txt","size":42,"type":"file"}],"extension":"","leaf":false,)"
              R"("modfication":5,"name":"p","path":"/p","size":0,"type":"folder"}])");
}

TEST(FileNodeValue, RefusesATimeThatNeedsMoreThanSixtyFourBits) {
    FileNode fits;
    // The largest 64-bit value is still accepted; the limit lies between this number and the next.
    fits.modification = std::numeric_limits<std::uint64_t>::max();
    const std::vector<FileNode> ok{fits};
    const auto converted = file_node_to_value(ok);
    ASSERT_TRUE(converted);
    EXPECT_EQ((*converted)[0]["modfication"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());

    // Deep in the tree, too: the whole conversion fails.
    FileNode too_big = fits;
    // The field is wider than 64 bits, so adding one gives 18446744073709551616 instead of
    // wrapping to 0.
    too_big.modification += 1;
    FileNode parent = folder_with_child();
    parent.child_nodes.push_back(too_big);
    // The first root converts on its own and the second fails only through its child, so an error
    // here shows that no partial list is returned.
    const std::vector<FileNode> nodes{fits, parent};
    const auto value = file_node_to_value(nodes);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message, "number out of range");
}

}  // namespace
}  // namespace vantrel::tov
